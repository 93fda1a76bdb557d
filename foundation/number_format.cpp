/*
 * Formats numbers as fixed-point or padded text, and converts positions and angles between what
 * the user sees and radians. Text is built by rtostr or to_chars and then padded by formatstr. The
 * unit conversions read gradcorrente and the bearing functions orientcorrente at the time of the
 * call, so changing either global affects the next conversion but not values already held.
 */
#include "foundation/number_format.h"

#include <charconv>
#include <cmath>

#include "foundation/pas_utils.h"
#include "platform/system.h"

uint8_t gradcorrente = 0;
uint8_t orientcorrente = 0;
double Pig = 3.14159265358979323846;
double DuePig = 2 * 3.14159265358979323846;
double PigMezzi = 3.14159265358979323846 / 2;

void rtostr(double const& value, short decimals, PStr255& out) {
    Num2Str(decform{decform::FIXEDDECIMAL, decimals}, value, out);
}

PStr255 formatreal(double const& value, short width, short decimals) {
    PStr255 s;
    rtostr(value, decimals, s);
    return formatstr(s, width);
}

PStr255 formatint(long value, short width) {
    // to_chars writes no terminating zero, so the last byte is kept for it.
    char buf[24];
    *std::to_chars(buf, buf + sizeof buf - 1, value).ptr = '\0';
    return formatstr(PStr255(buf), width);
}

double WidenedElevation(float z) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, z);
    // The plain cast of 101.37f gives about 101.3700027; parsing the short text back replaces it,
    // and the cast remains only if a conversion fails.
    double d = z;
    if (r.ec == std::errc()) std::from_chars(buf, r.ptr, d);
    return d;
}

PStr255 formatstr(PStr255 const& s, short width) {
    static const PStr31 kBlanks("                              ");
    const int L = s.Lengthp();
    if (L >= width) return s;
    int pad = width - L;
    // kBlanks holds 30 blanks, so 5 characters at width 40 give a text of 35.
    if (pad > 30) pad = 30;
    PStr255 r;
    unsigned char* b = r;
    for (int i = 1; i <= pad; ++i) b[i] = kBlanks[i];
    for (int i = 1; i <= L; ++i) b[pad + i] = s[i];
    b[0] = static_cast<unsigned char>(pad + L);
    return r;
}

void polarcart(double const& x0, double const& y0, double const& bearing, double const& dist,
               double& x, double& y) {
    const double s = dist * std::sin(bearing);
    const double c = dist * std::cos(bearing);
    if (orientcorrente == 0) {
        x = x0 + c;
        y = y0 + s;
    } else {
        x = x0 + s;
        y = y0 + c;
    }
}

void cartpolar(double const& x0, double const& y0, double const& x1, double const& y1,
               double& dist, double& bearing) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double v = orientcorrente == 0 ? dx : dy;  // north component
    const double u = orientcorrente == 0 ? dy : dx;  // east component
    // Kept apart because the quotient below would divide by zero.
    if (v == 0) {
        bearing = u > 0 ? PigMezzi : (u < 0 ? 3 * PigMezzi : 0);  // coincident points: 0
    } else {
        bearing = std::atan(u / v);
        // atan covers only the northern half: u = v = -1 gives Pig/4, and adding Pig turns it into
        // 5/4 Pig, the south-west.
        if (v < 0)
            bearing += Pig;
        else if (u < 0)
            bearing += DuePig;
    }
    dist = std::sqrt(u * u + v * v);
}

double inanggiro(double const& a) {
    if (a < 0) {
        double r = a >= -DuePig ? a + DuePig : a - DuePig * std::floor(a / DuePig);
        // A tiny negative angle plus DuePig can round to DuePig itself, which is outside the
        // range, hence 0.
        return r >= DuePig ? 0 : r;
    }
    if (a >= DuePig) return a - DuePig * std::trunc(a / DuePig);
    return a;
}

double centrad(double const& a) { return a * Pig / 200; }
double radcent(double const& r) { return r * 200 / Pig; }
double sedecrad(double const& a) { return a * Pig / 180; }
double radsedec(double const& r) { return r * 180 / Pig; }

// dd.mmss split in whole millionths, so that minutes and seconds come from
// the same rounded figures (1.17 is 1 degree 17 minutes).
double segesrad(double const& a) {
    // 1.173045 becomes 1173045, split into 1 degree, 17 minutes and 30.45 seconds. Without the
    // half, a product just under a whole number would lose a unit and could drop a minute.
    const double m = std::fabs(a) * 1000000 + 0.5;
    double seconds;
    // Below this limit whole numbers are exact in a double; beyond it only the whole degrees are
    // used.
    if (m < 9e15) {
        const auto n = static_cast<int64_t>(m);
        const int64_t D = n / 1000000;
        const int64_t M = n % 1000000 / 10000;
        const double S = static_cast<double>(n % 10000) / 100;
        seconds = 3600.0 * static_cast<double>(D) + (60.0 * static_cast<double>(M) + S);
    } else {
        seconds = std::trunc(std::fabs(a)) * 3600;
    }
    const double r = Pig * seconds / 648000;
    return a < 0 ? -r : r;
}

// Seconds of arc rounded to millionths before the split, so that 59.9999...
// seconds carry into the minute (266 degrees shows as 266.0000).
double radseges(double const& r) {
    const double s = std::fabs(r * 648000 / Pig);
    double result;
    if (s < 9e9) {
        const auto micro = static_cast<int64_t>(std::llround(s * 1000000));
        const int64_t D = micro / 3600000000LL;
        const int64_t M = micro % 3600000000LL / 60000000LL;
        const double sec = static_cast<double>(micro % 60000000LL) / 1000000;
        // 1 degree 17 minutes 30.45 seconds gives 1 + 0.17 + 0.003045 = 1.173045.
        result = (static_cast<double>(D) + static_cast<double>(M) / 100) + sec / 10000;
    } else {
        result = std::trunc(s / 3600);
    }
    return r < 0 ? -result : result;
}

double angtorad(double const& a) {
    switch (gradcorrente) {
        case 0: return centrad(a);
        case 1: return sedecrad(a);
        case 2: return segesrad(a);
        // Other values of gradcorrente leave the angle in radians, and radtoang does the same.
        default: return a;
    }
}

double radtoang(double const& r) {
    switch (gradcorrente) {
        case 0: return radcent(r);
        case 1: return radsedec(r);
        case 2: return radseges(r);
        default: return r;
    }
}
