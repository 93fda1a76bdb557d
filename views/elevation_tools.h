// The tools that change the elevations or places of existing points: the
// cut-and-fill polygon (its vertices survey points, or new points made with
// Option; the polygon cut into the model, then every point inside it given a
// new elevation), the same movement again on the last polygon, and the live
// drags of the selected points in plan and in elevation, which preview in
// the views and hand the shift to the shift and elevation dialogs.
#pragma once

#include <cstdint>
#include <vector>

#include "views/polygon_tools.h"

constexpr int16_t kStrCutFillApplying = 27;  // STR# 129: the movement being applied
constexpr int16_t kStrCutFillPolygon = 28;   // the polygon being drawn

// The cut-and-fill polygon into xpolc, ypolc and PolMuoviZ; the input as the
// calculation polygon's, each vertex a survey point.
class TMuoviZPunti : public TDisPolCalc {
public:
    // A vertex: the snapped point, or a new point made in its triangle at p.
    void AggiungiPunto(const puntotBase& p) override;
    void primopunto(puntotBase& p) override;
    void AltriPunti(puntotBase& p) override;
    // The points of the polygon (vertices or inside) into PuntoInt, ascending.
    virtual void ListaintMuovi();
    virtual void ZetaAssoluta();
    virtual void ZetaRelativa();
    virtual void ZetaParallela();
    virtual void AggPendenza();
    // The whole tool: the polygon, the movement dialog, the movement applied.
    virtual void MuoviZ();
    // Applies MovimentoZ to the current polygon (undo snapshot first).
    virtual void ScavoRiporto();

    float zRif[2] = {0, 0};  // elevations of the first vertex's point

protected:
    int16_t ToolCursor() const override;
    // A press at local position at: snapped to a point (p its position, pixel
    // its pixel, the number kept for AggiungiPunto) or free with Option.
    bool Place(Point at, bool option, puntotBase& p, Point& pixel) override;
    int32_t snapped_ = 0;
};

// The cut-and-fill tool, and the movement again on its last polygon (beep 30
// when there is none: fewer than 2 vertices, or another tool drew the polygon).
void MuoviZpunti();
void MuoviZprecedente();

// The live drags of the selected points (beep 30 unless points are selected).
void SpostaPunti();
void SpostaZpunti();

// The triangles (0-based) that have one of the points as a vertex, ascending.
std::vector<int32_t> TrianglesAt(const std::vector<int32_t>& points);
// Slopes of the triangles given (CalcPend), then the axonometric order.
void RefreshSlopes(const std::vector<int32_t>& triangles);
