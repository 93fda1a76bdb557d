/*
 * Checks how text and picture elements of the plan are found under a point and dragged with the
 * mouse. Elements are put into the ArrElemGraf table; GraphicElementAt then answers with a
 * one-based index, or 0 for no hit, while AttaccaGraf picks and moves in one call. The mouse is
 * scripted on headless::Tracking beforehand, because AttaccaGraf follows it while it runs. Pick
 * boxes are in sheet pixels, so pagecorner is subtracted to get window pixels before PlanPosition
 * turns them into world points.
 */
#include "views/graphic_picking.h"

#include "platform/pict.h"
#include "shell/windows.h"
#include "tests/views/pick_fixture.h"
#include "terrain/graphic_elements.h"
#include "views/selection.h"

namespace {

using namespace platform;
using pick_fixture::PickTest;
using pick_fixture::PixelOf;

class GraphicPicking : public PickTest {
protected:
    void SetUp() override {
        PickTest::SetUp();
        ASSERT_TRUE(AllocateGraphicElements(10));
        // Despite the name, 1 leaves picking on: the picture drag test sets 0 and expects no hit,
        // which is why TearDown sets 1 again.
        blockedGraphic = 1;
    }
    void TearDown() override {
        ClearGraphicElements();
        blockedGraphic = 1;
        PickTest::TearDown();
    }
    ElemGrafT& Picture(double x, double y, double w, double h) {
        // The handle must be in the free slot first: Memorizza keeps it, fills in the rest and
        // advances IndElemGraf, so the new element ends up at IndElemGraf - 1.
        ArrElemGraf[IndElemGraf]->pict.pict = NewPictureHandle(WritePixelPict(Bitmap(2, 2), 72, 72));
        Memorizza(kElemPict, x, y, w, h, 0, nullptr);
        return *ArrElemGraf[IndElemGraf - 1];
    }
    ElemGrafT& Text(double xs, double ys) {
        ElemGrafT& e = *ArrElemGraf[IndElemGraf++];
        e = ElemGrafT{};
        e.tipo = kElemTesto;
        e.testo.x = xs;
        e.testo.y = ys;
        e.testo.size = e.testo.altezza = 10;
        e.testo.larghezza = 30;
        e.testo.colore = 1;
        e.testo.testo[0] = 3;
        std::memcpy(e.testo.testo + 1, "abc", 3);
        return e;
    }
    // The world point under plan pixel (h, v) of the sheet (no scroll).
    static puntotBase At(int64_t h, int64_t v) {
        return PlanPosition(Point{int16_t(v - pagecorner[0].v), int16_t(h - pagecorner[0].h)});
    }
};

TEST_F(GraphicPicking, TextBoxRunsFrom70PercentAboveTo30Below) {
    ElemGrafT& t = Text(2, 3);
    const PixelBox b = TextPickBox(t);
    const double s = ScalaTesto;
    EXPECT_EQ(b.right - b.left, int64_t(std::trunc(0.5 + 30 * s)));
    // The parts above and below the baseline are rounded separately. At a scale of 0.5 they would
    // give 4 + 2 = 6 pixels, where rounding 10 * 0.5 at once gives 5.
    EXPECT_EQ(b.bottom - b.top, int64_t(std::trunc(0.5 + 7 * s)) + int64_t(std::trunc(0.5 + 3 * s)));
    struct Case {
        const char* name;
        int64_t h, v;
        bool hit;
    } cases[] = {
        {"inside", b.left + 1, b.top + 1, true},
        {"top-left corner", b.left, b.top, true},
        {"right edge", b.right, b.top + 1, false},
        {"bottom edge", b.left + 1, b.bottom, false},
        {"just above", b.left + 1, b.top - 1, false},
        {"just inside the far corner", b.right - 1, b.bottom - 1, true},
    };
    for (const Case& c : cases) EXPECT_EQ(GraphicElementAt(At(c.h, c.v)), c.hit ? 1 : 0) << c.name;
    // A hidden text is still picked.
    t.nascosto = 1;
    EXPECT_EQ(GraphicElementAt(At(b.left + 1, b.top + 1)), 1);
}

TEST_F(GraphicPicking, PicturesByTheirWorldRectangleTheOlderFirst) {
    for (uint8_t o : {0, 1}) {
        ClearGraphicElements();
        orientcorrente = o;
        DeriveSheet(true);
        Picture(100, 100, 40, 20);  // orientation 0: x 100..120, y 100..140
        Picture(110, 110, 40, 20);
        puntotBase p{};
        // Orientation 1 swaps the extents: the first picture then covers x 100..140, y 100..120,
        // so the probe points swap their coordinates too.
        p.x = o ? 130 : 115, p.y = o ? 115 : 130;
        EXPECT_EQ(GraphicElementAt(p), 1) << int(o);  // the overlap: the older
        p.x = 100, p.y = 100;
        EXPECT_EQ(GraphicElementAt(p), 1);            // bounds included
        p.x = o ? 145 : 125, p.y = o ? 125 : 145;
        EXPECT_EQ(GraphicElementAt(p), 2);
        p.x = 99.9;
        EXPECT_EQ(GraphicElementAt(p), 0);
    }
    orientcorrente = 0;
}

TEST_F(GraphicPicking, AQuickClickSelectsAndAHeldOneDragsThePicture) {
    ElemGrafT& e = Picture(200, 60, 40, 20);
    const Point a = PixelOf(210, 80);
    puntotBase P = PlanPosition(a);
    // Released before half the double-click time: a hit, nothing moves.
    auto& t = headless::Tracking();
    t.Reset();
    t.mouse.down = true;
    t.Release(a.h, a.v);
    int32_t element = 0;
    ASSERT_TRUE(AttaccaGraf(P, element));
    EXPECT_EQ(element, 1);
    EXPECT_EQ(+e.pict.x, 200);
    EXPECT_EQ(+e.pict.y, 60);
    // Held and dragged 20 pixels right, 10 down.
    t.Reset();
    // The repeated first position keeps the button held through the wait, so the last one counts
    // as a drag. Right on the screen is +y and down is -x: at 2.8346 pixels a metre, 20 right and
    // 10 down move the picture by about +7.06 in y and -3.53 in x.
    t.ScriptDrag({{a.v, a.h}, {a.v, a.h}, {int16_t(a.v + 10), int16_t(a.h + 20)}});
    element = 0;
    ASSERT_TRUE(AttaccaGraf(P, element));
    const double s = scalavid[0];
    EXPECT_NEAR(+e.pict.y, 60 + 20 / s, 1e-9);
    EXPECT_NEAR(+e.pict.x, 200 - 10 / s, 1e-9);
    // Picking switched off: nothing.
    blockedGraphic = 0;
    element = 0;
    EXPECT_FALSE(AttaccaGraf(P, element));
    EXPECT_EQ(element, 0);
}

TEST_F(GraphicPicking, ATextDragMovesItInSheetCentimetres) {
    ElemGrafT& e = Text(4, 5);
    const PixelBox b = TextPickBox(e);
    const Point a{int16_t(b.top + 2 - pagecorner[0].v), int16_t(b.left + 2 - pagecorner[0].h)};
    auto& t = headless::Tracking();
    t.Reset();
    t.ScriptDrag({{a.v, a.h}, {a.v, a.h}, {int16_t(a.v + 8), int16_t(a.h + 12)}});
    int32_t element = 0;
    ASSERT_TRUE(AttaccaGraf(PlanPosition(a), element));
    EXPECT_EQ(element, 1);
    // A text converts pixels with ScalaSktVid and a further division by 100, not with scalavid[0]
    // as a picture does.
    EXPECT_NEAR(+e.testo.y, 5 + 12 / ScalaSktVid / 100, 1e-9);
    EXPECT_NEAR(+e.testo.x, 4 - 8 / ScalaSktVid / 100, 1e-9);
}

}  // namespace
