// Navigation in the 3D view: the camera moved and turned by keys, by the
// mouse held in the view, by scrolling and the wheel, and put at preset
// places around the scene by the strip buttons.
//
// The camera record holds float32 coordinates, whose step at a northing of
// 5,000,000 is half a metre. Navigation works on a double-precision copy of
// the camera, narrowed into the record after every move, so that small moves
// add up; the 3D view draws from the copy while it matches the record.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/qd_types.h"
#include "platform/scene3d/scene3d.h"

// The camera in double: position, target and up vector, record coordinates.
struct CameraInDouble {
    scene3d::Vec3 location, pointOfInterest, upVector;
};
// The double copy, taken again from the record when the record was changed
// elsewhere (a dialog, a document, a drag in the plan).
const CameraInDouble& CameraDouble();
// Keeps c and narrows it into CameraKelvo; a value that is not finite is not
// stored (the record keeps its previous camera).
void StoreCamera(const CameraInDouble& c);

// The navigation frame of one move or turn.
struct _ControlMoveRecord {
    scene3d::Vec3 rightVector;  // view x up, not normalised
    scene3d::Vec3 upVector;
    scene3d::Vec3 viewVector;   // target - position
};
void MyGetCameraData(_ControlMoveRecord* frame);
// Moves camera and target by d metres along the right, up or view vector; a
// move along an axis of (almost) no length is skipped.
void MyMoveCameraX(_ControlMoveRecord* frame, double d);
void MyMoveCameraY(_ControlMoveRecord* frame, double d);
void MyMoveCameraZ(_ControlMoveRecord* frame, double d);
// Turns by a radians about the (normalised) right vector (pitch: positive
// towards the up vector), the up vector (yaw: positive counter-clockwise
// from +x towards +y) or the view vector (roll: the frame only, nothing kept).
void MyRotateCameraX(_ControlMoveRecord* frame, double a);
void MyRotateCameraY(_ControlMoveRecord* frame, double a);
void MyRotateCameraZ(_ControlMoveRecord* frame, double a);
// p turned by a radians clockwise about the vertical through c (z unchanged).
void RuotaPtDblPtDbl3D(const scene3d::Vec3& p, const scene3d::Vec3& c, scene3d::Vec3& out, double a);
// The camera position turned about the vertical through the target.
void MyRotatePuntoOsservatoY(double a);

// Mac virtual key codes of the navigation keys.
enum : int16_t {
    kKeyD = 2, kKeyF = 3, kKeyZ = 6, kKeyX = 7, kKeyC = 8, kKeyV = 9,
    kKeyCommand = 55, kKeyOption = 58,
    kKeypad4 = 86, kKeypad5 = 87, kKeypad6 = 88, kKeypad7 = 89, kKeypad8 = 91, kKeypad9 = 92,
    kKeyLeft = 123, kKeyRight = 124, kKeyDown = 125, kKeyUp = 126,
};
// Whether the key is down now (the platform's key map; tests replace it).
bool CheckKey(int16_t code);
extern std::function<bool(int16_t)> KeyStateSource;

// A pass of a key or mouse gesture lasts at least this many ticks, so the
// speed is the same on every machine that draws a frame within it.
constexpr uint32_t kPassTicks = 2;

// Keys held in the 3D window: passes while a navigation key is held.
void MyDoKeyMove(char c, uint16_t modifiers);
// The mouse held in the view at p (window coordinates): a joystick.
bool GameControlMouse(Point p);
namespace view3d {
void PremutoMouseSu3D(Point p);  // the click handler reaches it through CameraPicks
}
// The dead zone: d counts beyond 2 pixels, f = |d| - 2 with d's sign.
bool TestDeltaMouse(int16_t d, double& f);

// Scrolling and the Command wheel in the 3D window (the views reach them
// through terrain/view3d_services.h).
namespace view3d {
void ScrollFinestra3D(int32_t dh, int32_t dv);
void ZoomFinestra3D(int32_t delta);
}  // namespace view3d

// The box of the whole scene (terrain and added models), scene coordinates;
// false when there is none.
bool EstraiBoundingBox(scene3d::BoundingBox& box);
// The camera at a preset place: 1 below the scene on the plan, 2 left, 3
// above, 4 right, 5 beyond the lower right corner, 11 from above; any other
// kind only turns the camera to the centre of the scene.
void SistemaCamera3D(int16_t kind);
// A click on strip button 1 to 10 (1-7 the presets).
void Kelvo3DStripAction(int16_t button);
