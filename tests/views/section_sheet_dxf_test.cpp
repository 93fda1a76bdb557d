#include "views/section_sheet_dxf.h"

#include <cmath>
#include <cstdio>

#include "views/plan_dxf_export.h"
#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "params/section_settings.h"
#include "platform/headless/headless_system.h"
#include "terrain/shell_services.h"
#include "terrain/profiles.h"
#include "tests/files/export_test_support.h"
#include "tests/views/view_fixture.h"

using namespace export_test;

namespace {

using survey_fixture::AddPoint;

struct DxfLine {
    int layer = 0, colour = 0;
    std::string type;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct DxfText {
    double x = 0, y = 0, height = 0, angle = 0;
    std::string text;
};

// The hand-worked model of the screen sheet's tests: the square 0..10 of two
// triangles, surface 1 rising to the north (10 to 20), surface 2 falling (20
// to 10); section A from (5, -5) to (5, 15) has stations at 5, 10 and 15 m
// with z1 10, 15, 20 and z2 20, 15, 10; against 12 m the running areas are
// 0, 2.5, 30 and 0, 27.5, 30. The sheet at 1:200, exaggeration 2.
class SectionSheetDxfTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        view_fixture::ResetViews();
        view_fixture::SetSwitches(0);
        AddPoint(0, 0, 10, 20);
        AddPoint(10, 0, 10, 20);
        AddPoint(10, 10, 20, 10);
        AddPoint(0, 10, 20, 10);
        survey_fixture::BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
        RisolSez = 0.2;
        Zrifsez = 12;
        ZrifGlob = 0;
        ScalaSezAlt = 2;
        OKPendSez = 0;
        VediSup[0] = VediSup[1] = 1;
        scaladis[1] = 200;
        SezCorrente = 1;
        Section({{5, -5}, {5, 15}});
        GrafSezDXFHook = GrafSezDXF;
        ShellRecorder().frontWindow = kSectionWindow;
        platform::headless::System().Reset();
    }
    void TearDown() override {
        GrafSezDXFHook = nullptr;
        ExportTest::TearDown();
    }
    static void Section(std::vector<std::pair<double, double>> v) {
        SezioneT& s = Puntosez[0];
        NumVerticiSez(s) = int16_t(v.size());
        for (size_t i = 0; i < v.size(); ++i) s[i + 1] = PuntoSezT{v[i].first, v[i].second};
        CalcSez(1);
    }
    // The layout the file should use, metres.
    static double G(int k) {
        static const double f[12] = {0.02, 0.074, 0.001, 0.019, 0.037, 0.055,
                                     0.095, 0.12, 0.145, 0.01, 0.015, 0.003175000078 * 1.2};
        return f[k] * scaladis[1];
    }
    static double R() { return scaladis[1] / Puntiml; }

    // Exports the sheet and reads it back with ezdxf.
    void Export() {
        lines.clear(), texts.clear();
        const std::string path = File("sheet.dxf");
        Answer(path);
        ASSERT_TRUE(FaiDXF2D());
        int rc = 0;
        report = Check("dxf2d '" + path + "'", &rc);
        ASSERT_EQ(rc, 0) << report;
        ASSERT_TRUE(HasLine(report, "audit errors 0")) << report;
        for (const std::string& l : Lines(report)) {
            char type[32];
            if (l.rfind("LINE ", 0) == 0) {
                DxfLine d;
                double z1 = 0, z2 = 0;
                ASSERT_EQ(std::sscanf(l.c_str(), "LINE %d %d %31s %lf,%lf,%lf %lf,%lf,%lf", &d.layer, &d.colour, type,
                                      &d.x1, &d.y1, &z1, &d.x2, &d.y2, &z2),
                          9)
                    << l;
                d.type = type;
                EXPECT_EQ(z1, 0);
                lines.push_back(d);
            } else if (l.rfind("TEXT ", 0) == 0) {
                DxfText t;
                double z = 0;
                int layer = 0, colour = 0, used = 0;
                ASSERT_EQ(std::sscanf(l.c_str(), "TEXT %d %d %31s %lf,%lf,%lf h %lf a %lf %n", &layer, &colour, type,
                                      &t.x, &t.y, &z, &t.height, &t.angle, &used),
                          8)
                    << l;
                EXPECT_EQ(layer, 1);
                t.text = l.substr(size_t(used) + 1, l.size() - size_t(used) - 2);  // inside the quotes
                texts.push_back(t);
            }
        }
    }
    int Count(int layer, const char* type) const {
        int n = 0;
        for (const DxfLine& l : lines) n += l.layer == layer && l.type == type;
        return n;
    }
    bool HasLineAt(int layer, double x1, double y1, double x2, double y2, double f = 1) const {
        for (const DxfLine& l : lines)
            if (l.layer == layer && std::fabs(l.x1 - x1 / f) < 1e-6 && std::fabs(l.y1 - y1 / f) < 1e-6 &&
                std::fabs(l.x2 - x2 / f) < 1e-6 && std::fabs(l.y2 - y2 / f) < 1e-6)
                return true;
        return false;
    }
    // The text at (x, y) metres, "(none)" when none.
    std::string TextAt(double x, double y, double f = 1) const {
        for (const DxfText& t : texts)
            if (std::fabs(t.x - x / f) < 1e-6 && std::fabs(t.y - y / f) < 1e-6) return t.text;
        return "(none)";
    }
    // A station value's place: at x = d in row k.
    static double ValueX(double d) { return d + G(0) + G(11) / 2 + G(11); }
    static double RowY(int k) { return G(k) + G(11) / 4; }

