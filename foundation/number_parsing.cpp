/*
 * Reads typed reals and whole numbers into values with a status. A parser is loaded by poni, run
 * by traduci and read by prendi, in that order; strtofp and strtoint wrap the three calls. traduci
 * lets SEARCH find where the number begins, scans from there and ends in terminate, which applies
 * the limits and hands the status to sbaglio. Status 1 is success; anything lower has already been
 * alerted and has set uscita when the call returns. traduci clears uscita first, so an earlier
 * failure must be checked before parsing.
 */
#include "foundation/number_parsing.h"

#include <charconv>
#include <cstdio>

#include "foundation/char_set.h"
#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "platform/alerts.h"

namespace {

// The character classes, built once.
struct RealClasses {
    TCharSet figures{"'0'..'9'"};
    TCharSet exponent{"'E','e'"};
    TCharSet signs{"'+','-','.'"};
    // Declared last because members are initialised in order and this one is built from the three
    // above.
    TCharSet accepted = figures + exponent + signs + ',';
};
const RealClasses& Real() {
    static const RealClasses classes;
    return classes;
}

struct IntClasses {
    TCharSet figures{"'0'..'9'"};
    TCharSet signs{"'+','-'"};
    TCharSet accepted = figures + signs;
};
const IntClasses& Int() {
    static const IntClasses classes;
    return classes;
}

// Powers of ten up to 1e22 are exact in a double, which the short path in terminate depends on.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Far beyond the 32-bit limits, yet ten times it plus a figure still fits in 64 bits, so long
// inputs cannot overflow.
constexpr int64_t kIntSaturation = int64_t(1) << 40;

}  // namespace

void sbaglio(short status) {
    if (status > 0) return;
    int16_t alert;
    switch (status) {
        case 0: alert = kAlertWholeNumberBadCharacter; break;
        case -3: alert = kAlertNumberBadCharacter; break;
        case -1: alert = kAlertNumberTooLarge; break;
        case -2: alert = kAlertNumberTooSmall; break;
        default: alert = kAlertNumberUnreadable; break;
    }
    platform::StopAlert(alert);
    uscita = 1;
}

// ---- reals

namespace {

// Copies the length byte and the characters only.
void CopyText(PStr255& dest, PStr255 const& src) {
    const unsigned char* from = src;
    unsigned char* to = dest;
    const int n = from[0] + 1;
    for (int i = 0; i < n; ++i) to[i] = from[i];
}

}  // namespace

void TSTRtoFP::poni(double const& min, double const& max, PStr255 const& text) {
    fMin = min;
    fMax = max;
    // The copy matters: traduci appends a blank to it, and the caller's text stays as typed.
    CopyText(fText, text);
}

int TSTRtoFP::SEARCH() {
    const RealClasses& k = Real();
    for (int pos = 1; pos <= fLength; ++pos) {
        const unsigned char c = fText[pos];
        if (k.figures.IN(c)) return pos;
        const bool signLike = k.signs.IN(c) || c == ',';
        if (signLike && pos < fLength) {
            if (k.figures.IN(fText[pos + 1])) return pos;
            continue;
        }
        if (c == ' ') continue;
        fStatus = -3;
        uscita = 1;
        // Position of the last character before the offender, so 0 when the first one is bad.
        fErrPos = static_cast<int16_t>(pos - 1);
        return 0;
    }
    // Reached only when the text ends in a blank and holds no figure, so the scan stops on that
    // blank at once and the value stays 0.
    fStatus = -3;
    return fLength;
}

