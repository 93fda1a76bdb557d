/*
 * Copies drawing, surface, section and unit settings between the program's globals and a DocParams
 * value. Gathering starts from the held copy and lays the globals over it, so block values without
 * a global pass from the last applied document into the next one written. Applying replaces the
 * held copy first and then sets the globals. The held copy is the only state kept here, and it
 * changes either through applying or through the reference that HeldDocSettings hands out.
 */
#include "files/document_settings.h"

#include <algorithm>

#include "foundation/number_format.h"
#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/roto_translation.h"
#include "params/section_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "files/view3d_records.h"
#include "terrain/view_state.h"

namespace {

// The block stores these narrower than they are held.
int32_t To32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Values out of range stop at the limit instead of wrapping: 40000 is stored as 32767, where a
// bare cast would give -25536.
int16_t To16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// The braces fill the members by position, so the order fattore, tipo, decimali has to match the
// declaration of the struct; the same holds for the overload that converts back.
DocUnit Unit(const UnitaT& u) { return {u.fattore, u.tipo, u.decimali}; }
UnitaT Unit(const DocUnit& u) { return {u.fattore, u.tipo, u.decimali}; }

}  // namespace

// The object is value-initialised on first use and then lives as long as the program. Callers get
// the one shared object, so a change made through the reference shows up in the next gathered
// block, unless a global is written over that field.
DocParams& HeldDocSettings() {
    static DocParams held{};
    return held;
}

// Returns a snapshot by value: settings changed afterwards do not reach it, and the held copy
// stays as it was.
DocParams CurrentDocParams() {
    // Starting from an empty block instead would lose the values that exist only in the held copy.
    DocParams p = HeldDocSettings();
    p.gradcorrente = gradcorrente;
    p.orientcorrente = orientcorrente;
    // The arrays run in parallel: index v picks the same view throughout.
    for (int v = 0; v < 3; ++v) {
        DocViewState& w = p.vista[v];
        w.scaladis = scaladis[v];
        w.largfoglio = largfoglio[v];
        w.altfoglio = altfoglio[v];
        w.xfoglio = xfoglio[v];
        w.yfoglio = yfoglio[v];
        w.largpunti = largpunti[v];
        w.altpunti = altpunti[v];
        w.scalavid = scalavid[v];
        // These two are held wider than the 32 bits of the block. A value beyond that range is
        // saved as the nearest limit, and reading the document back then gives the limit.
        w.origtop = To32(origtop[v]);
        w.origleft = To32(origleft[v]);
        w.pagecorner = pagecorner[v];
        w.altgriglia = altgriglia[v];
        w.larggriglia = larggriglia[v];
        w.rectgriglia = rectgriglia[v];
        w.xfinefoglio = xfinefoglio[v];
        w.yfinefoglio = yfinefoglio[v];
    }
    p.intgriglia = intgriglia;
    // The block has 16 bits for these counts: 500 passes unchanged, 70000 is saved as 32767.
    p.numgrix = To16(numgrix);
    p.numgriy = To16(numgriy);
    p.xinigri = xinigri;
    p.yinigri = yinigri;
    p.ZrifGlob = ZrifGlob;
    p.Equidist = Equidist;
    p.Intorno = Intorno;
    p.okgrafnum = okgrafnum;
    p.okgrafcoord = okgrafcoord;
    p.okgrafz = okgrafz;
    p.oktriangoli = oktriangoli;
    p.okisoipse = okisoipse;
    p.okretini = okretini;
    p.okpunti = okpunti;
    p.okgriglia = okgriglia;
    for (int i = 0; i < 6; ++i) p.Pendtria[i] = Pendtria[i];
    p.OKPendenze = OKPendenze;
    p.OKPendTratteggio = OKPendTratteggio;
    p.OKSpigPend = OKSpigPend;
    p.OKTestiPend = OKTestiPend;
    p.RetiniPend = RetiniPend;
    for (int s = 0; s < 2; ++s) {
        p.ColoreSup[s] = ColoreSup[s];
        for (int c = 0; c < 7; ++c) p.ColoreSupPend[s][c] = ColoreSupPend[s][c];
    }
    p.OKBezier = OKBezier;
    p.OKFisse = OKFisse;
    p.BezierPreciso = BezierPreciso;
    p.coeffBezier = coeffBezier;
    p.OKNumTria = OKNumTria;
    p.NumIsoPrinc = NumIsoPrinc;
    // The position in unita carries the meaning: 0 lunghezza, 1 quota, 2 area, 3 volume.
    // ApplyDocParams reads the same positions, so reordering one side alone would give a quantity
    // the unit of another.
    p.unita[0] = Unit(UnitaMCorrente.lunghezza);
    p.unita[1] = Unit(UnitaMCorrente.quota);
    p.unita[2] = Unit(UnitaMCorrente.area);
    p.unita[3] = Unit(UnitaMCorrente.volume);
    p.fattoreFoglio = UnitaMCorrente.fattoreFoglio;
    p.records3D = Current3DRecords();
    p.okRiferimento = okRiferimento;
    p.ScalaDisDivCento = ScalaDisDivCento;
    p.CentoDivScalaDis = CentoDivScalaDis;
    p.ScalaSktVid = ScalaSktVid;
    p.ScalaTesto = ScalaTesto;
    p.okTestiPunti = okTestiPunti;
    p.intcerca = intcerca;
    p.LungTesto = LungTesto;
    p.AltezTesto = AltezTesto;
    p.oklineasez = oklineasez;
    p.Zrifsez = Zrifsez;
    p.ScalaSezAlt = ScalaSezAlt;
    p.RisolSez = RisolSez;
    p.OKPendSez = OKPendSez;
    p.CentroXRotra = CentroXRotra;
    p.CentroYRotra = CentroYRotra;
    // No section line is gathered here, so the flag is cleared whatever the held copy says.
    p.hasSectionLine = false;
    return p;
}

