#include "files/ferux_export.h"

#include "files/file_commands.h"
#include "files/file_menu_items.h"
#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "params/general_settings.h"
#include "platform/headless/headless_system.h"
#include "tests/files/export_test_support.h"

using namespace export_test;

namespace {

class FeruxExportTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        platform::headless::System().Reset();
        myFSS = "/somewhere/Site.kec";
    }
    // File command 22 into path.
    bool Run(const std::string& path) {
        Answer(path);
        theitem = kArchiviaFerux;
        return archivia();
    }
    // Points 100 m by 50 m, the sheet origin at (1000, 2000); 2 triangles.
    void Model() {
        xfoglio[0] = 1000, yfoglio[0] = 2000;
        survey_fixture::AddPoint(1002.5, 2001, 100.0f, 50.0f);
        survey_fixture::AddPoint(1102.5, 2001, 101.5f, 51.0f);
        survey_fixture::AddPoint(1102.5, 2051, 102.25f, 52.0f);
        survey_fixture::AddPoint(1002.5, 2051, 103.0f, 53.0f);
        survey_fixture::BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
        ASSERT_EQ(NumTriangoli, 2);
    }
};

// The file decoded field by field by the struct script: header, extents,
// count, and per triangle the positions from the sheet origin and the
// elevations above ZrifGlob, for both orientations and surface 2 alone.
TEST_F(FeruxExportTest, DecodedByTheByteTables) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    Model();
    ZrifGlob = 90;
    struct Case {
        const char* name;
        uint8_t orient, s1, s2;
        const char* extents;
        int surface;
    } cases[] = {
        {"x north", 0, 1, 0, "extents 11000.0 5500.0", 0},
        {"x east", 1, 1, 0, "extents 5500.0 11000.0", 0},
        {"both surfaces", 0, 1, 1, "extents 11000.0 5500.0", 0},
        {"surface 2 alone", 0, 0, 1, "extents 11000.0 5500.0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orientcorrente = c.orient;
        VediSup[0] = c.s1, VediSup[1] = c.s2;
        const std::string path = File("m.frx");
        ASSERT_TRUE(Run(path));
        int rc = 0;
        const std::string report = Check("ferux '" + path + "'", &rc);
        ASSERT_EQ(rc, 0) << report;
        EXPECT_TRUE(HasLine(report, c.extents)) << report;
        EXPECT_TRUE(HasLine(report, "count 2")) << report;
        for (int32_t t = 0; t < NumTriangoli; ++t) {
            std::string line = "T";
            for (int k = 0; k < 3; ++k) {
                const puntotNew& p = *punto[Triangolo[t].v[k]];
                const double north = c.orient == 0 ? p.x - 1000 : p.y - 2000;
                const double east = c.orient == 0 ? p.y - 2000 : p.x - 1000;
                line += " " + F(100 * north, 6) + "," + F(100 * east, 6) + "," + F(100 * (p.z[c.surface] - 90.0), 6);
            }
            EXPECT_TRUE(HasLine(report, line)) << line << "\n" << report;
        }
    }
    EXPECT_EQ(nomed, "Site");
    EXPECT_EQ(myFSS, "/somewhere/Site.kec");
}

// The bytes the format's table gives as examples.
TEST_F(FeruxExportTest, ByteOrderOfTheExamples) {
    Model();
    ZrifGlob = 99;
    const std::string path = File("m.frx");
    ASSERT_TRUE(Run(path));
    const std::string b = ReadText(path);
    ASSERT_EQ(b.size(), 213u + 134u * 2);
    EXPECT_EQ(b.substr(0, 8), std::string("\x40\x8D\x10\x00\x00\x00\x00\x00", 8));
    EXPECT_EQ(b.substr(213 + 6, 2), std::string("\x03\x00", 2));
    EXPECT_EQ(b.substr(213 + 44, 8), "\x07Kelvo C");
    // Triangle 1's first vertex is point 1: 2.5 m north and 1 m east of the
    // origin (250.0, 100.0 little-endian), 1 m above ZrifGlob (100.0 big-endian).
    ASSERT_EQ(Triangolo[0].v[0], 1);
    EXPECT_EQ(b.substr(213 + 62, 16), std::string("\0\0\0\0\0\x40\x6F\x40\0\0\0\0\0\0\x59\x40", 16));
    EXPECT_EQ(b.substr(213 + 110, 8), std::string("\x40\x59\0\0\0\0\0\0", 8));
    EXPECT_EQ(platform::headless::FileDialogs().shown.at(0).defaultName, "Site.frx");
    EXPECT_EQ(platform::headless::FileDialogs().shown.at(0).title, "Export a Ferux file");
}

// No points: two beeps and the old file kept. Points without triangles: the
// header alone.
TEST_F(FeruxExportTest, EmptySurveys) {
    const std::string path = File("m.frx");
    WriteText(path, "old");
    EXPECT_FALSE(Run(path));
    EXPECT_EQ(platform::headless::System().beeps, (std::vector<int16_t>{30, 30}));
    EXPECT_EQ(ReadText(path), "old");
    survey_fixture::AddPoint(0, 0);
    survey_fixture::AddPoint(10, 5);
    EXPECT_TRUE(Run(path));
    EXPECT_EQ(ReadText(path).size(), 213u);
    EXPECT_TRUE(platform::headless::Alerts().Ids().empty());
}

// The header counts triangles in 16 bits: 32,767 are written, 32,768 are
// refused with an alert naming the count, and the old file stays.
TEST_F(FeruxExportTest, TriangleCountWithinSixteenBits) {
    survey_fixture::ResetAll(20000);
    SetDocumentName("Site");
    survey_fixture::AddPoint(0, 0);
    survey_fixture::AddPoint(10, 0);
    survey_fixture::AddPoint(0, 10);
    for (int32_t i = 0; i < 32768; ++i) Triangolo[i] = TriangoloT{{1, 2, 3}, 0, 0, 0, {1, 1}, {0, 0, 0}, {0, 0}};
    const std::string path = File("m.frx");
    NumTriangoli = 32767;
    ASSERT_TRUE(Run(path));
    EXPECT_EQ(ReadText(path).size(), 213u + 134u * 32767);
    NumTriangoli = 32768;
    EXPECT_FALSE(Run(path));
    EXPECT_EQ(ReadText(path).size(), 213u + 134u * 32767);
    ASSERT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertFeruxTooManyTriangles});
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], "32768");
}

}  // namespace
