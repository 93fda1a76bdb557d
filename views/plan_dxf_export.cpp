/*
 * Writes the front view as a DXF file made of the same layers, in much the same order, as the
 * screen drawing. FaiDXF2D checks the window and runs the export, ScriviDXF2D sets the globals and
 * writes the sections of the file, and ScriviEntitiesDXF picks the layers. Positions stay in world
 * metres until a pair is written, where they are divided by the length unit's factor and, in
 * orientation 0, have their axes exchanged. numwind and RappPunti must be set before any entity,
 * since offsets and text sizes depend on them. The loops over the tables watch uscita and stop
 * when it is set.
 */
#include "views/plan_dxf_export.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "files/export_file.h"
#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "foundation/menu_items.h"
#include "foundation/number_format.h"
#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/section_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "views/contour_drawing.h"
#include "terrain/graphic_elements.h"
#include "views/point_marks.h"
#include "views/triangle_drawing.h"
#include "terrain/view_state.h"

namespace {

// Metres in one length unit: world values are divided by it on their way into the file.
double LengthFactor() { return UnitaMCorrente.lunghezza.fattore; }

// The world point moved by d10 along the file's group 10 and d20 along group 20.
void FileOffset(double& x, double& y, double d10, double d20) {
    // The section sheet has no orientation, so its axes are not exchanged. On a plan in
    // orientation 0, an offset of 4 along group 10 is added to y.
    if (orientcorrente == 0 && numwind != 2) {
        y += d10, x += d20;
    } else {
        x += d10, y += d20;
    }
}

PStr255 Decimal(long n) { return formatint(n, 1); }

// Opens a polyline that the caller must follow with its vertices and a SEQEND. Flag 1 closes it, 8
// makes it three-dimensional, and 0 leaves it open.
void PolylineHead(DxfWriter& w, int layer, int colour, int flags, const char* lineType = "CONTINUOUS") {
    w.Pair(0, "POLYLINE");
    w.Int(8, layer);
    w.Pair(6, lineType);
    w.Int(62, colour);
    w.Flag(66, 1);
    w.Flag(70, flags);
}

void Segment(DxfWriter& w, double x1, double y1, double z1, double x2, double y2, double z2,
             int16_t kind) {
    // The kind serves as layer and colour at once, and also chooses the line type.
    ScriviLineaDXF(w, x1, y1, z1, x2, y2, z2, kind, kind, PStr255(LineTypeOfKind(kind)));
}

// A LINE at elevation z, in world metres, for the markers.
void Flat(DxfWriter& w, double x1, double y1, double x2, double y2, double z, int16_t layer,
          int16_t colour) {
    ScriviLineaDXF(w, x1, y1, z, x2, y2, z, layer, colour, PStr255("CONTINUOUS"));
}

}  // namespace

// Uses the kinds of faisegmento and adds 3 to 5; the grid is written as 3. An unknown kind gives
// an empty name.
const char* LineTypeOfKind(int16_t kind) {
    switch (kind) {
        case 1: case 5: case 10: case 11: case 12:
            return "CONTINUOUS";
        case 2: case 3: case 4: case 7: case 8:
            return "HIDDEN";
        case 6: case 9:
            return "PHANTOM";
        default:
            return "";
    }
}

// Takes the position in world metres and the size in points. The axes are exchanged here as in
// FileOffset, so a caller's offset ends up along the intended direction.
void DrawStringDXF(DxfWriter& w, PString const& text, int16_t layer, int32_t colour, double x,
                   double y, int16_t size, double angle) {
    const double f = LengthFactor();
    w.Pair(0, "TEXT");
    w.Int(8, layer);
    w.Pair(6, "CONTINUOUS");
    w.Int(62, colour);
    if (numwind == 2) {
        w.Real(10, x / f, 8);
        w.Real(20, y / f, 8);
    } else {
        w.Real(10, (orientcorrente == 0 ? y : x) / f, 8);
        w.Real(20, (orientcorrente == 0 ? x : y) / f, 8);
    }
    // A world length, so in the length unit like the position.
    w.Real(40, size * RappPunti * 0.45 / f, 8);
    w.Real(50, angle, 5);
    w.Text(1, text);
}

