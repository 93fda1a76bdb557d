/*
 * Writes the plan as a Sketra file: a header, fixed-size records, then a layer block and the
 * colours. Sketra asks for the file, DrawPlot runs through the layers, and these pass SktArgs to
 * Memorizza, which lays out the bytes of a record; GrafTesti builds its own. Put gathers the bytes
 * and Flush writes them. A non-zero uscita stops the loops and the output. indRecord counts the
 * records as they are made, so ScriviNumRecord can fill in the total only after the last of them.
 */
#include "views/sketra_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "files/be_bytes.h"
#include "files/export_file.h"
#include "files/le_bytes.h"
#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "params/colour_table.h"
#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/section_settings.h"
#include "params/surface_settings.h"
#include "platform/alerts.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "views/contour_drawing.h"
#include "terrain/graphic_elements.h"
#include "views/point_marks.h"
#include "views/transforms.h"
#include "views/triangle_drawing.h"
#include "terrain/view_state.h"

namespace {

// Put flushes once the buffer reaches this size, so it may run over by the last piece added.
constexpr size_t kBufferBytes = 1 << 20;

// trunc(t + 0.5), saturated: the screen transform's rounding, in 64 bits.
int64_t Arrotonda(double t) {
    // 2.5 gives 3 and -2.5 gives -2, because trunc cuts towards zero after the half is added.
    const double r = std::trunc(t + 0.5);
    // Written as a negated test so that NaN, which fails every comparison, comes in here too and
    // gives 0. The limits are halved so that the sum or difference of two saturated values still
    // fits in 64 bits.
    if (!(r > -9e18)) return r != r ? 0 : INT64_MIN / 2;
    if (r > 9e18) return INT64_MAX / 2;
    return int64_t(r);
}

int16_t Clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// World coordinates along the sheet's horizontal and vertical.
double Orizz(double x, double y) { return orientcorrente == 0 ? y : x; }
double Vert(double x, double y) { return orientcorrente == 0 ? x : y; }

// The head of the records of kinds 1, 2, 7 and 8.
void Testa(unsigned char* r) {
    // Needs a zeroed record with the kind already in byte 6: bytes 2 to 7 and 17 to 23 are not
    // touched here.
    le::PutI16(r, 1);
    le::PutI16(r + 8, 1);
    std::memcpy(r + 10, "Kelvo C", 7);
    le::PutI16(r + 24, 1);
    le::PutI16(r + 26, 1);
}

// Elevation1 and Elevation2 are plain functions so that GrafTria can hand either one to Quote.
double Elevation1(const puntotBase& p) { return WidenedElevation(p.z[0]); }
double Elevation2(const puntotBase& p) { return WidenedElevation(p.z[1]); }

}  // namespace

// With both surfaces shown the value is the first less the second, so 105 over 102 gives 3; with
// neither it is 0. The subtraction is done before the widening.
double QuotaMostrata(const puntotBase& p) {
    if (VediSup[0] && VediSup[1]) return WidenedElevation(p.z[0] - p.z[1]);
    if (VediSup[0]) return WidenedElevation(p.z[0]);
    if (VediSup[1]) return WidenedElevation(p.z[1]);
    return 0;
}

// The transform and the file.

void TFaiSketra5::ioerr2(int16_t result) {
    // esito keeps every result, even the two that are not passed on to the global ioerr2.
    esito = result;
    if (result == -524 || result == -23616) return;
    ::ioerr2(result);
}

