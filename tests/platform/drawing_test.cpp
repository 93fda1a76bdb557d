/*
 * Draws small scenes through the platform drawing calls and checks the pixels, pen positions and
 * recorded picture items they leave behind. The calls take no port argument: SetPort chooses the
 * current port, setters change its pen, colours, text state, clip and origin, and later shapes use
 * whatever was set last. A scene is checked as rows of '#' and '.', as single pixel values, or
 * against a second bitmap made another way. Filling the bitmap white wipes pixels but not drawing
 * state, so several tests continue on the same port with the state they already have. The
 * randomised tests replay one seed on several ports while switching the globals gRasterShortcuts,
 * gDrawingThreads and gDrawingBands, and expect equal bitmaps.
 */
#include "platform/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/pascal_string.h"
#include "platform/drawing_glyphs.h"
#include "platform/headless/headless_text.h"
#include "tests/support/startup_state.h"

using namespace platform;

namespace {

// Takes left, top, right, bottom, while Rect is initialised as top, left, bottom, right, so the
// swap happens here once. Values are narrowed to 16 bits; callers must stay within -32768 to
// 32767.
Rect R(int left, int top, int right, int bottom) {
    return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}
// Takes the horizontal value first although Point stores the vertical one first, so P(6, 2) is six
// across and two down.
Point P(int h, int v) { return Point{int16_t(v), int16_t(h)}; }

// Rows of '#' (not white) and '.' (white) for the top-left w x h pixels.
std::string Mask(const Bitmap& bm, int w, int h) {
    std::string s;
    for (int y = 0; y < h; ++y) {
        // The test is for exact white, so a pixel in a grey background colour counts as '#' too.
        for (int x = 0; x < w; ++x) s += bm.At(x, y) == kWhitePixel ? '.' : '#';
        s += '\n';
    }
    return s;
}

// Ends each row with a newline just as Mask does. The number of rows and their length must match
// the h and w given to Mask, or the strings differ whatever was drawn.
std::string Rows(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows) s += std::string(r) + '\n';
    return s;
}

// Gives a test a 64 x 48 port that is already current. The port is a member, so it is built before
// SetUp runs and destroyed after TearDown.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_state::ResetToStartUpState();
        SetPort(&port);
    }
    // Deselects the port while it still exists; otherwise the current port would point at a
    // destroyed member once the fixture is gone.
    void TearDown() override { SetPort(nullptr); }
    // Returns a reference to the live bitmap. A test that wants to keep an image across a Fill or
    // further drawing has to copy it into a Bitmap first.
    const Bitmap& Pixels() const { return port.Pixels(); }

    // Something under the XOR tests: colours, patterns, text.
    void Background() {
        ForeColor(kRedColor);
        PenPat(SysPattern(3));
        PaintRect(R(0, 0, 40, 30));
        ForeColor(kBlueColor);
        PenPat(kBlackPat);
        PaintOval(R(10, 5, 60, 45));
        ForeColor(kBlackColor);
        MoveTo(5, 40);
        DrawString(PStr255("Back 12.5"));
    }

    RasterPort port{64, 48};
};

// ---- Lines and the pen -------------------------------------------------------

struct LineCase {
    const char* name;
    int penW, penH;
    Point from, to;
    std::string mask;  // 8 x 5
};

// The pen's top-left corner follows the line and its body extends right and down. With the 2 x 2
// pen from (0, 0) to (3, 2) the corner visits (0, 0), (1, 1), (2, 1) and (3, 2), so row 1 is
// covered from column 0 to 3 and row 2 from 1 to 4. A line includes both ends, hence a zero-length
// line still stamps one pen.
TEST_F(DrawingTest, LinesHangBelowRightOfThePen) {
    const LineCase cases[] = {
        {"shallow 1x1", 1, 1, P(0, 0), P(6, 2),
         Rows({"##......", "..###...", ".....##.", "........", "........"})},
        {"steep 1x1", 1, 1, P(1, 0), P(2, 4),
         Rows({".#......", ".#......", "..#.....", "..#.....", "..#....."})},
        {"2x2 pen", 2, 2, P(0, 0), P(3, 2),
         Rows({"##......", "####....", ".####...", "...##...", "........"})},
        {"zero length 1x1", 1, 1, P(3, 2), P(3, 2),
         Rows({"........", "........", "...#....", "........", "........"})},
        {"zero length 2x2", 2, 2, P(3, 2), P(3, 2),
         Rows({"........", "........", "...##...", "...##...", "........"})},
        {"3x1 pen horizontal", 3, 1, P(1, 1), P(3, 1),
         Rows({"........", ".#####..", "........", "........", "........"})},
    };
    for (const LineCase& c : cases) {
        Pixels();
        port.Pixels().Fill(kWhitePixel);
        PenSize(int16_t(c.penW), int16_t(c.penH));
        MoveTo(c.from.h, c.from.v);
        LineTo(c.to.h, c.to.v);
        EXPECT_EQ(Mask(Pixels(), 8, 5), c.mask) << c.name;
        EXPECT_EQ(GetPen().h, c.to.h) << c.name;
        // The same line drawn the other way covers the same pixels.
        port.Pixels().Fill(kWhitePixel);
        // The pen size is still the one set for this case. A rasteriser that rounded ties
        // according to direction would fail here on the shallow and steep lines.
        MoveTo(c.to.h, c.to.v);
        LineTo(c.from.h, c.from.v);
        EXPECT_EQ(Mask(Pixels(), 8, 5), c.mask) << c.name << " reversed";
    }
}

// Line moves relative to the pen: from (2, 1) it goes to (5, 1) and then to (5, 3). The corner
// pixel belongs to both lines, and in copy mode painting it twice changes nothing.
TEST_F(DrawingTest, RelativeLineAndPenState) {
    MoveTo(2, 1);
    Line(3, 0);
    Line(0, 2);
    EXPECT_EQ(Mask(Pixels(), 7, 4), Rows({".......", "..####.", ".....#.", ".....#."}));
    PenSize(3, 2);
    PenMode(kPatXor);
    PenPat(kGrayPat);
    // A copy taken before PenNormal, holding size 3 x 2, XOR mode and the grey pattern, so that
    // the reset and the restore can be told apart.
    PenState saved = GetPenState();
    PenNormal();
    EXPECT_EQ(GetPenState().pnSize.h, 1);
    EXPECT_EQ(GetPenState().pnMode, kPatCopy);
    EXPECT_EQ(GetPenState().pnPat, kBlackPat);
    EXPECT_EQ(GetPen().h, 5);  // PenNormal keeps the location
    SetPenState(saved);
    EXPECT_EQ(GetPenState().pnSize.h, 3);
    EXPECT_EQ(GetPenState().pnSize.v, 2);
    EXPECT_EQ(GetPenState().pnPat, kGrayPat);
}

// A pen with one side of zero has no area, so lines and frames, which are drawn with the pen's
// body, leave no ink. PaintRect fills an area and takes just pattern and mode from the pen, so the
// size does not matter to it.
TEST_F(DrawingTest, AZeroPenDrawsNoLineButStillPaints) {
    PenSize(0, 1);
    MoveTo(1, 1);
    LineTo(5, 1);
    FrameRect(R(0, 0, 4, 4));
    EXPECT_EQ(Mask(Pixels(), 6, 3), Rows({"......", "......", "......"}));
    PaintRect(R(0, 0, 2, 1));
    EXPECT_EQ(Mask(Pixels(), 6, 1), Rows({"##...."}));
}

// ---- Rectangles, ovals, polygons ---------------------------------------------

