// Views as pictures and the clipboard: the view drawn at the print scale on a
// page of the sheet's size (shared by the clipboard, printing and drag-out),
// Copy and Paste.
#pragma once

#include <cstdint>

#include "platform/drawing.h"

// Records view k (1 plan, 2 section sheet, 3 axonometric) at the print scale
// into a new picture whose frame is the sheet in points; every view setting
// is put back afterwards. The caller kills the picture. Null for another view.
platform::Picture* CreaPict(int16_t k, Rect& frame);

// The resolution of the clipboard's raster copy of a frame: 300 ppi, lowered
// so that the longest side stays within 8,192 pixels.
double CopyResolution(const Rect& frame);
// The picture replayed into a raster at that resolution.
platform::Bitmap RasterOfPicture(const platform::Picture& picture, double ppi);

// Copy: the front view's picture as PNG and as the program's own picture
// bytes; with the 3D window in front, its snapshot through the hook below.
void PutPicScrap();
// The 3D window's Copy (filled in at start-up; none: the clipboard is cleared).
extern void (*PutQD3DScrapHook)();
// Paste: the clipboard's picture as a picture element at the sheet origin.
void IncollaPict();
