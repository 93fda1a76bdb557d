// The Sketra drawing file (Export item 3): the plan on its sheet, in tenths
// of a millimetre from the sheet's top-left corner with y pointing down. A
// 19-byte big-endian header, 84-byte little-endian records (two calibration
// records, then one per line, marker, polyline start or vertex, text and
// picture), a 108-byte layer block and the colour table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/parameter_block.h"  // DecPunto, tenths of a millimetre per point
#include "foundation/pascal_string.h"
#include "platform/qd_types.h"
#include "terrain/survey_tables.h"

struct ElemGrafT;

// A point of the sheet, tenths of a millimetre: x to the right, y downward.
struct PuntoSkt {
    double x, y;
};

constexpr int kSktRecordBytes = 84;
constexpr int kSktHeaderBytes = 19;
constexpr int32_t kSktNumRecordPos = kSktHeaderBytes + 76;  // numRecord in calibration record A
constexpr int kSktLayerBlockBytes = 108;
constexpr int kSktColourBytes = 30;
// The most vertex records one start record can announce (its count is 16-bit).
constexpr int32_t kSktMaxVertici = 32767;
// Texts written by the drawing walk keep at most this many characters.
constexpr int kSktTestoMax = 40;

// STR# 129 items and the alert of the export.
constexpr int16_t kStrSketraTitle = 39;
constexpr int16_t kStrSketraStatus = 40;
constexpr int16_t kAlertSketraScale = 3061;  // the plan's drawing scale cannot be used

// The arguments of one record (letters as the record layout names them).
struct SktArgs {
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    int16_t g = 0, h = 0, i = 0;
    uint8_t j = 0, k = 0;
    int16_t l = 0, m = 0;
};

// A polyline vertex: sheet position and elevation.
struct SktVertice {
    double x, y, z;
};

// The exporter, one per command. The sheet transform is its own: the plan's
// view state is never read for it nor changed.
class TFaiSketra5 {
public:
    // The whole command: status text, the sheet transform, the save dialog,
    // the file. True when a file was written.
    bool Sketra();

    // The transform onto the plan's sheet: s = 10000 / scaladis sheet units
    // per metre, the integer origins with the sheet origin at (0, H). False,
    // with the alert and uscita, for a scale that gives no sheet.
    bool settascala();
    // The save dialog and the file opened on RefNum (uscita on cancel or failure).
    bool InizioSket();
    // World point to sheet units, unrounded.
    void RealToSkt(double x, double y, PuntoSkt& q) const;
    // The point (or both ends) within the sheet, at whole units rounded as the
    // screen's transform rounds.
    bool Dentro(double x, double y) const;
    // A file result: -524 and -23616 pass like results of 0 and more; any
    // other negative result is alerted and sets uscita.
    void ioerr2(int16_t result);

    // Header and calibration records; indRecord = 2.
    void memorini();
    // One record of the given kind (1 line, 2 marker, 7 polyline start,
    // 8 vertex, 9 text: a, b and h with text cut to 40 characters); counted
    // in indRecord even while uscita is set.
    void Memorizza(uint8_t kind, const SktArgs& v, const unsigned char* text = nullptr);
    // A polyline whose first vertex the start record look carries (its x, y,
    // z taken from the vertices), then the others as vertex records; more than
    // kSktMaxVertici are split into several polylines of the same look, each
    // beginning at the last vertex of the one before.
    void Polilinea(SktArgs look, const std::vector<SktVertice>& vertici);

    // The drawing pass: header, layers, graphic elements, layer block and
    // colours. numRecord is filled in by Sketra once the records are written.
    void DrawPlot();
    void FaiGriglia();
    void GrafTriangoli();
    void GrafTria(int16_t surface);  // 1 or 2
    void GrafNumTria();
    void GrafIsoipse();
    void GrafIso(int16_t surface);
    void GrafBezier();
    void GrafBez(int16_t surface);
    void GrafSegm();
    void grafpunti();
    void FaiLineeSez();
    void GrafTesti();
    // A line record between two world points at the given elevations. Style 5
    // (the grid) is always written; styles 8 (section traces) and 9 (edges and
    // fixed lines) only with both ends within the sheet.
    void FaiSegmento(double x1, double y1, double z1, double x2, double y2, double z2,
                     int16_t style, int16_t colour);
    void FaiMarker(const puntotNew& p);
    void faicoord(const puntotNew& p, int32_t number);
    // The three closing items: layer block, colour count and colour records.
    void ScriviCoda();
    // Flushes the records and writes indRecord as numRecord at its place.
    void ScriviNumRecord();

    int16_t esito = 0;
    int32_t numRecord = 0;
    int32_t indRecord = 0;
    int32_t indPoly = 0;
    Rect rettFoglio{};
    PStr255 operSalvata;
    std::string risposta;  // the chosen file

    double Scala() const { return s_; }
    int64_t OrigLeft() const { return origleft_; }
    int64_t OrigTop() const { return origtop_; }
    int64_t AltPunti() const { return altpunti_; }
    int64_t LargPunti() const { return largpunti_; }

private:
    void Put(const unsigned char* bytes, size_t count);
    void Flush();
    void ContourLines(int16_t surface, bool smoothed);
    void Testo(double x, double y, PString const& text, int16_t colour);
    SktVertice Vertice(double x, double y, double z) const;
    std::vector<double> Quote(double (*of)(const puntotBase&)) const;
    void Record(const unsigned char* r) { Put(r, kSktRecordBytes); }

    double s_ = 0;
    int64_t origleft_ = 0, origtop_ = 0, largpunti_ = 0, altpunti_ = 0;
    std::vector<unsigned char> buf_;
};

// Export item 3. True when a file was written.
bool FaiSketra5();

// The elevation the drawing shows of a point: z1 - z2 with both surfaces
// shown, the shown one's alone, 0 with neither.
double QuotaMostrata(const puntotBase& p);
