/*
 * Checks the formatting of numbers as text, the change between rectangular and polar coordinates,
 * and the angle units. Two globals steer the tested code: orientcorrente selects the axis from
 * which bearings are counted, and gradcorrente the unit used by angtorad and radtoang. Tests set
 * them directly, and the fixture's reset keeps a setting from reaching the next test. Radians are
 * the common form between the angle units.
 */
#include "foundation/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/startup_state.h"

namespace {

// Takes the length from the string itself rather than looking for a terminating zero.
std::string Str(const PStr255& s) { return std::string(s.Chars(), s.Lengthp()); }

class NumberFormat : public ::testing::Test {
protected:
    void SetUp() override { test_state::ResetToStartUpState(); }
};

TEST_F(NumberFormat, PiConstantsHoldTheirValues) {
    EXPECT_EQ(Pig, M_PI);
    EXPECT_EQ(DuePig, 2 * M_PI);
    EXPECT_EQ(PigMezzi, M_PI / 2);
}

TEST_F(NumberFormat, PaddingAndFixedPoint) {
    EXPECT_EQ(Str(formatstr("abc", 10)), std::string(7, ' ') + "abc");
    EXPECT_EQ(Str(formatstr("abc", 50)), std::string(30, ' ') + "abc");  // at most 30 blanks
    EXPECT_EQ(Str(formatstr("123456789012", 10)), "123456789012");       // never cut
    EXPECT_EQ(Str(formatint(-42, 6)), "   -42");
    EXPECT_EQ(Str(formatint(2147483647L, 0)), "2147483647");
    EXPECT_EQ(Str(formatint(0, 1)), "0");
    // The smallest long is written as a subtraction because 9223372036854775808 does not fit a
    // long. It also has no positive counterpart, so a formatter cannot simply negate it.
    EXPECT_EQ(Str(formatint(-9223372036854775807L - 1, 1)), "-9223372036854775808");
    EXPECT_EQ(Str(formatreal(2.5, 8, 3)), "   2.500");
    EXPECT_EQ(Str(formatreal(5123456.789, 12, 3)), " 5123456.789");
    PStr255 s;
    // Rounds to zero at three decimals, and the minus sign must go with it.
    rtostr(-0.0004, 3, s);
    EXPECT_EQ(Str(s), "0.000");
}

TEST_F(NumberFormat, CartpolarBearingsInBothOrientations) {
    struct Case {
        double x1, y1, bearing, dist;
    } cases[] = {
        {0, 5, M_PI / 2, 5}, {-5, 0, M_PI, 5}, {0, -5, 3 * M_PI / 2, 5}, {5, -5, 7 * M_PI / 4, std::sqrt(50.0)},
        {5, 0, 0, 5},        {5, 5, M_PI / 4, std::sqrt(50.0)}, {-5, 5, 3 * M_PI / 4, std::sqrt(50.0)},
        {-5, -5, 5 * M_PI / 4, std::sqrt(50.0)}, {0, 0, 0, 0},  // coincident points: bearing 0
    };
    for (uint8_t orient : {0, 1}) {
        // With 0 the bearing runs from the x axis towards y, so (0, 5) gives a quarter turn; with
        // 1 it runs from y towards x, and (0, 5) gives 0.
        orientcorrente = orient;
        for (const auto& c : cases) {
            double dist, bearing;
            // With x and y swapped the same geometry is written the other way round.
            if (orient == 0)
                cartpolar(0, 0, c.x1, c.y1, dist, bearing);
            else
                cartpolar(0, 0, c.y1, c.x1, dist, bearing);
            EXPECT_NEAR(bearing, c.bearing, 1e-12) << int(orient) << " " << c.x1 << "," << c.y1;
            EXPECT_NEAR(dist, c.dist, 1e-12);
        }
    }
}

TEST_F(NumberFormat, PolarcartThenCartpolarGivesBackBearingAndDistance) {
    for (uint8_t orient : {0, 1}) {
        orientcorrente = orient;
        // Steps of 0.37 give 17 bearings spread over all four quadrants.
        for (double b = 0; b < 2 * M_PI; b += 0.37) {
            double x, y, dist, bearing;
            polarcart(5123456.789, 402345.5, b, 123.456, x, y);
            cartpolar(5123456.789, 402345.5, x, y, dist, bearing);
            EXPECT_NEAR(bearing, b, 1e-9);
            // Near 5123456 neighbouring doubles lie about 1e-9 apart, so the distance cannot come
            // back as exactly as it does around the origin.
            EXPECT_NEAR(dist, 123.456, 1e-8);
        }
    }
}

TEST_F(NumberFormat, InanggiroBringsIntoOneTurn) {
    EXPECT_DOUBLE_EQ(inanggiro(-M_PI / 2), 3 * M_PI / 2);
    EXPECT_DOUBLE_EQ(inanggiro(5 * M_PI), M_PI);
    EXPECT_NEAR(inanggiro(-5 * M_PI), M_PI, 1e-12);
    EXPECT_EQ(inanggiro(1.0), 1.0);
    EXPECT_EQ(inanggiro(0.0), 0.0);
    // The result must lie in a half-open turn, so 2*M_PI itself is out. For -1e-20, adding one
    // turn rounds to exactly 2*M_PI, and a single addition is not enough.
    for (double a : {-1e-20, -2 * M_PI, -100.0, 1e6, 2 * M_PI}) {
        const double r = inanggiro(a);
        EXPECT_GE(r, 0.0) << a;
        EXPECT_LT(r, 2 * M_PI) << a;
    }
}

TEST_F(NumberFormat, AngleUnits) {
    EXPECT_DOUBLE_EQ(radcent(M_PI), 200);
    EXPECT_DOUBLE_EQ(radsedec(M_PI), 180);
    EXPECT_DOUBLE_EQ(centrad(100), M_PI / 2);
    EXPECT_DOUBLE_EQ(sedecrad(90), M_PI / 2);
    // Half a turn has 180 * 3600 = 648000 seconds of arc; 12.3045 stands for 12 degrees, 30
    // minutes and 45 seconds.
    const double r = M_PI * (12 * 3600 + 30 * 60 + 45) / 648000;
    EXPECT_DOUBLE_EQ(segesrad(12.3045), r);
    EXPECT_NEAR(radseges(r), 12.3045, 1e-12);
    // 59.99 seconds must stay as they are and not be rounded up to a full degree.
    EXPECT_NEAR(radseges(M_PI * (59 * 60 + 59.99) / 648000), 0.595999, 1e-12);
    for (uint8_t unit : {0, 1, 2}) {
        gradcorrente = unit;
        // dd.mmss keeps hundredths of a second (5e-8 rad).
        EXPECT_NEAR(angtorad(radtoang(1.234)), 1.234, unit == 2 ? 5e-8 : 1e-12) << int(unit);
    }
    gradcorrente = 2;
    EXPECT_DOUBLE_EQ(angtorad(90.0), M_PI / 2);
}

TEST_F(NumberFormat, SexagesimalConvertsExactly) {
    // The double nearest to 1.17 lies just below it, so cutting off digits would read 16 minutes
    // instead of 17.
    EXPECT_DOUBLE_EQ(segesrad(1.17), M_PI * (3600 + 17 * 60) / 648000);  // 1 deg 17 min
    EXPECT_DOUBLE_EQ(segesrad(-1.17), -M_PI * (3600 + 17 * 60) / 648000);
    PStr255 s;
    // A value a hair under 266 degrees must not come out as 265.5960.
    rtostr(radseges(266 * M_PI / 180), 4, s);
    EXPECT_EQ(Str(s), "266.0000");
    // Every whole-second dd.mmss value survives the way in and back out.
    int wrong = 0;
    for (int d = 0; d < 360; d += 7)
        for (int m = 0; m < 60; ++m)
            for (int sec = 0; sec < 60; ++sec) {
                char text[32];
                std::snprintf(text, sizeof text, "%d.%02d%02d", d, m, sec);
                const double dms = std::atof(text);
                const double rad = segesrad(dms);
                // Checked against whole seconds first, so that an error on the way in cannot be
                // cancelled by one on the way out.
                if (std::llround(rad * 648000 / M_PI) != d * 3600 + m * 60 + sec) ++wrong;
                rtostr(radseges(rad), 4, s);
                if (Str(s) != text) ++wrong;
            }
    // Counted rather than asserted in the loop, where 187200 values could each print a failure.
    EXPECT_EQ(wrong, 0);
}

}  // namespace
