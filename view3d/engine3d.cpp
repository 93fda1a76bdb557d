/*
 * Builds, draws and releases the 3D view of the terrain from the global camera, lighting and view
 * records. SubCreaVistaTridimensionale opens the window when needed and has GeneraDocumento3D make
 * the view, then the model, then the styles. Changes elsewhere are usually only noted in gPending;
 * UpdateVistaQD3D carries them out through Flush3DRebuild before it draws, so several changes cost
 * one rebuild. Camera changes and resizing adjust the existing camera instead. Most entry points
 * do nothing unless gQuickDraw3DOk is set and the window is open, which means that a document must
 * be released before its window is closed.
 */
#include "view3d/engine3d.h"

#include <algorithm>
#include <cmath>

#include "foundation/file_errors.h"
#include "foundation/menu_items.h"
#include "foundation/number_format.h"
#include "platform/alerts.h"
#include "platform/drawing.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "files/added_models.h"
#include "view3d/terrain_geometry.h"
#include "files/texture.h"
#include "files/view3d_records.h"
#include "terrain/view3d_services.h"
#include "view3d/view3d_resources.h"

using namespace scene3d;

_documentRecord gDocumento3D;
// Set by CreaVista3D, and the same object as gDocumento3D.view once a build has succeeded. Camera
// and size changes go through this one.
ViewRef gVista3D;
uint32_t rendererObjectType = FourCC("ctwn");
std::array<AddModelScene, 15> AddModelScenes;

