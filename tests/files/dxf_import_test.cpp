/*
 * Feeds ImportDxfFile drawings from fixtures, hand-made texts and random generators, and compares
 * the survey it leaves with expected tables. Pairs and Entities join group codes and values into a
 * text, Import writes it to a private temporary folder and reads it, and Points and FixedLines
 * copy the global tables into vectors that outlive a reset. The survey, the filter and the
 * headless recorders are global: SetUp clears them, and a test that needs a fresh table for a
 * further reading calls ResetAll first. Refusals are judged by the recorded alert and an unchanged
 * survey.
 */
#include "files/dxf_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "params/units.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialogs.h"
#include "terrain/model_lookup.h"
#include "../support/survey_fixture.h"

namespace {

using survey_fixture::AddPoint;

// Equality is exact, with no tolerance: a parsed coordinate must give the same double or float as
// the literal in the expected list.
struct Pt {
    double x, y;
    float z;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y && z == o.z; }
};
std::ostream& operator<<(std::ostream& o, const Pt& p) { return o << "(" << p.x << ", " << p.y << ", " << p.z << ")"; }
using Lines = std::vector<std::pair<int32_t, int32_t>>;

// Without KELVO_SOURCE_DIR the path is relative to the current folder, so the fixtures are then
// found only from the source root.
std::string Fixture(const std::string& name) {
    const char* src = std::getenv("KELVO_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/files/fixtures/dxf/" + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Group-code pairs, one line each, joined by end.
std::string Pairs(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string t;
    for (const std::string& l : lines) t += l + end;
    return t;
}

// An ENTITIES section around the given pairs, with padded codes.
std::string Entities(const std::vector<std::string>& body) {
    std::vector<std::string> all = {"  0", "SECTION", "  2", "ENTITIES"};
    all.insert(all.end(), body.begin(), body.end());
    for (const char* l : {"  0", "ENDSEC", "  0", "EOF"}) all.push_back(l);
    return Pairs(all);
}

// Both ends are at height 0. std::to_string writes six decimals, so 10 becomes 10.000000 and finer
// digits are lost.
std::vector<std::string> Line(double x1, double y1, double x2, double y2) {
    return {"  0", "LINE", "  8", "0", " 10", std::to_string(x1), " 20", std::to_string(y1), " 30", "0",
            " 11", std::to_string(x2), " 21", std::to_string(y2), " 31", "0"};
}

class DxfImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        survey_fixture::ResetAll(2000);
        folder_ = platform::MakePrivateTempFolder();
        platform::headless::Alerts().Reset();
        platform::headless::Dialogs().Reset();
        platform::headless::FileDialogs().Reset();
        nowindow[kPlanWindow] = 0;
        filtroDXF = 0;
    }
    void TearDown() override { platform::RemoveFolder(folder_); }
    bool Import(const std::string& text) {
        const std::string path = folder_ + "/drawing.dxf";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ImportDxfFile opens it. Binary mode keeps the line ends the test put in
        // the text.
        std::ofstream(path, std::ios::binary) << text;
        return ImportDxfFile(path);
    }
    // The point table counts from 1. Both heights of a point must agree here, so a test that adds
    // its own points before calling this has to give them equal heights.
    static std::vector<Pt> Points() {
        std::vector<Pt> v;
        for (int32_t i = 1; i <= numpunti; ++i) {
            const float z1 = punto[i]->z[0], z2 = punto[i]->z[1];
            EXPECT_EQ(z1, z2);
            v.push_back({punto[i]->x, punto[i]->y, punto[i]->z[0]});
        }
        return v;
    }
    // Segm counts from 0, but its ends are point numbers counting from 1. The import stores the
    // newer vertex first, so a line drawn from point 1 to point 2 appears as {2, 1}.
    static Lines FixedLines() {
        Lines v;
        for (int32_t i = 0; i < segmfissi; ++i) v.push_back({Segm[i].a, Segm[i].b});
        return v;
    }
    static std::vector<int16_t> AlertIds() { return platform::headless::Alerts().Ids(); }

    std::string folder_;
};

