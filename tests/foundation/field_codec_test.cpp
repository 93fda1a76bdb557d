/*
 * Checks the reading and writing of binary fields in a file, and the conversion of ten-byte
 * extended reals. Fields go through the global RefNum: write tests compare the raw bytes of the
 * finished file, read tests start from a file prepared with known bytes. The global uscita links
 * the calls, since the first failure sets it and shows one alert, and while it is set the field
 * calls neither read nor write. Globals outlive a test, so the fixture resets the program state
 * before each one.
 */
#include "foundation/field_codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/foundation_resources.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "tests/support/startup_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

class FieldCodec : public ::testing::Test {
protected:
    void SetUp() override {
        test_state::ResetToStartUpState();
        folder_ = platform::MakePrivateTempFolder();
        path_ = folder_ + "/fields.bin";
    }
    void TearDown() override { platform::RemoveFolder(folder_); }

    // Runs the writes on a new file and returns its bytes.
    template <class F>
    Bytes Written(F writes) {
        // EXPECT is used here because gtest's ASSERT macros return without a value and so cannot
        // stand in a function that returns Bytes.
        EXPECT_EQ(platform::FSCreateFile(path_, "TEST", "KELV"), platform::noErr);
        EXPECT_EQ(platform::FSOpenFile(path_, platform::FileMode::ReadWrite, RefNum), platform::noErr);
        writes();
        // Closed before the stream opens the file, so that the finished content is read.
        EXPECT_EQ(platform::FSCloseFile(RefNum), platform::noErr);
        std::ifstream in(path_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Opens a file holding bytes for reading.
    void OpenHolding(const Bytes& bytes) {
        // The temporary stream is flushed and closed at the end of this statement, so the bytes
        // are in the file before it is opened again below.
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_EQ(platform::FSOpenFile(path_, platform::FileMode::Read, RefNum), platform::noErr);
    }
    void Close() { platform::FSCloseFile(RefNum); }

    std::string folder_, path_;
};

TEST_F(FieldCodec, EveryFieldIsWrittenBigEndian) {
    const Bytes bytes = Written([] {
        scrivii(1);
        scrivilong(-2);
        scrivir(1.0);
        scrivib(200);
        scrivii(-32768);
        scrivilong(0x12345678);
        scrivilong(0x1'0000'0005L);  // only the low 32 bits are written
    });
    // The seven fields follow each other without padding, 2+4+8+1+2+4+4 = 25 bytes; -2 becomes FF
    // FF FF FE and -32768 becomes 80 00.
    const Bytes want = {0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 200,
                        0x80, 0x00, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 5};
    EXPECT_EQ(bytes, want);
    EXPECT_EQ(uscita, 0);
}

TEST_F(FieldCodec, EveryFieldRoundTripsBitForBit) {
    // Held as bit patterns because a comparison of doubles would reject equal NaNs and accept 0.0
    // for -0.0.
    const std::vector<uint64_t> doubles = {
        std::bit_cast<uint64_t>(1.0), std::bit_cast<uint64_t>(-0.0), 0x7FF0000000000000ULL,
        0x7FF8000000000000ULL,  // quiet NaN
        0x7FF0000000000001ULL,  // signalling NaN
        0xFFF4000000000ABCULL,  // signalling NaN with payload and sign
        0x0000000000000001ULL,  // smallest denormal
        std::bit_cast<uint64_t>(5123456.789)};
    const std::vector<short> shorts = {0, 1, -1, 32767, -32768};
    const std::vector<long> longs = {0, -2, 2147483647, -2147483647 - 1L};
    const Bytes bytes = Written([&] {
        for (uint64_t d : doubles) scrivir(std::bit_cast<double>(d));
        for (short s : shorts) scrivii(s);
        for (long l : longs) scrivilong(l);
        for (int b = 0; b < 256; b += 51) scrivib(static_cast<unsigned char>(b));
    });
    // 64 bytes of doubles, 10 of shorts, 16 of longs and the six single bytes 0, 51, 102, 153, 204
    // and 255 make 96.
    ASSERT_EQ(bytes.size(), doubles.size() * 8 + shorts.size() * 2 + longs.size() * 4 + 6);
    EXPECT_EQ(bytes[4 * 8], 0x7F);  // the signalling NaN, big-endian and untouched
    EXPECT_EQ(bytes[4 * 8 + 7], 0x01);
    OpenHolding(bytes);
    for (uint64_t d : doubles) EXPECT_EQ(std::bit_cast<uint64_t>(leggir()), d);
    for (short s : shorts) EXPECT_EQ(leggii(), s);
    for (long l : longs) EXPECT_EQ(leggilong(), l);
    for (int b = 0; b < 256; b += 51) EXPECT_EQ(leggib(), b);
    EXPECT_EQ(uscita, 0);
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
    Close();
}

TEST_F(FieldCodec, AShortReadAlertsEndOfFileOnceAndReadsNothingMore) {
    OpenHolding({0x00, 0x07, 0xAA, 0xBB});
    EXPECT_EQ(leggii(), 7);
    leggilong();  // two bytes left: end of file
    EXPECT_EQ(uscita, 1);
    // Starts at -1 so that a position that was not filled in cannot pass for 4.
    int32_t pos = -1;
    platform::FSGetFilePos(RefNum, pos);
    EXPECT_EQ(pos, 4);  // never past the file
    EXPECT_EQ(leggir(), 0.0);
    EXPECT_EQ(leggii(), 0);
    EXPECT_EQ(leggib(), 0);
    auto& alerts = platform::headless::Alerts();
    // The three reads after the failed one gave zero and added no alert, since uscita was already
    // set.
    ASSERT_EQ(alerts.Ids(), std::vector<int16_t>{kAlertFileError});
    EXPECT_EQ(alerts.shown[0].params[0], "-39 End of document: the document is damaged or incomplete");
    Close();
}

TEST_F(FieldCodec, NothingIsReadOrWrittenOnceUscitaIsSet) {
    const Bytes bytes = Written([] {
        scrivib(1);
        // Set by hand, without a failure, so no alert may appear either.
        uscita = 1;
        scrivii(2);
        scrivilong(3);
        scrivir(4.0);
        scrivib(5);
    });
    EXPECT_EQ(bytes, Bytes{1});
    OpenHolding({0x00, 0x09});
    uscita = 1;
    EXPECT_EQ(leggii(), 0);
    // Clearing the flag is enough to go on: the next read finds 00 09 still ahead of it.
    uscita = 0;
    EXPECT_EQ(leggii(), 9);  // nothing was consumed meanwhile
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
    Close();
}

TEST_F(FieldCodec, AFailedWriteAlertsOnceAndTheRestWriteNothing) {
    OpenHolding({});
    scrivii(1);  // the file is open for reading only
    scrivii(2);
    scrivir(3.0);
    EXPECT_EQ(uscita, 1);
    EXPECT_EQ(platform::headless::Alerts().shown.size(), 1u);
    Close();
    int32_t count = 0;
    // Opened at its end, the stream gives the file size as its position, which must still be 0.
    EXPECT_EQ(std::ifstream(path_, std::ios::ate | std::ios::binary).tellg(), count);
}

TEST(X80toD, ExtendedRealsConvertToTheNearestDouble) {
    // The first two bytes hold the sign and an exponent with bias 16383, the other eight the
    // significand with its leading 1 written out. For minus three, C0 00 is the sign and 16384,
    // hence 2^1, and C0 is 1.5, giving -3.
    struct Case {
        const char* name;
        Bytes bytes;
        double value;
    } cases[] = {
        {"two", {0x40, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}, 2.0},
        {"one", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1.0},
        {"minus three", {0xC0, 0x00, 0xC0, 0, 0, 0, 0, 0, 0, 0}, -3.0},
        {"zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
        {"infinity", {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, INFINITY},
        {"minus infinity", {0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, -INFINITY},
        {"beyond double", {0x7F, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}, INFINITY},
        {"below double", {0x00, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0.0},
        // 2^-1074, the smallest double denormal
        {"denormal", {0x3B, 0xCD, 0x80, 0, 0, 0, 0, 0, 0, 0}, std::numeric_limits<double>::denorm_min()},
        // 1 + 2^-53 is a tie: to even, 1.0; 1 + 2^-53 + 2^-63 rounds up
        {"tie to even", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0x04, 0x00}, 1.0},
        {"above the tie", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0x04, 0x01}, 1.0 + 0x1p-52},
    };
    for (const auto& c : cases) EXPECT_EQ(X80toD(c.bytes.data()), c.value) << c.name;
    const Bytes nan = {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0};
    // Tested apart from the table, whose equality check would fail for a NaN.
    EXPECT_TRUE(std::isnan(X80toD(nan.data())));
}

TEST_F(FieldCodec, LeggiOldrReadsTenBytes) {
    OpenHolding({0x40, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x05});
    EXPECT_EQ(leggiOldr(), 2.0);
    // The two bytes after the real read as 5 only if exactly ten were consumed.
    EXPECT_EQ(leggii(), 5);
    EXPECT_EQ(uscita, 0);
    Close();
}

}  // namespace
