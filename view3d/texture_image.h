// The texture's pixel image for the 3D view, choosing it from an image
// file, its drag in the plan and its preview in the texture dialog. The
// texture's state and its document section are files/texture.h.
#pragma once

#include <cstdint>

namespace platform {
class Bitmap;
class Dialog;
}  // namespace platform

// Longer side of a texture's pixel image: larger pictures are scaled down,
// keeping the aspect (8,192 pixels is 256 MB at 4 bytes a pixel).
constexpr int kMaxTextureSide = 8192;
// The pixel size of a picture of w x h pixels at hRes x vRes per inch, at 72
// per inch (a resolution that is not usable counts as 72), capped; false
// when nothing is left.
bool TextureSize(int w, int h, double hRes, double vRes, int& outW, int& outH);
// The pixel image of thePicture at its 72-per-inch size, 0xFFRRGGBB rows;
// false without a texture, for a picture that cannot be decoded, or after
// ALRT 130 when its bytes (64-bit arithmetic) do not fit in free memory.
bool TexturePixels(platform::Bitmap& out);
// Import > Texture: an image file as the texture.
void GetPICTTextFile();
// The texture drag in the plan (Command-press): the offsets follow the
// mouse. The click handler reaches it through CameraPicks.
namespace view3d {
void MoveTexture();
}
// The texture preview of the texture dialog: the picture scaled into item's
// rectangle, drawn as blocks of its pixels.
void DrawTexturePreview(platform::Dialog& dialog, int16_t item);
