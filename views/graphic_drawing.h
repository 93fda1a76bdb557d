// Drawing the graphic elements on the plan: free texts at their sheet place
// and size, pictures scaled into their world rectangle (or a grey frame with
// a cross for a picture that cannot be decoded).
#pragma once

#include <cstdint>

#include "platform/drawing.h"

struct ElemGrafT;

// The RGB of colour table entry `colour` (1..100); black outside the table.
RGBColor ElementColour(int16_t colour);
// The pixel rectangle (64-bit, left/top/right/bottom) of picture element e
// in the current window.
struct PixelBox {
    int64_t left, top, right, bottom;
};
PixelBox PictureBox(const ElemGrafT& e);
// Draws the part of `picture` that falls in the port when its whole is scaled
// onto `dst`; the clamp of 16-bit coordinates never squashes it.
void DrawPictureImage(const platform::Bitmap& picture, const PixelBox& dst);

// The grey frame with a diagonal cross of a picture that cannot be drawn.
void DrawPlaceholder(const PixelBox& box);

void FaiT(int16_t n);
void DisPict(int32_t n);

// The selection highlight of element index, in exclusive-or (drawn twice it
// is gone): a text's box from 70 % of its size above the baseline to 30 %
// below, in the selection pattern and its colour, framed; a picture's
// rectangle in the selection pattern (DisPictSel). The pattern is grey.
void MarkGraphicElement(int32_t index);
void DisPictSel(int32_t index);
