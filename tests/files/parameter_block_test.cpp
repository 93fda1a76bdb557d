/*
 * Writes parameter blocks with ScriviPar, or builds them byte by byte, and reads them back with
 * leggipar or leggiparOld to check the layout, the fields derived on reading and the handling of
 * short files. The functions share two globals: RefNum is the open file they work on, and uscita
 * becomes 1 on a read error. A caller therefore opens the file, sets RefNum, makes the call and
 * closes the file; it also tells the reader which version to expect.
 */
#include "files/parameter_block.h"

#include <gtest/gtest.h>

#include "tests/files/document_test_support.h"

using namespace doctest;

namespace {

class ParameterBlockTest : public ::testing::Test {
protected:
    void SetUp() override { FreshProgram(); }

    // Writes p as a version 14 block and reads it back as version 14.
    DocParams RoundTrip(const DocParams& p, size_t& size) {
        const std::string path = folder_.File("block.bin");
        int16_t ref = 0;
        EXPECT_EQ(platform::FSOpenFile(path, platform::FileMode::Replace, ref), 0);
        RefNum = ref;
        // Cleared once, before the write, so the check after the read covers both steps.
        uscita = 0;
        ScriviPar(p);
        EXPECT_EQ(platform::FSCloseFile(ref), 0);
        size = ReadBytes(path).size();
        EXPECT_EQ(platform::FSOpenFile(path, platform::FileMode::Read, ref), 0);
        RefNum = ref;
        DocParams q{};
        // The 36 is the width of the tool column, which version 14 does not subtract: the plan's
        // origleft comes back as -70000, not -70036.
        leggipar(14, q, 36);
        platform::FSCloseFile(ref);
        EXPECT_EQ(uscita, 0);
        return q;
    }

    TempFolder folder_;
};

// Values that a narrowed or swapped field would change: 70000 needs more than 16 bits, 65535 fills
// an unsigned short, and the origins differ from view to view. Fields not set here stay 0, the
// derived ones among them.
DocParams Sample() {
    DocParams p{};
    p.gradcorrente = 2;
    p.orientcorrente = 1;
    for (int v = 0; v < 3; ++v) {
        DocViewState& w = p.vista[v];
        w.scaladis = 2000;
        w.scalavid = 1;
        w.largfoglio = 84.1 + v;
        w.origtop = 70000 + v;
        w.origleft = -70000 - v;
        w.pagecorner = {int16_t(-3 - v), int16_t(5 + v)};
        w.rectgriglia = {1, 2, 3, int16_t(4 + v)};
    }
    p.vista[0].xfinefoglio = 17.5;
    p.vista[0].yfinefoglio = -3.25;
    p.numgriy = -4;
    p.RisolSez = 0.125;
    p.okgriglia = 1;
    // A float cannot hold this: near five million its steps are 0.5, so the quarter would be lost.
    p.CentroYRotra = 5000000.25;
    p.Pendtria[5].angolo = 1.5;
    p.OKPendSez = 1;
    p.RetiniPend = 2;
    p.ColoreSupPend[1][6] = {65535, 1, 2};
    p.coeffBezier = 0.3;
    p.NumIsoPrinc = 4;
    p.unita[3] = {35.3147, 7, 1};
    p.fattoreFoglio = 2.54;
    p.records3D.camera.cameraType = kCameraVana;
    p.records3D.vista.geometryMode = 1;
    p.records3D.luce.illuminationModel = 2;
    return p;
}

TEST_F(ParameterBlockTest, Version14BlockIs813BytesAndReadsBack) {
    const DocParams p = Sample();
    size_t size = 0;
    const DocParams q = RoundTrip(p, size);
    EXPECT_EQ(size, 813u);
    EXPECT_EQ(Val(q.gradcorrente), 2);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(Val(q.vista[v].origtop), 70000 + v);
        EXPECT_EQ(Val(q.vista[v].origleft), -70000 - v);
        EXPECT_EQ(Val(q.vista[v].pagecorner.v), -3 - v);
        EXPECT_EQ(Val(q.vista[v].pagecorner.h), 5 + v);
        EXPECT_EQ(Val(q.vista[v].rectgriglia.right), 4 + v);
        EXPECT_EQ(Val(q.vista[v].largfoglio), 84.1 + v);
    }
    EXPECT_EQ(Val(q.numgriy), -4);
    EXPECT_EQ(Val(q.RisolSez), 0.125);
    EXPECT_EQ(Val(q.okgriglia), 1);
    EXPECT_EQ(Val(q.CentroYRotra), 5000000.25);
    EXPECT_EQ(Val(q.Pendtria[5].angolo), 1.5);
    EXPECT_EQ(Val(q.OKPendSez), 1);
    EXPECT_EQ(Val(q.RetiniPend), 2);
    EXPECT_EQ(Val(q.ColoreSupPend[1][6].red), 65535);
    EXPECT_EQ(Val(q.ColoreSupPend[1][6].blue), 2);
    EXPECT_EQ(Val(q.coeffBezier), 0.3);
    EXPECT_EQ(Val(q.NumIsoPrinc), 4);
    EXPECT_EQ(Val(q.unita[3].fattore), 35.3147);
    EXPECT_EQ(Val(q.unita[3].tipo), 7);
    EXPECT_EQ(Val(q.fattoreFoglio), 2.54);
    EXPECT_EQ(Val(q.records3D.camera.cameraType), kCameraVana);
    EXPECT_EQ(Val(q.records3D.vista.geometryMode), 1);
    EXPECT_EQ(Val(q.records3D.luce.illuminationModel), 2);
}