// Must succeed before any coordinate is converted, since RealToSkt and Dentro use the factor and
// origins set here.
bool TFaiSketra5::settascala() {
    uscita = 0;
    const double scale = scaladis[0];
    // Sheet units per world metre, a unit being a tenth of a millimetre on paper: at 1:500 a metre
    // is 2 mm, so s_ is 20.
    s_ = scale > 0 ? 10000 / scale : 0;
    // The negated tests also catch NaN. A scale so small that the division overflows fails
    // isfinite, and an infinite one gives s_ 0.
    if (!(scale > 0) || !std::isfinite(s_) || !(s_ > 0)) {
        PStr255 text;
        rtostr(scale, 0, text);
        platform::ParamText(text, PStr255(), PStr255(), PStr255());
        platform::StopAlert(kAlertSketraScale);
        uscita = 1;
        return false;
    }
    // Centimetres to the same units: a sheet 42 wide becomes 4200.
    largpunti_ = Arrotonda(largfoglio[0] * 100);
    altpunti_ = Arrotonda(altfoglio[0] * 100);
    // y grows downwards in the file, so the origin is the sheet's top edge. With height 3000, s_
    // 20 and the lower edge at 1000 m, origtop_ is 23000; a point at 1000 m then gets 3000 and one
    // at 1150 m gets 0.
    origtop_ = altpunti_ + Arrotonda(Vert(xfoglio[0], yfoglio[0]) * s_);
    origleft_ = Arrotonda(Orizz(xfoglio[0], yfoglio[0]) * s_);
    // Rect holds 16 bits, so a large sheet is cut to that range here; Dentro compares with the
    // 64-bit sizes instead.
    rettFoglio = Rect{0, 0, Clamp16(altpunti_), Clamp16(largpunti_)};
    return true;
}

// Only the origin is rounded, so the fraction of a unit in the point survives.
void TFaiSketra5::RealToSkt(double x, double y, PuntoSkt& q) const {
    q.x = Orizz(x, y) * s_ - double(origleft_);
    q.y = double(origtop_) - Vert(x, y) * s_;
}

// Rounds the point before comparing, unlike RealToSkt. The left and top edges count as inside, the
// right and bottom ones as outside: at height 3000 a v of 3000 is already out.
bool TFaiSketra5::Dentro(double x, double y) const {
    const int64_t h = Arrotonda(Orizz(x, y) * s_) - origleft_;
    const int64_t v = origtop_ - Arrotonda(Vert(x, y) * s_);
    return h >= 0 && h < largpunti_ && v >= 0 && v < altpunti_;
}

bool TFaiSketra5::InizioSket() {
    uscita = 0;
    // Checked before the file dialog, so an unusable scale never asks for a name.
    if (!settascala()) return false;
    ExportFileRequest r;
    r.titleItem = kStrSketraTitle;
    r.suggestedName = filesketra.empty() ? documentName + ".skt" : filesketra;
    r.type = "SK3D";
    r.creator = "SKC3";
    if (!AskExportFile(r, risposta)) return false;
    // Only the file name is kept, without its folder.
    filesketra = std::filesystem::path(risposta).filename().string();
    platform::System().SetCursor(platform::kClockCursor);
    return BeginExportFile(risposta);
}

void TFaiSketra5::Put(const unsigned char* bytes, size_t count) {
    if (uscita) return;
    buf_.insert(buf_.end(), bytes, bytes + count);
    if (buf_.size() >= kBufferBytes) Flush();
}

// Empties the buffer whether or not the write succeeded, so failed bytes are not tried again.
void TFaiSketra5::Flush() {
    if (!uscita && !buf_.empty()) {
        int32_t n = int32_t(buf_.size());
        platform::OSErr e = platform::FSWriteBytes(RefNum, n, buf_.data());
        // A write that reports no error but comes up short is turned into an I/O error.
        if (!e && n != int32_t(buf_.size())) e = platform::ioErr;
        ioerr2(e);
    }
    buf_.clear();
}

void TFaiSketra5::ScriviNumRecord() {
    numRecord = indRecord;
    // Put only appends to the buffer, so what is pending must reach the file before the position
    // moves back; otherwise it would be written over the start of the file.
    Flush();
    if (uscita) return;
    ioerr2(platform::FSSetFilePos(RefNum, kSktNumRecordPos));
    unsigned char n[4];
    le::PutI32(n, numRecord);
    Put(n, 4);
    // The four bytes are far below the buffer's limit and would stay in memory without this.
    Flush();
}

// Records.