namespace {

// kDocument covers everything kModel does, so it may replace kModel but not the other way round.
enum class Pending { kNone, kModel, kDocument };
Pending gPending = Pending::kNone;
// The document has no view and that was said once: every redraw of the
// window would say it again, behind each alert.
bool gNoViewReported = false;

constexpr double kPi = 3.14159265358979323846;

bool Window3DOpen() { return !nowindow[k3DWindow]; }

// Maps 16-bit channels to 0 to 1, so 65535 becomes 1.0.
Color ColourOf(const RGBColor& c) { return {c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f}; }

bool Finite(double v) { return std::isfinite(v); }
bool Finite(const TQ3Point3D& p) { return Finite(p.x) && Finite(p.y) && Finite(p.z); }

// The port bounds of window 5 (empty while there is none).
Rect PortBounds() {
    platform::Port* port = WindowPort(k3DWindow);
    return port ? port->PortRect() : Rect{0, 0, 0, 0};
}

// W and the pane's height: the port less the strip.
void PaneSize(double& W, double& H) {
    // Both sizes are at least 1, even for a missing port or a window lower than the strip, because
    // FrameForPane divides by them.
    const Rect r = PortBounds();
    W = std::max(1, r.right - r.left);
    H = std::max(1, r.bottom - r.top - kStrip3DHeight);
}

Vec3 SceneOf(const TQ3Point3D& p) {
    // With orientcorrente 0 the scene has x and y exchanged. InizializzaLuci3D does the same with
    // the light's direction, and the two must agree.
    return orientcorrente == 0 ? Vec3{p.y, p.x, p.z} : Vec3{p.x, p.y, p.z};
}

// Placement and range from CameraKelvo, kept sane without changing the
// record: hither at least 0.01, yon beyond it; a camera on its target, an up
// vector along the line of sight or a value that is not a number keeps the
// camera's last placement.
void PlaceCamera(Camera& c, bool fresh) {
    const Camera3DT& k = CameraKelvo;
    const Vec3 loc = SceneOf(k.cameraLocation), poi = SceneOf(k.pointOfInterest);
    const Vec3 up{k.upVector.x, k.upVector.y, k.upVector.z};
    const Vec3 d{poi.x - loc.x, poi.y - loc.y, poi.z - loc.z};
    // The cross product of line of sight and up vector is zero when they are parallel, and then no
    // camera orientation can be derived. The squared length of d is zero when camera and target
    // coincide.
    const Vec3 cross{d.y * up.z - d.z * up.y, d.z * up.x - d.x * up.z, d.x * up.y - d.y * up.x};
    const bool sound = Finite(k.cameraLocation) && Finite(k.pointOfInterest) && Finite(k.upVector.x) &&
                       Finite(k.upVector.y) && Finite(k.upVector.z) && (d.x * d.x + d.y * d.y + d.z * d.z) > 0 &&
                       (cross.x * cross.x + cross.y * cross.y + cross.z * cross.z) > 0;
    // A new camera has no earlier placement to keep, so it takes the record's values even when
    // they are not sound.
    if (sound || fresh) {
        c.location = loc;
        c.pointOfInterest = poi;
        c.upVector = up;
    }
    const double recordHither = k.hither, recordYon = k.yon;  // copies: the record is packed
    double hither = Finite(recordHither) ? std::max(recordHither, 0.01) : 0.01;
    double yon = Finite(recordYon) ? recordYon : 10000;
    // Near 10 with far 5 gives a far plane of 11.01. The negated test also covers a far plane only
    // just beyond the near one.
    if (!(yon > hither * 1.001)) yon = hither * 1.001 + 1;
    c.hither = static_cast<float>(hither);
    c.yon = static_cast<float>(yon);
}

double FieldOfView() {
    const double f = CameraKelvo.fieldOfView;
    // In radians, so the range is about 5.7 to 168.5 degrees. An angle of 179 degrees from the
    // dialog is drawn as 168.5, while the record keeps 179. A value that is not a number gives 60
    // degrees.
    return Finite(f) ? std::clamp(f, 0.1, kPi - 0.2) : kPi / 3;
}

double OrthoWidth() {
    const double w = CameraKelvo.orthoWidth;
    if (!Finite(w)) return 1000;
    // Keeps the width away from zero but preserves its sign: 0 becomes 0.000001 and -500 stays
    // -500.
    return std::fabs(w) < 1e-6 ? (w < 0 ? -1e-6 : 1e-6) : w;
}

float Brightness(double b) { return Finite(b) ? static_cast<float>(b) : 0.0f; }

void Submitting(ViewRef& view, Status& status, const ObjectRef& o) {
    // After a failure the remaining submissions are skipped, so status still holds that failure
    // for the caller.
    if (status != Status::kSuccess) return;
    status = view->Submit(o);
}

// In each added model's group: o replaces the first object of type t, or
// follows the group's first object when there is none.
void PutIntoAddedModels(uint32_t t, const ObjectRef& o) {
    // The clamp keeps a count that is negative or too large from running outside the array. Models
    // without a group are passed over.
    for (int i = 0; i < std::clamp<int>(NumAddModel, 0, kMaxAddModels); ++i) {
        const GroupRef& g = AddModelScenes[i].group;
        if (!g) continue;
        const int at = g->FindFirst(t);
        if (at >= 0)
            g->Replace(at, o);
        else
            g->InsertAfter(0, o);
    }
}

}  // namespace

// A view-angle camera needs only the ratio of the sides. For an orthographic one the height
// follows from the width: a pane of 800 by 400 and a width of 1000 give left -500, right 500, top
// 250 and bottom -250.
void FrameForPane(Camera& c, double W, double H) {
    if (c.kind == CameraKind::kViewAngle) {
        c.aspectRatioXToY = static_cast<float>(W / H);
        return;
    }
    const double w = OrthoWidth(), h = w * H / W;
    c.left = static_cast<float>(-w / 2);
    c.right = static_cast<float>(w / 2);
    c.top = static_cast<float>(h / 2);
    c.bottom = static_cast<float>(-h / 2);
}

// Engine life.

uint8_t MyEnvironmentHasQuickDraw3D() {
    arrotondaSup = 0;
    return 1;
}

