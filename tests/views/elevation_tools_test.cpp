/*
 * Checks the tools that change the height or position of points: the cut-and-fill movement inside
 * a polygon, the drawing of that polygon, and the live drags of selected points. Each test starts
 * from a triangulated 5 x 5 lattice. Mouse events and dialog answers are queued first and the tool
 * then runs through them, so the script must come before the call. Results are read from the
 * global tables, the undo index, the beeps and the recorded view calls, and the last tests compare
 * the pixels of a drag's preview with a full drawing.
 */
#include "views/elevation_tools.h"

#include <algorithm>
#include <random>

#include "params/elevation_dialogs.h"
#include "platform/text_encoding.h"
#include "terrain/contours.h"
#include "terrain/geometry.h"
#include "terrain/triangulation.h"
#include "tests/views/edit_tools_fixture.h"

namespace {

using namespace platform;
using edit_fixture::EditToolTest;
using edit_fixture::Plane;
using survey_fixture::AllTables;

class ElevationToolsTest : public EditToolTest {
protected:
    // The base fixture empties the scripted input and sets the port before the 25 points are added
    // and triangulated.
    void SetUp() override {
        EditToolTest::SetUp();
        Lattice();
    }
    // The polygon of points given as the cut-and-fill tool leaves it.
    static void SetPolygon(std::initializer_list<int32_t> points) {
        // PolMuoviZ counts from 0 and the coordinate arrays from 1. The increment inside the first
        // assignment makes one counter serve both: the first point goes to PolMuoviZ[0], xpolc[1]
        // and ypolc[1].
        PuntiPolc = 0;
        for (int32_t p : points) {
            PolMuoviZ[PuntiPolc++] = p;
            xpolc[PuntiPolc] = punto[p]->x;
            ypolc[PuntiPolc] = punto[p]->y;
        }
        // The first vertex is repeated after the last to close the ring; PuntiPolc does not count
        // this entry.
        PolMuoviZ[PuntiPolc] = PolMuoviZ[0];
        // Marks the polygon as one made for cut and fill, without which the repeated movement is
        // refused.
        PolMuoviZValido = 1;
    }
    // The nine points of the square from (1, 1) to (3, 3). Those on its border count as inside.
    static bool Inner(int i, int j) { return i >= 1 && i <= 3 && j >= 1 && j <= 3; }
};

TEST_F(ElevationToolsTest, EachModeAndOrientationMovesThePointsInsideThePolygon) {
    struct Case {
        const char* name;
        uint8_t mode;
        float dZ;
        double slope;
        uint8_t orientation;
        // The expected surface 1 of inner point (i, j): x = 180 + 20 j, y = 60 + 20 i.
        std::function<double(int i, int j)> expected;
    };
    // The height at lattice point (1, 1), the first vertex of the polygon: 100 + 20 + 4 = 124.
    const double zFirst = Plane(200, 80);
    // Relative mode brings all nine points to 125. With a slope of 10 % the height grows by 2 for
    // each 20 m, so in orientation 0 columns 1, 2 and 3 get 5, 7 and 9. Mode 3 ignores the dZ of
    // 9, and with slope 0 the points stay where they are.
    const Case cases[] = {
        {"absolute", 0, 5, 0, 0, [](int, int) { return 5.0; }},
        {"relative to the first vertex", 1, 1, 0, 0, [&](int, int) { return zFirst + 1; }},
        {"parallel", 2, 2, 0, 0, [](int i, int j) { return Plane(180 + 20 * j, 60 + 20 * i) + 2.0; }},
        {"slope only, none", 3, 9, 0, 0, [](int i, int j) { return Plane(180 + 20 * j, 60 + 20 * i); }},
        // 10 % along x (orientation 0) or along y (orientation 1) from the first vertex.
        {"absolute with slope, orientation 0", 0, 5, 10, 0, [](int, int j) { return 5 + 0.1 * 20 * (j - 1); }},
        {"absolute with slope, orientation 1", 0, 5, 10, 1, [](int i, int) { return 5 + 0.1 * 20 * (i - 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs the untouched lattice, as the one before has moved its heights.
        TearDown();
        SetUp();
        orientcorrente = c.orientation;
        // The order matters: the first vertex is the reference for the relative mode and the
        // origin of the slopes.
        SetPolygon({At(1, 1), At(1, 3), At(3, 3), At(3, 1)});
        MovimentoZ = MovimentoZT{1, c.mode, c.dZ, c.slope, 0};
        const int16_t undoBefore = indexUndo;
        TMuoviZPunti tool;
        tool.ScavoRiporto();
        // Nine points move, but it must be a single step for the user to undo.
        EXPECT_EQ(indexUndo - undoBefore, 1);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                const puntotNew& p = *punto[At(i, j)];
                // Points outside the polygon must still lie on the original plane.
                const double want = Inner(i, j) ? c.expected(i, j) : Plane(p.x, p.y);
                // The unary plus hands the macro a value instead of a reference to the field.
                EXPECT_NEAR(+p.z[0], want, 1e-4) << i << " " << j;
                EXPECT_EQ(+p.z[1], 50.0f);
            }
        EXPECT_EQ(Planarity(), "");
    }
}

TEST_F(ElevationToolsTest, SurfaceTwoAndAnUnknownSurface) {
    SetPolygon({At(1, 1), At(1, 3), At(3, 3)});
    MovimentoZ = MovimentoZT{2, 0, 7, 0, 0};
    TMuoviZPunti tool;
    tool.ScavoRiporto();
    // Point (1, 2) lies on the side between the first two vertices, so this also shows that the
    // border is moved. Surface 1 there keeps its 126.
    EXPECT_EQ(+punto[At(1, 2)]->z[1], 7.0f);
    EXPECT_EQ(+punto[At(1, 2)]->z[0], Plane(220, 80));
    const auto before = AllTables();
    const int16_t undoBefore = indexUndo;
    // There are two surfaces. For a third the tool must return before it records an undo step or
    // touches a table.
    MovimentoZ.which = 3;
    tool.ScavoRiporto();
    EXPECT_EQ(AllTables(), before);
    EXPECT_EQ(indexUndo, undoBefore);
}

TEST_F(ElevationToolsTest, APolygonAcrossTrianglesIsCutIntoTheModel) {
    // Corners in the middle of cells' diagonals: its sides cross edges.
    SetPolygon({At(0, 0), At(1, 3), At(4, 4), At(3, 1)});
    MovimentoZ = MovimentoZT{1, 2, 1, 0, 0};
    const int32_t before = numpunti;
    const auto tables = AllTables();
    TMuoviZPunti tool;
    tool.ScavoRiporto();
    const auto after = AllTables();
    // One undo has to take back both the crossing points added to the model and the new heights,
    // and one redo has to bring both back.
    ASSERT_TRUE(GetUndo());
    EXPECT_EQ(AllTables(), tables);
    ASSERT_TRUE(GetRedo());
    EXPECT_EQ(AllTables(), after);
    EXPECT_GT(numpunti, before);  // crossing points added
    EXPECT_GT(PuntiPolc, 4);      // and put into the polygon
    EXPECT_EQ(Planarity(), "");
    EXPECT_EQ(survey_fixture::EulerDefect(), 0);
}

TEST_F(ElevationToolsTest, ThePolygonToolSnapsCancelsAndMakesFreeVertices) {
    struct Case {
        const char* name;
        std::function<void(ElevationToolsTest&)> script;
        int16_t vertices;
        std::vector<int16_t> beeps;
        size_t dialogs;
        int32_t newPoints;
    };
    // Each case lists the expected vertices, beeps, dialogs and added points. Its script queues
    // the clicks before the tool starts.
    const Case cases[] = {
        {"four snapped vertices, closed by a double click",
         [](ElevationToolsTest& f) {
             Click(f.Pixel(At(1, 1)), 1000), Click(f.Pixel(At(1, 3)), 1100), Click(f.Pixel(At(3, 3)), 1200);
             // The earlier clicks are 100 ticks apart. The last press comes 3 ticks after the
             // release before it, so it counts as a double click, closes the polygon and adds no
             // fifth vertex.
             Click(f.Pixel(At(3, 1)), 1300), Click(f.Pixel(At(3, 1)), 1305);
         },
         4, {}, 1, 0},
        {"a click on no point is ignored",
         [](ElevationToolsTest& f) {
             // (209, 87) lies more than 11 m, or some 32 pixels, from the nearest lattice point,
             // too far to snap. It costs a beep but the polygon goes on.
             Click(f.Pixel(At(1, 1)), 1000), Click(PixelAt(209, 87), 1100), Click(f.Pixel(At(1, 3)), 1200);
             Click(f.Pixel(At(3, 3)), 1300), Click(f.Pixel(At(3, 3)), 1305);
         },
         3, {30}, 1, 0},
        {"an Option vertex in a triangle becomes a point",
         [](ElevationToolsTest& f) {
             // The Option click falls inside the cell from (240, 100) to (260, 120), so a new
             // point can be put into the model there.
             Click(f.Pixel(At(1, 1)), 1000), Click(PixelAt(246.5, 103.2), 1100, optionKey);
             Click(f.Pixel(At(3, 1)), 1200), Click(f.Pixel(At(3, 1)), 1205);
         },
         3, {}, 1, 1},
        {"an Option vertex outside the model closes the polygon",
         [](ElevationToolsTest& f) {
             // The lattice starts at x = 180, so the Option click at 170 is in no triangle. The
             // two vertices taken so far stay and the dialog still opens.
             Click(f.Pixel(At(1, 1)), 1000), Click(f.Pixel(At(1, 3)), 1100);
             Click(PixelAt(170, 200), 1200, optionKey);
         },
         2, {40}, 1, 0},
        {"Z cancels", [](ElevationToolsTest& f) {
             // Cancelling leaves the two vertices in the arrays; what tells it from closing is
             // that no dialog appears.
             Click(f.Pixel(At(1, 1)), 1000), Click(f.Pixel(At(1, 3)), 1100);
             headless::Tracking().Key('Z', 0, 1200);
         },
         2, {30}, 0, 0},
        {"no vertex: the first, free, outside the model",
         [](ElevationToolsTest&) { Click(PixelAt(170, 200), 1000, optionKey); }, 0, {40, 30}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // With the movement cancelled, a change in the number of points can only come from drawing
        // the polygon.
        headless::Dialogs().Click(2);  // the movement dialog cancelled
        c.script(*this);
        const int32_t before = numpunti;
        MuoviZpunti();
        EXPECT_EQ(PuntiPolc, c.vertices);
        EXPECT_EQ(Beeps(), c.beeps);
        EXPECT_EQ(headless::Dialogs().shown.size(), c.dialogs);
        EXPECT_EQ(numpunti - before, c.newPoints);
        // The coordinate arrays must agree with the points behind the vertices, for a newly made
        // point too, since both describe the same polygon.
        for (int16_t i = 0; i < PuntiPolc; ++i) {
            EXPECT_DOUBLE_EQ(xpolc[i + 1], +punto[PolMuoviZ[i]]->x) << i;
            EXPECT_DOUBLE_EQ(ypolc[i + 1], +punto[PolMuoviZ[i]]->y) << i;
        }
        EXPECT_EQ(Planarity(), "");
    }
}

TEST_F(ElevationToolsTest, TheMovementAgainNeedsACutAndFillPolygon) {
    // After the calculation polygon the polygon is not a cut-and-fill one.
    PuntiPolc = 3;
    // The count of vertices alone would look usable; it is this flag that makes the tool refuse.
    PolMuoviZValido = 0;
    const auto before = AllTables();
    MuoviZprecedente();
    EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
    EXPECT_TRUE(headless::Dialogs().shown.empty());
    EXPECT_EQ(AllTables(), before);
    // Its points gone since (a deletion renumbered them): refused too.
    SetPolygon({At(1, 1), At(1, 3), numpunti + 5});
    // Empties the list of beeps, so the next check sees those of one call only.
    headless::System().Reset();
    MuoviZprecedente();
    EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
    // A sound one: the dialog and the movement.
    headless::System().Reset();
    SetPolygon({At(1, 1), At(1, 3), At(3, 3)});
    MovimentoZ = MovimentoZT{1, 0, 4, 0, 0};
    headless::Dialogs().Click(1);
    MuoviZprecedente();
    EXPECT_TRUE(Beeps().empty());
    // Mode 0 sets the height itself, so the point ends at 4 whatever it was before.
    EXPECT_EQ(+punto[At(1, 2)]->z[0], 4.0f);
}

// Compares the tool's own list of inside points with a test of every point in turn. Random
// vertices give crossed polygons and repeated corners as well, where a shortcut is most likely to
// differ.
TEST_F(ElevationToolsTest, ThePointListIsThePlainScansOnRandomPolygons) {
    // A fixed seed, so a failing run can be repeated.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> pick(1, numpunti);
    for (int run = 0; run < 50; ++run) {
        PuntiPolc = 0;
        // Between 3 and 8 vertices.
        const int n = 3 + run % 6;
        for (int k = 0; k < n; ++k) {
            PolMuoviZ[PuntiPolc++] = pick(rng);
            xpolc[PuntiPolc] = punto[PolMuoviZ[PuntiPolc - 1]]->x;
            ypolc[PuntiPolc] = punto[PolMuoviZ[PuntiPolc - 1]]->y;
        }
        PolMuoviZ[PuntiPolc] = PolMuoviZ[0];
        // Filled in rising point order, so the comparison below also fixes the order of the tool's
        // list.
        std::vector<int32_t> plain;
        for (int32_t p = 1; p <= numpunti; ++p)
            if (InternoPolMuovi(p)) plain.push_back(p);
        TMuoviZPunti tool;
        tool.ListaintMuovi();
        EXPECT_EQ(std::vector<int32_t>(PuntoInt, PuntoInt + NumPuntiInt), plain) << run;
    }
}

// ---- Live drags ----

TEST_F(ElevationToolsTest, OnlyAPointSelectionIsDragged) {
    const auto before = AllTables();
    for (uint8_t kind : {1, 2, 3, 4}) {
        SCOPED_TRACE(int(kind));
        headless::System().Reset();
        headless::Tracking().Reset();
        // The fifth field is the kind of thing selected. 0 is a point; the kinds tried here are
        // others.
        puntoSel = SelezioneT{1, 0, 0, 0, kind, 3, 1};
        // A full drag is queued, so a tool that failed to refuse would have a movement to carry
        // out.
        DragScript(Pixel(3), PixelAt(230, 100), 1000);
        SpostaPunti();
        SpostaZpunti();
        // One beep from each of the two tools.
        EXPECT_EQ(Beeps(), (std::vector<int16_t>{30, 30}));
        EXPECT_EQ(AllTables(), before);
        EXPECT_TRUE(headless::Dialogs().shown.empty());
    }
}

TEST_F(ElevationToolsTest, TheShiftDialogGetsTheLastShiftAndMakesTheMove) {
    puntoSel = SelezioneT{1, 0, 1, 0, 0, At(2, 2), 0};
    // The selection is held twice, in puntoSel and as a mark on the point itself, and the test
    // sets both.
    punto[At(2, 2)]->selected = 1;
    const auto before = AllTables();
    const puntotNew start = *punto[At(2, 2)];
    // x runs up the sheet, so moving across the screen changes y alone: 10 pixels are about 3.5 m.
    const Point from = Pixel(At(2, 2)), to{from.v, int16_t(from.h + 10)};  // horizontal
    DragScript(from, to, 1000);
    headless::Dialogs().Click(1);
    const int16_t undoBefore = indexUndo;
    SpostaPunti();
    // The shift is taken between the two mouse positions, not from the point's own coordinates, as
    // a pixel seldom falls exactly on the point.
    const double dy = PlanPosition(to).y - PlanPosition(from).y;
    ASSERT_EQ(headless::Dialogs().shown.size(), 1u);
    const headless::ShownDialog& d = headless::Dialogs().shown[0];
    PStr255 shown;
    // The dialog shows the shift in the current unit of length, rounded to that unit's decimals.
    rtostr(dy / UnitaMCorrente.lunghezza.fattore, UnitaMCorrente.lunghezza.decimali, shown);
    EXPECT_EQ(d.Text(6), platform::ToUtf8(shown));
    // The point moves by the full shift, not by the rounded number shown in the dialog.
    EXPECT_DOUBLE_EQ(+punto[At(2, 2)]->y, +start.y + dy);
    EXPECT_DOUBLE_EQ(+punto[At(2, 2)]->x, +start.x);
    EXPECT_EQ(indexUndo - undoBefore, 1);
    EXPECT_EQ(Planarity(), "");
    // The drag and the confirmed move together leave one step, so a single undo restores the
    // tables.
    ASSERT_TRUE(GetUndo());
    EXPECT_EQ(AllTables(), before);
}

TEST_F(ElevationToolsTest, ACancelledDragLeavesEveryTableAsItWas) {
    // Contours are traced first, so that the drag has some to change and to put back.
    isoipse();
    ASSERT_GT(NumCurve[0], 0);
    const int32_t records = NumReCPol[0];
    // A byte copy of the contour records, compared apart from the point and triangle tables.
    const std::vector<uint8_t> contours(PuntaInizPol[0], PuntaInizPol[0] + size_t(records) * SizeRecPol);
    puntoSel = SelezioneT{1, 0, 1, 0, 0, At(2, 2), 0};
    const auto before = AllTables();
    const Point from = Pixel(At(2, 2)), to{int16_t(from.v - 8), from.h};
    // The mouse rests long enough for the contours to follow, then the release.
    headless::Tracking().Press(from.h, from.v, 0, 1000);
    headless::Tracking().Move(to.h, to.v, 1010);
    // Eight more events at the same place, from 1020 to 1055, keep the clock running without a new
    // position.
    for (uint32_t t = 1020; t < 1060; t += 5) headless::Tracking().Move(to.h, to.v, t);
    headless::Tracking().Release(to.h, to.v, 1070);
    headless::Dialogs().Click(2);
    SpostaZpunti();
    EXPECT_EQ(AllTables(), before);
    ASSERT_EQ(NumReCPol[0], records);
    EXPECT_TRUE(std::equal(contours.begin(), contours.end(), PuntaInizPol[0]));
}

TEST_F(ElevationToolsTest, TheHeightDragScaleIsCappedAndFloored) {
    puntoSel = SelezioneT{1, 0, 1, 0, 0, At(2, 2), 0};
    struct Case {
        const char* name;
        double scale;
        double dz;
    };
    // 40 pixels upward.
    for (const Case c : {Case{"100 px/m capped at 20", 100, 2}, Case{"10 px/m", 10, 4}}) {
        SCOPED_TRACE(c.name);
        headless::Tracking().Reset();
        headless::Dialogs().Reset();
        // Slot 1 is the scale of the sections view, which sets how many pixels of drag make a
        // metre of height.
        scalavid[1] = c.scale;
        const Point from = Pixel(At(2, 2)), to{int16_t(from.v - 40), from.h};
        DragScript(from, to, 1000);
        headless::Dialogs().Click(2);
        SpostaZpunti();
        // 40 pixels at the cap of 20 give 2 m, and at 10 they give 4 m. The value can still be
        // read after the dialog is cancelled.
        EXPECT_DOUBLE_EQ(deltaZ, c.dz);
    }
    // A sections scale of 0 never gives an infinite change.
    headless::Tracking().Reset();
    scalavid[1] = 0;
    DragScript(Pixel(At(2, 2)), Point{int16_t(Pixel(At(2, 2)).v - 40), Pixel(At(2, 2)).h}, 1000);
    headless::Dialogs().Click(2);
    SpostaZpunti();
    EXPECT_TRUE(std::isfinite(deltaZ));
}

// After a move only the triangles that touch a moved point have their slopes worked out again. A
// triangle left out would keep its old slope and differ from the full recomputation.
TEST_F(ElevationToolsTest, TheSlopesOfTheMovedTrianglesAreTheFullRecomputationsOnRandomModels) {
    std::mt19937 rng(9);
    for (int run = 0; run < 10; ++run) {
        // The random points replace the lattice of the fixture.
        survey_fixture::ResetAll();
        std::uniform_real_distribution<double> u(0, 200);
        for (int i = 0; i < 150; ++i) survey_fixture::AddPoint(u(rng), u(rng), float(u(rng) / 4), float(u(rng) / 8));
        Triangoli();
        std::uniform_int_distribution<int32_t> pick(1, numpunti);
        std::vector<int32_t> moved;
        for (int k = 0; k < 12; ++k) moved.push_back(pick(rng));
        // The draw can pick a point twice; sorting and removing repeats makes each one move once.
        std::sort(moved.begin(), moved.end());
        moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
        // Height and position both change, since either alters a slope. The triangulation itself
        // is left as it was.
        for (int32_t p : moved) punto[p]->z[0] += float(u(rng) / 10), punto[p]->x += 0.3;
        RefreshSlopes(TrianglesAt(moved));
        // A copy, taken before the next line recomputes every triangle in place.
        const std::vector<TriangoloT> incremental = survey_fixture::Triangles();
        for (int32_t t = 0; t < NumTriangoli; ++t) CalcPend(t);
        EXPECT_TRUE(survey_fixture::SameTriangles(incremental, survey_fixture::Triangles())) << run;
    }
}

}  // namespace

namespace {

using edit_fixture::EditToolTest;

// The plan erased and drawn in full into the port.
void FullDrawing(RasterPort& port) {
    // Erased first, or pixels of an earlier drawing would stay where the new one leaves the sheet
    // blank.
    SetPort(&port);
    EraseRect(myviewrect[kPlanWindow]);
    drawdisplay(kPlanWindow);
}

TEST_F(ElevationToolsTest, TheOtherOpenViewsAreDrawnAtEachPosition) {
    // Each view needs a port of its own to be drawn into while the plan is dragged.
    RasterPort axon{300, 200}, sections{300, 200};
    ShellRecorder().ports[kAxonWindow] = &axon;
    ShellRecorder().ports[kSectionWindow] = &sections;
    // 0 opens the three other views.
    nowindow[kAxonWindow] = nowindow[kSectionWindow] = nowindow[k3DWindow] = 0;
    puntoSel = SelezioneT{1, 0, 1, 0, 0, At(2, 2), 0};
    const Point from = Pixel(At(2, 2));
    headless::Tracking().Press(from.h, from.v, 0, 1000);
    headless::Tracking().Move(int16_t(from.h + 4), from.v, 1001);
    headless::Tracking().Move(int16_t(from.h + 8), from.v, 1002);
    headless::Tracking().Release(int16_t(from.h + 8), from.v, 1003);
    headless::Dialogs().Click(2);
    // Cleared just before the drag, so the counts below hold nothing from the setup.
    ViewCalls().clear();
    SpostaPunti();
    auto count = [](const std::string& call) {
        return std::count(ViewCalls().begin(), ViewCalls().end(), call);
    };
    // Two moves make two frames. The release is at the place of the second move and adds none.
    EXPECT_EQ(count("drawdisplay 3"), 2);
    EXPECT_EQ(count("drawdisplay 2"), 2);
    EXPECT_EQ(count("UpdateVistaQD3D"), 2);
    EXPECT_EQ(count("RicreaModello3D"), 2);
    EXPECT_EQ(GetPort(), &port);  // the plan's port current again
}

TEST_F(ElevationToolsTest, TheHeightDragTakesOnlyANewHeightAsANewPosition) {
    puntoSel = SelezioneT{1, 0, 1, 0, 0, At(2, 2), 0};
    struct Case {
        const char* name;
        void (*drag)();
        long frames;
    };
    // All four moves are new places in the plan, so four frames. Their vertical position changes
    // just once, by 10 pixels at the third move, so the height drag has one.
    for (const Case c : {Case{"plan", SpostaPunti, 4}, Case{"height", SpostaZpunti, 1}}) {
        SCOPED_TRACE(c.name);
        headless::Tracking().Reset();
        headless::Dialogs().Reset();
        const Point from = Pixel(At(2, 2));
        headless::Tracking().Press(from.h, from.v, 0, 1000);
        headless::Tracking().Move(int16_t(from.h + 5), from.v, 1001);
        headless::Tracking().Move(int16_t(from.h + 9), from.v, 1002);
        headless::Tracking().Move(int16_t(from.h + 9), int16_t(from.v - 10), 1003);
        headless::Tracking().Move(int16_t(from.h + 2), int16_t(from.v - 10), 1004);
        headless::Tracking().Release(int16_t(from.h + 2), int16_t(from.v - 10), 1005);
        headless::Dialogs().Click(2);
        ViewCalls().clear();
        c.drag();
        EXPECT_EQ(std::count(ViewCalls().begin(), ViewCalls().end(), "RicreaModello3D"), c.frames);
    }
}

TEST_F(ElevationToolsTest, TheDragRedrawsOnlyWhatMovedAndGetsTheFullDrawing) {
    okgrafnum = 1;  // labels that reach into the redrawn part
    puntoSel = SelezioneT{1, 0, 1, 0, 0, At(2, 2), 0};
    // The drag redraws parts of the picture, so it needs a complete one to start from.
    FullDrawing(port);
    const Point from = Pixel(At(2, 2));
    headless::Tracking().Press(from.h, from.v, 0, 1000);
    // Out of its own triangles, so that its label leaves what they cover.
    for (int k = 1; k <= 7; ++k)
        headless::Tracking().Move(int16_t(from.h + 10 * k), int16_t(from.v - 2 * k), 1000 + uint32_t(k));
    // The place of the seventh move, 70 pixels across and 14 up.
    const Point to{int16_t(from.v - 14), int16_t(from.h + 70)};
    headless::Tracking().Release(to.h, to.v, 1010);
    // Cancelling puts the model back, while the port still holds the picture of the last frame.
    headless::Dialogs().Click(2);
    SpostaPunti();
    const Bitmap preview = port.Pixels();
    // The last frame's state drawn in full.
    double dx = PlanPosition(to).x - PlanPosition(from).x, dy = PlanPosition(to).y - PlanPosition(from).y;
    // Repeats the shift of the last frame on the model itself. The slopes are then worked out for
    // all triangles, so nothing rests on the drag's own partial updates.
    CambiaCoordSelezionati(dx, dy);
    for (int32_t t = 0; t < NumTriangoli; ++t) CalcPend(t);
    // The same size as the fixture's port, because whole bitmaps are compared.
    RasterPort fresh{600, 400};
    FullDrawing(fresh);
    // Leftovers of earlier frames, or labels cut at the edge of a redrawn part, would show up as
    // differing pixels.
    EXPECT_TRUE(preview == fresh.Pixels());
    // The fresh port is local, so it must not stay current after the test.
    SetPort(&port);
}

TEST_F(ElevationToolsTest, TheDragTracesTheContoursOfTheMovedTrianglesAndGetsTheFullDrawing) {
    struct Case {
        const char* name;
        int32_t point;
        uint8_t smoothed;
    };
    // A point on the edge of the model holds the first vertices of lines.
    // Triangles wider than the labels' room: rows 42 m (119 px) and columns
    // 63 m (178 px) apart, on a bent surface, in place of the lattice.
    EditToolTest::SetUp();
    // Sixteen points numbered row by row, which is why At is given 4 below.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double x = 166 + 42 * i, y = 8 + 63 * j;
            // Adds 0 to 4 m to the plane in an uneven pattern, so the contours bend instead of
            // running straight.
            survey_fixture::AddPoint(x, y, Plane(x, y) + float((i * 7 + j * 3) % 5), 50);
        }
    Triangoli();
    Changed();
    Equidist = 1;
    NumIsoPrinc = 5;  // labelled major lines
    for (int32_t p = 1; p <= numpunti; ++p) {
        // A point off the port would have part of its drawing clipped, and the comparison of
        // pixels would miss it.
        const Point at = Pixel(p);
        ASSERT_TRUE(at.h > 0 && at.h < 600 && at.v > 0 && at.v < 400) << p << ": " << at.h << ", " << at.v;
    }
    for (const Case c : {Case{"inside", At(1, 1, 4), 0}, Case{"inside, smoothed", At(2, 1, 4), 1},
                         Case{"on the edge", At(0, 2, 4), 0}, Case{"on the edge, smoothed", At(3, 1, 4), 1}}) {
        SCOPED_TRACE(c.name);
        headless::Tracking().Reset();
        headless::Dialogs().Reset();
        // Either the smoothed lines or the traced ones are drawn, never both, so each kind is
        // checked alone.
        OKBezier = c.smoothed;
        okisoipse = !c.smoothed;
        // Traced anew for each case, from the model as the case before has restored it.
        isoipse();
        ASSERT_GT(NumCurve[0], 0);
        const auto before = AllTables();
        const std::vector<uint8_t> contours(PuntaInizPol[0], PuntaInizPol[0] + size_t(NumReCPol[0]) * SizeRecPol);
        puntoSel = SelezioneT{1, 0, 1, 0, 0, c.point, 0};
        FullDrawing(port);
        const Point from = Pixel(c.point);
        headless::Tracking().Press(from.h, from.v, 0, 1000);
        // Six moves of 9 pixels across and 3 up, ending at 54 and 18.
        for (int k = 1; k <= 6; ++k)
            headless::Tracking().Move(int16_t(from.h + 9 * k), int16_t(from.v - 3 * k), 1000 + uint32_t(k));
        const Point to{int16_t(from.v - 18), int16_t(from.h + 54)};
        headless::Tracking().Release(to.h, to.v, 1010);
        headless::Dialogs().Click(2);
        SpostaPunti();
        const Bitmap preview = port.Pixels();
        // The drag changed nothing for good.
        EXPECT_EQ(AllTables(), before);
        // The drag traces contours of its own while it runs, so the stored records must be back
        // byte for byte.
        ASSERT_TRUE(std::equal(contours.begin(), contours.end(), PuntaInizPol[0]));
        // The last frame's state drawn in full.
        const puntotNew start = *punto[c.point];
        LocalContours live;
        // The order counts: Begin while the point is still in place, then the shift and the
        // slopes, then Update to trace from them. The full drawing has to come before End.
        ASSERT_TRUE(live.Begin({c.point}));
        double dx = PlanPosition(to).x - PlanPosition(from).x, dy = PlanPosition(to).y - PlanPosition(from).y;
        CambiaCoordSelezionati(dx, dy);
        for (int32_t t = 0; t < NumTriangoli; ++t) CalcPend(t);
        live.Update();
        RasterPort fresh{600, 400};
        FullDrawing(fresh);
        EXPECT_TRUE(preview == fresh.Pixels());
        live.End();
        *punto[c.point] = start;
        // The point is back in its old place, and the slopes must follow it before the next case
        // takes its copy of the tables.
        for (int32_t t = 0; t < NumTriangoli; ++t) CalcPend(t);
        SetPort(&port);
    }
}

}  // namespace
