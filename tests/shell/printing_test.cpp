/*
 * Tests the printing commands against a headless store that keeps each document's pages as
 * recorded pictures. The dialogs put the page format and print settings into globals, and DoPrint
 * reads those, divides the sheet or the text into pages and hands the pages to the store. The
 * tests then read back page counts, frame positions and text items. Printing works on the same
 * globals as the screen view, so several tests compare a snapshot of them from before and after.
 * Answers and errors have to be set in the store before the command that meets them.
 */
#include "shell/printing.h"

#include "platform/headless/headless_events.h"
#include "platform/headless/headless_system.h"
#include "platform/printing.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "tests/views/view_fixture.h"
#include "terrain/view_state.h"

namespace {

using namespace view_fixture;

// Letter paper with half-inch margins: a printable page of 540 x 720 points.
platform::PageFormat LetterPage() {
    platform::PageFormat f;
    f.paperWidth = 612, f.paperHeight = 792;
    // The printable area is really 540.4 by 720.9 points; the page steps of 540 and 720 expected
    // below show that the fractions are dropped.
    f.left = 36, f.top = 36, f.right = 576.4, f.bottom = 756.9;
    return f;
}

class PrintingTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SquareSurvey();
        Store().defaultFormat = LetterPage();
    }
    static platform::HeadlessPrinting& Store() { return platform::HeadlessPrintingStore(); }
    // The sheet frame of each printed page: the red 2-point rectangle.
    static std::vector<Rect> FramesOfPages() {
        std::vector<Rect> frames;
        for (const auto& page : Store().documents.at(0).pages) {
            Rect found{1, 1, 1, 1};
            for (const Picture::Item* i : ItemsOf(*page, Picture::Op::Rect))
                if (i->verb == kFrame && page->StateOf(*i).pnSize.h == 2) found = i->r;
            frames.push_back(found);
        }
        return frames;
    }
};

// A snapshot of the view globals, taken by the constructor. The values are all widened to double
// so that one vector comparison covers them. A global that is not listed here can change during
// printing without any test noticing, so new view state has to be added.
struct ViewState {
    ViewState() {
        for (int k = 0; k < 3; ++k) {
            v.push_back(scalavid[k]);
            v.push_back(double(origleft[k])), v.push_back(double(origtop[k]));
            v.push_back(largpunti[k]), v.push_back(altpunti[k]);
            v.push_back(larggriglia[k]), v.push_back(altgriglia[k]);
            v.push_back(rectgriglia[k].top), v.push_back(rectgriglia[k].left);
            v.push_back(rectgriglia[k].right), v.push_back(rectgriglia[k].bottom);
        }
        for (int16_t g : grsez) v.push_back(g);
        for (double d : {ScalaSktVid, ScalaTesto, intcerca}) v.push_back(d);
        v.push_back(okstampa);
    }
    std::vector<double> v;
};

TEST(PageTilesTest, RowsAndColumnsAreTheQuotientRoundedUp) {
    struct Case {
        int32_t w, h, pw, ph, rows, columns;
    } cases[] = {
        {595, 842, 540, 720, 2, 2},  // A4 at 1:1 on a letter page
        {540, 720, 540, 720, 1, 1},  // a whole number of pages gets no blank one
        {1080, 721, 540, 720, 2, 2},
        {100, 100, 540, 720, 1, 1},
        {0, 0, 540, 720, 1, 1},  // an empty sheet still prints a page
        {2000, 300, 540, 720, 1, 4},
        {595, 842, 0, 720, 0, 0},  // no page, nothing to tile
    };
    for (const Case& c : cases) {
        // Rows come from the heights and columns from the widths: 721 over 720 needs 2 rows, and
        // 2000 over 540 is 3.7, so 4 columns.
        const PageTiles t = TilesOf(c.w, c.h, c.pw, c.ph);
        EXPECT_EQ(t.rows, c.rows) << c.w << "x" << c.h;
        EXPECT_EQ(t.columns, c.columns) << c.w << "x" << c.h;
    }
}

TEST_F(PrintingTest, PlanPrintsColumnByColumnAndPutsTheViewBack) {
    scalavid[0] *= 3;  // zoomed in on screen: the print is at the drawing scale all the same
    // The sheet's place and the derived sizes follow from the scale, so they are brought up to
    // date before the snapshot is taken.
    PlaceSheet(0);
    DerivePlanQuantities();
    const ViewState before;
    EXPECT_EQ(DoPrint(kPlanWindow), platform::kPrintOk);
    ASSERT_EQ(Store().documents.size(), 1u);
    EXPECT_TRUE(Store().documents[0].ended);
    const std::vector<Rect> frames = FramesOfPages();
    ASSERT_EQ(frames.size(), 4u);
    // The left column from the top down, then the right one.
    const int16_t tops[] = {0, -720, 0, -720}, lefts[] = {0, 0, -540, -540};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frames[i].top, tops[i]) << i;
        EXPECT_EQ(frames[i].left, lefts[i]) << i;
        EXPECT_EQ(frames[i].bottom - frames[i].top, 842) << i;
        EXPECT_EQ(frames[i].right - frames[i].left, 595) << i;
    }
    EXPECT_EQ(ViewState().v, before.v);
}

