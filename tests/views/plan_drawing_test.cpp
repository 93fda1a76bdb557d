/*
 * Draws small surveys and checks what comes out, mostly by reading back the items a PicturePort
 * recorded, each with the pen state it was drawn in, and twice by comparing the pixels of two
 * RasterPorts. The fixture builds a square survey with contours and makes its own port current; a
 * test that draws more than once sets up a new port for each drawing, so that counts start from
 * nothing. Switches, scales, selection and current port are globals, so a test sets them first,
 * then draws, then reads. Scale changes are followed by PlaceSheet before the drawing.
 */
#include "views/plan_drawing.h"

#include <algorithm>
#include <random>

#include "platform/drawing_glyphs.h"
#include "platform/headless/headless_events.h"
#include "terrain/contours.h"
#include "tests/views/view_fixture.h"

using namespace platform;
using namespace view_fixture;

namespace {

class PlanDrawingTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SquareSurvey();
        isoipse();
        // Cleared after the model is built, so that the click tests see just the areas invalidated
        // by the drawing itself.
        ShellRecorder().invalidated.clear();
        SetPort(&port);
    }

    // Index of the first item matching, or -1.
    int First(const std::function<bool(const Picture::Item&, const Picture::State&)>& f) const {
        // Items are kept in drawing order, so the indexes of two layers can be compared to tell
        // which was drawn first.
        const Picture& p = port.Recorded();
        for (size_t i = 0; i < p.Items().size(); ++i)
            if (f(p.Items()[i], p.StateOf(p.Items()[i]))) return int(i);
        return -1;
    }
    static bool Is(const Picture::State& s, int32_t colour) {
        return SameColour(s.fore, StdColorRGB(colour));
    }
    int CountOps(Picture::Op op) const { return int(ItemsOf(port.Recorded(), op).size()); }

    // Top, left, bottom, right: the port is 900 high and 700 wide, which matters for the click
    // positions further down.
    PicturePort port{Rect{0, 0, 900, 700}};
};

TEST_F(PlanDrawingTest, LayersComeInOrderInsideTheCommentBracket) {
    ASSERT_GT(NumTriangoli, 0);
    ASSERT_GT(NumCurve[0], 0);
    drawdisp(kPlanWindow);
    const std::vector<int16_t> comments = port.Recorded().Comments();
    // The slices below take three comments from the front and two from the back, so a shorter list
    // has to stop the test here.
    ASSERT_GE(comments.size(), 5u);
    EXPECT_EQ(std::vector<int16_t>(comments.begin(), comments.begin() + 3),
              (std::vector<int16_t>{130, 140, 182}));
    EXPECT_EQ(std::vector<int16_t>(comments.end() - 2, comments.end()),
              (std::vector<int16_t>{141, 131}));
    using Op = Picture::Op;
    const int triangles =
        First([](auto& i, auto&) { return i.op == Op::Poly && i.verb == kPaint; });
    const int frame = First([](auto& i, auto& s) { return i.op == Op::Rect && s.pnSize.h == 2; });
    const int edges =
        First([](auto& i, auto& s) { return i.op == Op::Line && Is(s, kMagentaColor); });
    // Grid lines are red too, but in the gray pattern; asking for the black one keeps them from
    // being taken for fixed lines.
    const int fixed = First([](auto& i, auto& s) {
        return i.op == Op::Line && Is(s, kRedColor) && s.pnSize.h == 1 && s.pnPat == kBlackPat;
    });
    const int contours = First([](auto& i, auto& s) {
        return i.op == Op::Poly && i.verb == kFrame && i.count != 4 && Is(s, kBlueColor);
    });
    const int points =
        First([](auto& i, auto& s) { return i.op == Op::Text && Is(s, kBlackColor); });
    const int end = First([](auto& i, auto&) { return i.op == Op::Comment && i.kind == 131; });
    // A layer that was not found has index -1 and would pass the comparisons below as the earliest
    // one, so presence is checked first.
    for (int i : {triangles, frame, edges, fixed, contours, points}) EXPECT_GE(i, 0);
    EXPECT_LT(triangles, frame);
    EXPECT_LT(frame, fixed);
    EXPECT_LT(fixed, edges);  // surface 1 fixed lines, then its edges
    EXPECT_LT(edges, contours);
    EXPECT_LT(contours, points);
    EXPECT_LT(points, end);
}