TEST_F(DrawingTest, RectanglesExcludeTheirRightAndBottomEdges) {
    PaintRect(R(1, 1, 4, 3));
    FrameRect(R(5, 0, 9, 4));
    EXPECT_EQ(Mask(Pixels(), 10, 5),
              Rows({".....####.", ".###.#..#.", ".###.#..#.", ".....####.", ".........."}));

    port.Pixels().Fill(kWhitePixel);
    PenSize(2, 2);
    // Sides two pixels thick inside a 6 x 5 rectangle leave a hole of columns 2 and 3 in row 2
    // alone.
    FrameRect(R(0, 0, 6, 5));
    FrameRect(R(7, 0, 10, 3));  // narrower than two pens: filled
    EXPECT_EQ(Mask(Pixels(), 10, 5),
              Rows({"######.###", "######.###", "##..##.###", "######....", "######...."}));

    port.Pixels().Fill(kWhitePixel);
    // Zero width and inverted sides both mean nothing to draw. The result is compared with a fresh
    // bitmap, which starts out white.
    PaintRect(R(3, 3, 3, 6));  // empty
    FrameRect(R(5, 5, 2, 2));  // inverted
    EXPECT_EQ(Mask(Pixels(), 8, 8), Mask(Bitmap(8, 8), 8, 8));
}

// Starts from a black 6 x 2 block with a white pattern and OR mode set, which would make an
// ordinary paint invisible. Erase still clears columns 1 and 2, and invert on row 0 turns columns
// 4 and 5 white and the untouched 6 and 7 black.
TEST_F(DrawingTest, EraseAndInvertIgnoreThePen) {
    PaintRect(R(0, 0, 6, 2));
    PenPat(kWhitePat);
    PenMode(kPatOr);
    EraseRect(R(1, 0, 3, 2));
    InvertRect(R(4, 0, 8, 1));
    EXPECT_EQ(Mask(Pixels(), 8, 2), Rows({"#..#..##", "#..###.."}));
}

TEST_F(DrawingTest, OvalsFrameAndPaint) {
    FrameOval(R(0, 0, 5, 5));  // the circle marker
    PaintOval(R(6, 0, 11, 5));
    EXPECT_EQ(Mask(Pixels(), 11, 5),
              Rows({".###...###.", "#...#.#####", "#...#.#####", "#...#.#####", ".###...###."}));
}

// Framing draws the sides between consecutive points and does not return to the first one. Here
// that gives the top side and the diagonal through (3, 3), but no left side, so (0, 3) stays
// white.
TEST_F(DrawingTest, FramePolyIsOpenAndPaintPolyIsClosed) {
    const Point tri[] = {P(0, 0), P(6, 0), P(0, 6)};
    FramePoly(tri, 3);
    EXPECT_EQ(Pixels().At(0, 3), kWhitePixel);  // no closing side
    EXPECT_NE(Pixels().At(3, 0), kWhitePixel);
    EXPECT_NE(Pixels().At(3, 3), kWhitePixel);
    EXPECT_EQ(GetPen().h, 0);  // the pen stays

    port.Pixels().Fill(kWhitePixel);
    // Too few points draw nothing: a single point has no side to frame, and two points enclose no
    // area to paint.
    const Point one[] = {P(3, 3)};
    FramePoly(one, 1);
    PaintPoly(tri, 2);
    EXPECT_EQ(Mask(Pixels(), 8, 8), Mask(Bitmap(8, 8), 8, 8));
}

// Polygon corners follow the same half-open rule as rectangles: corners at 2 and 7 paint columns 2
// to 6. Without that, a polygon and a rectangle with the same corners would differ by a pixel on
// the right and bottom.
TEST_F(DrawingTest, PaintPolyOfARectangleIsPaintRect) {
    const Point box[] = {P(2, 1), P(7, 1), P(7, 5), P(2, 5)};
    PaintPoly(box, 4);
    // Has to be a copy, since the Fill on the next line wipes the bitmap that Pixels() refers to.
    Bitmap poly = Pixels();
    port.Pixels().Fill(kWhitePixel);
    PaintRect(R(2, 1, 7, 5));
    EXPECT_EQ(Pixels(), poly);
}

TEST_F(DrawingTest, PaintPolyUsesTheEvenOddRule) {
    // A five-pointed star drawn in one stroke: its centre is covered twice.
    const Point star[] = {P(20, 2), P(32, 38), P(2, 15), P(38, 15), P(8, 38)};
    PaintPoly(star, 5);
    // A ray from the centre crosses an even number of sides, so the centre is outside by the
    // even-odd rule. The points of the star are enclosed once and are painted.
    EXPECT_EQ(Pixels().At(20, 22), kWhitePixel);  // centre
    EXPECT_NE(Pixels().At(20, 6), kWhitePixel);   // top point
    EXPECT_NE(Pixels().At(6, 16), kWhitePixel);   // left point
    EXPECT_EQ(Pixels().At(1, 1), kWhitePixel);
}

TEST_F(DrawingTest, TrianglesSharingASideCoverEachPixelOnce) {
    // Two triangles over a skewed quadrilateral, in XOR: a gap or an overlap
    // would leave a white pixel inside.
    const Point a[] = {P(1, 1), P(30, 4), P(9, 27)};
    // Shares the side from (30, 4) to (9, 27) with the first triangle. Pixels on that side must go
    // to exactly one of the two.
    const Point b[] = {P(30, 4), P(37, 33), P(9, 27)};
    PenMode(kPatXor);
    PaintPoly(a, 3);
    PaintPoly(b, 3);
    Bitmap both = Pixels();
    port.Pixels().Fill(kWhitePixel);
    // The reference quadrilateral is painted in copy mode, so it is solid black wherever it
    // reaches and shows the XOR image's gaps as well as its overlaps.
    PenMode(kPatCopy);
    const Point quad[] = {P(1, 1), P(30, 4), P(37, 33), P(9, 27)};
    PaintPoly(quad, 4);
    EXPECT_EQ(both, Pixels());
}

TEST_F(DrawingTest, AManySidedPolygonEqualsItsFanOfTriangles) {
    // The polygon goes through the general scan (more than 8 sides), the
    // triangles through the short one; both must place every side alike.
    std::vector<Point> gon;
    for (int i = 0; i < 16; ++i) {
        const double a = i * 3.14159265358979 / 8;
        // The conversion to int cuts towards zero, so the corners lie on whole pixels slightly
        // inside the ellipse. The first is (61, 24), and with radii 29 and 21 the shape stays
        // inside the 64 x 48 port.
        gon.push_back(P(32 + int(29 * std::cos(a)), 24 + int(21 * std::sin(a))));
    }
    PaintPoly(gon.data(), int(gon.size()));
    const Bitmap whole = Pixels();
    port.Pixels().Fill(kWhitePixel);
    PenMode(kPatXor);
    // Sixteen corners give 14 triangles, all starting at gon[0]. Each inner diagonal is a side of
    // two neighbours, so in XOR a pixel claimed by both turns white again and one claimed by
    // neither stays white.
    for (size_t i = 1; i + 1 < gon.size(); ++i) {
        const Point tri[] = {gon[0], gon[i], gon[i + 1]};
        PaintPoly(tri, 3);
    }
    EXPECT_EQ(Pixels(), whole);
}

// ---- Patterns and modes ------------------------------------------------------

TEST_F(DrawingTest, PatternsAreAnchoredToTheLocalOrigin) {
    const Pattern pat = SysPattern(3);
    // The pattern must stick to local coordinates, not to the bitmap, so that the image moves with
    // the origin. The negative origin checks that the phase also wraps properly below zero.
    for (Point origin : {P(0, 0), P(3, 5), P(-7, 2)}) {
        port.Pixels().Fill(kWhitePixel);
        SetOrigin(origin.h, origin.v);
        PenPat(pat);
        PaintRect(PortBounds());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int lx = x + origin.h, ly = y + origin.v;
                // Rows repeat every 8 lines and the leftmost column is the top bit. With origin
                // -7, pixel 0 is local -7, and -7 & 7 is 1, so bit 6 of the row is expected.
                const bool bit = (pat.pat[ly & 7] >> (7 - (lx & 7))) & 1;
                ASSERT_EQ(Pixels().At(x, y) != kWhitePixel, bit) << x << "," << y;
            }
    }
}

