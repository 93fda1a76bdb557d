/*
 * Tests the 3D window from the engine's version check to the pixels drawn: building the document,
 * camera, window size, memory, terrain, added models and the timing of rebuilds. A test fills the
 * global records and the point and triangle tables, OpenWindow builds the document from them, and
 * UpdateVistaQD3D draws it. Changes made after the opening reach the scene through
 * AggiornaCamera3D, AggiornaFinestraQD3D or RicreaModello3D, so the order of these calls matters.
 * Results are read from the pane's pixels, the scene objects, the alerts shown and the calls noted
 * by the shell and view recorders.
 */
#include "view3d/engine3d.h"

#include <cmath>

#include "tests/view3d/engine3d_test_support.h"
#include "platform/resources.h"
#include "platform/text_encoding.h"
#include "terrain/view3d_services.h"
#include "view3d/view3d_resources.h"
#include "views/zoom_scroll.h"

namespace {

// A packed record's field by value (a reference to it may be misaligned).
template <typename T>
T Copy(T v) {
    return v;
}

using namespace scene3d;
using survey_fixture::AddPoint;

// Logs what a render pass submits, drawing into the same pane.
class RecordingContext : public PaneDrawContext {
public:
    // The lambda looks up the port whenever it is called instead of holding on to one bitmap. The
    // 3D window must be open on a RasterPort by then, as the result of the cast is used unchecked.
    explicit RecordingContext(const DrawContext& like)
        : PaneDrawContext([] { return &dynamic_cast<platform::RasterPort*>(WindowPort(k3DWindow))->Pixels(); }) {
        paneLeft = like.paneLeft, paneTop = like.paneTop, paneRight = like.paneRight, paneBottom = like.paneBottom;
    }
    void Submitted(const std::string& what) override { log.push_back(what); }
    std::vector<std::string> log;
};

// Two triangles of a 40 x 40 m square north-east of (1000, 2000): the
// south-west one of slope class 2, the other of class 5.
void TwoClassSquare(double north = 1000, double east = 2000) {
    AddPoint(north, east, 10, 10);
    AddPoint(north, east + 40, 10, 10);
    AddPoint(north + 40, east + 40, 10, 10);
    AddPoint(north + 40, east, 10, 10);
    Triangolo[0] = TriangoloT{};
    // Vertices are point numbers counted from 1 in the order of the AddPoint calls, so the point
    // table must be empty on entry; the triangle slots count from 0. Points 1 to 4 run south-west,
    // south-east, north-east, north-west.
    Triangolo[0].v[0] = 1, Triangolo[0].v[1] = 2, Triangolo[0].v[2] = 4;
    Triangolo[1] = TriangoloT{};
    Triangolo[1].v[0] = 2, Triangolo[1].v[1] = 3, Triangolo[1].v[2] = 4;
    Triangolo[0].classe[1] = 2;
    Triangolo[1].classe[1] = 5;
    NumTriangoli = 2;
    ColoreSupPend[0][2] = {65535, 0, 0};
    ColoreSupPend[0][5] = {0, 0, 65535};
    // Neither triangle is of class 1: this green is for the mesh mode, which paints both triangles
    // with it.
    ColoreSupPend[0][1] = {0, 40000, 0};
}

TEST_F(Engine3DTest, EngineVersionsBefore1Point5AreRefused) {
    struct Case {
        uint32_t major, minor;
        bool ok;
    };
    // 0.9 fails a check that looks at the minor number alone (9 is above 5), and 2.0 fails one
    // that wants a minor of at least 5 whatever the major.
    for (const Case& c : {Case{1, 4, false}, Case{0, 9, false}, Case{1, 5, true}, Case{2, 0, true}}) {
        // Both recorders gather across the passes, so without a reset the alert of 1.4 would still
        // be there when 0.9 is checked.
        platform::headless::Alerts().Reset();
        ShellRecorder().Reset();
        SetReportedVersion(c.major, c.minor);
        EXPECT_EQ(InizializzaViste3D(), c.ok) << c.major << "." << c.minor;
        EXPECT_EQ(gQuickDraw3DOk, c.ok);
        if (!c.ok) {
            ASSERT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlert3DMessage});
            EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], platform::ToUtf8(platform::GetIndString(kStr3DMessages, kMsgEngineTooOld)));
            EXPECT_EQ(ShellRecorder().menuChanges, std::vector<std::string>{"6/14 off"});
        } else {
            EXPECT_TRUE(platform::headless::Alerts().Ids().empty());
            EXPECT_EQ(gDocumento3D.renderer->classType, FourCC("ctwn"));
        }
    }
}