// The status line counts the pages of the range; Command-period between
// two pages drops the job, and the view is put back all the same.
TEST_F(PrintingTest, StatusLineCountsThePagesAndCommandPeriodStopsTheJob) {
    Store().printFirst = 2, Store().printLast = 4;
    // The range set in the store reaches the print settings only through the confirmed dialog.
    ASSERT_EQ(DoPrintSetup(), platform::kPrintOk);
    ShellRecorder().statusTexts.clear();
    EXPECT_EQ(DoPrint(kPlanWindow), platform::kPrintOk);
    const std::vector<std::string> shown(ShellRecorder().statusTexts.begin(), ShellRecorder().statusTexts.end());
    // The count runs within the range, not over the sheet: pages 2 to 4 show as 1 to 3. The empty
    // text at the end clears the line.
    const std::vector<std::string> want = {"Printing page 1 of 3", "Printing page 2 of 3", "Printing page 3 of 3", ""};
    EXPECT_EQ(shown, want);
    EXPECT_EQ(Store().documents.at(0).pages.size(), 3u);

    const ViewState before;
    auto& sys = platform::headless::System();
    auto& ev = platform::headless::Events();
    ev.Reset();
    sys.tickStep = 100;
    // The key is already waiting when the job starts, and yet one page is completed, because the
    // queue is first looked at after a page.
    ev.Push(platform::EventRecord{platform::keyDown, '.', 0, {}, platform::cmdKey});
    EXPECT_EQ(DoPrint(kPlanWindow), platform::kPrintCancelled);
    sys.tickStep = 1;
    // The finished job above is document 0, so the dropped one is document 1. It is kept in the
    // store, marked as aborted and never ended.
    const auto& dropped = Store().documents.at(1);
    EXPECT_TRUE(dropped.aborted);
    EXPECT_FALSE(dropped.ended);
    EXPECT_EQ(dropped.pages.size(), 1u);  // the first page was done when the key came
    EXPECT_EQ(ViewState().v, before.v);
}

// Tile 2 is the lower half of the left column and tile 3 the top of the right one, so the range
// crosses from one column to the next.
TEST_F(PrintingTest, APageRangePrintsOnlyThoseTilesInTheirOrder) {
    Store().printFirst = 2, Store().printLast = 3;
    ASSERT_EQ(DoPrintSetup(), platform::kPrintOk);
    EXPECT_EQ(DoPrint(kPlanWindow), platform::kPrintOk);
    const std::vector<Rect> frames = FramesOfPages();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].top, -720);
    EXPECT_EQ(frames[0].left, 0);
    EXPECT_EQ(frames[1].top, 0);
    EXPECT_EQ(frames[1].left, -540);
}

TEST_F(PrintingTest, SurveyFarFromTheOriginPrintsOnItsSheet) {
    // A northing of 5,000,000 m at 1:1000 puts the sheet 14 million points
    // from the world origin: past any 16-bit or 32-bit page origin.
    for (int32_t i = 1; i <= numpunti; ++i) punto[i]->x += 5000000, punto[i]->y += 500000;
    xfoglio[0] = 5000000, yfoglio[0] = 500000;
    DeriveSheet(true);
    EXPECT_EQ(DoPrint(kPlanWindow), platform::kPrintOk);
    // The 283 points are 100 mm, which is 100 m at 1:1000. The limits of 250 and 320 leave room
    // for the label's distance from its point.
    const auto& page = *Store().documents.at(0).pages.at(0);
    // Point 1, 100 m from the sheet's corner, is labelled 283 points in on page 1.
    bool seen = false;
    for (const Picture::Item* i : ItemsOf(page, Picture::Op::Text))
        if (TextOf(page, *i).rfind("1 (5000100.00;", 0) == 0) seen = seen || (i->From().h > 250 && i->From().h < 320);
    EXPECT_TRUE(seen);
}

TEST_F(PrintingTest, SectionSheetIsTiledOverThePlanSheetTurned) {
    EXPECT_EQ(DoPrint(kSectionWindow), platform::kPrintOk);
    // 842 x 595 points on 540 x 720: two columns, one row.
    EXPECT_EQ(Store().documents.at(0).pages.size(), 2u);
}