TEST_F(DrawingTest, OrAndBicTouchOnlyThePatternsOneBits) {
    // Columns 0 to 3 are one bits and columns 4 to 7 are zero bits, so pixels 0 and 7 stand for
    // the two kinds.
    const Pattern stripes{{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}};
    ForeColor(kBlueColor);
    PaintRect(R(0, 0, 8, 1));  // blue background row
    ForeColor(kRedColor);
    PenPat(stripes);
    PenMode(kPatOr);
    PaintRect(R(0, 0, 8, 1));
    const uint32_t red = PixelOf(StdColorRGB(kRedColor)), blue = PixelOf(StdColorRGB(kBlueColor));
    EXPECT_EQ(Pixels().At(0, 0), red);
    EXPECT_EQ(Pixels().At(7, 0), blue);

    // BIC paints the one bits in the background colour, white here, whatever the foreground is.
    // The zero bits leave the blue row alone.
    PenMode(kPatBic);
    PaintRect(R(0, 0, 8, 1));
    EXPECT_EQ(Pixels().At(0, 0), kWhitePixel);
    EXPECT_EQ(Pixels().At(7, 0), blue);

    PenMode(kPatCopy);  // copy paints the 0 bits white
    PaintRect(R(0, 0, 8, 1));
    EXPECT_EQ(Pixels().At(0, 0), red);
    EXPECT_EQ(Pixels().At(7, 0), kWhitePixel);
}

// XOR is its own inverse, so the same sequence drawn twice must cancel. This holds only if both
// passes touch the same pixels, which is why drawAll sets pen pattern, size, face and position
// again instead of relying on what the last pass left.
TEST_F(DrawingTest, XorDrawnTwiceRestoresEveryPixel) {
    Background();
    const Bitmap before = Pixels();
    const Point tri[] = {P(3, 3), P(50, 10), P(20, 44)};
    const Point line[] = {P(0, 47), P(20, 1), P(21, 1), P(63, 30)};
    auto drawAll = [&] {
        PenMode(kPatXor);
        PenPat(kGrayPat);
        PenSize(2, 2);
        MoveTo(2, 2);
        LineTo(60, 40);
        // A zero-length line, which inverts the 2 x 2 pen square at the end point once more.
        LineTo(60, 40);
        PenSize(1, 1);
        FramePoly(line, 4);  // shared vertices are inverted twice within one pass
        PenPat(SysPattern(21));
        PaintPoly(tri, 3);
        PaintRect(R(30, 20, 63, 47));
        PenPat(kBlackPat);
        FrameRect(R(25, 15, 45, 35));
        FrameOval(R(2, 2, 30, 20));
        InvertRect(R(0, 0, 10, 10));
        TextMode(kSrcXor);
        TextFace(kBold | kItalic);
        MoveTo(10, 25);
        DrawString(PStr255("x=123"));
        TextFace(kUnderline | kShadow);
        // Starts where the previous string left the pen, so the two passes also rely on the pen
        // moving by the same amount in both.
        DrawString(PStr255("gy"));
    };
    drawAll();
    // Without this check a drawAll that painted nothing would pass the comparison after the second
    // call.
    EXPECT_NE(Pixels(), before);
    drawAll();
    EXPECT_EQ(Pixels(), before);
}

TEST_F(DrawingTest, TheBackColourIsWhatEraseCopyAndBicPaint) {
    PaintRect(R(0, 0, 8, 2));
    RGBBackColor(RGBColor{0xCCCC, 0xCCCC, 0xCCCC});
    const uint32_t grey = 0xFFCCCCCCu;
    EraseRect(R(0, 0, 2, 2));
    // In row 0 the grey pattern has a one bit at column 2 and a zero bit at column 3, and so on
    // alternately. Copy therefore gives black then grey, and BIC over black gives grey then leaves
    // black.
    PenPat(kGrayPat);
    PaintRect(R(2, 0, 4, 1));  // copy: the 0 bits
    PenMode(kPatBic);
    PaintRect(R(4, 0, 6, 1));  // bic: the 1 bits
    EXPECT_EQ(Pixels().At(0, 0), grey);
    EXPECT_EQ(Pixels().At(2, 0), kBlackPixel);
    EXPECT_EQ(Pixels().At(3, 0), grey);
    EXPECT_EQ(Pixels().At(4, 0), grey);
    EXPECT_EQ(Pixels().At(5, 0), kBlackPixel);
    BackColor(kWhiteColor);
    EXPECT_EQ(GetBackColor().red, 0xFFFF);
}

TEST_F(DrawingTest, StandardColoursAndRgbForeColour) {
    ForeColor(kRedColor);
    EXPECT_EQ(GetForeColor().red, StdColorRGB(kRedColor).red);
    RGBForeColor(RGBColor{0x1234, 0xABCD, 0xFFFF});
    PaintRect(R(0, 0, 1, 1));
    // The 16-bit channels 0x1234, 0xABCD and 0xFFFF become the bytes 0x12, 0xAB and 0xFF in red,
    // green, blue order, below a top byte of 0xFF.
    EXPECT_EQ(Pixels().At(0, 0), 0xFF12ABFFu);
    const int32_t all[] = {kBlackColor, kWhiteColor, kRedColor,     kGreenColor,
                           kBlueColor,  kCyanColor,  kMagentaColor, kYellowColor};
    for (size_t i = 0; i < 8; ++i)
        for (size_t j = i + 1; j < 8; ++j)
            EXPECT_NE(PixelOf(StdColorRGB(all[i])), PixelOf(StdColorRGB(all[j])))
                << all[i] << " " << all[j];
}

TEST_F(DrawingTest, SystemPatternsAreDistinct) {
    const int16_t items[] = {1, 2, 3, 4, 20, 21, 22, 23, 26};
    std::vector<Pattern> all{kBlackPat, kWhitePat, kGrayPat, kLtGrayPat, kDkGrayPat};
    for (int16_t i : items) all.push_back(SysPattern(i));
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) EXPECT_FALSE(all[i] == all[j]) << i << " " << j;
    // The grid pattern dots every row and every column of a line.
    const Pattern grid = SysPattern(26);
    // Checks the rows by value and the columns by OR-ing one bit from each row. A one-pixel
    // horizontal or vertical line in this pattern therefore gets at least one dot in every 8
    // pixels, wherever it lies.
    for (int k = 0; k < 8; ++k) {
        EXPECT_NE(grid.pat[k], 0);
        int column = 0;
        for (uint8_t row : grid.pat) column |= (row >> (7 - k)) & 1;
        EXPECT_EQ(column, 1);
    }
}

// ---- Clipping, origin, scrolling ---------------------------------------------

TEST_F(DrawingTest, ClippingToRectanglesAndRegions) {
    ClipRect(R(2, 1, 5, 3));
    PaintRect(R(0, 0, 8, 4));
    EXPECT_EQ(Mask(Pixels(), 8, 4), Rows({"........", "..###...", "..###...", "........"}));

    port.Pixels().Fill(kWhitePixel);
    Region two = Region::FromRect(R(0, 0, 2, 2));
    // The line from (0, 0) to (7, 3) shows in columns 0 and 1 of the first rectangle and at (5, 2)
    // and (6, 3) of the second. Its end at (7, 3) is cut because the right edge is exclusive.
    two.Add(R(5, 2, 7, 4));
    SetClip(two);
    MoveTo(0, 0);
    LineTo(7, 3);
    EXPECT_EQ(Mask(Pixels(), 8, 4), Rows({"##......", "........", ".....#..", "......#."}));
    EXPECT_EQ(GetClip().Rects().size(), 2u);

    // The clip stays in local coordinates when the origin moves.
    port.Pixels().Fill(kWhitePixel);
    ClipRect(R(0, 0, 3, 1));
    // The bitmap's left column is now local -2, so the clip from 0 to 3 lands on pixel columns 2
    // to 4. The port bounds shift in the same way, to -2 and 62.
    SetOrigin(-2, 0);
    PaintRect(R(-10, 0, 10, 1));
    EXPECT_EQ(Mask(Pixels(), 8, 1), Rows({"..###..."}));
    EXPECT_EQ(PortBounds().left, -2);
    EXPECT_EQ(PortBounds().right, 62);
}