void TSTRtoFP::traduci() {
    // The added blank gives a final sign a next character to look at and ends the scan inside the
    // text. A text of 255 characters has no room for it.
    if (fText.Lengthp() < 255) fText[++fText.Lengthp()] = ' ';
    fLength = fText.Lengthp();
    uscita = 0;
    fStatus = 1;
    fExpSeen = fFigureOrSign = fNegative = fExpNegative = fPointSeen = false;
    fDecimals = fExponent = 0;
    fValue = 0;
    fNumDigits = 0;
    fLeading = 0;

    const int start = SEARCH();
    if (start > 0) {
        const RealClasses& k = Real();
        int pos = start;
        for (; pos <= fLength; ++pos) {
            const unsigned char c = fText[pos];
            if (c >= '0' && c <= '9') {
                if (fExpSeen) {
                    // Growth stops once past 999, so the exponent is at most 9999 and fits 16
                    // bits.
                    if (fExponent <= 999) fExponent = static_cast<int16_t>(fExponent * 10 + (c - '0'));
                } else {
                    // Leading zeros are not stored, but those after the point still count as
                    // decimals: 0.05 keeps the figure 5 with 2 decimals.
                    if (fNumDigits > 0 || c != '0') {
                        if (fNumDigits < 19) fLeading = fLeading * 10 + (c - '0');
                        fDigits[fNumDigits++] = static_cast<char>(c);
                    }
                    if (fPointSeen) ++fDecimals;
                }
                fFigureOrSign = true;
            } else if (!k.accepted.IN(c)) {
                // A blank ends the number quietly, so 12 34 gives 12; another foreign character
                // marks the text bad.
                if (c != ' ') fStatus = -3;
                break;
            } else if (c == '+' || c == '-') {
                if (fFigureOrSign) {
                    fStatus = -3;
                    break;
                }
                if (c == '-') (fExpSeen ? fExpNegative : fNegative) = true;
                fFigureOrSign = true;
            } else if (c == '.' || c == ',') {
                if (fPointSeen || fExpSeen) {
                    fStatus = -3;
                    break;
                }
                fPointSeen = true;
            } else {  // E or e
                if (fExpSeen) {
                    fStatus = -3;
                    break;
                }
                fExpSeen = true;
                // Lets the exponent have a sign of its own, as in 1.5E-3.
                fFigureOrSign = false;
            }
        }
        fPos = static_cast<int16_t>(pos);
        fErrPos = static_cast<int16_t>(pos - 1);
    }
    terminate();
}

void TSTRtoFP::terminate() {
    if (fNumDigits > 0) {
        // value = figures x 10^e10; mag is the floor of its decimal logarithm.
        const int e10 = (fExpNegative ? -fExponent : fExponent) - fDecimals;
        // 12.5 has the figures 125 and e10 = -1, so mag = -1 + 3 - 1 = 1.
        const int mag = e10 + fNumDigits - 1;
        auto aboveOne = [this] {
            for (int i = 1; i < fNumDigits; ++i)
                if (fDigits[i] != '0') return true;
            return fDigits[0] > '1';
        };
        if (mag < -37) {
            fValue = 0;
            fStatus = -2;
        } else if (mag > 38 || (mag == 38 && aboveOne())) {
            fValue = fNegative ? -1e38 : 1e38;
            fStatus = -1;
        } else {
            if (fNumDigits <= 15 && e10 >= -22 && e10 <= 22) {
                // Exact operands, one rounding: correctly rounded.
                const auto m = static_cast<double>(fLeading);
                fValue = e10 < 0 ? m / kPow10[-e10] : m * kPow10[e10];
            } else {
                // Holds up to 255 figures, the e and the 8 bytes given to snprintf.
                char buf[272];
                char* p = buf;
                for (int i = 0; i < fNumDigits; ++i) *p++ = fDigits[i];
                *p++ = 'e';
                p += std::snprintf(p, 8, "%d", e10);
                std::from_chars(buf, p, fValue);
            }
            if (fNegative) fValue = -fValue;
            // A bad-character status is kept. The value is not moved to the limit here, unlike in
            // the whole-number parser.
            if (fStatus == 1) {
                if (fValue > fMax) fStatus = -1;
                if (fValue < fMin) fStatus = -2;
            }
        }
    }
    sbaglio(fStatus);
}

