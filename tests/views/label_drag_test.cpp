/*
 * Checks picking and dragging the labels of survey points and contour lines on the plan. A press
 * is scripted on headless::Tracking, then SpostaTesto or AttaccaIsoTesti finds the label under a
 * world point and follows the mouse; TrascinaTesto is also called directly to look at the drag
 * alone. A point label keeps its place as a pixel offset in pos, vertical first, while a contour
 * label keeps dx and dy in world units. Drawing is checked by putting a recording port in place of
 * the plan window's port and reading back the text items in order.
 */
#include "views/label_drag.h"

#include "tests/views/pick_fixture.h"

namespace {

using namespace platform;
using pick_fixture::PickTest;
using pick_fixture::PixelOf;

class LabelDrag : public PickTest {
protected:
    // A press inside point n's label box, dragged by (dh, dv) pixels.
    void DragLabel(int32_t n, int16_t dh, int16_t dv, uint8_t drag = 1) {
        // pos[0] is the offset down and pos[1] the offset right from the point's pixel. The label
        // box extends right and up from there, so 5 right and 2 up lands inside it.
        const Point p = PixelOf(punto[n]->x, punto[n]->y);
        const int16_t h = int16_t(p.h + punto[n]->pos[1] + 5), v = int16_t(p.v + punto[n]->pos[0] - 2);
        auto& t = headless::Tracking();
        t.Reset();
        t.ScriptDrag({{v, h}, {int16_t(v + dv / 2), int16_t(h + dh / 2)}, {int16_t(v + dv), int16_t(h + dh)}});
        ASSERT_TRUE(SpostaTesto(PlanPosition(Point{v, h}), drag));
    }
};

TEST_F(LabelDrag, TheLabelBoxIsStrictTwentyLongAndSixHigh) {
    const puntotBase& pt = *punto[1];
    const double s = scalavid[0];
    // Pixel rows grow downwards while x grows upwards, hence the minus for pos[0]; columns and y
    // grow the same way, hence the plus for pos[1].
    const double up = pt.x - pt.pos[0] / s, along = pt.y + pt.pos[1] / s;
    // All four sides are excluded, unlike the pick box of a text element, which includes its left
    // and top.
    struct Case {
        const char* name;
        double du, da;
        bool in;
    } cases[] = {
        {"inside", AltezTesto / 2, LungTesto / 2, true},
        {"on the baseline", 0, LungTesto / 2, false},
        {"on the top", AltezTesto, LungTesto / 2, false},
        {"at the start", AltezTesto / 2, 0, false},
        {"at twenty pixels", AltezTesto / 2, LungTesto, false},
        {"just inside the far corner", AltezTesto * 0.99, LungTesto * 0.99, true},
    };
    for (uint8_t o : {0, 1}) {
        orientcorrente = o;
        for (const Case& c : cases) {
            puntotBase P;
            (o == 0 ? P.x : P.y) = up + c.du;
            (o == 0 ? P.y : P.x) = along + c.da;
            if (o == 1) {  // the same box with x and y exchanged
                (P.y) = pt.y - pt.pos[0] / s + c.du;
                (P.x) = pt.x + pt.pos[1] / s + c.da;
            }
            EXPECT_EQ(TrovaTesto(P, pt), c.in) << c.name << " orientation " << int(o);
        }
    }
}

TEST_F(LabelDrag, ADragAddsTheMouseDisplacementInBothOrientations) {
    for (uint8_t o : {0, 1}) {
        orientcorrente = o;
        DeriveSheet(true);
        // The offsets start from the default in each pass; otherwise the second orientation would
        // add to the first one's result and end at +20 instead of +10.
        punto[2]->pos[0] = PosDefT[0];
        punto[2]->pos[1] = PosDefT[1];
        DragLabel(2, 10, -5);
        EXPECT_EQ(punto[2]->pos[1], PosDefT[1] + 10) << int(o);
        EXPECT_EQ(punto[2]->pos[0], PosDefT[0] - 5) << int(o);
    }
    // Offsets saturate rather than wrap.
    orientcorrente = 0;
    DeriveSheet(true);
    punto[2]->pos[1] = 32760;
    punto[2]->pos[0] = 4;
    pagecorner[0].h = 32000;
    const Point p = PixelOf(punto[2]->x, punto[2]->y);
    (void)p;
    puntotBase& q = *punto[2];
    TrascinaTesto(q, PStr255("2"), kBlackColor, 1);  // no press held: nothing moves
    EXPECT_EQ(q.pos[1], 32760);
    // Positions are given as v, h, so this drags 20 pixels right: 32760 + 20 = 32780 is past the
    // 16-bit maximum and must stop at 32767. Wrapping would give -32756.
    headless::Tracking().ScriptDrag({{10, 10}, {10, 30}});
    TrascinaTesto(q, PStr255("2"), kBlackColor, 1);
    EXPECT_EQ(q.pos[1], 32767);
}

TEST_F(LabelDrag, OneDragIsABitClearThenXorPairsThenAnOrTextAtTheEnd) {
    PicturePort recorder(Rect{0, 0, 400, 600});
    // The shell now hands out the recorder for the plan window. The recorder is local to the test,
    // so the fixture's port is put back at the end to avoid leaving a dangling pointer.
    ShellRecorder().ports[kPlanWindow] = &recorder;
    DragLabel(3, 12, 7);
    const Picture& pic = recorder.Recorded();
    std::vector<const Picture::Item*> texts = view_fixture::ItemsOf(pic, Picture::Op::Text);
    // Four is the least a drag can give: the clearing text, one XOR pair and the final text.
    // Drawing in XOR twice at one place restores the pixels, so an odd count would leave a ghost
    // label behind.
    ASSERT_GE(texts.size(), 4u);
    auto mode = [&](const Picture::Item* i) { return pic.StateOf(*i).text.mode; };
    EXPECT_EQ(mode(texts.front()), kPatBic);
    EXPECT_EQ(mode(texts.back()), kPatOr);
    const size_t xors = texts.size() - 2;
    EXPECT_EQ(xors % 2, 0u);  // every XOR text is drawn twice
    for (size_t i = 1; i + 1 < texts.size(); ++i) EXPECT_EQ(mode(texts[i]), kPatXor);
    // The bit-clear text is where the label was, the last where it went.
    EXPECT_EQ(texts.back()->From().h - texts.front()->From().h, 12);
    EXPECT_EQ(texts.back()->From().v - texts.front()->From().v, 7);
    EXPECT_EQ(view_fixture::TextOf(pic, *texts.front()), "3");
    // The drag must not leave its XOR mode or a colour behind in the port, or later drawing would
    // pick them up.
    EXPECT_EQ(GetTextState().mode, kPatOr);
    EXPECT_TRUE(view_fixture::SameColour(GetForeColor(), RGBColor{0, 0, 0}));
    ShellRecorder().ports[kPlanWindow] = &port;
}

TEST_F(LabelDrag, AnOptionClickPutsTheLabelBackToTheDefault) {
    punto[1]->pos[0] = -20;
    punto[1]->pos[1] = 30;
    DragLabel(1, 0, 0, 0);
    EXPECT_EQ(punto[1]->pos[0], PosDefT[0]);
    EXPECT_EQ(punto[1]->pos[1], PosDefT[1]);
    // A quick click (the button already up) still takes the label from its old place.
    punto[1]->pos[0] = -20;
    punto[1]->pos[1] = 30;
    PicturePort recorder(Rect{0, 0, 400, 600});
    ShellRecorder().ports[kPlanWindow] = &recorder;
    headless::Tracking().Reset();
    TrascinaTesto(*punto[1], PStr255("1"), kBlackColor, 0);
    const Picture& pic = recorder.Recorded();
    const auto texts = view_fixture::ItemsOf(pic, Picture::Op::Text);
    // With no button held there is no XOR pair: only the clearing at the old offset and the
    // drawing at the default one.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(pic.StateOf(*texts[0]).text.mode, kPatBic);
    EXPECT_EQ(pic.StateOf(*texts[1]).text.mode, kPatOr);
    EXPECT_EQ(texts[0]->From().h - texts[1]->From().h, 30 - PosDefT[1]);
    ShellRecorder().ports[kPlanWindow] = &port;
}

TEST_F(LabelDrag, AContourLabelMovesInWorldMetresAfterHalfTheDoubleClickTime) {
    for (uint8_t o : {0, 1}) {
        orientcorrente = o;
        DeriveSheet(true);
        // Both offsets are cleared in each pass, since the checks below compare them with the
        // displacement of a single drag.
        ScrittaIso[0][0].dx = ScrittaIso[0][0].dy = 0;
        // World point (170, 20) is the first vertex of the fixture's contour line; the press is 3
        // pixels above and 5 right of it, on the label.
        const Point a = PixelOf(170, 20);
        const Point at{int16_t(a.v - 3), int16_t(a.h + 5)};
        auto& t = headless::Tracking();
        t.Reset();
        // Clears the recorded delays, so the single 15 expected below comes from this pass alone.
        headless::System().Reset();
        t.ScriptDrag({{at.v, at.h}, {at.v, at.h}, {at.v, int16_t(at.h + 10)}});  // held through the wait
        okgrafnum = 0;  // no point label in the way
        ASSERT_TRUE(AttaccaIsoTesti(PlanPosition(at), 1));
        EXPECT_EQ(headless::System().delays, std::vector<uint32_t>{15});
        const double s = scalavid[0];
        if (o == 0) {
            // A move to the right changes y in orientation 0 and x in orientation 1. Ten pixels at
            // 2.8346 a metre are about 3.53.
            EXPECT_FLOAT_EQ(ScrittaIso[0][0].dy, float(10 / s));
            EXPECT_FLOAT_EQ(ScrittaIso[0][0].dx, 0);
        } else {
            EXPECT_FLOAT_EQ(ScrittaIso[0][0].dx, float(10 / s));
        }
        // Released before the wait is over: a hit, and nothing moves.
        ScrittaIso[0][0].dx = ScrittaIso[0][0].dy = 0;
        t.Reset();
        t.mouse.down = true;
        t.Release(at.h, at.v);
        EXPECT_TRUE(AttaccaIsoTesti(PlanPosition(at), 1));
        EXPECT_EQ(ScrittaIso[0][0].dx, 0);
        EXPECT_EQ(ScrittaIso[0][0].dy, 0);
        // Option: a hit that changes nothing; hatching shown: no pick.
        EXPECT_TRUE(AttaccaIsoTesti(PlanPosition(at), 0));
        okretini = 1;
        EXPECT_FALSE(AttaccaIsoTesti(PlanPosition(at), 1));
        // Must be cleared again, or the pass for the second orientation would find no contour
        // label to pick.
        okretini = 0;
    }
}

}  // namespace
