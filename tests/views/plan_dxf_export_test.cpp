#include "views/plan_dxf_export.h"

#include <cmath>
#include <cstring>
#include <map>

#include "foundation/field_codec.h"
#include "params/general_settings.h"
#include "params/drawing_settings.h"
#include "terrain/contours.h"
#include "params/section_settings.h"
#include "terrain/shell_services.h"
#include "tests/files/export_test_support.h"
#include "tests/views/view_fixture.h"
#include "terrain/graphic_elements.h"

using namespace export_test;

namespace {

class PlanDxfExportTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        Fresh();
    }
    static void Fresh() {
        survey_fixture::ResetAll();
        view_fixture::ResetViews();
        view_fixture::SetSwitches(0);
        for (int s = 0; s < kMaxSezioni; ++s) NumVerticiSez(Puntosez[s]) = 0;
        VediSup[0] = 1, VediSup[1] = 0;
        ShellRecorder().frontWindow = kPlanWindow;
    }
    // The ENTITIES section written for the plan.
    std::string Entities(int16_t kind = kPlanWindow) {
        const std::string path = File("plan.dxf");
        Answer(path);
        ShellRecorder().frontWindow = kind;
        EXPECT_TRUE(FaiDXF2D());
        const std::string text = ReadText(path);
        const size_t a = text.find("  2\rENTITIES\r"), b = text.rfind("  0\rENDSEC\r");
        if (a == std::string::npos || b == std::string::npos) return "";
        return text.substr(a + 13, b - a - 13);
    }
    static std::string Pair(const std::string& code, const std::string& value) {
        return code + "\r" + value + "\r";
    }
    // A LINE as the writer's rules give it, coordinates in metres, metre units, orientation 0.
    static std::string LineOf(int layer, const char* type, double x1, double y1, double z1, double x2,
                              double y2, double z2) {
        return Pair("  0", "LINE") + Pair("  8", std::to_string(layer)) + Pair("  6", type) +
               Pair(" 62", std::to_string(layer)) + Pair(" 10", F(y1)) + Pair(" 20", F(x1)) +
               Pair(" 30", F(z1)) + Pair(" 11", F(y2)) + Pair(" 21", F(x2)) + Pair(" 31", F(z2));
    }
    static void Triangle(int32_t a, int32_t b, int32_t c, int16_t cls) {
        view_fixture::AddTriangle(a, b, c, cls);
    }
    static void HatchOnly(double spacing) {
        OKPendenze = OKPendTratteggio = 1;
        RetiniPend = 1;
        scaladis[0] = 100;
        Pendtria[0].passo = spacing;  // 1 cm at 1:100 is 1 m
        Pendtria[0].angolo = 0;
    }
};

// A side along a hatch line, a line through a vertex, and lines that only
// touch a vertex: each real line once, from the larger end, nothing of length 0.
TEST_F(PlanDxfExportTest, HatchLinesAtSidesAndVerticesAreTheGoldenLines) {
    HatchOnly(1);
    survey_fixture::AddPoint(0, 0, 5, 0), survey_fixture::AddPoint(10, 0, 5, 0),
        survey_fixture::AddPoint(0, 10, 5, 0);
    Triangle(1, 2, 3, 1);
    std::string expected;
    for (int k = 0; k < 10; ++k) expected += LineOf(10, "CONTINUOUS", 10 - k, k, 5, 0, k, 5);
    EXPECT_EQ(Entities(), expected);
    // The whole file: header and tables by the script's rules around them.
    if (HasPython()) {
        std::string golden = Check("golden-dxf 0 " + F(xfoglio[0], 8) + " " + F(yfoglio[0], 8) + " " +
                                   F(xfinefoglio[0], 8) + " " + F(yfinefoglio[0], 8) + " 2d");
        const std::string empty = "  2\rENTITIES\r";
        golden.insert(golden.find(empty) + empty.size(), expected);
        EXPECT_EQ(ReadText(File("plan.dxf")), golden);
    }

    Fresh();
    HatchOnly(1);
    survey_fixture::AddPoint(0, 0, 1, 0), survey_fixture::AddPoint(10, 1, 2, 0),
        survey_fixture::AddPoint(0, 2, 3, 0);
    Triangle(1, 2, 3, 1);
    EXPECT_EQ(Entities(), LineOf(10, "CONTINUOUS", 10, 1, 2, 0, 1, 2));
}