void TSTRtoFP::prendi(double& value, short& status, short& errpos) const {
    value = fValue;
    status = fStatus;
    errpos = fErrPos;
}

short strtofp(double const& min, double const& max, PStr255& text, double& value, short& errpos) {
    TSTRtoFP parser;
    parser.poni(min, max, text);
    parser.traduci();
    short status;
    parser.prendi(value, status, errpos);
    return status;
}

// ---- integers

void TSTRtoINT::poni(int32_t min, int32_t max, PStr255 const& text) {
    fMin = min;
    fMax = max;
    CopyText(fText, text);
}

int TSTRtoINT::SEARCH() {
    const IntClasses& k = Int();
    for (int pos = 1; pos <= fLength; ++pos) {
        const unsigned char c = fText[pos];
        if (k.figures.IN(c)) return pos;
        if (k.signs.IN(c) && pos < fLength) {
            if (k.figures.IN(fText[pos + 1])) return pos;
            continue;
        }
        if (c == ' ') continue;
        fStatus = 0;
        uscita = 1;
        fErrPos = static_cast<int16_t>(pos - 1);
        return 0;
    }
    fStatus = 0;
    // Empty text gives 1, past fLength, so the scan loop does not run and terminate reports status
    // 0.
    return fLength > 0 ? fLength : 1;
}

void TSTRtoINT::traduci() {
    fLength = fText.Lengthp();
    uscita = 0;
    fStatus = 1;
    fFigureOrSign = fNegative = false;
    fValue = 0;

    const int start = SEARCH();
    if (start > 0) {
        const IntClasses& k = Int();
        int pos = start;
        for (; pos <= fLength; ++pos) {
            const unsigned char c = fText[pos];
            if (!k.accepted.IN(c)) {
                if (c != ' ') fStatus = 0;
                break;
            }
            if (c >= '0' && c <= '9') {
                if (fValue < kIntSaturation) fValue = fValue * 10 + (c - '0');
                fFigureOrSign = true;
            } else {
                if (fFigureOrSign) {
                    fStatus = 0;
                    break;
                }
                if (c == '-') fNegative = true;
                fFigureOrSign = true;
            }
        }
        fPos = static_cast<int16_t>(pos);
        fErrPos = static_cast<int16_t>(pos > fLength ? fLength : pos - 1);
    }
    terminate();
}

void TSTRtoINT::terminate() {
    if (fNegative) fValue = -fValue;
    // An out-of-range number is brought to the limit: 250 with a maximum of 100 gives 100 and
    // status -1.
    if (fStatus > 0) {
        if (fValue > fMax) {
            fValue = fMax;
            fStatus = -1;
        }
        if (fValue < fMin) {
            fValue = fMin;
            fStatus = -2;
        }
    } else if (fValue > INT32_MAX) {
        // Badly formed text skips the caller's limits, but the value must still fit the 32-bit
        // cast in prendi.
        fValue = INT32_MAX;
    } else if (fValue < INT32_MIN) {
        fValue = INT32_MIN;
    }
    sbaglio(fStatus);
}

void TSTRtoINT::prendi(int32_t& value, short& status, short& errpos) const {
    value = static_cast<int32_t>(fValue);
    status = fStatus;
    errpos = fErrPos;
}

short strtoint(long min, long max, PStr255& text, long& value, short& errpos) {
    // long may be wider than 32 bits, so the limits are clamped rather than cut by the cast.
    auto clamp32 = [](long v) {
        return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
    };
    TSTRtoINT parser;
    parser.poni(clamp32(min), clamp32(max), text);
    parser.traduci();
    int32_t v;
    short status;
    parser.prendi(v, status, errpos);
    value = v;
    return status;
}

short strtoint(short min, short max, PStr255& text, short& value, short& errpos) {
    long v;
    const short status = strtoint(long(min), long(max), text, v, errpos);
    // With min not above max, a well-formed number already lies within them, so the cast loses
    // nothing.
    value = static_cast<short>(v);
    return status;
}
