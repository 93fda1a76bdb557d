/*
 * Draws the section sheet: a table of stations, the profile of each surface shown, a header and
 * the marks of the section's vertices. The sheet is turned, with distance running down the window
 * and elevation running across it from the kMargbas line. DrawSez drives the work, calling
 * Diagramma once per profile record, then drawing the header cells and the grid, and last
 * Diagramma2. Diagramma joins each station to the one before through distPrec, z1Prec and z2Prec,
 * so the records must come in order. The values, header cells and marks are computed apart from
 * the drawing.
 */
#include "views/section_sheet.h"

#include <cmath>

#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "params/section_settings.h"
#include "params/units.h"
#include "platform/resources.h"
#include "terrain/shell_services.h"
#include "terrain/profiles.h"
#include "views/plan_drawing.h"
#include "views/transforms.h"
#include "views/views_resources.h"

using namespace platform;

namespace {

// trunc(t + 0.5), in 64 bits.
int64_t Px(double t) {
    const double r = std::trunc(t + 0.5);
    // Written as a negated test so that NaN lands here as well and gives 0. The limits keep the
    // conversion to int64_t defined for huge or infinite values.
    if (!(r > -1e15)) return r != r ? 0 : int64_t(-1e15);
    if (r > 1e15) return int64_t(1e15);
    return int64_t(r);
}

// Scale and origin of view 1. The origin is widened before its sign changes, and the sums built on
// it stay in 64 bits.
double S() { return scalavid[1]; }
int64_t H() { return -int64_t(origleft[1]); }
int64_t V() { return -int64_t(origtop[1]); }

// SezCorrente counts from 1 and the table from 0; the clamp keeps a number out of range from
// reading outside the table.
SezioneT& Current() { return Puntosez[std::clamp<int>(SezCorrente, 1, kMaxSezioni) - 1]; }
int16_t VertexCount() { return std::clamp<int16_t>(NumVerticiSez(Current()), 0, kMaxVerticiSez); }

// Text with its pen at (h, v); skipped when the pen lies off the 16-bit range.
void TextAt(int64_t h, int64_t v, const PStr255& text) {
    // The narrowing below would otherwise bring far text back into sight: 70000 would wrap to
    // 4464.
    if (std::llabs(h) > kPixelLimit || std::llabs(v) > kPixelLimit) return;
    MoveTo(int16_t(h), int16_t(v));
    DrawString(text);
}

PStr255 Coordinate(const char* prefix, double value) {
    PStr255 t = prefix;
    t += formatreal(value / UnitaMCorrente.lunghezza.fattore, 8, UnitaMCorrente.lunghezza.decimali);
    return t;
}

// The sheet's own pen, shared by movetoSez and LinetoSez. It is kept in 64 bits so that a start
// point far off the window keeps its true place and the line its slope.
int64_t gPenH = 0, gPenV = 0;

void SezPixel(float distance, float across, int64_t& h, int64_t& v) {
    h = Px(double(across) * S()) + H() + grsez[kMargbas];
    v = Px(double(distance) * S()) + V() + grsez[kMargsin] + grsez[kTsize];
}

void GridLine(int64_t across0, int64_t along0, int64_t across1, int64_t along1) {
    LineBetween(H() + across0, V() + along0, H() + across1, V() + along1);
}

}  // namespace

// An elevation equal to Zrifsez gives 0 and falls on the kMargbas line. With ScalaSezAlt 2 and
// Zrifsez 100, elevation 103 gives 6, still to be multiplied by the view's scale.
float SezAcross(double z) { return float(ScalaSezAlt * (z - Zrifsez)); }

void movetoSez(float distance, float across) { SezPixel(distance, across, gPenH, gPenV); }

void LinetoSez(float distance, float across) {
    int64_t h, v;
    SezPixel(distance, across, h, v);
    LineBetween(gPenH, gPenV, h, v);
    gPenH = h, gPenV = v;
}

