/*
 * Runs the dialogs that change elevations, shift points and choose how an elevation move works,
 * over a survey of three points with two elevations each. A test sets the units and the selection,
 * queues its input in Script and then calls the dialog function, which plays that input up to OK
 * or Cancel. The outcome shows in the points, in the undo counter and in the globals deltaZ and
 * MovimentoZ, which also supply the values proposed the next time. Recurring checks are that
 * Cancel changes nothing and that a field left as shown keeps its unrounded value.
 */
#include "foundation/foundation_resources.h"
#include "params/elevation_dialog_items.h"
#include "params/elevation_dialogs.h"

#include "../support/survey_fixture.h"
#include "params/general_settings.h"
#include "params/params_resources.h"
#include "settings_fixture.h"
#include "terrain/contours.h"
#include "terrain/undo.h"
#include "terrain/view3d_services.h"
#include "terrain/view_services.h"

namespace {

using survey_fixture::AddPoint;

// The survey is rebuilt for each test, and the selection, the move record and the last difference
// are cleared, because they are globals that would otherwise carry over. Points are numbered from
// 1, so punto[1] is the one with elevations 10 and 20.
class ElevationDialogsTest : public SettingsTest {
protected:
    void SetUp() override {
        survey_fixture::ResetAll(200);
        SettingsOnThePlan();
        puntoSel = SelezioneT();
        MovimentoZ = MovimentoZT();
        deltaZ = 0;
        AddPoint(0, 0, 10, 20);
        AddPoint(10, 0, 11, 21);
        AddPoint(0, 10, 12, 22);
    }
    // A multiple selection lives in two places: the flags of puntoSel and the mark on each chosen
    // point. Both are needed for the dialogs to find the points.
    static void SelectSeveral(std::initializer_list<int32_t> points) {
        puntoSel.selected = 1;
        puntoSel.several = 1;
        for (int32_t p : points) punto[p]->selected = 1;
    }
    // A single selection is held by index, without marking the point. The several flag is not
    // cleared here, so the helper counts on the fresh selection made by SetUp.
    static void SelectOne(int32_t p) {
        puntoSel.selected = 1;
        puntoSel.kind = 0;
        puntoSel.index = p;
    }
};

// ---- Elevation change ----

TEST_F(ElevationDialogsTest, ElevationChangeInCentimetres) {
    // The three values are the factor to metres, the unit type and the decimals shown: a
    // difference of 0.5 m appears as 50.
    UnitaMCorrente.quota = {0.01, 2, 0};
    deltaZ = 0.5;
    SelectSeveral({1, 3});
    Script().Click(kItemCancel);
    CambiaZetaDialog();
    EXPECT_EQ(LastDialog().Text(kChangeAmount), "50");
    EXPECT_EQ(indexUndo, 0);  // Cancel: no snapshot, nothing changed
    // The unary plus passes a copy of the number to the macro, which then binds no reference to
    // the record's own member.
    EXPECT_EQ(+punto[1]->z[0], 10);

    Script().Type(kChangeAmount, "-150");
    Script().Click(kItemOk);
    CambiaZetaDialog();
    EXPECT_DOUBLE_EQ(deltaZ, -1.5);
    EXPECT_EQ(indexUndo, 1);
    EXPECT_FLOAT_EQ(+punto[1]->z[0], 8.5);  // surface 1, the only one shown
    EXPECT_FLOAT_EQ(+punto[1]->z[1], 20);
    EXPECT_FLOAT_EQ(+punto[2]->z[0], 11);   // not selected
    EXPECT_FLOAT_EQ(+punto[3]->z[0], 10.5);
    // One undo step brings the elevation back to 10, the starting point for the next part.
    ASSERT_TRUE(GetUndo());
    EXPECT_FLOAT_EQ(+punto[1]->z[0], 10);

    // Confirmed as shown: the difference itself, not its rounded display.
    deltaZ = 0.123;
    // 0.123 m is shown as 12 without decimals. Storing the text would give 0.12, so an untouched
    // field must leave deltaZ alone.
    Script().Click(kItemOk);
    CambiaZetaDialog();
    EXPECT_EQ(LastDialog().Text(kChangeAmount), "12");
    EXPECT_EQ(deltaZ, 0.123);
    EXPECT_FLOAT_EQ(+punto[1]->z[0], 10.123f);
}

TEST_F(ElevationDialogsTest, ElevationChangeChoosesTheShownSurfaces) {
    struct Case {
        uint8_t shown1, shown2;
        int16_t item;  // proposed
        int16_t clicked;
        float z1, z2;  // point 2 afterwards, deltaZ 1
    } cases[] = {
        {1, 1, kChangeBoth, 0, 12, 22},
        {1, 0, kChangeSurface1, 0, 12, 21},
        {0, 1, kChangeSurface2, 0, 11, 22},
        {0, 0, kChangeSurface1, 0, 12, 21},                // neither shown: surface 1
        {1, 0, kChangeSurface1, kChangeSurface2, 11, 22},  // the user picks surface 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown1) + std::to_string(c.shown2) + " " + std::to_string(c.clicked));
        // The rounds share one point, so its elevations are put back before each of them.
        punto[2]->z[0] = 11;
        punto[2]->z[1] = 21;
        VediSup[0] = c.shown1;
        VediSup[1] = c.shown2;
        SelectOne(2);
        // A clicked value of 0 stands for no click: the surface proposed by the dialog is then
        // accepted as it is.
        if (c.clicked) Script().Click(c.clicked);
        Script().Type(kChangeAmount, "1");
        Script().Click(kItemOk);
        CambiaZetaDialog();
        // The first hit logged is the first scripted action: the surface button where one is
        // clicked, otherwise the amount field.
        EXPECT_EQ(LastDialog().Logged("hit")[0],
                  "hit " + std::to_string(c.clicked ? c.clicked : kChangeAmount));
        EXPECT_FLOAT_EQ(+punto[2]->z[0], c.z1);
        EXPECT_FLOAT_EQ(+punto[2]->z[1], c.z2);
    }
}

TEST_F(ElevationDialogsTest, ElevationChangeRefusesARangeAndRetracesContours) {
    // The fourth point completes a square, which is then triangulated so that there are contours
    // to retrace.
    AddPoint(10, 10, 13, 23);
    survey_fixture::Triangulate(TriangulationPath::kIndexed);
    Equidist = 1;
    isoipse();
    const int16_t lines = NumCurve[0];
    ASSERT_GT(lines, 0);
    SelectOne(4);
    // Both attempts are queued before the single call: 1e11 is refused and leaves the dialog open,
    // then 200 is accepted and lifts the corner from 13 to 213.
    Script().Type(kChangeAmount, "1e11");
    Script().Click(kItemOk);
    Script().Type(kChangeAmount, "200");
    Script().Click(kItemOk);
    CambiaZetaDialog();
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertNumberTooLarge});
    EXPECT_FLOAT_EQ(+punto[4]->z[0], 213);
    EXPECT_GT(NumCurve[0], lines);  // traced again over the raised corner
}