TEST_F(DrawingTest, ScrollRectMovesPixelsAndReturnsTheUncoveredArea) {
    PaintRect(R(0, 0, 2, 2));
    SetOrigin(10, 10);
    // The rectangle is in local coordinates, pixels (0, 0) to (10, 8) after the origin move.
    // Moving by 3 and 2 takes the block from the corner to columns 3 and 4, rows 2 and 3, and
    // pixels vacated by the move turn white.
    Region uncovered = ScrollRect(R(10, 10, 20, 18), 3, 2);
    EXPECT_EQ(Mask(Pixels(), 10, 8),
              Rows({"..........", "..........", "...##.....", "...##.....", "..........",
                    "..........", "..........", ".........."}));
    // The uncovered area is an L: a strip of two rows along the top and one of three columns down
    // the left. The point (13, 12) is the first that received moved pixels, and (20, 12) is
    // outside the rectangle altogether.
    EXPECT_EQ(uncovered.Rects().size(), 2u);
    EXPECT_TRUE(uncovered.Contains(P(10, 10)));
    EXPECT_TRUE(uncovered.Contains(P(19, 11)));
    EXPECT_TRUE(uncovered.Contains(P(12, 17)));
    EXPECT_FALSE(uncovered.Contains(P(13, 12)));
    EXPECT_FALSE(uncovered.Contains(P(20, 12)));
}

// Local equals global minus the port's global top-left plus the origin. For h, local 25 is 25 - 20
// + 100 = 105 in global terms, and for v, 31 - 30 + 50 = 51.
TEST_F(DrawingTest, GlobalAndLocalCoordinates) {
    port.SetGlobalTopLeft(P(100, 50));
    SetOrigin(20, 30);
    EXPECT_EQ(GlobalToLocal(P(100, 50)).h, 20);
    EXPECT_EQ(GlobalToLocal(P(100, 50)).v, 30);
    EXPECT_EQ(LocalToGlobal(P(25, 31)).h, 105);
    EXPECT_EQ(LocalToGlobal(P(25, 31)).v, 51);
}

// Spans such as 60000 or 64000 do not fit in 16 bits, so side lengths and slopes need wider
// arithmetic. A wrapped value would move the diagonal off (10, 10) or leave the far corner
// unpainted by the oval.
TEST_F(DrawingTest, FarOffCoordinatesAreClippedNotWrapped) {
    MoveTo(-30000, -30000);
    LineTo(30000, 30000);
    EXPECT_NE(Pixels().At(10, 10), kWhitePixel);
    EXPECT_EQ(Pixels().At(11, 10), kWhitePixel);
    const Point huge[] = {P(-32000, -32000), P(32000, -32000), P(-32000, 32000)};
    PaintPoly(huge, 3);
    PaintOval(R(-32000, -32000, 32000, 32000));
    EXPECT_NE(Pixels().At(63, 47), kWhitePixel);
    FrameRect(R(-32768, -32768, 32767, 32767));
}

// The picture being recorded is already reachable through the pointer from OpenPicture. Replaying
// it at that moment would append to the list being read, so the call adds nothing and just the
// rectangle is recorded.
TEST_F(DrawingTest, APictureDrawnIntoItselfIsIgnored) {
    Picture* pic = OpenPicture(R(0, 0, 10, 10));
    PaintRect(R(0, 0, 2, 2));
    DrawPicture(pic, R(0, 0, 10, 10));
    ClosePicture();
    EXPECT_EQ(pic->Items().size(), 1u);
    KillPicture(pic);
}

// ---- Text --------------------------------------------------------------------

TEST_F(DrawingTest, TextDrawsAtTheBaselineAndAdvancesThePen) {
    TextFont(4);
    TextSize(9);
    MoveTo(1, 8);
    DrawString(PStr255("1"));
    // The baseline v = 8 is the row just below the digit: its ink fills rows 1 to 7 and row 8
    // stays blank.
    EXPECT_EQ(Mask(Pixels(), 8, 9),
              Rows({"........", "...#....", "..##....", "...#....", "...#....", "...#....",
                    "...#....", "..###...", "........"}));
    EXPECT_EQ(GetPen().h, 1 + StringWidth(PStr255("1")));
    EXPECT_EQ(StringWidth(PStr255("12 = P7")), 7 * StringWidth(PStr255("1")));
    TextFace(kBold);
    EXPECT_EQ(StringWidth(PStr255("ab")), 2 * 7);

    port.Pixels().Fill(kWhitePixel);
    // Size zero is a valid state: the string has no width, leaves no ink and does not move the
    // pen.
    TextSize(0);  // nothing at all
    MoveTo(1, 8);
    DrawString(PStr255("1"));
    EXPECT_EQ(StringWidth(PStr255("1")), 0);
    EXPECT_EQ(GetPen().h, 1);
    EXPECT_EQ(Pixels(), Bitmap(64, 48));
}

TEST_F(DrawingTest, TextModesBicAndOr) {
    PaintRect(R(0, 0, 20, 10));
    TextSize(9);
    TextMode(kSrcBic);
    MoveTo(1, 8);
    DrawString(PStr255("1"));
    EXPECT_EQ(Pixels().At(3, 2), kWhitePixel);  // the stem cleared
    EXPECT_NE(Pixels().At(1, 2), kWhitePixel);  // the box round it stays
    TextMode(kSrcOr);
    ForeColor(kRedColor);
    MoveTo(1, 8);
    DrawString(PStr255("1"));
    EXPECT_EQ(Pixels().At(3, 2), PixelOf(StdColorRGB(kRedColor)));
}

// One ink pixel per character, three pixels apart.
class DotText : public TextRenderer {
public:
    // The style is ignored here and in the glyph's advance, so a width that varies with the face
    // in the test must have been added outside this renderer.
    FontMetrics Metrics(const TextStyle&) override { return FontMetrics{1, 0, 0}; }
    Glyph RenderGlyph(const TextStyle& style, uint8_t) override {
        // Counts real calls, which lets the test tell a cached glyph from one rendered again.
        ++rendered;
        lastFace = style.face;
        // The ink lies one row above the baseline and the advance is 3, so "ab" drawn at (0, 5)
        // marks columns 0 and 3 of row 4.
        return Glyph{0, -1, 1, 1, 3, {1}};
    }
    int rendered = 0;
    uint8_t lastFace = 0;
};

TEST_F(DrawingTest, GlyphsComeFromTheCurrentRendererAndAreCached) {
    DotText dots;
    SetTextRenderer(&dots);
    TextSize(9);
    EXPECT_EQ(StringWidth(PStr255("abab")), 12);
    // Four characters but two different ones, so two renderings. Drawing "ab" afterwards must
    // reuse them and leave the count at 2.
    EXPECT_EQ(dots.rendered, 2);
    MoveTo(0, 5);
    DrawString(PStr255("ab"));
    EXPECT_EQ(Mask(Pixels(), 6, 5), Rows({"......", "......", "......", "......", "#..#.."}));
    EXPECT_EQ(dots.rendered, 2);
    TextFace(kBold | kUnderline | kOutline);  // the port draws outline and underline
    EXPECT_EQ(StringWidth(PStr255("a")), 4);
    // The renderer is asked for bold alone. Its advance is still 3, so the width of 4 includes one
    // pixel added for the outline; shadow alone adds two, giving 5.
    EXPECT_EQ(dots.lastFace, kBold);
    TextFace(kShadow);
    EXPECT_EQ(StringWidth(PStr255("a")), 5);
    // The renderer is a local object, so it must be deselected before the test returns. The next
    // width is 12 and not 6, which shows that glyphs kept from the dots are not used for the
    // headless font.
    SetTextRenderer(nullptr);
    TextFace(0);
    EXPECT_EQ(StringWidth(PStr255("ab")), 12);
    EXPECT_EQ(StringWidth(PStr255("abc")), 18);  // the headless font again
}

