/*
 * Checks the dialog that turns the survey about a centre and then shifts it, with its parameter
 * file and its undo level. Run queues the five texts and calls ParamRotoTras(0), which opens the
 * dialog; ParamRotoTras(1) reads the file without one. The outcome is read from the points,
 * sections, edges and contours in the global tables. The typed angle depends on gradcorrente and
 * the lengths on UnitaMCorrente, while angle and lengths are kept in radians and metres.
 */
#include "foundation/foundation_resources.h"
#include "params/params_resources.h"
#include "params/roto_translation.h"

#include "../support/survey_fixture.h"
#include "params/roto_translation_dialog_items.h"
#include "settings_fixture.h"
#include "terrain/contours.h"
#include "terrain/undo.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"

namespace {

using survey_fixture::AddPoint;

// Reuses the helpers of SettingsTest but replaces its SetUp, because these tests also need the
// survey tables emptied.
class RotoTranslationTest : public SettingsTest {
protected:
    void SetUp() override {
        survey_fixture::ResetAll(2000);
        SettingsOnThePlan();
        // A selection left from an earlier test would change what the selected-only mode moves.
        puntoSel = SelezioneT();
        xfoglio[0] = 0;
        yfoglio[0] = 0;
        xfinefoglio[0] = 1000;
        yfinefoglio[0] = 600;
        // Must come after the sheet limits, since the default centre is taken from them: a sheet
        // of 1000 by 600 gives (500, 300).
        RotoTranslationDefaults();
    }
    // n counts from 1 and so do the vertices, hence n - 1 for the section and i + 1 for the
    // vertex.
    static void Section(int16_t n, std::vector<std::pair<double, double>> v) {
        NumVerticiSez(Puntosez[n - 1]) = int16_t(v.size());
        for (size_t i = 0; i < v.size(); ++i) Puntosez[n - 1][i + 1] = PuntoSezT{v[i].first, v[i].second};
    }
    // The dialog run with these texts (angle in grads, lengths in metres).
    static void Run(const char* angle, const char* cx, const char* cy, const char* tx, const char* ty,
                    bool selectedOnly = false) {
        Script().Type(kRotoAngle, angle);
        Script().Type(kRotoCentreX, cx);
        Script().Type(kRotoCentreY, cy);
        Script().Type(kRotoShiftX, tx);
        Script().Type(kRotoShiftY, ty);
        // A click toggles the box, so this works because the box is off whenever the dialog opens.
        if (selectedOnly) Script().Click(kRotoSelectedOnly);
        Script().Click(kItemOk);
        ParamRotoTras(0);
    }
};

// The turn comes before the shift, and the fourth case tells the two orders apart. (0, 2) turned
// by 100 grads is (-2, 0), and the shift (5, -5) makes it (3, -5). Shifting first would give (5,
// -3) and then (3, 5).
TEST_F(RotoTranslationTest, WorkedCases) {
    struct Case {
        const char* name;
        const char* angle;
        const char* tx;
        const char* ty;
        double x, y;    // a point before, relative to the centre (1000, 2000)
        double x2, y2;  // after
    } cases[] = {
        {"shift only", "0", "10", "0", 3, 4, 13, 4},
        {"a right angle turns x towards y", "100", "0", "0", 1, 0, 0, 1},
        {"a half turn", "200", "0", "0", 1, 2, -1, -2},
        {"turn and shift", "100", "5", "-5", 0, 2, 3, -5},
        {"negative angle", "-100", "0", "0", 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty survey; otherwise punto[1] would still be the point moved
        // by the case before.
        survey_fixture::ResetAll(100);
        SettingsTest::SetUp();
        AddPoint(1000 + c.x, 2000 + c.y, 5, 6);
        // The first vertex lies on the point, so one expected position checks both tables.
        Section(2, {{1000 + c.x, 2000 + c.y}, {1000, 2000}});
        Run(c.angle, "1000", "2000", c.tx, c.ty);
        EXPECT_TRUE(AlertIds().empty());
        // The unary plus makes a plain value of the packed field. The tolerance is needed because
        // the cosine of a right angle is not exactly zero in floating point.
        EXPECT_NEAR(+punto[1]->x, 1000 + c.x2, 1e-9);
        EXPECT_NEAR(+punto[1]->y, 2000 + c.y2, 1e-9);
        EXPECT_EQ(+punto[1]->z[0], 5);  // elevations stay
        EXPECT_NEAR(Puntosez[1][1].x, 1000 + c.x2, 1e-9);
        EXPECT_NEAR(Puntosez[1][1].y, 2000 + c.y2, 1e-9);
    }
}

// The limit is 401 in the unit in force, so 402 is the first whole number refused. The script
// needs the Cancel click to get out, because a refused OK leaves the dialog open.
TEST_F(RotoTranslationTest, AnAngleBeyondTheRangeIsRefusedAndNothingMoves) {
    AddPoint(10, 10);
    Script().Type(kRotoAngle, "402");
    Script().Click(kItemOk);
    Script().Click(kItemCancel);  // Cancel, enabled after the refusal
    ParamRotoTras(0);
    EXPECT_TRUE(LastDialog().closed);
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertNumberTooLarge});
    EXPECT_EQ(LastDialog().Logged("select"), std::vector<std::string>{"select 4 0 100"});
    EXPECT_EQ(+punto[1]->x, 10);
}

