/*
 * Drives the tool that adds survey points by clicking on the plan, and checks the triangulation it
 * leaves. Clicks and keys are queued first, then one call of FaiNuovopunto works through them
 * until a cancel, a full table or the end of the script. A point inside the mesh is joined to it
 * and takes interpolated elevations; one outside stays unjoined and copies the elevations of the
 * last point. Refusals are recognised by a beep together with unchanged tables, cancels by
 * unchanged tables and no beep.
 */
#include "views/new_point.h"

#include "terrain/geometry.h"
#include "terrain/model_edit.h"
#include "tests/views/edit_tools_fixture.h"

namespace {

using namespace platform;
using edit_fixture::EditToolTest;
using edit_fixture::Plane;
using survey_fixture::AllTables;

class NewPointTest : public EditToolTest {
protected:
    void SetUp() override {
        EditToolTest::SetUp();
        Lattice();
    }
};

TEST_F(NewPointTest, InsideATriangleThePointSplitsItWithThePlanesElevations) {
    // Inside the cell of points (1, 1) .. (2, 2), off its sides and diagonal.
    const double x = 200 + 6.5, y = 80 + 3.2;
    const int32_t n0 = numpunti, t0 = NumTriangoli, e0 = numsegm;
    Click(PixelAt(x, y), 1000);
    FaiNuovopunto(1);
    ASSERT_EQ(numpunti, n0 + 1);
    const puntotNew& p = *punto[numpunti];
    // PixelAt lands on a whole pixel, so the new point is compared with the world position of that
    // pixel and not with the x and y asked for.
    const puntotBase clicked = PlanPosition(PixelAt(x, y));
    EXPECT_DOUBLE_EQ(+p.x, +clicked.x);
    EXPECT_NEAR(+p.z[0], Plane(+p.x, +p.y), 1e-3);
    EXPECT_NEAR(+p.z[1], 50, 1e-4);
    // One triangle becomes three, a gain of two, and three new edges join the point to its
    // corners.
    EXPECT_EQ(NumTriangoli, t0 + 2);
    EXPECT_EQ(numsegm, e0 + 3);
    EXPECT_EQ(Planarity(), "");
    EXPECT_TRUE(Beeps().empty());
    EXPECT_EQ(aggdati, 1);
}

TEST_F(NewPointTest, OnASharedSideBothNeighboursAreSplit) {
    // On the side between points (1, 1) and (1, 2), which share y. A click
    // lands on a whole pixel: the side is moved under it.
    const int32_t a = At(1, 1), b = At(1, 2);
    const Point click = PixelAt((punto[a]->x + punto[b]->x) / 2, punto[a]->y);
    const puntotBase at = PlanPosition(click);
    // Both ends take the y of the clicked pixel, so the click falls exactly on the side. The mesh
    // must then be rebuilt, and the check that follows makes sure the side survived that.
    punto[a]->y = punto[b]->y = at.y;
    Triangoli();
    Changed();
    ASSERT_GE(EdgeOf(a, b), 0);
    const int32_t t0 = NumTriangoli, e0 = numsegm;
    Click(click, 1000);
    FaiNuovopunto(1);
    const int32_t n = numpunti;
    // The counts below equal those of a point inside a triangle: two triangles become four, and
    // one side gives way to two halves plus two edges to the opposite corners. Only these edge
    // checks tell the two cases apart.
    EXPECT_EQ(EdgeOf(a, b), -1);
    EXPECT_GE(EdgeOf(a, n), 0);
    EXPECT_GE(EdgeOf(n, b), 0);
    EXPECT_EQ(NumTriangoli, t0 + 2);
    EXPECT_EQ(numsegm, e0 + 3);
    EXPECT_EQ(Planarity(), "");
}

TEST_F(NewPointTest, OutsideThePointCopiesTheLastElevationsAndIsDrawn) {
    // Values unlike the rest of the lattice, so a copy can be recognised. The first click copies
    // them from point 25, the second from point 26.
    punto[numpunti]->z[0] = 7.5f;
    punto[numpunti]->z[1] = 3.25f;
    const int32_t t0 = NumTriangoli;
    const Point outside = PixelAt(170, 200);
    Click(outside, 1000);
    Click(PixelAt(165, 210), 1100);
    const Bitmap before = port.Pixels();
    FaiNuovopunto(1);
    ASSERT_EQ(numpunti, 27);
    for (int32_t n : {26, 27}) {
        EXPECT_EQ(+punto[n]->z[0], 7.5f);
        EXPECT_EQ(+punto[n]->z[1], 3.25f);
        EXPECT_EQ(+punto[n]->marker, MarkerCorrente);
        EXPECT_EQ(+punto[n]->colore, ColorCorrente);
    }
    // Points outside the mesh add no triangles.
    EXPECT_EQ(NumTriangoli, t0);
    // The markers were drawn at the clicks.
    EXPECT_FALSE(port.Pixels() == before);
    EXPECT_TRUE(headless::Dialogs().shown.empty());
    EXPECT_EQ(Planarity(), "");
}

TEST_F(NewPointTest, TheFirstPointOfAnEmptySurveyHasElevationsZero) {
    survey_fixture::ResetAll();
    view_fixture::ResetViews();
    // The resets also undo the plan window's set-up, so its window flag, shell port and current
    // port are set again before clicking.
    nowindow[kPlanWindow] = 0;
    ShellRecorder().ports[kPlanWindow] = &port;
    SetPort(&port);
    Click(PixelAt(200, 100), 1000);
    FaiNuovopunto(1);
    ASSERT_EQ(numpunti, 1);
    EXPECT_EQ(+punto[1]->z[0], 0.0f);
    EXPECT_EQ(+punto[1]->z[1], 0.0f);
}

TEST_F(NewPointTest, ADialogOpensOnEachPointOutsideWhenNotJustDrawn) {
    // One answer for each of the two points: with argument 0 the tool opens a dialog per point
    // outside the mesh.
    headless::Dialogs().Click(2);
    headless::Dialogs().Click(2);
    Click(PixelAt(170, 200), 1000);
    Click(PixelAt(165, 210), 1100);
    FaiNuovopunto(0);
    EXPECT_EQ(numpunti, 27);
    EXPECT_EQ(headless::Dialogs().shown.size(), 2u);
}

TEST_F(NewPointTest, CancelsAddNothing) {
    struct Case {
        const char* name;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"Z", [] { headless::Tracking().Key('Z', 0, 1000); }},
        {"Ctrl-z", [] { headless::Tracking().Key('z', cmdKey, 1000); }},
        {"a click outside the view", [] { Click(Point{450, 100}, 1000); }},
    };
    const auto before = AllTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cancel leaves the click after it in the script, so each case starts from an empty one.
        headless::Tracking().Reset();
        headless::System().Reset();
        c.script();
        // This click falls inside the mesh and would add a point if the tool went on, so unchanged
        // tables prove that the cancel ended it.
        Click(PixelAt(206, 83), 1100);  // never reached
        FaiNuovopunto(1);
        EXPECT_EQ(AllTables(), before);
        EXPECT_TRUE(Beeps().empty());
    }
}