bool SezHasProfile() { return VertexCount() >= 2 && !ProfiloVuoto; }

double SezLastColumn(const PuntoProfiloT& rec, int surface) {
    const int k = surface == 2 ? 1 : 0;
    // Areas are converted to the current unit here, so SezStation passes them on without
    // converting; slopes are returned as stored.
    return OKPendSez ? rec.pend[k] : rec.area[k] / UnitaMCorrente.area.fattore;
}

SezStationValues SezStation(double dist, double prevDist, double z1, double z2, double c1,
                            double c2) {
    const UnitaMisuraT& u = UnitaMCorrente;
    SezStationValues r;
    r.progressive = dist / u.lunghezza.fattore;
    r.partial = (dist - prevDist) / u.lunghezza.fattore;
    r.withElevation = VediSup[0] || VediSup[1];
    if (VediSup[0] && VediSup[1]) {
        // Both surfaces give a difference, in which a common reference would cancel out; a single
        // surface is measured from ZrifGlob. The division by the elevation unit further down
        // serves both cases.
        r.elevation = float(z1 - z2);
        r.areaOrSlope = c1 - c2;
    } else if (VediSup[0]) {
        r.elevation = z1 - ZrifGlob;
        r.areaOrSlope = c1;
    } else if (VediSup[1]) {
        r.elevation = z2 - ZrifGlob;
        r.areaOrSlope = c2;
    }
    r.elevation /= u.quota.fattore;
    return r;
}

std::vector<SezHeaderCell> SezHeader(const char* sidesLabel) {
    const bool both = VediSup[0] && VediSup[1];
    const UnitaMisuraT& u = UnitaMCorrente;
    std::vector<SezHeaderCell> cells;
    auto add = [&](int column, int line, const PStr255& text) {
        // column is an index into grsez, not a pixel, and line is 1 or 2. Empty texts make no
        // cell.
        if (text.Lengthp() > 0) cells.push_back({column, line, text});
    };
    add(kRiga1, 1, GetIndString(kStrTexts, kStrSheetDistances));
    add(kRiga1, 2, GetIndString(kStrTexts, kStrSheetProgressive));
    add(kRiga2, 2, GetIndString(kStrTexts, kStrSheetPartial));
    add(kRiga3, 2, GetIndString(kStrTexts, both ? kStrSheetElevations : kStrSheetElevation));
    if (OKPendSez) {
        add(kRiga4, 1, GetIndString(kStrTexts, both ? kStrSheetSlopes : kStrSheetSlope));
    } else {
        add(kRiga4, 1, GetIndString(kStrTexts, both ? kStrSheetAreas : kStrSheetArea));
        add(kRiga4, 2, GetIndString(kStrTexts, kStrSheetRunning));
    }
    add(kMargbas, 1, GetIndString(kStrTexts, kStrSheetReference));
    add(kMargbas, 2, formatreal(Zrifsez / u.quota.fattore, 7, u.quota.decimali));
    const int16_t n = VertexCount();
    // Vertices are numbered from 1. With none, the reference falls on slot 0, whose contents are
    // not used because 0 is printed instead.
    const PuntoSezT& first = Current()[n >= 1 ? 1 : 0];
    add(kRiga5, 1, Coordinate("X  ", n >= 1 ? first.x : 0));
    add(kRiga5, 2, Coordinate("Y  ", n >= 1 ? first.y : 0));
    add(kRiga6, 1, GetIndString(kStrSectionNames, SezCorrente));
    PStr255 sides = sidesLabel ? PStr255(sidesLabel) : GetIndString(kStrTexts, kStrSheetSides);
    // An open line of 4 vertices has 3 sides; the max keeps an empty section from showing -1.
    sides += formatint(std::max(0, n - 1), 3);
    add(kRiga6, 2, sides);
    return cells;
}