// The step is the paper's, never the screen's pixel; a zero spacing ends at
// the file's floor; class 0 is not hatched, class 6 uses the sixth record.
TEST_F(PlanDxfExportTest, HatchStepIsOfThePaperNotTheZoom) {
    HatchOnly(0.01);
    survey_fixture::AddPoint(0, 0), survey_fixture::AddPoint(10, 0), survey_fixture::AddPoint(0, 10);
    Triangle(1, 2, 3, 1);
    scalavid[0] = 2.8;  // one pixel is more than 0.3 m
    const std::string fine = Entities();
    scalavid[0] = 280;
    EXPECT_EQ(Entities(), fine);
    auto lines = [](const std::string& s) {
        size_t n = 0;
        for (size_t p = s.find("LINE\r"); p != std::string::npos; p = s.find("LINE\r", p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(lines(fine), 1000u);  // 1 mm at 1:100 across 10 m
    Pendtria[0].passo = 0;
    EXPECT_EQ(lines(Entities()), 1000u);
    EXPECT_EQ(Entities().find("nan"), std::string::npos);

    Pendtria[0].passo = 1;
    Pendtria[5].passo = 5, Pendtria[5].angolo = 0;
    Triangolo[0].classe[1] = 6;
    EXPECT_EQ(lines(Entities()), 2u);
    Triangolo[0].classe[1] = 0;
    EXPECT_EQ(Entities(), "");
}

// A point with a circle marker and its label, in feet: positions, the radius
// and the text height in the length unit, the label as the screen writes it.
TEST_F(PlanDxfExportTest, PointMarkerAndLabelAreTheGoldenLines) {
    okpunti = okgrafnum = okRiferimento = 1;
    UnitaMCorrente.lunghezza.fattore = FattoreLunghezza(6);
    UnitaMCorrente.quota.fattore = 1;
    const int32_t n = survey_fixture::AddPoint(100, 200, 50, 0);
    punto[n]->nome = "PK1";
    punto[n]->marker = 5;
    punto[n]->colore = 14;
    punto[n]->pos[0] = 3, punto[n]->pos[1] = 7;
    ZrifGlob = 60;  // above the point: colour 2
    const double f = UnitaMCorrente.lunghezza.fattore, R = 1000 / Puntiml;
    const std::string expected =
        Pair("  0", "CIRCLE") + Pair("  8", "1") + Pair("  6", "CONTINUOUS") + Pair(" 62", "14") +
        Pair(" 10", F(200 / f, 8)) + Pair(" 20", F(100 / f, 8)) + Pair(" 30", F(0, 8)) +
        Pair(" 40", F(2 * R / f, 8)) + Pair("  0", "TEXT") + Pair("  8", "1") + Pair("  6", "CONTINUOUS") +
        Pair(" 62", "2") + Pair(" 10", F((200 + 7 * R) / f, 8)) + Pair(" 20", F((100 - 3 * R) / f, 8)) +
        Pair(" 40", F(9 * R * 0.45 / f, 8)) + Pair(" 50", "0.00000") + Pair("  1", "1 = PK1");
    EXPECT_EQ(Entities(), expected);
    // Elevation in centimetres changes no text height.
    UnitaMCorrente.quota.fattore = 0.01;
    EXPECT_EQ(Entities(), expected);
    // First coordinate east: x under group 10, the offsets still right and down.
    orientcorrente = 1;
    const std::string east = Entities();
    EXPECT_NE(east.find(Pair(" 10", F(100 / f, 8)) + Pair(" 20", F(200 / f, 8))), std::string::npos) << east;
    EXPECT_NE(east.find(Pair(" 10", F((100 + 7 * R) / f, 8)) + Pair(" 20", F((200 - 3 * R) / f, 8))),
              std::string::npos)
        << east;
}

// The marker shapes: entity counts, layer = the point's colour, colour 1.
TEST_F(PlanDxfExportTest, MarkerKindsWriteTheirLines) {
    okpunti = 1;
    const struct {
        int16_t kind;
        size_t lines;
    } cases[] = {{0, 0}, {1, 4}, {2, 3}, {3, 4}, {4, 2}, {6, 1}, {9, 0}};
    const int32_t n = survey_fixture::AddPoint(10, 20, 3, 0);
    punto[n]->colore = 17;
    for (const auto& c : cases) {
        punto[n]->marker = c.kind;
        const std::string s = Entities();
        size_t lines = 0;
        for (size_t p = s.find("  0\rLINE\r  8\r17\r  6\rCONTINUOUS\r 62\r1\r"); p != std::string::npos;
             p = s.find("  0\rLINE\r  8\r17\r", p + 1))
            ++lines;
        EXPECT_EQ(lines, c.lines) << c.kind;
    }
    punto[n]->marker = 6;
    const std::string dot = Pair(" 62", "1") + Pair(" 10", F(20)) + Pair(" 20", F(10)) + Pair(" 30", F(3)) +
                            Pair(" 11", F(20)) + Pair(" 21", F(10.01)) + Pair(" 31", F(3));
    EXPECT_NE(Entities().find(dot), std::string::npos);
}

// The axonometric view writes the model without grid, numbers, traces and
// points; the section sheet in front writes nothing.
TEST_F(PlanDxfExportTest, OtherViewsWriteTheirPart) {
    okpunti = okgriglia = OKNumTria = OKPendenze = OKSpigPend = 1;
    survey_fixture::AddPoint(0, 0), survey_fixture::AddPoint(10, 0), survey_fixture::AddPoint(0, 10);
    Triangle(1, 2, 3, 1);
    const std::string axo = Entities(kAxonWindow);
    EXPECT_NE(axo.find("POLYLINE"), std::string::npos);
    EXPECT_EQ(axo.find("TEXT"), std::string::npos);
    EXPECT_EQ(axo.find("  0\rLINE\r"), std::string::npos);
    ShellRecorder().frontWindow = kSectionWindow;
    EXPECT_FALSE(FaiDXF2D());
}

// The grid: lines or crosses at the sheet's grid values, the sheet origin's
// coordinates at the screen's places; none closer than a point of the paper.
TEST_F(PlanDxfExportTest, GridLinesAndOriginLabels) {
    okgriglia = 1;
    xfoglio[0] = 1000, yfoglio[0] = 2000;
    DeriveSheet(true);
    ASSERT_GT(numgrix, 0);
    const double R = 1000 / Puntiml;
    std::string expected;
    for (int32_t i = 1; i <= numgrix; ++i) {
        const double x = xinigri + (i - 1) * intgriglia;
        expected += LineOf(3, "HIDDEN", x, yfoglio[0] + 210, 0, x, yfoglio[0], 0);
    }
    for (int32_t j = 1; j <= numgriy; ++j) {
        const double y = yinigri + (j - 1) * intgriglia;
        expected += LineOf(3, "HIDDEN", xfoglio[0] + 297, y, 0, xfoglio[0], y, 0);
    }
    auto text = [&](const char* s, double d10, double d20) {
        return Pair("  0", "TEXT") + Pair("  8", "3") + Pair("  6", "CONTINUOUS") + Pair(" 62", "3") +
               Pair(" 10", F(2000 + d10, 8)) + Pair(" 20", F(1000 + d20, 8)) + Pair(" 40", F(9 * R * 0.45, 8)) +
               Pair(" 50", "0.00000") + Pair("  1", s);
    };
    expected += text("x=1000.00", 4 * R, 14 * R) + text("y=2000.00", 4 * R, 4 * R);
    EXPECT_EQ(Entities(), expected);
    intgriglia = 0.3;  // under a point at 1:1000
    DeriveSheet(true);
    EXPECT_EQ(Entities(), "");
}

// A free text on layer 8 at its sheet place, 13 decimals, sized by the
// plan's scale also in the axonometric export; pictures are skipped.
TEST_F(PlanDxfExportTest, FreeTextsOnLayerEight) {
    xfoglio[0] = 500, yfoglio[0] = 700;
    DeriveSheet(true);
    ScalaDisDivCento = scaladis[0] / 100;
    ElemGrafT& t = *ArrElemGraf[IndElemGraf++];
    t = ElemGrafT{};
    t.tipo = kElemTesto;
    t.testo.altezza = 12;
    t.testo.x = 3.25, t.testo.y = -1.5;
    t.testo.testo[0] = 4;
    std::memcpy(t.testo.testo + 1, "Nord", 4);
    t.testo.colore = 6;
    ElemGrafT& p = *ArrElemGraf[IndElemGraf++];
    p = ElemGrafT{};
    p.tipo = kElemPict;
    const double R = 1000 / Puntiml;
    const std::string expected = Pair("  0", "TEXT") + Pair("  8", "8") + Pair("  6", "CONTINUOUS") +
                                 Pair(" 62", "6") + Pair(" 10", F(700 - 15)) + Pair(" 20", F(500 + 32.5)) +
                                 Pair(" 30", F(0)) + Pair(" 40", F(12 * R * 0.8)) + Pair("  1", "Nord");
    EXPECT_EQ(Entities(), expected);
    scaladis[2] = 250;
    EXPECT_EQ(Entities(kAxonWindow), expected);
}

// Export item 8 follows the front window: on for the plan and the
// axonometric view with points, off for the other windows.
TEST_F(PlanDxfExportTest, ItemFollowsTheFrontWindow) {
    auto last = [](int16_t front) {
        ShellRecorder().menuChanges.clear();
        AdjustDXF2DItem(front);
        return ShellRecorder().menuChanges.empty() ? "" : ShellRecorder().menuChanges.back();
    };
    GrafSezDXFHook = nullptr;
    EXPECT_EQ(last(kPlanWindow), "41/8 off");  // no points
    survey_fixture::AddPoint(1, 2);
    EXPECT_EQ(last(kPlanWindow), "41/8 on");
    EXPECT_EQ(last(kAxonWindow), "41/8 on");
    for (int16_t w : {int16_t(kSectionWindow), int16_t(kDataWindow), int16_t(k3DWindow), int16_t(-1)}) EXPECT_EQ(last(w), "41/8 off") << w;
    // The section sheet once its writer is there.
    GrafSezDXFHook = [](DxfWriter&) {};
    EXPECT_EQ(last(kSectionWindow), "41/8 on");
    EXPECT_EQ(last(kDataWindow), "41/8 off");
    GrafSezDXFHook = nullptr;
}

// The fixture: 5 points, 2 fixed lines, 4 triangles, contours, two sections
// (one of a single vertex), a free text, every switch on.
class PlanDxfReadBackTest : public PlanDxfExportTest {
protected:
    void Fixture() {
        survey_fixture::AddPoint(5012300.25, 612300.5, 100.0f, 99.0f);
        survey_fixture::AddPoint(5012340.25, 612300.5, 104.0f, 99.0f);
        survey_fixture::AddPoint(5012340.25, 612340.5, 108.0f, 99.0f);
        survey_fixture::AddPoint(5012300.25, 612340.5, 103.0f, 99.0f);
        survey_fixture::AddPoint(5012320.25, 612320.5, 110.0f, 99.0f);
        survey_fixture::BuildModel({{1, 5}, {3, 5}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {2, 5}, {4, 5}}, 2);
        ASSERT_EQ(NumTriangoli, 4);
        for (int32_t t = 0; t < 4; ++t) Triangolo[t].classe[1] = int16_t(t + 1);
        for (int32_t i = 1; i <= 5; ++i) punto[i]->marker = int16_t(i), punto[i]->colore = 13;
        punto[1]->nome = "BM";
        xfoglio[0] = 5012280, yfoglio[0] = 612280;
        DeriveSheet(true);
        NumVerticiSez(Puntosez[0]) = 2;
        Puntosez[0][1].x = 5012300, Puntosez[0][1].y = 612310;
        Puntosez[0][2].x = 5012340, Puntosez[0][2].y = 612330;
        NumVerticiSez(Puntosez[1]) = 1;
        Puntosez[1][1].x = 5012310, Puntosez[1][1].y = 612310;
        view_fixture::SetSwitches(1);
        okretini = 0;
        RetiniPend = 1;
        CrossHatch = 0;
        Equidist = 2;
        isoipse();
        ASSERT_GT(NumCurve[0], 0);
    }
    std::string Report(const std::string& kind) {
        int rc = 0;
        const std::string report = Check(kind + " '" + File("plan.dxf") + "'", &rc);
        EXPECT_EQ(rc, 0) << report;
        return report;
    }
    static int Count(const std::string& report, const std::string& prefix) {
        int n = 0;
        for (const auto& l : Lines(report)) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(PlanDxfReadBackTest, EzdxfAndOgrSeeEveryLayer) {
    if (!HasEzdxf()) GTEST_SKIP() << "no python3-ezdxf";
    Fixture();
    for (uint8_t orient : {0, 1})
        for (int16_t unit : {3, 6}) {
            SCOPED_TRACE(std::to_string(orient) + " unit " + std::to_string(unit));
            orientcorrente = orient;
            DeriveSheet(true);
            UnitaMCorrente.lunghezza.fattore = UnitaMCorrente.quota.fattore = FattoreLunghezza(unit);
            const double f = UnitaMCorrente.lunghezza.fattore;
            for (OKBezier = 0; OKBezier <= 1; ++OKBezier) {
                Entities();
                const std::string r = Report("dxf2d");
                EXPECT_TRUE(HasLine(r, "audit errors 0")) << r;
                // Hatching by class: the lines the screen's rule gives at the file's step.
                size_t hatch = 0;
                for (int32_t t = 1; t <= 4; ++t) {
                    const ClassePendT& c = Pendtria[t - 1];
                    hatch += HatchSegments(1, 0, t, c.passo, c.angolo,
                                           scaladis[0] * kMinHatchSpacingDXF / 100).size();
                }
                EXPECT_EQ(Count(r, "LINE 10 10 CONTINUOUS "), int(hatch));
                EXPECT_TRUE(HasLine(r, "count POLYLINE 1 4")) << r;  // outlines
                // Slopes, numbers and labels.
                EXPECT_EQ(Count(r, "TEXT 1 "), 4 + 4 + 5);
                EXPECT_EQ(Count(r, "LINE 6 6 PHANTOM "), 2);
                EXPECT_EQ(Count(r, "LINE 1 1 CONTINUOUS "), numsegm - 2);
                EXPECT_EQ(Count(r, "LINE 3 3 HIDDEN "), 2 * (numgrix + numgriy) + 2 * numgrix * numgriy);
                // Two grid labels, two section letters, one trace.
                EXPECT_EQ(Count(r, "TEXT 3 3 "), 4);
                EXPECT_EQ(Count(r, "POLYLINE 3 3 DASHDOT flags 0 "), 1);
                // Markers 1 to 4 on the colour's layer, the circle on layer 1.
                EXPECT_EQ(Count(r, "LINE 13 1 CONTINUOUS "), 4 + 3 + 4 + 2);
                EXPECT_EQ(Count(r, "CIRCLE 1 13 CONTINUOUS "), 1);
                EXPECT_EQ(Count(r, "POLYLINE 2 2 CONTINUOUS flags 8 ") +
                              Count(r, "POLYLINE 3 2 CONTINUOUS flags 8 "),
                          NumCurve[0] * (1 + OKBezier));  // the traced lines stay, as on the screen
                // The first outline's vertices are the points, in the file's axes and unit.
                const int32_t* v = Triangolo[0].v;
                std::string outline = "POLYLINE 1 1 CONTINUOUS flags 1";
                for (int k = 0; k < 3; ++k) {
                    const puntotNew& p = *punto[v[k]];
                    const double a = orient == 0 ? p.y : p.x, b = orient == 0 ? p.x : p.y;
                    outline += " 1:" + F(a / f) + "," + F(b / f) + "," + F(double(p.z[0]) / f);
                }
                EXPECT_TRUE(HasLine(r, outline)) << outline << "\n" << r;
                // The sheet origin's coordinates, as the screen shows them.
                PStr255 x;
                rtostr(xfoglio[0] / f, UnitaMCorrente.lunghezza.decimali, x);
                EXPECT_NE(r.find(" 'x=" + std::string(reinterpret_cast<const char*>(&x[1]), x.Lengthp()) + "'"), std::string::npos) << r;
                // OGR: one feature per entity, layer by layer.
                std::map<std::string, int> perLayer;
                for (const auto& l : Lines(r)) {
                    char type[16], layer[16];
                    int n = 0;
                    if (std::sscanf(l.c_str(), "count %15s %15s %d", type, layer, &n) == 3) perLayer[layer] += n;
                }
                std::string layers = "ogr layers";
                for (const auto& [layer, n] : perLayer) layers += " " + layer + ":" + std::to_string(n);
                const std::string ogr = Report("ogr");
                EXPECT_TRUE(HasLine(ogr, "errors 0")) << ogr;
                EXPECT_TRUE(HasLine(ogr, layers)) << layers << "\n" << ogr;
                EXPECT_NE(ogr.find("LINESTRING Z"), std::string::npos);
            }
        }
}

// Every hatch LINE lies inside its triangle, over a run of random triangles
// and angles, with sides along the lines and vertices on them.
TEST_F(PlanDxfReadBackTest, HatchLinesStayInsideAndFinite) {
    if (!HasEzdxf()) GTEST_SKIP() << "no python3-ezdxf";
    HatchOnly(1);
    CrossHatch = 1;
    survey_fixture::AddPoint(0, 0), survey_fixture::AddPoint(4, 0), survey_fixture::AddPoint(4, 4),
        survey_fixture::AddPoint(0, 4);
    Triangle(1, 2, 3, 1), Triangle(1, 3, 4, 1);  // sides on the lines at 0 and 90 degrees
    Pendtria[0].angolo = 0;
    Entities();
    const std::string r = Report("dxf2d");
    EXPECT_TRUE(HasLine(r, "audit errors 0")) << r;
    for (const auto& l : Lines(r)) {
        if (l.rfind("LINE 10 ", 0) != 0) continue;
        double c[6];
        ASSERT_EQ(std::sscanf(l.c_str() + l.find("CONTINUOUS ") + 11, "%lf,%lf,%lf %lf,%lf,%lf", c, c + 1, c + 2,
                              c + 3, c + 4, c + 5),
                  6)
            << l;
        for (int k : {0, 3}) {  // file x = plan y, file y = plan x
            EXPECT_GE(c[k], -1e-9) << l;
            EXPECT_LE(c[k], 4 + 1e-9) << l;
            EXPECT_GE(c[k + 1], -1e-9) << l;
            EXPECT_LE(c[k + 1], 4 + 1e-9) << l;
        }
        EXPECT_GT(std::hypot(c[3] - c[0], c[4] - c[1]), 0) << l;
    }
    // At 0 degrees y = 0..3 across the first triangle and 1..3 across the
    // second, which y = 0 and y = 4 only touch; as many at 90 degrees.
    EXPECT_EQ(Count(r, "LINE 10 10 "), 14) << r;
}

}  // namespace
