/*
 * Checks the conversion between survey coordinates and window pixels, forwards and back, for the
 * plan, the section and the axonometric view, and the port and mouse helpers that go with it. The
 * tests write the shared view state directly (current window, scale, origin, orientation,
 * rotation), call the transform, and compare with pixels worked out by hand or with a plain rule.
 * Order matters where a quantity is derived: the rotation coefficients follow the angle only after
 * AggiustaAsso has run. The last tests put a drawing bracket around a second port and read a
 * scripted mouse, checking that neither leaves a trace on the caller's port or consumes more input
 * than the poll did.
 */
#include "views/transforms.h"

#include <cmath>
#include <random>
#include <vector>

#include "platform/headless/headless_events.h"
#include "platform/headless/headless_tracking.h"
#include "platform/tracking.h"
#include "tests/views/view_fixture.h"

using namespace platform;
using namespace view_fixture;

namespace {

class TransformsTest : public ViewTest {};

// The point starts at (-1, -1), so a transform that writes nothing shows up as that pair instead
// of a plausible zero. Point lists v before h in its braces.
Point Plan(double x, double y, double z = 0) {
    Point p{-1, -1};
    realtovid2(x, y, z, p);
    return p;
}

// The first corner of the sheet must land at the bottom left of the rectangle and the end corner
// at the top right, whichever axis runs upwards. One pixel of slack covers the rounding of each
// corner.
TEST_F(TransformsTest, SheetCornersFallOnTheSheetRectangleInBothOrientations) {
    for (uint8_t o : {0, 1}) {
        for (int16_t icons : {0, 36}) {
            SCOPED_TRACE(testing::Message() << "orientation " << int(o) << " icons " << icons);
            ResetViews(o);
            LarghIcone = icons;
            DeriveSheet(true);
            const Rect& r = rectgriglia[0];
            const Point origin = Plan(xfoglio[0], yfoglio[0]);
            const Point far = Plan(xfinefoglio[0], yfinefoglio[0]);
            EXPECT_NEAR(origin.h, r.left, 1);
            EXPECT_NEAR(origin.v, r.bottom, 1);
            EXPECT_NEAR(far.h, r.right, 1);
            EXPECT_NEAR(far.v, r.top, 1);
            // x runs up in orientation 0, right in orientation 1.
            const Point dx = Plan(xfoglio[0] + 10, yfoglio[0]);
            // Window v grows downwards, so a larger x must give a smaller v when x runs up the
            // sheet, and a larger h when it runs right.
            if (o == 0)
                EXPECT_LT(dx.v, origin.v);
            else
                EXPECT_GT(dx.h, origin.h);
        }
    }
}

// With scale 1 and origin 0 the pixel is the rounded coordinate itself. Truncation after adding a
// half is lopsided below zero: -3.7 becomes -3.2 and then -3, but -3.4 becomes -2.9 and then -2,
// whereas 3.4 becomes 3.9 and then 3.
TEST_F(TransformsTest, PixelsTruncateTowardZeroAfterAddingAHalf) {
    ResetViews(1);
    scalavid[0] = 1;
    origleft[0] = 0;
    origtop[0] = 0;
    struct Case {
        double x;
        int16_t h;
    } cases[] = {{-3.7, -3}, {-3.4, -2}, {3.7, 4}, {3.4, 3}, {-0.2, 0}};
    for (const Case& c : cases) EXPECT_EQ(Plan(c.x, 0).h, c.h) << c.x;
}

// The plain rule beside the converted one: trunc(t + 0.5), NaN to 0, beyond
// +-9e18 saturated to half the int64 range; random values of every size, the
// halves, the saturation edges and NaN.
TEST_F(TransformsTest, PixelRoundingMatchesTruncOfTheValuePlusAHalf) {
    auto plain = [](double t) -> int64_t {
        const double r = std::trunc(t + 0.5);
        // The negated comparison is true for NaN as well as for values at or below -9e18, and r !=
        // r then tells the two apart. Exactly 9e18 still goes through the cast, since only larger
        // values saturate. A cast from beyond the int64 range would be undefined, so the limits
        // have to come first.
        if (!(r > -9e18)) return r != r ? 0 : INT64_MIN / 2;
        if (r > 9e18) return INT64_MAX / 2;
        return int64_t(r);
    };
    ResetViews(1);
    scalavid[0] = 1;
    origleft[0] = 0;
    origtop[0] = 0;
    std::mt19937_64 rng(17);
    std::vector<double> values = {0.5,  -0.5, 1.5,  -1.5, 2.5,     -2.5,     -0.49999999999999994,
                                  9e18, -9e18, 9.000000000000001e18, -9.000000000000001e18, 1e300,
                                  -1e300, std::nan(""), 4503599627370495.5, -4503599627370495.5};
    for (int i = 0; i < 20000; ++i) {
        // The exponent runs from -10 to 119, so the values reach from small fractions to far past
        // the int64 range, which ends at 2 to the 63.
        const double magnitude = std::ldexp(1.0, int(rng() % 130) - 10);
        values.push_back((double(rng() % 2000001) / 1e6 - 1) * magnitude);
        // A floor plus a half puts the value exactly on a rounding boundary as long as the double
        // still has room for the half; for larger magnitudes the half is simply absorbed.
        values.push_back(std::floor(values.back()) + 0.5);
    }
    for (double t : values) {
        int64_t h = 0, v = 0;
        // In orientation 1 the second coordinate is subtracted to give v, so v is minus the
        // rounded value of -t and not the rounded value of t; the two differ for most fractions.
        // Half the int64 range can be negated without overflow, which the full minimum could not.
        ASSERT_TRUE(realtovid64(t, -t, 0, h, v));
        EXPECT_EQ(h, plain(t)) << t;
        EXPECT_EQ(v, -plain(-t)) << t;
    }
}

TEST_F(TransformsTest, SectionTransformIgnoresTheOrientation) {
    WindowCorrente = 2;
    scalavid[1] = 2;
    origleft[1] = 10;
    origtop[1] = 4;
    for (uint8_t o : {0, 1}) {
        orientcorrente = o;
        const Point p = Plan(30, 50);
        // The second coordinate gives h and the first gives v, which grows downwards here: 50 * 2
        // - 10 = 90 and 30 * 2 - 4 = 56, the same for both orientations.
        EXPECT_EQ(p.h, 100 - 10);
        EXPECT_EQ(p.v, 60 - 4);
    }
}

// The turn and the squash act on the distance from the centre (100, 200), after which the centre
// is added back. The height is exaggerated by ScalaSezAlt and raises the point, so it lowers v.
TEST_F(TransformsTest, AxonometricViewRotatesSquashesAndRaises) {
    WindowCorrente = 3;
    scalavid[2] = 1;
    origleft[2] = 0;
    origtop[2] = 1000;
    CentroXRot = 100;
    CentroYRot = 200;
    ScalaSezAlt = 10;
    Zrifsez = 5;
    // Unrotated, flat at the reference level: the plan rule about the centre.
    CoefRotV = 1;
    Point p = Plan(150, 260, 5);
    EXPECT_EQ(p.h, 260);
    EXPECT_EQ(p.v, 1000 - 150);
    // Squashed depth, then 2 m above the reference exaggerated 10 times.
    CoefRotV = 0.5;
    p = Plan(150, 260, 7);
    // The three parts are (150 - 100) * 0.5 = 25 for the squashed depth, (7 - 5) * 10 = 20 for the
    // height, and 100 for the centre.
    EXPECT_EQ(p.v, 1000 - (25 + 20 + 100));
    // A quarter turn about the centre.
    RotAng = PigMezzi;
    CoefRotV = 1;
    // Setting RotAng alone changes nothing in the transform; this call turns it into the four
    // rotation coefficients. The switch of orientation further down needs no second call, because
    // the angle stays the same.
    AggiustaAsso();
    p = Plan(150, 200, 5);  // 50 m along x from the centre
    EXPECT_EQ(p.h, 200 - 50);
    EXPECT_EQ(p.v, 1000 - 100);
    orientcorrente = 1;
    p = Plan(100, 250, 5);  // 50 m along y
    EXPECT_EQ(p.h, 100 - 50);
    EXPECT_EQ(p.v, 1000 - 200);
}

// The point goes in as v = 7, h = 9 and must come out so, which means the caller's value stands
// when the current window is none of the three views.
TEST_F(TransformsTest, OtherWindowsLeaveThePointUnchanged) {
    for (int16_t w : {0, 4, 5}) {
        WindowCorrente = w;
        Point p{7, 9};
        realtovid2(10, 10, 0, p);
        EXPECT_EQ(p.v, 7);
        EXPECT_EQ(p.h, 9);
    }
}

TEST_F(TransformsTest, PlanAndAxonometricRoundTripWithinAPixel) {
    std::mt19937 rng(3);
    // Survey coordinates are positive; negative products truncate toward zero
    // and may err by more than half a pixel.
    std::uniform_real_distribution<double> coord(0, 5000);
    for (uint8_t o : {0, 1}) {
        ResetViews(o);
        // At 3.7 pixels per metre the largest coordinate, 5000, spans 18500 pixels, which fits the
        // 16-bit fields of Point. PlaceSheet counts views from 0, while WindowCorrente and
        // vidToReal count from 1.
        scalavid[0] = scalavid[2] = 3.7;
        PlaceSheet(0);
        PlaceSheet(2);
        pagecorner[0] = pagecorner[2] = Point{40, 25};
        // The axonometric view unturned and unsquashed places like the plan.
        CoefRotV = 1;
        ScalaSezAlt = 0;
        for (int16_t view : {1, 3}) {
            WindowCorrente = view;
            for (int i = 0; i < 200; ++i) {
                puntotBase p;
                p.x = coord(rng);
                p.y = coord(rng);
                p.z[0] = p.z[1] = 0;
                Point q{0, 0};
                realtovid(1, p, q);
                // realtovid gives a position on the sheet, but vidToReal expects one in the
                // window, so the scroll corner is taken off here for vidToReal to add back.
                const Point window{int16_t(q.v - pagecorner[view - 1].v),
                                   int16_t(q.h - pagecorner[view - 1].h)};
                puntotBase back;
                vidToReal(view, window, back);
                // One pixel measures 1 / 3.7, about 0.27 m, and that is the error allowed.
                ASSERT_NEAR(back.x, p.x, 1 / scalavid[view - 1]) << int(o) << " view " << view;
                ASSERT_NEAR(back.y, p.y, 1 / scalavid[view - 1]);
            }
        }
    }
}

TEST_F(TransformsTest, SectionViewReadsBackTheSheetPositionUpwards) {
    // vidToReal of view 2 gives the horizontal position and an upward one.
    scalavid[1] = 2;
    origleft[1] = origtop[1] = 0;
    pagecorner[1] = Point{0, 0};
    puntotBase back;
    // The point is v = 30, h = 80: 80 / 2 = 40 becomes x, and -30 / 2 = -15 becomes y, because v
    // grows downwards.
    vidToReal(2, Point{30, 80}, back);
    EXPECT_DOUBLE_EQ(back.x, 40);
    EXPECT_DOUBLE_EQ(back.y, -15);
}

TEST_F(TransformsTest, AggiustaAssoClampsTheSquashAndSorts) {
    // Zero marks the axonometric window as open, so that the request to redraw it can be found in
    // the recorder at the end.
    nowindow[kAxonWindow] = 0;
    struct Case {
        double in, out;
    } cases[] = {{1.25, 1}, {-3, -1}, {0.5, 0.5}, {-1, -1}};
    for (const Case& c : cases) {
        CoefRotV = c.in;
        AggiustaAsso();
        // The squash is held between -1 and 1 and the global itself is rewritten, so 1.25 reads
        // back as 1 while the ends of the range pass unchanged.
        EXPECT_EQ(CoefRotV, c.out);
    }
    RotAng = 0.3;
    AggiustaAsso();
    EXPECT_DOUBLE_EQ(Rotxx, std::cos(0.3));
    EXPECT_DOUBLE_EQ(Rotxy, -std::sin(0.3));
    EXPECT_DOUBLE_EQ(Rotyx, std::sin(0.3));
    EXPECT_DOUBLE_EQ(Rotyy, std::cos(0.3));
    EXPECT_EQ(ViewServiceCalls().back(), "OrdinaTria");
    EXPECT_EQ(ShellRecorder().invalidated.back(), kAxonWindow);
}

// Two ports are given unusual settings, the dialog being current. SaveStato must switch to the
// plan, and RestoreStato must put back the plan's settings and then make the dialog current again.
TEST_F(TransformsTest, SaveAndRestoreLeaveBothPortsAsTheyWere) {
    RasterPort plan(60, 40), dialog(30, 30);
    ShellRecorder().ports[kPlanWindow] = &plan;
    SetPort(&plan);
    SetOrigin(5, 7);
    ClipRect(Rect{8, 6, 30, 50});
    PenSize(3, 2);
    PenMode(kPatXor);
    PenPat(kGrayPat);
    MoveTo(12, 13);
    const PenState pen = GetPenState();
    SetPort(&dialog);
    ForeColor(kRedColor);
    TextFont(4);
    TextSize(9);
    TextFace(kItalic);
    TextMode(kSrcXor);
    const TextState text = GetTextState();

    SaveRecord state;
    SaveStato(state);
    EXPECT_EQ(GetPort(), &plan);
    // These changes land on the plan port, which SaveStato has made current; each spoils a setting
    // that the checks below read back or that the dialog must not pick up.
    SetOrigin(0, 0);
    ClipRect(Rect{0, 0, 5, 5});
    PenNormal();
    ForeColor(kBlueColor);
    TextFont(0);
    RestoreStato(state);

    EXPECT_EQ(GetPort(), &dialog);
    EXPECT_TRUE(SameColour(GetForeColor(), StdColorRGB(kRedColor)));
    EXPECT_EQ(GetTextState(), text);
    // The getters read the current port, which is the dialog after the restore, so the plan has to
    // be selected before its origin, clip and pen can be compared.
    SetPort(&plan);
    EXPECT_EQ(GetOrigin().h, 5);
    EXPECT_EQ(GetOrigin().v, 7);
    const Rect clip = GetClip().Bounds();
    EXPECT_EQ(clip.top, 8);
    EXPECT_EQ(clip.right, 50);
    const PenState after = GetPenState();
    EXPECT_EQ(after.pnSize.h, pen.pnSize.h);
    EXPECT_EQ(after.pnSize.v, pen.pnSize.v);
    EXPECT_EQ(after.pnMode, pen.pnMode);
    EXPECT_EQ(after.pnPat, pen.pnPat);
    EXPECT_EQ(after.pnLoc.h, pen.pnLoc.h);
}

// Even without a plan window SaveStato has to select some port other than the caller's, so that
// drawing inside the bracket has somewhere to go. The rectangle covers the whole dialog, so a
// single stray pixel would spoil the comparison.
TEST_F(TransformsTest, WithThePlanClosedTheBracketDrawsNowhere) {
    nowindow[kPlanWindow] = 1;
    RasterPort dialog(20, 20);
    SetPort(&dialog);
    const Bitmap before = dialog.Pixels();
    SaveRecord state;
    SaveStato(state);
    EXPECT_NE(GetPort(), &dialog);
    PaintRect(Rect{0, 0, 20, 20});
    RestoreStato(state);
    EXPECT_EQ(GetPort(), &dialog);
    EXPECT_TRUE(dialog.Pixels() == before);
}

TEST_F(TransformsTest, MouseReadIsWhereThePollLeftItWithTheKeys) {
    RasterPort port(50, 50);
    // The port's top left corner lies at v = 100, h = 200 on the screen, so the polled position
    // (130, 210) reads as (30, 10) in the port.
    port.SetGlobalTopLeft(Point{100, 200});
    SetPort(&port);
    auto& tracking = platform::headless::Tracking();
    struct Case {
        uint16_t modifiers;
        uint8_t option, command, shift;
    } cases[] = {
        {0, 0, 0, 0}, {0x100, 0, 1, 0}, {0x200, 0, 0, 1}, {0x800, 1, 0, 0}, {0xB00, 1, 1, 1}};
    for (const Case& c : cases) {
        tracking.Reset();
        tracking.mouse.down = true;
        tracking.script.push_back({platform::nullEvent, Point16{130, 210}, c.modifiers, 0, 0});
        // The second event lies at another position and stays queued: if the read took an event of
        // its own, the script would be empty and the point would be (31, 12).
        tracking.script.push_back({platform::nullEvent, Point16{131, 212}, c.modifiers, 0, 0});
        EXPECT_TRUE(platform::Tracking().Poll().down);
        Point pt{0, 0};
        // The flags start at 9, so a flag that is left unwritten differs from both 0 and 1.
        uint8_t option = 9, command = 9, shift = 9;
        GetMouseQD3D(pt, option, command, shift);
        EXPECT_EQ(tracking.script.size(), 1u);  // read as the poll left it
        EXPECT_EQ(pt.v, 30);
        EXPECT_EQ(pt.h, 10);
        EXPECT_EQ(option, c.option);
        EXPECT_EQ(command, c.command);
        EXPECT_EQ(shift, c.shift);
    }
    tracking.Reset();
}

}  // namespace
