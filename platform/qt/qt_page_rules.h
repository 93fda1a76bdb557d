// What the printer ports (the painter's and the PDF writer's) decide alike:
// patterns that paint all or nothing, the boxes used to skip what lies off
// the page, the printed pen width and the line-width picture comment.
#pragma once

#include "platform/drawing.h"

namespace platform::qt {

bool SolidPattern(const Pattern& p);
bool EmptyPattern(const Pattern& p);

// The box of a run of points widened by a pen.
Rect BoundsOf(const Point* pts, int n, int pad);
// The box a string of n characters at a size may cover from its pen position.
Rect TextBounds(Point at, int size, int n);

// The part of the port the clip leaves (empty for an empty clip); `clipped`
// is false when the clip is wide open, so that nothing needs clipping.
Rect VisiblePart(const Rect& port, const Region& clip, bool& clipped);
inline bool Touches(const Rect& bounds, const Rect& visible) {
    return bounds.right >= visible.left && bounds.left <= visible.right &&
           bounds.bottom >= visible.top && bounds.top <= visible.bottom;
}

// The stroke width in points for the pen and the comment's scale; hairlines
// stay printable.
double PrintedPenWidth(const PenState& pen, double widthScale);
// Picture comment 182 (a numerator and a denominator, big-endian) sets the
// width scale; other comments leave it.
void ReadWidthComment(int16_t kind, const uint8_t* data, int size, double& widthScale);

}  // namespace platform::qt