TEST_F(Engine3DTest, RenderPassSubmitsStylesMatrixTerrainThenEachModel) {
    OpenWindow();
    // Takes its pane edges from the context the opening made, so the window has to be open first.
    auto rec = std::make_shared<RecordingContext>(*gVista3D->GetDrawContext());
    gVista3D->SetDrawContext(rec);
    VisualizzaDocumento3D(&gDocumento3D);
    const std::vector<std::string> base = {"style interpolation 0", "style backfacing 2", "style fill 0", "transform",
                                           "group"};
    EXPECT_EQ(rec->log, base);

    NumAddModel = 2;
    AddModel[0].scale = AddModel[1].scale = {1, 1, 1};
    // Empty groups will do, as the log holds the order of submission and not what is drawn.
    for (int i = 0; i < 2; ++i) AddModelScenes[i].group = std::make_shared<Group>();
    ModelTrasformCreate();
    rec->log.clear();
    VisualizzaDocumento3D(&gDocumento3D);
    std::vector<std::string> want = base;
    // A model adds 8 entries: push, five transforms, its group and pop, so two models bring the
    // log from 5 to 5 + 2 * 8 = 21. The push and pop keep the transforms of one model from
    // reaching the next.
    for (int i = 0; i < 2; ++i)
        want.insert(want.end(), {"push", "transform", "transform", "transform", "transform", "transform", "group", "pop"});
    EXPECT_EQ(rec->log, want);
    DeinizializzaAddModels();
}

TEST_F(Engine3DTest, AddedModelsGetTheLightsAndTheShaderOfTheScene) {
    NumAddModel = 2;
    auto withLight = std::make_shared<Group>();
    withLight->Add(std::make_shared<Group>());
    withLight->Add(std::make_shared<Light>(LightKind::kAmbient));
    withLight->Add(std::make_shared<IlluminationShader>(IlluminationModel::kLambert));
    auto plain = std::make_shared<Group>();
    plain->Add(std::make_shared<Group>());
    AddModelScenes[0].group = withLight;
    AddModelScenes[1].group = plain;
    // The opening puts the lights and the shader into the model groups, so these must be in
    // AddModelScenes beforehand. The plain group ends with the shader ahead of the lights, the
    // reverse of the other.
    OpenWindow();
    // Replaced in place where there was one; after the first object otherwise.
    EXPECT_EQ(withLight->Count(), 3u);
    EXPECT_EQ(withLight->At(1), gVista3D->GetLightGroup());
    EXPECT_EQ(withLight->At(2), gDocumento3D.modelGroup->At(0));
    ASSERT_EQ(plain->Count(), 3u);
    EXPECT_EQ(plain->At(1), gDocumento3D.modelGroup->At(0));
    EXPECT_EQ(plain->At(2), gVista3D->GetLightGroup());
    DeinizializzaAddModels();
}

// The pane is 30 pixels shorter than the port: the camera takes the pane's
// proportions, so a square stays square.
TEST_F(Engine3DTest, CameraTakesThePanesProportions) {
    CameraKelvo.cameraType = kCameraVana;
    OpenWindow(400, 270);
    EXPECT_FLOAT_EQ(gVista3D->GetCamera()->aspectRatioXToY, 400.0f / 270.0f);
    CameraKelvo.cameraType = kCameraOrth;
    CameraKelvo.orthoWidth = 1000;
    OpenWindow(400, 270);
    const Camera& c = *gVista3D->GetCamera();
    EXPECT_FLOAT_EQ(c.left, -500);
    EXPECT_FLOAT_EQ(c.right, 500);
    // Half the width is 500, and 500 * 270 / 400 = 337.5. The whole port, 300 high, would give
    // 375.
    EXPECT_FLOAT_EQ(c.top, 337.5f);
    EXPECT_FLOAT_EQ(c.bottom, -337.5f);
    AggiornaCamera3D(0);
    EXPECT_FLOAT_EQ(gVista3D->GetCamera()->top, 337.5f);
}

