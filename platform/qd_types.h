// The small value types the program's records and drawing share.
#pragma once

#include <cstdint>

struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

struct Point {
    int16_t v;
    int16_t h;
};

static_assert(sizeof(RGBColor) == 6 && sizeof(Rect) == 8 && sizeof(Point) == 4);
