/*
 * Defines the shared view state and fits the plan, index 0, to the survey: the points' bounding
 * box gives the scale, and its low corner then places the sheet origin.
 */
#include "terrain/view_state.h"

#include <algorithm>

#include "foundation/number_format.h"
#include "platform/system.h"
#include "terrain/survey_tables.h"

double scaladis[3] = {2000, 2000, 2000};
double largfoglio[3] = {21, 29.7, 21};
double altfoglio[3] = {29.7, 21, 29.7};
double xfoglio[3] = {};
double yfoglio[3] = {};
double xfinefoglio[3] = {};
double yfinefoglio[3] = {};
double scalavid[3] = {};
int64_t origtop[5] = {};
int64_t origleft[5] = {};
Point pagecorner[5] = {};
int16_t largpunti[3] = {};
int16_t altpunti[3] = {};
int16_t larggriglia[3] = {};
int16_t altgriglia[3] = {};
Rect rectgriglia[3] = {};
double ScalaDisDivCento = 20, CentoDivScalaDis = 0.05, ScalaSktVid = 0, ScalaTesto = 0;
double intcerca = 0, LungTesto = 0, AltezTesto = 0;

void Autoscala() {
    if (numpunti < 1) {
        platform::SysBeep(30);
        return;
    }
    double minX = punto[1]->x, maxX = minX, minY = punto[1]->y, maxY = minY;
    for (int32_t i = 2; i <= numpunti; ++i) {
        const double x = punto[i]->x, y = punto[i]->y;  // packed fields: copies
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    double spanX = 1.1 * (maxX - minX), spanY = 1.1 * (maxY - minY);
    // The sheet side along x is its height while x points up (orientation 0).
    double sideX = orientcorrente == 0 ? altfoglio[0] : largfoglio[0];
    double sideY = orientcorrente == 0 ? largfoglio[0] : altfoglio[0];
    // Metres over centimetres times 100 gives a scale denominator, and the larger one fits both
    // axes: a 220 m span on a 29.7 cm side needs about 1:741.
    double s = std::max(spanX / sideX * 100, spanY / sideY * 100);
    // One point, or several at the same place, gives s = 0: the old scale then stays, 100 / s is
    // never taken, and only the origin moves.
    if (s > 0) {
        scaladis[0] = s;
        ScalaDisDivCento = s / 100;
        CentoDivScalaDis = 100 / s;
        ScalaSktVid = scalavid[0] * s / 10000;
        ScalaTesto = ScalaSktVid * 3.527777778;
    }
    xfoglio[0] = minX - spanX / 20;
    yfoglio[0] = minY - spanY / 20;
}
