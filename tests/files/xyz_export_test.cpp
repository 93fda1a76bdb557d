/*
 * Writes the points and fixed lines of the global tables as XYZ text and checks the text itself,
 * then what the import makes of it. Layout sets the file's arrangement in global settings, and
 * Export calls WriteXyzFile and returns the bytes written. ImportIntoEmpty takes such text back
 * through ImportXYZFile, closing the round trip. The tests of the command go through FaiXYZAsci
 * instead, with the headless dialogs supplying the path and the headless alerts recording
 * complaints.
 */
#include "files/file_menu_items.h"
#include "files/files_resources.h"
#include "files/xyz_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/xyz_import.h"
#include "foundation/field_codec.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_file_dialogs.h"
#include "platform/text_encoding.h"
#include "../support/survey_fixture.h"

namespace {

using survey_fixture::AddFixed;
using survey_fixture::AddPoint;

// Compares exactly, so the full precision test can demand the very same doubles; tests of rounded
// files compare the fields with a tolerance instead.
struct P {
    double x, y;
    float z1, z2;
    std::string name;
    bool operator==(const P& o) const {
        return x == o.x && y == o.y && z1 == o.z1 && z2 == o.z2 && name == o.name;
    }
};
using Lines = std::vector<std::pair<int32_t, int32_t>>;

class XyzExportTest : public ::testing::Test {
protected:
    // The export reads its choices from globals, so each test starts with all points chosen and
    // surface 1 alone shown. Tests that differ change theitem or VediSup afterwards.
    void SetUp() override {
        survey_fixture::ResetAll(2000);
        folder_ = platform::MakePrivateTempFolder();
        platform::headless::Alerts().Reset();
        platform::headless::FileDialogs().Reset();
        XyzFormatDefaults();
        VediSup[0] = 1;
        VediSup[1] = 0;
        theitem = kItemExportXyzAll;
        nowindow[kPlanWindow] = 0;
    }
    void TearDown() override {
        platform::RemoveFolder(folder_);
        XyzFormatDefaults();
    }
    // Layout 11 puts each field on its own line, 13 puts a point on one line with TABs. Kinds are
    // 1 for X, 2 for Y, 3 for elevation, 4 for name and 5 for number; 6 writes nothing, while 0
    // keeps its place as an empty field. The vector must hold four kinds, as four are read without
    // a check.
    static void Layout(int16_t layout, std::vector<int16_t> kinds, uint8_t fixedLines = 1) {
        TipoForm = layout;
        for (int i = 0; i < 4; ++i) DatoP[i] = kinds[size_t(i)];
        EspDivid = fixedLines;
        ImpSupCorrente = 0;
    }
    // Uses whatever layout, surfaces and menu item are set at the time of the call. The file is
    // read in binary, so the CR line ends reach the comparison unchanged.
    std::string Export(const std::string& name = "out.xyz") {
        const std::string path = folder_ + "/" + name;
        EXPECT_TRUE(WriteXyzFile(path));
        return Read(path);
    }
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void Name(int32_t n, const char* name) { punto[n]->nome = platform::FromUtf8(name); }
    static std::vector<P> Points() {
        std::vector<P> v;
        for (int32_t i = 1; i <= numpunti; ++i)
            v.push_back({punto[i]->x, punto[i]->y, punto[i]->z[0], punto[i]->z[1], platform::ToUtf8(punto[i]->nome)});
        return v;
    }
    // Gives the ends in their stored order, so a line that came back reversed would count as
    // different.
    static Lines FixedLines() {
        Lines v;
        for (int32_t i = 0; i < segmfissi; ++i) v.push_back({Segm[i].a, Segm[i].b});
        return v;
    }
    static std::vector<int16_t> AlertIds() { return platform::headless::Alerts().Ids(); }
    // Reads text into an empty survey with the current layout.
    void ImportIntoEmpty(const std::string& text) {
        // The layout settings are copied out and put back around the reset, so the text is read
        // with the layout it was written in. Units are not carried over; a caller that needs
        // special decimals sets them again.
        const int16_t layout = TipoForm, kinds[4] = {DatoP[0], DatoP[1], DatoP[2], DatoP[3]};
        const uint8_t fixedLines = EspDivid;
        survey_fixture::ResetAll(2000);
        TipoForm = layout;
        for (int i = 0; i < 4; ++i) DatoP[i] = kinds[i];
        EspDivid = fixedLines;
        const std::string path = folder_ + "/back.xyz";
        std::ofstream(path, std::ios::binary) << text;
        // A failure here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(ImportXYZFile(path));
    }