TEST_F(ParameterBlockTest, DerivedScalesAndFarCorners) {
    size_t size = 0;
    // Sample leaves the scales checked below at 0, so they are worked out on reading: from
    // scaladis 2000 come 2000 / 100 = 20 and 100 / 2000 = 0.05.
    const DocParams q = RoundTrip(Sample(), size);
    // A plan scale of 2000 at 1 pixel per metre.
    EXPECT_DOUBLE_EQ(Val(q.ScalaSktVid), 0.2);
    EXPECT_NEAR(Val(q.ScalaTesto), 0.7055555556, 1e-10);
    EXPECT_EQ(Val(q.ScalaDisDivCento), 20.0);
    EXPECT_EQ(Val(q.CentoDivScalaDis), 0.05);
    // Sample sets this far corner in view 0 only; views 1 and 2 receive the same values.
    for (int v = 1; v < 3; ++v) {
        EXPECT_EQ(Val(q.vista[v].xfinefoglio), 17.5);
        EXPECT_EQ(Val(q.vista[v].yfinefoglio), -3.25);
    }
}

// okTestiPunti needs okpunti and, beside it, a switch such as okgrafnum, okgrafz or okRiferimento:
// the first case has all the others on but okpunti 0, and gives 0.
TEST_F(ParameterBlockTest, PointTextSwitch) {
    struct Case {
        uint8_t okpunti, num, coord, z, riferimento, expected;
    } cases[] = {{0, 1, 1, 1, 1, 0}, {1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 1},
                 {1, 0, 0, 1, 0, 1}, {1, 0, 0, 0, 1, 1}};
    for (const Case& c : cases) {
        DocParams p = Sample();
        p.okpunti = c.okpunti;
        p.okgrafnum = c.num;
        p.okgrafcoord = c.coord;
        p.okgrafz = c.z;
        const std::string path = folder_.File("block.bin");
        int16_t ref = 0;
        ASSERT_EQ(platform::FSOpenFile(path, platform::FileMode::Replace, ref), 0);
        RefNum = ref;
        ScriviPar(p);
        platform::FSCloseFile(ref);
        ASSERT_EQ(platform::FSOpenFile(path, platform::FileMode::Read, ref), 0);
        RefNum = ref;
        DocParams q{};
        // okRiferimento does not come from a version 14 block: the value set here still counts in
        // the last case, where okpunti is the only other switch on. RoundTrip starts from an empty
        // DocParams and could not pass it in.
        q.okRiferimento = c.riferimento;
        leggipar(14, q, 36);
        platform::FSCloseFile(ref);
        EXPECT_EQ(Val(q.okTestiPunti), c.expected) << int(c.okpunti) << int(c.num) << int(c.coord)
                                              << int(c.z) << int(c.riferimento);
    }
}