TEST_F(PlanDrawingTest, WithEverySwitchOffOnlyTheFrameRemains) {
    SetSwitches(0);
    drawdisp(kPlanWindow);
    const Picture& p = port.Recorded();
    int shapes = 0;
    for (const Picture::Item& i : p.Items()) {
        // The bracket's comments are written even with no layer on, and they are not shapes.
        if (i.op == Picture::Op::Comment) continue;
        ++shapes;
        EXPECT_EQ(i.op, Picture::Op::Rect);
        EXPECT_EQ(i.verb, kFrame);
        EXPECT_TRUE(Is(p.StateOf(i), kRedColor));
    }
    EXPECT_EQ(shapes, 1);

    // The grid adds its lines and the origin's coordinates.
    okgriglia = 1;
    // A second port keeps the grid's items apart from those of the bare drawing above.
    PicturePort grid(Rect{0, 0, 900, 700});
    SetPort(&grid);
    drawdisp(kPlanWindow);
    EXPECT_GT(ItemsOf(grid.Recorded(), Picture::Op::Line).size(), 4u);
    const auto texts = ItemsOf(grid.Recorded(), Picture::Op::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(TextOf(grid.Recorded(), *texts[0]), "x=0.00");
    EXPECT_EQ(TextOf(grid.Recorded(), *texts[1]), "y=0.00");
}

TEST_F(PlanDrawingTest, DrawingEndsWithTheNormalPen) {
    for (int16_t w : {1, 2, 3}) {
        // Window, pen size, mode, colour and face all start from values other than those expected
        // afterwards, so a drawing that merely left them alone would fail. The loop sets them
        // again for each window, since the drawing before has reset them.
        WindowCorrente = 7;
        PenSize(3, 3);
        PenMode(kPatXor);
        ForeColor(kCyanColor);
        TextFace(kBold);
        puntoSel = SelezioneT{.selected = 1, .kind = 2, .index = 1};  // an edge highlighted in XOR
        drawdisp(w);
        const PenState pen = GetPenState();
        EXPECT_EQ(pen.pnSize.h, 1);
        EXPECT_EQ(pen.pnSize.v, 1);
        EXPECT_EQ(pen.pnMode, kPatCopy);
        EXPECT_EQ(pen.pnPat, kBlackPat);
        EXPECT_TRUE(SameColour(GetForeColor(), StdColorRGB(kBlackColor)));
        EXPECT_EQ(GetTextState().face, 0);
        EXPECT_EQ(WindowCorrente, 1);
        EXPECT_EQ(OriginPuntoSel, 1);
    }
}

TEST_F(PlanDrawingTest, LineStylesFollowTheirKind) {
    // Each row gives the pen a kind of line must be drawn with. A colour of 0 means that the kind
    // leaves the colour alone, so the yellow set before the call is expected.
    struct Case {
        int16_t kind;
        Pattern pat;
        int32_t colour;  // 0: unchanged
        int16_t pen, mode;
        int thin;  // 1: a thin width comment before the line, 0: none
    } cases[] = {
        {1, kGrayPat, kMagentaColor, 1, kPatCopy, 1}, {2, kGrayPat, kCyanColor, 1, kPatCopy, 1},
        {6, kBlackPat, kRedColor, 1, kPatCopy, 1},    {7, kGrayPat, kGreenColor, 2, kPatOr, 0},
        {8, kGrayPat, kBlackColor, 2, kPatXor, 0},    {9, kBlackPat, kBlueColor, 1, kPatCopy, 1},
        {10, kBlackPat, 0, 1, kPatCopy, 1},           {11, kBlackPat, 0, 1, kPatCopy, 1},
        {12, kBlackPat, kBlackColor, 1, kPatBic, 0},
    };
    puntotBase a, b;
    a.x = 200, a.y = 10, b.x = 250, b.y = 80;
    a.z[0] = a.z[1] = b.z[0] = b.z[1] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PicturePort rec(Rect{0, 0, 900, 700});
        SetPort(&rec);
        CommBegin();
        // Yellow and a pen of 4 occur in no row of the table, so a kind that fails to set its own
        // pen shows up at once.
        ForeColor(kYellowColor);
        PenSize(4, 4);
        faisegmento(1, a, b, c.kind);
        CommEnd();
        const Picture& p = rec.Recorded();
        const auto lines = ItemsOf(p, Picture::Op::Line);
        ASSERT_EQ(lines.size(), 1u);
        const Picture::State& s = p.StateOf(*lines[0]);
        EXPECT_EQ(s.pnPat, c.pat);
        EXPECT_TRUE(SameColour(s.fore, StdColorRGB(c.colour ? c.colour : kYellowColor)));
        EXPECT_EQ(s.pnSize.h, c.pen);
        EXPECT_EQ(s.pnMode, c.mode);
        // CommBegin writes three comments and CommEnd two, which makes 5; a kind that asks for a
        // thin line adds one more.
        EXPECT_EQ(int(p.Comments().size()), 5 + c.thin);
        // Kinds 7, 8 and 12 draw in another mode, which must not leak into whatever is drawn next.
        EXPECT_EQ(GetPenState().pnMode, kPatCopy);
    }
    // A kind not in the table keeps the pen.
    PicturePort rec(Rect{0, 0, 900, 700});
    SetPort(&rec);
    PenSize(3, 3);
    ForeColor(kYellowColor);
    // There is no CommBegin on this port, so no comments come before the line and it is item 0.
    faisegmento(1, a, b, 4);
    const Picture::State& s = rec.Recorded().StateOf(rec.Recorded().Items()[0]);
    EXPECT_EQ(s.pnSize.h, 3);
    EXPECT_TRUE(SameColour(s.fore, StdColorRGB(kYellowColor)));
}