void TFaiSketra5::memorini() {
    // The header and the lengths outside the records are big-endian, the fields inside the records
    // little-endian.
    unsigned char head[kSktHeaderBytes] = {};
    be::PutI16(head, 8);
    Put(head, sizeof head);

    // The first two records give the same line twice, from the sheet's lower left corner: here in
    // sheet units, from (0, H) to (1000, H), and in the next one in world metres. 1000 units are
    // 10 cm of paper, hence 0.1 * scaladis: 50 m at 1:500.
    const double H = altfoglio[0] * 100;
    unsigned char a[kSktRecordBytes] = {};
    a[6] = 0;
    le::PutF64(a + 36, H);
    le::PutF64(a + 52, 1000);
    le::PutF64(a + 60, H);
    le::PutI32(a + 76, numRecord);
    Record(a);

    const double h = Orizz(xfoglio[0], yfoglio[0]), v = Vert(xfoglio[0], yfoglio[0]);
    unsigned char b[kSktRecordBytes] = {};
    b[6] = 4;
    le::PutF64(b + 28, h);
    le::PutF64(b + 36, v);
    le::PutF64(b + 52, h + 0.1 * scaladis[0]);
    le::PutF64(b + 60, v);
    b[76] = 1;
    b[77] = 1;
    Record(b);
    // Record does the writing and Memorizza the counting, so these two are entered by hand. This
    // also restarts the count for the export.
    indRecord = 2;
}

// What the letters of v hold depends on the kind, so a caller must fill the ones its case reads.
void TFaiSketra5::Memorizza(uint8_t kind, const SktArgs& v, const unsigned char* text) {
    // Comes before the stop test, so the count also moves on for a record that is not written.
    ++indRecord;
    if (uscita) return;
    unsigned char r[kSktRecordBytes] = {};
    r[6] = kind;
    switch (kind) {
        case 1:
            Testa(r);
            le::PutF64(r + 28, v.a), le::PutF64(r + 36, v.b), le::PutF64(r + 44, v.c);
            le::PutF64(r + 52, v.d), le::PutF64(r + 60, v.e), le::PutF64(r + 68, v.f);
            // The order in the file is g, i, h, not alphabetical; the same holds for kinds 2 and
            // 7.
            le::PutI16(r + 76, v.g), le::PutI16(r + 78, v.i), le::PutI16(r + 80, v.h);
            break;
        case 2:
            Testa(r);
            le::PutF64(r + 28, v.a), le::PutF64(r + 36, v.b), le::PutF64(r + 44, v.c);
            // The marker travels as a double in d and is rounded to 16 bits here.
            le::PutI16(r + 52, int16_t(std::trunc(v.d + 0.5)));
            le::PutI16(r + 54, v.g), le::PutI16(r + 56, v.i), le::PutI16(r + 58, v.h);
            break;
        case 7:
            Testa(r);
            le::PutF64(r + 28, v.a), le::PutF64(r + 36, v.b), le::PutF64(r + 44, v.c);
            le::PutF64(r + 52, v.d), le::PutF64(r + 60, v.e);
            r[68] = v.j, r[69] = v.k;
            le::PutI16(r + 70, v.l), le::PutI16(r + 72, v.g), le::PutI16(r + 74, v.i);
            le::PutI16(r + 76, v.h), le::PutI16(r + 78, v.m);
            // Kind 8 measures from this, so the head of a polyline must come before its vertices.
            indPoly = indRecord;
            break;
        case 8:
            Testa(r);
            le::PutF64(r + 28, v.a), le::PutF64(r + 36, v.b), le::PutF64(r + 44, v.c);
            // The vertex's place after its head: 1 for the first, 2 for the next. A record of
            // another kind put in between would shift it.
            le::PutI32(r + 52, indRecord - indPoly);
            break;
        case 9: {
            // text is a Pascal string with its length in byte 0. A null pointer gives an empty
            // text, and a long one is cut at kSktTestoMax.
            const int n = text ? std::min<int>(text[0], kSktTestoMax) : 0;
            le::PutI16(r, 1);
            // Allows 7 for each character, so a text of 5 gets 35.
            le::PutI16(r + 8, int16_t(7 * n));
            le::PutI16(r + 10, 9);
            le::PutF64(r + 12, v.a), le::PutF64(r + 20, v.b);
            r[28] = uint8_t(n);
            if (n > 0) std::memcpy(r + 29, text + 1, size_t(n));
            le::PutI16(r + 72, 4), le::PutI16(r + 74, 9), le::PutI16(r + 76, v.h);
            le::PutI16(r + 78, 100);
            break;
        }
        default:
            break;
    }
    Record(r);
}

