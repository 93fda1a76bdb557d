/*
 * Checks the colour menu's sizing, drawing, hit testing and placement by reading pixels back from
 * an off-screen port. The fixture loads seven colours, makes the third current and sets its own
 * raster port before each test. The highlight test draws the menu once, keeps a copy of the bitmap
 * and compares it with the port after each choose call. Those calls are chained: each is given the
 * item lit before and returns the one now lit, so the order of the calls matters.
 */
#include "views/colour_swatch_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "params/colour_dialog.h"
#include "platform/drawing.h"
#include "terrain/survey_tables.h"

namespace {

class SwatchMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceltaColori(1);  // the seven built-in colours
        ColorCorrente = 3;
        platform::SetPort(&port_);
    }
    // The port is a member and goes away with the fixture, so it must not stay the current port.
    void TearDown() override { platform::SetPort(nullptr); }
    uint32_t At(int h, int v) const { return port_.Pixels().At(h, v); }
    // Pixels of the port that differ from the drawing before.
    static int Changed(const platform::Bitmap& a, const platform::Bitmap& b, const Rect& inside, bool& outside) {
        // n counts the changed pixels within the rectangle and outside tells whether there were
        // changes elsewhere; a highlight is right only if both agree.
        int n = 0;
        outside = false;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.At(x, y) != b.At(x, y)) {
                    // Right and bottom are exclusive, so a rectangle that is wholly inverted gives
                    // exactly width times height.
                    const bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
                    n += in;
                    outside = outside || !in;
                }
        return n;
    }
    platform::RasterPort port_{300, 200};
    // A Rect is top, left, bottom, right: the menu runs from 10 to 108 down and from 20 to 220
    // across.
    const Rect menu_{10, 20, int16_t(10 + 98), 220};
};

TEST_F(SwatchMenuTest, SevenColoursMake98Pixels) {
    EXPECT_EQ(DoSizeCMessage().height, 98);
    EXPECT_GT(DoSizeCMessage().width, kSwatchWidth);
    Rect r{0, 0, 0, 0};
    int16_t item = 0;
    // The rectangle goes in empty, so the height found below comes from the size message: 7 rows
    // of 14 pixels.
    mymenuCDef(kMenuSizeMsg, r, Point{0, 0}, item);
    EXPECT_EQ(r.bottom - r.top, 98);
}

TEST_F(SwatchMenuTest, RowsHoldTheirSwatchCheckAndBottomLine) {
    DoDrawCMessage(menu_);
    for (int16_t i = 0; i < ColoriPresenti; ++i) {
        SCOPED_TRACE(i);
        const uint32_t tint = platform::PixelOf(ArrColori[i].colore);
        const int top = menu_.top + 14 * i, bottom = top + 14;
        // The swatch: pixels left + 1 to left + 33, top + 2 to bottom - 2.
        EXPECT_EQ(At(menu_.left + 1, top + 2), tint);
        EXPECT_EQ(At(menu_.left + 33, bottom - 2), tint);
        EXPECT_EQ(At(menu_.left, top + 5), platform::kWhitePixel);
        EXPECT_EQ(At(menu_.left + 34, top + 5), platform::kWhitePixel);
        EXPECT_EQ(At(menu_.left + 5, top + 1), platform::kWhitePixel);
        // A row's line is drawn at its bottom, which is also the top pixel line of the next row.
        // Row 1 therefore starts with the colour of row 0 at y = 24, while row 0 has nothing above
        // it.
        EXPECT_EQ(At(menu_.left + 5, top), i == 0 ? platform::kWhitePixel
                                                      : platform::PixelOf(ArrColori[i - 1].colore))
            << "the line of the row above";
        // For the last row this is y = 108, one pixel line past the menu's exclusive bottom.
        EXPECT_EQ(At(menu_.left + 100, bottom), tint) << "bottom line";
    }
    // Only the current colour's row has a mark between the swatch and the name.
    auto inked = [&](int row) {
        // The scan takes lines top + 2 to top + 12, which keeps the coloured lines between rows
        // out of the count.
        int n = 0;
        for (int x = menu_.left + 36; x < menu_.left + 46; ++x)
            for (int y = menu_.top + 14 * row + 2; y < menu_.top + 14 * row + 13; ++y)
                n += At(x, y) != platform::kWhitePixel;
        return n;
    };
    // ColorCorrente is 3 and counts from 1; inked counts rows from 0.
    EXPECT_GT(inked(2), 0);
    EXPECT_EQ(inked(1), 0);
    EXPECT_EQ(inked(3), 0);
}

