// The 3D engine's life, the one 3D document of window 5 (view, draw
// context, camera, lights, styles, model group, renderer), its rendering
// into the window's pane below the 30-pixel strip, the camera take-over,
// resizing with its memory test and the rebuild entry points.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/pascal_string.h"
#include "platform/qd_types.h"
#include "platform/scene3d/scene3d.h"
#include "shell/shell_resources.h"

struct _documentRecord {
    scene3d::ViewRef view;         // also gVista3D
    scene3d::GroupRef modelGroup;  // illumination shader, then the surfaces
    std::shared_ptr<scene3d::Style> interpolationStyleObject;
    std::shared_ptr<scene3d::Style> backfacingStyleObject;
    std::shared_ptr<scene3d::Style> fillStyleObject;
    float modelMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    int16_t modelFileRefNum = 0;
    std::string modelFileSpec;
    scene3d::RendererRef renderer;  // kept across rebuilds
    int16_t rendererItem = 0;       // its item in the renderer menu, 0 until filled
};

extern _documentRecord gDocumento3D;
extern scene3d::ViewRef gVista3D;
extern uint32_t rendererObjectType;

constexpr int16_t kStrip3DHeight = 30;

// The scene side of the added models: a group per model (null until its file
// is read) and its five transforms (translate, rotate x, y, z, scale).
struct AddModelScene {
    scene3d::GroupRef group;
    std::array<std::shared_ptr<scene3d::Transform>, 5> transforms;
};
extern std::array<AddModelScene, 15> AddModelScenes;

// Engine life.
uint8_t InizializzaViste3D();
uint8_t MyEnvironmentHasQuickDraw3D();
void DeinizializzaViste3D();

// ALRT 128 with text as ^0 and stparam 1 to 3; the second form takes STR# 130 item.
void MessaggioQD3D(const PStr255& text);
void MessaggioQD3D(int16_t item);
// A 3D window of r's size fits: 8 bytes a pixel and 100,000 bytes free
// (64-bit arithmetic); ALRT 129 when not. The second closes window 5 then.
uint8_t TestMemoriaQD3D(const Rect& r);
uint8_t TestMemoriaQD3DChiudi(const Rect& r);
int64_t MemoryFor3DWindow(const Rect& r);

// Building the document of window 5.
scene3d::DrawContextRef CreaContesto3D(int16_t window);
scene3d::CameraRef InizializzaCamera3D(int16_t window);
std::shared_ptr<scene3d::LightGroup> InizializzaLuci3D();
scene3d::ViewRef CreaVista3D(int16_t window);
void CreaModello3D(_documentRecord* doc);
uint8_t GeneraDocumento3D(_documentRecord* doc);
void DeinizializzaDocumento3D(_documentRecord* doc);

// Rebuilds. AggiornaFinestraQD3D and RicreaModello3D (view3d_services.h)
// only mark the document stale and invalidate window 5: the rebuild runs
// once, before the next drawing, camera take-over or bounds.
uint8_t RicreaVista3D(_documentRecord* doc);
uint8_t SubCreaVistaTridimensionale(uint8_t newWindow);
void ComandoCreaVista3D();
void Flush3DRebuild();

// Drawing and camera.
void VisualizzaDocumento3D(_documentRecord* doc);
void AggiornaCamera3D(uint8_t renderNow);

// The platform gave window 5 a new port size (grow box or zoom box): the new
// size's memory test (the former size back when it fails), the pane and
// the camera's proportions.
void Window3DResized();
void AggiustaDopoRidimensione();

// End of work.
void DeinizializzaFinestra3D();
void DeinizializzaLavoro3D();

// The added models' transforms from the table; loading their files.
void ModelTrasformCreate();
void LoadAddModels();
void DeinizializzaAddModels();

// The camera's frame for a pane of W x H pixels: the view-angle aspect ratio
// and the orthographic frame height h = orthoWidth x H / W.
void FrameForPane(scene3d::Camera& c, double W, double H);

namespace view3d {
// The 3D view's side of the entry points of terrain/view3d_services.h.
void RicreaModello3D();
void AggiornaFinestraQD3D();
void UpdateVistaQD3D();
}  // namespace view3d
