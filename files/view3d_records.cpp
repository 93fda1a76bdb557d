/*
 * Holds the current lighting, view and camera settings in globals and converts them field by field
 * between memory and the big-endian byte layout of the document. ScriviParQD3D and LeggiParQD3D
 * work on a Records3D, not on the globals, and handle the records in one fixed order: lighting,
 * view, camera. Current3DRecords and SetCurrent3DRecords copy between such a set and the globals.
 */
#include "files/view3d_records.h"

#include "files/be_bytes.h"
#include "files/block_io.h"
#include "foundation/field_codec.h"
#include "foundation/number_format.h"

Camera3DT CameraKelvo = {};
Vista3DT Vista3D = {};
IlluminazioneT Illuminazione = {};
uint8_t arrotondaSup = 0;

namespace {

constexpr RGBColor kWhite = {65535, 65535, 65535};

// The field has 32 bits in memory but only 16 in the file, followed by two zero bytes: 1 is stored
// as 00 01 00 00. The decoders read back the first two bytes only, so a value must fit an int16_t.
void PutShortSlot(unsigned char* p, int32_t v) {
    be::PutI16(p, static_cast<int16_t>(v));
    p[2] = p[3] = 0;
}

}  // namespace

void InizializzaCamera() {
    CameraKelvo.cameraType = kCameraVana;
    // angtorad takes the angle in the unit in force, so the stored radians depend on that unit at
    // the time of the call.
    CameraKelvo.fieldOfView = angtorad(60.0);
    CameraKelvo.orthoWidth = 1000;
    CameraKelvo.cameraLocation = {-1000, 0, 0};
    CameraKelvo.pointOfInterest = {0, 0, 0};
    CameraKelvo.hither = 0.1;
    CameraKelvo.yon = 10000;
    CameraKelvo.showClipLines = CameraKelvo.spareFlag = CameraKelvo.showCamera = 1;
    CameraKelvo.upVector = {0, 0, 1};
}

void InizializzaVista3D() {
    Vista3D.backgroundColor = kWhite;
    Vista3D.liveUpdate = 1;
    Vista3D.fillStyle = 0;
    Vista3D.interpolationStyle = 1;
    Vista3D.backfacingStyle = 2;
    Vista3D.geometryMode = 0;
}

void InizializzaIlluminazione() {
    Illuminazione.ambientColor = kWhite;
    Illuminazione.ambientOn = 1;
    Illuminazione.ambientBrightness = 0.4;
    Illuminazione.directionalColor = kWhite;
    Illuminazione.directionalOn = 1;
    Illuminazione.directionalBrightness = 0.4;
    Illuminazione.direction = {-1, -1, -1};
    Illuminazione.illuminationModel = 1;
    Illuminazione.castsShadows = 1;
}

// Offsets follow the packed record: a 6-byte colour, flag and pad fill 0 to 7, the double 8 to 15,
// the second such group 16 to 31, the vector 32 to 43, the short slot 44 to 47 and the last flag
// and pad 48 and 49. The pads are carried along, so a record read and written again keeps its
// bytes.
void EncodeLighting(const IlluminazioneT& r, unsigned char out[kLightingBytes]) {
    be::PutRGB(out, r.ambientColor);
    out[6] = r.ambientOn;
    out[7] = r.pad1;
    be::PutF64(out + 8, r.ambientBrightness);
    be::PutRGB(out + 16, r.directionalColor);
    out[22] = r.directionalOn;
    out[23] = r.pad2;
    be::PutF64(out + 24, r.directionalBrightness);
    be::PutVector(out + 32, r.direction);
    PutShortSlot(out + 44, r.illuminationModel);
    out[48] = r.castsShadows;
    out[49] = r.pad3;
}

void DecodeLighting(const unsigned char in[kLightingBytes], IlluminazioneT& r) {
    r.ambientColor = be::GetRGB(in);
    r.ambientOn = in[6];
    r.pad1 = in[7];
    r.ambientBrightness = be::GetF64(in + 8);
    r.directionalColor = be::GetRGB(in + 16);
    r.directionalOn = in[22];
    r.pad2 = in[23];
    r.directionalBrightness = be::GetF64(in + 24);
    r.direction = be::GetVector<TQ3Vector3D>(in + 32);
    r.illuminationModel = be::GetI16(in + 44);
    r.castsShadows = in[48];
    r.pad3 = in[49];
}

