/*
 * Checks how slope triangles are drawn: the geometry of the hatch lines, the shading, the depth
 * order and what reaches the port. Geometry is tested on the segments returned for one triangle;
 * drawing is tested by recording a picture and looking at its polygons, lines and texts along with
 * the pen state each was drawn in. The tests share global tables of points and triangles and
 * global display switches, which they set before each drawing. Depth order depends on the rotation
 * coefficients and the orientation, so these must be in place before the sort, which also marks
 * the side each triangle shows.
 */
#include "views/triangle_drawing.h"

#include <cstring>
#include <random>

#include "tests/views/view_fixture.h"

using namespace platform;
using namespace view_fixture;
using survey_fixture::AddPoint;

namespace {

class TriangleDrawingTest : public ViewTest {
protected:
    static void Triangle(int32_t a, int32_t b, int32_t c, int16_t cls = 1) { AddTriangle(a, b, c, cls); }
    // (0,0), (10,0), (0,10) and (10,10): two triangles sharing the diagonal.
    void TwoTriangles() {
        AddPoint(0, 0), AddPoint(10, 0), AddPoint(0, 10), AddPoint(10, 10);
        Triangle(1, 2, 3);
        Triangle(2, 4, 3);
    }
    // Each cross product tells on which side of a side the point lies. Accepting all three
    // non-negative or all three non-positive makes the test work for corners listed in either
    // direction. The margin e admits hatch ends, which lie on the sides and may fall just outside
    // by rounding.
    static bool Inside(const TriangoloT& t, double x, double y) {
        const puntotNew &a = *punto[t.v[0]], &b = *punto[t.v[1]], &c = *punto[t.v[2]];
        auto cross = [](double ax, double ay, double bx, double by, double px, double py) {
            return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        };
        const double d1 = cross(a.x, a.y, b.x, b.y, x, y), d2 = cross(b.x, b.y, c.x, c.y, x, y),
                     d3 = cross(c.x, c.y, a.x, a.y, x, y), e = 1e-9;
        return (d1 >= -e && d2 >= -e && d3 >= -e) || (d1 <= e && d2 <= e && d3 <= e);
    }
};

TEST_F(TriangleDrawingTest, HatchOfAKnownTriangle) {
    TwoTriangles();
    // 0.1 cm on the paper at 1:1000 is 1 m: lines y = 0 .. 9 across the first triangle.
    const auto segments = HatchSegments(1, 0, 1, 0.1, 0);
    // The line y = 10 would touch only the corner, so ten lines remain. The one at y = k is 10 - k
    // long, for instance 7 m at y = 3. The absolute value is taken because a segment may run
    // either way.
    ASSERT_EQ(segments.size(), 10u);
    for (size_t k = 0; k < segments.size(); ++k) {
        const HatchSegment& s = segments[k];
        EXPECT_NEAR(s.y0, double(k), 1e-9);
        EXPECT_NEAR(s.y1, double(k), 1e-9);
        EXPECT_NEAR(std::fabs(s.x1 - s.x0), 10.0 - k, 1e-9);
    }
}

TEST_F(TriangleDrawingTest, HatchSegmentsStayInsideTheTriangle) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> c(0, 100), angle(0, 6.3);
    for (int i = 0; i < 60; ++i) {
        // Emptying the tables in each round makes the new triangle number 1 again, which is record
        // 0 of Triangolo.
        survey_fixture::ResetAll();
        ResetViews();
        AddPoint(c(rng), c(rng), 1, 2), AddPoint(c(rng), c(rng), 3, 4),
            AddPoint(c(rng), c(rng), 5, 6);
        Triangle(1, 2, 3);
        const auto segments = HatchSegments(1, 0, 1, 0.5, angle(rng));
        for (const HatchSegment& s : segments) {
            ASSERT_TRUE(Inside(Triangolo[0], s.x0, s.y0)) << i;
            ASSERT_TRUE(Inside(Triangolo[0], s.x1, s.y1)) << i;
        }
    }
}