    std::string folder_;
};

// Fields are padded to 10 characters, but 1e12 needs 16 and is written whole instead of being cut.
// -4.126 is rounded to -4.13.
TEST_F(XyzExportTest, DefaultLayoutWritesThreeRightAlignedLines) {
    AddPoint(1, 2, 3.5f, 3.5f);
    AddPoint(1e12, -4.126, 100, 100);
    EXPECT_EQ(Export(), "      1.00\r      2.00\r      3.50\r"
                        "1000000000000.00\r     -4.13\r    100.00\r");
}

// The points have elevations 30 and 20, and 5 and 2. Surface 1 alone gives 30 and 5, surface 2
// alone 20 and 2, and both together the differences 10 and 3. The TAB in the second name is
// written as a blank, since in layout 13 it would split the field.
TEST_F(XyzExportTest, FieldsByKindLayoutAndSurfaces) {
    struct Case {
        const char* name;
        int16_t layout;
        std::vector<int16_t> kinds;
        uint8_t shown1, shown2;
        std::string expected;
    } cases[] = {
        {"13: number first, a TAB, then X", 13, {5, 1, 2, 3}, 1, 0,
         "1\t     10.00\t     20.00\t     30.00\r2\t     11.00\t     21.00\t      5.00\r"},
        {"13: both surfaces shown give z1 - z2 at 3 decimals", 13, {1, 3, 6, 6}, 1, 1,
         "     10.00\t    10.000\r     11.00\t     3.000\r"},
        {"11: surface 2 alone", 11, {3, 6, 6, 6}, 0, 1, "     20.00\r      2.00\r"},
        {"11: both shown keep the elevation decimals", 11, {3, 6, 6, 6}, 1, 1, "     10.00\r      3.00\r"},
        {"11: kind 0 writes an empty line", 11, {1, 0, 2, 6}, 1, 0, "     10.00\r\r     20.00\r     11.00\r\r     21.00\r"},
        {"13: kind 0 an empty field", 13, {0, 4, 6, 6}, 1, 0, "\tA\r\tB C\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are rebuilt for each case, so the points are always numbers 1 and 2.
        survey_fixture::ResetAll(2000);
        AddPoint(10, 20, 30, 20);
        AddPoint(11, 21, 5, 2);
        Name(1, "A");
        Name(2, "B\tC");
        VediSup[0] = c.shown1;
        VediSup[1] = c.shown2;
        Layout(c.layout, c.kinds, 0);
        EXPECT_EQ(Export(), c.expected);
    }
}

// Each fixed line becomes a block of its own: POLY, the count 2, then its two ends. Point 2
// belongs to both lines and so is written twice. The ends are numbers unless the layout has a name
// column, in which case they are names.
TEST_F(XyzExportTest, FixedLinesByNumberAndByName) {
    AddPoint(0, 0);
    AddPoint(10, 0);
    AddPoint(10, 10);
    Name(1, "A");
    Name(2, "B");
    Name(3, "C");
    AddFixed(1, 2);
    AddFixed(2, 3);
    Layout(13, {1, 2, 6, 6});
    EXPECT_EQ(Export(), "      0.00\t      0.00\r     10.00\t      0.00\r     10.00\t     10.00\r"
                        "POLY\r2\r1\r2\rPOLY\r2\r2\r3\r");
    Layout(13, {4, 6, 6, 6});
    EXPECT_EQ(Export(), "A\rB\rC\rPOLY\r2\rA\rB\rPOLY\r2\rB\rC\r");
    survey_fixture::ResetAll(2000);
    AddFixed(1, 2);  // no points: only the blocks
    Layout(11, {1, 2, 3, 6});
    // With no points in the table the fixed line is not written either, and the file is empty.
    EXPECT_EQ(Export(), "");
}

// Points 57 and 58 are the first and second in the file, so their line must read 1, 2. With the
// old numbers, the import would look for points that the file does not hold.
TEST_F(XyzExportTest, SelectedPointsAreNumberedByTheirPlaceInTheFile) {
    for (int i = 1; i <= 60; ++i) AddPoint(i, 0);
    punto[57]->selected = punto[58]->selected = 1;
    AddFixed(57, 58);
    AddFixed(1, 57);  // one end unselected: left out
    theitem = kItemExportXyzSelected;
    Layout(13, {1, 2, 6, 6});
    const std::string text = Export();
    EXPECT_EQ(text, "     57.00\t      0.00\r     58.00\t      0.00\rPOLY\r2\r1\r2\r");
    ImportIntoEmpty(text);
    EXPECT_EQ(numpunti, 2);
    EXPECT_EQ(FixedLines(), (Lines{{1, 2}}));
    EXPECT_TRUE(AlertIds().empty());
}

// Every layout and column set: the file read back gives the points at the
// written precision, their names and the fixed lines; written again, the
// same bytes.
TEST_F(XyzExportTest, RoundTripsThroughTheImport) {
    struct Case {
        const char* name;
        int16_t layout;
        std::vector<int16_t> kinds;
    } cases[] = {
        {"11 X Y Z", 11, {1, 2, 3, 6}},        {"11 name X Y Z", 11, {4, 1, 2, 3}},
        {"11 Y X Z number", 11, {2, 1, 3, 5}}, {"11 X kind 0 Y Z", 11, {1, 0, 2, 3}},
        {"13 X Y Z", 13, {1, 2, 3, 6}},        {"13 number X Y Z", 13, {5, 1, 2, 3}},
        {"13 X Y Z name", 13, {1, 2, 3, 4}},   {"13 none name X Y", 13, {6, 4, 1, 2}},
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-5e6, 5e6);
    std::uniform_real_distribution<float> elev(-100, 3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        survey_fixture::ResetAll(2000);
        UnitaMCorrente.lunghezza.decimali = 3;
        UnitaMCorrente.quota.decimali = 2;
        // Points eastwards, so that the fixed lines cross nothing.
        for (int i = 1; i <= 40; ++i) {
            // Each point's y is 200000 above the one before, and the random part moves it by at
            // most 50000 either way. The order in y is therefore certain, and lines between
            // neighbours stay in separate bands.
            AddPoint(coord(rng), -5e6 + i * 2e5 + coord(rng) * 1e-2, elev(rng), 0);
            Name(i, ("P" + std::to_string(i)).c_str());
        }
        // Joins 1-2, 4-5, 7-8 and so on, which leaves every third point without a line.
        for (int i = 1; i < 40; i += 3) AddFixed(i, i + 1);
        const std::vector<P> before = Points();
        const Lines lines = FixedLines();
        Layout(c.layout, c.kinds);
        const std::string text = Export();
        ImportIntoEmpty(text);
        // The reset inside ImportIntoEmpty may have changed the decimals, and the second export
        // can match the first only with the same ones.
        UnitaMCorrente.lunghezza.decimali = 3;
        UnitaMCorrente.quota.decimali = 2;
        EXPECT_TRUE(AlertIds().empty());
        ASSERT_EQ(numpunti, 40);
        const bool names = std::find(c.kinds.begin(), c.kinds.end(), 4) != c.kinds.end();
        const bool z = std::find(c.kinds.begin(), c.kinds.end(), 3) != c.kinds.end();
        for (int32_t i = 1; i <= 40; ++i) {
            const P& b = before[size_t(i - 1)];
            const double x = punto[i]->x, y = punto[i]->y;
            const float z1 = punto[i]->z[0];
            // Three decimals allow an error of half the last digit, 0.0005; the 1e-9 covers
            // rounding in the doubles.
            EXPECT_NEAR(x, b.x, 0.0005 + 1e-9);
            EXPECT_NEAR(y, b.y, 0.0005 + 1e-9);
            if (z) {
                // Two decimals allow 0.005. The extra 0.001 is for the float, whose steps near
                // 3000 are about 0.00024.
                EXPECT_NEAR(z1, b.z1, 0.005 + 1e-3);
            }
            // A layout without a name column cannot carry names, so they must come back empty.
            EXPECT_EQ(platform::ToUtf8(punto[i]->nome), names ? b.name : "");
        }
        EXPECT_EQ(FixedLines(), lines);
        // Rounding must settle after one pass: the values read back print as the same text.
        EXPECT_EQ(Export("again.xyz"), text);
    }
}

// With feet and 0 decimals set, a writer that used the screen settings would lose nearly all
// digits. The exact comparison at the end would then fail.
TEST_F(XyzExportTest, FullPrecisionMetresRoundTripExactly) {
    UnitaMCorrente.lunghezza.fattore = FattoreLunghezza(6);  // feet on screen: the file is in metres all the same
    UnitaMCorrente.lunghezza.decimali = 0;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-6e6, 6e6);
    std::uniform_real_distribution<float> elev(-500, 9000);
    for (int i = 0; i < 200; ++i) AddPoint(coord(rng), coord(rng), elev(rng), 0);
    AddPoint(0.1, -0.0, 101.37f, 0);
    const std::vector<P> before = Points();
    Layout(13, {1, 2, 3, 6}, 0);
    const std::string path = folder_ + "/full.xyz";
    ASSERT_TRUE(WriteXyzFile(path, XyzNumbers::kMetresFull));
    const std::string text = Read(path);
    // Full numbers have no padding or added zeros, and -0.0 is written as 0. That still compares
    // equal to the original, because 0 == -0.0.
    EXPECT_NE(text.find("0.1\t0\t101.37\r"), std::string::npos);
    // The file is in metres, so the screen units are put back before it is read.
    UnitaDefaults(UnitaMCorrente);
    ImportIntoEmpty(text);
    std::vector<P> after = Points();
    // The file carries only surface 1, so surface 2 is set to the 0 that the points were added
    // with.
    for (P& p : after) p.z2 = 0;
    EXPECT_EQ(after, before);
}

// TREE and tree differ only in case, so the line between points 1 and 2 would come back with both
// ends on point 1; it is the one line counted of three. The second alert counts names, two of the
// four given.
TEST_F(XyzExportTest, NamesThatCannotComeBackAreCounted) {
    AddPoint(0, 0);
    AddPoint(1, 0);
    AddPoint(2, 0);
    AddPoint(3, 0);
    AddPoint(4, 0);
    Name(1, "TREE");
    Name(2, "tree");  // the same name to the reader
    Name(3, "!note");
    Name(4, "Poly");
    AddFixed(1, 2);  // the second end reads back as point 1
    AddFixed(3, 5);  // 5 is unnamed and the first unnamed: reachable
    AddFixed(4, 5);
    // The name column makes the fixed lines refer to points by name, which is what puts them at
    // risk here.
    Layout(11, {4, 1, 6, 6});
    platform::headless::FileDialogs().answers.push_back(folder_ + "/named.xyz");
    FaiXYZAsci();
    ASSERT_EQ(AlertIds(), (std::vector<int16_t>{kAlertXyzLinesByName, kAlertXyzNamesMisread}));
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], "1");
    EXPECT_EQ(platform::headless::Alerts().shown[1].params[0], "2");
}