TEST_F(PlanDrawingTest, CommentsCarryTheLineWidths) {
    CommBegin();
    PenSizeLaser(1);
    PenSizeLaser(0);
    CommEnd();
    const auto comments = ItemsOf(port.Recorded(), Picture::Op::Comment);
    // Three opening comments, one for each PenSizeLaser call and two closing ones make 7. Indexes
    // 3 and 4 are therefore the two calls, and index 2 is the last comment of the opening.
    ASSERT_EQ(comments.size(), 7u);
    // The data is two 16-bit numbers, high byte first: bytes 0, 12, 0, 10 read as (12, 10). The
    // count is checked after the pointer is taken but before the bytes are read.
    auto width = [&](int i) {
        const uint8_t* d = port.Recorded().BytesOf(*comments[i]);
        EXPECT_EQ(comments[i]->count, 4u);
        return std::pair<int, int>((d[0] << 8) | d[1], (d[2] << 8) | d[3]);
    };
    EXPECT_EQ(comments[0]->count, 0u);
    EXPECT_EQ(width(2), std::make_pair(12, 10));
    EXPECT_EQ(width(3), std::make_pair(10, 10));
    EXPECT_EQ(width(4), std::make_pair(1, 10));
}

class PendingClickTest : public PlanDrawingTest {
protected:
    // Queues a mouse press and tells the shell recorder which window and local point it falls on.
    // Both positions get the same numbers, vertical first.
    void Click(int16_t v, int16_t h) {
        EventRecord e;
        e.what = mouseDown;
        e.where = Point16{v, h};
        headless::Events().Push(e);
        ShellRecorder().contentWindow = kPlanWindow;
        ShellRecorder().contentLocal = Point{v, h};
    }
    // Filled polygons are the triangles of the slow layer; contours and section lines are framed,
    // so they are not counted.
    int PaintedTriangles() const {
        int n = 0;
        for (auto* i : ItemsOf(port.Recorded(), Picture::Op::Poly)) n += i->verb == kPaint;
        return n;
    }
};

TEST_F(PendingClickTest, AClickOnAScrollBarSkipsTheSlowLayers) {
    Click(200, 610);  // right of the drawing area, on the scroll bar
    drawdisp(kPlanWindow);
    EXPECT_EQ(PaintedTriangles(), 0);
    EXPECT_GT(CountOps(Picture::Op::Text), 0);  // the other layers still drawn
    // With an empty list the loop below would check nothing and pass, so there must be at least
    // one entry.
    ASSERT_FALSE(ShellRecorder().invalidated.empty());
    for (int16_t w : ShellRecorder().invalidated) EXPECT_EQ(w, kPlanWindow);
    // The drawing looks at the click without taking it from the queue, so it is still there to be
    // handled afterwards.
    EXPECT_EQ(headless::Events().queue.size(), 1u);
}