void ApplyDocParams(const DocParams& p) {
    // The whole block is kept, including fields that also have a global. Those duplicates do not
    // matter, since gathering writes the globals over them.
    HeldDocSettings() = p;
    // Only the held copy loses the flag; a block owned by the caller keeps it.
    HeldDocSettings().hasSectionLine = false;
    gradcorrente = p.gradcorrente;
    orientcorrente = p.orientcorrente;
    for (int v = 0; v < 3; ++v) {
        const DocViewState& w = p.vista[v];
        scaladis[v] = w.scaladis;
        largfoglio[v] = w.largfoglio;
        altfoglio[v] = w.altfoglio;
        xfoglio[v] = w.xfoglio;
        yfoglio[v] = w.yfoglio;
        largpunti[v] = w.largpunti;
        altpunti[v] = w.altpunti;
        scalavid[v] = w.scalavid;
        // Going back to the wider type needs no clamp, as a 32-bit value fits.
        origtop[v] = w.origtop;
        origleft[v] = w.origleft;
        pagecorner[v] = w.pagecorner;
        altgriglia[v] = w.altgriglia;
        larggriglia[v] = w.larggriglia;
        rectgriglia[v] = w.rectgriglia;
        xfinefoglio[v] = w.xfinefoglio;
        yfinefoglio[v] = w.yfinefoglio;
    }
    intgriglia = p.intgriglia;
    numgrix = p.numgrix;
    numgriy = p.numgriy;
    xinigri = p.xinigri;
    yinigri = p.yinigri;
    ZrifGlob = p.ZrifGlob;
    Equidist = p.Equidist;
    Intorno = p.Intorno;
    okgrafnum = p.okgrafnum;
    okgrafcoord = p.okgrafcoord;
    okgrafz = p.okgrafz;
    oktriangoli = p.oktriangoli;
    okisoipse = p.okisoipse;
    okretini = p.okretini;
    okpunti = p.okpunti;
    okgriglia = p.okgriglia;
    for (int i = 0; i < 6; ++i) Pendtria[i] = p.Pendtria[i];
    OKPendenze = p.OKPendenze;
    OKPendTratteggio = p.OKPendTratteggio;
    OKSpigPend = p.OKSpigPend;
    OKTestiPend = p.OKTestiPend;
    RetiniPend = p.RetiniPend;
    for (int s = 0; s < 2; ++s) {
        ColoreSup[s] = p.ColoreSup[s];
        for (int c = 0; c < 7; ++c) ColoreSupPend[s][c] = p.ColoreSupPend[s][c];
    }
    OKBezier = p.OKBezier;
    OKFisse = p.OKFisse;
    BezierPreciso = p.BezierPreciso;
    coeffBezier = p.coeffBezier;
    OKNumTria = p.OKNumTria;
    NumIsoPrinc = p.NumIsoPrinc;
    UnitaMCorrente.lunghezza = Unit(p.unita[0]);
    UnitaMCorrente.quota = Unit(p.unita[1]);
    UnitaMCorrente.area = Unit(p.unita[2]);
    UnitaMCorrente.volume = Unit(p.unita[3]);
    UnitaMCorrente.fattoreFoglio = p.fattoreFoglio;
    // Handed over as a whole; the counterpart when gathering is Current3DRecords.
    SetCurrent3DRecords(p.records3D);
    // This value and the next are taken as stored, not worked out again from scaladis.
    ScalaDisDivCento = p.ScalaDisDivCento;
    CentoDivScalaDis = p.CentoDivScalaDis;
    ScalaSktVid = p.ScalaSktVid;
    ScalaTesto = p.ScalaTesto;
    okTestiPunti = p.okTestiPunti;
    intcerca = p.intcerca;
    LungTesto = p.LungTesto;
    AltezTesto = p.AltezTesto;
    oklineasez = p.oklineasez;
    Zrifsez = p.Zrifsez;
    ScalaSezAlt = p.ScalaSezAlt;
    RisolSez = p.RisolSez;
    OKPendSez = p.OKPendSez;
    CentroXRotra = p.CentroXRotra;
    CentroYRotra = p.CentroYRotra;
}