// Four moves in a row on the same survey, so the expected values add up from one run to the next.
TEST_F(RotoTranslationTest, SelectedPointsOnly) {
    AddPoint(1, 0);
    AddPoint(2, 0);
    AddPoint(3, 0);
    Section(1, {{1, 0}, {3, 0}});
    // Nothing selected: nothing moves, no undo level.
    Run("0", "0", "0", "10", "0", true);
    EXPECT_EQ(+punto[1]->x, 1);
    // A move that changes nothing must not use up an undo step.
    EXPECT_EQ(indexUndo, 0);

    // One selected point is named by its index; the flags in the records are not needed for it.
    puntoSel.selected = 1;
    puntoSel.kind = 0;
    puntoSel.index = 2;
    Run("0", "0", "0", "10", "0", true);
    EXPECT_EQ(+punto[1]->x, 1);
    EXPECT_EQ(+punto[2]->x, 12);
    EXPECT_EQ(+punto[3]->x, 3);
    EXPECT_EQ(Puntosez[0][2].x, 3);  // sections stay in this mode

    // With several points selected the records' own flags decide. The index still says 2, yet
    // point 2 keeps its y of 0.
    puntoSel.several = 1;
    punto[1]->selected = 1;
    punto[3]->selected = 1;
    Run("0", "0", "0", "0", "5", true);
    EXPECT_EQ(+punto[1]->y, 5);
    EXPECT_EQ(+punto[2]->y, 0);
    EXPECT_EQ(+punto[3]->y, 5);
    EXPECT_EQ(Puntosez[0][1].y, 0);

    // Without the check box: everything, sections included.
    Run("0", "0", "0", "1", "1");
    // Point 2 was at 12 after the second run and moves by 1. The section vertex moves for the
    // first time, from 3 to 4.
    EXPECT_EQ(+punto[2]->x, 13);
    EXPECT_EQ(Puntosez[0][2].x, 4);
}

// The whole move is one undo level, whatever number of tables it touches. The snapshots cover all
// tables, so a table left out of the undo would show up as a difference.
TEST_F(RotoTranslationTest, UndoRestoresEveryTableAndRedoMovesThemAgain) {
    // A fixed seed gives the same survey in every run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 500);
    for (int i = 0; i < 300; ++i) AddPoint(u(rng), u(rng), float(u(rng) / 10), 0);
    survey_fixture::Triangulate(TriangulationPath::kIndexed);
    Section(1, {{10, 10}, {490, 480}});
    Section(4, {{0, 250}, {250, 0}, {500, 250}});
    const auto before = survey_fixture::AllTables();
    // The triangulation may have added levels of its own, so the test counts from here.
    const int16_t levels = indexUndo;
    Run("37.5", "250", "250", "100", "100");
    EXPECT_NE(survey_fixture::AllTables(), before);
    EXPECT_EQ(indexUndo, levels + 1);
    const auto moved = survey_fixture::AllTables();
    ASSERT_TRUE(GetUndo());
    EXPECT_EQ(survey_fixture::AllTables(), before);
    ASSERT_TRUE(GetRedo());
    EXPECT_EQ(survey_fixture::AllTables(), moved);
    // Undo, Undo, Redo, Redo: the triangulation's level does not carry the sections.
    ASSERT_TRUE(GetUndo());
    ASSERT_TRUE(GetUndo());
    EXPECT_EQ(numsegm, 0);
    // The sections were entered after the triangulation. A level that carried them would bring
    // back the empty ones, and this vertex would be lost.
    EXPECT_EQ(Puntosez[0][1].x, 10);
    ASSERT_TRUE(GetRedo());
    EXPECT_EQ(survey_fixture::AllTables(), before);
    ASSERT_TRUE(GetRedo());
    EXPECT_EQ(survey_fixture::AllTables(), moved);
}

