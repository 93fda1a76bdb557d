#include "files/text_report.h"

#include "foundation/field_codec.h"
#include "params/units.h"
#include "terrain/areas_volumes.h"
#include "tests/files/export_test_support.h"

using namespace export_test;

namespace {

class TextReportTest : public ExportTest {
protected:
    std::string Export() {
        const std::string path = File("r.txt");
        Answer(path);
        EXPECT_TRUE(EsportaTesto());
        return ReadText(path);
    }
};

const std::string kRule66(66, '-');
const std::string kHeading = "   N           X           Y        Z1        Z2  Name";

// Two points give five lines, in metres whatever the units; the columns
// read back by their widths.
TEST_F(TextReportTest, PointListInMetres) {
    survey_fixture::AddPoint(15, 20, 12.5f, 0.0f);
    survey_fixture::AddPoint(5012345.125, -612345.5, 101.37f, -3.25f);
    SetDocumentName("Site");
    punto[1]->nome = "P1";
    punto[2]->nome = "Br\x9F" "cke";
    UnitaMCorrente.lunghezza.fattore = UnitaMCorrente.quota.fattore = FattoreLunghezza(6);
    const std::string expected = kRule66 + "\r" + kHeading + "\r" + kRule66 + "\r" +
                                 "   1      15.000      20.000    12.500     0.000  P1\r" +
                                 "   2 5012345.125 -612345.500   101.370    -3.250  Brücke\r";
    EXPECT_EQ(Export(), expected);
    EXPECT_EQ(platform::headless::FileDialogs().shown.at(0).defaultName, "Site.txt");
    EXPECT_EQ(platform::headless::FileDialogs().shown.at(0).creator, "KELC");
    if (!HasPython()) GTEST_SKIP() << "no python3";
    int rc = 0;
    const std::string report = Check("report '" + File("r.txt") + "'", &rc);
    ASSERT_EQ(rc, 0) << report;
    EXPECT_TRUE(HasLine(report, "P 1 15.000 20.000 12.500 0.000 'P1'")) << report;
    EXPECT_TRUE(HasLine(report, "P 2 5012345.125 -612345.500 101.370 -3.250 'Brücke'")) << report;
}

// A number as wide as its column keeps a blank before it, and a name with
// line ends stays on its line.
TEST_F(TextReportTest, FieldsNeverRunTogether) {
    survey_fixture::ResetAll(12000);
    for (int i = 1; i <= 10000; ++i) survey_fixture::AddPoint(i, i);
    punto[1000]->x = 10000000.0;
    punto[10000]->x = -5000000.123;
    punto[10000]->z[0] = -12345.5f;
    punto[10000]->nome = "a\rb\nc";
    const std::vector<std::string> lines = Lines(Export(), '\r');
    ASSERT_EQ(lines.size(), 3u + 10000);
    EXPECT_EQ(lines[3 + 999], "1000 10000000.000    1000.000     0.000     0.000  ");
    EXPECT_EQ(lines[3 + 9999], "10000 -5000000.123   10000.000 -12345.500     0.000  a b c");
    EXPECT_EQ(lines[3 + 998], " 999     999.000     999.000     0.000     0.000  ");
}

// With the calculator open: the area table, the same lines as the data
// window shows for the polygon; an empty polygon gives headings and totals.
TEST_F(TextReportTest, AreaTableIsTheDataWindowsText) {
    SquareModel();
    nowindow[kDataWindow] = 0;
    survey_fixture::SetMeasuringPolygon({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    CalcoloArea();
    std::string window;
    for (const auto& l : ShellRecorder().dataText) window += l + "\r";
    ASSERT_EQ(ShellRecorder().dataText.size(), 5u + 2 + 6);
    CalcWindow = 1;
    ShellRecorder().Reset();
    EXPECT_EQ(Export(), window);
    EXPECT_TRUE(ShellRecorder().dataText.empty());
    survey_fixture::SetMeasuringPolygon({});
    const std::vector<std::string> empty = Lines(Export(), '\r');
    ASSERT_EQ(empty.size(), 5u + 6);
    EXPECT_EQ(empty[0], std::string(67, '-'));
    EXPECT_EQ(empty[5], std::string(67, '-'));
    CalcWindow = 0;
}

}  // namespace
