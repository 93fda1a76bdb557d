/*
 * Checks the parsing of typed text into a real or a whole number within given bounds, and the
 * alerts for failures. Two tables drive most of it: each row holds a text, its bounds and the
 * expected status, value, error position and alert. Status 1 is success, and the other values tell
 * the kinds of failure apart. The flag uscita and the alert list are global, so the loops set both
 * before each row.
 */
#include "foundation/foundation_resources.h"
#include "foundation/number_parsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/field_codec.h"
#include "platform/headless/headless_alerts.h"

namespace {

// Wide enough not to interfere, yet inside the parser's own limit of 1e38. Rows that test that
// limit use bounds of 1e40 instead, so that the limit and not the bounds decides.
constexpr double kLo = -1e30, kHi = 1e30;
constexpr int16_t kNone = 0;  // no alert

struct RealCase {
    const char* name;
    const char* text;
    double min, max;
    // 1 is success, -1 too large, -2 too small and -3 a bad character or no number at all.
    short status;
    // Failures give a value as well. A bad character leaves what was read before it, so "12x"
    // gives 12; passing the parser's own limits gives 1e38 with the sign, or 0 for an underflow; a
    // number merely outside min and max is kept, so 11 against a maximum of 10 stays 11. A zero is
    // accepted even below min.
    double value;
    // Counted from 0. After a bad character it is that character's index, 3 for the second point
    // in "1.2.3"; after success it is the index just past the number, 4 for "12,5".
    short errpos;
    int16_t alert;
};

// errpos -1: not checked (success leaves it at the end of the number).
const RealCase kRealCases[] = {
    {"comma", "12,5", kLo, kHi, 1, 12.5, 4, kNone},
    {"point", "12.5", kLo, kHi, 1, 12.5, 4, kNone},
    {"leading point", ".5", kLo, kHi, 1, 0.5, -1, kNone},
    {"exponent", "1.5e3", kLo, kHi, 1, 1500, -1, kNone},
    {"negative exponent", "1e-5", kLo, kHi, 1, 0.00001, -1, kNone},
    {"capital exponent", "2E2", kLo, kHi, 1, 200, -1, kNone},
    {"leading blanks", "   7", kLo, kHi, 1, 7, -1, kNone},
    {"stops at a blank", "12 abc", kLo, kHi, 1, 12, 2, kNone},
    {"full precision", "5123456.789", kLo, kHi, 1, 5123456.789, -1, kNone},
    {"many figures", "123456789012345678901", kLo, kHi, 1, 123456789012345678901.0, -1, kNone},
    {"minus plus", "-+5", kLo, kHi, 1, 5, -1, kNone},
    {"minus minus", "--5", kLo, kHi, 1, -5, -1, kNone},
    {"zero below min", "0", 0.1, 10, 1, 0, -1, kNone},
    {"minus zero", "-0", kLo, kHi, 1, 0, -1, kNone},
    {"28 decimal places up", "123456789e20", kLo, kHi, 1, 123456789e20, -1, kNone},
    {"1e38 exactly", "1e38", -1e40, 1e40, 1, 1e38, -1, kNone},
    {"1e-37 exactly", "1e-37", kLo, kHi, 1, 1e-37, -1, kNone},
    {"bad character", "12x", kLo, kHi, -3, 12, 2, kAlertNumberBadCharacter},
    {"sign after figure", "1-2", kLo, kHi, -3, 1, 1, kAlertNumberBadCharacter},
    {"second point", "1.2.3", kLo, kHi, -3, 1.2, 3, kAlertNumberBadCharacter},
    {"second comma", "1,2,3", kLo, kHi, -3, 1.2, 3, kAlertNumberBadCharacter},
    {"point in exponent", "1e5.2", kLo, kHi, -3, 1e5, 3, kAlertNumberBadCharacter},
    {"second exponent letter", "1e5e", kLo, kHi, -3, 1e5, 3, kAlertNumberBadCharacter},
    {"letter first", "x12", kLo, kHi, -3, 0, 0, kAlertNumberBadCharacter},
    {"empty field", "", kLo, kHi, -3, 0, 0, kAlertNumberBadCharacter},
    {"blanks only", "   ", kLo, kHi, -3, 0, 3, kAlertNumberBadCharacter},
    {"lone sign", "-", kLo, kHi, -3, 0, 1, kAlertNumberBadCharacter},
    {"zero then bad", "0x", kLo, kHi, -3, 0, 1, kAlertNumberBadCharacter},
    {"two points no figure", "0.0.1", kLo, kHi, -3, 0, 3, kAlertNumberBadCharacter},
    {"overflow", "1e40", -1e40, 1e40, -1, 1e38, -1, kAlertNumberTooLarge},
    {"negative overflow", "-1e40", -1e40, 1e40, -1, -1e38, -1, kAlertNumberTooLarge},
    {"just above 1e38", "1.0000001e38", -1e40, 1e40, -1, 1e38, -1, kAlertNumberTooLarge},
    {"underflow", "1e-38", kLo, kHi, -2, 0, -1, kAlertNumberTooSmall},
    {"negative underflow", "-1e-40", kLo, kHi, -2, 0, -1, kAlertNumberTooSmall},
    {"above max keeps value", "11", 0, 10, -1, 11, -1, kAlertNumberTooLarge},
    {"below min keeps value", "-3", 0, 10, -2, -3, -1, kAlertNumberTooSmall},
    {"inside bounds", "10", 0, 10, 1, 10, -1, kNone},
};

TEST(StrToFp, CasesGiveTheirStatusValuePositionAndAlert) {
    auto& alerts = platform::headless::Alerts();
    for (const auto& c : kRealCases) {
        alerts.Reset();
        uscita = c.status == 1 ? 1 : 0;  // a parse clears it on success, sets it on failure
        PStr255 text(c.text);
        // Unlikely starting values reveal an output that the parser left unwritten.
        double value = -999;
        short errpos = -999;
        const short status = strtofp(c.min, c.max, text, value, errpos);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(value, c.value);
        // Needed because -0.0 equals 0.0, so the comparison above would let a negative zero
        // through for "-0".
        EXPECT_FALSE(std::signbit(value) && value == 0) << "zero without sign";
        if (c.errpos >= 0) {
            EXPECT_EQ(errpos, c.errpos);
        }
        if (c.alert == kNone) {
            EXPECT_TRUE(alerts.shown.empty());
        } else {
            ASSERT_EQ(alerts.Ids(), std::vector<int16_t>{c.alert});
            EXPECT_EQ(alerts.shown[0].kind, platform::AlertKind::Stop);
        }
        EXPECT_EQ(uscita, c.status == 1 ? 0 : 1);
        EXPECT_EQ(text, c.text) << "the caller's text is not changed";
    }
}

TEST(StrToFp, KeepsEveryRoundTripDigitOfCoordinates) {
    // Random coordinates with millimetres parse to the nearest double.
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned overflow wraps by definition and the seed is fixed, so each run tries the same
        // 20000 numbers, from -5e9 to just under 5e9.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const double v = static_cast<double>((seed >> 20) % 10000000000000ULL) / 1000.0 - 5e9;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", v);
        PStr255 text(buf);
        double got;
        short errpos;
        ASSERT_EQ(strtofp(-1e38, 1e38, text, got, errpos), 1);
        // Compared with strtod on the same text rather than with v, which was rounded in its own
        // calculation. The match must be exact, as a tolerance would hide a wrong last bit.
        ASSERT_EQ(got, std::strtod(buf, nullptr)) << buf;
    }
}