TEST_F(DxfImportTest, EntitiesWrittenByEzdxf) {
    ASSERT_TRUE(ImportDxfFile(Fixture("entities_r12.dxf")));
    EXPECT_TRUE(AlertIds().empty());
    const std::vector<Pt> expected = {
        {5, 5, 10},     {5, 5, 11},                                       // two POINTs at one place
        {0, 0, 1},      {10, 0, 2},                                       // LINE
        {0, 20, 123.5}, {10, 20, 123.5}, {20, 25, 123.5},                 // 2D polyline at its elevation
        {30, 0, 0},     {40, 0, 0},      {40, 10, 0},                     // closed 2D polyline
        {50, 0, 1},     {60, 0, 2},      {60, 10, 3},                     // open 3D polyline
        {70, 0, 1},     {80, 0, 2},      {80, 10, 3},                     // closed 3D polyline
        {100, 0, 5},    {110, 0, 6},     {100, 10, 7},                    // triangular 3DFACE
        {120, 0, 1},    {130, 0, 1},     {130, 10, 1},    {120, 10, 1}};  // 3DFACE
    EXPECT_EQ(Points(), expected);
    // The two POINTs take numbers 1 and 2 and no line, so the LINE is {4, 3}. The open polyline on
    // points 5 to 7 gives two lines; the closed one on 8 to 10 gives a third, {8, 10}, from its
    // first vertex back to its last. Faces close the same way, with three lines for a triangle and
    // four for a quadrilateral.
    EXPECT_EQ(FixedLines(), (Lines{{4, 3}, {6, 5}, {7, 6}, {9, 8}, {10, 9}, {8, 10}, {12, 11}, {13, 12},
                                   {15, 14}, {16, 15}, {14, 16}, {18, 17}, {19, 18}, {17, 19},
                                   {21, 20}, {22, 21}, {23, 22}, {20, 23}}));
}

TEST_F(DxfImportTest, OtherFixtures) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<Pt> points;
        Lines lines;
    } cases[] = {
        {"a polyface mesh: its vertices as one chain, no face records", "polyface_r12.dxf",
         {{100, 100, 1}, {110, 100, 1}, {110, 110, 1}, {100, 110, 1}}, {{2, 1}, {3, 2}, {4, 3}}},
        {"from 0,0 into an empty survey, and on from the first's end", "origin_r12.dxf",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}}, {{2, 1}, {3, 2}, {4, 3}, {5, 4}}},
        {"R2000: the LWPOLYLINE is not read, the LINE is", "lwpolyline_r2000.dxf",
         {{0, 5, 0}, {5, 5, 0}}, {{2, 1}}},
        {"no entities", "empty_r12.dxf", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        survey_fixture::ResetAll(2000);
        platform::headless::Alerts().Reset();
        ASSERT_TRUE(ImportDxfFile(Fixture(c.file)));
        EXPECT_TRUE(AlertIds().empty());
        EXPECT_EQ(Points(), c.points);
        EXPECT_EQ(FixedLines(), c.lines);
    }
}

