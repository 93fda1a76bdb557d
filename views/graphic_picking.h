// Picking the graphic elements on the plan, and dragging them: free texts in
// XOR text, pictures by an XOR frame.
#pragma once

#include <cstdint>

#include "terrain/survey_tables.h"
#include "views/graphic_drawing.h"

extern uint8_t blockedGraphic;  // 1: graphic elements can be picked

// The pick box of a free text in plan pixels: from 70 % of its size above the
// baseline to 30 % below, as wide as its stored width, at the present zoom.
PixelBox TextPickBox(const ElemGrafT& e);
// The first element under world point P, or 0.
int32_t GraphicElementAt(const puntotBase& P);

// Picks the first element under P (element set on a hit); when the button is
// still held after half the double-click time, drags it.
bool AttaccaGraf(const puntotBase& P, int32_t& element);
void MuovePict(int16_t e);
