/*
 * Reads a whole document from the open file into the program's tables and then brings the menus
 * and the plan window up to date. registra calls leggidati, which empties the current document,
 * reads the version and chooses the old or the new layout. The section readers must run in file
 * order, since each starts where the one before stopped. Edges, points, sections, triangles and
 * graphic elements go straight into the global tables, while parameters, contour counts, models
 * and texture wait in Pending. An error sets uscita, the remaining readers drop out, and the
 * document is emptied again.
 */
#include "files/document_reader.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "files/be_bytes.h"
#include "files/block_io.h"
#include "files/document_records.h"
#include "files/document_settings.h"
#include "files/files_resources.h"
#include "files/parameter_block.h"
#include "foundation/field_codec.h"
#include "foundation/menu_items.h"
#include "platform/alerts.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "files/added_models.h"
#include "files/texture.h"
#include "files/view3d_records.h"
#include "terrain/view3d_services.h"
#include "terrain/graphic_elements.h"
#include "terrain/view_state.h"

uint8_t RicalcTria = 0;

namespace {

// What is applied only once the whole document has been read.
struct Pending {
    DocParams par;
    int16_t numCurve[2] = {0, 0};
    // How many labels of each surface may have been touched, so that a failed read can clear them.
    int16_t labelsRead[2] = {0, 0};
    std::vector<AddModelT> models;
    TextureSection texture;
    // Stays 0 for versions below 14, which do not read it.
    uint8_t arrotonda = 0;
};

// Points at a local of leggidati and is set only while that runs; leggiNuovidati and leggiOlddati
// use it without a null test, so they must be called from there.
Pending* gPending = nullptr;

// The length byte comes from the file and can claim more than the 15 characters the field has.
bool NameFits(const PStr15& s) { return s.Lengthp() <= 15; }

// Points are numbered from 1. With numpunti at 100, 1 to 100 are accepted, and 0 only where an
// absent point is allowed. ReadCounts must have set numpunti first.
bool PointNumber(int32_t n, bool zeroAllowed) {
    return (zeroAllowed && n == 0) || (n >= 1 && n <= numpunti);
}

// Damaged-document alert naming record i of what.
bool Damaged(const char* what, int64_t i) {
    // Records are counted from 0 in the code but shown from 1.
    DocumentDamaged((std::string(what) + " " + std::to_string(i + 1)).c_str());
    // The constant false lets a decode function return this call directly, which also stops
    // ReadRecords.
    return false;
}

// The capacity alert: the document holds more than the tables.
void TooMany(int64_t count, const char* what, int64_t capacity) {
    if (uscita) return;
    platform::ParamText(std::to_string(count).c_str(), what, std::to_string(capacity).c_str());
    platform::StopAlert(kAlertTablesTooSmall);
    uscita = 1;
}

bool Capacity(int64_t count, int64_t capacity, const char* what) {
    if (uscita) return false;
    // A negative count means a damaged document; one that is merely too large gets the capacity
    // alert instead.
    if (count < 0) {
        DocumentDamaged(what);
        return false;
    }
    if (count > capacity) {
        TooMany(count, what, capacity);
        return false;
    }
    return true;
}

// The three counts: numsegm, segmfissi, numpunti.
void ReadCounts(bool wide) {
    int32_t nsegm = 0, nfissi = 0, npunti = 0;
    if (wide) {
        nsegm = static_cast<int32_t>(leggilong());
        nfissi = static_cast<int32_t>(leggilong());
        npunti = static_cast<int32_t>(leggilong());
    } else {
        nsegm = leggii();
        nfissi = leggii();
        npunti = leggii();
    }
    if (uscita) return;
    if (npunti > kMaxPuntiLimite) {
        platform::StopAlert(kAlertTooManyPoints);
        uscita = 1;
        return;
    }
    if (npunti > MaxPunti) {
        // Only the first alert text is replaced; the other three are passed on as they stand.
        const auto& p = platform::CurrentParamText();
        platform::ParamText(PStr255(std::to_string(npunti).c_str()), p[1], p[2], p[3]);
        platform::StopAlert(kAlertPointsOverLimit);
        uscita = 1;
        return;
    }
    // Larger counts have already returned above, so what this still catches is a negative one.
    if (!CountWithin(npunti, MaxPunti, "the number of points")) return;
    if (!Capacity(nsegm, maxsegm, "edges")) return;
    // Fixed lines are counted among the edges, so there cannot be more of them than edges.
    if (!CountWithin(nfissi, nsegm, "the number of fixed lines")) return;
    // The globals are assigned only after all three counts have passed.
    numsegm = nsegm;
    segmfissi = nfissi;
    numpunti = npunti;
}

void ReadNumCurve(int16_t version, int16_t numCurve[2]) {
    numCurve[0] = leggii();
    // Before version 8 one count is stored and serves both surfaces.
    numCurve[1] = version >= 8 ? leggii() : numCurve[0];
    for (int s = 0; s < 2; ++s)
        if (!CountWithin(numCurve[s], kMaxCurve, "the number of contour lines")) return;
}

void ReadEdges(int16_t version) {
    const int size = EdgeBytes(version);
    if (!FileHolds(numsegm, size)) return;
    ReadRecords(numsegm, size, [version](int64_t i, const unsigned char* in) {
        SegmentoT& s = Segm[i];
        DecodeEdge(version, in, s);
        // Both ends must be existing points, while sin and des may be 0.
        if (!PointNumber(s.a, false) || !PointNumber(s.b, false) || !PointNumber(s.sin, true) ||
            !PointNumber(s.des, true))
            return Damaged("edge", i);
        return true;
    });
}

void ReadPoints(int16_t version) {
    const int size = PointBytes(version);
    if (!FileHolds(numpunti, size)) return;
    ReadRecords(numpunti, size, [version](int64_t i, const unsigned char* in) {
        // Record 0 goes to punto[1], because the point table starts at 1.
        puntotNew& p = *punto[i + 1];
        DecodePoint(version, in, p);
        return NameFits(p.nome) || Damaged("the name of point", i);
    });
}

// Old path: x and y as 80-bit reals, one float elevation.
void ReadOldPoints() {
    if (!FileHolds(numpunti, PointBytes(1))) return;
    for (int32_t i = 1; i <= numpunti && !uscita; ++i) {
        puntotNew& p = *punto[i];
        p.x = leggiOldr();
        p.y = leggiOldr();
        // Zeroed so that a failed read leaves an elevation of 0 instead of stray bytes.
        unsigned char z[4] = {};
        ReadBlock(z, 4);
        p.z[0] = be::GetF32(z);
        // This layout reads no name; without the clearing, the name of an earlier document's point
        // could remain. The 16 bytes are the length and 15 characters.
        std::memset(static_cast<void*>(&p.nome), 0, 16);
        CompletePoint(5, p);
    }
}

void ReadSections(int16_t version) {
    // The number of sections in the file depends on the version: 9 has 6, 12 has 10 and 14 has 20.
    const int stored = version >= 14 ? 20 : version >= 10 ? 10 : 6;
    // All the vertex counts come first and all the vertices after them, hence two loops; each
    // count waits in its own section until the second loop uses it.
    for (int s = 0; s < stored && !uscita; ++s) {
        int16_t n = leggii();
        if (uscita) return;
        if (n < 0 || n > kMaxVerticiSez) {
            platform::ParamText(std::to_string(s + 1).c_str(), std::to_string(n).c_str());
            // Only the kind of alert differs between the first six sections and the rest; reading
            // ends in both cases.
            if (s < 6) platform::StopAlert(kAlertSectionVertices);
            else platform::NoteAlert(kAlertSectionVertices);
            uscita = 1;
            return;
        }
        NumVerticiSez(Puntosez[s]) = n;
    }
    for (int s = 0; s < stored && !uscita; ++s) {
        SezioneT& sez = Puntosez[s];
        const int16_t n = NumVerticiSez(sez);
        if (!FileHolds(n, kSectionVertexBytes)) return;
        ReadRecords(n, kSectionVertexBytes, [&sez](int64_t i, const unsigned char* in) {
            // Vertices start at index 1.
            DecodeSectionVertex(in, sez[i + 1]);
            return true;
        });
    }
}

void ReadTriangles(int16_t version) {
    // The count is a long from version 13 on and a short before that.
    const int32_t n = version >= 13 ? static_cast<int32_t>(leggilong()) : leggii();
    if (!Capacity(n, MaxTriangoli, "triangles")) return;
    const int size = TriangleBytes(version);
    if (!FileHolds(n, size)) return;
    ReadRecords(n, size, [version](int64_t i, const unsigned char* in) {
        TriangoloT& t = Triangolo[i];
        DecodeTriangle(version, in, t);
        for (int32_t v : t.v)
            if (!PointNumber(v, false)) return Damaged("triangle", i);
        for (int s = 1; s <= 2; ++s)
            if (t.classe[s] < 0 || t.classe[s] > 6) return Damaged("the slope class of triangle", i);
        // Raised triangle by triangle, so after a bad record the count covers only those that
        // passed.
        NumTriangoli = static_cast<int32_t>(i + 1);
        return true;
    });
}

void ReadElements(int16_t version) {
    const int16_t n = leggii();
    if (!Capacity(n, MaxElementiGraf, "graphic elements")) return;
    if (!FileHolds(n, kElemBytes)) return;
    unsigned char rec[kElemBytes];
    // Elements are read singly, not through ReadRecords, because a picture of variable size can
    // follow a record directly.
    for (int32_t i = 0; i < n && !uscita; ++i) {
        ReadBlock(rec, kElemBytes);
        if (uscita) return;
        ElemGrafT& e = *ArrElemGraf[i];
        DecodeElement(version, rec, e);
        // Byte 0 is the length of the text, which may not exceed 40.
        if (e.tipo == kElemTesto && e.testo.testo[0] > 40) {
            Damaged("the text of graphic element", i);
            return;
        }
        IndElemGraf = i + 1;
        if (e.tipo != kElemPict) continue;
        const int32_t size = static_cast<int32_t>(leggilong());
        if (uscita) return;
        if (size < 0) {
            Damaged("the picture size of graphic element", i);
            return;
        }
        if (!FileHolds(size, 1)) return;
        std::vector<unsigned char> bytes;
        // A picture too large to hold is skipped and its element kept; the next record still
        // starts at the right place.
        if (ReadHeldBlock(size, bytes, true)) e.pict.pict = NewPictureHandle(std::move(bytes));
    }
}

void ReadLabels(int16_t labelsRead[2]) {
    for (int s = 0; s < 2 && !uscita; ++s) {
        const int16_t n = leggii();
        if (!CountWithin(n, kMaxCurve, "the number of contour labels")) return;
        if (!FileHolds(n, kLabelBytes)) return;
        // Set before the records are read, so that a failure halfway still clears the labels
        // already decoded.
        labelsRead[s] = n;
        ReadRecords(n, kLabelBytes, [s](int64_t i, const unsigned char* in) {
            TestoPolT& t = ScrittaIso[s][i];
            DecodeLabel(in, t);
            return t.testo.Lengthp() <= 15 || Damaged("contour label", i);
        });
    }
}

// The plan's scales must be usable: every derived size divides by them.
void CheckPlanScales(const DocParams& p) {
    const DocViewState& v = p.vista[0];
    if (uscita) return;
    // The negated form also refuses NaN. leggidati later divides by scalavid, so zero must not get
    // through.
    if (!(std::isfinite(v.scaladis) && v.scaladis > 0 && std::isfinite(v.scalavid) && v.scalavid > 0))
        DocumentDamaged("the scale of the plan");
}

// Labels 1..counts[s] of each surface.
void ClearLabels(const int16_t counts[2]) {
    // The loop does nothing while ScrittaIso is null.
    for (int s = 0; s < 2 && ScrittaIso; ++s)
        std::memset(static_cast<void*>(ScrittaIso[s]), 0, sizeof(TestoPolT) * counts[s]);
}

void ReadLastByte(uint8_t& out) {
    out = 0;
    // The byte may be missing at the end of the file, and out then stays 0. BytesLeft gives -1
    // after an error, which also skips the read.
    if (BytesLeft() > 0) out = leggib();
}

}  // namespace

