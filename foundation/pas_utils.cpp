#include "foundation/pas_utils.h"

#include <charconv>
#include <cstdlib>

#include "platform/system.h"

void Num2Str(decform const& form, double value, PStr255& out) {
    char buf[1024];
    std::to_chars_result r;
    if (form.style == decform::FIXEDDECIMAL) {
        const int places = form.digits < 0 ? 0 : (form.digits > 300 ? 300 : form.digits);
        r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, places);
    } else {
        const int figures = form.digits < 1 ? 1 : (form.digits > 300 ? 300 : form.digits);
        r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific,
                          figures - 1);
    }
    if (r.ec != std::errc()) r.ptr = buf;
    *r.ptr = '\0';
    const char* text = buf;
    if (buf[0] == '-') {
        bool zero = true;  // "-0.000": the rounded value is not negative
        for (const char* p = buf + 1; *p && *p != 'e'; ++p)
            if (*p >= '1' && *p <= '9') zero = false;
        if (zero) text = buf + 1;
    }
    out = text;
}

bool IsThisKeyDown(short k) {
    uint8_t keys[16];
    platform::System().GetKeys(keys);
    const auto u = static_cast<uint16_t>(k) & 127;
    return (keys[u >> 3] >> (u & 7)) & 1;
}

double Str2Num(PStr255 const& s) { return std::atof(GetCStringRef(s)); }

void ReadLn(FILE* f) {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != 10) {
    }
}

namespace {

void ReadLine(FILE* f, PStr255& s, bool consume) {
    unsigned char* b = s;
    int n = 0;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != 10)
        if (n < 255) b[++n] = static_cast<unsigned char>(c);
    if (c == 10 && !consume) std::ungetc(c, f);
    b[0] = static_cast<unsigned char>(n);
}

}  // namespace

void ScanfString(PStr255& s) { ReadLine(stdin, s, false); }
void ScanfStringLn(PStr255& s) { ReadLine(stdin, s, true); }
void FscanfString(FILE* f, PStr255& s) { ReadLine(f, s, false); }
void FscanfStringLn(FILE* f, PStr255& s) { ReadLine(f, s, true); }
