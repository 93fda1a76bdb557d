/*
 * Checks the smoothing of contour lines, the choice of a level's band and the contour drawing in
 * plan and axonometric views. The smoothing and band tests call plain functions and compare
 * numbers worked out by hand. The drawing tests write one contour straight into the contour
 * buffer, draw it into a recording port and read back the recorded polygons, labels and pen
 * states.
 */
#include "views/contour_drawing.h"

#include <cstring>

#include "params/general_settings.h"
#include "terrain/contours.h"
#include "tests/views/view_fixture.h"

using namespace platform;
using namespace view_fixture;

namespace {

// The curve runs from A = (4, 0) to C = (8, 4), the midpoints of the two sides. At coefficient 0
// the control points F and H fall on A and C, so both arcs flatten onto the chord.
TEST(BezierSpanTest, CoefficientZeroCutsTheCornerBetweenTheMidpoints) {
    std::vector<WorldXY> pts;
    BezierSpan({0, 0}, {8, 0}, {8, 8}, 0, false, pts);
    // The flag false asks for five points per vertex, true for nine.
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_DOUBLE_EQ(pts.front().x, 4);
    EXPECT_DOUBLE_EQ(pts.front().y, 0);
    EXPECT_DOUBLE_EQ(pts.back().x, 8);
    EXPECT_DOUBLE_EQ(pts.back().y, 4);
    for (const WorldXY& p : pts) EXPECT_DOUBLE_EQ(p.x - p.y, 4);  // on the chord A-C
}

TEST(BezierSpanTest, CoefficientOnePassesThroughTheVertex) {
    std::vector<WorldXY> pts;
    BezierSpan({0, 0}, {8, 0}, {8, 8}, 1, true, pts);
    ASSERT_EQ(pts.size(), 9u);
    // At coefficient 1 both control points reach the vertex, and so does M halfway between them.
    // It is the middle one of the nine points.
    EXPECT_DOUBLE_EQ(pts[4].x, 8);  // M is the vertex
    EXPECT_DOUBLE_EQ(pts[4].y, 0);
}

// Two quadratic arcs, A-F-M and M-H-C, share the point M. With these numbers F = (14, 0), H = (16,
// 4) and M = (15, 2).
TEST(BezierSpanTest, PointsAreTheHalvingsOfBothArcs) {
    const WorldXY p0{0, 0}, p1{16, 0}, p2{16, 32};
    const double k = 0.75;
    const WorldXY A{8, 0}, C{16, 16};
    const WorldXY F{A.x + (p1.x - A.x) * k, A.y + (p1.y - A.y) * k};
    const WorldXY H{C.x + (p1.x - C.x) * k, C.y + (p1.y - C.y) * k};
    const WorldXY M{(F.x + H.x) / 2, (F.y + H.y) / 2};
    std::vector<WorldXY> five, nine;
    BezierSpan(p0, p1, p2, k, false, five);
    BezierSpan(p0, p1, p2, k, true, nine);
    ASSERT_EQ(five.size(), 5u);
    ASSERT_EQ(nine.size(), 9u);
    // The arc A-F-M at its half, with weights 1, 2, 1: x = (8 + 28 + 15) / 4 = 12.75.
    EXPECT_DOUBLE_EQ(five[1].x, (A.x + 2 * F.x + M.x) / 4);
    EXPECT_DOUBLE_EQ(five[1].y, (A.y + 2 * F.y + M.y) / 4);
    // The same arc at a quarter, with weights 9, 6, 1: x = (72 + 84 + 15) / 16 = 10.6875.
    EXPECT_DOUBLE_EQ(nine[1].x, (9 * A.x + 6 * F.x + M.x) / 16);
    EXPECT_DOUBLE_EQ(nine[1].y, (9 * A.y + 6 * F.y + M.y) / 16);
    EXPECT_DOUBLE_EQ(five[3].x, (M.x + 2 * H.x + C.x) / 4);
    // The coarse points are every second one of the fine ones, so changing the fineness does not
    // move the curve.
    for (int i : {0, 2, 4}) {
        EXPECT_DOUBLE_EQ(five[i].x, nine[2 * i].x);
        EXPECT_DOUBLE_EQ(five[i].y, nine[2 * i].y);
    }
}

TEST(BezierSpanTest, WholeLineStartsAndEndsAtItsVertices) {
    const WorldXY two[] = {{1, 2}, {5, 7}};
    // Two vertices have no corner between them, so the line comes back as it is.
    const auto straight = BezierLine(two, 2, 0.7, false);
    ASSERT_EQ(straight.size(), 2u);
    EXPECT_DOUBLE_EQ(straight[1].y, 7);
    const WorldXY four[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const auto smooth = BezierLine(four, 4, 0.7, true);
    // The first vertex, nine points for each of the two inner vertices, and the last vertex: 20
    // points.
    ASSERT_EQ(smooth.size(), 1u + 2 * 9 + 1);
    EXPECT_DOUBLE_EQ(smooth.front().x, 0);
    EXPECT_DOUBLE_EQ(smooth.back().y, 10);
}

TEST(BandTest, IndexStaysWithinOneToSix) {
    // The range is cut into six equal bands: 50 of 100 is three bands up, so band 4. The top level
    // would start a seventh and is held at 6. An empty or reversed range and a level that is not a
    // number give 1.
    struct Case {
        double level, lo, hi;
        int16_t band;
    } cases[] = {{0, 0, 100, 1},   {100, 0, 100, 6}, {50, 0, 100, 4}, {-30, 0, 100, 1},
                 {250, 0, 100, 6}, {7, 7, 7, 1},     {5, 9, 3, 1},    {std::nan(""), 0, 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(BandOf(c.level, c.lo, c.hi), c.band) << c.level;
}

class ContourDrawingTest : public ViewTest {
protected:
    // One contour of surface 1 at 20 m through (100,100) (120,150) (100,200).
    void SetUp() override {
        ViewTest::SetUp();
        unsigned char* b = PuntaInizPol[0];
        TestaIsoT h{};
        h.quota = 20;
        h.numvert = 3;
        h.spessore = 2;
        // The header takes one record of SizeRecPol bytes and the vertices follow from the next
        // record, not from the end of the struct.
        std::memcpy(b, &h, sizeof h);
        const PuntoIsoT v[3] = {{100, 100}, {120, 150}, {100, 200}};
        std::memcpy(b + SizeRecPol, v, sizeof v);
        // Surfaces count from 0 here but lines from 1.
        Pol[0][1] = b;
        NumCurve[0] = 1;
        NumCurve[1] = 0;
        ScrittaIso[0][0].testo = "20";
        // The label's offset is in ground units from the first vertex, which puts it at (101,
        // 102).
        ScrittaIso[0][0].dx = 1;
        ScrittaIso[0][0].dy = 2;
        MinZ[0] = 0;
        MaxZ[0] = 40;
        VediSup[0] = 1, VediSup[1] = 0;
        SetPort(&rec);
    }
    PicturePort rec{Rect{0, 0, 900, 700}};
};

TEST_F(ContourDrawingTest, TracedGuideUnderTheSmoothedLineWithItsLabel) {
    okisoipse = OKBezier = 1;
    Grafisoipse();
    GrafBezier();
    const Picture& p = rec.Recorded();
    std::vector<std::string> ops;
    for (const Picture::Item& i : p.Items()) {
        const Picture::State& s = p.StateOf(i);
        if (i.op == Picture::Op::Poly)
            ops.push_back(std::string(s.pnPat == kGrayPat ? "grey" : "black") + " line " +
                          std::to_string(i.count));
        if (i.op == Picture::Op::Text)
            ops.push_back("label " + TextOf(p, i) + (s.text.face == kItalic ? " italic" : ""));
    }
    // The order is part of the check, as later items cover earlier ones. The smoothed line has 1 +
    // 5 + 1 points: its single inner vertex gives five.
    EXPECT_EQ(ops, (std::vector<std::string>{"grey line 3", "label 20 italic", "black line 7"}));
    const auto texts = ItemsOf(p, Picture::Op::Text);
    Point at{0, 0};
    realtovid2(101, 102, 20, at);
    EXPECT_EQ(texts[0]->From().h, at.h);
    EXPECT_EQ(texts[0]->From().v, at.v);
    // The italic face of the label must not leak into later text.
    EXPECT_EQ(GetTextState().face, 0);
}

TEST_F(ContourDrawingTest, ThicknessAndBands) {
    OKBezier = 0;
    okretini = 0;
    Grafisoipse();
    okretini = 1;
    Grafisoipse();
    const Picture& p = rec.Recorded();
    const auto polys = ItemsOf(p, Picture::Op::Poly);
    // One polygon for each of the two calls, first without and then with band patterns.
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(p.StateOf(*polys[0]).pnSize.h, 2);  // a major line
    EXPECT_EQ(p.StateOf(*polys[0]).pnPat, kBlackPat);
    EXPECT_EQ(p.StateOf(*polys[1]).pnSize.h, 3);
    // Level 20 is the middle of 0 to 40, so this is band 4.
    EXPECT_EQ(p.StateOf(*polys[1]).pnPat, SysPattern(retini[BandOf(20, 0, 40)]));
    EXPECT_EQ(GetPenState().pnSize.h, 1);
    // A line of one vertex is skipped; a minor line shows no label.
    reinterpret_cast<TestaIsoT*>(PuntaInizPol[0])->numvert = 1;
    // A fresh port, since the first one already holds the polygons recorded above.
    PicturePort none(Rect{0, 0, 900, 700});
    SetPort(&none);
    Grafisoipse();
    EXPECT_TRUE(ItemsOf(none.Recorded(), Picture::Op::Poly).empty());
    EXPECT_TRUE(ItemsOf(none.Recorded(), Picture::Op::Text).empty());
}

TEST_F(ContourDrawingTest, AxonometricContoursStandAtTheirLevel) {
    WindowCorrente = 3;
    // Window 3 uses slot 2 of the view arrays.
    scalavid[2] = 1;
    origtop[2] = 800;
    origleft[2] = 0;
    CoefRotV = 1;
    ScalaSezAlt = 2;
    Zrifsez = 10;
    OKBezier = 0;
    GrafIso(1);
    const Picture& p = rec.Recorded();
    const auto polys = ItemsOf(p, Picture::Op::Poly);
    ASSERT_EQ(polys.size(), 1u);
    // The level is 10 above the reference and heights are doubled, so the vertex rises by 20: 800
    // - 120 = 680.
    EXPECT_EQ(p.PointsOf(*polys[0])[0].v, 800 - (100 + 2 * (20 - 10)));
    // The current window is a global, put back for the tests that follow.
    WindowCorrente = 1;
}

}  // namespace