std::vector<SezVertexMark> SezVertexMarks() {
    std::vector<SezVertexMark> marks;
    SezioneT& sez = Current();
    const int16_t n = VertexCount();
    double along = 0, length = 0, bearing = 0;
    if (n >= 2) cartpolar(sez[1].x, sez[1].y, sez[2].x, sez[2].y, length, bearing);
    for (int i = 2; i <= n; ++i) {
        // length still belongs to the side ending at vertex i, so it is added before cartpolar
        // replaces it with the next side. Sides of 10 and 5 put the marks at 10 and 15.
        along += length;
        SezVertexMark m;
        m.along = along;
        m.x = Coordinate("x", sez[i].x);
        m.y = Coordinate("y", sez[i].y);
        m.deflection = "";
        // The last vertex has no side after it and so no deflection. Vertex 1 gets no mark at all;
        // its coordinates stand in the header.
        if (i < n) {
            const double before = bearing;
            cartpolar(sez[i].x, sez[i].y, sez[i + 1].x, sez[i + 1].y, length, bearing);
            m.withDeflection = true;
            m.deflection = GetIndString(kStrTexts, kStrSheetDeflection);
            m.deflection += formatreal(radtoang(inanggiro(bearing - before)), 8, 4);
        }
        marks.push_back(m);
    }
    return marks;
}

void TDrawSez::labelSez(float distance, int16_t column, float value) {
    // The baseline lies half a text size below the station's row, so the figures sit about centred
    // on it. mezzoTesto must have been set by DrawSez.
    TextAt(H() + column + 1,
           Px(double(distance) * S()) + V() + grsez[kMargsin] + mezzoTesto + grsez[kTsize],
           formatreal(value, 8, 2));
}

void TDrawSez::labelSez2(float distance, int16_t column, const PStr255& text) {
    TextAt(H() + column,
           Px(double(distance) * S()) + V() + grsez[kMargsin] + mezzoTesto + grsez[kTsize], text);
}

void TDrawSez::Diagramma(float distance, float z1, float z2, float c1, float c2) {
    PenSize(2, 2);
    PenSizeLaser(2);
    PenPat(kBlackPat);
    z1Corr = SezAcross(z1);
    z2Corr = SezAcross(z2);
    ForeColor(kBlueColor);
    // Uses distPrec before it moves on, as the partial distance is measured from the previous
    // station: 25 after 10 gives 15.
    const SezStationValues values = SezStation(distance, distPrec, z1, z2, c1, c2);
    labelSez(distance, grsez[kRiga1], float(values.progressive));
    labelSez(distance, grsez[kRiga2], float(values.partial));
    if (values.withElevation) {
        labelSez(distance, grsez[kRiga3], float(values.elevation));
        labelSez(distance, grsez[kRiga4], float(values.areaOrSlope));
    }
    // Draws the profile from the previous station, then the thin line from the reference to the
    // new point. It leaves a thin grey pen, which is why the heavy black one is set again before
    // the second surface.
    auto profile = [&](float prec, float corr, int32_t vertical) {
        ForeColor(kBlackColor);
        movetoSez(distPrec, prec);
        LinetoSez(distance, corr);
        PenSize(1, 1);
        PenSizeLaser(0);
        ForeColor(vertical);
        PenPat(kGrayPat);
        movetoSez(distance, 0);
        LinetoSez(distance, corr);
    };
    if (VediSup[1]) {
        profile(z2Prec, z2Corr, kRedColor);
        z2Prec = z2Corr;
    }
    if (VediSup[0]) {
        PenSize(2, 2);
        PenSizeLaser(2);
        PenPat(kBlackPat);
        profile(z1Prec, z1Corr, kBlueColor);
        z1Prec = z1Corr;
    }
    // Moved on last, since the labels and both profiles need the previous station.
    distPrec = distance;
}