uint8_t InizializzaViste3D() {
    thewindow[k3DWindow] = nullptr;
    NumAddModel = 0;
    MyEnvironmentHasQuickDraw3D();
    gDocumento3D.modelGroup = nullptr;
    uint32_t major = 0, minor = 0;
    GetVersion(major, minor);
    // Versions up to 1.4 are turned down and 1.5 is accepted. On refusal gQuickDraw3DOk is 0,
    // which makes the building and drawing functions return at once, and the menu command is
    // disabled.
    if (major == 0 || (major == 1 && minor <= 4)) {
        gQuickDraw3DOk = 0;
        MessaggioQD3D(kMsgEngineTooOld);
        DisableItem(kMenu6, kItemCompute3DView);
        return 0;
    }
    gQuickDraw3DOk = 1;
    InizializzaIlluminazione();
    InizializzaVista3D();
    InizializzaCamera();
    rendererObjectType = FourCC("ctwn");
    // The renderer is made once and reused by each new view. Releasing the document leaves it in
    // place; DeinizializzaViste3D lets it go.
    gDocumento3D.renderer = NewRenderer(rendererObjectType);
    return 1;
}

void DeinizializzaViste3D() {
    if (!gQuickDraw3DOk) return;
    DeinizializzaAddModels();
    gDocumento3D.renderer = nullptr;
}

void MessaggioQD3D(const PStr255& text) {
    // The text takes the place of ^0 in the alert, and the other three parameters keep their
    // current strings.
    platform::ParamText(text, stparam[1], stparam[2], stparam[3]);
    platform::StopAlert(kAlert3DMessage);
}

void MessaggioQD3D(int16_t item) { MessaggioQD3D(platform::GetIndString(kStr3DMessages, item)); }

int64_t MemoryFor3DWindow(const Rect& r) {
    // Counts 8 bytes a pixel plus a fixed 100,000, so 500 by 400 needs 1,700,000 bytes. The sides
    // are widened to 64 bits before multiplying so that the product cannot overflow an int.
    return int64_t(r.bottom - r.top) * int64_t(r.right - r.left) * 8 + 100000;
}

uint8_t TestMemoriaQD3D(const Rect& r) {
    // A negative estimate is raised to 0 before the cast, which would otherwise turn it into a
    // huge unsigned number.
    if (uint64_t(std::max<int64_t>(0, MemoryFor3DWindow(r))) <= platform::System().FreeMemoryBytes()) return 1;
    platform::StopAlert(kAlertNoMemoryFor3D);
    return 0;
}

uint8_t TestMemoriaQD3DChiudi(const Rect& r) {
    if (TestMemoriaQD3D(r)) return 1;
    // Comes before CloseWindow, because releasing the document does nothing once the window is
    // gone.
    DeinizializzaFinestra3D();
    CloseWindow(k3DWindow);
    DrawPallette(kPlanWindow);
    return 0;
}

// Building.

DrawContextRef CreaContesto3D(int16_t window) {
    // The port is looked up each time pixels are wanted, so the context holds no pointer to a
    // bitmap that a closed window has taken with it. Without a raster port the result is null.
    auto c = std::make_shared<PaneDrawContext>([window]() -> platform::Bitmap* {
        auto* port = dynamic_cast<platform::RasterPort*>(WindowPort(window));
        return port ? &port->Pixels() : nullptr;
    });
    c->clearColor = ColourOf(Vista3D.backgroundColor);
    const Rect& v = myviewrect[window];
    c->paneLeft = 0;
    // The scene starts below the control strip. Right and bottom are copied from the window's view
    // rectangle, so Window3DResized has to renew them.
    c->paneTop = kStrip3DHeight;
    c->paneRight = v.right;
    c->paneBottom = v.bottom;
    c->paneActive = true;
    c->doubleBuffer = true;
    return c;
}

// A camera type other than the two known ones gives null, which CreaVista3D reports. The order of
// the later steps is free except that PaneSize must come before FrameForPane.
CameraRef InizializzaCamera3D(int16_t) {
    CameraRef c;
    if (CameraKelvo.cameraType == kCameraOrth)
        c = std::make_shared<Camera>(CameraKind::kOrthographic);
    else if (CameraKelvo.cameraType == kCameraVana)
        c = std::make_shared<Camera>(CameraKind::kViewAngle);
    else
        return nullptr;
    PlaceCamera(*c, true);
    c->fieldOfView = static_cast<float>(FieldOfView());
    double W, H;
    PaneSize(W, H);
    FrameForPane(*c, W, H);
    return c;
}

