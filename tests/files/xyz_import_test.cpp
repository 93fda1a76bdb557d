#include "files/files_resources.h"
#include "files/xyz_import.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_parsing.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_file_dialogs.h"
#include "platform/text_encoding.h"
#include "terrain/model_edit.h"
#include "terrain/model_lookup.h"
#include "../support/survey_fixture.h"
#include "terrain/view_state.h"

namespace {

// A packed record's field by value (a reference to it may be misaligned).
template <class T>
T V(T v) {
    return v;
}

using survey_fixture::AddFixed;
using survey_fixture::AddPoint;

class XyzImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        survey_fixture::ResetAll(2000);
        folder_ = platform::MakePrivateTempFolder();
        XyzFormatDefaults();
        nowindow[kPlanWindow] = 0;
    }
    void TearDown() override { platform::RemoveFolder(folder_); }

    std::string Write(const std::string& content, const std::string& name = "survey.xyz") {
        std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    bool Import(const std::string& content) { return ImportXYZFile(Write(content)); }

    // An empty survey in the start-up state, the import layout kept.
    static void EmptySurvey(int32_t capacity) {
        const int16_t layout = TipoForm;
        int16_t kinds[4];
        std::copy(DatoP, DatoP + 4, kinds);
        const uint8_t merge = ImpSupCorrente;
        survey_fixture::ResetAll(capacity);
        TipoForm = layout;
        std::copy(kinds, kinds + 4, DatoP);
        ImpSupCorrente = merge;
    }
    static void Layout(int16_t layout, std::vector<int16_t> kinds, uint8_t merge = 0) {
        TipoForm = layout;
        for (int i = 0; i < 4; ++i) DatoP[i] = kinds[size_t(i)];
        ImpSupCorrente = merge;
    }
    static std::vector<int16_t> AlertIds() { return platform::headless::Alerts().Ids(); }
    static std::vector<platform::headless::ShownAlert>& Shown() { return platform::headless::Alerts().shown; }
    static std::string Name(int32_t n) { return platform::ToUtf8(punto[n]->nome); }

    struct P {
        double x, y;
        float z1, z2;
        std::string name;
        bool operator==(const P& o) const {
            return x == o.x && y == o.y && z1 == o.z1 && z2 == o.z2 && name == o.name;
        }
    };
    static std::vector<P> Points() {
        std::vector<P> v;
        for (int32_t i = 1; i <= numpunti; ++i)
            v.push_back({punto[i]->x, punto[i]->y, punto[i]->z[0], punto[i]->z[1], Name(i)});
        return v;
    }
    static std::vector<std::pair<int32_t, int32_t>> FixedLines() {
        std::vector<std::pair<int32_t, int32_t>> v;
        for (int32_t i = 0; i < segmfissi; ++i) v.push_back({Segm[i].a, Segm[i].b});
        return v;
    }

    // A file of one layout and its column kinds, the points it gives and the
    // bad-line alerts (3008) it raises, the first naming its line.
    struct ImportCase {
        const char* name;
        int16_t layout;
        std::vector<int16_t> kinds;
        std::string text;
        std::vector<P> expected;
        size_t badLines = 0;
        const char* firstBadLine = "";
    };
    void ExpectImport(const ImportCase& c) {
        SCOPED_TRACE(c.name);
        EmptySurvey(2000);
        platform::headless::Alerts().Reset();
        Layout(c.layout, c.kinds);
        ASSERT_TRUE(Import(c.text));
        EXPECT_EQ(Points(), c.expected);
        EXPECT_EQ(AlertIds(), std::vector<int16_t>(c.badLines, kAlertLineUnreadable));
        if (c.badLines) {
            EXPECT_EQ(Shown()[0].params[0], c.firstBadLine);
            EXPECT_EQ(Shown()[0].kind, platform::AlertKind::Caution);
        }
    }

    std::string folder_;
};

TEST_F(XyzImportTest, LineEndsGiveTheSameSurvey) {
    Layout(13, {4, 1, 2, 3});
    const std::string lines[] = {"A\t10.5\t20.25\t100.125", "! a comment", "B\t11\t21\t101", "C\t12\t22\t102"};
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::vector<P> first;
    for (const char* end : ends)
        for (bool lastEnded : {true, false}) {
            SCOPED_TRACE(std::string(end == ends[0] ? "CR LF" : end == ends[1] ? "LF" : "CR") +
                         (lastEnded ? ", last line ended" : ", last line open"));
            EmptySurvey(2000);
            platform::headless::Alerts().Reset();
            std::string text;
            for (size_t i = 0; i < 4; ++i) text += lines[i] + (i < 3 || lastEnded ? end : "");
            ASSERT_TRUE(Import(text));
            EXPECT_TRUE(AlertIds().empty());
            if (first.empty()) first = Points();
            EXPECT_EQ(Points(), first);
        }
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], (P{10.5, 20.25, 100.125f, 100.125f, "A"}));
    EXPECT_EQ(first[2], (P{12, 22, 102, 102, "C"}));
}

