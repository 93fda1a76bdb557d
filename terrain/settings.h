// The program-wide settings records the model reads (and the plan, the
// sections and the file formats after it). params/ owns the dialogs and the
// parameter files that edit them.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

// General settings. (The angle unit and the orientation are gradcorrente and
// orientcorrente of foundation/number_format.h.)
extern double Equidist;       // contour interval, metres
extern double Intorno;        // half-width of the triangulation's neighbourhood, metres
extern double ZrifGlob;       // reference elevation, metres
extern int16_t NumIsoPrinc;   // every n-th level is a major contour
extern uint8_t BezierPreciso;  // 1: nine points per smoothed span, 0: five
extern double coeffBezier;

// Measuring units: every length, elevation, area and volume is held in metres
// (square, cubic metres) and every sheet measure in centimetres; the units
// record decides how values are shown, typed, imported and exported: shown as
// value / factor with the quantity's decimals, typed values times the factor.
#pragma pack(push, 2)
struct UnitaT {
    double fattore;    // metres (m2, m3) per unit
    int16_t tipo;      // 1 mm, 2 cm, 3 m, 4 km, 5 inch, 6 foot, 7 mile
    int16_t decimali;  // decimals shown
};

struct UnitaMisuraT {
    UnitaT lunghezza;  // plan distances and coordinates
    UnitaT quota;      // elevations and contour intervals
    UnitaT area;
    UnitaT volume;
    double fattoreFoglio;  // centimetres per sheet unit: 1, or 2.5400508 (inches)
};
#pragma pack(pop)
static_assert(sizeof(UnitaMisuraT) == 56);

extern UnitaMisuraT UnitaMCorrente;

// Drawing and sheet settings. Display switches, 1 on, in dialog and file order.
extern uint8_t okgrafnum, okgrafcoord, okgrafz, okRiferimento, oktriangoli, okisoipse, okretini,
    okpunti, okgriglia, okGrigCroci, OKBezier, OKFisse, OKNumTria;
// okpunti and at least one of the four label switches.
extern uint8_t okTestiPunti;
extern double intgriglia;      // grid interval, metres
extern double xinigri, yinigri;  // first grid line beyond the sheet origin, metres
extern int32_t numgrix, numgriy;  // grid lines below the far sheet corner

// Surface and slope-class settings: six slope classes, their fill, the slope
// view switches and the colours of the two surfaces and their classes.
#pragma pack(push, 2)
struct ClassePendT {
    double limite;  // largest slope of the class, radians
    double passo;   // hatch spacing, centimetres on the sheet
    double angolo;  // hatch angle, radians
};
#pragma pack(pop)
static_assert(sizeof(ClassePendT) == 24);

extern ClassePendT Pendtria[6];
extern uint8_t RetiniPend;  // 0 patterns, 1 hatching, 2 colour fill
extern uint8_t OKPendenze, OKSpigPend, OKPendTratteggio, OKTestiPend;
extern RGBColor ColoreSup[2];
extern RGBColor ColoreSupPend[2][7];

// Section settings.
extern double ScalaSezAlt;  // vertical exaggeration of the section sheet and the axonometric view
extern double Zrifsez;      // reference elevation of the profiles, metres
extern double RisolSez;     // smallest distance between two profile records, metres
extern uint8_t oklineasez;  // 1: section traces drawn on the plan
extern uint8_t OKPendSez;   // 1: the sheet shows slopes, 0: running areas
extern int16_t grsez[12];   // section sheet layout, pixels (entry 11 the text size); view state