TEST_F(Engine3DTest, ASquareSeenStraightDownCoversASquareOfPixels) {
    TwoClassSquare();
    // A view 64 m wide on a pane of 64 pixels makes one pixel a metre, so the 40 m side must cover
    // 40 pixels.
    CameraAbove(1020, 2020, 64);
    OpenWindow(64, 48);
    UpdateVistaQD3D();
    // Starting values outside the pane: if nothing is drawn both spans are -100 and agree, but the
    // check for 40 fails.
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (Pane(x, y) != 0xFFFFFFFFu) {
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    EXPECT_EQ(maxX - minX, maxY - minY);
    EXPECT_EQ(maxX - minX + 1, 40);
}

TEST_F(Engine3DTest, CameraPlacementFollowsTheOrientation) {
    CameraKelvo.cameraLocation = {100, 200, 50};
    CameraKelvo.pointOfInterest = {0, 0, 0};
    // Different x and y, so that an exchange would show.
    CameraKelvo.upVector = {0, 1, 1};
    // With 0 the scene takes the record's y as its x and the x as its y: (100, 200) becomes (200,
    // 100). With 1 they stay as they are.
    for (uint8_t orient : {0, 1}) {
        orientcorrente = orient;
        OpenWindow();
        const Camera& c = *gVista3D->GetCamera();
        EXPECT_EQ(c.location.x, orient ? 100 : 200);
        EXPECT_EQ(c.location.y, orient ? 200 : 100);
        EXPECT_EQ(c.location.z, 50);
        EXPECT_EQ(c.upVector.y, 1);  // never exchanged
        EXPECT_EQ(c.upVector.x, 0);
    }
    orientcorrente = 0;
}

TEST_F(Engine3DTest, DegenerateCameraValuesAreKeptSane) {
    OpenWindow();
    // A copy, not a reference, so that the camera take-over below can't change the value compared.
    const Vec3 before = gVista3D->GetCamera()->location;
    // The line of sight has length zero here, and normalising it would divide by zero; the
    // expected camera stays at its place.
    CameraKelvo.pointOfInterest = CameraKelvo.cameraLocation;  // on its target
    CameraKelvo.hither = 0;
    CameraKelvo.yon = -5;
    CameraKelvo.fieldOfView = std::nan("");
    AggiornaCamera3D(1);
    const Camera& c = *gVista3D->GetCamera();
    EXPECT_EQ(c.location.x, before.x);
    EXPECT_GE(c.hither, 0.01f);
    EXPECT_GT(c.yon, c.hither);
    EXPECT_TRUE(std::isfinite(c.fieldOfView));
    EXPECT_EQ(Copy(CameraKelvo.hither), 0);  // the record itself is left alone
    Illuminazione.direction = {0, 0, 0};
    Illuminazione.ambientBrightness = std::nan("");
    AggiornaFinestraQD3D();
    UpdateVistaQD3D();  // no NaN reaches a pixel
    EXPECT_TRUE(platform::headless::Alerts().Ids().empty());
}

TEST_F(Engine3DTest, MemoryTestAsksEightBytesAPixelIn64Bits) {
    // 1000 * 1000 * 8 is 8000000, plus a fixed 100000. The next size gives 2147583648, just past
    // the largest signed 32-bit number, 2147483647.
    EXPECT_EQ(MemoryFor3DWindow(Rect{0, 0, 1000, 1000}), 8100000);
    EXPECT_EQ(MemoryFor3DWindow(Rect{0, 0, 16384, 16384}), 2147583648LL);
    platform::headless::System().freeMemory = 8100000;
    EXPECT_TRUE(TestMemoriaQD3D(Rect{0, 0, 1000, 1000}));
    // One more line of 1000 pixels needs 8108000 bytes, over the 8100000 free; the exact amount
    // above was enough.
    EXPECT_FALSE(TestMemoriaQD3D(Rect{0, 0, 1000, 1001}));
    platform::headless::System().freeMemory = 1u << 30;
    // Cut to a signed 32-bit number the need would turn negative and seem to fit in 1 GB.
    EXPECT_FALSE(TestMemoriaQD3D(Rect{0, 0, 16384, 16384}));
    EXPECT_EQ(platform::headless::Alerts().Ids(), (std::vector<int16_t>{kAlertNoMemoryFor3D, kAlertNoMemoryFor3D}));
}

TEST_F(Engine3DTest, ASizeThatDoesNotFitIsUndone) {
    OpenWindow(200, 100);
    // Passes with the first size, 200 x 130 with the strip, which is the size the window must go
    // back to below.
    Window3DResized();
    // As much as the fixed part of the need alone, so a window with any pixels is too large.
    platform::headless::System().freeMemory = 100000;
    port_->Resize(800, 600);
    Window3DResized();
    EXPECT_EQ(ShellRecorder().windowSizes, std::vector<std::string>{"5 200x130"});
    EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertNoMemoryFor3D});
    EXPECT_FALSE(nowindow[k3DWindow]);
}

