// Parses 1,000,000 coordinate fields with strtofp and formats them back with
// formatreal, beside std::from_chars / std::to_chars on the same fields.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/number_format.h"
#include "foundation/number_parsing.h"

namespace {

// Compares the program's number parser and formatter with the standard library in both speed and
// result. The fields are generated once; from_chars fills the reference values, and strtofp fills
// a second array that is checked against them. The later steps depend on this order, since
// to_chars formats the reference values and formatreal the ones strtofp produced. The exit code is
// 1 if any check finds a difference, so the program also serves as a test.
constexpr int kFields = 1000000;

// The best of three runs of f, in seconds.
template <class F>
double Best(F f) {
    // f is called three times, so it must be repeatable: the functions passed in set their
    // counters back to zero at the start.
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
    }
    return best;
}

}  // namespace

int main() {
    // Northings, eastings and elevations in metres with millimetres.
    std::vector<PStr255> fields(kFields);
    uint64_t seed = 42;
    for (int i = 0; i < kFields; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint64_t r = seed >> 16;
        double v;
        // The kinds alternate: 5,000,000 to 5,999,999.999, then 300,000 to 699,999.999, then -500
        // to 2,499.999. The last one brings in negative and short numbers.
        switch (i % 3) {
            case 0: v = 5000000 + static_cast<double>(r % 1000000000) / 1000; break;
            case 1: v = 300000 + static_cast<double>(r % 400000000) / 1000; break;
            default: v = static_cast<double>(r % 3000000) / 1000 - 500; break;
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", v);
        fields[i] = buf;
    }
    std::vector<double> values(kFields), reference(kFields);

    const double fromChars = Best([&] {
        for (int i = 0; i < kFields; ++i) {
            const char* s = fields[i].Chars();
            // The end of the field comes from its stored length, not from a terminator.
            std::from_chars(s, s + fields[i].Lengthp(), reference[i]);
        }
    });
    int failures = 0;
    const double parse = Best([&] {
        failures = 0;
        for (int i = 0; i < kFields; ++i) {
            short errpos;
            // Any result other than 1 counts as a failure; the limits lie far outside the
            // generated values.
            if (strtofp(-1e38, 1e38, fields[i], values[i], errpos) != 1) ++failures;
        }
    });
    int mismatches = 0;
    // An exact comparison without tolerance: a difference in the last bit already counts.
    for (int i = 0; i < kFields; ++i)
        if (values[i] != reference[i]) ++mismatches;

    size_t bytes = 0;
    const double toChars = Best([&] {
        bytes = 0;
        for (int i = 0; i < kFields; ++i) {
            char buf[40];
            auto r = std::to_chars(buf, buf + sizeof buf, reference[i], std::chars_format::fixed, 3);
            // Adding up the lengths gives the formatted text a use.
            bytes += static_cast<size_t>(r.ptr - buf);
        }
    });
    size_t textBytes = 0;
    int roundTrip = 0;
    const double format = Best([&] {
        textBytes = 0;
        for (int i = 0; i < kFields; ++i) textBytes += formatreal(values[i], 14, 3).Lengthp();
    });
    // Same text back, blanks aside.
    for (int i = 0; i < kFields; i += 997) {
        // Width 0 is used because the original fields have no blanks. The step of 997 leaves
        // remainder 1 when divided by 3, so the 1,004 samples go through all three kinds of
        // number.
        const PStr255 s = formatreal(values[i], 0, 3);
        if (!(s == fields[i])) ++roundTrip;
    }

    auto rate = [](double secs) { return kFields / secs; };
    std::printf("fields: %d (parse failures %d, values differing from from_chars %d, text round-trip "
                "differences %d)\n",
                kFields, failures, mismatches, roundTrip);
    std::printf("parse   strtofp          %12.0f fields/s\n", rate(parse));
    // The ratio divides the program's time by the library's, so 2.00x means strtofp takes twice as
    // long.
    std::printf("        std::from_chars  %12.0f fields/s   ratio %.2fx\n", rate(fromChars),
                parse / fromChars);
    std::printf("format  formatreal       %12.0f fields/s\n", rate(format));
    std::printf("        std::to_chars    %12.0f fields/s   ratio %.2fx\n", rate(toChars),
                format / toChars);
    std::printf("(%zu / %zu bytes)\n", textBytes, bytes);
    return failures || mismatches || roundTrip ? 1 : 0;
}