std::shared_ptr<LightGroup> InizializzaLuci3D() {
    const IlluminazioneT& L = Illuminazione;
    auto group = std::make_shared<LightGroup>();
    auto ambient = std::make_shared<Light>(LightKind::kAmbient);
    ambient->on = L.ambientOn;
    ambient->brightness = Brightness(L.ambientBrightness);
    ambient->color = ColourOf(L.ambientColor);
    auto directional = std::make_shared<Light>(LightKind::kDirectional);
    directional->on = L.directionalOn;
    directional->brightness = Brightness(L.directionalBrightness);
    directional->color = ColourOf(L.directionalColor);
    directional->castsShadows = L.castsShadows;
    const TQ3Vector3D& d = L.direction;
    directional->direction = orientcorrente == 0 ? Vec3{d.y, d.x, d.z} : Vec3{d.x, d.y, d.z};
    // One unusable component discards the whole direction and leaves a zero vector.
    if (!Finite(d.x) || !Finite(d.y) || !Finite(d.z)) directional->direction = {0, 0, 0};
    auto point = std::make_shared<Light>(LightKind::kPoint);
    // The point light has no settings of its own: it shares the switch, colour and shadow flag of
    // the directional light, at a fixed low brightness and a fixed place.
    point->on = L.directionalOn;
    point->brightness = 0.15f;
    point->color = ColourOf(L.directionalColor);
    point->castsShadows = L.castsShadows;
    point->location = {-500, -500, 1700};
    group->Add(ambient);
    group->Add(directional);
    group->Add(point);
    return group;
}

// The parts are attached one after another, and the first that cannot be made is reported and
// gives null. The renderer must exist beforehand.
ViewRef CreaVista3D(int16_t window) {
    gVista3D = std::make_shared<View>();
    DrawContextRef context = CreaContesto3D(window);
    if (!context) {
        MessaggioQD3D(kMsgNoDrawingArea);
        return nullptr;
    }
    gVista3D->SetDrawContext(context);
    if (!gDocumento3D.renderer) {
        MessaggioQD3D(kMsgNoRenderer);
        return nullptr;
    }
    gVista3D->SetRenderer(gDocumento3D.renderer);
    CameraRef camera = InizializzaCamera3D(window);
    if (!camera) {
        MessaggioQD3D(kMsgNoCamera);
        return nullptr;
    }
    gVista3D->SetCamera(camera);
    std::shared_ptr<LightGroup> lights = InizializzaLuci3D();
    if (!lights) {
        MessaggioQD3D(kMsgNoLights);
        return nullptr;
    }
    gVista3D->SetLightGroup(lights);
    // The added models receive the same light group object as the view, replacing the one from the
    // build before.
    PutIntoAddedModels(kTypeLight, lights);
    return gVista3D;
}

void CreaModello3D(_documentRecord* doc) {
    doc->modelGroup = std::make_shared<Group>();
    std::shared_ptr<IlluminationShader> shader;
    switch (Illuminazione.illuminationModel) {
        case 0: shader = std::make_shared<IlluminationShader>(IlluminationModel::kLambert); break;
        case 1: shader = std::make_shared<IlluminationShader>(IlluminationModel::kPhong); break;
        case 2: shader = std::make_shared<IlluminationShader>(IlluminationModel::kNull); break;
        default: return;  // no shader: the group stays empty
    }
    // The shader goes in ahead of the terrain surfaces, and the added models later get this same
    // object, so one lighting model serves the whole scene.
    doc->modelGroup->Add(shader);
    SuperficiQD3D(*doc->modelGroup);
    // The models have to be loaded before the shader is handed out, as only existing groups
    // receive it.
    if (!AddModelsLoaded) LoadAddModels();
    PutIntoAddedModels(kTypeIlluminationShader, shader);
}

