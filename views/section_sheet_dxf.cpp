/*
 * Writes the section sheet as DXF lines and texts. GrafSezDXF first fills G and the text sizes
 * from kSezLayout and the drawing scale, because the later steps take their positions from them.
 * It then sends the profile records one by one through DiagrammaDXF and goes on to the header, the
 * frame and the vertex columns. The station walk keeps its previous point in xprec and zprec, and
 * it has to finish before the frame, whose right edge is computed from the xprec it leaves behind.
 */
#include "views/section_sheet_dxf.h"

#include <algorithm>

#include "views/plan_dxf_export.h"
#include "foundation/number_format.h"
#include "params/section_settings.h"
#include "terrain/shell_services.h"
#include "terrain/profiles.h"
#include "views/section_sheet.h"
#include "terrain/view_state.h"

namespace {

// The layout of the last sheet written: G0..G11 in metres at the sheet's
// scale (G11 the text line), and the text sizes.
double G[12];
double TsizeDXF = 0, TmezzDXF = 0, TQuDXF = 0;
// The profile walk: the previous station's distance and exaggerated
// elevations, and the current one's.
double xprec = 0, zprec[2] = {0, 0}, zatt[2] = {0, 0};

constexpr int16_t kTextSize = 9;
constexpr double kVertical = 90;

void Text(DxfWriter& w, const PStr255& text, double x, double y) {
    DrawStringDXF(w, text, 1, 1, x, y, kTextSize, kVertical);
}

void Line(DxfWriter& w, double x1, double y1, double x2, double y2, int16_t layer = 1,
          const char* type = "CONTINUOUS") {
    ScriviLineaDXF(w, x1, y1, 0, x2, y2, 0, layer, layer, PStr255(type));
}

// With ScalaSezAlt 10 and Zrifsez 100, an elevation of 102.5 plots 25 above the base line.
double Across(double z) { return ScalaSezAlt * (z - Zrifsez); }

// SezCorrente counts from 1; the clamp turns an out-of-range value such as 0 into the first
// section instead of an index outside the array.
SezioneT& Current() { return Puntosez[std::clamp<int>(SezCorrente, 1, kMaxSezioni) - 1]; }

}  // namespace

// The text stands half a text line to the right of the station's vertical, which is at G[kMargsin]
// + G[kTsize] + x, and a quarter line above the row.
void labelSezDXF(DxfWriter& w, double x, double row, double value) {
    Text(w, formatreal(value, 8, 2), x + G[kMargsin] + TmezzDXF + TsizeDXF, row + TQuDXF);
}

void DiagrammaDXF(DxfWriter& w, double d, double z1, double z2, double p4, double p5) {
    zatt[0] = Across(z1);
    zatt[1] = Across(z2);
    // Needs the previous station's distance, so it runs before xprec moves on to d: stations at 12
    // and 20 metres are 8 apart.
    const SezStationValues v = SezStation(d, xprec, z1, z2, p4, p5);
    labelSezDXF(w, d, G[kRiga1], v.progressive);
    labelSezDXF(w, d, G[kRiga2], v.partial);
    if (v.withElevation) {
        labelSezDXF(w, d, G[kRiga3], v.elevation);
        labelSezDXF(w, d, G[kRiga4], v.areaOrSlope);
    }
    const double x0 = G[kMargsin] + G[kTsize], base = G[kMargbas];
    for (int k = 0; k < 2; ++k) {
        if (!VediSup[k]) continue;
        Line(w, x0 + xprec, base + zprec[k], x0 + d, base + zatt[k]);
        Line(w, x0 + d, base, x0 + d, base + zatt[k], 2, "HIDDEN");
        zprec[k] = zatt[k];
    }
    xprec = d;
}

void Diagramma2DXF(DxfWriter& w) {
    const double t = G[kTsize];
    for (const SezVertexMark& m : SezVertexMarks()) {
        // Same offset as the stations in DiagrammaDXF, so a column lines up with the profile. With
        // t 4 the texts stand at x - 1, x + 4 and x + 8.
        const double x = G[kMargsin] + m.along + t;
        Line(w, x, G[kMargbas], x, G[kRiga5]);
        const double y = G[kMargbas] + TQuDXF;
        Text(w, m.x, x - TQuDXF, y);
        Text(w, m.y, x + t, y);
        if (m.withDeflection) Text(w, m.deflection, x + 2 * t, y);
    }
}

void GrafSezDXF(DxfWriter& w) {
    const int16_t n = std::clamp<int16_t>(NumVerticiSez(Current()), 0, kMaxVerticiSez);
    if (n < 1) return;
    const double s = scaladis[1];
    // With s 0.5 and a layout text size of 10 the line is 6, its half 3 and its quarter 1.5.
    TsizeDXF = s * kSezLayout[kTsize] * 1.2;
    TmezzDXF = TsizeDXF / 2;
    TQuDXF = TsizeDXF / 4;
    for (int k = 0; k < kTsize; ++k) G[k] = s * kSezLayout[k];
    G[kTsize] = TsizeDXF;

    // The stations, in double from the buffer's records.
    xprec = 0;
    if (SezHasProfile()) {
        const PuntoProfiloT& first = PuntaPolSez[0];
        xprec = first.dist;
        // Previous and current start out equal, so the first record draws a profile line of no
        // length.
        for (int k = 0; k < 2; ++k) zprec[k] = zatt[k] = Across(first.z[k]);
        // The loop includes last, so NumRecSez is used as the index of the last record, not as a
        // count.
        const int32_t last = std::clamp<int32_t>(NumRecSez, 0, kMaxRecSez - 1);
        for (int32_t r = 0; r <= last; ++r) {
            const PuntoProfiloT& rec = PuntaPolSez[r];
            DiagrammaDXF(w, rec.dist, rec.z[0], rec.z[1], SezLastColumn(rec, 1), SezLastColumn(rec, 2));
        }
    }

    // Titles: the header's first line left of its second.
    for (const SezHeaderCell& c : SezHeader("N. Lati:"))
        Text(w, c.text, G[c.line == 1 ? kRiga2sin : kMargsin] - TQuDXF, G[c.column] + TQuDXF);

    // The frame, its right edge 6 points past the last station.
    const double xe = G[kMargsin] + xprec + 6 * RappPunti + G[kTsize];
    const double g0 = G[kMargsin], g9 = G[kRiga1sin], g10 = G[kRiga2sin];
    const double x0 = g0 + G[kTsize];
    const double frame[13][4] = {
        {g9, G[kRiga1], xe, G[kRiga1]},   {g0, G[kRiga2], xe, G[kRiga2]},
        {g9, G[kRiga3], xe, G[kRiga3]},   {g9, G[kRiga4], xe, G[kRiga4]},
        {g9, G[kRiga5], g0, G[kRiga5]},   {g9, G[kRiga6], g0, G[kRiga6]},
        {g9, G[kRiga7], g0, G[kRiga7]},   {g9, G[kMargbas], xe, G[kMargbas]},
        {g9, G[kRiga1], g9, G[kRiga7]},   {g0, G[kRiga1], g0, G[kRiga7]},
        {g10, G[kRiga5], g10, G[kRiga7]}, {xe, G[kRiga1], xe, G[kMargbas]},
        {x0, G[kMargbas], x0, G[kRiga5]}};
    for (const auto& l : frame) Line(w, l[0], l[1], l[2], l[3]);

    if (SezHasProfile()) Diagramma2DXF(w);
}
