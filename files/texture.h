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
// A picture dropped on the 3D view becomes its texture, and the view is
// rebuilt; no picture beeps and leaves none.
void MyInsertTexture(std::vector<unsigned char> pict);