void TDrawSez::Diagramma2() {
    const int16_t t = grsez[kTsize];
    for (const SezVertexMark& m : SezVertexMarks()) {
        // p + t is the row SezPixel gives this distance. With p 100 and t 10 the line and x are at
        // 110, y at 120 and the deflection at 130.
        const int64_t p = Px(m.along * S()) + V() + grsez[kMargsin];
        LineBetween(H() + grsez[kMargbas], p + t, H() + grsez[kRiga5], p + t);
        const int64_t h = H() + grsez[kMargbas] + quartoTesto;
        TextAt(h, p + t, m.x);
        TextAt(h, p + 2 * t, m.y);
        if (m.withDeflection) TextAt(h, p + 3 * t, m.deflection);
    }
}

void TDrawSez::DrawSez() {
    if (VertexCount() < 1) return;
    TextFont(4);
    TextSize(grsez[kTsize]);
    mezzoTesto = int16_t(grsez[kTsize] / 2);
    quartoTesto = int16_t(grsez[kTsize] / 4);
    ForeColor(kBlueColor);
    // A buffer without this section's records holds another section's
    // stations: the sheet then shows its header and grid only.
    const bool stations = SezHasProfile();
    if (stations) {
        const PuntoProfiloT& first = PuntaPolSez[0];
        // The first record is its own predecessor, so its partial distance is 0 and its profile
        // stroke has no length.
        distPrec = first.dist;
        z1Prec = z1Corr = SezAcross(first.z[0]);
        z2Prec = z2Corr = SezAcross(first.z[1]);
        // NumRecSez is used as the last index, not as a count: the loop includes it, and 3 draws
        // records 0 to 3.
        const int32_t last = std::clamp<int32_t>(NumRecSez, 0, kMaxRecSez - 1);
        for (int32_t r = 0; r <= last; ++r) {
            const PuntoProfiloT& rec = PuntaPolSez[r];
            Diagramma(rec.dist, rec.z[0], rec.z[1], float(SezLastColumn(rec, 1)),
                      float(SezLastColumn(rec, 2)));
        }
    } else {
        distPrec = 0;
    }
    for (const SezHeaderCell& c : SezHeader()) {
        const int16_t row = grsez[c.line == 1 ? kRiga2sin : kMargsin];
        TextAt(H() + grsez[c.column] + quartoTesto, V() + row - quartoTesto, c.text);
    }
    ForeColor(kBlackColor);
    PenPat(kBlackPat);
    // The bottom of the table, 6 pixels below the row of the last station. Without stations
    // distPrec is 0, and the table closes just under its first row. V is left out because GridLine
    // adds it.
    const int64_t e =
        Px(double(distPrec) * S()) + 6 + grsez[kMargsin] + grsez[kTsize];  // from V
    const int16_t top = grsez[kRiga1sin], mid = grsez[kMargsin];
    for (int column : {kRiga1, kRiga3, kRiga4, kMargbas})
        GridLine(grsez[column], top, grsez[column], e);
    // Starts at mid because the first header line, over the progressive and partial distances,
    // spans both columns.
    GridLine(grsez[kRiga2], mid, grsez[kRiga2], e);
    for (int column : {kRiga5, kRiga6, kRiga7}) GridLine(grsez[column], top, grsez[column], mid);
    GridLine(grsez[kRiga1], top, grsez[kRiga7], top);
    GridLine(grsez[kRiga1], mid, grsez[kRiga7], mid);
    GridLine(grsez[kRiga5], grsez[kRiga2sin], grsez[kRiga7], grsez[kRiga2sin]);
    GridLine(grsez[kRiga1], e, grsez[kMargbas], e);
    // The row of distance 0, where the section starts.
    GridLine(grsez[kMargbas], mid + grsez[kTsize], grsez[kRiga5], mid + grsez[kTsize]);
    if (stations) Diagramma2();
}

void GrafSez() {
    TDrawSez sheet;
    sheet.DrawSez();
}