TEST_F(SwatchMenuTest, TheHighlightMovesAndNeverCoversTheSwatch) {
    DoDrawCMessage(menu_);
    const platform::Bitmap drawn = port_.Pixels();
    // A Point is vertical first: this one is v = 31, h = 100, in the second row.
    const Point row2{int16_t(menu_.top + 14 * 1 + 7), int16_t(menu_.left + 80)};
    const Point row3{int16_t(menu_.top + 14 * 2 + 7), int16_t(menu_.left + 10)};  // on the swatch
    EXPECT_EQ(DoChooseCMessage(menu_, row2, 0), 2);
    bool outside = false;
    const Rect h2 = SwatchHighlight(menu_, 1);
    // Inverting changes each pixel it touches, so the count must equal the whole area of the
    // highlight.
    EXPECT_EQ(Changed(drawn, port_.Pixels(), h2, outside), (h2.right - h2.left) * (h2.bottom - h2.top));
    EXPECT_FALSE(outside);
    EXPECT_EQ(h2.left, menu_.left + 37);
    // Passing 2 as the item lit before is what gets row 2 inverted back; the comparison is still
    // with the first drawing.
    EXPECT_EQ(DoChooseCMessage(menu_, row3, 2), 3);
    const Rect h3 = SwatchHighlight(menu_, 2);
    EXPECT_EQ(Changed(drawn, port_.Pixels(), h3, outside), (h3.right - h3.left) * (h3.bottom - h3.top));
    EXPECT_FALSE(outside) << "row 2 is restored";
    // Off the menu: nothing chosen, nothing left inverted.
    EXPECT_EQ(DoChooseCMessage(menu_, Point{5, 5}, 3), 0);
    // Nothing can lie inside an empty rectangle, so the flag tested next is what shows a leftover
    // highlight.
    EXPECT_EQ(Changed(drawn, port_.Pixels(), Rect{0, 0, 0, 0}, outside), 0);
    EXPECT_FALSE(outside);
    // Staying on a row inverts nothing again.
    EXPECT_EQ(DoChooseCMessage(menu_, row2, 0), 2);
    // A second inversion would bring the row back to its plain look and the count to 0.
    EXPECT_EQ(DoChooseCMessage(menu_, row2, 2), 2);
    EXPECT_EQ(Changed(drawn, port_.Pixels(), h2, outside), (h2.right - h2.left) * (h2.bottom - h2.top));
}

TEST_F(SwatchMenuTest, OpensLeftOfThePointAndStaysOnTheScreen) {
    const int16_t w = DoSizeCMessage().width;
    const Rect screen{0, 0, 1080, 1920};
    // Expected rectangles are top, left, bottom, right. At 1050 the menu would end at 1148, so it
    // moves up to 1080 - 98 = 982; at 20 its left edge would be negative, so it is held at 0.
    struct Case {
        const char* name;
        int16_t top, left;
        Rect expected;
    } cases[] = {
        {"room on the left", 100, 500, {100, int16_t(500 - w), 198, 500}},
        {"by the left edge", 100, 20, {100, 0, 198, w}},
        {"by the bottom", 1050, 500, {982, int16_t(500 - w), 1080, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = CalcRectC(c.top, c.left, screen);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_EQ(r.right, c.expected.right);
    }
    // Taller than the screen: the top row stays on it.
    ColoriPresenti = 100;
    // 100 rows are 1400 pixels. Aligning the bottom with the screen would give a top of -320, so
    // the limit at the top has to win.
    EXPECT_EQ(CalcRectC(300, 500, screen).top, 0);
}

TEST_F(SwatchMenuTest, AnAddedColourIsANewRow) {
    ColoriPresenti = 8;
    // The name is a Pascal string: the length byte 4, then its characters. Slot 7 is the eighth
    // colour.
    ArrColori[7] = ColoreT{{4, 'O', 'c', 'r', 'e'}, {50000, 40000, 1234}, 1};
    EXPECT_EQ(DoSizeCMessage().height, 112);
    DoDrawCMessage(Rect{0, 0, 112, 200});
    // Row 7 starts at y = 98, so this pixel at (5, 103) is inside its swatch.
    EXPECT_EQ(At(5, 14 * 7 + 5), platform::PixelOf(ArrColori[7].colore));
}

}  // namespace
