// The icon strip of windows 1 to 3: a row of 16-pixel cells at the left of
// the bottom strip and four cells at the top of the right-hand strip, and,
// in the plan, the tool column's background and its grip. Drawn into the
// window's port, hit-tested and tracked here; the cells run zooms, the
// redraw, the surface toggles, the colour, the 3D view, the text mode and the
// axonometric turns.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

enum class StripPart : int16_t { None, Bottom, Side, Grip };

struct StripCell {
    StripPart part = StripPart::None;
    int16_t k = 0;  // bottom 0..7, side 0..3
    bool operator==(const StripCell&) const = default;
};

constexpr RGBColor GrigioChiaro{0xDDDD, 0xDDDD, 0xDDDD};
constexpr RGBColor GrigioMoltoChiaro{0xEEEE, 0xEEEE, 0xEEEE};
constexpr int16_t kGripHeight = 10;

// Bottom cell k spans x 16k..16k+16 and y V+1..V+16 below the drawing area;
// side cell k spans x R+1..R+16, y 16k..16k+16.
Rect BottomCell(int16_t window, int16_t k);
Rect SideCell(int16_t window, int16_t k);
Rect CellRect(int16_t window, StripCell cell);
// Bottom cells window n has: 8 in the plan and the axonometric view, 4 in
// the section window.
int16_t BottomCells(int16_t window);
// The cell under a point local to window 1..3, the cell itself (not the
// larger rectangle the icon is plotted into) in the order the cells are
// tested; None when the point is on no cell.
StripCell StripCellAt(int16_t window, Point local);
// The icon the cell shows now (its state icon: id + 10000 when on); 0 for
// the colour cell.
int16_t CellIcon(int16_t window, StripCell cell);
// The cell's command is present in the program (else it is drawn greyed).
bool CellEnabled(int16_t window, StripCell cell);

// The STR# 132 item of the cell's help tag (the longer text is the next
// item); 0 for none.
int16_t StripTagItem(int16_t window, StripCell cell);

// Plots icon id centred in r; ids from 10000 are id - 10000 pressed (on a
// light grey with a dark frame). A missing icon draws nothing.
void DrawIcona(const Rect& r, int16_t id);
// Draws the strip of window 1..3 into its port.
void DrawIconStrip(int16_t window);

// A mouse-down at local in window 1..3 outside the drawing area: tracks and
// runs the cell hit. Returns the cell's result code (0 when nothing ran).
int16_t Do_Kelvo(int16_t window, Point local, uint16_t modifiers);
// Follows the mouse from a press in r: shows the pressed icon while the mouse
// is inside, the normal one outside; true when released inside r.
bool TrackIcon(int16_t window, const Rect& r, int16_t normal, int16_t pressed);