// Only x and y go to sheet units; z stays as passed.
SktVertice TFaiSketra5::Vertice(double x, double y, double z) const {
    PuntoSkt q;
    RealToSkt(x, y, q);
    return {q.x, q.y, z};
}

// Splits a long line into runs of at most kSktMaxVertici vertices after the head. If that limit
// were 4, 10 points would give heads at indices 0, 4 and 8, with 4, 4 and 1 vertices behind them.
// Each new head repeats the last vertex of the run before, so the line has no gap.
void TFaiSketra5::Polilinea(SktArgs look, const std::vector<SktVertice>& vertici) {
    if (vertici.empty()) return;
    const size_t last = vertici.size() - 1;
    size_t from = 0;
    // Tested at the end so that a single point still writes its head, with a count of 0.
    do {
        const size_t count = std::min<size_t>(last - from, kSktMaxVertici);
        const SktVertice& p = vertici[from];
        look.a = p.x, look.b = p.y, look.c = p.z;
        look.l = int16_t(count);
        Memorizza(7, look);
        SktArgs v;
        for (size_t k = from + 1; k <= from + count && !uscita; ++k) {
            v.a = vertici[k].x, v.b = vertici[k].y, v.c = vertici[k].z;
            Memorizza(8, v);
        }
        from += count;
    } while (from < last && !uscita);
}

// Makes no Dentro test, so a text off the sheet is written as well.
void TFaiSketra5::Testo(double x, double y, PString const& text, int16_t colour) {
    PuntoSkt q;
    RealToSkt(x, y, q);
    SktArgs v;
    v.a = q.x, v.b = q.y, v.h = colour;
    Memorizza(9, v, text);
}

// Styles 5 and 8 have settings of their own and any other takes the default; style 5 ignores the
// colour passed in.
void TFaiSketra5::FaiSegmento(double x1, double y1, double z1, double x2, double y2, double z2,
                              int16_t style, int16_t colour) {
    SktArgs v;
    switch (style) {
        case 5: v.g = 1, v.h = 2, v.i = 7; break;
        case 8: v.g = 2, v.h = 3, v.i = colour; break;
        default: v.g = 1, v.h = 2, v.i = colour; break;
    }
    // A segment with either end off the sheet is dropped whole, not clipped. Style 5, the grid, is
    // exempt because its lines run to the sheet's edges, and Dentro counts the right and bottom
    // ones as outside.
    if (style != 5 && !(Dentro(x1, y1) && Dentro(x2, y2))) return;
    PuntoSkt a, b;
    RealToSkt(x1, y1, a);
    RealToSkt(x2, y2, b);
    v.a = a.x, v.b = a.y, v.c = z1, v.d = b.x, v.e = b.y, v.f = z2;
    Memorizza(1, v);
}

// The layers, in the plan's order.