TEST_F(PendingClickTest, AClickInsideTheDrawingAreaOrAnotherWindowChangesNothing) {
    Click(200, 300);
    drawdisp(kPlanWindow);
    // The square survey has two triangles, and both are filled.
    EXPECT_EQ(PaintedTriangles(), 2);
    EXPECT_TRUE(ShellRecorder().invalidated.empty());
}

TEST_F(PendingClickTest, PicturesAndPrintedPagesKeepEveryLayer) {
    // The two flags are tried one at a time: each is put back to 0 before the next is set, so
    // neither can hide a failure of the other.
    for (uint8_t* flag : {&okscrap, &okstampa}) {
        PicturePort pict(Rect{0, 0, 900, 700});
        SetPort(&pict);
        // The click is not consumed by the drawing, so the queue is emptied to start each round
        // with exactly one.
        headless::Events().Reset();
        ShellRecorder().invalidated.clear();
        Click(200, 610);
        *flag = 1;
        // The same click that cuts the drawing short on the screen must not count while a picture
        // or a page is being made.
        EXPECT_FALSE(TestEvent());
        drawdisp(kPlanWindow);
        *flag = 0;
        int painted = 0;
        for (auto* i : ItemsOf(pict.Recorded(), Picture::Op::Poly)) painted += i->verb == kPaint;
        EXPECT_EQ(painted, 2);
        EXPECT_TRUE(ShellRecorder().invalidated.empty());
    }
}

TEST_F(PlanDrawingTest, SectionsGetTheirLetterAndAnOpenLine) {
    SetSwitches(0);
    oklineasez = 1;
    // A single vertex gives a letter but no line. The second section has no vertices and gets
    // nothing, so the letters go by position in the table: A, then C.
    NumVerticiSez(Puntosez[0]) = 1;
    Puntosez[0][1] = {50, 50};
    NumVerticiSez(Puntosez[2]) = 3;
    Puntosez[2][1] = {50, 50};
    Puntosez[2][2] = {80, 60};
    Puntosez[2][3] = {90, 120};
    drawdisp(kPlanWindow);
    const Picture& p = port.Recorded();
    const auto texts = ItemsOf(p, Picture::Op::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(TextOf(p, *texts[0]), "A");
    EXPECT_EQ(TextOf(p, *texts[1]), "C");
    Point at{0, 0};
    // The drawing leaves WindowCorrente at 1, so this converts the point as the plan does.
    realtovid2(50, 50, 0, at);
    EXPECT_EQ(texts[0]->From().h, at.h - 9);
    EXPECT_EQ(texts[0]->From().v, at.v + 6);
    const auto polys = ItemsOf(p, Picture::Op::Poly);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0]->verb, kFrame);
    // Three points for three vertices: the line is not led back to its start, which would make
    // four.
    EXPECT_EQ(polys[0]->count, 3u);
    EXPECT_EQ(p.StateOf(*polys[0]).pnSize.h, 2);
}

TEST_F(PlanDrawingTest, MeasuringPolylineDrawsOneSegmentLessThanItsVertices) {
    SetSwitches(0);
    CalcWindow = 1;
    // One vertex must give no line and four must give three. The single vertex is the edge case,
    // where counting one segment too many would read past it.
    for (int n : {1, 4}) {
        PicturePort rec(Rect{0, 0, 900, 700});
        SetPort(&rec);
        RisCalc.numVertici = int16_t(n);
        for (int i = 1; i <= n; ++i) xspezz[i] = 20.0 * i, yspezz[i] = 30.0 + i;
        drawdisp(kPlanWindow);
        const auto lines = ItemsOf(rec.Recorded(), Picture::Op::Line);
        ASSERT_EQ(int(lines.size()), n - 1);
        for (auto* l : lines) EXPECT_TRUE(Is(rec.Recorded().StateOf(*l), kGreenColor));
    }
}

