// The camera of the 3D view in the plan: the camera and target symbols, the
// line of sight with the near and far clip marks, their drags, and the
// camera's share of the zoom-to-everything extent.
#pragma once

#include <cstdint>

#include "terrain/survey_tables.h"

// A clip mark: where the clip plane cuts the line of sight in the plan, its
// plan distance from the camera and the ends of the 2,000 m mark across it.
class TYonPos {
public:
    float x = 0, y = 0, distance = 0;
    puntotBase first, second;
    bool shown = false;  // false while camera and target share one plan position
};
class TMaxPos : public TYonPos {};

extern TYonPos YonPos;  // near plane (hither)
extern TMaxPos MaxPos;  // far plane (yon)

void CalculateYonLine();
void CalculateMaxLine();

// The plan's click handler and drawing reach these through CameraPicks
// (views/pick_hooks.h), whose forwarding functions bear the same names.
namespace view3d {
// Draws camera, target, line of sight and marks into the plan's port.
void drawCameraOsserv();
// The drags from a press in the plan at p (world): true when p picked the
// handle (then the click is handled).
bool AttaccaCamera(const puntotBase& p);
bool AttaccaYon(const puntotBase& p);
bool AttaccaMax(const puntotBase& p);
}  // namespace view3d
// The camera still at its built-in place (1000 m from the origin, looking
// at it), which no survey in map coordinates is near.
bool CameraNeverPlaced();
namespace view3d {
// Widens the extent by camera and target when the camera is shown and was
// placed (the zoom reaches it through terrain/view3d_services.h).
void ControllaCamera(double& maxX, double& maxY, double& minX, double& minY);
}  // namespace view3d