// The lines must be placed on a grid common to the whole plan and not start from each triangle, or
// the hatching would break at the shared side.
TEST_F(TriangleDrawingTest, HatchLinesRunOnAcrossASharedSide) {
    TwoTriangles();
    const double angle = 0.4;
    const auto a = HatchSegments(1, 0, 1, 0.13, angle), b = HatchSegments(1, 0, 2, 0.13, angle);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // Every end of the first on the diagonal x + y = 10 is an end of the second.
    int shared = 0;
    for (const HatchSegment& s : a)
        for (auto [x, y] : {std::pair{s.x0, s.y0}, std::pair{s.x1, s.y1}}) {
            // Ends on the outer sides have no partner in the other triangle, so only those on the
            // diagonal are looked up.
            if (std::fabs(x + y - 10) > 1e-9) continue;
            bool found = false;
            for (const HatchSegment& t : b)
                found |= (std::hypot(t.x0 - x, t.y0 - y) < 1e-9 ||
                          std::hypot(t.x1 - x, t.y1 - y) < 1e-9);
            EXPECT_TRUE(found) << x << "," << y;
            ++shared;
        }
    // Without a minimum count the test would pass even if no end had met the diagonal and nothing
    // had been compared.
    EXPECT_GT(shared, 3);
}

TEST_F(TriangleDrawingTest, ZeroOrBadSpacingStillEnds) {
    TwoTriangles();
    // Never closer than a pixel: 10 m at 2.83 pixels per metre.
    const auto zero = HatchSegments(1, 0, 1, 0, 0);
    // Ten metres at 2.83 pixels per metre are 28.3 pixels, so at most 29 lines fit. A negative
    // spacing must give the same count as zero, and an angle that is not a number gives no lines
    // at all, so the loop over the lines ends in every case here.
    EXPECT_LE(zero.size(), size_t(10 * scalavid[0]) + 1);
    EXPECT_GT(zero.size(), 20u);
    EXPECT_EQ(HatchSegments(1, 0, 1, -1, 0).size(), zero.size());
    EXPECT_TRUE(HatchSegments(1, 0, 1, 0.1, std::nan("")).empty());
    EXPECT_TRUE(HatchSegments(1, 0, 9, 0.1, 0).empty());  // no such triangle
}

TEST_F(TriangleDrawingTest, HatchingByClassAndCrossHatch) {
    TwoTriangles();
    SetSwitches(0);
    OKPendenze = OKPendTratteggio = 1;
    RetiniPend = 1;
    VediSup[0] = 1, VediSup[1] = 0;
    Triangolo[0].classe[1] = 0;  // stays white
    // Class 6 takes its spacing and angle from Pendtria[5]: the table starts at class 1, and class
    // 0 has no entry.
    Triangolo[1].classe[1] = 6;
    Pendtria[5].passo = 0.1;
    Pendtria[5].angolo = 0.3;
    for (uint8_t cross : {0, 1}) {
        CrossHatch = cross;
        PicturePort rec(Rect{0, 0, 900, 700});
        SetPort(&rec);
        GrafTriangoli(kPlanWindow);
        const Picture& p = rec.Recorded();
        int polys = 0;
        for (auto* i : ItemsOf(p, Picture::Op::Poly)) {
            ++polys;
            // Both triangles are first filled with white, including the one that gets hatched, so
            // the polygon count stays at two with or without cross hatching.
            EXPECT_EQ(p.StateOf(*i).pnPat, kWhitePat);
        }
        EXPECT_EQ(polys, 2);
        // Directions of the hatch lines: one family, or two at right angles.
        std::vector<double> dirs;
        for (auto* l : ItemsOf(p, Picture::Op::Line)) {
            // Recorded ends are whole pixels, so short strokes give a poor direction. From 8
            // pixels on, an error of one pixel turns the line by about 0.125 radians, which is
            // still inside the limit of 0.2 used below.
            if (std::hypot(l->To().v - l->From().v, l->To().h - l->From().h) < 8) continue;
            const double d = std::atan2(l->To().v - l->From().v, l->To().h - l->From().h);
            bool known = false;
            // The sine of the difference is near zero for equal and for opposite directions, so a
            // line drawn backwards counts in the same family.
            for (double e : dirs) known |= std::fabs(std::sin(d - e)) < 0.2;
            if (!known) dirs.push_back(d);
        }
        ASSERT_EQ(dirs.size(), cross ? 2u : 1u);
        if (cross) {
            EXPECT_NEAR(std::fabs(std::cos(dirs[0] - dirs[1])), 0, 0.1);
        }
    }
    // The class-0 triangle alone: painted white, no lines.
    Triangolo[1].classe[1] = 0;
    PicturePort rec(Rect{0, 0, 900, 700});
    SetPort(&rec);
    // CrossHatch is still 1 from the last pass of the loop, and yet class 0 must give no line.
    GrafTriangoli(kPlanWindow);
    EXPECT_TRUE(ItemsOf(rec.Recorded(), Picture::Op::Line).empty());
}