TEST_F(XyzImportTest, LayoutsAndColumnKinds) {
    const ImportCase cases[] = {
        {"11: X, Y, Z", 11, {1, 2, 3, 6}, "1\n2\n3\n4\n5\n6\n", {{1, 2, 3, 3, ""}, {4, 5, 6, 6, ""}}},
        {"11: none, X, Y, Z takes three lines", 11, {6, 1, 2, 3}, "1\n2\n3\n4\n5\n6", {{1, 2, 3, 3, ""}, {4, 5, 6, 6, ""}}},
        {"11: Y, X, name", 11, {2, 1, 4, 6}, "7\n8\nP1\n", {{8, 7, 0, 0, "P1"}}},
        {"13: number, X, Y, Z", 13, {5, 1, 2, 3}, "17\t1\t2\t3\n18\t4\t5\t6\n", {{1, 2, 3, 3, ""}, {4, 5, 6, 6, ""}}},
        {"13: X, Y only", 13, {1, 2, 6, 6}, "1\t2\n", {{1, 2, 0, 0, ""}}},
        {"13: a name is cut to 15", 13, {4, 1, 2, 6}, "ABCDEFGHIJKLMNOPQR\t1\t2\n",
         {{1, 2, 0, 0, "ABCDEFGHIJKLMNO"}}},
        {"13: the last field takes surplus TABs", 13, {1, 2, 4, 6}, "1\t2\tN\tx\n", {{1, 2, 0, 0, "N\tx"}}},
        {"full precision", 13, {1, 2, 3, 6}, "4512345.678\t5012345.6789\t123.5\n",
         {{4512345.678, 5012345.6789, 123.5f, 123.5f, ""}}},
    };
    for (const ImportCase& c : cases) ExpectImport(c);
}

TEST_F(XyzImportTest, NewPointsTakeTheDefaultsAndUnits) {
    PosDefT[0] = 3;
    PosDefT[1] = -4;
    ColorCorrente = 5;
    MarkerCorrente = 2;
    UnitaMCorrente.lunghezza.fattore = FattoreLunghezza(6);
    UnitaMCorrente.quota.fattore = FattoreLunghezza(2);
    Layout(13, {1, 2, 3, 6});
    ASSERT_TRUE(Import("100\t200\t300\n"));
    const puntotNew& p = *punto[1];
    EXPECT_DOUBLE_EQ(V(p.x), 30.4806096);
    EXPECT_DOUBLE_EQ(V(p.y), 60.9612192);
    EXPECT_FLOAT_EQ(V(p.z[0]), 3.0f);
    EXPECT_EQ(p.pos[0], 3);
    EXPECT_EQ(p.pos[1], -4);
    EXPECT_EQ(p.colore, 5);
    EXPECT_EQ(p.marker, 2);
    EXPECT_EQ(p.selected, 0);
}

TEST_F(XyzImportTest, TextIsUtf8OrLatin1) {
    Layout(13, {4, 1, 2, 6});
    ASSERT_TRUE(Import("\xEF\xBB\xBFP\xC3\xA8\t1\t2\nQ\xE8\t3\t4\n"));  // BOM, UTF-8 è, Latin-1 è
    ASSERT_EQ(numpunti, 2);
    EXPECT_EQ(Name(1), "Pè");
    EXPECT_EQ(Name(2), "Qè");
    EXPECT_EQ(punto[1]->nome[2], 0x8F);  // Mac Roman
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(XyzImportTest, PolylinesByName) {
    Layout(13, {4, 1, 2, 3});
    ASSERT_TRUE(Import("A\t0\t0\t1\nB\t10\t0\t1\nC\t10\t10\t1\nD\t0\t10\t1\n"
                       "poly\n5\nA\nb\nNOPE\nC\nD\n"));
    EXPECT_EQ(numpunti, 4);
    EXPECT_EQ(FixedLines(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 4}}));
    ASSERT_EQ(AlertIds(), (std::vector<int16_t>{kAlertPolylineNoPoint}));
    EXPECT_EQ(Shown()[0].params[0], "NOPE");
}

