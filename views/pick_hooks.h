// What the picking of the plan calls of tools not built yet: the camera and
// clipping handles, the texture and the added models of the 3D view, the
// graphic elements and the drag of a window's picture out of the program.
// Each stand-in records its name in ViewServiceCalls and answers "nothing
// hit".
#pragma once

#include <cstdint>

#include "platform/events.h"
#include "platform/qd_types.h"
#include "terrain/survey_tables.h"

// Camera, near and far handles: dragged when hit.
bool AttaccaCamera(const puntotBase& P);
bool AttaccaYon(const puntotBase& P);
bool AttaccaMax(const puntotBase& P);
void paramCamera();
void MoveTexture();
// The added model whose footprint was hit (and dragged), -1 when none.
int16_t AttaccaModelli(const puntotBase& P);
void FaiTrasformaModello(int16_t model);
// A graphic element under P (dragged while the button is held).
bool AttaccaGraf(const puntotBase& P, int32_t& element);
// Starts a drag of window's picture (or text) out of the program (views/drag_out.cpp).
bool MyDoStartDrag(const platform::EventRecord& event, int16_t window);
void PremutoMouseSu3D(Point where);