// Surfaces are 1 and 2 here, as on the screen, while the triangle functions below count them as 0
// and 1.
void FaiSegmentoDXF(DxfWriter& w, int16_t surface, const puntotBase& a, const puntotBase& b,
                    int16_t kind) {
    const int s = surface == 2 ? 1 : 0;
    Segment(w, a.x, a.y, WidenedElevation(a.z[s]), b.x, b.y, WidenedElevation(b.z[s]), kind);
}

// Triangles.

void Hatch_TriangDXF(DxfWriter& w, int16_t kind, int16_t surface, int32_t t, double spacing,
                     double angle) {
    // The smallest spacing is a paper length in centimetres; scale / 100 turns it into world
    // metres, so a small scale does not fill the file with hatching.
    const double minStep = scaladis[kind - 1] * kMinHatchSpacingDXF / 100;
    const int16_t segKind = surface == 0 ? 10 : 11;
    for (const HatchSegment& h : HatchSegments(kind, surface, t, spacing, angle, minStep))
        Segment(w, h.x1, h.y1, h.z1, h.x0, h.y0, h.z0, segKind);  // from the larger u
}

// Surface 0 goes to layer and colour 1, surface 1 to 2. Triangles are numbered from 1 here, as the
// hatching expects, but stored from 0.
void GrafTriaDXF(DxfWriter& w, int16_t kind, int16_t surface) {
    const int16_t lc = surface == 1 ? 2 : 1;
    const PStr255 l = Decimal(lc);
    for (int32_t t = 1; t <= NumTriangoli && !uscita; ++t) {
        const TriangoloT& tr = Triangolo[t - 1];
        if (OKSpigPend) {
            // Three vertices are enough, as flag 1 supplies the closing side.
            PolylineHead(w, lc, lc, 1);
            for (int k = 0; k < 3; ++k) ScriviVertexDXF(w, tr.v[k], l, l, surface);
            w.Pair(0, "SEQEND");
        }
        // Class 0 means no hatching. The clamp keeps cls - 1 within the first six entries of
        // Pendtria whatever the triangle holds.
        const int cls = std::clamp<int>(tr.classe[surface + 1], 0, 6);
        if (OKPendTratteggio && RetiniPend == 1 && cls > 0) {
            const ClassePendT& c = Pendtria[cls - 1];
            Hatch_TriangDXF(w, kind, surface, t, c.passo, c.angolo);
            if (CrossHatch) Hatch_TriangDXF(w, kind, surface, t, c.passo, c.angolo + PigMezzi);
        }
        if (OKTestiPend && kind == kPlanWindow)
            DrawStringDXF(w, SlopeLabel(tr, surface), lc, lc, tr.xc, tr.yc, 9, 0);
    }
}

void GrafTriangoliDXF(DxfWriter& w, int16_t kind) {
    if (VediSup[1]) GrafTriaDXF(w, kind, 1);
    if (VediSup[0]) GrafTriaDXF(w, kind, 0);
}

// The numbers written start from 0, unlike those of the points.
void GrafNumTriaDXF(DxfWriter& w) {
    for (int32_t i = 0; i < NumTriangoli && !uscita; ++i)
        DrawStringDXF(w, Decimal(i), 1, 1, Triangolo[i].xc, Triangolo[i].yc, 9, 0);
}

