// Point markers and labels on the plan, and the exclusive-or highlight of the
// current selection (drawn twice it disappears).
#pragma once

#include <cstdint>

#include "foundation/pascal_string.h"
#include "platform/qd_types.h"
#include "terrain/survey_tables.h"

#include "terrain/view_services.h"

#include "params/colour_table.h"

// The colour of table entry n (1-based); black outside the table.
RGBColor ColorOf(int16_t n);

// The label of a point: number (0 or less: none), name, coordinates and
// elevation as the label switches choose.
PStr255 PointLabel(const puntotBase& p, int32_t number);
// The label is red when the shown elevation lies below its reference.
bool PointLabelRed(const puntotBase& p);

// Marker shapes at a pixel position.
void faiAsterisco(int16_t h, int16_t v);
void faitriang(int16_t h, int16_t v);
void fairett(int16_t h, int16_t v);
void faicroce(int16_t h, int16_t v);
void faicerchio(int16_t h, int16_t v);
void FaiRettP(int16_t h, int16_t v);  // filled, exclusive-or

void faimarker(const puntotNew& p, int16_t kind);
void faicoord(const puntotBase& p, int32_t number);
void grafpunti();
// Toggles the highlight of the selection in the current port.
void markselezionato();
// Toggles it in the plan window outside a redraw, in the view of window.
void MarkSelect2(int16_t window);
// Toggles the highlight box of a picture placed at a world corner with a
// world width and height.
void DisPictSel(double cornerX, double cornerY, double width, double height);