TEST_F(Engine3DTest, ResizeKeepsThePaneAndTheCameraInStep) {
    CameraKelvo.cameraType = kCameraVana;
    OpenWindow(200, 100);
    port_->Resize(300, 130);
    myviewrect[k3DWindow] = ViewRectFor(k3DWindow, port_->PortRect());
    Window3DResized();
    // 300 by 100, not 300 by 130: the strip is left out of the proportions. The pane's bottom edge
    // is still 130, because it is measured in the port.
    EXPECT_FLOAT_EQ(gVista3D->GetCamera()->aspectRatioXToY, 300.0f / 100.0f);
    EXPECT_EQ(gVista3D->GetDrawContext()->paneRight, 300);
    EXPECT_EQ(gVista3D->GetDrawContext()->paneBottom, 130);
}

// Many changes in one event rebuild the document once, at the next drawing.
TEST_F(Engine3DTest, RebuildsWaitForTheNextDrawing) {
    OpenWindow();
    // Drops what the opening itself recorded, so the counts below belong to the loop.
    View3DRecorder().Reset();
    ShellRecorder().invalidated.clear();
    for (int i = 0; i < 1000; ++i) AggiornaFinestraQD3D();
    RicreaModello3D();
    EXPECT_EQ(View3DRecorder().rebuilds, 0);
    // Invalidating is not held back: 1000 + 1 calls give 1001 requests and no rebuild. The first
    // drawing then does the one rebuild, and the second finds nothing pending.
    EXPECT_EQ(ShellRecorder().invalidated.size(), 1001u);
    UpdateVistaQD3D();
    UpdateVistaQD3D();
    EXPECT_EQ(View3DRecorder().rebuilds, 1);
    // A camera take-over alone rebuilds nothing.
    AggiornaCamera3D(1);
    EXPECT_EQ(View3DRecorder().rebuilds, 1);
}

TEST_F(Engine3DTest, ClosedWindowBuildsAndInvalidatesNothing) {
    AggiornaFinestraQD3D();
    RicreaModello3D();
    UpdateVistaQD3D();
    EXPECT_TRUE(ShellRecorder().invalidated.empty());
    EXPECT_EQ(View3DRecorder().rebuilds, 0);
    // The calls are counted even with the window closed; it is the work behind them that is left
    // out.
    EXPECT_EQ(View3DRecorder().aggiornaFinestra, 1);
    EXPECT_EQ(View3DRecorder().ricreaModello, 1);
    EXPECT_EQ(gDocumento3D.view, nullptr);
}

TEST_F(Engine3DTest, WindowCommandBringsABackWindowForwardOnly) {
    OpenWindow();
    const size_t made = ShellRecorder().windowsSetUp.size();
    ShellRecorder().frontWindow = kPlanWindow;
    ComandoCreaVista3D();
    EXPECT_EQ(ShellRecorder().windowsSetUp.size(), made);
    ShellRecorder().frontWindow = k3DWindow;
    ComandoCreaVista3D();  // in front: closed and made again
    EXPECT_EQ(ShellRecorder().windowsSetUp.size(), made + 1);
    // A single closing: the first command, with the window behind the plan, closes nothing.
    EXPECT_EQ(ShellRecorder().windowsClosed, std::vector<int16_t>{k3DWindow});
}

TEST_F(Engine3DTest, AnUnknownIlluminationModelShowsTheBackgroundOnly) {
    TwoClassSquare();
    CameraAbove(1020, 2020);
    Illuminazione.illuminationModel = 3;
    Vista3D.backgroundColor = {0, 0, 0};
    OpenWindow();
    UpdateVistaQD3D();
    // The terrain is in the tables but stays out of the scene, so even the group is empty.
    EXPECT_EQ(gDocumento3D.modelGroup->Count(), 0u);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(Pane(x, y), 0xFF000000u);
}