TEST_F(XyzImportTest, PolylinesByNumberCountExistingPoints) {
    AddPoint(0, 0);
    AddPoint(10, 0);
    Layout(11, {1, 2, 6, 6});
    ASSERT_TRUE(Import("10\n10\n0\n10\nPOLY\n4\n1\n2\n3\n4\n"));
    EXPECT_EQ(numpunti, 4);
    EXPECT_EQ(FixedLines(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 3}, {3, 4}}));
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(XyzImportTest, ReferencesAreThirtyTwoBit) {
    EmptySurvey(41000);
    for (int i = 0; i < 40000; ++i) AddPoint(i, 0);
    Layout(13, {1, 2, 6, 6});
    ASSERT_TRUE(Import("5\t5\nPOLY\n3\n1\n39999\n40001\n"));
    EXPECT_EQ(numpunti, 40001);
    EXPECT_EQ(FixedLines(), (std::vector<std::pair<int32_t, int32_t>>{{1, 39999}, {39999, 40001}}));
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(XyzImportTest, BlockLinesAndBadReferences) {
    Layout(13, {1, 2, 6, 6});
    // "POLY " is not a block: it is a point line with a bad number.
    ASSERT_TRUE(Import("0\t0\n1\t0\nPOLY \n2\t0\n"));
    EXPECT_EQ(numpunti, 3);
    ASSERT_GE(AlertIds().size(), 2u);
    EXPECT_EQ(AlertIds().back(), kAlertLineUnreadable);
    EXPECT_EQ(Shown().back().params[0], "3");

    // A reference past the points: the parser's alert, 3008, then 35.
    EmptySurvey(2000);
    platform::headless::Alerts().Reset();
    ASSERT_TRUE(Import("0\t0\n1\t0\n2\t0\nPOLY\n3\n1\n9\n3\n"));
    EXPECT_TRUE(FixedLines().empty());
    std::vector<int16_t> ids = AlertIds();
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(std::vector<int16_t>(ids.end() - 2, ids.end()),
              (std::vector<int16_t>{kAlertLineUnreadable, kAlertPolylineNoPoint}));
    EXPECT_EQ(Shown().back().params[0], "9");

    // A number is named as read: only names are cut to 15 characters.
    EmptySurvey(2000);
    platform::headless::Alerts().Reset();
    ASSERT_TRUE(Import("0\t0\n1\t0\nPOLY\n2\n1\n12345678901234567890\n"));
    ASSERT_EQ(AlertIds().back(), kAlertPolylineNoPoint);
    EXPECT_EQ(Shown().back().params[0], "12345678901234567890");
    EXPECT_EQ(Shown().back().params[1], "");
}

TEST_F(XyzImportTest, AfterABlockNoMorePointsAreRead) {
    Layout(13, {1, 2, 6, 6});
    ASSERT_TRUE(Import("0\t0\n1\t0\nPOLY\n2\n1\n2\n5\t5\n"));
    EXPECT_EQ(numpunti, 2);
    EXPECT_EQ(FixedLines().size(), 1u);
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(XyzImportTest, EndOfFileInsideABlockEndsItQuietly) {
    Layout(13, {1, 2, 6, 6});
    ASSERT_TRUE(Import("0\t0\n1\t0\n2\t0\nPOLY\n1000\n1\n2\n3"));
    EXPECT_EQ(FixedLines(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 3}}));
    EXPECT_TRUE(AlertIds().empty());
    EmptySurvey(2000);
    ASSERT_TRUE(Import("0\t0\nPOLY"));
    EXPECT_EQ(numpunti, 1);
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(XyzImportTest, BadFieldContinueOrStop) {
    const std::string text = "0\t0\t1\n1\tx\t1\n2\t0\t1\n";
    Layout(13, {1, 2, 3, 6});
    // Continue: the bad point is left out, the next one read.
    ASSERT_TRUE(Import(text));
    ASSERT_EQ(numpunti, 2);
    EXPECT_EQ(V(punto[2]->x), 2);
    EXPECT_EQ(AlertIds().back(), kAlertLineUnreadable);
    EXPECT_EQ(Shown().back().params[0], "2");
    EXPECT_EQ(uscita, 0);  // the fields read after the bad one clear it, as the parser does
    // Stop: the points before stay, nothing after, no partial point.
    EmptySurvey(2000);
    platform::headless::Alerts().Reset();
    platform::headless::Alerts().answers = {kAnswerOk, kAnswerStop};  // the parser's alert, then Stop
    ASSERT_TRUE(Import(text));
    EXPECT_EQ(numpunti, 1);
    EXPECT_EQ(platform::headless::System().cursors.back(), platform::kArrowCursor);
    // Layout 11: after a bad field the point's other lines are not read as points.
    EmptySurvey(2000);
    platform::headless::Alerts().Reset();
    Layout(11, {1, 2, 3, 6});
    ASSERT_TRUE(Import("0\n0\n1\nbad\n0\n1\n2\n0\n1\n"));
    ASSERT_EQ(numpunti, 2);
    EXPECT_EQ(V(punto[2]->x), 2);
    const std::vector<int16_t> ids = AlertIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kAlertLineUnreadable), 1);
}

// The parser stops at the first blank: a coordinate field with more than
// blanks after its number is a bad field, not a number with the rest dropped.
TEST_F(XyzImportTest, TextAfterACoordinateIsABadField) {
    const ImportCase cases[] = {
        {"11: a space-separated line", 11, {1, 2, 3, 6}, "100.0 200.0 10.0\n1\n2\n3\n4\n5\n", {{3, 4, 5, 5, ""}}, 1, "1"},
        {"11: blanks after the number", 11, {1, 2, 3, 6}, "  1  \n2 \n3\n", {{1, 2, 3, 3, ""}}, 0, ""},
        {"11: a word after z", 11, {1, 2, 3, 6}, "1\n2\n3 m\n4\n5\n6\n", {{4, 5, 6, 6, ""}}, 1, "3"},
        {"13: a blank and a number in x", 13, {1, 2, 3, 6}, "1 9\t2\t3\n4\t5\t6\n", {{4, 5, 6, 6, ""}}, 1, "1"},
        {"13: blanks around y", 13, {1, 2, 3, 6}, "1\t 2 \t3  \n", {{1, 2, 3, 3, ""}}, 0, ""},
        {"13: a comment after z", 13, {1, 2, 3, 6}, "1\t2\t3 road\n4\t5\t6\n", {{4, 5, 6, 6, ""}}, 1, "1"},
        {"13: a name may hold blanks", 13, {4, 1, 2, 6}, "P 1\t1\t2\n", {{1, 2, 0, 0, "P 1"}}, 0, ""},
    };
    for (const ImportCase& c : cases) ExpectImport(c);
    // Stop ends the read at the bad field.
    EmptySurvey(2000);
    platform::headless::Alerts().Reset();
    platform::headless::Alerts().answers = {kAnswerStop};
    Layout(11, {1, 2, 3, 6});
    ASSERT_TRUE(Import("1\n2\n3\n100.0 200.0 10.0\n5\n6\n7\n8\n9\n"));
    EXPECT_EQ(Points(), (std::vector<P>{{1, 2, 3, 3, ""}}));
}

