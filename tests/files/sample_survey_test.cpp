// The README's road: the sample coordinate file becomes a triangulated model
// with contours, saved and opened again unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/file_commands.h"
#include "files/file_menu_items.h"
#include "files/xyz_import.h"
#include "params/drawing_settings.h"
#include "params/section_settings.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_file_dialogs.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/triangulation.h"
#include "tests/support/survey_fixture.h"

namespace {

std::string SamplePath() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "samples" /
            "hill.xyz")
        .string();
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A fresh program: empty tables and the settings as start-up leaves them.
void FreshProgram() {
    survey_fixture::ResetAll(2000);
    inizio = 1;
    paramgraf();
    paramsezioni();
    inizio = 0;
}

// The sample is a plain text file with LF line ends, as text files on Linux are.
TEST(SampleSurvey, TheSampleHasLineFeedLineEnds) {
    const std::string text = Bytes(SamplePath());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST(SampleSurvey, ImportTriangulateContourSaveAndOpen) {
    FreshProgram();
    UnitaDefaults(UnitaMCorrente);
    XyzFormatDefaults();
    platform::headless::Alerts().Reset();
    platform::headless::FileDialogs().Reset();
    Equidist = 1.0;

    ASSERT_TRUE(ImportXYZFile(SamplePath()));
    EXPECT_EQ(numpunti, 144);
    EXPECT_EQ(segmfissi, 22);  // the two edges of the road, 11 pieces each
    EXPECT_DOUBLE_EQ(punto[1]->x, 5123399.471);  // millimetres kept at UTM northings

    Triangoli();
    EXPECT_EQ(survey_fixture::PlanarityFault(), "");
    EXPECT_EQ(survey_fixture::EulerDefect(), 0);
    EXPECT_GT(NumTriangoli, 200);
    EXPECT_EQ(segmfissi, 22);

    isoipse();
    EXPECT_GT(NumCurve[0], 10);

    const std::string folder = platform::MakePrivateTempFolder();
    const std::string doc = folder + "/hill.kec";
    platform::headless::FileDialogs().answers.push_back(doc);
    theitem = kItemFileSaveAs;
    ASSERT_TRUE(archivia());
    const auto edges = survey_fixture::Edges();
    const auto triangles = survey_fixture::Triangles();
    const int16_t curves = NumCurve[0];
    const std::string saved = Bytes(doc);

    FreshProgram();
    Equidist = 1.0;
    platform::headless::FileDialogs().answers.push_back(doc);
    theitem = kItemFileOpen;
    platform::headless::Alerts().Reset();
    ASSERT_TRUE(archivia());
    AfterDocumentOpened();
    EXPECT_EQ(numpunti, 144);
    EXPECT_TRUE(survey_fixture::SameEdges(survey_fixture::Edges(), edges));
    EXPECT_TRUE(survey_fixture::SameTriangles(survey_fixture::Triangles(), triangles));
    EXPECT_EQ(NumCurve[0], curves);

    // Saved again, the document is the same to the byte.
    const std::string again = folder + "/again.kec";
    platform::headless::FileDialogs().answers.push_back(again);
    theitem = kItemFileSaveAs;
    ASSERT_TRUE(archivia());
    EXPECT_EQ(Bytes(again), saved);
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
    platform::RemoveFolder(folder);
}

}  // namespace