TEST_F(PlanDrawingTest, AClipboardPictureHasAFrameOnlyWithTheGrid) {
    SetSwitches(0);
    okscrap = 1;
    // On the screen the frame is there even with the grid off; in a clipboard picture it comes and
    // goes with the grid.
    for (uint8_t grid : {0, 1}) {
        okgriglia = grid;
        PicturePort rec(Rect{0, 0, 900, 700});
        SetPort(&rec);
        drawdisp(kPlanWindow);
        EXPECT_EQ(ItemsOf(rec.Recorded(), Picture::Op::Rect).size(), grid ? 1u : 0u);
    }
}

TEST_F(PlanDrawingTest, TheAxonometricViewHasNoPointsGridOrSections) {
    okisoipse = OKBezier = 0;
    // A section with a real line is put in so that its absence from the drawing proves something.
    NumVerticiSez(Puntosez[0]) = 2;
    Puntosez[0][1] = {50, 50};
    Puntosez[0][2] = {150, 50};
    scalavid[2] = scalavid[0];
    PlaceSheet(2);
    drawdisp(kAxonWindow);
    const Picture& p = port.Recorded();
    EXPECT_TRUE(ItemsOf(p, Picture::Op::Text).empty());
    int outline = 0, grid = 0;
    for (auto* l : ItemsOf(p, Picture::Op::Line)) {
        outline += Is(p.StateOf(*l), kGreenColor);
        // Red alone would also match fixed lines; the gray pattern picks out the grid.
        grid += Is(p.StateOf(*l), kRedColor) && p.StateOf(*l).pnPat == kGrayPat;
    }
    EXPECT_EQ(outline, 4);  // the model's boundary at the reference level
    EXPECT_EQ(grid, 0);
}

// The culled drawing gives the very pixels of the drawing that walks every
// table, on random surveys seen zoomed in.
TEST_F(PlanDrawingTest, CulledDrawingMatchesThePlainOne) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> c(0, 200), z(0, 60);
    for (int round = 0; round < 3; ++round) {
        survey_fixture::ResetAll();
        ResetViews(uint8_t(round % 2));
        SetSwitches(1);
        // The rounds differ in grid style and slope drawing, so more than one path through the
        // layers is compared.
        okGrigCroci = uint8_t(round == 1);
        RetiniPend = uint8_t(round);
        ColorCorrente = 1;
        for (int i = 0; i < 150; ++i)
            survey_fixture::AddPoint(c(rng), c(rng), float(z(rng)), float(z(rng)));
        // Labels moved off their points, some far: the cull must still find them.
        std::mt19937 offsets(round);
        // Round 0 keeps the labels where they were. Later, about one point in three gets offsets
        // from -400 to 400; the cast to int comes before the subtraction because the generator's
        // numbers are unsigned and would wrap.
        if (round > 0)
            for (int32_t i = 1; i <= numpunti; ++i)
                if (offsets() % 3 == 0)
                    for (int16_t& o : punto[i]->pos) o = int16_t(int(offsets() % 801) - 400);
        Triangoli();
        isoipse();
        VediSup[1] = 1;
        // The larger scale puts much of the survey outside the port, which gives the cull
        // something to leave out. PlaceSheet and DerivePlanQuantities follow to bring the derived
        // values up to date with it.
        scalavid[0] *= 6;
        PlaceSheet(0);
        DerivePlanQuantities();
        Point centre{0, 0};
        realtovid2(100, 100, 0, centre);
        // Half of 240 and half of 320 bring (100, 100) to the middle in round 0; the next rounds
        // shift the corner by 40 and 80, so other items meet the edges.
        pagecorner[0] = Point{int16_t(centre.v - 120 + 40 * round), int16_t(centre.h - 160)};
        RasterPort culled(320, 240), plain(320, 240);
        for (bool cull : {true, false}) {
            gViewCulling = cull;
            SetPort(cull ? &culled : &plain);
            myviewrect[kPlanWindow] = Rect{0, 0, 240, 320};
            drawdisplay(kPlanWindow);
        }
        // The flag is a global shared with the other tests, so it goes back on.
        gViewCulling = true;
        EXPECT_TRUE(culled.Pixels() == plain.Pixels()) << "round " << round;
        // The view is on the survey: something was drawn.
        RasterPort bare(320, 240);
        // Two blank pictures would be equal as well, so the plain one must differ from an
        // untouched port.
        EXPECT_FALSE(bare.Pixels() == plain.Pixels()) << "round " << round;
    }
}