TEST_F(DxfImportTest, HandMadeOddCases) {
    // Three LINEs at x 0, 10 and 20 run from y 0 to 5 without any height codes, giving six points
    // and three lines. The long TEXT before them must be skipped without upsetting the pairing of
    // codes and values.
    std::vector<std::string> unpadded = {"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "8", "0", "1",
                                         std::string(300, 'X')};
    for (int i = 0; i < 3; ++i)
        for (const std::string& l : std::vector<std::string>{"0", "LINE", "8", "0", "10", std::to_string(i * 10),
                                                             "20", "0", "11", std::to_string(i * 10), "21", "5"})
            unpadded.push_back(l);
    for (const char* l : {"0", "ENDSEC", "0", "EOF"}) unpadded.push_back(l);

    std::vector<std::string> emptyPolyline = {"  0", "POLYLINE", "  8", "0", " 66", "1", " 70", "0",
                                              "  0", "SEQEND"};
    std::vector<std::string> body = emptyPolyline;
    for (auto l : Line(0, 0, 1, 0)) body.push_back(l);
    for (auto l : Line(0, 5, 1, 5)) body.push_back(l);

    // Codes and values alternate strictly. The "  0" after "  8" is a layer name; taken as a code
    // it would shift the following pairs by one line and lose the LINE.
    std::vector<std::string> odd = {"  0 ", "SECTION", "   2", "ENTITIES", "\t0", "LINE", "  8", "  0",
                                    "10", "0", "20", "0", "11", "1", "21", "0", "0", "ENDSEC"};
    struct Case {
        const char* name;
        std::string text;
        size_t points, lines;
    } cases[] = {
        {"unpadded codes and a 300-character text", Pairs(unpadded), 6, 3},
        {"an empty POLYLINE does not swallow the LINEs", Entities(body), 4, 2},
        {"codes with blanks and TABs; a value \"  0\" is no code; no EOF", Pairs(odd), 2, 1},
        {"only a HEADER", Pairs({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "0", "ENDSEC",
                                 "0", "EOF"}),
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        survey_fixture::ResetAll(2000);
        platform::headless::Alerts().Reset();
        ASSERT_TRUE(Import(c.text));
        EXPECT_TRUE(AlertIds().empty());
        EXPECT_EQ(size_t(numpunti), c.points);
        EXPECT_EQ(size_t(segmfissi), c.lines);
    }
}

TEST_F(DxfImportTest, LineEndsReadAlike) {
    const std::string lf = ReadFile(Fixture("entities_r12.dxf"));
    ASSERT_TRUE(Import(lf));
    const std::vector<Pt> first = Points();
    const Lines lines = FixedLines();
    for (const char* end : {"\r", "\r\n"}) {
        std::string t;
        for (char c : lf) t += c == '\n' ? std::string(end) : std::string(1, c);
        survey_fixture::ResetAll(2000);
        ASSERT_TRUE(Import(t));
        EXPECT_EQ(Points(), first);
        EXPECT_EQ(FixedLines(), lines);
    }
}

TEST_F(DxfImportTest, VerticesReuseFilterAndCorners) {
    // An existing point within vic is reused.
    AddPoint(0.03, -0.02, 7, 7);
    // The reused point keeps its own place and height 7 instead of taking 0, 0, 0 from the
    // drawing. It stays point 1, and the new end becomes point 2.
    ASSERT_TRUE(Import(Entities(Line(0, 0, 10, 0))));
    EXPECT_EQ(Points(), (std::vector<Pt>{{0.03, -0.02, 7}, {10, 0, 0}}));
    EXPECT_EQ(FixedLines(), (Lines{{2, 1}}));

    // The filter: 0.3/0.4 from the previous vertex is dropped, 0.6 in x taken.
    survey_fixture::ResetAll(2000);
    filtroDXF = 0.5;
    // The distance is measured from the last vertex kept, not the last one read. From the dropped
    // vertex at 0.3, 0.4 the third is again only 0.3 and 0.4 away and would be dropped too; from
    // the first it is 0.6 away and stays.
    ASSERT_TRUE(Import(Entities({"  0", "POLYLINE", " 70", "8", "  0", "VERTEX", " 10", "0", " 20", "0", " 30", "1",
                                 "  0", "VERTEX", " 10", "0.3", " 20", "0.4", "  0", "VERTEX", " 10", "0.6", " 20",
                                 "0", "  0", "SEQEND"})));
    EXPECT_EQ(Points(), (std::vector<Pt>{{0, 0, 1}, {0.6, 0, 1}}));  // the vertex keeps the z it lacks

    // A face with four coincident corners: one point, no line. A face
    // without its fourth corner is a triangle.
    survey_fixture::ResetAll(2000);
    filtroDXF = 0;
    ASSERT_TRUE(Import(Entities({"  0", "3DFACE", " 10", "1", " 20", "1", " 11", "1", " 21", "1", " 12", "1", " 22",
                                 "1", " 13", "1", " 23", "1", "  0", "3DFACE", " 10", "5", " 20", "5", " 11", "6",
                                 " 21", "5", " 12", "6", " 22", "6"})));
    // The first face leaves point 1 alone, and the second adds points 2, 3 and 4. Its missing
    // fourth corner makes no extra point, and {2, 4} closes the triangle.
    EXPECT_EQ(numpunti, 4);
    EXPECT_EQ(FixedLines(), (Lines{{3, 2}, {4, 3}, {2, 4}}));
}

TEST_F(DxfImportTest, UnitsAndTheFilterDialog) {
    UnitaMCorrente.lunghezza.fattore = FattoreLunghezza(6);
    UnitaMCorrente.quota.fattore = FattoreLunghezza(6);
    // The answers are queued before the import, which shows the dialog while it runs. The typed 2
    // is in the current length unit, so the filter is stored as 2 times the factor, just as the
    // drawing's coordinates are multiplied by it.
    platform::headless::Dialogs().Type(4, "2");
    platform::headless::Dialogs().Click(1);
    ASSERT_TRUE(Import(Entities({"  0", "POINT", " 10", "100", " 20", "200", " 30", "10"})));
    EXPECT_DOUBLE_EQ(filtroDXF, 2 * FattoreLunghezza(6));
    ASSERT_EQ(numpunti, 1);
    const Pt p = Points()[0];
    EXPECT_DOUBLE_EQ(p.x, 100 * FattoreLunghezza(6));
    EXPECT_DOUBLE_EQ(p.y, 200 * FattoreLunghezza(6));
    EXPECT_FLOAT_EQ(p.z, float(10 * FattoreLunghezza(6)));
    ASSERT_EQ(platform::headless::Dialogs().shown.size(), 1u);
    EXPECT_EQ(platform::headless::Dialogs().shown[0].id, 134);
}

// A refused file still makes ImportDxfFile return true; the refusal shows in the alert.
// UnopenableFileOnlyAlerts has the case that returns false.
TEST_F(DxfImportTest, BadFilesLeaveTheSurveyAsItWas) {
    const std::string good = Entities(Line(0, 0, 1, 0));
    // The cut text ends on the code 0 whose value would have been ENDSEC. The bad code line holds
    // a letter O, not a zero. The binary signature needs its explicit length of 22, since it ends
    // in a zero byte that would otherwise end the string early.
    struct Case {
        const char* name;
        std::string text;
        int16_t alert;
    } cases[] = {
        {"cut inside the section", good.substr(0, good.find("ENDSEC")), 3055},
        {"a code without its value", Pairs({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10"}), 3055},
        {"a code line that is no number", Pairs({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "1O", "5"}), 3055},
        {"no section at all", "hello\nworld\n", 3055},
        {"an empty file", "", 3055},
        {"a bad coordinate", Entities({"  0", "LINE", " 10", "abc", " 20", "0"}), kAlertNumberBadCharacter},
        {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x01\x02", 3054},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        survey_fixture::ResetAll(2000);
        platform::headless::Alerts().Reset();
        // One point added by hand and one good LINE come first, so a refusal must also preserve
        // earlier imports. The LINE joins points 2 and 3, hence {3, 2}.
        AddPoint(50, 50);
        ASSERT_TRUE(Import(Entities(Line(60, 60, 61, 60)) + ""));
        const std::vector<Pt> before = Points();
        platform::headless::Alerts().Reset();
        ASSERT_TRUE(Import(c.text));
        EXPECT_EQ(AlertIds(), std::vector<int16_t>{c.alert});
        EXPECT_EQ(Points(), before);
        EXPECT_EQ(FixedLines(), (Lines{{3, 2}}));
    }
}

TEST_F(DxfImportTest, UnopenableFileOnlyAlerts) {
    ShellRecorder().Reset();
    EXPECT_FALSE(ImportDxfFile(folder_ + "/missing.dxf"));
    EXPECT_EQ(AlertIds(), (std::vector<int16_t>{kAlertFileNotFound}));
    EXPECT_TRUE(ShellRecorder().menuChanges.empty());
    // The open fails before the filter is asked for, so no dialog may appear.
    EXPECT_TRUE(platform::headless::Dialogs().shown.empty());
}

TEST_F(DxfImportTest, FullTableSaysHowManyWereRead) {
    // Room for ten points, one already taken. Four LINEs fill it to nine; the fifth stores its
    // first end as point ten, finds no room for the second and leaves no line. That makes ten
    // points but four lines. What was read before the table filled up is kept, unlike after a
    // damaged file.
    survey_fixture::ResetAll(10);
    AddPoint(0, 0);
    std::vector<std::string> body;
    for (int i = 1; i <= 6; ++i)
        for (auto l : Line(i * 10, 0, i * 10, 5)) body.push_back(l);
    for (auto l : Line(0, 0, 5, 5)) body.push_back(l);  // a full table reuses no point either
    ASSERT_TRUE(Import(Entities(body)));
    EXPECT_EQ(numpunti, 10);
    EXPECT_EQ(segmfissi, 4);
    ASSERT_EQ(AlertIds(), (std::vector<int16_t>{kAlertPointTableFull}));
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], "10");
}

TEST_F(DxfImportTest, CommandFiltersDxfNames) {
    platform::headless::FileDialogs().answers.push_back(Fixture("origin_r12.dxf"));
    LeggiDXF();
    EXPECT_EQ(numpunti, 5);
    ASSERT_EQ(platform::headless::FileDialogs().shown.size(), 1u);
    const platform::FileDialogRequest& r = platform::headless::FileDialogs().shown[0];
    EXPECT_EQ(r.title, "Import a DXF file");
    EXPECT_EQ(r.extensions, std::vector<std::string>{".dxf"});
}

// A random drawing of faces, lines and polylines read through the indexes
// and through the plain scans: the same tables, record by record.
TEST_F(DxfImportTest, IndexedLookupsGiveThePlainRulesTables) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> cell(0, 40);
    // Half-unit steps with offsets up to 0.06 put many vertices almost on top of each other, so
    // point reuse and the filter are both exercised.
    auto coord = [&] { return std::to_string(cell(rng) * 0.5 + (rng() % 7) * 0.01); };
    std::vector<std::string> body;
    for (int e = 0; e < 400; ++e) {
        const int kind = int(rng() % 3);
        if (kind == 0) {
            body.insert(body.end(), {"  0", "3DFACE"});
            for (int k = 0; k < 4; ++k)
                body.insert(body.end(), {" 1" + std::to_string(k), coord(), " 2" + std::to_string(k), coord(),
                                         " 3" + std::to_string(k), coord()});
        } else if (kind == 1) {
            body.insert(body.end(), {"  0", "LINE", " 10", coord(), " 20", coord(), " 11", coord(), " 21", coord()});
        } else {
            // In the polyline flags 8 means 3D and the added 1 means closed, so 9 also asks for a
            // closing line.
            body.insert(body.end(), {"  0", "POLYLINE", " 70", std::to_string(rng() % 2 ? 9 : 8)});
            for (int v = 0; v < 5; ++v)
                body.insert(body.end(), {"  0", "VERTEX", " 10", coord(), " 20", coord(), " 30", coord()});
            body.insert(body.end(), {"  0", "SEQEND"});
        }
    }
    const std::string text = Entities(body);
    filtroDXF = 0.3;
    ASSERT_TRUE(Import(text));
    const std::vector<Pt> points = Points();
    const Lines lines = FixedLines();
    EXPECT_GT(points.size(), 300u);
    // The same text is read a second time, so the result does not depend on how the generator drew
    // it. The filter has to match the first run, or other vertices would be kept.
    survey_fixture::ResetAll(2000);
    const test_state::ScopedSwitch usePath(gLookupPath, LookupPath::kPlainRule);
    filtroDXF = 0.3;
    ASSERT_TRUE(Import(text));
    EXPECT_EQ(Points(), points);
    EXPECT_EQ(FixedLines(), lines);
}

// Cut and damaged copies of the fixtures: each is read whole or refused with
// an alert, the survey then as it was; never a hang.
TEST_F(DxfImportTest, DamagedCopiesAreReadOrRefused) {
    std::mt19937 rng(9);
    for (const char* name : {"entities_r12.dxf", "polyface_r12.dxf", "lwpolyline_r2000.dxf"}) {
        const std::string good = ReadFile(Fixture(name));
        ASSERT_FALSE(good.empty());
        for (int k = 0; k < 120; ++k) {
            // Even copies are cut to a random length, always at least one byte short. Odd ones get
            // three bytes overwritten from a set of digits, blanks, line ends, number signs and
            // control characters; index 18 is the literal's own terminating zero, so zero bytes
            // occur as well. The fixed seed repeats the same damage in each run.
            std::string t = good;
            if (k % 2 == 0)
                t.resize(rng() % t.size());
            else
                for (int j = 0; j < 3; ++j) t[rng() % t.size()] = "0123456789 \n\r-.eE\x1a"[rng() % 19];
            survey_fixture::ResetAll(200);
            platform::headless::Alerts().Reset();
            platform::headless::Dialogs().Reset();
            AddPoint(-500, -500);
            ASSERT_TRUE(Import(t));
            const std::vector<int16_t> ids = AlertIds();
            // After alert 3041 imported points may remain. After any other alert only the point
            // added above may be left.
            if (!ids.empty() && ids.back() != 3041) {
                EXPECT_EQ(numpunti, 1) << name << " copy " << k;
                EXPECT_EQ(segmfissi, 0);
            }
            EXPECT_LE(ids.size(), 1u);
        }
    }
}

}  // namespace

namespace {

// Command-period during the reading: the drawing is dropped, the survey
// stays as it was.
TEST_F(DxfImportTest, AbortLeavesTheSurveyAsItWas) {
    // Read to the end, these 2000 LINEs would bring 4000 points into a table made for 2000 and
    // raise the full-table alert. The empty alert list therefore also shows that the reading
    // stopped early, and that an abort by the user is not reported as an error.
    std::vector<std::string> body;
    for (int i = 0; i < 2000; ++i)
        for (auto l : Line(i, 0, i, 1)) body.push_back(l);
    AddPoint(-5, -5);
    gHasWaitNextEvent = 1;
    platform::headless::System().tickStep = 11;
    platform::headless::Events().PushKey('.', platform::cmdKey);
    ASSERT_TRUE(Import(Entities(body)));
    platform::headless::System().tickStep = 1;
    EXPECT_EQ(numpunti, 1);
    EXPECT_EQ(segmfissi, 0);
    EXPECT_TRUE(AlertIds().empty());
}

}  // namespace