TEST_F(XyzImportTest, LongLineIsOneBadLine) {
    const std::string longName(300, 'n');
    Layout(13, {1, 2, 4, 6});
    ASSERT_TRUE(Import("0\t0\tA\n1\t1\t" + longName + "\n2\t2\tC\n"));
    EXPECT_EQ(numpunti, 2);
    EXPECT_EQ(Name(2), "C");
    EXPECT_EQ(AlertIds(), (std::vector<int16_t>{kAlertLineUnreadable}));
    EXPECT_EQ(Shown()[0].params[0], "2");
    // Layout 11: the field after it stays in step.
    EmptySurvey(2000);
    platform::headless::Alerts().Reset();
    Layout(11, {1, 2, 6, 6});
    ASSERT_TRUE(Import("1\n" + std::string(256, '5') + "\n3\n4\n"));
    ASSERT_EQ(numpunti, 1);
    EXPECT_EQ(V(punto[1]->x), 3);
    EXPECT_EQ(V(punto[1]->y), 4);
    EXPECT_EQ(AlertIds(), (std::vector<int16_t>{kAlertLineUnreadable}));
    // A 255-character line is still a line.
    EmptySurvey(2000);
    platform::headless::Alerts().Reset();
    Layout(13, {1, 2, 6, 6});
    ASSERT_TRUE(Import("1\t" + std::string(253, '0') + "\n"));
    EXPECT_EQ(numpunti, 1);
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(XyzImportTest, MergeAtFourAndSixCentimetres) {
    VediSup[0] = 1;
    VediSup[1] = 0;
    AddPoint(100, 100, 5, 5);
    strcpy(reinterpret_cast<char*>(&punto[1]->nome[1]), "OLD");
    punto[1]->nome[0] = 3;
    Layout(13, {4, 1, 2, 3}, 1);
    // 0.04 in x and y: the old point takes the name and, on the hidden
    // surface, the elevation; 0.06 in x: a new point. The last line has no
    // line end and is merged too.
    ASSERT_TRUE(Import("N1\t100.04\t100.04\t9\nN2\t100.06\t100\t8\nN3\t99.97\t99.97\t7"));
    ASSERT_EQ(numpunti, 2);
    EXPECT_EQ(Name(1), "N3");
    EXPECT_EQ(V(punto[1]->x), 100);
    EXPECT_EQ(V(punto[1]->z[0]), 5);
    EXPECT_EQ(V(punto[1]->z[1]), 7);
    EXPECT_EQ(Name(2), "N2");
    EXPECT_EQ(V(punto[2]->x), 100.06);
    EXPECT_EQ(V(punto[2]->z[0]), 8);
    EXPECT_EQ(V(punto[2]->z[1]), 8);
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(XyzImportTest, MergeMatchesPointsOfTheSameFile) {
    Layout(13, {1, 2, 3, 6}, 1);
    ASSERT_TRUE(Import("0\t0\t1\n0.01\t0.01\t2\n"));
    ASSERT_EQ(numpunti, 1);
    EXPECT_EQ(Name(1), "");
    EXPECT_EQ(V(punto[1]->z[1]), 2);
}

TEST_F(XyzImportTest, MergeInsertsNewPointsIntoTheModel) {
    // A 10 m square on the plane z1 = x, triangulated.
    AddPoint(0, 0, 0, 0);
    AddPoint(10, 0, 10, 10);
    AddPoint(0, 10, 0, 0);
    AddPoint(10, 10, 10, 10);
    survey_fixture::Triangulate(TriangulationPath::kIndexed);
    ASSERT_EQ(NumTriangoli, 2);
    Layout(13, {1, 2, 3, 6}, 1);
    // Inside a triangle, on the boundary edge 1-2, outside the model.
    ASSERT_TRUE(Import("2\t5\t99\n5\t0\t98\n30\t30\t97\n"));
    ASSERT_EQ(numpunti, 7);
    EXPECT_FLOAT_EQ(V(punto[5]->z[0]), 2);  // the model's elevation on the shown surface
    EXPECT_EQ(V(punto[5]->z[1]), 99);       // the value read on the hidden one
    EXPECT_FLOAT_EQ(V(punto[6]->z[0]), 5);
    EXPECT_EQ(V(punto[6]->z[1]), 98);
    EXPECT_EQ(V(punto[7]->z[0]), 97);
    EXPECT_EQ(V(punto[7]->z[1]), 97);
    EXPECT_EQ(NumTriangoli, 5);
    EXPECT_EQ(survey_fixture::PlanarityFault(), "");
    int joined = 0;
    for (int32_t e = 0; e < numsegm; ++e) joined += Segm[e].a == 7 || Segm[e].b == 7;
    EXPECT_EQ(joined, 0);
}

// A point within vic of a long edge but beyond its thin neighbouring triangle
// goes into the triangle that holds it: splitting the far edge would cross.
TEST_F(XyzImportTest, MergeNeverSplitsAnEdgeFromBeyondItsTriangle) {
    AddPoint(0, 0);
    AddPoint(2, 100);
    AddPoint(0.5, 20);
    AddPoint(10, 50);
    survey_fixture::Triangulate(TriangulationPath::kIndexed);
    Layout(13, {1, 2, 3, 6}, 1);
    ASSERT_TRUE(Import("0.07\t2\t5\n"));
    ASSERT_EQ(numpunti, 5);
    EXPECT_EQ(survey_fixture::PlanarityFault(), "");

    // Random models and merges, on both lookup paths.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::vector<std::vector<SegmentoT>> edges;
        for (auto path : {LookupPath::kIndexed, LookupPath::kPlainRule}) {
            EmptySurvey(2000);
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> u(0.0, 100.0);
            for (int i = 0; i < 150; ++i) AddPoint(u(rng), u(rng), float(u(rng) / 10));
            survey_fixture::Triangulate(TriangulationPath::kIndexed);
            std::string text;
            for (int i = 0; i < 200; ++i)
                text += std::to_string(u(rng)) + "\t" + std::to_string(u(rng)) + "\t1\n";
            Layout(13, {1, 2, 3, 6}, 1);
            const test_state::ScopedSwitch usePath(gLookupPath, path);
            ASSERT_TRUE(Import(text));
            EXPECT_EQ(survey_fixture::PlanarityFault(), "") << seed;
            edges.push_back(survey_fixture::Edges());
        }
        EXPECT_TRUE(survey_fixture::SameEdges(edges[0], edges[1])) << seed;
    }
}

// The merge leaves the deletions of its point insertions in place and closes
// the tables up once: on random models with fixed lines, merges of points on
// edges (fixed ones too, the same edge again and again), near vertices,
// inside triangles and outside, then polylines across (their crossings
// deferred too), give every table byte for byte as the deletions one by one
// do, also when the tables run full.
TEST_F(XyzImportTest, DeferredDeletionsGiveTheTablesOfOneByOne) {
    for (uint32_t seed = 1; seed <= 18; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<uint8_t> tables[2];
        std::vector<int16_t> alerts[2];
        for (int k = 0; k < 2; ++k) {
            EmptySurvey(4000);
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> u01(0.0, 1.0);
            const int side = 10 + int(seed % 5);
            for (int i = 0; i < side; ++i)
                for (int j = 0; j < side; ++j) {
                    const bool jitter = rng() % 3 == 0;
                    AddPoint(100 + 4.0 * i + (jitter ? u01(rng) - 0.5 : 0), 200 + 4.0 * j + (jitter ? u01(rng) - 0.5 : 0),
                             float(u01(rng) * 10));
                }
            const int32_t modelPoints = numpunti;
            survey_fixture::Triangulate(TriangulationPath::kIndexed);
            for (int f = 0; f < 4; ++f)
                IntersSegmFissi(int32_t(1 + rng() % uint32_t(modelPoints)), int32_t(1 + rng() % uint32_t(modelPoints)));
            ASSERT_GT(segmfissi, 0);
            std::string text;
            std::vector<std::pair<double, double>> sent;
            auto add = [&](double x, double y) {
                sent.emplace_back(x, y);
                text += std::to_string(x) + "\t" + std::to_string(y) + "\t" + std::to_string(int(rng() % 100)) + "\n";
            };
            for (int i = 0; i < 400; ++i) {
                const puntotNew& A = *punto[Segm[rng() % uint32_t(numsegm)].a];
                const puntotNew& B = *punto[Segm[rng() % uint32_t(numsegm)].b];
                const SegmentoT& e = Segm[rng() % 2 ? rng() % uint32_t(segmfissi) : rng() % uint32_t(numsegm)];
                const puntotNew &E = *punto[e.a], &F = *punto[e.b];
                const double t = rng() % 2 ? 0.5 : 0.1 + 0.8 * u01(rng);
                switch (rng() % 8) {
                case 0:
                case 1:
                case 2:  // on an edge of the model (half of them fixed lines), split or not since
                    add(E.x + t * (F.x - E.x), E.y + t * (F.y - E.y));
                    break;
                case 3:  // near a vertex: within vic or just beyond
                    add(A.x + (rng() % 2 ? 0.3 : 1.5) * vic, A.y - 0.2 * vic);
                    break;
                case 4:  // just off an edge
                    add(E.x + t * (F.x - E.x) + 0.9 * vic, E.y + t * (F.y - E.y));
                    break;
                case 5:  // again where an earlier one went
                    if (!sent.empty()) {
                        const auto [x, y] = sent[rng() % sent.size()];
                        add(x, y);
                    }
                    break;
                case 6:  // outside the model
                    add(B.x + 100, B.y);
                    break;
                default:
                    add(100 + 4.0 * (side - 1) * u01(rng), 200 + 4.0 * (side - 1) * u01(rng));
                }
            }
            // Polylines of 2 to 6 points across the model, through its points
            // and the merged ones: many crossings, fixed lines crossed, flips
            // and splits, pieces along existing edges.
            for (int line = 0; line < 6; ++line) {
                const int count = 2 + int(rng() % 5);
                text += "POLY\n" + std::to_string(count) + "\n";
                for (int v = 0; v < count; ++v)
                    text += std::to_string(1 + rng() % uint32_t(line % 2 ? modelPoints + 60 : modelPoints)) + "\n";
            }
            // A third of the runs with edge and triangle tables that fill up.
            const int32_t edgeRoom = seed % 3 == 0 ? numsegm + 150 : maxsegm;
            const int32_t triangleRoom = seed % 3 == 0 ? NumTriangoli + 90 : MaxTriangoli;
            const test_state::ScopedSwitch edgeLimit(maxsegm, edgeRoom);
            const test_state::ScopedSwitch triangleLimit(MaxTriangoli, triangleRoom);
            const int32_t trianglesBefore = NumTriangoli, pointsBefore = numpunti, fixedBefore = segmfissi;
            Layout(13, {1, 2, 3, 6}, 1);
            platform::headless::Alerts().Reset();
            const test_state::ScopedSwitch deferred(gDeferDeletions, k == 1);
            ASSERT_TRUE(Import(text));
            tables[k] = survey_fixture::AllTables();
            alerts[k] = AlertIds();
            // Fixed lines were split (their pieces from the gap) and many
            // points went in, or a table ran full.
            EXPECT_GT(FixedLines().size(), size_t(fixedBefore) + 6);
            if (seed % 3 == 0) {
                EXPECT_TRUE(numsegm + 4 >= maxsegm || NumTriangoli + 2 >= MaxTriangoli);
            } else {
                EXPECT_GT(numpunti - pointsBefore, 200);
                EXPECT_GT(NumTriangoli - trianglesBefore, 400);
            }
        }
        EXPECT_TRUE(tables[0] == tables[1]);
        EXPECT_EQ(alerts[0], alerts[1]);
    }
}

TEST_F(XyzImportTest, PolylineAcrossTheModelBecomesAFixedLine) {
    AddPoint(0, 0);
    AddPoint(10, 0);
    AddPoint(0, 10);
    AddPoint(10, 10);
    survey_fixture::Triangulate(TriangulationPath::kIndexed);
    Layout(13, {1, 2, 6, 6});
    // Both diagonals in turn: one exists, the other crosses it.
    ASSERT_TRUE(Import("POLY\n2\n1\n4\nPOLY\n2\n2\n3\n"));
    EXPECT_EQ(survey_fixture::PlanarityFault(), "");
    EXPECT_GE(segmfissi, 2);
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(XyzImportTest, FullTableStopsTheReadAndSaysSo) {
    EmptySurvey(10);
    Layout(13, {1, 2, 6, 6});
    std::string text;
    for (int i = 0; i < 13; ++i) text += std::to_string(i) + "\t0\n";
    ASSERT_TRUE(Import(text));
    EXPECT_EQ(numpunti, 10);
    ASSERT_EQ(AlertIds(), (std::vector<int16_t>{kAlertPointTableFull}));
    EXPECT_EQ(Shown()[0].params[0], "10");
    // Exactly full, then only line ends: no alert.
    EmptySurvey(10);
    platform::headless::Alerts().Reset();
    text.clear();
    for (int i = 0; i < 10; ++i) text += std::to_string(i) + "\t0\r\n";
    ASSERT_TRUE(Import(text + "\r\n"));
    EXPECT_EQ(numpunti, 10);
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(XyzImportTest, ImportEndsByEnablingAndRedrawing) {
    nowindow[kPlanWindow] = 1;
    xfoglio[0] = 100;
    xfinefoglio[0] = 300;
    yfoglio[0] = -50;
    yfinefoglio[0] = 50;
    gQuickDraw3DOk = 0;
    aggdati = 0;
    Layout(13, {1, 2, 6, 6});
    ASSERT_TRUE(Import("1\t2\n"));
    const ShellRecord& r = ShellRecorder();
    EXPECT_EQ(r.windowsSetUp, (std::vector<std::pair<int16_t, int16_t>>{{1000, 1}}));
    EXPECT_EQ(CentroXRotra, 200);
    EXPECT_EQ(CentroYRotra, 0);
    EXPECT_EQ(aggdati, 1);
    EXPECT_EQ(indexUndo, 1);
    for (const char* change : {"2/3 on", "2/4 on", "2/5 on", "2/15 on", "2/1 off", "41/1 on", "41/6 on", "5/0 on",
                               "5/2 on", "6/0 on", "6/14 off"})
        EXPECT_NE(std::find(r.menuChanges.begin(), r.menuChanges.end(), change), r.menuChanges.end()) << change;
    EXPECT_EQ(r.invalidated, (std::vector<int16_t>{1}));  // the open windows
    EXPECT_EQ(StrOperCorr, PStr255(""));
}

TEST_F(XyzImportTest, UnopenableFileChangesNothing) {
    nowindow[kPlanWindow] = 1;
    AddPoint(1, 1);
    EXPECT_FALSE(ImportXYZFile(folder_ + "/missing.xyz"));
    EXPECT_EQ(AlertIds().size(), 1u);
    const ShellRecord& r = ShellRecorder();
    EXPECT_TRUE(r.windowsSetUp.empty());
    EXPECT_TRUE(r.menuChanges.empty());
    EXPECT_TRUE(r.invalidated.empty());
    EXPECT_EQ(indexUndo, 0);
    EXPECT_EQ(numpunti, 1);
}

TEST_F(XyzImportTest, CommandAsksForTheFile) {
    Layout(13, {1, 2, 6, 6});
    auto& dialogs = platform::headless::FileDialogs();
    dialogs.answers = {""};
    LeggiXYZ();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Import an XYZ file");
    EXPECT_EQ(dialogs.shown[0].types, (std::vector<std::string>{"TEXT"}));
    EXPECT_NE(dialogs.shown[0].flags & platform::kAllReadableFiles, 0u);
    EXPECT_EQ(numpunti, 0);
    EXPECT_TRUE(ShellRecorder().menuChanges.empty());
    dialogs.answers = {Write("3\t4\n")};
    LeggiXYZ();
    EXPECT_EQ(numpunti, 1);
    gNavServicesExists = 0;
    LeggiXYZ();
    EXPECT_EQ(dialogs.shown.size(), 2u);
    gNavServicesExists = 1;
}

// The indexed merge search and name lookup against the plain scans.
TEST_F(XyzImportTest, IndexesGiveThePlainRulesAnswers) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::uniform_real_distribution<double> coord(0, round % 2 ? 0.5 : 20);
        std::uniform_int_distribution<int> nameOf(0, 30);
        std::string text;
        const int n = 300;
        for (int i = 0; i < n; ++i) {
            std::string name = "p" + std::to_string(nameOf(rng));
            if (i % 3 == 0) name[0] = 'P';
            text += name + "\t" + std::to_string(coord(rng) + 4500000) + "\t" + std::to_string(coord(rng)) + "\t" +
                    std::to_string(i) + "\n";
        }
        text += "POLY\n40\n";
        for (int i = 0; i < 40; ++i) text += "p" + std::to_string(nameOf(rng)) + "\n";
        std::vector<P> points[2];
        std::vector<std::pair<int32_t, int32_t>> lines[2];
        const XyzSearchPath paths[2] = {XyzSearchPath::kPlainRule, XyzSearchPath::kIndexed};
        for (int k = 0; k < 2; ++k) {
            EmptySurvey(2000);
            std::mt19937 existing(uint32_t(1000 + round));  // the same points on both paths
            std::uniform_real_distribution<double> c2(0, round % 2 ? 0.5 : 20);
            for (int i = 0; i < 50; ++i) AddPoint(4500000 + c2(existing), c2(existing));
            Layout(13, {4, 1, 2, 3}, 1);
            const test_state::ScopedSwitch usePath(gXyzSearchPath, paths[k]);
            ASSERT_TRUE(Import(text));
            points[k] = Points();
            lines[k] = FixedLines();
        }
        EXPECT_EQ(points[0], points[1]);
        EXPECT_EQ(lines[0], lines[1]);
        EXPECT_FALSE(lines[1].empty());
        if (round % 2) {
            EXPECT_LT(points[1].size(), 350u);  // many merges in the small cloud
        }
    }
}

TEST_F(XyzImportTest, GridSearchAgreesOnRandomClouds) {
    std::mt19937 rng(11);
    for (int round = 0; round < 10; ++round) {
        EmptySurvey(3000);
        std::uniform_real_distribution<double> c(-1, 1);
        const double base = round % 2 ? 5012345.0 : 0.0;
        for (int i = 0; i < 2000; ++i) AddPoint(base + c(rng), base - c(rng));
        NearPointIndex index;
        for (int q = 0; q < 2000; ++q) {
            const double x = base + c(rng), y = base - c(rng);
            const int32_t last = 1 + q;  // the grid grows as the table does
            ASSERT_EQ(index.Find(x, y, last), CercaPuntoVicino(x, y, last));
        }
    }
}

}  // namespace