// The text fast paths give the very pixels of the plain ones with every layer
// on, the whole survey in view and zoomed in so that labels cross the edges.
TEST_F(PlanDrawingTest, FastTextMatchesThePlainText) {
    std::mt19937 rng(12);
    // Heights go below zero here, so that labels with a minus sign are compared too.
    std::uniform_real_distribution<double> c(0, 200), z(-30, 60);
    for (int round = 0; round < 3; ++round) {
        survey_fixture::ResetAll();
        ResetViews(uint8_t(round % 2));
        SetSwitches(1);
        RetiniPend = uint8_t(round);
        ColorCorrente = 1;
        for (int i = 0; i < 150; ++i) {
            survey_fixture::AddPoint(c(rng), c(rng), float(z(rng)), float(z(rng)));
            punto[numpunti]->marker = int16_t(1 + i % 7);
        }
        Triangoli();
        isoipse();
        VediSup[0] = 1;
        VediSup[1] = uint8_t(round == 2);
        // The factors are 0.25, 1.5 and 3: the first shrinks the survey into view, the others
        // enlarge it until labels reach the edges.
        scalavid[0] *= round == 0 ? 0.25 : 1.5 * round;
        PlaceSheet(0);
        DerivePlanQuantities();
        Point centre{0, 0};
        realtovid2(100, 100, 0, centre);
        pagecorner[0] = Point{int16_t(centre.v - 120), int16_t(centre.h - 160)};
        RasterPort fast(320, 240), plain(320, 240);
        for (bool on : {true, false}) {
            gRasterShortcuts = on;
            SetPort(on ? &fast : &plain);
            myviewrect[kPlanWindow] = Rect{0, 0, 240, 320};
            drawdisplay(kPlanWindow);
        }
        gRasterShortcuts = true;
        EXPECT_TRUE(fast.Pixels() == plain.Pixels()) << "round " << round;
        // The labels are in the picture.
        RasterPort bare(320, 240);
        // The same view is drawn again without its labels. If it equalled the first picture, no
        // text had been visible and the comparison above would have shown nothing.
        OKNumTria = OKTestiPend = okgrafnum = okgrafcoord = okgrafz = okRiferimento = 0;
        SetPort(&bare);
        drawdisplay(kPlanWindow);
        EXPECT_FALSE(bare.Pixels() == fast.Pixels()) << "round " << round;
    }
}

}  // namespace

namespace {

TEST_F(PlanDrawingTest, PicturesLeaveOutTheSelectionHighlight) {
    SetSwitches(0);
    puntoSel = SelezioneT{.selected = 1, .count = 1, .index = 2};
    for (uint8_t scrap : {0, 1}) {
        okscrap = scrap;
        PicturePort rec(Rect{0, 0, 900, 700});
        SetPort(&rec);
        drawdisp(kPlanWindow);
        int xor_ = 0;
        // The highlight is a rectangle in XOR mode. The frame is a rectangle too, so the mode is
        // what tells them apart.
        for (const Picture::Item& i : rec.Recorded().Items())
            xor_ += i.op == Picture::Op::Rect && rec.Recorded().StateOf(i).pnMode == kPatXor;
        EXPECT_EQ(xor_, scrap ? 0 : 1);
    }
}

TEST_F(PlanDrawingTest, AGridFinerThanAPixelIsLeftOut) {
    SetSwitches(0);
    okgriglia = 1;
    for (uint8_t crosses : {0, 1}) {
        okGrigCroci = crosses;
        intgriglia = 0.001;  // 297,000 lines across the sheet
        // The first line and the number of lines are derived from the interval, so they are worked
        // out again for both axes after it changes.
        GridLines(xfoglio[0], xfinefoglio[0], intgriglia, xinigri, numgrix);
        GridLines(yfoglio[0], yfinefoglio[0], intgriglia, yinigri, numgriy);
        PicturePort rec(Rect{0, 0, 900, 700});
        SetPort(&rec);
        drawdisp(kPlanWindow);
        EXPECT_TRUE(ItemsOf(rec.Recorded(), Picture::Op::Line).empty());
        // Leaving out the grid must not end the drawing early: the frame still comes.
        EXPECT_EQ(ItemsOf(rec.Recorded(), Picture::Op::Rect).size(), 1u);  // the frame
    }
}

}  // namespace
