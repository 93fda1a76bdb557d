/*
 * Writes and reads the document's parameter block as a fixed sequence of fields with no tags, so
 * the order of the calls is the format. ScriviPar writes the current layout, leggipar reads it and
 * its earlier forms, and leggiparOld reads the oldest ones. Both readers start from values already
 * in the DocParams, pass stored fields through Take, which stops changing them once uscita is set,
 * and compute the derived values as soon as their sources are read. A field added to the writer
 * needs a matching read at the same place, under a version test.
 */
#include "files/parameter_block.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "files/be_bytes.h"
#include "files/block_io.h"
#include "foundation/field_codec.h"

namespace {

void WriteRGB(const RGBColor& c) {
    unsigned char b[6];
    be::PutRGB(b, c);
    WriteBlock(b, 6);
}

// The black returned after a failure is only a filler: uscita is still set, so Take drops it and
// the earlier colour stays.
RGBColor ReadRGB() {
    unsigned char b[6] = {};
    ReadBlock(b, 6);
    return uscita ? RGBColor{0, 0, 0} : be::GetRGB(b);
}

void WriteRect(const Rect& r) {
    unsigned char b[8];
    be::PutRect(b, r);
    WriteBlock(b, 8);
}

Rect ReadRect() {
    unsigned char b[8] = {};
    ReadBlock(b, 8);
    return uscita ? Rect{0, 0, 0, 0} : be::GetRect(b);
}

// Only while uscita is clear: a failed field leaves the value as it was.
template <typename T, typename R>
void Take(T& field, R value) {
    // The argument is evaluated before the call, so the test already sees a failure of the very
    // read that supplied value.
    if (!uscita) field = static_cast<T>(value);
}

// Uses view 1 only. With scaladis 500 and scalavid 100 the results are 5, 0.2 and 5, and
// ScalaTesto is 5 times DecPunto, about 17.64.
void DeriveScales(DocParams& p) {
    const DocViewState& v = p.vista[0];
    p.ScalaDisDivCento = v.scaladis / 100;
    p.CentoDivScalaDis = 100 / v.scaladis;
    p.ScalaSktVid = v.scalavid * v.scaladis / 10000;
    p.ScalaTesto = p.ScalaSktVid * DecPunto;
}

// The block stores the far corner once, for view 1; the other two views share it.
void CopyFarCorner(DocParams& p) {
    for (int v = 1; v < 3; ++v) {
        p.vista[v].xfinefoglio = p.vista[0].xfinefoglio;
        p.vista[v].yfinefoglio = p.vista[0].yfinefoglio;
    }
}

// Needs the far corner already read. A sheet from x 10 to 50 gives 10 + 40 / 2 = 30.
void CentreOfSheet(DocParams& p) {
    const DocViewState& v = p.vista[0];
    p.CentroXRotra = v.xfoglio + (v.xfinefoglio - v.xfoglio) / 2;
    p.CentroYRotra = v.yfoglio + (v.yfinefoglio - v.yfoglio) / 2;
}

// The plan's pixel origin moves left by the tool column, saturating at the
// limits of its 32 bits.
void ShiftToolColumn(DocParams& p, int16_t largIcone) {
    DocViewState& v = p.vista[0];
    // Subtracted in 64 bits, so that an origleft near the 32-bit limit is clamped rather than
    // overflowing first. An origin of 100 with a column of 40 becomes 60, while the grid rectangle
    // below moves right by the same 40.
    v.origleft = static_cast<int32_t>(std::clamp<int64_t>(int64_t{v.origleft} - largIcone, INT32_MIN, INT32_MAX));
    v.rectgriglia.left = static_cast<int16_t>(v.rectgriglia.left + largIcone);
    v.rectgriglia.right = static_cast<int16_t>(v.rectgriglia.right + largIcone);
}

// Point labels need the points shown and at least one kind of label on. okRiferimento is not
// stored in the block, so the caller must have set it in p beforehand.
void DeriveTextSwitch(DocParams& p) {
    p.okTestiPunti = p.okpunti && (p.okgrafnum || p.okgrafcoord || p.okgrafz || p.okRiferimento);
}

// The nine display switches of row 9, in their order.
template <typename P>
auto Switches(P& p) {
    // One list serves both writer and readers, which keeps their order identical. The template
    // yields const pointers for ScriviPar and writable ones for ReadSwitches; reordering the list
    // changes the file format.
    return std::array{&p.oklineasez, &p.okgrafnum, &p.okgrafcoord, &p.okgrafz, &p.oktriangoli,
                      &p.okisoipse,  &p.okretini,  &p.okpunti,     &p.okgriglia};
}

void ReadSwitches(DocParams& p) {
    for (uint8_t* s : Switches(p)) Take(*s, leggib());
}

}  // namespace

