/*
 * Builds small surveys in the program's global tables, merges a second saved survey into them and
 * compares the tables, settings and alerts that result. In the tests that save B first, SaveAs
 * writes it to a private folder and empties the tables, so that A can be built in the same tables.
 * Merge then queues B's path as the file dialog's answer and runs SovrapponiRilievo, which works
 * on the global state and returns nothing that is checked. Results are read back through Points,
 * HasFixed and AlertIds, and A's points are expected before those that B adds.
 */
#include "files/file_menu_items.h"
#include "files/files_resources.h"
#include "files/survey_merge.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document_test_support.h"
#include "../support/survey_fixture.h"
#include "files/file_commands.h"
#include "params/drawing_settings.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/text_encoding.h"
#include "terrain/model_edit.h"
#include "terrain/model_lookup.h"
#include "terrain/triangulation.h"

namespace {

// Holds a copy of one point, so that results stay comparable after the tables change. Equality is
// exact, with no tolerance: a coordinate that passed through another unit and came back a little
// off would fail.
struct Pt {
    double x, y;
    float z1, z2;
    std::string name;
    bool operator==(const Pt& o) const {
        return x == o.x && y == o.y && z1 == o.z1 && z2 == o.z2 && name == o.name;
    }
};
std::ostream& operator<<(std::ostream& o, const Pt& p) {
    return o << "(" << p.x << ", " << p.y << ", " << p.z1 << ", " << p.z2 << ", " << p.name << ")";
}

class SurveyMergeTest : public ::testing::Test {
protected:
    // Only surface 1 is shown at the start; a test that needs both sets VediSup itself.
    // FreshProgram comes first, as the lines after it set values on top of the fresh state.
    void SetUp() override {
        doctest::FreshProgram(2000);
        folder_ = platform::MakePrivateTempFolder();
        XyzFormatDefaults();
        UnitaDefaults(UnitaMCorrente);
        VediSup[0] = 1;
        VediSup[1] = 0;
        okisoipse = 0;
        theitem = kItemFileMerge;
        gNavServicesExists = 1;
    }
    void TearDown() override {
        platform::RemoveFolder(folder_);
        XyzFormatDefaults();
        UnitaDefaults(UnitaMCorrente);
    }
    static void Point(double x, double y, float z1, float z2, const char* name) {
        doctest::AddPoint(x, y, z1, z2, name);
    }
    // Takes point numbers, which start at 1, while Segm is filled from index 0. Since segmfissi
    // becomes numsegm, whatever is already in the table counts as fixed too, so call this before
    // other edges exist.
    static void Fixed(int32_t a, int32_t b) {
        Segm[numsegm++] = SegmentoT{a, b, 0, 0};
        segmfissi = numsegm;
    }
    // Saves the survey in memory as a document, then empties it.
    std::string SaveAs(const std::string& name) {
        // A failed write is recorded but does not stop the test, because ASSERT_TRUE cannot be
        // used in a function that returns a value.
        const std::string path = folder_ + "/" + name;
        uscita = 0;
        EXPECT_TRUE(WriteDocumentTo(path));
        ClearDocument();
        return path;
    }
    // Point numbers start at 1 and the vector at 0, so result[2] is point 3.
    static std::vector<Pt> Points() {
        std::vector<Pt> v;
        for (int32_t i = 1; i <= numpunti; ++i)
            v.push_back({punto[i]->x, punto[i]->y, punto[i]->z[0], punto[i]->z[1], platform::ToUtf8(punto[i]->nome)});
        return v;
    }
    // Looks only at the first segmfissi entries, where the fixed lines are kept, and accepts
    // either direction, so a merge may turn a line round.
    static bool HasFixed(int32_t a, int32_t b) {
        for (int32_t i = 0; i < segmfissi; ++i)
            if ((Segm[i].a == a && Segm[i].b == b) || (Segm[i].a == b && Segm[i].b == a)) return true;
        return false;
    }
    static std::vector<int16_t> AlertIds() { return platform::headless::Alerts().Ids(); }
    // The answer must be in the queue before the command runs, because the command asks for the
    // file at once.
    void Merge(const std::string& second) {
        platform::headless::FileDialogs().answers.push_back(second);
        SovrapponiRilievo();
    }

