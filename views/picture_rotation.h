// Turning a picture by an angle: the picture drawn into an offscreen bitmap at
// a chosen resolution and depth, turned by nearest-pixel inverse mapping, and
// recorded as a new picture with a chosen transfer mode.
#pragma once

#include <cstdint>

#include "params/picture_dialogs.h"  // PictRotT, pictRot, RuotaPict
#include "platform/bitmap.h"

// The working bitmaps hold at most this many pixels (400 MB at 32 bits).
constexpr int64_t kMaxRotationPixels = 100'000'000;

// Pixels of a paper size (sheet centimetres) at the resolution: trunc(trunc(cm
// x 28) x ppi / 72), in 64 bits.
int64_t RotationPixels(double cm, int resolution);

// The turned size of a w x h source: the offset (x0, y0) of the turned corners
// and the turned pixel size, in 64 bits.
void TurnedExtent(int64_t w, int64_t h, double c, double s, int64_t& x0, int64_t& y0,
                  int64_t& w2, int64_t& h2);
// Fills `turned` (already sized w2 x h2 and white) from `source`: pixel (j, i)
// takes source pixel X = trunc((x0 + j) c + (y0 + i) s), Y = trunc((y0 + i) c
// - (x0 + j) s) when it lies in the source.
void TrasformaBitMap4(const platform::Bitmap& source, platform::Bitmap& turned, int64_t x0,
                      int64_t y0, double c, double s);
// The bitmap reduced to the depth of a depth code, kept in 32-bit pixels.
void ReduceDepth(platform::Bitmap& bitmap, int16_t depthCode);

// Turns pictRot's source into its result; on failure (ALRT 130 for a size
// the working bitmaps cannot hold) the result stays 0.
void RuotaImmagine();
// What the rotation dialog calls (RuotaPict): RuotaImmagine when pictRot has
// a source.
void RuotaPictImmagine();