void TFaiSketra5::FaiGriglia() {
    // Tested here because DrawPlot calls this layer without a condition.
    if (!okgriglia) return;
    auto gx = [](int32_t k) { return xinigri + (k - 1) * intgriglia; };
    auto gy = [](int32_t k) { return yinigri + (k - 1) * intgriglia; };
    auto line = [this](double x1, double y1, double x2, double y2) { FaiSegmento(x1, y1, 0, x2, y2, 0, 5, 7); };
    const double X0 = xfoglio[0], Y0 = yfoglio[0], X1 = xfinefoglio[0], Y1 = yfinefoglio[0];
    if (!okGrigCroci) {
        for (int32_t k = 1; k <= numgrix && !uscita; ++k) line(gx(k), Y0, gx(k), Y1);
        for (int32_t k = 1; k <= numgriy && !uscita; ++k) line(X0, gy(k), X1, gy(k));
        return;
    }
    // 12 points of the sheet, in world metres.
    const float t = float(scaladis[0] * 12 / Puntiml);
    // Half the size: it is both the length of the edge ticks and the reach of a cross on each side
    // of its centre.
    const double m = t / 2.0f;
    // Short ticks pointing inwards from the edges, then a cross at each meeting of two lines.
    for (int32_t k = 1; k <= numgrix && !uscita; ++k) {
        line(gx(k), Y0, gx(k), Y0 + m);
        line(gx(k), Y1 - m, gx(k), Y1);
    }
    for (int32_t k = 1; k <= numgriy && !uscita; ++k) {
        line(X0, gy(k), X0 + m, gy(k));
        line(X1 - m, gy(k), X1, gy(k));
    }
    for (int32_t i = 1; i <= numgrix && !uscita; ++i)
        for (int32_t j = 1; j <= numgriy && !uscita; ++j) {
            line(gx(i), gy(j) - m, gx(i), gy(j) + m);
            line(gx(i) - m, gy(j), gx(i) + m, gy(j));
        }
}

// The elevations of every point, widened once rather than once per triangle or edge.
std::vector<double> TFaiSketra5::Quote(double (*of)(const puntotBase&)) const {
    // Slot 0 is spare, so that the 1-based point numbers index the table directly.
    std::vector<double> z(size_t(numpunti) + 1, 0.0);
    for (int32_t i = 1; i <= numpunti; ++i) z[size_t(i)] = of(*punto[i]);
    return z;
}

// surface is 1 or 2; 2 reads the second elevation.
void TFaiSketra5::GrafTria(int16_t surface) {
    std::vector<SktVertice> v(4);
    const std::vector<double> z = Quote(surface == 1 ? Elevation1 : Elevation2);
    for (int32_t t = 1; t <= NumTriangoli && !uscita; ++t) {
        const TriangoloT& tr = Triangolo[t - 1];
        // Class 0 is valid but has no entry in Pendtria, whose first entry belongs to class 1;
        // hence c > 0 and c - 1 below.
        const int c = std::clamp<int>(tr.classe[surface], 0, 6);
        SktArgs look;
        look.g = 1, look.h = surface == 1 ? 4 : 3, look.i = 1;
        // With RetiniPend 0 the class picks a pattern from retini, class 0 included; otherwise the
        // hatching takes the spacing and angle of the class.
        if (OKPendTratteggio && RetiniPend == 0) {
            look.m = retini[c];
        } else if (OKPendTratteggio && c > 0) {
            look.d = Pendtria[c - 1].passo, look.e = Pendtria[c - 1].angolo;
            look.j = 1, look.k = CrossHatch;
        }
        // k % 3 runs 0, 1, 2, 0, so the fourth vertex repeats the first and closes the triangle.
        for (int k = 0; k < 4; ++k) {
            const int32_t n = tr.v[k % 3];
            v[size_t(k)] = Vertice(punto[n]->x, punto[n]->y, z[size_t(n)]);
        }
        Polilinea(look, v);
        if (OKTestiPend) Testo(tr.xc, tr.yc, SlopeLabel(tr, int16_t(surface - 1)), look.h);
    }
}

// Surface 2 goes first, so the records of surface 1 follow it in the file; GrafIsoipse and
// GrafBezier keep the same order.
void TFaiSketra5::GrafTriangoli() {
    if (VediSup[1]) GrafTria(2);
    if (VediSup[0]) GrafTria(1);
}

// The number written is the index in Triangolo, starting at 0.
void TFaiSketra5::GrafNumTria() {
    if (WindowCorrente != kPlanWindow) return;
    for (int32_t i = 0; i < NumTriangoli && !uscita; ++i)
        Testo(Triangolo[i].xc, Triangolo[i].yc, formatint(i, 1), 6);
}