// The brightness of the colour given does not count, only its hue: the half-bright grey comes out
// full white on flat ground. Brightness then falls in proportion to the angle, reaching zero at
// PigMezzi, so red at a quarter of that angle keeps 0.75 of 65535.
TEST_F(TriangleDrawingTest, ShadeValueFallsWithTheSlope) {
    const RGBColor grey{0x8000, 0x8000, 0x8000}, red{0xFFFF, 0, 0};
    EXPECT_EQ(SlopeShade(grey, 0).red, 0xFFFF);  // flat: full brightness
    EXPECT_EQ(SlopeShade(grey, PigMezzi).red, 0);
    EXPECT_NEAR(SlopeShade(grey, PigMezzi / 2).green, 0x8000, 2);
    const RGBColor r = SlopeShade(red, PigMezzi / 4);
    EXPECT_NEAR(r.red, 0.75 * 65535, 2);
    EXPECT_EQ(r.green, 0);
    EXPECT_EQ(r.blue, 0);
}

TEST_F(TriangleDrawingTest, DepthKeysFollowTheOrientation) {
    struct Case {
        uint8_t orientation;
        double angle, key;
    } cases[] = {{0, 0, 3}, {1, 0, 7}, {0, PigMezzi, 7}, {1, PigMezzi, 3}};
    for (const Case& c : cases) {
        orientcorrente = c.orientation;
        RotAng = c.angle;
        AggiustaAsso();
        // Unturned, the key is x in orientation 0 and y in orientation 1, and a quarter turn swaps
        // them. The small margin is needed because the cosine of a quarter turn is not exactly
        // zero in a double.
        EXPECT_NEAR(DepthKey(3, 7), c.key, 1e-12) << int(c.orientation) << " " << c.angle;
    }
}

// The stable sort gives the order of the insertion rule: each triangle goes
// before the first earlier one with a strictly lower key.
TEST_F(TriangleDrawingTest, OrdinaTriaMatchesTheInsertionRule) {
    std::mt19937 rng(9);
    // Only seven values per axis are used, so many centroids coincide in the key and the order of
    // ties is really put to the test.
    std::uniform_int_distribution<int> grid(0, 6);
    for (uint8_t o : {0, 1}) {
        survey_fixture::ResetAll();
        ResetViews(o);
        for (int i = 0; i < 40; ++i) AddPoint(grid(rng) * 10.0, grid(rng) * 10.0, float(grid(rng)));
        for (int i = 0; i < 300; ++i) {
            std::uniform_int_distribution<int> pt(1, numpunti);
            Triangle(pt(rng), pt(rng), pt(rng));
            Triangolo[i].classe[0] = int16_t(i);  // identity, to see the order
        }
        RotAng = o ? 0.7 : 0;  // ties among equal keys
        // The coefficients are written by hand because AggiustaAsso would also ask for the sort,
        // and the copy taken next must still hold the records in their first order.
        Rotxx = std::cos(RotAng), Rotxy = -std::sin(RotAng), Rotyx = -Rotxy, Rotyy = Rotxx;
        std::vector<TriangoloT> plain(Triangolo, Triangolo + NumTriangoli);
        OrdinaTria();
        std::vector<TriangoloT> sorted(Triangolo, Triangolo + NumTriangoli);
        // The plain rule on the same records.
        std::copy(plain.begin(), plain.end(), Triangolo);
        for (int32_t t = 0; t < NumTriangoli; ++t) {
            // The sort also fills the key and the facing marks in each record. The copy needs the
            // same values, since whole records are compared byte by byte at the end.
            Triangolo[t].lavoro = DepthKey(Triangolo[t].xc, Triangolo[t].yc);
            vedicomeTria(t);
        }
        plain.assign(Triangolo, Triangolo + NumTriangoli);
        for (size_t i = 1; i < plain.size(); ++i) {
            size_t j = 0;
            while (j < i && !(plain[j].lavoro < plain[i].lavoro)) ++j;
            // Keys run from high to low. With keys 5, 3, 5 the last record passes the first 5,
            // which is not lower, stops at the 3 and moves in before it: 5, 5, 3, with the two
            // fives in their old order.
            const TriangoloT moving = plain[i];
            for (size_t k = i; k > j; --k) plain[k] = plain[k - 1];
            plain[j] = moving;
        }
        EXPECT_EQ(std::memcmp(plain.data(), sorted.data(), sorted.size() * sizeof(TriangoloT)), 0);
        // Equal keys kept their order.
        for (size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i].lavoro == sorted[i - 1].lavoro) {
                EXPECT_LT(sorted[i - 1].classe[0], sorted[i].classe[0]);
            }
    }
}

