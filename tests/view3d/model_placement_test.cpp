/*
 * Checks how added models are picked, dragged, outlined and placed by dialog in the plan. Boxes
 * and translations are kept in scene axes while the mouse and the zoom work in plan axes, so most
 * checks turn on the swap between the two, which orientcorrente selects. The plan tests install
 * the model hooks over the pick fixture; the dialog tests need the 3D window as well and queue
 * their typing and clicks before the dialog runs. Both fixtures put the hooks and the changed
 * settings back.
 */
#include "view3d/model_placement.h"

#include "foundation/number_format.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_system.h"
#include "platform/headless/headless_tracking.h"
#include "tests/view3d/engine3d_test_support.h"
#include "tests/views/pick_fixture.h"
#include "files/added_models.h"
#include "view3d/model_files.h"
#include "terrain/view3d_services.h"
#include "view3d/view3d_wiring.h"
#include "views/pick_hooks.h"
#include "views/selection.h"

namespace {

using namespace platform;
using pick_fixture::PixelOf;

// Model i's box in scene axes from plan ranges x0..x1, y0..y1 (orientcorrente 0:
// scene x is the plan's y).
void PlanBoxModel(int i, double x0, double x1, double y0, double y1) {
    // The slot is cleared first, so translation and rotation start at zero. Plan x 200 to 240 and
    // y 50 to 90 become a box from (50, 200, 5) to (90, 240, 9). The count grows to cover slot i
    // and does not shrink.
    AddModel[i] = AddModelT{};
    AddModel[i].scale = {1, 1, 1};
    AddModel[i].bounds = {{float(y0), float(x0), 5}, {float(y1), float(x1), 9}, 0};
    NumAddModel = int16_t(std::max<int>(NumAddModel, i + 1));
}

class ModelPlanTest : public pick_fixture::PickTest {
protected:
    void SetUp() override {
        PickTest::SetUp();
        ClearAddModels();
        savedOrient_ = orientcorrente;
        orientcorrente = 0;
        ModelHooks() = ModelPlanHooks{DrawModelFootprints, PickAndDragModel, PlaceModelDialog};
    }
    void TearDown() override {
        ModelHooks() = ModelPlanHooks{};
        ClearAddModels();
        orientcorrente = savedOrient_;
        PickTest::TearDown();
    }
    uint8_t savedOrient_ = 0;
};

}  // namespace

TEST_F(ModelPlanTest, OnlyTheBorderBandPicksAndTheEarlierModelWins) {
    PlanBoxModel(0, 100, 140, 50, 90);
    PlanBoxModel(1, 100, 140, 50, 90);
    const double t = intcerca;
    ASSERT_GT(t, 0);
    struct Case {
        double x, y;
        int16_t model;
    } cases[] = {
        {100, 70, 0},                  // on the south side
        {140 + t * 0.9, 70, 0},        // just outside the north side
        {120, 90 - t * 0.9, 0},        // just inside the east side
        {120, 70, -1},                 // well inside
        {100 - t * 1.1, 70, -1},       // beyond the band
        {120, 50 - t * 1.1, -1},
    };
    for (const Case& c : cases) {
        puntotBase p{};
        p.x = c.x, p.y = c.y;
        EXPECT_EQ(ModelUnder(p), c.model) << c.x << " " << c.y;
    }
}

TEST_F(ModelPlanTest, DraggingTheBorderMovesTranslationAndBoxInSceneAxes) {
    PlanBoxModel(0, 200, 240, 50, 90);
    AddModel[0].translation = {70, 120, 7};
    // The point lies on the box's south side, x = 200, between its corners, so it is within the
    // pick band.
    const Point a = PixelOf(200, 70);
    auto& t = headless::Tracking();
    // A click without moving: nothing moves.
    t.Reset();
    t.ScriptDrag({{a.v, a.h}, {a.v, a.h}});
    EXPECT_EQ(AttaccaModelli(PlanPosition(a)), 0);
    EXPECT_EQ(AddModel[0].translation.x, 70);
    // 20 pixels right, 10 down: east (scene x) up by 20 pixels, north down by 10.
    t.Reset();
    t.ScriptDrag({{a.v, a.h}, {int16_t(a.v + 5), int16_t(a.h + 10)}, {int16_t(a.v + 10), int16_t(a.h + 20)}});
    EXPECT_EQ(AttaccaModelli(PlanPosition(a)), 0);
    // s is pixels per plan unit, so 20 pixels are 20 / s units. Translation and box must move by
    // the same amount, and heights stay as they were.
    const double s = scalavid[0];
    EXPECT_NEAR(AddModel[0].translation.x, 70 + 20 / s, 1e-3);
    EXPECT_NEAR(AddModel[0].translation.y, 120 - 10 / s, 1e-3);
    EXPECT_EQ(AddModel[0].translation.z, 7);
    EXPECT_NEAR(AddModel[0].bounds.min.x, 50 + 20 / s, 1e-3);
    EXPECT_NEAR(AddModel[0].bounds.max.y, 240 - 10 / s, 1e-3);
    EXPECT_EQ(AddModel[0].bounds.min.z, 5);
    EXPECT_EQ(headless::System().cursors.back(), kArrowCursor);
}

TEST_F(ModelPlanTest, RightInThePlanIsSceneXInEitherOrientation) {
    for (uint8_t o : {0, 1}) {
        orientcorrente = o;
        AddModel[0] = AddModelT{};
        NumAddModel = 1;
        // To the right of the plan: the plan's y with orientcorrente 0, its x with 1.
        MoveModelInPlan(0, o == 0 ? 0 : 5, o == 0 ? 5 : 0);
        EXPECT_EQ(AddModel[0].translation.x, 5) << int(o);
        EXPECT_EQ(AddModel[0].translation.y, 0) << int(o);
    }
}