// Serves the straight and the smoothed contours of surface s, 1 or 2. world and v are declared
// outside the loop so that their memory is reused from line to line.
void TFaiSketra5::ContourLines(int16_t s, bool smoothed) {
    std::vector<WorldXY> world;
    std::vector<SktVertice> v;
    const int32_t lines = std::min<int32_t>(NumCurve[s - 1], kMaxCurve);
    for (int32_t k = 1; k <= lines && !uscita; ++k) {
        const ContourLine line = LineOf(s, k);
        const int n = line.header->numvert;
        // Fewer than two vertices make no line, and its label is left out with it.
        if (n < 2) continue;
        const double z = WidenedElevation(line.header->quota);
        const int16_t colour = int16_t(smoothed ? (s == 1 ? 4 : 3) : (s == 1 ? 3 : 2));
        const TestoPolT& label = ScrittaIso[s - 1][k - 1];
        const bool labelled = smoothed ? !okisoipse : !OKBezier;
        if (labelled && label.testo.Lengthp() > 0)
            Testo(line.vertices[0].x + label.dx, line.vertices[0].y + label.dy, PStr255(label.testo), colour);
        SktArgs look;
        look.h = colour;
        const int16_t band = BandOf(z, MinZ[s - 1], MaxZ[s - 1]);
        if (smoothed) {
            look.g = okretini ? 3 : line.header->spessore;
            look.i = okretini ? band : 1;
        } else {
            // Straight lines change their look when the smoothed ones are drawn too. With okretini
            // on, g is 3 and i the band while OKBezier is off, but 1 and 4 when it is on. With
            // okretini off, i is 1, and g is the line's own thickness or, with OKBezier, 1.
            look.g = okretini && !OKBezier ? 3 : OKBezier ? 1 : line.header->spessore;
            look.i = !okretini ? 1 : OKBezier ? 4 : band;
        }
        world.resize(size_t(n));
        for (int i = 0; i < n; ++i) world[size_t(i)] = WorldXY{line.vertices[i].x, line.vertices[i].y};
        v.clear();
        // The curve is computed in world coordinates and only its points are converted; all of
        // them take the contour's elevation.
        if (smoothed) {
            for (const WorldXY& p : BezierLine(world.data(), n, coeffBezier, BezierPreciso != 0))
                v.push_back(Vertice(p.x, p.y, z));
        } else {
            for (const WorldXY& p : world) v.push_back(Vertice(p.x, p.y, z));
        }
        Polilinea(look, v);
    }
}

void TFaiSketra5::GrafIso(int16_t surface) { ContourLines(surface, false); }
void TFaiSketra5::GrafBez(int16_t surface) { ContourLines(surface, true); }

void TFaiSketra5::GrafIsoipse() {
    if (VediSup[1]) GrafIso(2);
    if (VediSup[0]) GrafIso(1);
}

void TFaiSketra5::GrafBezier() {
    if (VediSup[1]) GrafBez(2);
    if (VediSup[0]) GrafBez(1);
}

void TFaiSketra5::GrafSegm() {
    // Segm holds the fixed edges first and the others after them. The clamp keeps the dividing
    // index inside the array, so the two ranges neither overlap nor run past the end.
    const int32_t fixed = std::clamp(segmfissi, 0, numsegm);
    const std::vector<double> z = Quote(QuotaMostrata);
    auto edges = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to && !uscita; ++i) {
            const int32_t a = Segm[i].a, b = Segm[i].b;
            FaiSegmento(punto[a]->x, punto[a]->y, z[size_t(a)], punto[b]->x, punto[b]->y, z[size_t(b)], 9, 1);
        }
    };
    if (OKFisse) edges(0, fixed);
    if (oktriangoli) edges(fixed, numsegm);
}

