// World (metres) to view pixels and back for the plan (window 1), the section
// sheet (2) and the axonometric view (3); the axonometric rotation; the saved
// drawing state of the plan; the mouse poll of the tracking loops.
#pragma once

#include <cstdint>

#include "files/parameter_block.h"       // DecPunto
#include "params/axonometric_settings.h"  // RotAng, CentroXRot, CentroYRot
#include "params/section_settings.h"      // ScalaSezAlt, Zrifsez, grsez
#include "platform/drawing.h"
#include "terrain/survey_tables.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"

constexpr double punticm = 28.346456;     // screen points per centimetre of paper

// Axonometric view: vertical squash of the depth (kept within -1..1).
extern double CoefRotV;

// The coordinate limit of a drawn pixel: coordinates beyond it are clamped.
constexpr int32_t kPixelLimit = 32000;

// View pixel of a point of window WindowCorrente (its elevation of surface 1
// or 2 for the axonometric view); other windows leave out unchanged.
void realtovid(int16_t surface, const puntotBase& p, Point& out);
void realtovid2(double x, double y, double z, Point& out);
// The same without the 16-bit step: false for a window other than 1 to 3.
bool realtovid64(double x, double y, double z, int64_t& h, int64_t& v);
// The 16-bit step: h and v clamped to the pixel limit.
Point ClampedPixel(int64_t h, int64_t v);
// World x and y under a window position (view 1 to 3).
void vidToReal(int16_t view, Point pt, puntotBase& out);

// Rebuilds the rotation matrix from RotAng, clamps CoefRotV, re-sorts the
// triangles for the axonometric order and invalidates window 3.
void AggiustaAsso();
void PennaPat(const platform::Pattern& pattern);

// The sheet placement of view k (0 plan, 2 axonometric): origtop/origleft
// from the sheet origin at the current screen scale.
void PlaceSheet(int k);
// ScalaSktVid, ScalaTesto, intcerca, LungTesto, AltezTesto from the plan's scales.
void DerivePlanQuantities();

// The mouse as the last poll of the tracking saw it (StillDown, an event
// taken) in local coordinates of the current port, and the option, command
// and shift keys held (1 or 0).
void GetMouseQD3D(Point& pt, uint8_t& option, uint8_t& command, uint8_t& shift);
void GetMouseQD3D(Point& pt);
