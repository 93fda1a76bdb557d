/*
 * Gives the settings globals their storage and start-up values; nothing here checks, computes or
 * saves them.
 */
#include "terrain/settings.h"

double Equidist = 10.0;
double Intorno = 1000.0;
double ZrifGlob = 0.0;
int16_t NumIsoPrinc = 5;
uint8_t BezierPreciso = 0;
double coeffBezier = 0.7;

// Factor 1, type 3 and two decimals for all four quantities: lengths show in metres just as they
// are held, and sheet measures in centimetres.
UnitaMisuraT UnitaMCorrente = {{1, 3, 2}, {1, 3, 2}, {1, 3, 2}, {1, 3, 2}, 1};

uint8_t okgrafnum = 1, okgrafcoord = 0, okgrafz = 1, okRiferimento = 1, oktriangoli = 1,
        okisoipse = 1, okretini = 0, okpunti = 1, okgriglia = 1, okGrigCroci = 1, OKBezier = 1,
        OKFisse = 1, OKNumTria = 0;
uint8_t okTestiPunti = 1;
double intgriglia = 200;
double xinigri = 0, yinigri = 0;
int32_t numgrix = 0, numgriy = 0;

ClassePendT Pendtria[6] = {};
uint8_t RetiniPend = 0;
uint8_t OKPendenze = 1, OKSpigPend = 1, OKPendTratteggio = 1, OKTestiPend = 1;
RGBColor ColoreSup[2] = {{10000, 25000, 55535}, {33535, 47535, 0}};
RGBColor ColoreSupPend[2][7];

double ScalaSezAlt = 10;
double Zrifsez = 0;
double RisolSez = 0.2;
uint8_t oklineasez = 1;
uint8_t OKPendSez = 1;
int16_t grsez[12] = {};
