// The drawing of the plan (and the model part of the axonometric view) as a
// 2D DXF file in world coordinates and display units: one writer per layer
// of the plan, sheet-fixed sizes turned into world lengths with RappPunti
// (Export item 8).
#pragma once

#include <cstdint>

#include "files/dxf_writer.h"
#include "terrain/survey_tables.h"

// The command: the front window's drawing; true when a file was written.
// The plan, the axonometric view and the section sheet (of a section with a
// vertex) are written; with another window in front it beeps.
bool FaiDXF2D();
// The section sheet's entities, written by the views, which lay the sheet
// out (filled in at start-up); null, no sheet can be exported.
extern void (*GrafSezDXFHook)(DxfWriter& w);
// The whole file of window kind (1 plan, 3 axonometric view) on an open
// writer; sets numwind and RappPunti.
void ScriviDXF2D(DxfWriter& w, int16_t kind);
// Export item 8 follows the front window: enabled for the plan and the
// axonometric view while there are points, and for the section sheet.
void AdjustDXF2DItem(int16_t frontWindow);

void ScriviEntitiesDXF(DxfWriter& w, int16_t kind);

// One TEXT at plan x, y (metres), size in typographic points, angle in degrees.
void DrawStringDXF(DxfWriter& w, PString const& text, int16_t layer, int32_t colour, double x,
                   double y, int16_t size, double angle);
// One LINE between points a and b at the elevation of surface (1 or 2);
// layer = colour = kind, the line type of the kind.
void FaiSegmentoDXF(DxfWriter& w, int16_t surface, const puntotBase& a, const puntotBase& b,
                    int16_t kind);
// The line type of a segment kind ("" for a kind no writer uses).
const char* LineTypeOfKind(int16_t kind);

void GrafTriangoliDXF(DxfWriter& w, int16_t kind);
void GrafTriaDXF(DxfWriter& w, int16_t kind, int16_t surface);  // surface 0 or 1
void Hatch_TriangDXF(DxfWriter& w, int16_t kind, int16_t surface, int32_t t, double spacing,
                     double angle);
void GrafNumTriaDXF(DxfWriter& w);
void FaiGrigliaDXF(DxfWriter& w, int16_t kind);
void GrafSegmDXF(DxfWriter& w);
void GrafisoipseDXF(DxfWriter& w);
void GrafIsoDXF(DxfWriter& w, int16_t surface);  // surface 1 or 2
void GrafBezierDXF(DxfWriter& w);
void GrafBezDXF(DxfWriter& w, int16_t surface);
void FaiLineeSezDXF(DxfWriter& w);
void GrafpuntiDXF(DxfWriter& w);
void FaiMarkerDXF(DxfWriter& w, const puntotNew& p, int16_t marker);
void FaiCoordDXF(DxfWriter& w, const puntotNew& p, int32_t number);
void FaiTestiLiberiDXF(DxfWriter& w);

// Hatch lines in the file are never closer than this on the paper, centimetres.
constexpr double kMinHatchSpacingDXF = 0.01;