namespace {

// The plain-decimal fast path against the parser, on random and edge fields.
TEST(XyzFieldParse, PlainDecimalsParseAsTheParserDoes) {
    std::vector<std::string> fields = {"0", "-0", "-0.0", "007", "00.10", "4512345.678", "5012345.6789",
                                       "-123456789012345678901234.5678", "999999999999999999999999999999",
                                       "1000000000000000000000000000000", "0.1000000000000000055511151231257827",
                                       "1.", ".5", "+1", "1e3", " 5", "5 ", "1,5", "-", "", "1.2.3", "--1"};
    // Either side of 15 significant digits, where the parse changes method.
    for (const char* edge : {"123456789012345", "1234567890123456", "0.00000000000001", "0.000000000000001",
                             "9999999999.99999", "99999999999.99999", "-999999999999999", "-9007199254740993",
                             "000000000000000000001.5", "4503599627370497.5"})
        fields.push_back(edge);
    std::mt19937_64 rng(5);
    for (int i = 0; i < 20000; ++i) {
        char buf[64];
        const double v = std::ldexp(double(rng() % 1000000007) - 5e8, int(rng() % 60) - 30);
        std::snprintf(buf, sizeof buf, "%.*f", int(rng() % 9), v);
        fields.push_back(buf);
        // Survey coordinates with up to millimetres and beyond.
        const double utm = double(rng() % 10000000000000ULL) / 1e6;
        std::snprintf(buf, sizeof buf, "%.*f", int(rng() % 8), (rng() % 2 ? -1 : 1) * utm);
        fields.push_back(buf);
    }
    for (const std::string& f : fields) {
        double fast = 0;
        if (!ParsePlainDecimal(f.data(), f.size(), fast)) continue;
        PStr255 text(f.c_str());
        double slow = 1;
        short errpos = 0;
        ASSERT_EQ(strtofp(-1e30, 1e30, text, slow, errpos), 1) << f;
        EXPECT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << f;
    }
    double v = 0;
    for (const char* refused : {"1.", ".5", "+1", "1e3", " 5", "1,5", "-", "", "1000000000000000000000000000000"})
        EXPECT_FALSE(ParsePlainDecimal(refused, std::strlen(refused), v)) << refused;
}

}  // namespace