TEST_F(TriangleDrawingTest, SeenFromBelowTheTrianglesTurnDarkGreyInTheAxonometricViewOnly) {
    TwoTriangles();
    SetSwitches(0);
    OKPendenze = OKPendTratteggio = 1;
    RetiniPend = 1;
    scalavid[2] = 3;
    for (double coef : {0.5, -0.5}) {
        CoefRotV = coef;
        // The facing marks are set during the sort, so it has to run again after the sign of
        // CoefRotV changes and before anything is drawn.
        OrdinaTria();
        for (int32_t t = 0; t < NumTriangoli; ++t) {
            EXPECT_EQ(Triangolo[t].facing[0], coef > 0 ? 1 : 0);
            EXPECT_EQ(Triangolo[t].facing[1], coef > 0 ? 1 : 0);
        }
        for (int16_t w : {1, 3}) {
            PicturePort rec(Rect{-2000, -2000, 2000, 2000});
            SetPort(&rec);
            // The window is given both as the global and as the argument, so that transform and
            // drawing agree on the view.
            WindowCorrente = w;
            GrafTriangoli(w);
            int dark = 0;
            for (auto* i : ItemsOf(rec.Recorded(), Picture::Op::Poly))
                dark += rec.Recorded().StateOf(*i).pnPat == kDkGrayPat;
            // Dark grey needs both conditions, the third window and a negative squash; the plan
            // ignores the marks even though they are 0.
            EXPECT_EQ(dark, w == 3 && coef < 0 ? 2 : 0) << "window " << w << " coef " << coef;
        }
        WindowCorrente = 1;
    }
}

TEST_F(TriangleDrawingTest, NumbersStartAtZeroAndSurfaceTwoComesFirst) {
    TwoTriangles();
    SetSwitches(0);
    OKPendenze = OKPendTratteggio = OKSpigPend = 1;
    RetiniPend = 0;
    VediSup[0] = VediSup[1] = 1;
    PicturePort rec(Rect{0, 0, 900, 700});
    SetPort(&rec);
    GrafTriangoli(kPlanWindow);
    GrafNumTria();
    const Picture& p = rec.Recorded();
    const auto frames = ItemsOf(p, Picture::Op::Poly);
    std::vector<bool> green;
    for (auto* f : frames)
        if (f->verb == kFrame)
            green.push_back(SameColour(p.StateOf(*f).fore, StdColorRGB(kGreenColor)));
    // Both surfaces are shown, so each of the two triangles is framed twice; the green pair must
    // come first, since later outlines cover earlier ones.
    EXPECT_EQ(green, (std::vector<bool>{true, true, false, false}));
    const auto texts = ItemsOf(p, Picture::Op::Text);
    // The numbers are written once per triangle and not once per surface, and triangle 1 is
    // labelled 0.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(TextOf(p, *texts[0]), "0");
    EXPECT_EQ(TextOf(p, *texts[1]), "1");
}

}  // namespace