    std::string folder_;
};

TEST_F(SurveyMergeTest, SurveysInDifferentUnitsKeepTheirPlacesAndNames) {
    // B is kept in feet and 0 decimals: the files between must not care.
    Point(1000.123456789, 2000.987654321, 55.125f, 0, "P7");
    Point(1010, 2000, 56, 0, "P8");
    Fixed(1, 2);
    // The units change only after B's points are entered, so the coordinates above stay as typed
    // and just the settings saved with B differ.
    UnitaMCorrente.lunghezza.fattore = FattoreLunghezza(6);
    UnitaMCorrente.quota.fattore = FattoreLunghezza(6);
    UnitaMCorrente.lunghezza.decimali = 0;
    UnitaMCorrente.quota.decimali = 0;
    const std::string b = SaveAs("b.kec");

    // A is built and saved with the default units, so the two documents disagree when they meet.
    UnitaDefaults(UnitaMCorrente);
    Point(0.001, 0.002, 10.5f, 0, "BM1");
    Point(10, 0, 11, 0, "");
    Point(1000.13, 2000.99, 70, 0, "SAME");  // within vic of B's P7
    Fixed(1, 2);
    const std::string a = SaveAs("a.kec");
    ASSERT_TRUE(ReadDocumentFrom(a));
    myFSS = a;
    NameDocument(a);
    // The bytes are taken before the merge, to show afterwards that the merge did not write to A's
    // document.
    const std::vector<uint8_t> aBytes = doctest::ReadBytes(a);

    // The import settings get known values here, so that the checks after the merge can tell
    // whether they were put back.
    DatoP[3] = kColNome;
    EspDivid = 0;
    Merge(b);
    EXPECT_TRUE(AlertIds().empty());
    const std::vector<Pt> result = Points();
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0], (Pt{0.001, 0.002, 10.5f, 10.5f, "BM1"}));
    EXPECT_EQ(result[1], (Pt{10, 0, 11, 11, ""}));
    EXPECT_EQ(result[2], (Pt{1000.13, 2000.99, 70, 55.125f, "SAME"}));  // surface 2 from B
    EXPECT_EQ(result[3], (Pt{1010, 2000, 56, 56, "P8"}));
    EXPECT_TRUE(HasFixed(1, 2));
    EXPECT_TRUE(HasFixed(3, 4));
    // Settings back, the document untitled, its file untouched.
    EXPECT_EQ(DatoP[3], kColNome);
    EXPECT_EQ(EspDivid, 0);
    EXPECT_EQ(ImpSupCorrente, 0);
    EXPECT_EQ(myFSS, a);
    EXPECT_EQ(UnitaMCorrente.lunghezza.fattore, 1.0);
    EXPECT_EQ(nomed, UntitledName());
    EXPECT_EQ(doctest::ReadBytes(a), aBytes);
}

// B1 has 100 on surface 1 and 95 on surface 2. With both shown, the merge takes the 100 and, as no
// point of A is there, writes it to both surfaces; 95 is lost. The two display switches must come
// out as they went in.
TEST_F(SurveyMergeTest, BothSurfacesShownMergeSurfaceOne) {
    Point(5, 5, 100, 95, "B1");
    const std::string b = SaveAs("b.kec");
    Point(0, 0, 10, 10, "A1");
    VediSup[0] = VediSup[1] = 1;
    Merge(b);
    ASSERT_EQ(numpunti, 2);
    EXPECT_EQ(Points()[1], (Pt{5, 5, 100, 100, "B1"}));
    EXPECT_EQ(VediSup[0], 1);
    EXPECT_EQ(VediSup[1], 1);
}

// B's four corners lie on the plane z = 10 + 0.1x + 0.2y. At MID (50, 50) that gives 10 + 5 + 10 =
// 25, and at W (25, 50) it gives 10 + 2.5 + 10 = 22.5. These become surface 2 of A's points, which
// keep their own surface 1, and the four corners follow as points 3 to 6.
TEST_F(SurveyMergeTest, TriangulatedSecondSurveyGivesSurfaceTwo) {
    Point(0, 0, 10, 10, "");
    Point(100, 0, 20, 20, "");
    Point(0, 100, 30, 30, "");
    Point(100, 100, 40, 40, "");
    // Four sides and the diagonal 1-4 make the two triangles checked below.
    survey_fixture::BuildModel({{1, 2}, {2, 4}, {4, 3}, {3, 1}, {1, 4}});
    ASSERT_EQ(NumTriangoli, 2);
    const std::string b = SaveAs("b.kec");
    Point(50, 50, 7, 7, "MID");
    Point(25, 50, 8, 8, "W");
    Merge(b);
    const std::vector<Pt> r = Points();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].name, "MID");
    EXPECT_EQ(r[0].z1, 7);
    EXPECT_NEAR(r[0].z2, 25, 1e-4);  // B's plane at the centre
    EXPECT_NEAR(r[1].z2, 22.5, 1e-4);
    EXPECT_EQ(r[1].z1, 8);
}