TEST_F(ParameterBlockTest, ReadErrorLeavesTheFieldsAfterItAsTheyWere) {
    const std::string path = folder_.File("short.bin");
    WriteBytes(path, std::vector<unsigned char>(2 + 5 * 8, 0x40));  // the angle unit, orientation, 5 reals
    int16_t ref = 0;
    ASSERT_EQ(platform::FSOpenFile(path, platform::FileMode::Read, ref), 0);
    RefNum = ref;
    // The two marks lie beyond the 42 bytes of the file and must come through the failed read
    // untouched, while gradcorrente, the first byte, is taken.
    DocParams q{};
    q.vista[0].largpunti = 77;
    q.NumIsoPrinc = 9;
    leggipar(14, q, 36);
    platform::FSCloseFile(ref);
    EXPECT_EQ(uscita, 1);
    EXPECT_EQ(Val(q.gradcorrente), 0x40);
    EXPECT_EQ(Val(q.vista[0].largpunti), 77);
    EXPECT_EQ(Val(q.NumIsoPrinc), 9);
}

}  // namespace

namespace {

// Versions 4 and 5 move the plan's pixel origin left by the tool column; an
// origin at the edge of 32 bits saturates instead of overflowing.
TEST_F(ParameterBlockTest, ToolColumnShiftOfAnExtremeOriginSaturates) {
    // The reader subtracts largIcone from origleft and holds the result within 32 bits: 1000 - 36
    // = 964, INT32_MIN + 10 - 36 stays at INT32_MIN, and the width of -36 tries the other end,
    // where INT32_MAX + 36 stays at INT32_MAX.
    struct Case {
        int16_t version;
        int32_t origleft, largIcone, expected;
    } cases[] = {
        {4, INT32_MIN, 36, INT32_MIN},      {5, INT32_MIN, 36, INT32_MIN},
        {4, INT32_MIN + 10, 36, INT32_MIN}, {5, INT32_MAX, -36, INT32_MAX},
        {4, 1000, 36, 964},                 {5, -1000, 36, -1036},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.origleft);
        const std::string path = folder_.File("block.bin");
        if (c.version == 5) {
            DocParams p = Sample();
            p.vista[0].origleft = c.origleft;
            int16_t ref = 0;
            ASSERT_EQ(platform::FSOpenFile(path, platform::FileMode::Replace, ref), 0);
            RefNum = ref;
            ScriviPar(p);
            ASSERT_EQ(platform::FSCloseFile(ref), 0);
        } else {
            // Two 4-byte fields, then five 10-byte reals, two shorts, a real,
            // origtop and origleft of the plan view; zeros everywhere else.
            std::vector<unsigned char> b(600, 0);
            const auto u = static_cast<uint32_t>(c.origleft);
            // This comes to 76, the last 4 being origtop. The bytes of origleft go highest first,
            // so 1000 is stored as 00 00 03 E8.
            const size_t at = 8 + 5 * 10 + 4 + 10 + 4;
            for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(u >> (24 - 8 * i));
            WriteBytes(path, b);
        }
        int16_t ref = 0;
        ASSERT_EQ(platform::FSOpenFile(path, platform::FileMode::Read, ref), 0);
        RefNum = ref;
        uscita = 0;
        DocParams q{};
        if (c.version == 5) leggipar(5, q, static_cast<int16_t>(c.largIcone));
        else leggiparOld(4, q, static_cast<int16_t>(c.largIcone));
        platform::FSCloseFile(ref);
        EXPECT_EQ(uscita, 0);
        EXPECT_EQ(Val(q.vista[0].origleft), c.expected);
    }
}

}  // namespace