namespace {

std::string Fixture(const char* name) {
    return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string();
}

// Two small files as they come from the field: a levelling of a yard with
// names and a closed polyline (CR LF, UTF-8), and the same by numbers (CR).
TEST_F(XyzImportTest, FixtureFilesOfTheYard) {
    Layout(13, {4, 1, 2, 3});
    ASSERT_TRUE(ImportXYZFile(Fixture("yard_names_crlf.xyz")));
    ASSERT_EQ(numpunti, 4);
    EXPECT_EQ(Name(4), "Pozzo-è");
    EXPECT_EQ(V(punto[3]->x), 1010);
    EXPECT_EQ(V(punto[3]->z[1]), 102);
    EXPECT_EQ(FixedLines(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 3}, {3, 4}}));
    EXPECT_TRUE(AlertIds().empty());

    EmptySurvey(2000);
    Layout(11, {1, 2, 3, 6});
    ASSERT_TRUE(ImportXYZFile(Fixture("yard_numbers_cr.xyz")));
    ASSERT_EQ(numpunti, 3);
    EXPECT_EQ(V(punto[2]->z[0]), 101.5f);
    EXPECT_EQ(FixedLines(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 3}}));
    EXPECT_TRUE(AlertIds().empty());
}

}  // namespace

namespace {

// Lines that straddle the reader's 64 KB buffer: a CR LF split between two
// reads, a UTF-8 character split, a point line split.
// A total-station export as saved on Windows: a BOM before a comment
// header, CR LF, UTM coordinates, a decimal comma, accented and overlong
// names, a break line by names in other letter case, no final line end.
TEST_F(XyzImportTest, TotalStationExport) {
    Layout(13, {4, 1, 2, 3});
    ASSERT_TRUE(Import("\xEF\xBB\xBF! Job YARD-12  units m\r\n! PtID\tE\tN\tZ\r\n"
                       "1001\t4512345.678\t5012345.678\t123.456\r\n"
                       "Pozzetto-\xC3\xA8\t4512350.001\t5012345.102\t123.789\r\n"
                       "CP-7 cabinet corner\t4512346,25\t5012349.75\t123.9\r\n"
                       "POLY\r\n3\r\n1001\r\nPOZZETTO-\xC3\x88\r\ncp-7 cabinet co"));
    EXPECT_TRUE(AlertIds().empty());
    ASSERT_EQ(numpunti, 3);
    EXPECT_EQ(Points()[0], (P{4512345.678, 5012345.678, 123.456f, 123.456f, "1001"}));
    EXPECT_EQ(Name(2), "Pozzetto-\xC3\xA8");
    EXPECT_EQ(Points()[2], (P{4512346.25, 5012349.75, 123.9f, 123.9f, "CP-7 cabinet co"}));
    EXPECT_EQ(FixedLines(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 3}}));
}