TEST(StrToFp, FullTextWithoutRoomForTheBlank) {
    // The blanks and the digit fill the string to 255 characters, so the parser cannot rely on
    // adding a blank to mark the end. The digit sits at index 254, and the position just past it
    // is 255.
    std::string s(254, ' ');
    s += '7';
    PStr255 text(s.c_str());
    double value;
    short errpos;
    EXPECT_EQ(strtofp(0, 10, text, value, errpos), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(errpos, 255);
}

// The whole-number rules differ from those for reals: a bad character gives status 0 instead of
// -3, and zero is held to the bounds like other numbers.
struct IntCase {
    const char* name;
    const char* text;
    long min, max;
    short status;
    // Out of range, this is the nearer bound: 101 against a maximum of 100 gives 100. With a bad
    // character the bounds are not applied, so the last row gives the 32-bit maximum and not 10.
    long value;
    // For text without figures this is the index of the last character, not the one after it: 0
    // for a lone sign and 1 for two blanks. The parser of reals reports one further.
    short errpos;
    int16_t alert;
};

const IntCase kIntCases[] = {
    {"plain", "42", -100, 100, 1, 42, 2, kNone},
    {"negative", "-7", -100, 100, 1, -7, 2, kNone},
    {"stray signs", "-+5", -100, 100, 1, 5, 3, kNone},
    {"blank ends", " 12 x", -100, 100, 1, 12, 3, kNone},
    {"decimal point", "4.2", -100, 100, 0, 4, 1, kAlertWholeNumberBadCharacter},
    {"leading point", ".5", -100, 100, 0, 0, 0, kAlertWholeNumberBadCharacter},
    {"sign after figure", "1-2", -100, 100, 0, 1, 1, kAlertWholeNumberBadCharacter},
    {"empty field", "", -100, 100, 0, 0, 0, kAlertWholeNumberBadCharacter},
    {"lone sign", "-", -100, 100, 0, 0, 0, kAlertWholeNumberBadCharacter},
    {"blanks only", "  ", -100, 100, 0, 0, 1, kAlertWholeNumberBadCharacter},
    {"above max", "101", -100, 100, -1, 100, 3, kAlertNumberTooLarge},
    {"below min", "-101", -100, 100, -2, -100, 4, kAlertNumberTooSmall},
    {"zero is range-tested", "0", 1, 100, -2, 1, 1, kAlertNumberTooSmall},
    {"beyond 32 bits", "99999999999", 0, 2147483647, -1, 2147483647, 11, kAlertNumberTooLarge},
    {"far beyond 32 bits", "-999999999999999999999999", -2147483647 - 1L, 0, -2, -2147483647 - 1L,
     25, kAlertNumberTooSmall},
    {"32-bit extremes", "-2147483648", -2147483647 - 1L, 2147483647, 1, -2147483647 - 1L, 11,
     kNone},
    {"beyond 32 bits then bad", "99999999999x", 0, 10, 0, 2147483647, 11, kAlertWholeNumberBadCharacter},
};

TEST(StrToInt, CasesGiveTheirStatusValuePositionAndAlert) {
    auto& alerts = platform::headless::Alerts();
    for (const auto& c : kIntCases) {
        alerts.Reset();
        // Preset to the opposite of what is expected, so a parse that left the flag alone would
        // fail below.
        uscita = c.status == 1 ? 1 : 0;
        PStr255 text(c.text);
        long value = -999;
        short errpos = -999;
        const short status = strtoint(c.min, c.max, text, value, errpos);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(value, c.value);
        // Compared in each row, since this table has no unchecked positions, unlike the one for
        // reals.
        EXPECT_EQ(errpos, c.errpos);
        if (c.alert == kNone)
            EXPECT_TRUE(alerts.shown.empty());
        else
            EXPECT_EQ(alerts.Ids(), std::vector<int16_t>{c.alert});
        EXPECT_EQ(uscita, c.status == 1 ? 0 : 1);
    }
}

TEST(StrToInt, SixteenBitFormWidensTheBoundsAndCutsTheResult) {
    PStr255 text("32767");
    short value, errpos;
    EXPECT_EQ(strtoint(short(-32768), short(32767), text, value, errpos), 1);
    EXPECT_EQ(value, 32767);
    text = "40000";
    platform::headless::Alerts().Reset();
    EXPECT_EQ(strtoint(short(0), short(32767), text, value, errpos), -1);
    // The bound must be applied before the value is cut to 16 bits; cutting 40000 first would give
    // -25536.
    EXPECT_EQ(value, 32767);
    EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertNumberTooLarge});
}

TEST(Sbaglio, AlertsForEveryFailingStatus) {
    auto& alerts = platform::headless::Alerts();
    alerts.Reset();
    uscita = 0;
    sbaglio(1);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(uscita, 0);
    // Each call adds its alert although the first has already set uscita, whereas the field codec
    // goes quiet once that flag is set.
    for (short s : {0, -1, -2, -3, -4}) sbaglio(s);
    EXPECT_EQ(alerts.Ids(), (std::vector<int16_t>{kAlertWholeNumberBadCharacter, kAlertNumberTooLarge, kAlertNumberTooSmall, kAlertNumberBadCharacter, kAlertNumberUnreadable}));
    EXPECT_EQ(uscita, 1);
}

}  // namespace