TEST_F(DrawingTest, TextStateRoundTrip) {
    TextFont(4);
    TextSize(9);
    TextFace(kItalic);
    TextMode(kPatXor);
    TextState saved = GetTextState();
    SetTextState(TextState{});
    EXPECT_EQ(GetTextState().size, 12);
    SetTextState(saved);
    EXPECT_EQ(GetTextState(), saved);
}

// ---- Pictures ----------------------------------------------------------------

// A little of everything a view draws, with comments round it.
void DrawSample() {
    const int16_t width[2] = {12, 10};
    PicComment(130, 0, nullptr);
    PicComment(140, 0, nullptr);
    // The count is in bytes: two 16-bit values make 4.
    PicComment(182, 4, width);
    TextFont(4);
    TextSize(9);
    ForeColor(kMagentaColor);
    PenPat(kGrayPat);
    MoveTo(2, 3);
    LineTo(40, 30);
    ForeColor(kBlueColor);
    PenPat(SysPattern(22));
    const Point tri[] = {P(5, 5), P(50, 12), P(20, 40)};
    PaintPoly(tri, 3);
    PenPat(kBlackPat);
    ForeColor(kRedColor);
    PenSize(2, 2);
    FrameRect(R(1, 1, 60, 44));
    FrameOval(R(30, 20, 40, 30));
    PenSize(1, 1);
    FramePoly(tri, 3);
    ForeColor(kBlackColor);
    MoveTo(8, 20);
    DrawString(PStr255("P7 12.50"));
    PenMode(kPatXor);
    PaintRect(R(44, 4, 52, 10));
    PenMode(kPatCopy);
    PicComment(141, 0, nullptr);
    PicComment(131, 0, nullptr);
}

TEST_F(DrawingTest, APictureReplayedGivesTheSamePixelsAsDrawingDirectly) {
    DrawSample();
    const Bitmap direct = Pixels();

    // The second port starts with fresh state, as the first did, so DrawSample issues the same
    // drawing in both runs. Settings it does not touch, such as the clip and background, must
    // match for the pixels to agree.
    RasterPort other(64, 48);
    SetPort(&other);
    Picture* pic = OpenPicture(R(0, 0, 64, 48));
    DrawSample();
    ClosePicture();
    EXPECT_EQ(other.Pixels(), Bitmap(64, 48));  // recording draws nothing
    EXPECT_EQ(pic->Comments(), (std::vector<int16_t>{130, 140, 182, 141, 131}));
    // Items are kept in the order of the calls and comments are items too, so index 2 is the third
    // PicComment, the one with data.
    const Picture::Item& width = pic->Items()[2];
    ASSERT_EQ(width.count, 4u);
    // Joins two bytes with the low one first, so 12 is expected as 0x0C followed by 0x00.
    EXPECT_EQ(pic->BytesOf(width)[0] | pic->BytesOf(width)[1] << 8, 12);

    DrawPicture(pic, R(0, 0, 64, 48));
    EXPECT_EQ(other.Pixels(), direct);
    EXPECT_EQ(GetPenState().pnMode, kPatCopy);  // the port's state is kept
    KillPicture(pic);
}

TEST_F(DrawingTest, APictureKeepsItsCoordinatesWhenTheOriginMoves) {
    SetOrigin(100, 200);
    Picture* pic = OpenPicture(R(100, 200, 164, 248));
    // Coordinates are recorded in the system that held when the picture was opened. After this
    // move a call at (0, 0) is stored as (100, 200), and the clip's right side 30 as 130.
    SetOrigin(0, 0);  // now local 0,0 is where 100,200 was
    ClipRect(R(0, 0, 30, 48));
    PaintRect(R(0, 0, 64, 2));
    ClosePicture();
    const Picture::Item& item = pic->Items()[0];
    EXPECT_EQ(item.r.left, 100);
    EXPECT_EQ(item.r.top, 200);
    // A clip index of -1 stands for no clip, so it must be checked before it is used as an index.
    ASSERT_GE(pic->StateOf(item).clip, 0);
    EXPECT_EQ(pic->Clips()[size_t(pic->StateOf(item).clip)].Bounds().right, 130);

    DrawPicture(pic, R(0, 0, 64, 48));
    // The rectangle is 64 wide but was recorded under a clip of 30, so the replayed row has 30
    // painted pixels and then white.
    EXPECT_EQ(Mask(Pixels(), 64, 2).substr(0, 33), std::string(30, '#') + "...");
    KillPicture(pic);
}

TEST_F(DrawingTest, DrawPictureScalesCoordinatesPensAndText) {
    PicturePort recorder(R(0, 0, 10, 10));
    SetPort(&recorder);
    PaintRect(R(2, 2, 4, 4));
    MoveTo(6, 1);
    // A zero-length line stamps one pen, which makes the scaling of the pen itself visible.
    LineTo(6, 1);
    TextSize(9);
    MoveTo(0, 9);
    DrawString(PStr255("1"));
    SetPort(&port);

    // A 10 x 10 frame drawn into 20 x 20 doubles everything: the rectangle 2 to 4 becomes 4 to 8,
    // the pen 2 x 2, the text size 18 and its baseline 18. The expected port makes those calls
    // directly.
    DrawPicture(&recorder.Recorded(), R(0, 0, 20, 20));
    RasterPort expected(64, 48);
    SetPort(&expected);
    PaintRect(R(4, 4, 8, 8));
    PenSize(2, 2);
    MoveTo(12, 2);
    LineTo(12, 2);
    TextSize(18);
    MoveTo(0, 18);
    DrawString(PStr255("1"));
    EXPECT_EQ(port.Pixels(), expected.Pixels());

    // Shrunk, a pen keeps at least one pixel.
    SetPort(&port);
    port.Pixels().Fill(kWhitePixel);
    DrawPicture(&recorder.Recorded(), R(0, 0, 5, 5));
    // At half scale the dot at (6, 1) goes to (3, 0), and a one-pixel pen would shrink to half a
    // pixel and vanish without the minimum of one.
    EXPECT_NE(Pixels().At(3, 0), kWhitePixel);
}

TEST_F(DrawingTest, PicturePortRecordsOperationsWithTheirState) {
    PicturePort recorder(R(0, 0, 100, 100));
    SetPort(&recorder);
    ForeColor(kGreenColor);
    PenSize(2, 2);
    PenMode(kPatOr);
    PenPat(kGrayPat);
    MoveTo(1, 2);
    LineTo(3, 4);
    TextFace(kItalic);
    MoveTo(5, 6);
    DrawString(PStr255("AB"));
    const Picture& pic = recorder.Recorded();
    // Setters and MoveTo add no items of their own; their effect is stored as the state of the
    // next line or text. The two items have different states because the face changes between
    // them.
    ASSERT_EQ(pic.Items().size(), 2u);
    const Picture::Item& line = pic.Items()[0];
    EXPECT_EQ(line.op, Picture::Op::Line);
    EXPECT_EQ(line.From().h, 1);
    EXPECT_EQ(line.To().v, 4);
    EXPECT_EQ(pic.StateOf(line).pnMode, kPatOr);
    EXPECT_EQ(pic.StateOf(line).pnSize.h, 2);
    EXPECT_EQ(pic.StateOf(line).pnPat, kGrayPat);
    EXPECT_EQ(pic.StateOf(line).fore.green, StdColorRGB(kGreenColor).green);
    EXPECT_EQ(pic.StateOf(line).clip, -1);
    const Picture::Item& text = pic.Items()[1];
    EXPECT_EQ(text.op, Picture::Op::Text);
    // The recorded bytes are the characters without the length byte of the Pascal string, so count
    // is 2.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pic.BytesOf(text)), text.count), "AB");
    EXPECT_EQ(pic.StateOf(text).text.face, kItalic);
    EXPECT_EQ(pic.States().size(), 2u);
}