void EncodeView(const Vista3DT& r, unsigned char* out, int bytes) {
    be::PutRGB(out, r.backgroundColor);
    out[6] = r.liveUpdate;
    out[7] = r.pad;
    be::PutI32(out + 8, r.fillStyle);
    be::PutI32(out + 12, r.interpolationStyle);
    be::PutI32(out + 16, r.backfacingStyle);
    // The 20-byte form ends before this slot; writing it there would run past the length the
    // caller gave.
    if (bytes >= kViewBytes) PutShortSlot(out + 20, r.geometryMode);
}

// With the 20-byte form, pad and geometryMode keep what r held before, so r must be filled with
// defaults or current values first.
void DecodeView(const unsigned char* in, int bytes, Vista3DT& r) {
    r.backgroundColor = be::GetRGB(in);
    r.liveUpdate = in[6];
    r.fillStyle = be::GetI32(in + 8);
    r.interpolationStyle = be::GetI32(in + 12);
    r.backfacingStyle = be::GetI32(in + 16);
    if (bytes >= kViewBytes) {
        r.pad = in[7];
        r.geometryMode = be::GetI16(in + 20);
    }
}

void EncodeCamera(const Camera3DT& r, unsigned char out[kCameraBytes]) {
    be::Put32(out, r.cameraType);
    be::PutF64(out + 4, r.fieldOfView);
    be::PutF64(out + 12, r.orthoWidth);
    be::PutVector(out + 20, r.cameraLocation);
    be::PutVector(out + 32, r.pointOfInterest);
    be::PutF64(out + 44, r.hither);
    be::PutF64(out + 52, r.yon);
    out[60] = r.showClipLines;
    out[61] = r.spareFlag;
    out[62] = r.showCamera;
    out[63] = r.pad;
    be::PutVector(out + 64, r.upVector);
}

void DecodeCamera(const unsigned char in[kCameraBytes], Camera3DT& r) {
    r.cameraType = be::Get32(in);
    r.fieldOfView = be::GetF64(in + 4);
    r.orthoWidth = be::GetF64(in + 12);
    r.cameraLocation = be::GetVector<TQ3Point3D>(in + 20);
    r.pointOfInterest = be::GetVector<TQ3Point3D>(in + 32);
    r.hither = be::GetF64(in + 44);
    r.yon = be::GetF64(in + 52);
    r.showClipLines = in[60];
    r.spareFlag = in[61];
    r.showCamera = in[62];
    r.pad = in[63];
    r.upVector = be::GetVector<TQ3Vector3D>(in + 64);
}

Records3D Current3DRecords() { return {Illuminazione, Vista3D, CameraKelvo}; }

void SetCurrent3DRecords(const Records3D& r) {
    Illuminazione = r.luce;
    Vista3D = r.vista;
    CameraKelvo = r.camera;
}

void ScriviParQD3D(const Records3D& r) {
    // One buffer serves the three records in turn; it has the size of the camera, the longest at
    // 76 bytes against 50 and 24.
    unsigned char b[kCameraBytes];
    EncodeLighting(r.luce, b);
    WriteBlock(b, kLightingBytes);
    EncodeView(r.vista, b, kViewBytes);
    WriteBlock(b, kViewBytes);
    EncodeCamera(r.camera, b);
    WriteBlock(b, kCameraBytes);
}

void LeggiParQD3D(int16_t version, Records3D& r) {
    unsigned char b[kCameraBytes];
    ReadBlock(b, kLightingBytes);
    if (!uscita) DecodeLighting(b, r.luce);
    // The length must match the version: taking 24 bytes from a file of version 12 or earlier
    // would swallow the first 4 bytes of the camera and shift the rest.
    const int viewBytes = version <= 12 ? kViewBytesOld : kViewBytes;
    ReadBlock(b, viewBytes);
    // A failed read leaves uscita set and the buffer is not decoded, so this record of r keeps its
    // earlier values.
    if (!uscita) DecodeView(b, viewBytes, r.vista);
    ReadBlock(b, kCameraBytes);
    if (!uscita) DecodeCamera(b, r.camera);
}
