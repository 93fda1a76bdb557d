// The document's parameter block: the settings that travel with a survey.
// The block is read into and written from a DocParams, which the document
// reader applies to the settings only once the whole document has been read.
#pragma once

#include <cstdint>

#include "params/surface_settings.h"
#include "platform/qd_types.h"
#include "files/view3d_records.h"

// Sheet and screen state of one view (1 plan, 2 sections, 3 axonometric).
struct DocViewState {
    double scaladis, largfoglio, altfoglio, xfoglio, yfoglio;
    int16_t largpunti, altpunti;
    double scalavid;
    int32_t origtop, origleft;
    Point pagecorner;  // scroll offset
    int16_t altgriglia, larggriglia;
    Rect rectgriglia;
    double xfinefoglio, yfinefoglio;
};

// One measuring unit of UnitaMCorrente: factor, unit type, decimals.
struct DocUnit {
    double fattore;
    int16_t tipo;
    int16_t decimali;
};

struct DocParams {
    uint8_t gradcorrente, orientcorrente;
    DocViewState vista[3];
    double intgriglia;
    int16_t numgrix, numgriy;
    double xinigri, yinigri;
    double ZrifGlob, Zrifsez, ScalaSezAlt, Equidist, Intorno, RisolSez;
    uint8_t oklineasez, okgrafnum, okgrafcoord, okgrafz, oktriangoli, okisoipse, okretini,
        okpunti, okgriglia;
    double CentroXRotra, CentroYRotra;
    alignas(8) ClassePendT Pendtria[6];  // its doubles aligned: the readers bind them
    uint8_t OKPendenze, OKPendSez, OKPendTratteggio, OKSpigPend, OKTestiPend;
    uint8_t RetiniPend;
    RGBColor ColoreSup[2];
    RGBColor ColoreSupPend[2][7];
    uint8_t OKBezier, OKFisse, BezierPreciso;
    double coeffBezier;
    uint8_t OKNumTria;
    int16_t NumIsoPrinc;
    DocUnit unita[4];  // length, elevation, area, volume
    double fattoreFoglio;
    Records3D records3D;

    // Not in the block: read by the derivations.
    uint8_t okRiferimento;
    // Derived by the readers.
    double ScalaDisDivCento, CentoDivScalaDis, ScalaSktVid, ScalaTesto;
    uint8_t okTestiPunti;
    double intcerca, LungTesto, AltezTesto;  // plan picking distance and label sizes, metres
    // The one section line of the old block (x1, y1, x2, y2).
    bool hasSectionLine;
    double lineaSez[4];
};

constexpr double DecPunto = 3.527777778;  // tenths of a millimetre per screen point
constexpr int kParameterBlockBytes = 813;  // version 14

// Writes the version 14 block into the open document, ending with the 3D records.
void ScriviPar(const DocParams& p);
// Reads a block of versions 5 to 14 into p, which holds the values that the
// version does not store; derives the scales, the far corners of views 2 and
// 3, the roto-translation centre of versions 5 and 6, okTestiPunti.
// largIcone is the tool column's width (the shift of version 5).
void leggipar(int16_t version, DocParams& p, int16_t largIcone);
// Reads an old block (versions 1 to 4) likewise; the section line goes into
// p.lineaSez.
void leggiparOld(int16_t version, DocParams& p, int16_t largIcone);
