// The 3D scene for other 3D programs: 3DMF text (kind 0), 3DMF binary (1)
// and 3DS (2), written through the export-file path; and the scene's name
// for the save dialog.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene3d/scene3d.h"
#include "view3d/engine3d.h"

constexpr int16_t kExport3DText = 0, kExport3DBinary = 1, kExport3D3DS = 2;

// Exports the scene of the open 3D window; nothing while it is closed.
// A failed write is alerted and the file that was there is kept.
void FaiQD3DMetafile(int16_t kind);
// The name the save dialog proposes: the document's name, or the untitled
// name, with ".3dmf" or ".3ds" (never a bare extension, a hidden file).
std::string ExportName3D(int16_t kind);
// Writes the document's scene in the kind's form to the open export file
// (RefNum): the terrain objects, each after the three styles and the
// matrix, then each model's objects inside push, its five transforms, pop.
// Geometry is written less the terrain's origin (float32 cannot hold survey
// coordinates to the millimetre).
void ScriviGruppoSulFile3D(const _documentRecord& doc, int16_t kind);
// The shift every export applies: minus the first terrain surface's origin.
scene3d::Vec3 ExportShift3D(const _documentRecord& doc);
