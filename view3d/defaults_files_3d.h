// The 3D defaults files "IllumPar", "Vew3DPar" and "CameraPar": each the
// record's own layout with its own mix of byte orders, field by field.
#pragma once

#include "files/view3d_records.h"

// The files' bytes of a record, and back.
void EncodeIllumPar(const IlluminazioneT& r, unsigned char out[kLightingBytes]);
void DecodeIllumPar(const unsigned char in[kLightingBytes], IlluminazioneT& r);
void EncodeVew3DPar(const Vista3DT& r, unsigned char out[kViewBytes]);
void DecodeVew3DPar(const unsigned char in[kViewBytes], Vista3DT& r);
void EncodeCameraPar(const Camera3DT& r, unsigned char out[kCameraBytes]);
void DecodeCameraPar(const unsigned char in[kCameraBytes], Camera3DT& r);

// Readers: the file into the global record; a file that is missing, shorter
// than the record or unreadable gives the built-in defaults, silently.
void LeggiIllumPar();
void LeggiVew3DPar();
void LeggiCameraPar();
// Writers: the global record into its file.
void ScriviIllumPar();
void ScriviVew3DPar();
void ScriviCameraPar();

// Start-up: the lighting, view and camera files in that order; the camera's
// up vector is then reset to (0, 0, 1).
void Settings3DAtStartUp();