void ClearDocument() {
    ResetSurveyCounts();
    ClearGraphicElements();
    // Must come before NumCurve is zeroed, since those counts say how many labels to clear.
    ClearLabels(NumCurve);
    NumCurve[0] = NumCurve[1] = 0;
    ClearAddModels();
    ClearTexturePicture();
    arrotondaSup = 0;
}

void leggiNuovidati(int16_t version) {
    Pending& r = *gPending;
    leggipar(version, r.par, LarghIcone);
    // Checked at once, before the larger sections are read.
    CheckPlanScales(r.par);
    ReadCounts(version >= 13);
    ReadNumCurve(version, r.numCurve);
    ReadEdges(version);
    ReadPoints(version);
    ReadSections(version);
    // Each version test must match what that version stores; reading a section that is not there
    // would shift everything after it.
    if (version >= 8) ReadTriangles(version);
    if (version >= 9) {
        ReadElements(version);
        ReadLabels(r.labelsRead);
    }
    if (version >= 13 && !uscita) {
        LeggiAddModels(r.models);
        if (!uscita) LeggiTexture(r.texture);
    }
    if (version >= 14 && !uscita) ReadLastByte(r.arrotonda);
}

void leggiOlddati(int16_t version) {
    Pending& r = *gPending;
    leggiparOld(version, r.par, LarghIcone);
    CheckPlanScales(r.par);
    ReadCounts(false);
    // Version 1 is passed whatever the document's own number, so a single contour count is read
    // for both surfaces.
    ReadNumCurve(1, r.numCurve);
    ReadEdges(1);
    ReadOldPoints();
    if (!uscita && r.par.hasSectionLine) {
        // The old layout has at most one section line; its two ends become vertices 1 and 2 of the
        // first section.
        SezioneT& s1 = Puntosez[0];
        NumVerticiSez(s1) = 2;
        s1[1] = {r.par.lineaSez[0], r.par.lineaSez[1]};
        s1[2] = {r.par.lineaSez[2], r.par.lineaSez[3]};
    }
}