// The grid, as the screen draws it, at elevation 0: lines or crosses with
// edge ticks, and the sheet origin's coordinates beside it.
void FaiGrigliaDXF(DxfWriter& w, int16_t kind) {
    // Lines closer than a point of the paper would only fill the sheet, at a
    // cost without bound (the screen stops at a pixel).
    if (kind != kPlanWindow || !okgriglia || !(intgriglia >= RappPunti)) return;
    const double R = RappPunti, X0 = xfoglio[0], Y0 = yfoglio[0];
    // Sheet centimetres times scale / 100 are world metres: 84 cm at 1000 is 840 m. In orientation
    // 0 the world x runs along the sheet's height; otherwise the two extents change places.
    double Ex = altfoglio[0] * scaladis[0] / 100, Ey = largfoglio[0] * scaladis[0] / 100;
    if (orientcorrente != 0) std::swap(Ex, Ey);
    auto gx = [](int32_t i) { return xinigri + (i - 1) * intgriglia; };
    auto gy = [](int32_t j) { return yinigri + (j - 1) * intgriglia; };
    auto grid = [&w](double x1, double y1, double x2, double y2) { Segment(w, x1, y1, 0, x2, y2, 0, 3); };
    if (okGrigCroci) {
        // Six points of paper, to match the six pixels of the screen's ticks and cross arms.
        const double T = 6 * R;
        for (int32_t i = 1; i <= numgrix && !uscita; ++i) {
            grid(gx(i), Y0, gx(i), Y0 + T);
            grid(gx(i), Y0 + Ey, gx(i), Y0 + Ey - T);
        }
        for (int32_t j = 1; j <= numgriy && !uscita; ++j) {
            grid(X0, gy(j), X0 + T, gy(j));
            grid(X0 + Ex, gy(j), X0 + Ex - T, gy(j));
        }
        // The stop is tested once a row of crosses, so the row in hand is completed.
        for (int32_t i = 1; i <= numgrix && !uscita; ++i)
            for (int32_t j = 1; j <= numgriy; ++j) {
                grid(gx(i) - T, gy(j), gx(i) + T, gy(j));
                grid(gx(i), gy(j) - T, gx(i), gy(j) + T);
            }
    } else {
        for (int32_t i = 1; i <= numgrix && !uscita; ++i) grid(gx(i), Y0 + Ey, gx(i), Y0);
        for (int32_t j = 1; j <= numgriy && !uscita; ++j) grid(X0 + Ex, gy(j), X0, gy(j));
    }
    // The sheet origin, at the screen's places: 4 points right, 14 and 4 up.
    const UnitaT& u = UnitaMCorrente.lunghezza;
    PStr255 v;
    // Both labels start again from the sheet origin, because FileOffset changes its arguments.
    double x = X0, y = Y0;
    FileOffset(x, y, 4 * R, 14 * R);
    rtostr(X0 / u.fattore, u.decimali, v);
    DrawStringDXF(w, ConCat2(PStr255("x="), v), 3, 3, x, y, 9, 0);
    x = X0, y = Y0;
    FileOffset(x, y, 4 * R, 4 * R);
    rtostr(Y0 / u.fattore, u.decimali, v);
    DrawStringDXF(w, ConCat2(PStr255("y="), v), 3, 3, x, y, 9, 0);
}

// Kinds and order match GrafSegm: surface 2 first with 9 and 2, then surface 1 with 6 and 1.
void GrafSegmDXF(DxfWriter& w) {
    auto edges = [&](int16_t surface, int32_t from, int32_t to, int16_t kind) {
        for (int32_t i = from; i < to && !uscita; ++i)
            FaiSegmentoDXF(w, surface, *punto[Segm[i].a], *punto[Segm[i].b], kind);
    };
    // Keeps both ranges inside the edge table: with more fixed lines recorded than edges, the
    // second range is simply empty.
    const int32_t fixed = std::clamp(segmfissi, 0, numsegm);
    if (VediSup[1]) {
        if (OKFisse) edges(2, 0, fixed, 9);
        if (oktriangoli) edges(2, fixed, numsegm, 2);
    }
    if (VediSup[0]) {
        if (OKFisse) edges(1, 0, fixed, 6);
        if (oktriangoli) edges(1, fixed, numsegm, 1);
    }
}

// Contours.

