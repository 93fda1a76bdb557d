/*
 * Keeps the 3D view's texture in globals and stores it as 16 big-endian bytes (scale, two offsets,
 * byte count) followed by the picture. Reading fills a separate TextureSection and leaves the
 * globals alone until SetTexture takes the section over.
 */
#include "files/texture.h"

#include "files/be_bytes.h"
#include "files/block_io.h"
#include "foundation/field_codec.h"
#include "platform/system.h"
#include "terrain/view3d_services.h"

uint8_t OKTexture = 0;
std::vector<unsigned char> thePicture;
float textureScale = 0.05f;
float offsetX = 0, offsetY = 0;

void SalvaTexture() {
    unsigned char b[16];
    be::PutF32(b, textureScale);
    be::PutF32(b + 4, offsetX);
    be::PutF32(b + 8, offsetY);
    // OKTexture decides, not the vector: with the flag clear the count is 0 even if thePicture
    // still holds bytes.
    const int32_t n = OKTexture ? static_cast<int32_t>(thePicture.size()) : 0;
    be::PutI32(b + 12, n);
    WriteBlock(b, 16);
    if (n > 0) WriteBlock(thePicture.data(), n);
}

void LeggiTexture(TextureSection& t) {
    t = TextureSection();
    unsigned char b[16];
    ReadBlock(b, 16);
    if (uscita) return;
    t.scale = be::GetF32(b);
    t.offsetX = be::GetF32(b + 4);
    t.offsetY = be::GetF32(b + 8);
    // A count of 0 or less: no texture, and no picture bytes follow.
    const int32_t n = be::GetI32(b + 12);
    // The scale and offsets read above stay in t when the picture is refused.
    if (n <= 0 || !FileHolds(n, 1)) return;
    t.hasPicture = ReadHeldBlock(n, t.picture, false);
}

void SetTexture(TextureSection&& t) {
    textureScale = t.scale;
    offsetX = t.offsetX;
    offsetY = t.offsetY;
    OKTexture = t.hasPicture ? 1 : 0;
    thePicture = t.hasPicture ? std::move(t.picture) : std::vector<unsigned char>();
}

void ClearTexturePicture() {
    OKTexture = 0;
    thePicture.clear();
}

void MyInsertTexture(std::vector<unsigned char> pict) {
    if (pict.empty()) {
        platform::SysBeep(50);
        OKTexture = 0;
        return;
    }
    thePicture = std::move(pict);
    OKTexture = 1;
    AggiornaFinestraQD3D();
}