// A marker off the sheet is skipped; faicoord makes the same test, so its label goes with it.
void TFaiSketra5::FaiMarker(const puntotNew& p) {
    if (!Dentro(p.x, p.y)) return;
    PuntoSkt q;
    RealToSkt(p.x, p.y, q);
    SktArgs v;
    v.a = q.x, v.b = q.y, v.c = QuotaMostrata(p), v.d = p.marker;
    v.g = 1, v.h = p.colore, v.i = 1;
    Memorizza(2, v);
}

void TFaiSketra5::faicoord(const puntotNew& p, int32_t number) {
    if (!Dentro(p.x, p.y)) return;
    PuntoSkt q;
    RealToSkt(p.x, p.y, q);
    SktArgs v;
    // pos[1] shifts the label across and pos[0] down, in steps of DecPunto sheet units. The Dentro
    // test looked at the point, so the label itself may reach over the edge.
    v.a = q.x + DecPunto * p.pos[1];
    v.b = q.y + DecPunto * p.pos[0];
    v.h = PointLabelRed(p) ? 2 : 1;
    Memorizza(9, v, PointLabel(p, number));
}

void TFaiSketra5::grafpunti() {
    // All markers come before all labels, so no marker record follows a label of another point.
    for (int32_t i = 1; i <= numpunti && !uscita; ++i) FaiMarker(*punto[i]);
    if (!(okgrafcoord || okgrafnum || okgrafz || okRiferimento)) return;
    for (int32_t i = 1; i <= numpunti && !uscita; ++i) faicoord(*punto[i], i);
}

// Vertices are numbered from 1, so n of them give n - 1 segments, and a section with fewer than
// two gives none.
void TFaiSketra5::FaiLineeSez() {
    for (int s = 1; s <= kMaxSezioni && !uscita; ++s) {
        SezioneT& sez = Puntosez[s - 1];
        const int16_t n = std::min<int16_t>(NumVerticiSez(sez), kMaxVerticiSez);
        for (int i = 1; i < n && !uscita; ++i)
            FaiSegmento(sez[i].x, sez[i].y, 0, sez[i + 1].x, sez[i + 1].y, 0, 8, 3);
    }
}

void TFaiSketra5::GrafTesti() {
    for (int32_t n = 1; n <= IndElemGraf && !uscita; ++n) {
        const ElemGrafT& e = *ArrElemGraf[n - 1];
        // Skipped before the count goes up, as an element of another type writes no record.
        if (e.tipo != kElemTesto && e.tipo != kElemPict) continue;
        // These records do not pass through Memorizza, so they are counted here.
        ++indRecord;
        unsigned char r[kSktRecordBytes] = {};
        r[6] = e.tipo;
        if (e.tipo == kElemTesto) {
            const ElemTestoT& t = e.testo;
            le::PutI16(r + 8, t.larghezza);
            le::PutI16(r + 10, t.altezza);
            // A text is placed in centimetres on the sheet, not in the world, so RealToSkt does
            // not apply. Its height is measured from the bottom: 5 cm up a 30 cm sheet gives (30 -
            // 5) * 100 = 2500.
            const double along = orientcorrente == 0 ? t.y : t.x, across = orientcorrente == 0 ? t.x : t.y;
            le::PutF64(r + 12, along * 100);
            le::PutF64(r + 20, (altfoglio[0] - across) * 100);
            std::memcpy(r + 28, t.testo, sizeof t.testo);
            // The string is copied whole; only the length byte is cut to the limit.
            r[28] = std::min<uint8_t>(r[28], kSktTestoMax);
            r[70] = t.stile;
            le::PutI16(r + 72, t.font), le::PutI16(r + 74, t.size), le::PutI16(r + 76, t.colore);
            le::PutI16(r + 78, 100);
            Record(r);
            continue;
        }
        const ElemPictT& p = e.pict;
        le::PutI16(r + 8, p.zero);
        std::memcpy(r + 10, p.creatore, sizeof p.creatore);
        le::PutI16(r + 24, p.uno[0]), le::PutI16(r + 26, p.uno[1]);
        PuntoSkt q;
        RealToSkt(p.x, p.y, q);
        // A picture, unlike a text, has its position and size in world metres, so both are scaled
        // with s_.
        const double w = p.larghezza * s_, h = p.altezza * s_;
        // y grows downwards, so the upper edge is h less than the point: 2000 with a height of 300
        // gives 1700.
        le::PutF64(r + 28, q.x), le::PutF64(r + 36, q.y - h);
        le::PutF64(r + 58, w), le::PutF64(r + 66, h);
        Record(r);
        // An element whose picture is gone keeps its record, with no data.
        const std::vector<unsigned char>* bytes = PictureBytes(p.pict);
        // The length and the picture's bytes follow the record directly and are not counted in
        // indRecord. The length is written even when it is 0, so that a reader knows where the
        // next record starts.
        unsigned char size[4];
        be::PutI32(size, bytes ? int32_t(bytes->size()) : 0);
        Put(size, 4);
        if (bytes && !bytes->empty()) Put(bytes->data(), bytes->size());
    }
}

