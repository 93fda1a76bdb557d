/*
 * Converts world positions to pixels of the three views and back, and derives the scales, sheet
 * origins and rotation those conversions read. The forward path runs from realtovid through
 * realtovid2 to realtovid64, which works in 64 bits; ClampedPixel then narrows the result.
 * WindowCorrente selects the view, so a caller drawing for another window must set it first.
 */
#include "views/transforms.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_format.h"
#include "platform/events.h"
#include "platform/tracking.h"
#include "platform/system.h"
#include "terrain/shell_services.h"

double CoefRotV = 0.5;

namespace {

// trunc(t + 0.5) toward zero, saturated.
int64_t R(double t) {
    // The half is added before truncating: 2.5 gives 3 and -2.5 gives -2, but -1.7 gives -1, by
    // way of -1.2.
    const double u = t + 0.5;
    // In range the conversion itself truncates toward zero: trunc's result.
    if (u > -9e18 && u < 9e18) return int64_t(u);
    const double r = std::trunc(u);
    // NaN fails the comparison and becomes 0; the halved limits leave room for the origin applied
    // afterwards.
    if (!(r > -9e18)) return r != r ? 0 : INT64_MIN / 2;
    if (r > 9e18) return INT64_MAX / 2;
    return int64_t(r);
}

int16_t Clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -kPixelLimit, kPixelLimit)); }


}  // namespace

bool realtovid64(double x, double y, double z, int64_t& h, int64_t& v) {
    const int k = WindowCorrente - 1;
    // On false neither h nor v is written, and realtovid2 leaves its point as it was.
    if (k < 0 || k > 2) return false;
    const double s = scalavid[k];
    switch (WindowCorrente) {
        case 1:
            if (orientcorrente == 0) {
                h = R(y * s) - origleft[0];
                v = origtop[0] - R(x * s);
            } else {
                h = R(x * s) - origleft[0];
                v = origtop[0] - R(y * s);
            }
            break;
        case 2:
            h = R(y * s) - origleft[1];
            v = R(x * s) - origtop[1];
            break;
        default: {
            // The point turns about the rotation centre; its depth is scaled by CoefRotV, its
            // height over Zrifsez by ScalaSezAlt, and the two add up on the vertical axis.
            const double a = x - CentroXRot, b = y - CentroYRot;
            const double e = ScalaSezAlt * (z - Zrifsez);
            if (orientcorrente == 0) {
                h = R((Rotxx * b + Rotxy * a + CentroYRot) * s) - origleft[2];
                v = origtop[2] - R(((Rotyx * b + Rotyy * a) * CoefRotV + e + CentroXRot) * s);
            } else {
                h = R((Rotxx * a + Rotxy * b + CentroXRot) * s) - origleft[2];
                v = origtop[2] - R(((Rotyx * a + Rotyy * b) * CoefRotV + e + CentroYRot) * s);
            }
        }
    }
    return true;
}

void realtovid2(double x, double y, double z, Point& out) {
    int64_t h, v;
    if (!realtovid64(x, y, z, h, v)) return;
    out = ClampedPixel(h, v);
}

Point ClampedPixel(int64_t h, int64_t v) {
    Point p;
    p.h = Clamp16(h);
    p.v = Clamp16(v);
    return p;
}

void realtovid(int16_t surface, const puntotBase& p, Point& out) {
    realtovid2(p.x, p.y, p.z[surface == 2 ? 1 : 0], out);
}

void vidToReal(int16_t view, Point pt, puntotBase& out) {
    const int k = std::clamp<int>(view, 1, 3) - 1;
    const double s = scalavid[k];
    // With no scale out stays unchanged; its elevations are not touched in either case.
    if (s == 0) return;
    const double a = double(origleft[k] + pagecorner[k].h + pt.h) / s;
    const double b = double(origtop[k] - pagecorner[k].v - pt.v) / s;
    if (view == 2 || orientcorrente == 1) {
        out.x = a;
        out.y = b;
    } else {
        out.x = b;
        out.y = a;
    }
}

void AggiustaAsso() {
    Rotxx = std::cos(RotAng);
    Rotxy = -std::sin(RotAng);
    Rotyx = -Rotxy;
    Rotyy = Rotxx;
    CoefRotV = std::clamp(CoefRotV, -1.0, 1.0);
    // The sort comes after the matrix and CoefRotV, since depth keys and facing flags are computed
    // from them.
    OrdinaTria();
    InvalWind(kAxonWindow);
}

void PennaPat(const platform::Pattern& pattern) { platform::PenPat(pattern); }

void PlaceSheet(int k) {
    const double s = scalavid[k];
    const double h = altpunti[k] * s * scaladis[k] / Puntiml;
    const double first = orientcorrente == 0 ? xfoglio[k] : yfoglio[k];
    const double second = orientcorrente == 0 ? yfoglio[k] : xfoglio[k];
    origtop[k] = R(h + first * s);
    origleft[k] = R(second * s);
    // Pixels are found by subtracting origleft, so lowering it moves the plan right by LarghIcone.
    if (k == 0) origleft[0] -= LarghIcone;
}

void DerivePlanQuantities() {
    ScalaSktVid = scalavid[0] * scaladis[0] / 10000;
    ScalaTesto = ScalaSktVid * DecPunto;
    if (scalavid[0] > 0) {
        // Fixed pixel sizes in world units: at scalavid 2, the 4 pixels of intcerca are 2 metres.
        // At scale 0 the former values stay.
        intcerca = 4 / scalavid[0];
        LungTesto = 20 / scalavid[0];
        AltezTesto = 6 / scalavid[0];
    }
}

void GetMouseQD3D(Point& pt, uint8_t& option, uint8_t& command, uint8_t& shift) {
    const platform::MouseState m = platform::Tracking().Mouse();
    pt = platform::GlobalToLocal(Point{m.where.v, m.where.h});
    command = (m.modifiers & platform::cmdKey) ? 1 : 0;
    shift = (m.modifiers & platform::shiftKey) ? 1 : 0;
    option = (m.modifiers & platform::optionKey) ? 1 : 0;
}

void GetMouseQD3D(Point& pt) {
    uint8_t o, c, s;
    GetMouseQD3D(pt, o, c, s);
}