// The ground rises with y from 0 to 100 and is level along x, so a shift of 10 in x moves the
// contour vertices by 10 and changes nothing else about them.
TEST_F(RotoTranslationTest, ContoursAreRetracedOnlyWhenTheyExisted) {
    AddPoint(0, 0, 0, 0);
    AddPoint(100, 0, 0, 0);
    AddPoint(0, 100, 100, 0);
    AddPoint(100, 100, 100, 0);
    survey_fixture::Triangulate(TriangulationPath::kIndexed);
    ASSERT_EQ(NumCurve[0], 0);
    Run("0", "0", "0", "10", "0");
    // Moving a survey without contours must not start tracing them.
    EXPECT_EQ(NumCurve[0], 0);

    isoipse();
    ASSERT_GT(NumCurve[0], 0);
    const double x = +LineOf(1, 1).vertices[0].x;
    Run("0", "0", "0", "10", "0");
    ASSERT_GT(NumCurve[0], 0);
    EXPECT_NEAR(+LineOf(1, 1).vertices[0].x, x + 10, 1e-9);
}

// Typed as 90 degrees and 10 feet, the values are written as half of Pig and 3.04806096 metres.
// The fields left alone go into the file with their defaults, here 300 for the centre's y.
TEST_F(RotoTranslationTest, TheFileKeepsTheAngleInRadiansAndTheDefaultsAreTheSheetCentre) {
    gradcorrente = 1;  // degrees
    UnitaMCorrente.lunghezza = {FattoreLunghezza(6), 6, 2};
    Script().Type(kRotoAngle, "90");
    Script().Type(kRotoCentreX, "10");  // feet
    Script().Click(kRotoSave);      // Save (and move)
    ParamRotoTras(0);
    // Five big-endian doubles in the order angle, centre x, centre y, shift x, shift y.
    std::vector<unsigned char> want;
    PutF64(want, Pig / 2);
    PutF64(want, 10 * FattoreLunghezza(6));
    PutF64(want, 300);
    PutF64(want, 0);
    PutF64(want, 0);
    EXPECT_EQ(ReadFile("RotoTrasPar"), want);

    // Overwrites the values in memory, so the ones checked next must have come from the file.
    RotoTranslationDefaults();
    ParamRotoTras(1);
    EXPECT_TRUE(Script().shown.size() == 1);  // no dialog at start-up
    EXPECT_DOUBLE_EQ(RoTraAng, Pig / 2);
    EXPECT_DOUBLE_EQ(CentroXRotra, 3.04806096);

    // A missing file is a normal start: the defaults are used and no alert is shown.
    std::filesystem::remove(PathOf("RotoTrasPar"));
    ParamRotoTras(1);
    EXPECT_EQ(RoTraAng, 0);
    EXPECT_EQ(CentroXRotra, 500);
    EXPECT_EQ(CentroYRotra, 300);
    EXPECT_TRUE(AlertIds().empty());
}

// The file holds radians and not the unit they were typed in. 380 degrees are about 422 grads, so
// a check in grads would throw away a valid angle; the widest unit, degrees, has to set the limit.
TEST_F(RotoTranslationTest, AnAngleSavedInDegreesBeyond401GradsIsReadBack) {
    // 380 degrees is a valid typed angle (at most 401 in the unit in force)
    // and more than 401 grads.
    gradcorrente = 1;
    Script().Type(kRotoAngle, "380");
    Script().Click(kRotoSave);
    ParamRotoTras(0);
    RoTraAng = 0;
    ParamRotoTras(1);
    EXPECT_DOUBLE_EQ(RoTraAng, angtorad(380.0));

    std::vector<unsigned char> bytes;
    // gradcorrente is still 1, so angtorad takes 402 as degrees.
    for (double v : {angtorad(402.0), 0.0, 0.0, 0.0, 0.0}) PutF64(bytes, v);
    WriteFile("RotoTrasPar", bytes);
    ParamRotoTras(1);
    EXPECT_EQ(RoTraAng, 0);  // beyond 401 in every unit
}

// The centre is shown as 123.46, but the stored value has to be used when the field was not typed
// in. The point lies 1 to the right of the centre and a right angle puts it 1 above. Turning about
// 123.46 instead would miss by about 0.003, far beyond the tolerance.
TEST_F(RotoTranslationTest, ValuesConfirmedAsShownKeepTheirPrecision) {
    CentroXRotra = 123.456789;
    RoTraAng = 0;
    AddPoint(123.456789 + 1, 0);
    CentroYRotra = 0;
    Script().Type(kRotoAngle, "100");
    Script().Click(kItemOk);
    ParamRotoTras(0);
    EXPECT_EQ(LastDialog().Text(kRotoCentreX), "123.46");
    EXPECT_EQ(CentroXRotra, 123.456789);
    EXPECT_NEAR(+punto[1]->x, 123.456789, 1e-9);
    EXPECT_NEAR(+punto[1]->y, 1, 1e-9);
}

TEST_F(RotoTranslationTest, CancelMovesNothing) {
    AddPoint(1, 1);
    Script().Type(kRotoShiftX, "50");
    Script().Click(kItemCancel);
    ParamRotoTras(0);
    EXPECT_EQ(+punto[1]->x, 1);
    EXPECT_EQ(indexUndo, 0);
}

}  // namespace
