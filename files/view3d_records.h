// The 3D view's settings records: camera, view options and lighting, with
// their built-in defaults and their section at the end of the document's
// parameter block. Packed: the layouts are those of the files.
#pragma once

#include <cstdint>

#include "foundation/endian_convert.h"
#include "platform/qd_types.h"

#pragma pack(push, 2)

struct Camera3DT {
    uint32_t cameraType;       // 'vana' perspective by view angle, 'orth' orthographic
    double fieldOfView;        // radians
    double orthoWidth;         // metres
    TQ3Point3D cameraLocation;
    TQ3Point3D pointOfInterest;
    double hither;             // near clipping distance
    double yon;                // far clipping distance
    uint8_t showClipLines;
    uint8_t spareFlag;
    uint8_t showCamera;
    uint8_t pad;
    TQ3Vector3D upVector;
};

struct Vista3DT {
    RGBColor backgroundColor;
    uint8_t liveUpdate;
    uint8_t pad;
    int32_t fillStyle;           // 0 filled, 1 edges, 2 points
    int32_t interpolationStyle;  // 0 flat, 1 per vertex, 2 per pixel
    int32_t backfacingStyle;     // 0 both sides, 1 remove, 2 flip
    int32_t geometryMode;        // 0 a polygon per triangle, 1 a mesh per surface
};

struct IlluminazioneT {
    RGBColor ambientColor;
    uint8_t ambientOn;
    uint8_t pad1;
    double ambientBrightness;
    RGBColor directionalColor;
    uint8_t directionalOn;
    uint8_t pad2;
    double directionalBrightness;
    TQ3Vector3D direction;
    int32_t illuminationModel;  // 0 Lambert, 1 Phong, 2 none
    uint8_t castsShadows;
    uint8_t pad3;
};

#pragma pack(pop)

static_assert(sizeof(Camera3DT) == 76 && sizeof(Vista3DT) == 24 && sizeof(IlluminazioneT) == 50);

constexpr uint32_t kCameraVana = 0x76616E61;
constexpr uint32_t kCameraOrth = 0x6F727468;
constexpr int kLightingBytes = 50, kViewBytes = 24, kViewBytesOld = 20, kCameraBytes = 76;

extern Camera3DT CameraKelvo;
extern Vista3DT Vista3D;
extern IlluminazioneT Illuminazione;
extern uint8_t arrotondaSup;  // smooth the surface meshes

// Built-in defaults of every field but the pads; the view angle is 60 in the
// angle unit now in force.
void InizializzaCamera();
void InizializzaVista3D();
void InizializzaIlluminazione();

// The records as the document stores them (big-endian; the illumination
// model and the geometry mode as a 16-bit value and two zero bytes).
void EncodeLighting(const IlluminazioneT& r, unsigned char out[kLightingBytes]);
void DecodeLighting(const unsigned char in[kLightingBytes], IlluminazioneT& r);
// bytes 24 (version 13 on) or 20 (version 12: no geometry mode, which r keeps).
void EncodeView(const Vista3DT& r, unsigned char* out, int bytes);
void DecodeView(const unsigned char* in, int bytes, Vista3DT& r);
void EncodeCamera(const Camera3DT& r, unsigned char out[kCameraBytes]);
void DecodeCamera(const unsigned char in[kCameraBytes], Camera3DT& r);

// The three records together, as the parameter block carries them.
struct Records3D {
    IlluminazioneT luce;
    Vista3DT vista;
    Camera3DT camera;
};
Records3D Current3DRecords();
void SetCurrent3DRecords(const Records3D& r);

// The 3D section of the parameter block on the open document; each record
// only while uscita is clear. The reader fills r, which keeps what the
// version does not store (the geometry mode before version 13).
void ScriviParQD3D(const Records3D& r);
void LeggiParQD3D(int16_t version, Records3D& r);