// The limits come in as the survey's, x 200 to 250 and y 50 to 150, and are widened in place. One
// model lies below them and one above on both axes. With orientcorrente 0 the scene's y of -400
// becomes the smallest plan x.
TEST_F(ModelPlanTest, ZoomExtentTakesFootprintsBeyondTheSurveyOnEverySide) {
    for (uint8_t o : {0, 1}) {
        orientcorrente = o;
        ClearAddModels();
        NumAddModel = 2;
        AddModel[0].bounds = {{-500, -400, 0}, {-450, -350, 1}, 0};
        AddModel[1].bounds = {{900, 800, 0}, {950, 850, 1}, 0};
        double maxX = 250, maxY = 150, minX = 200, minY = 50;
        InstallView3DServices();
        ControllaModelli(maxX, maxY, minX, minY);  // as the zoom calls it
        EXPECT_EQ(minX, o == 0 ? -400 : -500) << int(o);
        EXPECT_EQ(minY, o == 0 ? -500 : -400) << int(o);
        EXPECT_EQ(maxX, o == 0 ? 850 : 950) << int(o);
        EXPECT_EQ(maxY, o == 0 ? 950 : 850) << int(o);
    }
}

TEST_F(ModelPlanTest, FootprintIsARedRectangleWithBothDiagonals) {
    PlanBoxModel(0, 200, 240, 50, 90);
    SetPort(&port);
    port.Pixels().Fill(kWhitePixel);
    WindowCorrente = 1;
    // Drawing needs the page corner as origin. It is put back to zero afterwards.
    SetOrigin(pagecorner[0].h, pagecorner[0].v);
    DisegnaIngombroModello();
    SetOrigin(0, 0);
    // At x = 210 the diagonals pass through y = 60 and y = 80, so (210, 85) is clear of them and
    // of the border and must stay white.
    const Point sw = PixelOf(200, 50), ne = PixelOf(240, 90), mid = PixelOf(220, 70), side = PixelOf(200, 70),
                inside = PixelOf(210, 85);
    const uint32_t red = port.Pixels().At(sw.h, sw.v);
    EXPECT_NE(red, kWhitePixel);
    EXPECT_EQ(red & 0xFFFF, 0u);  // red alone
    EXPECT_EQ(port.Pixels().At(ne.h, ne.v), red);
    EXPECT_EQ(port.Pixels().At(mid.h, mid.v), red);   // where the diagonals cross
    EXPECT_EQ(port.Pixels().At(side.h, side.v), red);
    EXPECT_EQ(port.Pixels().At(inside.h, inside.v), kWhitePixel);
}

namespace {

// Three models at x = 0, 10 and 20, so that a test can tell which one a slot holds after a change.
class PlacementDialogTest : public Engine3DTest {
protected:
    void SetUp() override {
        Engine3DTest::SetUp();
        headless::Dialogs().Reset();
        for (int i = 0; i < 3; ++i) {
            AddModel[i] = AddModelT{};
            AddModel[i].scale = {1, 1, 1};
            AddModel[i].translation = {float(i * 10), 0, 0};
        }
        NumAddModel = 3;
        savedGrad_ = gradcorrente;
        OpenWindow();
        ModelHooks() = ModelPlanHooks{DrawModelFootprints, PickAndDragModel, PlaceModelDialog};
    }
    void TearDown() override {
        ModelHooks() = ModelPlanHooks{};
        headless::Dialogs().Reset();
        ClearAddModels();
        gradcorrente = savedGrad_;
        Engine3DTest::TearDown();
    }
    uint8_t savedGrad_ = 0;
};

}  // namespace

// In grads a full turn is 400, which is stored as 2 pi radians. 400.01 is refused with one alert,
// and the same dialog then takes the corrected value, so one call uses up the whole script.
TEST_F(PlacementDialogTest, AnglesUpTo400AreTakenInTheAngleUnit) {
    gradcorrente = 0;  // grads
    auto& d = headless::Dialogs();
    d.Type(10, "400.01");
    d.Click(1);  // refused: the dialog stays
    d.Type(10, "400");
    d.Type(4, "12.5");
    d.Type(16, "2");
    d.Click(1);
    FaiTrasformaModello(1);
    EXPECT_EQ(headless::Alerts().Ids().size(), 1u);
    EXPECT_FLOAT_EQ(AddModel[1].rotation.x, float(2 * Pig));
    EXPECT_FLOAT_EQ(AddModel[1].translation.x, 12.5f);
    EXPECT_EQ(AddModel[1].scale.x, 2);
    EXPECT_EQ(AddModel[1].scale.y, 1);  // left as shown
}

// The third model, with x = 20, has to stand in slot 1 once the second is gone.
TEST_F(PlacementDialogTest, DeleteMovesTheFollowingModelsDown) {
    headless::Dialogs().Click(27);
    FaiTrasformaModello(1);
    ASSERT_EQ(NumAddModel, 2);
    EXPECT_EQ(AddModel[1].translation.x, 20);
}

// The typed 99 must stay in the dialog and not reach the model until the dialog is confirmed.
TEST_F(PlacementDialogTest, CancelKeepsTheValues) {
    headless::Dialogs().Type(4, "99");
    headless::Dialogs().Click(2);
    FaiTrasformaModello(0);
    EXPECT_EQ(AddModel[0].translation.x, 0);
    EXPECT_EQ(NumAddModel, 3);
}