TEST_F(NewPointTest, ARefusedPointBeepsAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        Point click;
    };
    // Point (2, 2) moved right under a click, within vic.
    const Point onPoint = Pixel(At(2, 2));
    const puntotBase under = PlanPosition(onPoint);
    // The click falls on a whole pixel, not exactly on the point, so the point is brought to
    // within 0.01 of the clicked position on each axis.
    punto[At(2, 2)]->x = under.x + 0.01;
    punto[At(2, 2)]->y = under.y - 0.01;
    Triangoli();
    Changed();
    const Case cases[] = {
        // On an existing point (within vic): no second point on one place.
        {"on a point", [] {}, onPoint},
        // Room for the point but not for its edges: the point is not counted.
        {"edge table full", [] { maxsegm = numsegm + 2; }, PixelAt(206.5, 83.2)},
        {"triangle list full", [] { MaxTriangoli = NumTriangoli + 1; }, PixelAt(206.5, 83.2)},
    };
    const int32_t maxEdges = maxsegm, maxTriangles = MaxTriangoli;
    const auto before = AllTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Tracking().Reset();
        headless::System().Reset();
        c.setUp();
        Click(c.click, 1000);
        FaiNuovopunto(1);
        EXPECT_EQ(AllTables(), before);
        EXPECT_EQ(Beeps(), std::vector<int16_t>{40});
        // The limits are restored after each case, so that the next one fails for its own reason
        // only.
        maxsegm = maxEdges;
        MaxTriangoli = maxTriangles;
    }
}

TEST_F(NewPointTest, AFullTableBeepsWithoutWaitingForAClick) {
    MaxPunti = numpunti;
    Click(PixelAt(170, 200), 1000);
    FaiNuovopunto(1);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{40});
    // One click queues two script entries, and both are still there: the table is checked before
    // the mouse is read.
    EXPECT_EQ(headless::Tracking().script.size(), 2u);  // the click not taken
    // One place left: the tool stops after it.
    headless::Tracking().Reset();
    headless::System().Reset();
    MaxPunti = numpunti + 1;
    Click(PixelAt(170, 200), 1000);
    Click(PixelAt(165, 210), 1100);
    FaiNuovopunto(1);
    // The first click fills the last place; the second adds nothing, and the tool beeps just once.
    EXPECT_EQ(numpunti, MaxPunti);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{40});
}

TEST_F(NewPointTest, RandomClicksKeepTheModelPlanar) {
    // The fixed seed repeats the same clicks on every run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> h(150, 420), v(80, 340);
    for (int k = 0; k < 60; ++k) Click(Point{int16_t(v(rng)), int16_t(h(rng))}, 1000 + 100 * uint32_t(k));
    FaiNuovopunto(1);
    // The lattice has 25 points, so more than 60 means that at least 36 of the 60 clicks were
    // accepted.
    EXPECT_GT(numpunti, 60);
    EXPECT_EQ(Planarity(), "");
    EXPECT_EQ(survey_fixture::EulerDefect(), 0);
}

}  // namespace