uint8_t GeneraDocumento3D(_documentRecord* doc) {
    if (!gQuickDraw3DOk) return 0;
    // Each new document may report a missing view once more when it is drawn.
    gNoViewReported = false;
    doc->view = CreaVista3D(k3DWindow);
    // The build goes on without a view; VisualizzaDocumento3D tests for that before drawing.
    if (!doc->view) MessaggioQD3D(kMsgNoView);
    CreaModello3D(doc);
    doc->fillStyleObject = NewStyle(StyleKind::kFill, Vista3D.fillStyle);
    doc->interpolationStyleObject = NewStyle(StyleKind::kInterpolation, Vista3D.interpolationStyle);
    doc->backfacingStyleObject = NewStyle(StyleKind::kBackfacing, Vista3D.backfacingStyle);
    // The identity matrix: a new document starts unturned and unmoved.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) doc->modelMatrix[i][j] = i == j ? 1.0f : 0.0f;
    return 1;
}

void DeinizializzaDocumento3D(_documentRecord* doc) {
    if (!gQuickDraw3DOk || !Window3DOpen()) return;
    doc->view = nullptr;
    doc->modelGroup = nullptr;
    doc->interpolationStyleObject = doc->backfacingStyleObject = doc->fillStyleObject = nullptr;
}

// Rebuilds.

uint8_t RicreaVista3D(_documentRecord* doc) {
    // Renews terrain and shader only, so view, camera and lights stay as they are.
    if (gQuickDraw3DOk) CreaModello3D(doc);
    return doc->modelGroup != nullptr;
}

// A nonzero newWindow closes the present window and opens another; 0 keeps an open one. Either way
// the old document is released first, while the window still exists. Returns 0 when the engine is
// unusable or no window could be opened.
uint8_t SubCreaVistaTridimensionale(uint8_t newWindow) {
    if (!gQuickDraw3DOk) return 0;
    if (Window3DOpen()) {
        DeinizializzaDocumento3D(&gDocumento3D);
        if (newWindow) CloseWindow(k3DWindow);
    }
    if (!Window3DOpen()) {
        setupwindow(kWind3D, k3DWindow);
        if (!Window3DOpen()) return 0;
    }
    GeneraDocumento3D(&gDocumento3D);
    // Everything has just been built from the current records, so a rebuild noted earlier is no
    // longer needed.
    gPending = Pending::kNone;
    ++View3DRecorder().rebuilds;
    return 1;
}

void ComandoCreaVista3D() {
    if (!gQuickDraw3DOk) return;
    // A window behind others is only brought to the front, without a rebuild. If it is already in
    // front, or there is none, the view is made anew in a new window.
    if (Window3DOpen() && CercaWindowFront() != k3DWindow) {
        SelectNFWindow(k3DWindow);
        return;
    }
    SubCreaVistaTridimensionale(1);
}

namespace view3d {

void AggiornaFinestraQD3D() {
    ++View3DRecorder().aggiornaFinestra;
    if (!gQuickDraw3DOk || !Window3DOpen()) return;
    gPending = Pending::kDocument;
    InvalWind(k3DWindow);
}


void RicreaModello3D() {
    ++View3DRecorder().ricreaModello;
    if (!gQuickDraw3DOk || !Window3DOpen()) return;
    // Does not overwrite kDocument, which would reduce a full rebuild to one of the model alone.
    if (gPending == Pending::kNone) gPending = Pending::kModel;
    InvalWind(k3DWindow);
}

}  // namespace view3d

void Flush3DRebuild() {
    const Pending p = gPending;
    // Cleared before the work starts, so a redraw set off by the rebuild finds nothing waiting. A
    // note left over from a closed window is dropped here as well.
    gPending = Pending::kNone;
    if (p == Pending::kNone || !gQuickDraw3DOk || !Window3DOpen()) return;
    if (p == Pending::kDocument) {
        SubCreaVistaTridimensionale(0);
        return;
    }
    RicreaVista3D(&gDocumento3D);
    ++View3DRecorder().rebuilds;
}