// Writes every field whatever its value, since the readers find each one by position alone.
void ScriviPar(const DocParams& p) {
    scrivib(p.gradcorrente);
    scrivib(p.orientcorrente);
    for (const DocViewState& v : p.vista) {
        scrivir(v.scaladis);
        scrivir(v.largfoglio);
        scrivir(v.altfoglio);
        scrivir(v.xfoglio);
        scrivir(v.yfoglio);
        scrivii(v.largpunti);
        scrivii(v.altpunti);
        scrivir(v.scalavid);
        scrivilong(v.origtop);
        scrivilong(v.origleft);
        scrivii(v.pagecorner.h);
        scrivii(v.pagecorner.v);
        scrivii(v.altgriglia);
        scrivii(v.larggriglia);
        WriteRect(v.rectgriglia);
    }
    scrivir(p.intgriglia);
    scrivii(p.numgrix);
    scrivii(p.numgriy);
    scrivir(p.xinigri);
    scrivir(p.yinigri);
    // Stored after the grid fields, away from the rest of view 1, and only for that view.
    scrivir(p.vista[0].xfinefoglio);
    scrivir(p.vista[0].yfinefoglio);
    for (double d : {p.ZrifGlob, p.Zrifsez, p.ScalaSezAlt, p.Equidist, p.Intorno, p.RisolSez})
        scrivir(d);
    for (const uint8_t* s : Switches(p)) scrivib(*s);
    scrivir(p.CentroXRotra);
    scrivir(p.CentroYRotra);
    for (const ClassePendT& c : p.Pendtria) {
        scrivir(c.limite);
        scrivir(c.passo);
        scrivir(c.angolo);
    }
    for (uint8_t b : {p.OKPendenze, p.OKPendSez, p.OKPendTratteggio, p.OKSpigPend, p.OKTestiPend})
        scrivib(b);
    scrivib(p.RetiniPend);
    WriteRGB(p.ColoreSup[0]);
    WriteRGB(p.ColoreSup[1]);
    for (const auto& sup : p.ColoreSupPend)
        for (const RGBColor& c : sup) WriteRGB(c);
    scrivib(p.OKBezier);
    scrivib(p.OKFisse);
    scrivib(p.BezierPreciso);
    scrivir(p.coeffBezier);
    scrivib(p.OKNumTria);
    scrivii(p.NumIsoPrinc);
    for (const DocUnit& u : p.unita) {
        scrivir(u.fattore);
        scrivii(u.tipo);
        scrivii(u.decimali);
    }
    scrivir(p.fattoreFoglio);
    ScriviParQD3D(p.records3D);
}

// Each version test must consume exactly the bytes that version holds, or all later fields shift.
// A field the version lacks keeps the value p came with, unless it is derived here.
void leggipar(int16_t version, DocParams& p, int16_t largIcone) {
    Take(p.gradcorrente, leggib());
    Take(p.orientcorrente, leggib());
    for (DocViewState& v : p.vista) {
        Take(v.scaladis, leggir());
        Take(v.largfoglio, leggir());
        Take(v.altfoglio, leggir());
        Take(v.xfoglio, leggir());
        Take(v.yfoglio, leggir());
        Take(v.largpunti, leggii());
        Take(v.altpunti, leggii());
        Take(v.scalavid, leggir());
        Take(v.origtop, leggilong());
        Take(v.origleft, leggilong());
        Take(v.pagecorner.h, leggii());
        Take(v.pagecorner.v, leggii());
        Take(v.altgriglia, leggii());
        Take(v.larggriglia, leggii());
        Take(v.rectgriglia, ReadRect());
    }
    DeriveScales(p);
    Take(p.intgriglia, leggir());
    Take(p.numgrix, leggii());
    Take(p.numgriy, leggii());
    Take(p.xinigri, leggir());
    Take(p.yinigri, leggir());
    Take(p.vista[0].xfinefoglio, leggir());
    Take(p.vista[0].yfinefoglio, leggir());
    CopyFarCorner(p);
    for (double* d : {&p.ZrifGlob, &p.Zrifsez, &p.ScalaSezAlt, &p.Equidist, &p.Intorno, &p.RisolSez})
        Take(*d, leggir());
    ReadSwitches(p);
    // Must follow the reading of the views, whose origin and grid rectangle it changes.
    if (version == 5) ShiftToolColumn(p, largIcone);
    if (version >= 7) {
        Take(p.CentroXRotra, leggir());
        Take(p.CentroYRotra, leggir());
    } else {
        // Versions 5 and 6 store no centre, so it is computed from the sheet corners read above.
        CentreOfSheet(p);
    }
    if (version >= 8) {
        for (ClassePendT& c : p.Pendtria) {
            Take(c.limite, leggir());
            Take(c.passo, leggir());
            Take(c.angolo, leggir());
        }
        if (version >= 10) Take(p.OKPendenze, leggib());
        else leggib();
        for (uint8_t* b : {&p.OKPendSez, &p.OKPendTratteggio, &p.OKSpigPend, &p.OKTestiPend})
            Take(*b, leggib());
        if (version <= 9) {
            // Up to version 9 the byte has the opposite sense: 0 becomes 1 and anything else
            // becomes 0. These versions store none of the colours and Bezier fields read in the
            // other branch.
            uint8_t b = leggib();
            Take(p.RetiniPend, b == 0 ? 1 : 0);
        } else {
            Take(p.RetiniPend, leggib());
            Take(p.ColoreSup[0], ReadRGB());
            Take(p.ColoreSup[1], ReadRGB());
            for (int s = 0; s < 2; ++s)
                for (RGBColor& c : p.ColoreSupPend[s])
                    Take(c, version >= 13 ? ReadRGB() : p.ColoreSup[s]);
            Take(p.OKBezier, leggib());
            Take(p.OKFisse, leggib());
            Take(p.BezierPreciso, leggib());
            Take(p.coeffBezier, leggir());
            Take(p.OKNumTria, leggib());
        }
    }
    if (version >= 9) Take(p.NumIsoPrinc, leggii());
    if (version >= 11) {
        for (DocUnit& u : p.unita) {
            Take(u.fattore, leggir());
            Take(u.tipo, leggii());
            Take(u.decimali, leggii());
        }
        Take(p.fattoreFoglio, leggir());
    }
    // The records are filled directly, not through Take, so uscita is tested before the call.
    if (version >= 12 && !uscita) LeggiParQD3D(version, p.records3D);
    DeriveTextSwitch(p);
}

