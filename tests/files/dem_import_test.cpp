/*
 * Writes small DEM grids as text into a temporary folder, imports them through the real file
 * reader and compares the resulting point table and alerts with what the grid should give. A test
 * builds its text with Grid, passes it to Import and then reads the outcome through Points and
 * AlertIds. The survey tables, alerts and dialogs are global, so SetUp resets them before each
 * test, and loops that import repeatedly must reset the survey again on each pass.
 */
#include "files/dem_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_file_dialogs.h"
#include "../support/survey_fixture.h"

namespace {

// The equality operator lets whole vectors of points be compared with EXPECT_EQ. It is exact, so
// expected values must be the very numbers the import produces, and the order of the points counts
// too.
struct Pt {
    double x, y;
    float z;
    bool operator==(const Pt& o) const { return x == o.x && y == o.y && z == o.z; }
};

class DemImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        survey_fixture::ResetAll(2000);
        folder_ = platform::MakePrivateTempFolder();
        platform::headless::Alerts().Reset();
        platform::headless::FileDialogs().Reset();
        nowindow[kPlanWindow] = 0;
    }
    void TearDown() override { platform::RemoveFolder(folder_); }

    // A grid file: the header lines, then the values, every line ended by end.
    static std::string Grid(const std::string& rows, const std::string& cols, const std::string& east,
                            const std::string& north, const std::string& cell,
                            const std::vector<std::string>& values, const char* end = "\n") {
        std::string t;
        // Eleven header lines come before the first value. An empty cell size still writes its
        // line, so the later lines keep their positions.
        for (const std::string& l : {std::string("DEM"), std::string("a"), std::string("b"), std::string("c"),
                                     std::string("d"), "NR" + rows, "NC" + cols, east, north, cell,
                                     std::string("-")})
            t += l + end;
        for (const std::string& v : values) t += v + end;
        return t;
    }
    bool Import(const std::string& text) {
        const std::string path = folder_ + "/grid.dem";
        // Binary mode keeps the line ends under test as given. The temporary stream closes at the
        // end of this statement, so the whole text is in the file before the reader opens it.
        std::ofstream(path, std::ios::binary) << text;
        TLeggiDEM reader;
        return ImportTextFile(path, reader, kStrImportingDem);
    }
    static std::vector<Pt> Points() {
        std::vector<Pt> v;
        for (int32_t i = 1; i <= numpunti; ++i) {
            // The import must give both surfaces the same elevation. The two values are copied
            // first because the fields are packed and EXPECT_EQ binds references to its arguments.
            const float z1 = punto[i]->z[0], z2 = punto[i]->z[1];
            EXPECT_EQ(z1, z2);
            v.push_back({punto[i]->x, punto[i]->y, punto[i]->z[0]});
        }
        return v;
    }
    static std::vector<int16_t> AlertIds() { return platform::headless::Alerts().Ids(); }

    std::string folder_;
};