TEST_F(XyzExportTest, CommandAsksForTheFileAndReplacesIt) {
    AddPoint(1, 2, 3, 3);
    filexyz = "site.xyz";
    const std::string path = folder_ + "/site.xyz";
    // The old content is much longer than the new, so any tail left from it would show when the
    // file is read back.
    std::ofstream(path, std::ios::binary) << std::string(5000, 'x');
    platform::headless::FileDialogs().answers.push_back(path);
    FaiXYZAsci();
    ASSERT_EQ(platform::headless::FileDialogs().shown.size(), 1u);
    const platform::FileDialogRequest& r = platform::headless::FileDialogs().shown[0];
    EXPECT_EQ(r.kind, platform::FileDialogRequest::Kind::Save);
    EXPECT_EQ(r.defaultName, "site.xyz");
    EXPECT_EQ(r.type, "TEXT");
    EXPECT_EQ(r.creator, "ttxt");
    EXPECT_EQ(r.title, "Export the points as an XYZ file");
    EXPECT_EQ(Read(path), "      1.00\r      2.00\r      3.00\r");
    EXPECT_TRUE(AlertIds().empty());

    // Cancelled: nothing written. A folder that does not exist: one alert.
    platform::headless::FileDialogs().answers.push_back("");
    FaiXYZAsci();
    platform::headless::FileDialogs().answers.push_back(folder_ + "/no/such/folder.xyz");
    FaiXYZAsci();
    // The alerts have not been reset since the test began, so one in all means that the cancelled
    // export raised none and the failed one just one.
    EXPECT_EQ(AlertIds().size(), 1u);
    EXPECT_EQ(Read(path), "      1.00\r      2.00\r      3.00\r");
}

}  // namespace
