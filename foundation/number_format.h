// Number formatting, bearings and angle units. Angles are held in radians;
// gradcorrente names the unit the user sees.
#pragma once

#include <cstdint>

#include "foundation/pascal_string.h"

extern uint8_t gradcorrente;    // 0 grads, 1 decimal degrees, 2 sexagesimal dd.mmss
extern uint8_t orientcorrente;  // 0: x north, y east; 1: swapped
extern double Pig, DuePig, PigMezzi;

// Fixed-point text of value with the given decimals.
void rtostr(double const& value, short decimals, PStr255& out);
// rtostr, then blanks in front up to width.
PStr255 formatreal(double const& value, short width, short decimals);
PStr255 formatint(long value, short width);
// A float elevation as the double of its shortest round-trip decimal
// (101.37f gives 101.37), so that exports write the figures that were typed.
double WidenedElevation(float z);
// s with at most 30 blanks in front, up to width; never cut.
PStr255 formatstr(PStr255 const& s, short width);

// The point at bearing and distance from station (x0, y0); bearings from
// north, clockwise, radians.
void polarcart(double const& x0, double const& y0, double const& bearing, double const& dist,
               double& x, double& y);
// Distance and bearing from (x0, y0) to (x1, y1).
void cartpolar(double const& x0, double const& y0, double const& x1, double const& y1,
               double& dist, double& bearing);
double inanggiro(double const& a);  // into [0, 2pi)
double angtorad(double const& a);   // current unit to radians
double radtoang(double const& r);   // radians to current unit
double centrad(double const& a);
double radcent(double const& r);
double sedecrad(double const& a);
double radsedec(double const& r);
double segesrad(double const& a);
double radseges(double const& r);