TEST_F(DemImportTest, ThreeByTwoInBothOrientations) {
    const std::string text = Grid("3", "2", "100", "200", "", {"1", "2", "3", "4", "5", "6"});
    // The header's 100 and 200 become 1000 and 2000, and the empty cell size gives steps of 50.
    // Values run along a row first: 1 and 2 share x = 2000, and 3 starts the next row at x = 2050.
    const std::vector<Pt> north = {{2000, 1000, 1}, {2000, 1050, 2}, {2050, 1000, 3},
                                   {2050, 1050, 4}, {2100, 1000, 5}, {2100, 1050, 6}};
    for (const char* end : {"\n", "\r", "\r\n"}) {
        // The trace number tells the line ends apart: 1000 for LF, 1300 for CR and 1310 for CR LF.
        // A one-character string yields its terminating zero as end[1].
        SCOPED_TRACE(int(end[0]) * 100 + int(end[1]));
        survey_fixture::ResetAll(2000);
        ASSERT_TRUE(Import(Grid("3", "2", "100", "200", "", {"1", "2", "3", "4", "5", "6"}, end)));
        EXPECT_EQ(Points(), north);
    }
    survey_fixture::ResetAll(2000);
    // With orientation 1 the same file must give the same points in the same order, with x and y
    // exchanged.
    orientcorrente = 1;
    ASSERT_TRUE(Import(text));
    std::vector<Pt> swapped;
    for (const Pt& p : north) swapped.push_back({p.y, p.x, p.z});
    EXPECT_EQ(Points(), swapped);
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(DemImportTest, CellsWithoutData) {
    struct Case {
        const char* name;
        std::vector<std::string> values;
        std::vector<float> kept;  // elevations of the points, in order
        std::vector<int16_t> alerts;
    } cases[] = {
        {"-8880 is no data, -8879.99 is", {"-8880", "-8879.99", "-9999", "7"}, {-8879.99f, 7}, {}},
        {"a blank line leaves a hole", {"1", "", "3", "4"}, {1, 3, 4}, {}},
        {"blanks only are no data", {"1", "    ", "\t", "4"}, {1, 4}, {}},
        {"a short file ends the grid", {"1", "2"}, {1, 2}, {}},
        {"comments are not cells", {"1", "! note", "2", "3", "4"}, {1, 2, 3, 4}, {}},
        {"padded and exponent forms", {"  12.5", "1.5e2 ", "-0.25", "1E1"}, {12.5f, 150, -0.25f, 10}, {}},
        {"a bad value is a hole, asked once", {"NaN", "1O5.2", "*", "4"}, {4}, {3052}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        survey_fixture::ResetAll(2000);
        // Alerts add up between imports, so without this reset the alert of an earlier case would
        // count against the next one.
        platform::headless::Alerts().Reset();
        ASSERT_TRUE(Import(Grid("2", "2", "0", "0", "1", c.values)));
        std::vector<float> z;
        for (const Pt& p : Points()) z.push_back(p.z);
        EXPECT_EQ(z, c.kept);
        EXPECT_EQ(AlertIds(), c.alerts);
    }
}

TEST_F(DemImportTest, HoleKeepsTheLaterCellsInPlace) {
    ASSERT_TRUE(Import(Grid("2", "2", "0", "0", "10", {"1", "", "-9999", "4"})));
    // A skipped cell still takes its place in the grid. Were it not counted, the 4 would land at
    // (0, 10) instead of (10, 10).
    EXPECT_EQ(Points(), (std::vector<Pt>{{0, 0, 1}, {10, 10, 4}}));
}

TEST_F(DemImportTest, StopAtTheFirstBadValueKeepsWhatWasRead) {
    platform::headless::Alerts().answers.push_back(kAnswerStop);
    // Stopping is not a failed import: the call still returns true, and the point read before the
    // bad value stays.
    ASSERT_TRUE(Import(Grid("2", "2", "0", "0", "1", {"1", "x", "3", "4"})));
    EXPECT_EQ(numpunti, 1);
    EXPECT_EQ(AlertIds(), (std::vector<int16_t>{kAlertDemCellUnreadable}));
}

TEST_F(DemImportTest, HeaderChecks) {
    struct Case {
        const char* name;
        std::string rows, cols, cell;
        int32_t points;
        std::vector<int16_t> alerts;
    } cases[] = {
        {"rows above 10,000 are 10,000, with the alert", "10001", "1", "1", 4, {kAlertNumberTooLarge}},
        {"a zero cell size is refused", "2", "2", "0", 0, {3053}},
        {"a negative cell size is too small", "2", "2", "-5", 0, {kAlertNumberTooSmall}},
        {"six blanks are no cell size", "2", "2", "      ", 0, {kAlertNumberBadCharacter}},
        {"five blanks give 50", "2", "2", "     ", 4, {}},
        {"a bad row count reads nothing", "x", "2", "1", 0, {kAlertWholeNumberBadCharacter}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        survey_fixture::ResetAll(2000);
        platform::headless::Alerts().Reset();
        // Refused headers also return true, so the point count and the alerts are what tell the
        // cases apart. The first case gives 4 points because the file holds just four values,
        // however many rows are declared.
        ASSERT_TRUE(Import(Grid(c.rows, c.cols, "0", "0", c.cell, {"1", "2", "3", "4"})));
        EXPECT_EQ(numpunti, c.points);
        EXPECT_EQ(AlertIds(), c.alerts);
    }
}

TEST_F(DemImportTest, FullTableSaysHowManyWereRead) {
    // A capacity of 10 leaves room for 9 points, since the table is used from index 1. The grid's
    // 20 values therefore overflow it.
    survey_fixture::ResetAll(10);
    std::vector<std::string> values(20, "5");
    ASSERT_TRUE(Import(Grid("4", "5", "0", "0", "1", values)));
    EXPECT_EQ(numpunti, 9);  // MaxPunti - 1
    ASSERT_EQ(AlertIds(), (std::vector<int16_t>{kAlertPointTableFull}));
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], "9");

    // Exactly full with only empty cells left: nothing to say.
    survey_fixture::ResetAll(10);
    platform::headless::Alerts().Reset();
    values.assign(9, "5");
    // Appends three cells without data after the nine values, filling the 3 by 4 grid. The alert
    // must depend on a point that finds no room, not on the table being full.
    values.resize(12, "-9999");
    ASSERT_TRUE(Import(Grid("3", "4", "0", "0", "1", values)));
    EXPECT_EQ(numpunti, 9);
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(DemImportTest, CommandAsksAndMarksTheStatus) {
    const std::string path = folder_ + "/g.dem";
    std::ofstream(path, std::ios::binary) << Grid("1", "2", "0", "0", "", {"1", "2"});
    // The queued path answers the file dialog that the command opens, so it has to be in place
    // before LeggiDEM runs.
    platform::headless::FileDialogs().answers.push_back(path);
    ShellRecorder().Reset();
    LeggiDEM();
    EXPECT_EQ(numpunti, 2);
    ASSERT_EQ(platform::headless::FileDialogs().shown.size(), 1u);
    EXPECT_EQ(platform::headless::FileDialogs().shown[0].title, "Import a DEM grid");
    const auto& texts = ShellRecorder().statusTexts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "P = 2  S = 0"), texts.end());
}

// Damaged copies of a grid: whatever is cut or changed, the reader ends,
// stores only points of the grid and never more than the cells.
TEST_F(DemImportTest, DamagedCopiesEndCleanly) {
    // The fixed seed makes the same 300 damaged copies on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::vector<std::string> values;
    for (int i = 0; i < 30; ++i) values.push_back(std::to_string(i * 1.5));
    const std::string good = Grid("5", "6", "10", "20", "2", values, "\r\n");
    for (int k = 0; k < 300; ++k) {
        std::string t = good;
        // Every third copy is cut to a random length, from empty to one byte short. The others
        // keep their length and get four random bytes, which may hit the header, the values or the
        // line ends.
        if (k % 3 == 0)
            t.resize(rng() % t.size());
        else
            for (int j = 0; j < 4; ++j) t[rng() % t.size()] = char(rng() % 256);
        survey_fixture::ResetAll(2000);
        platform::headless::Alerts().Reset();
        platform::headless::Alerts().answers.assign(8, kAnswerContinue);
        ASSERT_TRUE(Import(t));
        EXPECT_LE(numpunti, 41);
    }
}

}  // namespace