TEST_F(PrintingTest, DialogsKeepOnlyWhatWasConfirmed) {
    Store().pageSetupAnswer = platform::kPrintCancelled;
    EXPECT_EQ(DoPageSetupDialog(), platform::kPrintCancelled);
    // A cancelled dialog still leaves a page format behind: the default one, recognised by its
    // right edge.
    ASSERT_TRUE(hPageFormat.has_value());
    EXPECT_EQ(hPageFormat->right, LetterPage().right);

    Store().pageSetupAnswer = platform::kPrintOk;
    Store().pageSetupChoice = LetterPage();
    Store().pageSetupChoice.landscape = true;
    EXPECT_EQ(DoPageSetupDialog(), platform::kPrintOk);
    EXPECT_TRUE(hPageFormat->landscape);

    Store().printAnswer = platform::kPrintCancelled;
    Store().printFirst = 5;
    EXPECT_EQ(DoPrintSetup(), platform::kPrintCancelled);
    // The dialog was left at page 5 but cancelled, so the settings still start at page 1.
    EXPECT_EQ(hPrintSettings->firstPage, 1);
    EXPECT_TRUE(Store().documents.empty());
}

TEST_F(PrintingTest, FailedDocumentPrintsNothingAndSaysSo) {
    // The document fails as it begins, before any page, and the view must be put back on this path
    // too.
    Store().beginError = platform::kPrintFailed;
    const ViewState before;
    EXPECT_EQ(DoPrint(kPlanWindow), platform::kPrintFailed);
    EXPECT_TRUE(Store().documents.empty());
    EXPECT_EQ(ViewState().v, before.v);
}

class TextPrintingTest : public PrintingTest {
protected:
    // Opens the data window, clears it and writes the numbers from 0 up, one to a line, each short
    // enough not to be broken.
    void Write(int lines) {
        nowindow[kDataWindow] = 0;
        homevid(kDataWindow);
        for (int i = 0; i < lines; ++i) writelnvid(PStr255(std::to_string(i).c_str()));
    }
    // Each printed line is one text item, so counting the items of a page counts its lines.
    static std::vector<size_t> LinesPerPage() {
        std::vector<size_t> n;
        for (const auto& page : Store().documents.at(0).pages)
            n.push_back(ItemsOf(*page, Picture::Op::Text).size());
        return n;
    }
};

TEST_F(TextPrintingTest, AShortTextIsOnePage) {
    Write(5);
    EXPECT_EQ(DoPrint(kDataWindow), platform::kPrintOk);
    EXPECT_EQ(LinesPerPage(), std::vector<size_t>{5});
    const auto& page = *Store().documents[0].pages[0];
    const auto texts = ItemsOf(page, Picture::Op::Text);
    EXPECT_EQ(page.StateOf(*texts[0]).text.font, 4);
    EXPECT_EQ(page.StateOf(*texts[0]).text.size, 9);
    EXPECT_EQ(texts[1]->From().v - texts[0]->From().v, 11);
}

TEST_F(TextPrintingTest, EveryPageIsPrintedPastAHundred) {
    // 720 points hold 61 lines of 11 points under the margins.
    Write(61 * 120 + 1);
    EXPECT_EQ(DoPrint(kDataWindow), platform::kPrintOk);
    const std::vector<size_t> n = LinesPerPage();
    ASSERT_EQ(n.size(), 121u);
    EXPECT_EQ(n.front(), 61u);
    EXPECT_EQ(n.back(), 1u);
}

TEST_F(TextPrintingTest, LongLinesBreakAfterABlank) {
    // StringWidth measures in the font of the current port, so a port with font 4 at size 9 is set
    // up before the width is taken.
    NullPort port;
    SetPort(&port);
    TextFont(4);
    TextSize(9);
    // The width includes the blank after "beta", so "alpha beta " just fits and "gamma" goes to
    // the next line.
    const int32_t width = StringWidth(PStr255("alpha beta "));
    const std::vector<PStr255> lines =
        BreakTextLines({PStr255("alpha beta gamma"), PStr255(""), PStr255("abcdefghijklmnopqrstuvwxyz")}, width);
    // Two lines from the first text, one from the empty text and at least two pieces of the
    // alphabet.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(platform::ToUtf8(lines[0]), "alpha beta ");
    EXPECT_EQ(platform::ToUtf8(lines[1]), "gamma");
    EXPECT_EQ(lines[2].Lengthp(), 0);
    // No blank: broken where the width ends, nothing lost.
    std::string joined;
    for (size_t i = 3; i < lines.size(); ++i) {
        EXPECT_LE(StringWidth(lines[i]), width) << i;
        joined += platform::ToUtf8(lines[i]);
    }
    EXPECT_EQ(joined, "abcdefghijklmnopqrstuvwxyz");
    SetPort(nullptr);
}

}  // namespace