// Flat, unlit: each triangle shows its slope class's colour in polygon mode,
// the class-1 colour in mesh mode.
TEST_F(Engine3DTest, TwoClassTerrainShowsItsColoursInEitherGeometryMode) {
    TwoClassSquare();
    CameraAbove(1020, 2020);
    // Mode 0 is polygons, giving red and blue; mode 1 is the mesh, giving green twice. The mode is
    // set before the opening, which builds the terrain.
    for (int mode : {0, 1}) {
        Vista3D.geometryMode = mode;
        OpenWindow();
        UpdateVistaQD3D();
        // South-west triangle (1, 2, 4) lies below the diagonal from the
        // north-west to the south-east corner.
        const uint32_t sw = Pane(20, 40), ne = Pane(44, 8);
        EXPECT_EQ(sw, PixelOfColour(mode ? ColoreSupPend[0][1] : ColoreSupPend[0][2])) << mode;
        EXPECT_EQ(ne, PixelOfColour(mode ? ColoreSupPend[0][1] : ColoreSupPend[0][5])) << mode;
        EXPECT_EQ(Pane(1, 1), 0xFFFFFFFFu);
    }
}

// The same survey 5,000,000 m north and 500,000 m east draws the same pixels.
TEST_F(Engine3DTest, SurveyFarFromTheOriginDrawsAsAtTheOrigin) {
    auto render = [&](double north, double east) {
        // Starts over for each picture, since the triangle names points 1 to 3 and these must be
        // the ones added next.
        Start();
        // Small triangles of 1.3 m, odd millimetres.
        AddPoint(north + 0.113, east + 0.271, 3.5f, 0);
        AddPoint(north + 0.907, east + 1.352, 3.9f, 0);
        AddPoint(north + 1.411, east + 0.187, 3.2f, 0);
        Triangolo[0] = TriangoloT{};
        Triangolo[0].v[0] = 1, Triangolo[0].v[1] = 2, Triangolo[0].v[2] = 3;
        NumTriangoli = 1;
        ColoreSupPend[0][0] = {0, 0, 0};
        Illuminazione.illuminationModel = 0;
        Vista3D.interpolationStyle = 2;
        // Half a metre is exact even in a float at 5000000, so the camera stands at the same place
        // relative to the survey in both pictures.
        CameraAbove(north + 0.5, east + 0.5, 2);
        OpenWindow();
        UpdateVistaQD3D();
        return Pixels();
    };
    const platform::Bitmap near0 = render(0, 0);
    // Near 5000000 floats lie 0.5 m apart, so triangle corners rounded to float before the origin
    // is moved would shift visibly in a triangle of 1.3 m.
    const platform::Bitmap far = render(5000000, 500000);
    int drawn = 0;
    // Begins below the strip, whose painted pixels would otherwise be counted.
    for (int y = kStrip3DHeight; y < near0.Height(); ++y)
        for (int x = 0; x < near0.Width(); ++x) drawn += near0.At(x, y) != 0xFFFFFFFFu;
    // Rules out that two blank pictures pass as equal.
    EXPECT_GT(drawn, 300);
    EXPECT_TRUE(near0 == far);
}

// Triangles stored clockwise and counter-clockwise from above: with back
// faces removed the polygons draw every one of them, as with both faces drawn.
TEST_F(Engine3DTest, RemovingBackFacesLeavesNoHoleInPolygonMode) {
    auto render = [&](uint8_t backfacing) {
        Start();
        AddPoint(0, 0, 1, 0), AddPoint(0, 10, 1, 0), AddPoint(10, 0, 1, 0), AddPoint(10, 10, 1, 0);
        Triangolo[0] = TriangoloT{};
        Triangolo[0].v[0] = 1, Triangolo[0].v[1] = 2, Triangolo[0].v[2] = 3;  // counter-clockwise in the scene
        Triangolo[1] = TriangoloT{};
        Triangolo[1].v[0] = 2, Triangolo[1].v[1] = 3, Triangolo[1].v[2] = 4;  // clockwise
        NumTriangoli = 2;
        ColoreSupPend[0][0] = {0, 0, 0};
        Illuminazione.illuminationModel = 0;
        Vista3D.geometryMode = 0;
        // Of the two values used here, 1 removes back faces and 0 draws both sides. The second
        // picture is thus the full one to compare with.
        Vista3D.backfacingStyle = backfacing;
        CameraAbove(5, 5, 16);
        OpenWindow();
        UpdateVistaQD3D();
        return Pixels();
    };
    const platform::Bitmap removed = render(1), both = render(0);
    int drawn = 0;
    for (int y = kStrip3DHeight; y < removed.Height(); ++y)
        for (int x = 0; x < removed.Width(); ++x) drawn += removed.At(x, y) != 0xFFFFFFFFu;
    // Guards against a blank pair; a triangle lost from one picture is caught by the comparison.
    EXPECT_GT(drawn, 600);
    EXPECT_TRUE(removed == both);
}