// Two triangulated grids half a cell apart, with fixed lines, random
// points and shared vertices: each survey's points fall on the other's edges.
// The merge with the deletions left in place and closed up once gives the
// tables of the deletions one by one, byte for byte.
TEST_F(SurveyMergeTest, DeferredDeletionsGiveTheTablesOfOneByOne) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<uint8_t> tables[2];
        for (int k = 0; k < 2; ++k) {
            // Each pass starts from a fresh program, so nothing left by the first merge can reach
            // the second.
            doctest::FreshProgram(3000);
            gNavServicesExists = 1;
            okisoipse = 0;
            // The generator is seeded again in each pass, so both merges get the same points and
            // elevations and only the switch differs.
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> u01(0.0, 1.0);
            // Puts in side x side points 3 apart, then 2 x side random ones. The order matters,
            // because the fixed lines below find the lattice corners by their numbers.
            auto grid = [&](double offset, int side) {
                for (int i = 0; i < side; ++i)
                    for (int j = 0; j < side; ++j)
                        Point(3.0 * i + offset, 3.0 * j + offset, float(u01(rng) * 5), 0, "");
                for (int r = 0; r < side * 2; ++r)
                    Point(3.0 * (side - 1) * u01(rng), 3.0 * (side - 1) * u01(rng), float(u01(rng) * 5), 0, "");
                survey_fixture::Triangulate(TriangulationPath::kIndexed);
                // These are the two diagonals. With side 9 and 99 points they join 1 to 81 and 9
                // to 73, the opposite corners of the lattice.
                IntersSegmFissi(1, numpunti - 2 * side);
                IntersSegmFissi(side, side * (side - 1) + 1);
            };
            grid(1.5, 8 + int(seed));
            const std::string b = SaveAs("b.kec");
            grid(0, 9 + int(seed));
            // Set after both grids are built, so only the merge runs with it: off in the first
            // pass, on in the second.
            const test_state::ScopedSwitch deferred(gDeferDeletions, k == 1);
            Merge(b);
            EXPECT_TRUE(AlertIds().empty());
            // With seed 1 the surveys have 99 and 120 points, so this bound of 162 shows that the
            // merge really added some.
            EXPECT_GT(numpunti, 2 * 81);
            tables[k] = survey_fixture::AllTables();
        }
        EXPECT_TRUE(tables[0] == tables[1]);
    }
}

// The survey is opened from its document first, so that it has a name to lose. Unlike a finished
// merge, a refused one must keep that name as well as the tables.
TEST_F(SurveyMergeTest, RefusedSecondDocumentLeavesTheSurveyAsItWas) {
    const std::string bad = folder_ + "/bad.kec";
    doctest::WriteBytes(bad, {0, 15, 1, 2, 3});  // version 15
    Point(1, 2, 3, 4, "KEEP");
    Point(5, 2, 3, 4, "");
    Fixed(1, 2);
    const std::string a = SaveAs("a.kec");
    ASSERT_TRUE(ReadDocumentFrom(a));
    myFSS = a;
    NameDocument(a);
    const PStr255 name = nomed;
    const std::vector<unsigned char> before = doctest::SurveyImage();
    Merge(bad);
    ASSERT_FALSE(AlertIds().empty());
    EXPECT_EQ(AlertIds().back(), kAlertMergeFailed);
    EXPECT_EQ(doctest::SurveyImage(), before);
    EXPECT_EQ(nomed, name);
    EXPECT_EQ(myFSS, a);
}

// The import settings are checked along with the points, since a command that stops early could
// leave them changed.
TEST_F(SurveyMergeTest, CancelChangesNothing) {
    Point(1, 2, 3, 4, "KEEP");
    const std::vector<Pt> before = Points();
    DatoP[3] = kColNumero;
    Merge("");
    EXPECT_EQ(Points(), before);
    EXPECT_EQ(DatoP[3], kColNumero);
    EXPECT_EQ(ImpSupCorrente, 0);
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(SurveyMergeTest, OldSecondDocumentMerges) {
    // Without the variable the path starts at the current directory, so the test must then run
    // from the top of the source tree.
    const char* src = std::getenv("KELVO_SOURCE_DIR");
    Point(0, 0, 1, 1, "A");
    Merge(std::string(src ? src : ".") + "/tests/files/fixtures/version_07.kec");
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_EQ(numpunti, 6);
    EXPECT_EQ(Points()[0].name, "A");
}

}  // namespace

namespace {

// The surveys lie 1000 apart, so no points coincide and 120 would be needed in tables set up for
// 100. The merge stops at the full table and keeps what it has added, so the survey has changed
// and the document becomes untitled.
TEST_F(SurveyMergeTest, TwoSurveysOverTheTableSayHowFarTheMergeWent) {
    doctest::FreshProgram(100);
    gNavServicesExists = 1;
    for (int i = 0; i < 60; ++i) Point(1000 + i, 0, 1, 1, "");
    const std::string b = SaveAs("b.kec");
    for (int i = 0; i < 60; ++i) Point(i, 0, 2, 2, "");
    Merge(b);
    const std::vector<int16_t> ids = AlertIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), 3041);
    EXPECT_EQ(numpunti, MaxPunti);
    EXPECT_EQ(nomed, UntitledName());
}

}  // namespace