TEST_F(DrawingTest, PicturesNestWhenReplayedWhileRecording) {
    Picture* inner = OpenPicture(R(0, 0, 10, 10));
    PicComment(140, 0, nullptr);
    PaintRect(R(1, 1, 3, 3));
    ClosePicture();
    Picture* outer = OpenPicture(R(0, 0, 64, 48));
    PicComment(130, 0, nullptr);
    // Replaying into an open picture records the inner items again in the outer one's coordinates.
    // The inner 10 x 10 frame goes to a 20 x 20 one at (10, 10), so left 1 becomes 10 + 2 = 12 and
    // right 3 becomes 16. The inner comment passes through as an item, which puts the rectangle at
    // index 2.
    DrawPicture(inner, R(10, 10, 30, 30));
    PicComment(131, 0, nullptr);
    ClosePicture();
    EXPECT_EQ(outer->Comments(), (std::vector<int16_t>{130, 140, 131}));
    EXPECT_EQ(outer->Items()[2].r.left, 12);
    EXPECT_EQ(outer->Items()[2].r.right, 16);
    KillPicture(inner);
    KillPicture(outer);
}

TEST_F(DrawingTest, BitmapsDrawScaledAndRecord) {
    // The two pixels not set remain white. At double size each source pixel covers a 2 x 2 block,
    // so (3, 0) comes from a white one and shows the difference between transparent and copy.
    Bitmap src(2, 2);
    src.Set(0, 0, 0xFF00FF00u);
    src.Set(1, 1, 0xFF0000FFu);
    PaintRect(R(0, 0, 4, 4));
    Picture* pic = OpenPicture(R(0, 0, 64, 48));
    DrawBitmap(src, R(0, 0, 2, 2), R(0, 0, 4, 4), kTransparent);
    ClosePicture();
    DrawPicture(pic, R(0, 0, 64, 48));
    KillPicture(pic);
    EXPECT_EQ(Pixels().At(1, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixels().At(3, 3), 0xFF0000FFu);
    EXPECT_EQ(Pixels().At(3, 0), kBlackPixel);  // white source pixels leave it
    DrawBitmap(src, R(0, 0, 2, 2), R(0, 0, 4, 4), kSrcCopy);
    EXPECT_EQ(Pixels().At(3, 0), kWhitePixel);
}

TEST(DrawingPorts, NullPortKeepsStateAndDrawsNothing) {
    SetPort(nullptr);
    // With no port selected, GetPort still returns an object, a NullPort, so drawing calls need no
    // check for a missing port.
    NullPort* null = dynamic_cast<NullPort*>(GetPort());
    ASSERT_NE(null, nullptr);
    PenSize(3, 3);
    MoveTo(1, 1);
    LineTo(5, 5);
    DrawString(PStr255("abc"));
    EXPECT_EQ(GetPen().v, 5);
    EXPECT_TRUE(ScrollRect(R(0, 0, 10, 10), 1, 1).Empty());
    // The null port keeps its pen, so size and location are put back here to keep them from
    // showing up in later tests.
    PenNormal();
    MoveTo(0, 0);
}

TEST(DrawingRegions, SubtractAndOffset) {
    // A hole strictly inside the rectangle leaves four rectangles around it.
    Region r = Region::FromRect(R(0, 0, 10, 10)).Subtract(R(3, 3, 6, 6));
    EXPECT_EQ(r.Rects().size(), 4u);
    EXPECT_FALSE(r.Contains(P(4, 4)));
    EXPECT_TRUE(r.Contains(P(9, 9)));
    r.Offset(32760, 0);
    // The right side would be 10 + 32760 = 32770, beyond the 16-bit range, and is held at 32767
    // rather than wrapping to a negative value.
    EXPECT_EQ(r.Bounds().right, 32767);
    EXPECT_TRUE(Region::FromRect(R(5, 5, 5, 9)).Empty());
}

}  // namespace

// Text inside a one-rectangle clip is written directly; the same text under a
// clip of two rectangles covering the same pixels goes span by span. Both
// give the same pixels, in every text mode.
TEST(DrawingText, DirectGlyphsMatchTheSpans) {
    for (int16_t mode : {kSrcOr, kSrcXor, kSrcBic, kSrcCopy}) {
        RasterPort one(80, 30), two(80, 30);
        for (RasterPort* p : {&one, &two}) {
            SetPort(p);
            ForeColor(kRedColor);
            PaintRect(R(0, 0, 80, 12));
            ForeColor(kBlueColor);
            if (p == &two) {
                // Two halves meeting at row 15 cover the full 80 x 30 port, so they cut nothing
                // off and change just the path by which the text is painted.
                Region r = Region::FromRect(R(0, 0, 80, 15));
                r.Add(R(0, 15, 80, 30));
                SetClip(r);
            }
            TextFont(4);
            TextSize(9);
            TextMode(mode);
            // With baseline 14 a digit's seven rows are 7 to 13, and the red band ends after row
            // 11. The glyphs thus lie over both red and white, which makes the four modes give
            // different results.
            MoveTo(3, 14);
            DrawString(PStr255("Kelvo 12.50;-3"));
            MoveTo(70, 20);  // past the right edge: clipped
            DrawString(PStr255("xyz"));
        }
        SetPort(nullptr);
        EXPECT_TRUE(one.Pixels() == two.Pixels()) << "mode " << mode;
    }
}