void leggidati() {
    // The old document goes first because the readers write directly into the live tables.
    ClearDocument();
    Pending pending;
    // Starts from the current parameters, so whatever the parameter reader leaves untouched keeps
    // its present value.
    pending.par = CurrentDocParams();
    gPending = &pending;
    const int16_t version = leggii();
    if (!uscita && (version < 1 || version > kDocumentVersion)) {
        platform::ParamText(std::to_string(version).c_str());
        platform::StopAlert(kAlertDocumentVersion);
        uscita = 1;
    }
    if (!uscita) {
        // Versions 1 to 4 take the old path, 5 and later the new one.
        if (version > 4) leggiNuovidati(version);
        else leggiOlddati(version);
    }
    gPending = nullptr;
    if (uscita) {
        // NumCurve is still 0 here, so ClearDocument alone would not clear the labels just read.
        ClearLabels(pending.labelsRead);
        ClearDocument();
        return;
    }
    // Versions up to 7 bring no triangles and those up to 8 no contour labels, so the flags ask
    // for them to be computed again.
    RicalcTria = version <= 7 ? 1 : 0;
    RicalcTestiIso = version <= 8 ? 1 : 0;
    DocParams& p = pending.par;
    const double s = p.vista[0].scalavid;
    // Sizes are divided by the plan's scale: with scalavid at 2 these three become 2, 10 and 3.
    p.intcerca = 4 / s;
    p.LungTesto = 20 / s;
    p.AltezTesto = 6 / s;
    ApplyDocParams(p);
    // Nothing can fail from here on as far as the file is concerned, so the waiting values now
    // take effect.
    NumCurve[0] = pending.numCurve[0];
    NumCurve[1] = pending.numCurve[1];
    SetAddModels(std::move(pending.models));
    SetTexture(std::move(pending.texture));
    arrotondaSup = pending.arrotonda;
}

