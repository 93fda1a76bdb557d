/*
 * Draws pictures, texts and selection highlights into off-screen ports and checks the result. A
 * RasterPort is used where pixels matter, and a PicturePort where the recorded text operations are
 * easier to inspect. Tests append elements straight to ArrElemGraf and make their port current
 * with SetPort before drawing. Expected places are worked out with PictureBox or realtovid2, so
 * they follow the current view.
 */
#include "views/graphic_drawing.h"

#include "platform/pict.h"
#include "tests/views/view_fixture.h"
#include "terrain/graphic_elements.h"

namespace {

using namespace view_fixture;

// Pixels are 0xAARRGGBB, here fully opaque.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kYellow = 0xFFFFFF00u;

class GraphicDrawingTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(AllocateGraphicElements(10));
    }
    void TearDown() override {
        ClearGraphicElements();
        ViewTest::TearDown();
    }
    // A picture of four coloured quadrants over x 100..120, y 100..140.
    ElemGrafT& AddPicture(std::vector<unsigned char> bytes) {
        // The count doubles as the index of the next free slot. Nothing checks the limit here, so
        // a test must stay within the ten slots allocated in SetUp.
        ElemGrafT& e = *ArrElemGraf[IndElemGraf++];
        // Clears whatever an earlier element left in the slot, including the hidden flag.
        e = ElemGrafT{};
        e.tipo = kElemPict;
        e.pict.x = 100;
        e.pict.y = 100;
        e.pict.larghezza = 40;
        e.pict.altezza = 20;
        e.pict.pict = NewPictureHandle(std::move(bytes));
        return e;
    }
    // Left half red over blue, right half green over yellow: a mirrored, turned or shifted picture
    // puts a wrong colour in at least one quadrant.
    static std::vector<unsigned char> Quadrants() {
        Bitmap b(4, 2);
        for (int x = 0; x < 4; ++x) {
            b.Set(x, 0, x < 2 ? kRed : kGreen);
            b.Set(x, 1, x < 2 ? kBlue : kYellow);
        }
        return platform::WritePixelPict(b, 72, 72);
    }
    ElemGrafT& AddText(int16_t colour, const char* text) {
        ElemGrafT& e = *ArrElemGraf[IndElemGraf++];
        e = ElemGrafT{};
        e.tipo = kElemTesto;
        e.testo.x = 5;
        e.testo.y = 7;
        e.testo.size = 12;
        e.testo.colore = colour;
        // Stored as a length byte followed by the characters, without a terminator; the text must
        // fit the field.
        e.testo.testo[0] = uint8_t(std::strlen(text));
        std::memcpy(e.testo.testo + 1, text, std::strlen(text));
        return e;
    }
};

TEST_F(GraphicDrawingTest, PictureFillsItsWorldRectangleInBothOrientations) {
    for (uint8_t orient : {0, 1}) {
        ResetViews(orient);
        AddPicture(Quadrants());
        const PixelBox box = PictureBox(*ArrElemGraf[0]);
        // The width runs along the screen's horizontal whatever the orientation.
        EXPECT_NEAR(double(box.right - box.left) / double(box.bottom - box.top), 2, 0.05);
        RasterPort port(600, 900);
        SetPort(&port);
        DispGrafElem();
        // Takes a point as fractions of the box. Values of 0.2 and 0.8 fall well inside a
        // quadrant, so rounding at the edges cannot change the colour.
        auto at = [&](double fx, double fy) {
            return port.Pixels().At(int(box.left + fx * double(box.right - box.left)),
                                    int(box.top + fy * double(box.bottom - box.top)));
        };
        EXPECT_EQ(at(0.2, 0.2), kRed) << int(orient);
        EXPECT_EQ(at(0.8, 0.2), kGreen);
        EXPECT_EQ(at(0.2, 0.8), kBlue);
        EXPECT_EQ(at(0.8, 0.8), kYellow);
        EXPECT_EQ(port.Pixels().At(int(box.left) - 2, int(box.top) - 2), kWhitePixel);
        // Empties the table so that the next orientation's picture lands in slot 0 again, where
        // PictureBox looks for it.
        ClearGraphicElements();
    }
}