namespace {

// A random frame: every shape and verb, every pen and text mode, patterns,
// pen sizes, faces and sizes (glyphs up to 63 pixels wide), colours, clips of
// one and of several rectangles, origin moves, and coordinates far off the
// port. The same seed draws the same frame. With fewStates the colours, modes
// and patterns come from short lists, so that states recur.
void DrawRandomFrame(uint32_t seed, int width, int height, bool fewStates = false) {
    std::mt19937 rng(seed);
    // Every pick advances the one generator, so adding, removing or reordering a pick changes the
    // rest of the frame for that seed. The distribution's algorithm is up to the standard library,
    // so a seed names the same frame within one build but not necessarily across libraries.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // About one value in ten may be far off the port; the others stay within 20 pixels of it, so
    // that shapes often cross an edge.
    auto coord = [&](int extent) {
        return pick(0, 9) == 0 ? pick(-32000, 32000) : pick(-20, extent + 20);
    };
    auto point = [&] { return P(coord(width), coord(height)); };
    // The order matters to the short lists below: even indices 0 and 2 are copy and XOR, and
    // indices 1 and 2 are OR and XOR.
    const int16_t modes[] = {kSrcCopy, kSrcOr, kSrcXor, kSrcBic, kPatCopy, kPatOr, kPatXor, kPatBic};
    const Pattern patterns[] = {kBlackPat, kWhitePat, kGrayPat, kLtGrayPat, SysPattern(3), SysPattern(21)};
    // Size 9 appears three times to make it the most frequent of the eight entries.
    const int16_t sizes[] = {9, 9, 9, 12, 18, 27, 36, 63};
    TextFont(int16_t(pick(0, 4)));
    // Short frames too, and frames mostly of text, so that what is drawn
    // first is not all painted over.
    const int ops = 20 + int(seed % 4) * 45;
    const bool textual = seed % 2 == 0;
    // Seeds with remainder 0, 1, 2 and 3 by 4 give 20, 65, 110 and 155 operations.
    for (int op = 0; op < ops; ++op) {
        if (fewStates) {
            const int32_t colours[] = {kBlackColor, kRedColor, kBlueColor};
            ForeColor(colours[pick(0, 2)]);
            PenMode(modes[pick(0, 1) * 2]);
            PenPat(patterns[pick(0, 1)]);
        } else {
            RGBForeColor(RGBColor{uint16_t(pick(0, 65535)), uint16_t(pick(0, 65535)), uint16_t(pick(0, 65535))});
            if (pick(0, 7) == 0)
                RGBBackColor(RGBColor{uint16_t(pick(0, 65535)), uint16_t(pick(0, 65535)), uint16_t(pick(0, 65535))});
            PenMode(modes[pick(0, 7)]);
            PenPat(patterns[pick(0, 5)]);
            PenSize(int16_t(pick(0, 4)), int16_t(pick(0, 4)));
        }
        // Frames with an even seed take the text branch 7 times in 10 before the ordinary choice
        // is made. That choice also reaches text for 7, 8 and 9, which gives about 79 percent text
        // there and 30 percent in the other frames.
        switch (textual && pick(0, 9) < 7 ? 9 : pick(0, 9)) {
            case 0: {
                const Point a = point(), b = point();
                MoveTo(a.h, a.v);
                LineTo(b.h, b.v);
                break;
            }
            case 1: {
                // Short lines, as a plan draws by the million.
                const Point a = P(pick(0, width), pick(0, height));
                MoveTo(a.h, a.v);
                LineTo(int16_t(a.h + pick(-4, 4)), int16_t(a.v + pick(-4, 4)));
                break;
            }
            case 2: {
                const Point a = point(), b = point();
                // Sorting the two corners prevents inverted rectangles; an empty one can still
                // occur when they share a coordinate.
                const Rect r{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
                switch (pick(0, 5)) {
                    case 0: FrameRect(r); break;
                    case 1: PaintRect(r); break;
                    case 2: EraseRect(r); break;
                    case 3: InvertRect(r); break;
                    case 4: FrameOval(r); break;
                    default: PaintOval(r); break;
                }
                break;
            }
            case 3:
            case 4: {
                // Twelve is also the upper limit of the count below, so the two must change
                // together. Counts above 8 reach the general polygon scan, and a count of 2 makes
                // PaintPoly draw nothing.
                Point pts[12];
                const int n = pick(0, 1) ? 3 : pick(2, 12);
                for (int i = 0; i < n; ++i) pts[i] = pick(0, 1) ? point() : P(pick(0, width), pick(0, height));
                if (pick(0, 1))
                    PaintPoly(pts, n);
                else
                    FramePoly(pts, n);
                break;
            }
            case 5:
                if (pick(0, 2) == 0) {
                    SetClip(Region::WideOpen());
                } else {
                    const Point a = point(), b = point();
                    Region clip = Region::FromRect(Rect{std::min(a.v, b.v), std::min(a.h, b.h),
                                                        std::max(a.v, b.v), std::max(a.h, b.h)});
                    if (pick(0, 1)) {
                        const Rect below{int16_t(height / 2 + 1), int16_t(pick(0, width)), int16_t(height + 5),
                                         int16_t(width + 5)};
                        // Cutting the lower part out before adding it back keeps the pieces from
                        // overlapping, and yields clips of several rectangles. That part starts
                        // just below the middle and runs 5 past the right and bottom edges.
                        clip = clip.Subtract(below);
                        clip.Add(below);
                    }
                    SetClip(clip);
                }
                break;
            case 6:
                SetOrigin(int16_t(pick(-7, 7)), int16_t(pick(-7, 7)));
                break;
            default: {
                if (fewStates) {
                    TextSize(sizes[pick(2, 3)]);
                    TextFace(uint8_t(pick(0, 1)));
                    TextMode(modes[pick(1, 2)]);
                } else {
                    TextSize(sizes[pick(0, 7)]);
                    TextFace(uint8_t(pick(0, 31)));
                    TextMode(modes[pick(0, 7)]);
                }
                // One length byte and up to 14 characters, so 15 of the 16 bytes are used at the
                // most.
                unsigned char text[16];
                text[0] = uint8_t(pick(1, 14));
                // Three in four characters are printable ASCII; the others may be any byte,
                // including control codes and values above 127.
                for (int i = 1; i <= text[0]; ++i) text[i] = uint8_t(pick(0, 3) ? pick(32, 126) : pick(0, 255));
                // Often right against the right edge, where four-pixel groups would run past it.
                MoveTo(int16_t(pick(0, 2) ? coord(width) : width - pick(1, 12)), int16_t(pick(-4, height + 30)));
                DrawString(text);
                break;
            }
        }
    }
}

}  // namespace

// The rasteriser's shortcuts (glyphs painted from their ink offsets, kept for
// the last bitmap width and worked out again for another) give the very
// pixels of the plain rasteriser.
TEST_F(DrawingTest, ShortcutsGiveThePixelsOfThePlainRaster) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const int width = 61 + int(seed % 7) * 6, height = 40 + int(seed % 3) * 9;
        // The third port is three pixels wider and is not compared. Drawing on it with the
        // shortcuts on makes kept ink offsets switch to another bitmap width and back for the next
        // seed.
        RasterPort fast(width, height), plain(width, height), other(width + 3, height);
        for (RasterPort* p : {&fast, &other, &plain}) {
            // The switch is global and read while drawing, so it must be set before the frame
            // starts and returned to true after the loop, or later tests would run the plain path.
            gRasterShortcuts = p != &plain;
            SetPort(p);
            DrawRandomFrame(seed, width, height);
        }
        gRasterShortcuts = true;
        SetPort(nullptr);
        EXPECT_TRUE(fast.Pixels() == plain.Pixels()) << "seed " << seed;
        RasterPort blank(width, height);
        // Two empty bitmaps would be equal as well, so the frame must have left some ink for the
        // comparison to mean anything.
        EXPECT_FALSE(fast.Pixels() == blank.Pixels()) << "seed " << seed;
    }
}