void registra() {
    if (nowindow[kPlanWindow]) setupwindow(1000, kPlanWindow);
    DrawOperazCorr();
    leggidati();
    // On failure the menus and scroll bars are left as they were, although the document has been
    // emptied.
    if (uscita) return;
    aggdati = 1;
    for (int16_t item : {kItemFileClose, kItemFileSave, kItemFileSaveAs, kItemFilePrint})
        EnableItem(kFileMenu, item);
    DisableItem(kFileMenu, kItemFileNew);
    for (int16_t item = 1; item <= 8; ++item) EnableItem(kExportMenu, item);
    EnableItem(kMenu5, 0);
    EnableItem(kMenu5, kItemDataEditPoint);
    EnableItem(kMenu6, 0);
    // Comes after the whole menu is enabled, to take this one item back out when 3D drawing is
    // unavailable.
    if (!gQuickDraw3DOk) DisableItem(kMenu6, kItemCompute3DView);
    // The range is set before the position, so the position meets the new document's limits; false
    // is the horizontal bar and true the vertical one.
    SetScrollMax(kPlanWindow, false, larggriglia[0]);
    SetScrollValue(kPlanWindow, false, pagecorner[0].h);
    SetScrollMax(kPlanWindow, true, altgriglia[0]);
    SetScrollValue(kPlanWindow, true, pagecorner[0].v);
    InvalWind(kPlanWindow);
}