namespace {

// Surface 1 uses layers 2 and 3, surface 2 layers 4 and 5, the higher one for major lines. The
// colour stays that of the surface for both.
void ContourLines(DxfWriter& w, int16_t s, bool smoothed) {
    const int16_t c = s == 1 ? 2 : 4;
    const PStr255 minor = Decimal(c);
    std::vector<WorldXY> v;
    const int32_t lines = std::min<int32_t>(NumCurve[s - 1], kMaxCurve);
    for (int32_t k = 1; k <= lines && !uscita; ++k) {
        const ContourLine line = LineOf(s, k);
        const int n = line.header->numvert;
        // Checked before the label too, which is placed from the first vertex.
        if (n < 2) continue;
        const bool major = line.header->spessore != 1;
        const double z = line.header->quota;
        const TestoPolT& label = ScrittaIso[s - 1][k - 1];
        const PStr255 text(label.testo);
        // Smoothed lines are all labelled; plain ones just when major, their label sharing the
        // major layer.
        if (smoothed)
            DrawStringDXF(w, text, c, c, line.vertices[0].x + label.dx, line.vertices[0].y + label.dy, 9, 0);
        else if (major)
            DrawStringDXF(w, text, int16_t(c + 1), c, line.vertices[0].x + label.dx,
                          line.vertices[0].y + label.dy, 9, 0);
        // With flag 8 each vertex carries its own elevation, here the line's quota throughout.
        PolylineHead(w, major ? c + 1 : c, c, 8);
        if (smoothed) {
            v.clear();
            for (int i = 0; i < n; ++i) v.push_back(WorldXY{line.vertices[i].x, line.vertices[i].y});
            // The curve's points replace the contour's own vertices in the file, computed with the
            // same coefficient and precision settings for every line.
            for (const WorldXY& p : BezierLine(v.data(), n, coeffBezier, BezierPreciso != 0))
                ScriviVertexDXF2(w, p.x, p.y, z, minor);
        } else {
            for (int i = 0; i < n; ++i) ScriviVertexDXF2(w, line.vertices[i].x, line.vertices[i].y, z, minor);
        }
        w.Pair(0, "SEQEND");
    }
}

}  // namespace

void GrafIsoDXF(DxfWriter& w, int16_t surface) { ContourLines(w, surface, false); }
void GrafBezDXF(DxfWriter& w, int16_t surface) { ContourLines(w, surface, true); }

void GrafisoipseDXF(DxfWriter& w) {
    if (VediSup[1]) GrafIsoDXF(w, 2);
    if (VediSup[0]) GrafIsoDXF(w, 1);
}

void GrafBezierDXF(DxfWriter& w) {
    if (VediSup[1]) GrafBezDXF(w, 2);
    if (VediSup[0]) GrafBezDXF(w, 1);
}

// Section traces: the letter always, the line from two vertices on, as on the screen.
void FaiLineeSezDXF(DxfWriter& w) {
    const PStr255 three("3");
    for (int s = 1; s <= kMaxSezioni && !uscita; ++s) {
        SezioneT& sez = Puntosez[s - 1];
        const int16_t n = std::min<int16_t>(NumVerticiSez(sez), kMaxVerticiSez);
        if (n < 1) continue;
        double x = sez[1].x, y = sez[1].y;
        // 9 points left and 6 down, as on the screen; group 20 grows upward, hence the minus where
        // the screen adds 6.
        FileOffset(x, y, -9 * RappPunti, -6 * RappPunti);
        const unsigned char letter[2] = {1, static_cast<unsigned char>(64 + s)};
        DrawStringDXF(w, PStr255(letter), 3, 3, x, y, 12, 0);
        if (n < 2) continue;
        PolylineHead(w, 3, 3, 0, "DASHDOT");
        for (int i = 1; i <= n; ++i) ScriviVertexDXF2(w, sez[i].x, sez[i].y, 0, three);
        w.Pair(0, "SEQEND");
    }
}

