// Parsing of typed and imported numbers against a minimum and a maximum.
// A failed parse shows its own stop alert, sets uscita and hands back the
// 0-based position of the offending character.
#pragma once

#include <cstdint>

#include "foundation/pascal_string.h"

// Statuses: 1 valid, -1 above the maximum, -2 below the minimum, -3 a bad
// character (reals) or 0 (integers).

class TSTRtoFP {
public:
    void poni(double const& min, double const& max, PStr255 const& text);
    void traduci();
    void prendi(double& value, short& status, short& errpos) const;

private:
    int SEARCH();  // the position where the number starts, 0 when none
    void terminate();

    int16_t fStatus = 1;
    int16_t fLength = 0;
    int16_t fDecimals = 0;   // mantissa figures after the point
    int16_t fExponent = 0;   // figures after the exponent letter
    int16_t fPos = 0;
    bool fExpSeen = false, fFigureOrSign = false, fNegative = false, fExpNegative = false,
         fPointSeen = false;
    double fMin = 0, fMax = 0;
    PStr255 fText;
    double fValue = 0;
    int16_t fErrPos = 0;
    // The significant figures of the mantissa, without leading zeros.
    int16_t fNumDigits = 0;
    uint64_t fLeading = 0;  // the first 19 of them as an integer
    char fDigits[256];
};

class TSTRtoINT {
public:
    void poni(int32_t min, int32_t max, PStr255 const& text);
    void traduci();
    void prendi(int32_t& value, short& status, short& errpos) const;

private:
    int SEARCH();
    void terminate();

    int16_t fStatus = 1;
    int16_t fLength = 0;
    int16_t fPos = 0;
    bool fFigureOrSign = false, fNegative = false;
    int32_t fMin = 0, fMax = 0;
    PStr255 fText;
    int64_t fValue = 0;  // saturates far beyond 32 bits: an overflow is a range failure
    int16_t fErrPos = 0;
};

short strtofp(double const& min, double const& max, PStr255& text, double& value, short& errpos);
// 16-bit form: parsed on 32 bits, the result cut to 16.
short strtoint(short min, short max, PStr255& text, short& value, short& errpos);
// 32-bit form (long holds the 32-bit value).
short strtoint(long min, long max, PStr255& text, long& value, short& errpos);
// For a status of 0 or less: the stop alert of that status, and uscita = 1.
void sbaglio(short status);