// ---- Shift ----

TEST_F(ElevationDialogsTest, ShiftInFeetKeepsTheMeasuredOffset) {
    UnitaMCorrente.lunghezza = {FattoreLunghezza(6), 6, 2};
    SelectSeveral({1, 2});
    double dx = 1, dy = -2;
    // OK without typing shifts by the exact 1 and -2 m. Had the displayed 3.28 feet been read
    // back, dx would have become about 0.99976.
    Script().Click(kItemOk);
    EXPECT_TRUE(SpostaPuntiDialog(dx, dy));
    EXPECT_EQ(LastDialog().Text(kShiftX), "3.28");
    EXPECT_EQ(LastDialog().Text(kShiftY), "-6.56");
    EXPECT_EQ(dx, 1);
    EXPECT_EQ(dy, -2);
    EXPECT_EQ(+punto[1]->x, 1);
    EXPECT_EQ(+punto[2]->y, -2);
    EXPECT_EQ(+punto[3]->x, 0);
    EXPECT_EQ(indexUndo, 1);

    Script().Type(kShiftX, "10");
    Script().Click(kItemOk);
    SpostaPuntiDialog(dx, dy);
    EXPECT_DOUBLE_EQ(dx, 10 * FattoreLunghezza(6));
    // Only x was typed, so dy keeps its measured -2 and is not converted again.
    EXPECT_EQ(dy, -2);
    EXPECT_DOUBLE_EQ(+punto[1]->x, 1 + 10 * FattoreLunghezza(6));
}

TEST_F(ElevationDialogsTest, ShiftResetCancelAndRefusedNumbers) {
    SelectOne(3);
    double dx = 2.5, dy = 0;
    // Reset puts the measured offset back after typing over it.
    Script().Type(kShiftX, "7");
    Script().Click(kShiftReset);
    Script().Click(kItemOk);
    SpostaPuntiDialog(dx, dy);
    EXPECT_EQ(LastDialog().Text(kShiftX), "2.50");
    EXPECT_EQ(+punto[3]->x, 2.5);

    // A refused number keeps the dialog open; Cancel then leaves, unchanged.
    Script().Type(kShiftY, "1x");
    Script().Click(kItemOk);
    Script().Click(kItemCancel);
    EXPECT_FALSE(SpostaPuntiDialog(dx, dy));
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertNumberBadCharacter});
    // The selection covers item 6 from character 1 to 2, which is the x in "1x".
    EXPECT_EQ(LastDialog().Logged("select"), std::vector<std::string>{"select 6 1 2"});
    EXPECT_EQ(+punto[3]->x, 2.5);
    // The count stays at the one snapshot of the first, confirmed shift; the cancelled one adds
    // none.
    EXPECT_EQ(indexUndo, 1);
    EXPECT_EQ(dx, 2.5);
}