    std::string report;
    std::vector<DxfLine> lines;
    std::vector<DxfText> texts;
};

TEST_F(SectionSheetDxfTest, StationsFrameAndTitlesOfTheHandWorkedModel) {
    if (!HasEzdxf()) GTEST_SKIP() << "no python3-ezdxf";
    ASSERT_EQ(NumRecSez, 2);
    for (uint8_t orient : {0, 1}) {
        SCOPED_TRACE(int(orient));
        orientcorrente = orient;  // the sheet's axes never change
        Export();
        const double x0 = G(0) + G(11), base = G(1);
        // Values, as the screen shows them, turned a quarter turn.
        const double d[3] = {5, 10, 15};
        const char* progressive[3] = {"    5.00", "   10.00", "   15.00"};
        const char* partial[3] = {"    0.00", "    5.00", "    5.00"};
        const char* elevation[3] = {"  -10.00", "    0.00", "   10.00"};
        const char* area[3] = {"    0.00", "  -25.00", "    0.00"};
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(TextAt(ValueX(d[r]), RowY(2)), progressive[r]);
            EXPECT_EQ(TextAt(ValueX(d[r]), RowY(3)), partial[r]);
            EXPECT_EQ(TextAt(ValueX(d[r]), RowY(4)), elevation[r]);
            EXPECT_EQ(TextAt(ValueX(d[r]), RowY(5)), area[r]);
        }
        for (const DxfText& t : texts) {
            EXPECT_EQ(t.angle, 90) << t.text;
            EXPECT_NEAR(t.height, 9 * R() * 0.45, 1e-6) << t.text;
        }
        // Profiles: across 2 x (z - 12); the first station's line has length 0.
        EXPECT_TRUE(HasLineAt(1, x0 + 5, base - 4, x0 + 5, base - 4));
        EXPECT_TRUE(HasLineAt(1, x0 + 5, base - 4, x0 + 10, base + 6));     // surface 1
        EXPECT_TRUE(HasLineAt(1, x0 + 10, base + 6, x0 + 15, base + 16));
        EXPECT_TRUE(HasLineAt(1, x0 + 5, base + 16, x0 + 10, base + 6));    // surface 2
        EXPECT_TRUE(HasLineAt(2, x0 + 15, base, x0 + 15, base + 16));       // a vertical
        EXPECT_EQ(Count(2, "HIDDEN"), 3 * 2);
        // The frame's thirteen lines, 6 points past the last station.
        const double xe = G(0) + 15 + 6 * R() + G(11);
        const double frame[13][4] = {
            {G(9), G(2), xe, G(2)},   {G(0), G(3), xe, G(3)},   {G(9), G(4), xe, G(4)},
            {G(9), G(5), xe, G(5)},   {G(9), G(6), G(0), G(6)}, {G(9), G(7), G(0), G(7)},
            {G(9), G(8), G(0), G(8)}, {G(9), G(1), xe, G(1)},   {G(9), G(2), G(9), G(8)},
            {G(0), G(2), G(0), G(8)}, {G(10), G(6), G(10), G(8)}, {xe, G(2), xe, G(1)},
            {x0, G(1), x0, G(6)}};
        for (const auto& l : frame) EXPECT_TRUE(HasLineAt(1, l[0], l[1], l[2], l[3])) << l[0] << " " << l[1];
        // Frame, profile lines and the one vertex column (at 20 m).
        EXPECT_EQ(Count(1, "CONTINUOUS"), 13 + 3 * 2 + 1);
        EXPECT_TRUE(HasLineAt(1, x0 + 20, G(1), x0 + 20, G(6)));
        EXPECT_EQ(TextAt(x0 + 20 - G(11) / 4, G(1) + G(11) / 4), "x    5.00");
        EXPECT_EQ(TextAt(x0 + 20 + G(11), G(1) + G(11) / 4), "y   15.00");
        // Titles: the header's two lines left of the table.
        const double line1 = G(10) - G(11) / 4, line2 = G(0) - G(11) / 4;
        EXPECT_EQ(TextAt(line1, RowY(2)), "Distances");
        EXPECT_EQ(TextAt(line2, RowY(4)), "Z1 - Z2");
        EXPECT_EQ(TextAt(line1, RowY(5)), "Area 1 - 2");
        EXPECT_EQ(TextAt(line2, RowY(1)), "  12.00");
        EXPECT_EQ(TextAt(line1, RowY(6)), "X      5.00");
        EXPECT_EQ(TextAt(line2, RowY(6)), "Y     -5.00");
        EXPECT_EQ(TextAt(line1, RowY(7)), "Section A");
        EXPECT_EQ(TextAt(line2, RowY(7)), "N. Lati:  1");
        EXPECT_EQ(texts.size(), 12u + 3 * 4 + 2);
        // OGR reads as many features per layer.
        if (HasOgr()) {
            const std::string ogr = Check("ogr '" + File("sheet.dxf") + "'");
            EXPECT_TRUE(HasLine(ogr, "errors 0")) << ogr;
            EXPECT_TRUE(HasLine(ogr, "ogr layers 1:" + std::to_string(20 + texts.size()) + " 2:6")) << ogr;
        }
    }
}