// Points.

void FaiMarkerDXF(DxfWriter& w, const puntotNew& p, int16_t marker) {
    const double x = p.x, y = p.y, z = WidenedElevation(p.z[0]), r = 2 * RappPunti;
    const int16_t layer = p.colore;
    auto line = [&](double dx1, double dy1, double dx2, double dy2) {
        Flat(w, x + dx1, y + dy1, x + dx2, y + dy2, z, layer, 1);
    };
    const double R = RappPunti;
    switch (marker) {
        case 1:
            line(-r, 0, r, 0), line(0, -r, 0, r), line(-r, -r, r, r), line(-r, r, r, -r);
            break;
        case 2:
            line(0, 4 * R, 3 * R, -2 * R), line(3 * R, -2 * R, -3 * R, -2 * R),
                line(-3 * R, -2 * R, 0, 4 * R);
            break;
        case 3:
            line(-r, -r, -r, r), line(-r, r, r, r), line(r, r, r, -r), line(r, -r, -r, -r);
            break;
        case 4:
            line(-r, 0, r, 0), line(0, -r, 0, r);
            break;
        case 5: {
            // The circle writes its own pairs, so it must convert the unit and exchange the axes
            // itself. The section window needs no exception here, because points are written for
            // the plan alone.
            const double f = LengthFactor();
            w.Pair(0, "CIRCLE");
            w.Pair(8, "1");
            w.Pair(6, "CONTINUOUS");
            w.Int(62, p.colore);
            w.Real(10, (orientcorrente == 0 ? y : x) / f, 8);
            w.Real(20, (orientcorrente == 0 ? x : y) / f, 8);
            w.Real(30, 0, 8);
            w.Real(40, r / f, 8);
            break;
        }
        case 6:
            // A line of one centimetre in world size stands for a dot.
            line(0, 0, 0.01, 0);
            break;
        default:
            break;
    }
}

void FaiCoordDXF(DxfWriter& w, const puntotNew& p, int32_t number) {
    double x = p.x, y = p.y;
    // pos holds the label's place in points, down first and then right; the down part changes sign
    // because group 20 grows upward.
    FileOffset(x, y, p.pos[1] * RappPunti, -p.pos[0] * RappPunti);
    DrawStringDXF(w, PointLabel(p, number), 1, PointLabelRed(p) ? 2 : 1, x, y, 9, 0);
}

void GrafpuntiDXF(DxfWriter& w) {
    for (int32_t i = 1; i <= numpunti && !uscita; ++i) {
        FaiMarkerDXF(w, *punto[i], punto[i]->marker);
        FaiCoordDXF(w, *punto[i], i);
    }
}

// Free texts, placed and sized by the plan's sheet whatever view is written.
void FaiTestiLiberiDXF(DxfWriter& w) {
    // R is taken from the plan's scale and not from RappPunti, which belongs to the view being
    // written.
    const double f = LengthFactor(), R = scaladis[0] / Puntiml;
    for (int32_t i = 1; i <= IndElemGraf && !uscita; ++i) {
        const ElemGrafT& e = *ArrElemGraf[i - 1];
        // Other graphic elements are passed over.
        if (e.tipo != kElemTesto) continue;
        const ElemTestoT& t = e.testo;
        // The sheet position is scaled to metres and moved by the sheet origin, which makes it a
        // world point like the rest.
        const double x = t.x * ScalaDisDivCento + xfoglio[0], y = t.y * ScalaDisDivCento + yfoglio[0];
        w.Pair(0, "TEXT");
        w.Pair(8, "8");
        w.Pair(6, "CONTINUOUS");
        w.Int(62, t.colore);
        ScriviPianoDXF(w, 0, x, y);
        w.Real(30, 0);
        // A height of 12 with R = 0.5 and factor 1 gives 12 x 0.5 x 0.8 = 4.8.
        w.Real(40, t.altezza * R * 0.8 / f);
        w.Text(1, PStr255(t.testo));
    }
}