TEST_F(Engine3DTest, ClosingTheDocumentDropsModelsAndTexture) {
    OpenWindow();
    NumAddModel = 1;
    AddModelScenes[0].group = std::make_shared<Group>();
    OKTexture = 1;
    thePicture = {1, 2, 3};
    DeinizializzaLavoro3D();
    EXPECT_EQ(NumAddModel, 0);
    // The slot must be emptied as well as the count: a shared pointer left in it would keep the
    // whole group alive.
    EXPECT_EQ(AddModelScenes[0].group, nullptr);
    EXPECT_EQ(OKTexture, 0);
    EXPECT_EQ(gDocumento3D.view, nullptr);
    EXPECT_NE(gDocumento3D.renderer, nullptr);  // the renderer outlives documents
}

TEST_F(Engine3DTest, StripIsPaintedAboveThePane) {
    OpenWindow();
    UpdateVistaQD3D();
    EXPECT_NE(Pixels().At(5, 5), 0xFFFFFFFFu);
    // No terrain was added, so the pane below the strip shows the white background.
    EXPECT_EQ(Pixels().At(5, kStrip3DHeight + 5), 0xFFFFFFFFu);
}

}  // namespace

namespace {

// The platform reports the size of a window it is still making: there is no
// document to adjust yet, and no alert.
TEST_F(Engine3DTest, ResizeOfTheWindowBeingMadeIsNoFailure) {
    OpenWindow();
    // Leaves a window that has a size but no document behind it, the state in which a resize must
    // return quietly.
    DeinizializzaDocumento3D(&gDocumento3D);
    gVista3D = nullptr;  // as at the program's first opening
    Window3DResized();
    EXPECT_TRUE(platform::headless::Alerts().Ids().empty());
}

}  // namespace

namespace {

// The settings dialogs call the 3D view through the program's view host.
TEST_F(Engine3DTest, TheViewHostPassesRebuildsAndRedrawsOn) {
    PlanViews views;
    SetViewHost(&views);
    OpenWindow();
    View3DRecorder().Reset();
    Views().AggiornaFinestraQD3D();
    Views().UpdateVistaQD3D();
    EXPECT_EQ(View3DRecorder().aggiornaFinestra, 1);
    EXPECT_EQ(View3DRecorder().updateVista, 1);
    // The first call only marks the document; the redraw through the host carries out the rebuild,
    // hence one and not two.
    EXPECT_EQ(View3DRecorder().rebuilds, 1);
    // The host is a local variable, so its pointer has to be withdrawn before the test returns.
    SetViewHost(nullptr);
}

}  // namespace

namespace {

// A camera type no camera is made of (a damaged "CameraPar"): the failing
// steps are reported, and the window without a view says so once, not at
// every redraw behind each alert.
TEST_F(Engine3DTest, AWindowWithoutAViewSaysSoOnce) {
    CameraKelvo.cameraType = 0x78787878;
    OpenWindow();
    UpdateVistaQD3D();
    UpdateVistaQD3D();
    // Three alerts in all over one opening and two redraws. They share the id 128, so the texts
    // are compared as well, in the order shown.
    const std::vector<int16_t> alerts(3, 128);
    EXPECT_EQ(platform::headless::Alerts().Ids(), alerts);
    std::vector<std::string> texts;
    for (const auto& a : platform::headless::Alerts().shown) texts.push_back(a.params[0]);
    EXPECT_EQ(texts, (std::vector<std::string>{platform::ToUtf8(platform::GetIndString(kStr3DMessages, kMsgNoCamera)),
                                               platform::ToUtf8(platform::GetIndString(kStr3DMessages, kMsgNoView)),
                                               platform::ToUtf8(platform::GetIndString(kStr3DMessages, kMsgCannotStartDrawing))}));
}

}  // namespace