// ---- Elevation move ----

TEST_F(ElevationDialogsTest, ElevationMoveValues) {
    UnitaMCorrente.quota = {0.01, 2, 1};
    // With gradcorrente at 0 angles are typed in grads, so 400 is a full turn and must come out as
    // 2 * Pig.
    gradcorrente = 0;
    Script().Click(kMoveAdds);      // own elevation plus dZ
    Script().Click(kMoveSurface2);  // surface 2
    Script().Type(kMoveElevation, "50");
    Script().Type(kMoveSlope, "12.5");
    Script().Type(kMoveDirection, "400");
    Script().Click(kItemOk);
    EXPECT_TRUE(ScegliMovimento());
    EXPECT_EQ(LastDialog().Text(kMoveElevation), "50");  // as typed
    EXPECT_EQ(MovimentoZ.mode, 2);
    EXPECT_EQ(MovimentoZ.which, 2);
    // 50 cm typed, stored as 0.5 m.
    EXPECT_FLOAT_EQ(MovimentoZ.dZ, 0.5f);
    EXPECT_EQ(MovimentoZ.slope, 12.5);
    EXPECT_DOUBLE_EQ(MovimentoZ.direction, 2 * Pig);  // 400 grads accepted
    EXPECT_EQ(View3DRecorder().aggiornaFinestra, 1);

    // Shown again in the units, the radios as set.
    Script().Click(kItemCancel);
    EXPECT_FALSE(ScegliMovimento());
    // Reopened, the field shows the stored value formatted to one decimal instead of the text that
    // was typed.
    EXPECT_EQ(LastDialog().Text(kMoveElevation), "50.0");
    EXPECT_EQ(LastDialog().Text(kMoveDirection), "400.00");
    EXPECT_EQ(LastDialog().Value(kMoveAdds), 1);
    EXPECT_EQ(LastDialog().Value(kMoveSurface2), 1);
    EXPECT_EQ(MovimentoZ.mode, 2);

    // OK unchanged keeps every value.
    MovimentoZ.direction = 1.2345678;
    Script().Click(kItemOk);
    ScegliMovimento();
    EXPECT_FLOAT_EQ(MovimentoZ.dZ, 0.5f);
    EXPECT_EQ(MovimentoZ.slope, 12.5);
    EXPECT_EQ(MovimentoZ.direction, 1.2345678);
}

TEST_F(ElevationDialogsTest, ElevationMoveSlopeOnlyIgnoresTheFields) {
    // The record starts with nonzero numbers, so the zeros found afterwards are seen to be written
    // by OK.
    MovimentoZ.dZ = 3;
    MovimentoZ.slope = 5;
    MovimentoZ.direction = 1;
    // In this mode the number fields do not count: the letters are not even checked, hence no
    // alert.
    Script().Type(kMoveElevation, "abc");
    Script().Click(kMoveKeeps);
    Script().Click(kItemOk);
    ScegliMovimento();
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_EQ(MovimentoZ.mode, 3);
    EXPECT_EQ(MovimentoZ.dZ, 0);
    EXPECT_EQ(MovimentoZ.slope, 0);
    EXPECT_EQ(MovimentoZ.direction, 0);
}

TEST_F(ElevationDialogsTest, ElevationMoveRefusesASlopeOf100AndCancelKeepsTheRecord) {
    Script().Type(kMoveSlope, "100");
    Script().Click(kItemOk);
    Script().Click(kItemCancel);  // Cancel after the refusal: the record as it was
    EXPECT_FALSE(ScegliMovimento());
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertNumberTooLarge});
    // The dialog log notes clicks on a disabled item. No such note for item 2 means that Cancel
    // was enabled after the refusal.
    EXPECT_TRUE(LastDialog().Logged("ignored click 2").empty());
    EXPECT_EQ(MovimentoZ.slope, 0);
    Script().Type(kMoveSlope, "100");
    Script().Click(kItemOk);
    // The slope has to stay below 100 in size, and a negative one just inside that limit is
    // accepted.
    Script().Type(kMoveSlope, "-99");
    Script().Click(kItemOk);
    EXPECT_TRUE(ScegliMovimento());
    EXPECT_EQ(MovimentoZ.slope, -99);

    Script().Type(kMoveElevation, "7");
    Script().Click(kMoveTakes);
    Script().Click(kItemCancel);
    EXPECT_FALSE(ScegliMovimento());
    EXPECT_EQ(MovimentoZ.mode, 1);
    // The 7 typed before Cancel has not reached the record.
    EXPECT_EQ(MovimentoZ.dZ, 0);
}

}  // namespace