void TFaiSketra5::ScriviCoda() {
    unsigned char layers[kSktLayerBlockBytes];
    // Sets every layer byte to 1 first; the lines below change only the exceptions.
    std::memset(layers, 1, sizeof layers);
    le::PutI16(layers, 1);
    layers[2] = 0, layers[3] = 0, layers[4] = OKPendenze ? 1 : 0;
    layers[5] = 1, layers[6] = 0, layers[7] = 0;
    Put(layers, sizeof layers);

    // The count written equals the entries that follow, even if ColoriPresenti is out of range.
    const int16_t count = std::clamp<int16_t>(ColoriPresenti, 0, kMaxColori);
    unsigned char c[2];
    be::PutI16(c, count);
    Put(c, 2);
    for (int16_t i = 0; i < count; ++i) {
        const ColoreT& k = ArrColori[i];
        unsigned char r[kSktColourBytes] = {};
        std::memcpy(r, k.nome, sizeof k.nome);
        // The name has bytes 1 to 21, up to the red component at 22, so its length may not exceed
        // 21.
        r[0] = std::min<uint8_t>(r[0], 21);
        le::PutU16(r + 22, k.colore.red), le::PutU16(r + 24, k.colore.green);
        le::PutU16(r + 26, k.colore.blue), le::PutI16(r + 28, k.penna);
        Put(r, sizeof r);
    }
}

// memorini must come first, as it writes the header and restarts the count, and ScriviCoda last,
// since its tables stand behind all records.
void TFaiSketra5::DrawPlot() {
    memorini();
    FaiGriglia();
    if (OKPendenze) GrafTriangoli();
    if (OKNumTria) GrafNumTria();
    if (okisoipse) GrafIsoipse();
    if (OKBezier) GrafBezier();
    if (oktriangoli || OKFisse) GrafSegm();
    if (okpunti) grafpunti();
    if (oklineasez) FaiLineeSez();
    if (OKGrafTesti) GrafTesti();
    ScriviCoda();
}

bool TFaiSketra5::Sketra() {
    // The status text is put back at the end whether the export succeeds, fails or is cancelled.
    operSalvata = StrOperCorr;
    StrOperCorr = platform::GetIndString(kStrTexts, kStrSketraStatus);
    DrawOperazCorr();
    bool ok = false;
    if (InizioSket()) {
        // Room for a full buffer plus one record, so that adding records does not make it grow.
        buf_.reserve(kBufferBytes + kSktRecordBytes);
        DrawPlot();
        // Also writes out whatever DrawPlot left in the buffer, so it has to run before the file
        // is closed.
        ScriviNumRecord();
        ok = EndExportFile(risposta, "SK3D", "SKC3");
    }
    platform::System().SetCursor(platform::kArrowCursor);
    StrOperCorr = operSalvata;
    DrawOperazCorr();
    return ok;
}

// A new exporter for each call, so no buffered bytes pass from one export to the next.
bool FaiSketra5() {
    TFaiSketra5 export_;
    return export_.Sketra();
}
