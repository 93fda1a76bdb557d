// The five windows by fixed index: layout of their drawing area and scroll
// bars, creation and closing as the program sees them, activation, the
// current section, the zoom to a rectangle. The platform side (widgets,
// ports) is the installed ShellHost's.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

extern Rect destrect, srect;  // the data window's text rectangles
extern Rect qd3dRect;         // global rectangle of the 3D window

struct ScrollBarRects {
    Rect vertical;
    Rect horizontal;
};

// Scroll bars of window 1 to 4 for the port bounds.
ScrollBarRects ScrollBarLayout(int16_t window, const Rect& port);
// myviewrect for the port bounds: less the scroll-bar strips (1 to 4), less
// the tool column (plan), less the top control strip (3D).
Rect ViewRectFor(int16_t window, const Rect& port);
// A new size from the grow box: at least 16 x 16.
void ClampWindowSize(int& width, int& height);
// The screen scale after zooming the view to rectangle r: multiplied by the
// smaller of W / w and H / h (W, H the view less 15 pixels), at most 60
// pixels per metre; an empty rectangle leaves the scale unchanged.
double ZoomToRectScale(double scalavid, const Rect& view, const Rect& r);

// The program's part of creating window k (after the platform made it):
// steps 3 to 9 of setupwindow, wind1 for the plan.
void WindowCreated(int16_t wind, int16_t index, const Rect& port);
// A new empty document in the plan window.
void wind1();
// Closes one of windows 2 to 5 (the plan closes the document instead).
void CloseDocWindow(int16_t index);
// Closes every open window without asking (document close and quit).
void CloseAllWindows();
// The program's part of activating window index (1 to 5, -1 another).
void ActivateWindow(int16_t index);
// The index 1 to 5 of a window, -1 when it is none of the five (or null).
int16_t CercaWindow(const void* window);
// The axonometric window's sheet centre offset and drawing scale.
void WIND3();
// Draws windows 1 to 3 again at once, without erasing.
void Ridisegna();
// Zooms the front view (1 to 3) to a rectangle the user drags.
void zoomfinestra();
// Makes section n (1 to 20) current.
void scegliSezione(int16_t n);
// Re-lays out window index after its port became port (resize, zoom box).
void WindowResized(int16_t index, const Rect& port);