// Differs from leggipar in taking its reals through leggiOldr and in the place of the grid fields,
// which changes between versions 2 and 3. Settings that these versions lack, such as RisolSez or
// the slope classes, stay as p had them.
void leggiparOld(int16_t version, DocParams& p, int16_t largIcone) {
    // The first two settings take four bytes each, of which only the first counts.
    unsigned char four[4] = {};
    ReadBlock(four, 4);
    Take(p.gradcorrente, four[0]);
    ReadBlock(four, 4);
    Take(p.orientcorrente, four[0]);
    for (DocViewState& v : p.vista) {
        Take(v.scaladis, leggiOldr());
        Take(v.largfoglio, leggiOldr());
        Take(v.altfoglio, leggiOldr());
        Take(v.xfoglio, leggiOldr());
        Take(v.yfoglio, leggiOldr());
        Take(v.largpunti, leggii());
        Take(v.altpunti, leggii());
        Take(v.scalavid, leggiOldr());
        if (version >= 4) {
            Take(v.origtop, leggilong());
            Take(v.origleft, leggilong());
        } else {
            // Before version 4 the origins are 16-bit values, widened here.
            Take(v.origtop, leggii());
            Take(v.origleft, leggii());
        }
        Take(v.pagecorner.h, leggii());
        Take(v.pagecorner.v, leggii());
        if (version >= 3) {
            Take(v.altgriglia, leggii());
            Take(v.larggriglia, leggii());
            Take(v.rectgriglia, ReadRect());
        }
    }
    DeriveScales(p);
    Take(p.intgriglia, leggiOldr());
    if (version <= 2) {
        // Versions 1 and 2 store one grid size for all views, after intgriglia. Separate
        // declarators are evaluated in order, so the height is read first.
        int16_t alt = leggii(), larg = leggii();
        for (DocViewState& v : p.vista) {
            Take(v.altgriglia, alt);
            Take(v.larggriglia, larg);
        }
    }
    Take(p.numgrix, leggii());
    Take(p.numgriy, leggii());
    Take(p.xinigri, leggiOldr());
    Take(p.yinigri, leggiOldr());
    if (version <= 2) {
        Rect first = ReadRect();
        // Three rectangles are stored but the first serves all views; the other two are read only
        // to move past them.
        ReadRect();
        ReadRect();
        for (DocViewState& v : p.vista) Take(v.rectgriglia, first);
    }
    Take(p.vista[0].xfinefoglio, leggiOldr());
    Take(p.vista[0].yfinefoglio, leggiOldr());
    CopyFarCorner(p);
    for (double* d : {&p.ZrifGlob, &p.Zrifsez, &p.ScalaSezAlt, &p.Equidist, &p.Intorno})
        Take(*d, leggiOldr());
    for (double& c : p.lineaSez) Take(c, leggiOldr());
    // True only if every read so far succeeded, so a partly read line is not reported as present.
    p.hasSectionLine = !uscita;
    ReadSwitches(p);
    // Applies to all the old versions, and comes after both places where the grid rectangle may be
    // read.
    ShiftToolColumn(p, largIcone);
    CentreOfSheet(p);
    DeriveTextSwitch(p);
}