TEST_F(XyzImportTest, LinesAcrossTheReadBuffer) {
    Layout(13, {4, 1, 2, 6});
    for (size_t at : {size_t(0), size_t(1), size_t(2), size_t(3)}) {
        SCOPED_TRACE(at);
        EmptySurvey(2000);
        std::string text = "!" + std::string(65534 - at, 'c') + "\r\n";  // its CR at 65535 - at
        text += "\xC3\xA8\t1\t2\r\n";
        for (int i = 0; i < 300; ++i) text += "P" + std::to_string(i) + "\t" + std::to_string(i) + ".5\t7\r\n";
        ASSERT_TRUE(Import(text));
        ASSERT_EQ(numpunti, 301);
        EXPECT_EQ(Name(1), "è");
        EXPECT_EQ(Name(301), "P299");
        EXPECT_EQ(V(punto[301]->x), 299.5);
        EXPECT_TRUE(AlertIds().empty());
    }
}

}  // namespace

namespace {

TEST_F(XyzImportTest, LineNumbersPastSixteenBits) {
    EmptySurvey(41000);
    Layout(11, {1, 6, 6, 6});
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "1\n";
    ASSERT_TRUE(Import(text + "bad\n2\n"));
    EXPECT_EQ(numpunti, 40001);
    ASSERT_EQ(AlertIds().back(), kAlertLineUnreadable);
    EXPECT_EQ(Shown().back().params[0], "40001");
}

}  // namespace
