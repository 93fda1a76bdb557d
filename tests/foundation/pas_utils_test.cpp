/*
 * Checks Pascal-style helpers: fixed-point number output, character, bit and parity functions, key
 * state and line reading from a C file. FixedDecimalsShort is compared with std::to_chars over a
 * wide sweep, and Num2Str, reached through Fixed, with literal texts. The key test shares the
 * headless system's state and resets it before and after use. In the reader test the file position
 * carries over, so its calls depend on their order.
 */
#include "foundation/pas_utils.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "platform/headless/headless_system.h"

namespace {

std::string Fixed(double v, short places) {
    PStr255 s;
    Num2Str(decform{decform::FIXEDDECIMAL, places}, v, s);
    return std::string(s.Chars(), s.Lengthp());
}

// The short fixed-point path writes what std::to_chars writes, on random
// values of every magnitude it takes, on halves and on the decimals nearest them.
TEST(Num2Str, ShortFixedPointMatchesToChars) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> scale(-12, 9), places(0, 9);
    auto check = [](double v, int d) {
        char fast[64], plain[512];
        char* end = FixedDecimalsShort(v, d, fast);
        // A null end would be an invalid range for the string below. The fatal check leaves only
        // this lambda, so the loops go on with the next value.
        ASSERT_NE(end, nullptr) << v;
        const auto r = std::to_chars(plain, plain + sizeof plain, v, std::chars_format::fixed, d);
        ASSERT_EQ(std::string(fast, end), std::string(plain, r.ptr)) << v << " " << d;
    };
    for (int i = 0; i < 200000; ++i) {
        const double v = unit(rng) * std::pow(10.0, scale(rng));
        check(v, places(rng));
    }
    for (int i = -4000; i <= 4000; ++i)
        for (int d = 0; d <= 9; ++d) {
            check(i / 8.0, d);
            check(i / 1000.0, d);
            // Between 0 and 1 these two give the doubles on either side of a half thousandth: i =
            // 1 tries both neighbours of 0.0015.
            check(std::nextafter(i / 1000.0 + 0.0005, 0.0), d);
            check(std::nextafter(i / 1000.0 + 0.0005, 1.0), d);
        }
    // std::to_chars keeps the sign of -0.0, so the short path has to write it too, although
    // Num2Str gives "0.00".
    for (double v : {0.0, -0.0, 1e-300, -4.9e-324, 999999999.99999, -999999999.5})
        for (int d = 0; d <= 9; ++d) check(v, d);
    char out[64];
    EXPECT_EQ(FixedDecimalsShort(1e9, 2, out), nullptr);
    EXPECT_EQ(FixedDecimalsShort(1.5, 10, out), nullptr);
    EXPECT_EQ(FixedDecimalsShort(std::nan(""), 2, out), nullptr);
}

TEST(Num2Str, FixedPointIsCorrectlyRounded) {
    struct Case {
        double value;
        short places;
        const char* text;
    } cases[] = {
        {2.5, 3, "2.500"},
        {1.0005, 3, "1.000"},  // 1.0005 is stored just below the half
        {1.0015, 3, "1.002"},  // stored just above
        {2.675, 2, "2.67"},
        {0.125, 2, "0.12"},  // an exact half goes to even
        {-1.25, 1, "-1.2"},
        {5123456.789, 3, "5123456.789"},
        {-0.0004, 3, "0.000"},  // rounds to zero: no minus sign
        {-0.0, 2, "0.00"},
        {-0.0006, 3, "-0.001"},
        {12.0, 0, "12"},
        {1e20, 1, "100000000000000000000.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fixed(c.value, c.places), c.text) << c.value;
}

TEST(Num2Str, HugeValuesAreCutAt255Characters) {
    PStr255 s;
    // 1e300 has 301 digits before the point, more than a PStr255 holds; the leading ones are kept.
    Num2Str(decform{decform::FIXEDDECIMAL, 10}, 1e300, s);
    EXPECT_EQ(s.Lengthp(), 255);
    EXPECT_EQ(s[1], '1');
}

TEST(PasUtils, OneLiners) {
    EXPECT_EQ(static_cast<uint8_t>(succ(static_cast<char>(255))), 0);
    EXPECT_EQ(static_cast<uint8_t>(pred(static_cast<char>(0))), 255);
    EXPECT_EQ(succ('a'), 'b');
    // The second operand is a mask, not a bit number: 0x6 shares a bit with 0x2 and none with 0x9.
    EXPECT_TRUE(BITTST(0x6, 0x2));
    EXPECT_FALSE(BITTST(0x6, 0x9));
    unsigned long w = 0;
    BITSET(w, 0x81);
    EXPECT_EQ(w, 0x81ul);
    BITCLR(w, 0x1);
    EXPECT_EQ(w, 0x80ul);
    BITSET(w, 1ul << 40);  // masks are as wide as unsigned long
    EXPECT_TRUE(BITTST(w, 1ul << 40));
    EXPECT_TRUE(odd(-3));
    EXPECT_FALSE(odd(4));
    EXPECT_EQ(MIN(-2, 3), -2);
    EXPECT_EQ(MAX(-2, 3), 3);
    EXPECT_DOUBLE_EQ(Str2Num(PStr255("12.5e1")), 125.0);
}

TEST(PasUtils, IsThisKeyDownReadsTheKeyMap) {
    auto& sys = platform::headless::System();
    sys.Reset();
    // Key n is bit n % 8 of byte n / 8. Key 55 is the top bit of byte 6, so 54 tests the same byte
    // and 56 the next one.
    sys.keyMap[55 / 8] = 1 << (55 % 8);
    EXPECT_TRUE(IsThisKeyDown(55));
    EXPECT_FALSE(IsThisKeyDown(54));
    EXPECT_FALSE(IsThisKeyDown(56));
    sys.Reset();
    EXPECT_FALSE(IsThisKeyDown(55));
}

TEST(PasUtils, LineReadersStopAtLineFeedOrEnd) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::string longLine(300, 'x');
    std::fputs(("ab\ncd\n" + longLine + "\nlast").c_str(), f);
    std::rewind(f);
    PStr255 s;
    FscanfString(f, s);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(std::fgetc(f), '\n');  // pushed back
    FscanfStringLn(f, s);
    EXPECT_EQ(s, "cd");
    FscanfStringLn(f, s);
    // Had the other 45 characters stayed in the file, the next call would return them instead of
    // "last".
    EXPECT_EQ(s.Lengthp(), 255);  // the rest of the long line is dropped
    FscanfStringLn(f, s);
    EXPECT_EQ(s, "last");
    FscanfStringLn(f, s);
    EXPECT_EQ(s.Lengthp(), 0);
    std::rewind(f);
    ReadLn(f);
    EXPECT_EQ(std::fgetc(f), 'c');
    std::fclose(f);
}

}  // namespace
