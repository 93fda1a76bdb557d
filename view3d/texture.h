// The texture of the 3D view as the document keeps it: scale, offsets and
// the picture's bytes (opaque).
#pragma once

#include <cstdint>
#include <vector>

extern uint8_t OKTexture;                   // a texture picture is loaded
extern std::vector<unsigned char> thePicture;  // its bytes
extern float textureScale;                  // texture coordinates per metre
extern float offsetX, offsetY;              // metres, added before scaling

struct TextureSection {
    float scale = 0.05f;
    float offsetX = 0, offsetY = 0;
    bool hasPicture = false;
    std::vector<unsigned char> picture;
};

// Writes the texture section on the open document.
void SalvaTexture();
// Reads a texture section into t; a picture that cannot be held is skipped
// by its length and t has none.
void LeggiTexture(TextureSection& t);
void SetTexture(TextureSection&& t);
// No picture; scale and offsets kept (a closed document).
void ClearTexturePicture();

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

// A picture dropped on the 3D view becomes its texture, and the view is
// rebuilt; no picture beeps and leaves none.
void MyInsertTexture(std::vector<unsigned char> pict);