// Drawing.

void VisualizzaDocumento3D(_documentRecord* doc) {
    if (!gQuickDraw3DOk) return;
    ViewRef view = doc->view;
    if (!view) {
        if (!gNoViewReported) MessaggioQD3D(kMsgCannotStartDrawing);
        gNoViewReported = true;
        return;
    }
    if (view->StartRendering() != Status::kSuccess) {
        MessaggioQD3D(kMsgCannotStartDrawing);
        return;
    }
    Matrix4 model;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) model.m[i][j] = doc->modelMatrix[i][j];
    const auto matrix = std::make_shared<Transform>(model);
    // One pass submits the whole scene: styles, matrix, terrain, then added models. While
    // EndRendering answers kRetraverse the same submissions are needed again, each pass opened by
    // its own StartRendering.
    for (;;) {
        Status status = Status::kSuccess;
        // A style code outside 0 to 2 made no object: nothing is submitted for it.
        for (const auto& style : {doc->interpolationStyleObject, doc->backfacingStyleObject, doc->fillStyleObject})
            if (style) Submitting(view, status, style);
        Submitting(view, status, matrix);
        Submitting(view, status, doc->modelGroup);
        for (int i = 0; i < std::clamp<int>(NumAddModel, 0, kMaxAddModels); ++i) {
            const AddModelScene& m = AddModelScenes[i];
            if (!m.group) continue;
            // Push and Pop enclose each model so that its transforms do not carry over to the next
            // one.
            status = view->Push();
            for (const auto& t : m.transforms)
                if (t) Submitting(view, status, t);
            Submitting(view, status, m.group);
            status = view->Pop();
        }
        if (status != Status::kSuccess) {
            // Rendering is closed before the alert is shown, since each successful StartRendering
            // needs its EndRendering.
            view->EndRendering();
            MessaggioQD3D(kMsgNotDrawn);
            return;
        }
        if (view->EndRendering() != ViewStatus::kRetraverse) return;
        if (view->StartRendering() != Status::kSuccess) return;
    }
}

namespace {

// Our own strip picture: a light grey band with a darker bottom line.
void PaintStrip(platform::Bitmap& pixels) {
    const int rows = std::min<int>(kStrip3DHeight, pixels.Height());
    for (int y = 0; y < rows; ++y) {
        // The top row has grey level 0xF2, the next 0xF1 and so on, one step darker a row, until
        // the last row takes 0x99. A bitmap lower than the strip gets fewer rows.
        const int level = y == rows - 1 ? 0x99 : 0xF2 - y;
        const uint32_t pixel = 0xFF000000u | uint32_t(level) << 16 | uint32_t(level) << 8 | uint32_t(level);
        std::fill(pixels.Row(y), pixels.Row(y) + pixels.Width(), pixel);
    }
}

}  // namespace

namespace view3d {

void UpdateVistaQD3D() {
    ++View3DRecorder().updateVista;
    if (!gQuickDraw3DOk || !Window3DOpen()) return;
    // Waiting changes are built before drawing. The window is tested again afterwards because the
    // rebuild may have left none.
    Flush3DRebuild();
    if (!Window3DOpen()) return;
    VisualizzaDocumento3D(&gDocumento3D);
    platform::Port* port = WindowPort(k3DWindow);
    // Painted after the scene and before the controls, which are drawn on top of it.
    if (auto* raster = dynamic_cast<platform::RasterPort*>(port)) PaintStrip(raster->Pixels());
    if (port && Hooks().DrawStrip3DControls) Hooks().DrawStrip3DControls(*port);
}

}  // namespace view3d