// Lengths in feet, elevations in metres: distances and positions in feet,
// elevation differences in metres, areas in square feet, as on the screen.
TEST_F(SectionSheetDxfTest, FeetForLengthsMetresForElevations) {
    if (!HasEzdxf()) GTEST_SKIP() << "no python3-ezdxf";
    const double f = 0.3048;
    UnitaMCorrente.lunghezza.fattore = f;
    UnitaMCorrente.area.fattore = f * f;
    VediSup[1] = 0;  // surface 1 against ZrifGlob 0
    Export();
    const double x0 = G(0) + G(11);
    PStr255 v = formatreal(10 / f, 8, 2);
    EXPECT_EQ(TextAt(ValueX(10), RowY(2), f), std::string(reinterpret_cast<const char*>(&v[1]), v.Lengthp()));
    EXPECT_EQ(TextAt(ValueX(10), RowY(4), f), "   15.00");  // z1 in metres
    v = formatreal(2.5 / (f * f), 8, 2);
    EXPECT_EQ(TextAt(ValueX(10), RowY(5), f), std::string(reinterpret_cast<const char*>(&v[1]), v.Lengthp()));
    EXPECT_TRUE(HasLineAt(1, x0 + 5, G(1) - 4, x0 + 10, G(1) + 6, f));
    EXPECT_EQ(Count(2, "HIDDEN"), 3);
}

// With one vertex, or another section's profile in the buffer, the file
// shows what the screen shows: titles and frame, no stations; a section of
// no vertex, or the data window in front, writes nothing and beeps.
TEST_F(SectionSheetDxfTest, WithoutAProfileTitlesAndFrameOnly) {
    if (!HasEzdxf()) GTEST_SKIP() << "no python3-ezdxf";
    Section({{5, -5}});
    ASSERT_EQ(ProfiloVuoto, 1);
    Export();
    EXPECT_EQ(Count(1, "CONTINUOUS"), 13);
    EXPECT_EQ(Count(2, "HIDDEN"), 0);
    EXPECT_EQ(texts.size(), 12u);
    EXPECT_TRUE(HasLineAt(1, G(9), G(2), G(0) + 6 * R() + G(11), G(2)));
    EXPECT_EQ(TextAt(G(0) - G(11) / 4, RowY(7)), "N. Lati:  0");

    Section({});
    EXPECT_FALSE(FaiDXF2D());
    ShellRecorder().frontWindow = kDataWindow;
    Section({{5, -5}, {5, 15}});
    EXPECT_FALSE(FaiDXF2D());
    EXPECT_EQ(platform::headless::System().beeps.size(), 2u);
}

}  // namespace