// Lines of a one-pixel pen inside a one-rectangle clip are written straight
// into the bitmap, between lines of thicker pens; they give the plain rasteriser's pixels for every mode,
// pattern, slope, clip and origin, long lines and short, near and far off
// the port.
TEST_F(DrawingTest, ThinLinesGiveThePixelsOfThePlainRaster) {
    const int16_t modes[] = {kSrcCopy, kSrcOr, kSrcXor, kSrcBic, kPatCopy, kPatOr, kPatXor, kPatBic};
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        const int width = 50 + int(seed % 5) * 7, height = 30 + int(seed % 4) * 5;
        RasterPort fast(width, height), plain(width, height);
        for (RasterPort* p : {&fast, &plain}) {
            gRasterShortcuts = p == &fast;
            SetPort(p);
            // The generator is made anew for each port from the same seed; one shared between the
            // ports would give them different operations.
            std::mt19937 rng(seed);
            auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
            auto coord = [&](int extent) {
                const int kind = pick(0, 9);
                // One value in ten may be far away, one in ten lies within 300 pixels of the port
                // and the rest within 3, so clipping is tried at several distances.
                return kind == 0 ? pick(-32000, 32000) : kind == 1 ? pick(-300, extent + 300) : pick(-3, extent + 3);
            };
            for (int op = 0; op < 300; ++op) {
                if (pick(0, 29) == 0) {
                    const Point a = P(coord(width), coord(height)), b = P(coord(width), coord(height));
                    SetClip(Region::FromRect(Rect{std::min(a.v, b.v), std::min(a.h, b.h),
                                                  std::max(a.v, b.v), std::max(a.h, b.h)}));
                } else if (pick(0, 29) == 0) {
                    SetClip(Region::WideOpen());
                } else if (pick(0, 9) == 0) {
                    // Because a clip stays in local coordinates, it would move across the bitmap
                    // with the new origin; the clip is opened again right after the move.
                    SetOrigin(int16_t(pick(-9, 9)), int16_t(pick(-9, 9)));
                    SetClip(Region::WideOpen());
                }
                RGBForeColor(RGBColor{uint16_t(pick(0, 65535)), uint16_t(pick(0, 65535)), uint16_t(pick(0, 65535))});
                if (pick(0, 9) == 0)
                    RGBBackColor(RGBColor{uint16_t(pick(0, 65535)), uint16_t(pick(0, 65535)), uint16_t(pick(0, 65535))});
                PenMode(modes[pick(0, 7)]);
                const int pat = pick(0, 5);
                // Half of the lines are solid black and the others use one of three patterns, so
                // both solid and patterned spans are compared.
                PenPat(pat < 3 ? kBlackPat : pat == 3 ? kGrayPat : pat == 4 ? kLtGrayPat : SysPattern(21));
                // Six in ten lines get the one-pixel pen. The others are mixed in between so that
                // the two ways of drawing follow each other on the same bitmap.
                if (pick(0, 9) < 6)
                    PenSize(1, 1);
                else
                    PenSize(int16_t(pick(1, 4)), int16_t(pick(1, 4)));
                const Point a = P(coord(width), coord(height));
                MoveTo(a.h, a.v);
                if (pick(0, 1))
                    LineTo(int16_t(a.h + pick(-5, 5)), int16_t(a.v + pick(-5, 5)));
                else
                    LineTo(int16_t(coord(width)), int16_t(coord(height)));
            }
        }
        gRasterShortcuts = true;
        SetPort(nullptr);
        EXPECT_TRUE(fast.Pixels() == plain.Pixels()) << "seed " << seed;
        RasterPort blank(width, height);
        EXPECT_FALSE(fast.Pixels() == blank.Pixels()) << "seed " << seed;
    }
}

// The raster port hands DrawString the width it walked while painting: the
// pen moves by the string's width wherever the text lands, in every face and
// mode, and to the last pixel of the 16-bit range.
TEST_F(DrawingTest, DrawStringMovesThePenByTheStringWidth) {
    // Hides the fixture's port of the same name within this test, so the case positions refer to a
    // 120 x 60 bitmap.
    RasterPort port(120, 60);
    SetPort(&port);
    struct Case {
        int16_t h, v;
        uint8_t face;
        int16_t mode;
        // Chooses an L-shaped clip whose two rectangles meet at row 25, five rows above the
        // baseline at 30, in place of the wide-open one.
        bool twoRects;
    } cases[] = {{5, 30, 0, kSrcOr, false},          {5, 30, kBold | kShadow, kSrcXor, false},
                 {100, 30, kUnderline, kSrcBic, false}, {-400, 30, 0, kSrcOr, false},
                 {-20, 30, kOutline, kSrcCopy, false},  {500, 30, 0, kSrcOr, false},
                 {5, -200, 0, kSrcOr, false},           {5, 30, kItalic, kSrcOr, true},
                 {32700, 30, 0, kSrcOr, false},         {-32768, 30, 0, kSrcOr, false}};
    for (const Case& c : cases) {
        SetClip(c.twoRects ? [] {
            Region r = Region::FromRect(R(0, 0, 120, 25));
            r.Add(R(0, 25, 60, 60));
            return r;
        }()
                           : Region::WideOpen());
        TextSize(12);
        TextFace(c.face);
        TextMode(c.mode);
        const PStr255 text("Kelvo 12.50 m");
        const int width = StringWidth(text);
        MoveTo(c.h, c.v);
        DrawString(text);
        // The sum is computed as int, so it cannot wrap before the clamp. A start at 32700 leaves
        // room for 67 pixels; a wider string must stop the pen at 32767. The starts off the port
        // show that clipped text still advances the pen in full.
        EXPECT_EQ(GetPen().h, std::clamp(c.h + width, -32768, 32767)) << c.h << " " << int(c.face);
    }
    // The local port is about to go out of scope, so it must not remain the current one.
    SetPort(nullptr);
}

// A banded drawing gives the pixels of drawing straight for any number of
// bands and threads: random frames of every shape, mode, pattern, face, clip
// and origin, XOR among them, with scrolls, bitmaps, pictures, nested guards
// and a look at the pixels in the middle of the frame.
TEST_F(DrawingTest, BandedDrawingGivesThePixelsOfDrawingStraight) {
    Bitmap stamp(7, 5, 0xFF336699u);
    // One white pixel inside the coloured stamp makes copy and OR treat the bitmap differently.
    stamp.Set(2, 2, kWhitePixel);
    struct Split {
        // The pairs include more bands than threads, and 60 bands, which exceeds the tallest
        // bitmap used here, 58 rows, so some splits are finer than one row per band.
        int threads, bands;
    } splits[] = {{1, 1}, {1, 3}, {2, 2}, {3, 7}, {4, 0}, {5, 48}, {8, 60}, {-1, 0}};
    // Seeds past 24: frames whose paints recur, taken up again by other shapes.
    for (uint32_t seed = 1; seed <= 32; ++seed) {
        const int width = 61 + int(seed % 7) * 6, height = 40 + int(seed % 3) * 9;
        auto frame = [&](RasterPort& port) {
            SetPort(&port);
            // The guard lasts until the lambda returns. The pen is read while it is still active,
            // and the bitmaps are compared after it has ended.
            const BandedDrawing banded;
            DrawRandomFrame(seed, width, height, seed > 24);
            if (seed % 3 == 0) {
                // A picture replayed into the port, a bitmap and a nested guard.
                Picture* pic = OpenPicture(R(0, 0, 30, 20));
                DrawRandomFrame(seed + 100, 30, 20);
                ClosePicture();
                // The 30 x 20 picture goes to a 45 x 30 area, a scale of 1.5, so its recorded
                // states, clips and text are replayed with rounding.
                DrawPicture(pic, R(5, 5, 50, 35));
                KillPicture(pic);
                // The 7 x 5 stamp is stretched to 21 x 14, three times across but 2.8 times down,
                // so source rows cover unequal numbers of lines that a band edge may split.
                DrawBitmap(stamp, R(0, 0, 7, 5), R(3, 4, 24, 19), seed % 2 ? kSrcCopy : kSrcOr);
                // Ends with this block while the outer guard goes on, so drawing after it still
                // belongs to the outer one.
                const BandedDrawing inner;
                DrawRandomFrame(seed + 200, width, height);
            }
            if (seed % 4 == 1) {
                // The pixels read, then scrolled, in the middle of the frame.
                EXPECT_EQ(port.Pixels().Width(), width);
                // Seeds choose shifts from -2 to 2 across and -3 to 3 down. A scroll reads pixels
                // that may belong to another band, so earlier drawing must be in place before it.
                ScrollRect(R(2, 3, width - 4, height - 2), int16_t(seed % 5) - 2, int16_t(seed % 7) - 3);
                DrawRandomFrame(seed + 300, width, height);
            }
            const Point pen = GetPen();
            return pen;
        };
        RasterPort straight(width, height);
        // Zero threads gives the straight drawing that serves as the reference for all the splits
        // of this seed.
        gDrawingThreads = 0;
        const Point pen = frame(straight);
        for (const Split& s : splits) {
            RasterPort banded(width, height);
            gDrawingThreads = s.threads;
            gDrawingBands = s.bands;
            const Point at = frame(banded);
            EXPECT_EQ(at.h, pen.h);
            EXPECT_EQ(at.v, pen.v);
            EXPECT_TRUE(banded.Pixels() == straight.Pixels())
                << "seed " << seed << ", " << s.threads << " threads, " << s.bands << " bands";
        }
        SetPort(nullptr);
        RasterPort blank(width, height);
        EXPECT_FALSE(straight.Pixels() == blank.Pixels()) << "seed " << seed;
    }
}