void AggiornaCamera3D(uint8_t renderNow) {
    if (!gQuickDraw3DOk || !Window3DOpen()) return;
    // A waiting document rebuild would replace the camera object, so it has to happen before that
    // object is fetched and changed.
    Flush3DRebuild();
    if (!gVista3D || !gVista3D->GetCamera()) return;
    Camera& c = *gVista3D->GetCamera();
    const bool orth = CameraKelvo.cameraType == kCameraOrth;
    // The kind of an existing camera is not changed here. It is left as it is, and a camera of the
    // other kind comes with the next build of the view.
    if (orth != (c.kind == CameraKind::kOrthographic)) {
        MessaggioQD3D(kMsgCameraNotGiven);
        return;
    }
    // With fresh false, an unusable position keeps the last good placement on screen.
    PlaceCamera(c, false);
    if (c.kind == CameraKind::kViewAngle) {
        c.fieldOfView = static_cast<float>(FieldOfView());
    } else {
        double W, H;
        PaneSize(W, H);
        FrameForPane(c, W, H);
    }
    if (renderNow) VisualizzaDocumento3D(&gDocumento3D);
}

// Window size.

namespace {
Rect gLastPort = {0, 0, 0, 0};
}

void Window3DResized() {
    // The window being made has no document yet: it is built for this size.
    if (!gQuickDraw3DOk || !Window3DOpen() || !gDocumento3D.view) return;
    const Rect port = PortBounds();
    if (!TestMemoriaQD3D(port)) {
        // Goes back to the last size that fitted in memory. Before the first accepted resize
        // gLastPort is empty, and the window is left alone.
        if (gLastPort.right > gLastPort.left)
            SizeWindow(k3DWindow, gLastPort.right - gLastPort.left, gLastPort.bottom - gLastPort.top);
        return;
    }
    gLastPort = port;
    // The draw context holds its own copy of the pane's edges, so they are renewed before the
    // camera is framed for the new shape.
    if (gVista3D && gVista3D->GetDrawContext()) {
        DrawContext& c = *gVista3D->GetDrawContext();
        c.paneRight = myviewrect[k3DWindow].right;
        c.paneBottom = myviewrect[k3DWindow].bottom;
    }
    AggiustaDopoRidimensione();
}

void AggiustaDopoRidimensione() {
    // When memory is short this call has already released the document and closed the window, so
    // there is nothing left to adjust.
    if (!TestMemoriaQD3DChiudi(PortBounds())) return;
    if (!gVista3D || !gVista3D->GetCamera()) {
        MessaggioQD3D(kMsgNoCameraAfterResize);
        return;
    }
    double W, H;
    PaneSize(W, H);
    // Only the proportions change; position, clip range and angle stay as they were.
    FrameForPane(*gVista3D->GetCamera(), W, H);
    InvalWind(k3DWindow);
}

// End of work.

void DeinizializzaFinestra3D() { DeinizializzaDocumento3D(&gDocumento3D); }

void DeinizializzaLavoro3D() {
    // Has an effect only while the window is open. The added models and the texture are cleared in
    // either case.
    DeinizializzaDocumento3D(&gDocumento3D);
    DeinizializzaAddModels();
    ClearTexturePicture();
}

// Added models.

void ModelTrasformCreate() {
    for (int i = 0; i < std::clamp<int>(NumAddModel, 0, kMaxAddModels); ++i) {
        const AddModelT& m = AddModel[i];
        AddModelScene& s = AddModelScenes[i];
        // The whole list is replaced, in the order in which drawing submits it: translation,
        // rotation about axes 0, 1 and 2, then scale. Must be run again after a change to
        // AddModel, as drawing uses only these transforms.
        s.transforms = {NewTranslateTransform({m.translation.x, m.translation.y, m.translation.z}),
                        NewRotateTransform(0, m.rotation.x), NewRotateTransform(1, m.rotation.y),
                        NewRotateTransform(2, m.rotation.z), NewScaleTransform({m.scale.x, m.scale.y, m.scale.z})};
    }
}

void LoadAddModels() {
    // The model files are read by the added-models reader; until then no
    // model has a group.
    AddModelsLoaded = 1;
}

void DeinizializzaAddModels() {
    // Assigning an empty scene lets go of the model's group and transforms before the records
    // themselves are cleared.
    for (AddModelScene& s : AddModelScenes) s = AddModelScene();
    ClearAddModels();
}