// Zoomed in so far that the picture's corners pass the 16-bit clamp: the part
// on screen is still the right part of the picture, not a squashed whole.
TEST_F(GraphicDrawingTest, ZoomedFarInTheVisiblePartIsNotSquashed) {
    Bitmap b(4, 2);
    // The lower row is blue, so a picture squashed into view would show blue at the bottom of the
    // port.
    for (int x = 0; x < 4; ++x) b.Set(x, 0, x < 2 ? kRed : kGreen), b.Set(x, 1, kBlue);
    RasterPort port(200, 100);
    SetPort(&port);
    // 4 x 2 pixels over 400,000 x 200,000: the port sees the middle top.
    const PixelBox d{-199'900, -50, 200'100, 199'950};
    DrawPictureImage(b, d);
    for (int x = 0; x < 200; ++x) {
        EXPECT_EQ(port.Pixels().At(x, 0), x < 100 ? kRed : kGreen) << x;
        EXPECT_EQ(port.Pixels().At(x, 99), x < 100 ? kRed : kGreen) << x;
    }
}

TEST_F(GraphicDrawingTest, UndecodablePictureDrawsTheGreyCross) {
    AddPicture({0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0x11, 0x01, 0x31});
    const PixelBox box = PictureBox(*ArrElemGraf[0]);
    RasterPort port(600, 900);
    SetPort(&port);
    DispGrafElem();
    const uint32_t grey = 0xFF808080u;
    EXPECT_EQ(port.Pixels().At(int(box.left), int(box.top)), grey);
    // The right and bottom edges lie outside the box, hence the minus one.
    EXPECT_EQ(port.Pixels().At(int(box.right - 1), int(box.bottom - 1)), grey);
    EXPECT_EQ(port.Pixels().At(int(box.left + box.right) / 2, int(box.top)), grey);
    // Straight above the centre, between the two diagonals, nothing may be drawn; this tells a
    // cross from a filled box.
    EXPECT_EQ(port.Pixels().At(int(box.left + box.right) / 2, int(box.top + box.bottom) / 2 - 10),
              kWhitePixel);
    // The bytes stay as they were.
    EXPECT_EQ(PictureBytes(ArrElemGraf[0]->pict.pict)->size(), 13u);
}

TEST_F(GraphicDrawingTest, TextsAtTheirSheetPlaceSizeAndColour) {
    // Colour numbers count from 1, so entry 1 of the array is colour 2. The numbers 0, 101 and -3
    // are expected to draw in black.
    ArrColori[1] = ColoreT{{3, 'R', 'e', 'd'}, {0xFFFF, 0, 0}, 2};
    AddText(2, "Red");
    AddText(0, "Zero");
    AddText(101, "Over");
    AddText(-3, "Neg");
    ElemGrafT& hidden = AddText(2, "Hidden");
    hidden.nascosto = 1;
    ElemGrafT& none = AddText(2, "Nosize");
    none.testo.size = 0;
    PicturePort rec(Rect{0, 0, 900, 600});
    SetPort(&rec);
    DispGrafElem();
    auto texts = ItemsOf(rec.Recorded(), Picture::Op::Text);
    // Six texts are added, but the hidden one and the one of size 0 are not drawn.
    ASSERT_EQ(texts.size(), 4u);
    Point anchor{0, 0};
    realtovid2(xfoglio[0] + 5 * ScalaDisDivCento, yfoglio[0] + 7 * ScalaDisDivCento, 0, anchor);
    const char* want[] = {"Red", "Zero", "Over", "Neg"};
    for (size_t i = 0; i < texts.size(); ++i) {
        const Picture::State& s = rec.Recorded().StateOf(*texts[i]);
        EXPECT_EQ(TextOf(rec.Recorded(), *texts[i]), want[i]);
        EXPECT_EQ(texts[i]->From().h, anchor.h);
        EXPECT_EQ(texts[i]->From().v, anchor.v);
        // The size follows the view's text scale and is rounded to the nearest whole number.
        EXPECT_EQ(s.text.size, int16_t(std::floor(12 * ScalaTesto + 0.5)));
        EXPECT_EQ(s.text.mode, kSrcOr);
        EXPECT_TRUE(SameColour(s.fore, i == 0 ? RGBColor{0xFFFF, 0, 0} : RGBColor{0, 0, 0})) << i;
    }
}

TEST_F(GraphicDrawingTest, SelectionHighlightCoversTheTextBoxOrThePictureAndUndoesItself) {
    RasterPort port(600, 900);
    SetPort(&port);
    ElemGrafT& t = AddText(1, "Well");
    t.testo.larghezza = 40;
    t.testo.altezza = 20;
    AddPicture(Quadrants());
    // A copy of the still blank port: the elements are in the table but not drawn, so each changed
    // pixel comes from the highlight.
    const Bitmap before = port.Pixels();
    Point anchor{0, 0};
    realtovid2(t.testo.x * ScalaDisDivCento, t.testo.y * ScalaDisDivCento, 0, anchor);
    const int w = int(std::trunc(0.5 + 40 * ScalaTesto));
    // The box stands 70% above the baseline and 30% below it: a height of 20 at scale 1 gives 14
    // above and 6 below.
    const int above = int(std::trunc(0.5 + 20 * ScalaTesto * 0.7));
    const int below = int(std::trunc(0.5 + 20 * ScalaTesto * 0.3));
    MarkGraphicElement(1);
    // Ink only inside the box, on its frame and inside it.
    int inside = 0, outside = 0, frame = 0;
    for (int y = 0; y < 900; ++y)
        for (int x = 0; x < 600; ++x) {
            if (port.Pixels().At(x, y) == before.At(x, y)) continue;
            const bool in = x >= anchor.h && x < anchor.h + w && y >= anchor.v - above && y < anchor.v + below;
            (in ? inside : outside) += 1;
            frame += in && (x == anchor.h || y == anchor.v - above);
        }
    EXPECT_EQ(outside, 0);
    // A lower bound of a third shows that the inside is patterned and not merely framed.
    EXPECT_GT(inside, w * (above + below) / 3);
    EXPECT_GT(frame, 0);
    // Marking twice must restore each pixel, so the highlight can be removed without redrawing the
    // plan.
    MarkGraphicElement(1);
    EXPECT_TRUE(port.Pixels() == before);
    MarkGraphicElement(2);
    const PixelBox box = PictureBox(*ArrElemGraf[1]);
    int inked = 0;
    for (int64_t y = box.top; y < box.bottom; ++y)
        for (int64_t x = box.left; x < box.right; ++x) inked += port.Pixels().At(int(x), int(y)) != kWhitePixel;
    // The pattern inks exactly every other pixel, so twice the inked count equals the area of the
    // box.
    EXPECT_EQ(inked * 2, int((box.right - box.left) * (box.bottom - box.top)));  // the grey pattern
    MarkGraphicElement(2);
    EXPECT_TRUE(port.Pixels() == before);
    // With two elements in the table, 3 lies past the end and 0 before the start; both must leave
    // the port untouched.
    MarkGraphicElement(3);  // no such element
    MarkGraphicElement(0);
    EXPECT_TRUE(port.Pixels() == before);
}

}  // namespace
