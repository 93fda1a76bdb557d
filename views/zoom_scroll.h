// Zoom, scroll and the mouse wheel of the plan, section and axonometric
// windows; the window redraw entry; the fit to the survey.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"
#include "terrain/view3d_services.h"
#include "terrain/view_services.h"

extern int16_t originalpart;  // the scroll-bar part first hit by the current click

// Scroll-bar parts.
enum : int16_t {
    kPartUp = 20,
    kPartDown = 21,
    kPartPageUp = 22,
    kPartPageDown = 23,
    kPartThumb = 129
};

// Largest and smallest screen scale of view k (0..2), pixels per metre: the
// sheet stays within 16-bit pixels and at least 16 pixels wide.
double MaxScalaVid(int k);
double MinScalaVid(int k);

// Zooms the front window 1 to 3 (modes 1 to 10; 0 does nothing).
void FaiZoom(int16_t mode);
// The wheel: with command zooms by 1.2 per step, else scrolls 40 pixels
// (400 with option) per step. axis 0 horizontal, 1 vertical. False when the
// front window is none of the five.
bool DoMouseWheelMoved(uint16_t modifiers, int16_t axis, int32_t delta);

// Draws window 1 to 4 into the current port at its scroll offset.
void drawdisplay(int16_t window);
// Scrolls the window's pixels to its scroll bars' values and draws what
// became visible.
void scrollbits(int16_t window);
// A click on a scroll bar of window 1 to 4, by the part hit: the thumb
// (already dragged by the bar) redraws at the bar's value; an arrow or page
// part steps as long as the shell repeats the call with the same part.
void mycontrols(int16_t window, bool vertical, int16_t part);
// A click held in an arrow or page part of a scroll bar.
void trackscroll(int16_t window, bool vertical, int16_t part);
void ScrollWindow(int16_t window, int16_t dh, int16_t dv);
// Scrolls 50 pixels when pt lies more than 2 pixels outside the view and
// moves the caller's window points with the content.
void Autoscroll2(int16_t window, Point& pt, Point& p2, Point& p3);
void Autoscroll(int16_t window, Point& pt, Point& p2);

void ZoomRilievo();

// The ViewHost of the program: zoom and redraw by the functions above, the
// 3D window by the 3D view's own. The shell derives from it for the rest.
class PlanViews : public ViewHost {
public:
    void FaiZoom(int16_t mode) override { ::FaiZoom(mode); }
    void drawdisplay(int16_t window) override { ::drawdisplay(window); }
    void aggtesti() override;
    void UpdateVistaQD3D() override { ::UpdateVistaQD3D(); }
    void AggiornaFinestraQD3D() override { ::AggiornaFinestraQD3D(); }
    void RicreaModello3D() override { ::RicreaModello3D(); }
};
