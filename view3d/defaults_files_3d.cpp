/*
 * Loads the lighting, view and camera settings of the 3D view from three small parameter files
 * into the global records, and writes them back. ReadDefaultsFile does the reading for all three:
 * it hands a complete block to a decoder and otherwise calls the function that fills in the
 * built-in values. The decoders and encoders must mirror each other offset by offset, because byte
 * order changes from field to field. Lighting and camera records are mended after decoding.
 * Settings3DAtStartUp runs the readers and then brings the camera's clip marks into line.
 */
#include "view3d/defaults_files_3d.h"

#include <bit>
#include <cstring>

#include "files/be_bytes.h"
#include "files/block_io.h"
#include "foundation/field_codec.h"
#include "params/parameter_dialog.h"
#include "view3d/camera_plan.h"

namespace {

// Little-endian fields.
void PutLE(unsigned char* p, uint64_t v, int n) {
    // Lowest byte first: 0x0102 with n = 2 is stored as 02 01. Bits above n bytes are dropped.
    for (int i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint64_t GetLE(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}
void PutRGBLE(unsigned char* p, const RGBColor& c) {
    PutLE(p, c.red, 2), PutLE(p + 2, c.green, 2), PutLE(p + 4, c.blue, 2);
}
RGBColor GetRGBLE(const unsigned char* p) {
    return {uint16_t(GetLE(p, 2)), uint16_t(GetLE(p + 2, 2)), uint16_t(GetLE(p + 4, 2))};
}

// The buffer has the size of the camera record, so bytes must not exceed kCameraBytes. The length
// is checked before the block is read, and the file is closed whether or not it was long enough.
// uscita is tested last, after the read, so that a nonzero value there also leads to the defaults.
template <typename Decode, typename Defaults>
void ReadDefaultsFile(const char* name, int bytes, Decode decode, Defaults defaults) {
    unsigned char buf[kCameraBytes] = {};
    bool read = OpenParameterFile(name);
    if (read) {
        read = BytesLeft() >= bytes;
        if (read) ReadBlock(buf, bytes);
        CloseParameterFile();
    }
    if (read && !uscita)
        decode(buf);
    else
        defaults();
}

// The record as read, its unusable fields mended with the built-in defaults.
template <typename Record, typename Defaults, typename Mend>
void MendWithDefaults(Record& live, Defaults defaults, Mend mend) {
    // The defaults function writes into a global record, so live has to be that same global. Its
    // decoded content is set aside first and put back before mend compares the two.
    const Record read = live;
    defaults();
    const Record builtIn = live;
    live = read;
    mend(live, builtIn);
}

void WriteDefaultsFile(const char* name, const unsigned char* bytes, int count) {
    if (!CreateParameterFile(name)) return;
    WriteBlock(bytes, count);
    CloseParameterFile();
}

}  // namespace

// Ambient fields (bytes 0 to 15) and the model code at 44 are little-endian, while the directional
// fields from 16 to 43 are big-endian. DecodeIllumPar has to follow any change made here.
void EncodeIllumPar(const IlluminazioneT& r, unsigned char out[kLightingBytes]) {
    PutRGBLE(out, r.ambientColor);
    out[6] = r.ambientOn;
    out[7] = r.pad1;
    PutLE(out + 8, std::bit_cast<uint64_t>(r.ambientBrightness), 8);
    be::PutRGB(out + 16, r.directionalColor);
    out[22] = r.directionalOn;
    out[23] = r.pad2;
    be::PutF64(out + 24, r.directionalBrightness);
    be::PutVector(out + 32, r.direction);
    PutLE(out + 44, static_cast<uint32_t>(r.illuminationModel), 4);
    out[48] = r.castsShadows;
    out[49] = r.pad3;
}

void DecodeIllumPar(const unsigned char in[kLightingBytes], IlluminazioneT& r) {
    r.ambientColor = GetRGBLE(in);
    r.ambientOn = in[6];
    r.pad1 = in[7];
    r.ambientBrightness = std::bit_cast<double>(GetLE(in + 8, 8));
    r.directionalColor = be::GetRGB(in + 16);
    r.directionalOn = in[22];
    r.pad2 = in[23];
    r.directionalBrightness = be::GetF64(in + 24);
    r.direction = be::GetVector<TQ3Vector3D>(in + 32);
    r.illuminationModel = static_cast<int32_t>(GetLE(in + 44, 4));
    r.castsShadows = in[48];
    r.pad3 = in[49];
}

void EncodeVew3DPar(const Vista3DT& r, unsigned char out[kViewBytes]) {
    be::PutRGB(out, r.backgroundColor);
    out[6] = r.liveUpdate;
    out[7] = r.pad;
    const int32_t v[4] = {r.fillStyle, r.interpolationStyle, r.backfacingStyle, r.geometryMode};
    // The four codes lie at bytes 8, 12, 16 and 20, in the order of v; the decoder's pointer list
    // must keep that order.
    for (int i = 0; i < 4; ++i) PutLE(out + 8 + 4 * i, static_cast<uint32_t>(v[i]), 4);
}

void DecodeVew3DPar(const unsigned char in[kViewBytes], Vista3DT& r) {
    r.backgroundColor = be::GetRGB(in);
    r.liveUpdate = in[6];
    r.pad = in[7];
    int32_t* v[4] = {&r.fillStyle, &r.interpolationStyle, &r.backfacingStyle, &r.geometryMode};
    for (int i = 0; i < 4; ++i) *v[i] = static_cast<int32_t>(GetLE(in + 8 + 4 * i, 4));
}

void EncodeCameraPar(const Camera3DT& r, unsigned char out[kCameraBytes]) {
    // The document's layout with only the camera type turned little-endian.
    EncodeCamera(r, out);
    // Has to come after EncodeCamera, since it overwrites the first four bytes which that call
    // filled.
    PutLE(out, r.cameraType, 4);
}

void DecodeCameraPar(const unsigned char in[kCameraBytes], Camera3DT& r) {
    DecodeCamera(in, r);
    r.cameraType = static_cast<uint32_t>(GetLE(in, 4));
}

void LeggiIllumPar() {
    ReadDefaultsFile(
        "IllumPar", kLightingBytes,
        [](const unsigned char* b) {
            DecodeIllumPar(b, Illuminazione);
            MendWithDefaults(Illuminazione, InizializzaIlluminazione, MendLighting);
        },
        InizializzaIlluminazione);
}

// The codes are taken as read, without a mending step, so users of Vista3D must cope with a code
// outside their range.
void LeggiVew3DPar() {
    ReadDefaultsFile(
        "Vew3DPar", kViewBytes, [](const unsigned char* b) { DecodeVew3DPar(b, Vista3D); }, InizializzaVista3D);
}

void LeggiCameraPar() {
    ReadDefaultsFile(
        "CameraPar", kCameraBytes,
        [](const unsigned char* b) {
            DecodeCameraPar(b, CameraKelvo);
            MendWithDefaults(CameraKelvo, InizializzaCamera, MendCamera);
        },
        InizializzaCamera);
}

void ScriviIllumPar() {
    unsigned char b[kLightingBytes];
    EncodeIllumPar(Illuminazione, b);
    WriteDefaultsFile("IllumPar", b, kLightingBytes);
}

void ScriviVew3DPar() {
    unsigned char b[kViewBytes];
    EncodeVew3DPar(Vista3D, b);
    WriteDefaultsFile("Vew3DPar", b, kViewBytes);
}

void ScriviCameraPar() {
    unsigned char b[kCameraBytes];
    EncodeCameraPar(CameraKelvo, b);
    WriteDefaultsFile("CameraPar", b, kCameraBytes);
}

void Settings3DAtStartUp() {
    LeggiIllumPar();
    LeggiVew3DPar();
    LeggiCameraPar();
    // Done after LeggiCameraPar, which replaces the whole camera record including its up vector.
    // The clip marks follow last, once the camera is final.
    CameraKelvo.upVector = {0, 0, 1};
    CalculateYonLine();
    CalculateMaxLine();
}
