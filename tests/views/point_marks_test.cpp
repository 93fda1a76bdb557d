/*
 * Checks the text and colour of point labels, the pixels of point markers and the highlights laid
 * over a drawn plan. The label tests set global switches, units, shown surfaces and the reference
 * elevation, then compare what PointLabel and PointLabelRed return with tables or with text built
 * a second way. The marker tests draw into a small RasterPort and compare ink with masks. The
 * highlight tests draw the plan once during set-up, then toggle highlights over it and compare
 * bitmaps before and after. Since the inputs are globals, they must be set before each call.
 */
#include "views/point_marks.h"

#include <cmath>
#include <random>

#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "tests/views/view_fixture.h"

using namespace platform;
using namespace view_fixture;

namespace {

class PointMarksTest : public ViewTest {
protected:
    // The coordinates and elevations are exact in binary, so the expected decimals carry no
    // rounding doubt. The two elevations differ by 1.25, which tells the difference of the
    // surfaces apart from either one alone.
    puntotBase P7() {
        puntotBase p;
        p.x = 1234.5;
        p.y = 678.25;
        p.z[0] = 101.5f;
        p.z[1] = 100.25f;
        p.nome = "P7";
        p.pos[0] = p.pos[1] = 0;
        return p;
    }
};

TEST_F(PointMarksTest, LabelTextFollowsTheSwitches) {
    // Four switches, the number passed in, and the text expected. The values stand in brackets
    // only after a number or a name; with both off they follow a single leading space, as in "
    // 101.50".
    struct Case {
        uint8_t num, name, coord, z;
        int32_t number;
        const char* text;
    } cases[] = {
        {1, 0, 0, 0, 12, "12"},
        {1, 1, 0, 0, 12, "12 = P7"},
        {0, 1, 0, 0, 12, "P7"},
        {1, 1, 0, 0, 0, "P7"},  // no number: the name alone
        {1, 0, 1, 0, 12, "12 (1234.50;678.25)"},
        {0, 0, 1, 1, 12, " 1234.50;678.25;101.50"},
        {1, 1, 1, 1, 12, "12 = P7 (1234.50;678.25;101.50)"},
        {0, 0, 0, 1, 12, " 101.50"},
        {1, 0, 0, 1, 12, "12 (101.50)"},
        {0, 0, 0, 0, 12, ""},
    };
    // Only the first surface is shown and the reference is 0, so the elevation printed is z[0]
    // itself, 101.50.
    VediSup[0] = 1, VediSup[1] = 0;
    ZrifGlob = 0;
    for (const Case& c : cases) {
        okgrafnum = c.num, okRiferimento = c.name, okgrafcoord = c.coord, okgrafz = c.z;
        const PStr255 t = PointLabel(P7(), c.number);
        EXPECT_EQ(std::string(t.Chars(), t.Lengthp()), c.text)
            << int(c.num) << int(c.name) << int(c.coord) << int(c.z) << " " << c.number;
    }
    // An unnamed point with number and name switched on shows its number.
    okgrafnum = okRiferimento = 1, okgrafcoord = okgrafz = 0;
    // With an empty name the " = " must go too, leaving "12".
    puntotBase unnamed = P7();
    unnamed.nome = "";
    const PStr255 t = PointLabel(unnamed, 12);
    EXPECT_EQ(std::string(t.Chars(), t.Lengthp()), "12");
}

// The label written straight into its buffer reads as the one put together
// from formatint and rtostr, for every unit and number of decimals.
TEST_F(PointMarksTest, LabelNumbersReadAsTheirFormattedText) {
    // The expected text of one value: divided by the unit's factor, where a factor of 0 counts as
    // 1, then formatted by rtostr.
    auto plain = [](double value, const UnitaT& u) {
        PStr255 n;
        rtostr(value / (u.fattore != 0 ? u.fattore : 1), u.decimali, n);
        return std::string(n.Chars(), n.Lengthp());
    };
    const double factors[] = {0, 0.001, 0.01, 1, 1000, 0.0254, 0.3048, 1609.344};
    const int16_t decimals[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14};
    std::mt19937_64 rng(18);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> digits(-3, 10);
    auto value = [&](int d) {
        switch (rng() % 5) {
            case 0:  // a half at the last decimal shown, either side
                // With d = 2 a floor of 12345 gives 12345.5 / 100 = 123.455, and the tiny nudge
                // puts it just above or below the tie, so rounding is tried both ways.
                return (std::floor(unit(rng) * 1e5) + 0.5) / std::pow(10, std::max(0, d)) +
                       unit(rng) * 1e-12;
            case 1:
                return unit(rng) * 1e-4;  // rounds to zero, maybe "-0"
            case 2:
                return unit(rng) * 2e9;  // past the short path
            default:
                return unit(rng) * std::pow(10, digits(rng));
        }
    };
    okgrafnum = okRiferimento = okgrafcoord = okgrafz = 1;
    VediSup[0] = 1, VediSup[1] = 0;
    ZrifGlob = 0;
    for (int round = 0; round < 4000; ++round) {
        // References to the global units, so the assignments below change what PointLabel reads.
        UnitaT& len = UnitaMCorrente.lunghezza;
        UnitaT& z = UnitaMCorrente.quota;
        len.fattore = factors[rng() % std::size(factors)];
        z.fattore = factors[rng() % std::size(factors)];
        len.decimali = decimals[rng() % std::size(decimals)];
        z.decimali = decimals[rng() % std::size(decimals)];
        puntotBase p = P7();
        p.x = value(len.decimali);
        p.y = value(len.decimali);
        // Narrowed to float first; the expected text is built from the stored p.z[0], so both
        // sides format the same value.
        p.z[0] = float(value(z.decimali));
        // A third of the numbers are 0 to 9, so that 0, which drops the number and its " = ",
        // turns up often.
        const int32_t number = int32_t(rng() % 3 == 0 ? rng() % 10 : rng() % 2147483647u);
        const PStr255 n = formatint(number, 1);
        std::string want = number > 0 ? std::string(n.Chars(), n.Lengthp()) + " = P7 (" : "P7 (";
        want += plain(p.x, len) + ";" + plain(p.y, len) + ";" + plain(p.z[0], z) + ")";
        // A Pascal string holds at most 255 characters, so the expected text is cut to the same
        // length.
        want.resize(std::min<size_t>(want.size(), 255));
        const PStr255 t = PointLabel(p, number);
        ASSERT_EQ(std::string(t.Chars(), t.Lengthp()), want)
            << p.x << " " << p.y << " " << p.z[0] << " " << len.fattore << " " << len.decimali;
    }
}

TEST_F(PointMarksTest, ElevationAndColourFollowTheShownSurfaces) {
    okgrafnum = okRiferimento = okgrafcoord = 0;
    okgrafz = 1;
    // With one surface shown the label gives its elevation less the reference: 101.5 - 200 =
    // -98.50, which is negative and so red. With none shown it gives 0.00.
    struct Case {
        uint8_t s1, s2;
        double zrif;
        const char* text;
        bool red;
    } cases[] = {
        {1, 1, 0, " 1.25", false},                                  // difference 1 - 2
        {1, 0, 0, " 101.50", false}, {1, 0, 200, " -98.50", true},  // below the reference
        {0, 1, 50, " 50.25", false}, {0, 0, 0, " 0.00", false},
    };
    for (const Case& c : cases) {
        VediSup[0] = c.s1, VediSup[1] = c.s2;
        ZrifGlob = c.zrif;
        const PStr255 t = PointLabel(P7(), 12);
        EXPECT_EQ(std::string(t.Chars(), t.Lengthp()), c.text);
        EXPECT_EQ(PointLabelRed(P7()), c.red) << c.text;
    }
    VediSup[0] = VediSup[1] = 1;
    puntotBase below = P7();
    // Now 99 - 100.25 = -1.25, so the difference of the two surfaces turns the label red as well.
    below.z[0] = 99;
    EXPECT_TRUE(PointLabelRed(below));
}

// Marker kinds as 16 x 16 pixel masks around (8, 8).
TEST_F(PointMarksTest, MarkersDrawTheirShapes) {
    // With this scale and origin the point at 8, 8 lands on pixel 8, 8, as the single dot of kind
    // 6 shows.
    orientcorrente = 1;
    scalavid[0] = 1;
    origleft[0] = 0;
    origtop[0] = 16;
    // Reads pixels 2 to 13 each way, so the centre pixel is column 6, row 6 of the mask, counted
    // from 0.
    auto mask = [](const Bitmap& b) {
        std::string s;
        for (int y = 2; y < 14; ++y) {
            for (int x = 2; x < 14; ++x) s += b.At(x, y) == kWhitePixel ? '.' : '#';
            s += '\n';
        }
        return s;
    };
    puntotNew p;
    InitNewPoint(p, 8, 8, 0, 0);
    p.colore = 1;
    struct Case {
        int16_t kind;
        const char* mask;
    } cases[] = {
        {0,
         "............\n............\n............\n............\n............\n............\n"
         "............\n............\n............\n............\n............\n............\n"},
        {1,
         "............\n............\n............\n............\n....#.#.#...\n.....###....\n"
         "....#####...\n.....###....\n....#.#.#...\n............\n............\n............\n"},
        {2,
         "............\n............\n......#.....\n.....#.#....\n.....#.#....\n....#...#...\n"
         "....#...#...\n...#.....#..\n...#######..\n............\n............\n............\n"},
        {3,
         "............\n............\n............\n............\n....#####...\n....#...#...\n"
         "....#...#...\n....#...#...\n....#####...\n............\n............\n............\n"},
        {4,
         "............\n............\n............\n............\n......#.....\n......#.....\n"
         "....#####...\n......#.....\n......#.....\n............\n............\n............\n"},
        {6,
         "............\n............\n............\n............\n............\n............\n"
         "......#.....\n............\n............\n............\n............\n............\n"},
        {7,
         "............\n............\n............\n............\n....#####...\n....#####...\n"
         "....#####...\n....#####...\n....#####...\n............\n............\n............\n"},
        {8,
         "............\n............\n............\n............\n............\n............\n"
         "............\n............\n............\n............\n............\n............\n"},
    };
    for (const Case& c : cases) {
        // A new port for each kind, so ink from one marker can't show in the next mask.
        RasterPort port(16, 16);
        SetPort(&port);
        faimarker(p, c.kind);
        EXPECT_EQ(mask(port.Pixels()), c.mask) << "kind " << c.kind;
        // The pen must be back in copy mode, or whatever is drawn next would inherit the marker's
        // mode.
        EXPECT_EQ(GetPenState().pnMode, kPatCopy);
    }
    // The circle lies inside the square's box and leaves its corners.
    RasterPort port(16, 16);
    SetPort(&port);
    faimarker(p, 5);
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (port.Pixels().At(x, y) != kWhitePixel) {
                ++ink;
                EXPECT_TRUE(x >= 6 && x <= 10 && y >= 6 && y <= 10) << x << "," << y;
            }
    // More than four pixels rules out a mere dot, and the white corner below rules out a square.
    EXPECT_GT(ink, 4);
    EXPECT_EQ(port.Pixels().At(6, 6), kWhitePixel);
}

TEST_F(PointMarksTest, MarkersTakeThePointColour) {
    // The leading 3 is the length byte of the Pascal string "Red".
    ArrColori[1] = ColoreT{{3, 'R', 'e', 'd'}, {0xFFFF, 0, 0}, 2};
    ColoriPresenti = 2;
    EXPECT_EQ(ColorOf(2).red, 0xFFFF);
    EXPECT_EQ(ColorOf(3).red, 0);  // outside the table: black
    EXPECT_EQ(ColorOf(0).red, 0);
}

class HighlightTest : public ViewTest {
protected:
    // The survey, section and selected flags are set before the plan is drawn, so they are in
    // place for the bitmap the tests start from. The port is also registered as the plan window's,
    // which lets MarkSelect2 reach it while another port is current.
    void SetUp() override {
        ViewTest::SetUp();
        SquareSurvey();
        ColorCorrente = 1;
        NumVerticiSez(Puntosez[1]) = 3;
        Puntosez[1][1] = {120, 110};
        Puntosez[1][2] = {150, 190};
        Puntosez[1][3] = {180, 120};
        punto[2]->selected = punto[4]->selected = 1;
        nowindow[kPlanWindow] = 0;
        ShellRecorder().ports[kPlanWindow] = &port;
        SetPort(&port);
        myviewrect[kPlanWindow] = Rect{0, 0, 700, 600};
        drawdisplay(kPlanWindow);
    }
    // 600 wide and 700 high, the size of the view rectangle, whose order is top, left, bottom,
    // right.
    RasterPort port{600, 700};
};

TEST_F(HighlightTest, DrawnTwiceTheHighlightLeavesThePlanAsItWas) {
    // The first entry names no index: several points are chosen by their selected flags, here
    // points 2 and 4.
    const SelezioneT selections[] = {
        {.selected = 1, .several = 1},       // several points
        {.selected = 1, .index = 3},         // point 3
        {.selected = 1, .kind = 2, .index = 1},  // the fixed line
        {.selected = 1, .kind = 4, .index = 2},  // section 2
    };
    for (const SelezioneT& s : selections) {
        puntoSel = s;
        const Bitmap before = port.Pixels();
        markselezionato();
        // Without this check a highlight that drew nothing would pass the comparison after the
        // second call.
        EXPECT_FALSE(port.Pixels() == before) << "kind " << s.kind << " several " << int(s.several);
        markselezionato();
        EXPECT_TRUE(port.Pixels() == before) << "kind " << s.kind << " several " << int(s.several);
        // And through the plan window's port from outside a redraw.
        RasterPort other(10, 10);
        // A small unrelated port is made current, so MarkSelect2 has to draw in the plan window's
        // port and then put this one back.
        SetPort(&other);
        MarkSelect2(kPlanWindow);
        EXPECT_EQ(OriginPuntoSel, 0);
        EXPECT_FALSE(port.Pixels() == before);
        MarkSelect2(kPlanWindow);
        EXPECT_TRUE(port.Pixels() == before);
        EXPECT_EQ(GetPort(), &other);
        SetPort(&port);
    }
}

TEST_F(HighlightTest, SectionVerticesAndUnknownKindsDrawNothing) {
    for (int16_t kind : {1, 5}) {
        puntoSel = SelezioneT{.selected = 1, .kind = uint8_t(kind), .index = 1};
        const Bitmap before = port.Pixels();
        markselezionato();
        EXPECT_TRUE(port.Pixels() == before);
    }
}

TEST_F(HighlightTest, APictureBoxTogglesInThePlan) {
    const Bitmap before = port.Pixels();
    // Both calls need the same arguments, since the second cancels the first only over the same
    // pixels.
    DisPictSel(120, 120, 30, 20);
    EXPECT_FALSE(port.Pixels() == before);
    DisPictSel(120, 120, 30, 20);
    EXPECT_TRUE(port.Pixels() == before);
}

}  // namespace