// The section is opened and closed even when no layer writes into it, so the file stays well
// formed.
void ScriviEntitiesDXF(DxfWriter& w, int16_t kind) {
    w.Pair(0, "SECTION");
    w.Pair(2, "ENTITIES");
    if (kind == kPlanWindow || kind == kAxonWindow) {
        const bool plan = kind == kPlanWindow;
        if (OKPendenze) GrafTriangoliDXF(w, kind);
        if (plan && OKNumTria) GrafNumTriaDXF(w);
        // Adds entities for the plan alone; for another window it returns at once.
        FaiGrigliaDXF(w, kind);
        if (oktriangoli || OKFisse) GrafSegmDXF(w);
        if (okisoipse) GrafisoipseDXF(w);
        if (OKBezier) GrafBezierDXF(w);
        if (plan && oklineasez) FaiLineeSezDXF(w);
        if (plan && okpunti) GrafpuntiDXF(w);
        FaiTestiLiberiDXF(w);
    } else if (kind == kSectionWindow) {
        FaiGrigliaDXF(w, kind);
        if (GrafSezDXFHook) GrafSezDXFHook(w);
    }
    w.Pair(0, "ENDSEC");
}

void ScriviDXF2D(DxfWriter& w, int16_t kind) {
    // Set first: FileOffset and DrawStringDXF read it to decide whether the axes are exchanged.
    numwind = kind;
    // Only a view has a scale; any other window gets empty entities.
    RappPunti = kind >= 1 && kind <= 3 ? scaladis[kind - 1] / Puntiml : 0;
    ScriviHeader(w);
    // The tables go before the entities, which refer to their line types and layers by name.
    ScriviTableLTypeDXF(w);
    ScriviTableLayerDXF(w);
    ScriviTableStyleDXF(w);
    ScriviEntitiesDXF(w, kind);
    w.Pair(0, "EOF");
    w.Flush();
    // Back to the plan, so that later code does not find the section's unexchanged axes.
    numwind = 1;
}

// Writes the section view's contents. While it is null a section cannot be exported, and FaiDXF2D
// and the menu item both test for that.
void (*GrafSezDXFHook)(DxfWriter& w) = nullptr;

namespace {

// The section sheet in front can be written: a section with a vertex.
bool SheetExportable() {
    // The range is checked before SezCorrente is used as an index.
    if (!GrafSezDXFHook || SezCorrente < 1 || SezCorrente > kMaxSezioni) return false;
    return NumVerticiSez(Puntosez[SezCorrente - 1]) >= 1;
}

}  // namespace

// Beeps and gives false when the front window is not a view that can be written; otherwise the
// answer is RunExport's.
bool FaiDXF2D() {
    const int16_t kind = CercaWindowFront();
    if (kind != kPlanWindow && kind != kAxonWindow && !(kind == kSectionWindow && SheetExportable())) {
        platform::SysBeep(1);
        return false;
    }
    ExportFileRequest r;
    r.titleItem = kStrExportDxfTitle;
    r.suggestedName = SuggestedExportName(platform::GetIndString(kStrTexts, kStrUntitled), ".dxf");
    // kind is captured by value, so the view written is the one in front when the command was
    // given, even if another window comes forward meanwhile.
    return RunExport(r, [kind] {
        DxfWriter w;
        ScriviDXF2D(w, kind);
    });
}

// The plan and the axonometric view need at least one point. For a section the hook is enough to
// enable the item; whether the section has a vertex is left to FaiDXF2D, which beeps if not.
void AdjustDXF2DItem(int16_t frontWindow) {
    if (((frontWindow == kPlanWindow || frontWindow == kAxonWindow) && numpunti > 0) ||
        (frontWindow == kSectionWindow && GrafSezDXFHook))
        EnableItem(kExportMenu, kItemExportDxfFrontView);
    else
        DisableItem(kExportMenu, kItemExportDxfFrontView);
}
