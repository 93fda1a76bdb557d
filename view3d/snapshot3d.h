// Snapshots of the 3D window: its document rendered offscreen by the same
// renderer into an image of the window's whole port (the strip's area too),
// as a picture of one image and on the clipboard.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/drawing.h"
#include "view3d/engine3d.h"

// The document rendered into a new image of W x H pixels: its view draws
// there once, through a camera of the record's kind framed for W x H, and
// gets its own draw context and camera back. Empty without a view or group.
platform::Bitmap MyDrawOffScreen(_documentRecord* doc, int W, int H);
// The picture of the 3D window (the caller kills it): frame is the port's
// bounds. Null while window 5 is closed or has nothing to draw.
platform::Picture* CreaPictQD3D(Rect& frame);
// The snapshot as a drag out of the 3D window carries it: the image at 72
// pixels an inch and the program's own picture bytes of it; false while the
// window is closed or has nothing to draw.
bool SnapshotPicture(std::vector<uint8_t>& pict, platform::Bitmap& raster, double& ppi);
// Copy with the 3D window in front: the picture as PNG and as the program's
// own picture bytes. Nothing while the window is closed.
void PutQD3DScrap();
