/*
 * Checks copying a window to the clipboard and pasting pictures back as graphic elements.
 * PutPicScrap looks at the front window: the plan goes out as a private picture plus an image, the
 * data window as text, and other windows just clear the store. IncollaPict prefers the private
 * picture, falls back to the image, and adds an element sized by the plan's scale. The tests share
 * one global headless store and the global view values, so they compare those values before and
 * after a copy.
 */
#include "views/clipboard_pictures.h"

#include "platform/clipboard.h"
#include "platform/headless/headless_alerts.h"
#include "platform/pict.h"
#include "terrain/shell_services.h"
#include "tests/views/view_fixture.h"
#include "terrain/graphic_elements.h"

namespace {

using namespace view_fixture;

class ClipboardPicturesTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // Room for four elements is what makes the table full in the paste test. The clipboard
        // store is global and outlives a test, so it is emptied here and again in TearDown.
        ASSERT_TRUE(AllocateGraphicElements(4));
        platform::headless::Alerts().Reset();
        Store() = platform::HeadlessClipboard();
        SquareSurvey();
    }
    void TearDown() override {
        ClearGraphicElements();
        Store() = platform::HeadlessClipboard();
        ViewTest::TearDown();
    }
    static platform::HeadlessClipboard& Store() { return platform::HeadlessClipboardStore(); }
};

// Every view value the copy touches, and those keyed to the plan's scale.
struct ViewSnapshot {
    // The constructor reads the globals at the moment it runs: build one before the copy and
    // compare it with a new one afterwards. The comparison is exact, so the copy has to restore
    // the saved values; recomputing them with a rounding error would fail.
    ViewSnapshot() {
        for (int k = 0; k < 3; ++k) {
            v.push_back(scalavid[k]);
            v.push_back(double(origleft[k]));
            v.push_back(double(origtop[k]));
            v.push_back(largpunti[k]), v.push_back(altpunti[k]);
            v.push_back(larggriglia[k]), v.push_back(altgriglia[k]);
            v.push_back(rectgriglia[k].right), v.push_back(rectgriglia[k].bottom);
        }
        for (int16_t g : grsez) v.push_back(g);
        for (double d : {ScalaSktVid, ScalaTesto, intcerca, LungTesto, AltezTesto}) v.push_back(d);
        v.push_back(okscrap);
    }
    std::vector<double> v;
};

TEST_F(ClipboardPicturesTest, PlanPictureIsTheSheetInPointsAtAnyZoom) {
    for (double zoom : {1.0, 3.0, 0.25}) {
        // The factor applies to the scale the previous round left, not to the starting one.
        scalavid[0] *= zoom;
        PlaceSheet(0);
        DerivePlanQuantities();
        pagecorner[0] = Point{37, 11};
        const ViewSnapshot before;
        Rect frame{};
        platform::Picture* p = CreaPict(1, frame);
        ASSERT_NE(p, nullptr);
        // The frame is the 210 x 297 mm sheet in points: 210 / 25.4 * 72 = 595.3 and 297 / 25.4 *
        // 72 = 841.9, rounded. Neither the zoom nor the shifted pagecorner may change it.
        EXPECT_EQ(frame.right, 595) << zoom;
        EXPECT_EQ(frame.bottom, 842) << zoom;
        EXPECT_FALSE(p->Items().empty());
        // The caller owns the picture CreaPict returns and has to release it.
        platform::KillPicture(p);
        EXPECT_EQ(ViewSnapshot().v, before.v) << zoom;
    }
    Rect frame{};
    EXPECT_EQ(CreaPict(4, frame), nullptr);
}

// The copy shows the graphic elements, and the sheet's origin corner at the
// page's bottom-left.
TEST_F(ClipboardPicturesTest, PictureOfThePlanHoldsItsPicturesAtTheSheetCorner) {
    Bitmap fill(2, 2, 0xFFFF0000u);
    ArrElemGraf[0]->pict.pict = NewPictureHandle(platform::WritePixelPict(fill, 72, 72));
    Memorizza(kElemPict, xfoglio[0], yfoglio[0], 50, 50, 0, nullptr);  // 5 cm at 1:1000
    scalavid[0] *= 4;  // zoomed in: the picture is off the window, not off the page
    PlaceSheet(0);
    DerivePlanQuantities();
    Rect frame{};
    platform::Picture* p = CreaPict(1, frame);
    ASSERT_NE(p, nullptr);
    // At 72 per inch a pixel is a point, so the raster is 842 high. The 5 cm element covers about
    // 142 points from the bottom left corner: the first block sampled, 10 to 130, lies inside it,
    // and the second, from 160 on, lies wholly outside.
    const Bitmap page = RasterOfPicture(*p, 72);
    platform::KillPicture(p);
    ASSERT_EQ(page.Height(), 842);
    int red = 0, beyond = 0;
    for (int y = 842 - 130; y < 842 - 10; ++y)
        for (int x = 10; x < 130; ++x) red += page.At(x, y) == 0xFFFF0000u;
    for (int y = 842 - 300; y < 842 - 160; ++y)
        for (int x = 160; x < 300; ++x) beyond += page.At(x, y) == 0xFFFF0000u;
    EXPECT_GT(red, 120 * 120 * 9 / 10);  // the picture, under a few lines of the plan
    EXPECT_EQ(beyond, 0);
}

TEST_F(ClipboardPicturesTest, CopyThenPasteGivesOneElementOfTheSheetSize) {
    struct Case {
        double scale;
    } cases[] = {{1000}, {500}, {2000}};
    for (const Case& c : cases) {
        // The scale changes each round, so the elements are cleared to keep the count at 1 and the
        // new one in slot 0.
        ClearGraphicElements();
        scaladis[0] = c.scale;
        DeriveSheet(true);
        const ViewSnapshot before;
        PutPicScrap();
        EXPECT_EQ(ViewSnapshot().v, before.v);
        ASSERT_TRUE(Store().data.count(platform::kPictMime));
        EXPECT_EQ(Store().ppi, 300);
        EXPECT_EQ(Store().image.Width(), 2479);   // 595 points at 300 ppi
        EXPECT_EQ(Store().image.Height(), 3508);
        IncollaPict();
        ASSERT_EQ(IndElemGraf, 1);
        const ElemPictT& e = ArrElemGraf[0]->pict;
        // The unary plus hands the macro a temporary value, because gtest takes its arguments by
        // reference and would otherwise bind to the field itself.
        EXPECT_EQ(+e.x, xfoglio[0]);
        EXPECT_EQ(+e.y, yfoglio[0]);
        // The sheet's own size on the ground, within the pixel's rounding.
        EXPECT_NEAR(+e.larghezza, 0.21 * c.scale, 0.21 * c.scale * 0.002) << c.scale;
        EXPECT_NEAR(+e.altezza, 0.297 * c.scale, 0.297 * c.scale * 0.002) << c.scale;
        // The bytes match the private picture exactly, which shows that the paste took it and not
        // the image beside it.
        EXPECT_EQ(*PictureBytes(e.pict), Store().data[platform::kPictMime]);
    }
}

TEST_F(ClipboardPicturesTest, PasteOfOtherImagesAndOfNothing) {
    IncollaPict();  // an empty clipboard: silence, nothing added
    EXPECT_EQ(IndElemGraf, 0);
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
    // A damaged private picture is passed over for the image beside it.
    Store().data[platform::kPictMime] = {1, 2, 3};
    Store().image = Bitmap(720, 360);
    Store().ppi = 72;
    scaladis[0] = 500;
    IncollaPict();
    ASSERT_EQ(IndElemGraf, 1);
    // 720 pixels at 72 per inch are 10 inches, or 0.254 m on paper, which is 127 m on the ground
    // at 1:500. The height is half of that.
    EXPECT_NEAR(+ArrElemGraf[0]->pict.larghezza, 127, 1e-3);
    EXPECT_NEAR(+ArrElemGraf[0]->pict.altezza, 63.5, 1e-3);
    // A full table: nothing, silently.
    for (int i = 0; i < 3; ++i) IncollaPict();
    EXPECT_EQ(IndElemGraf, 4);
    IncollaPict();
    EXPECT_EQ(IndElemGraf, 4);
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
}

TEST_F(ClipboardPicturesTest, CopyOfTheDataWindowIsItsTextOtherWindowsClear) {
    nowindow[kDataWindow] = 0;
    ShellRecorder().frontWindow = kDataWindow;
    homevid(kDataWindow);
    writelnvid(PStr255("  1  100.00"));
    // The literal is split because a hex escape takes in every hex digit that follows, and the c
    // of the next part is one.
    writelnvid(PStr255("  2  Br\x9f" "cke"));  // Mac Roman u-umlaut
    Store().data[platform::kPictMime] = {1, 2, 3};  // an earlier copy
    PutPicScrap();
    // The earlier private picture must be gone. If it stayed beside the text, a later paste would
    // bring back the old plan.
    ASSERT_EQ(Store().data.size(), 1u);
    const std::vector<uint8_t>& text = Store().data[platform::kTextMime];
    EXPECT_EQ(std::string(text.begin(), text.end()), "  1  100.00\n  2  Br\xC3\xBC" "cke\n");
    EXPECT_EQ(Store().image.Width(), 0);
    EXPECT_EQ(okscrap, 0);
    // Any other window (the 3D view has no snapshot yet), or none: only cleared.
    for (int16_t front : {int16_t(k3DWindow), int16_t(-1)}) {
        // The store is filled again on each pass, so finding it empty proves that this call
        // cleared it.
        Store().data[platform::kPictMime] = {1, 2, 3};
        ShellRecorder().frontWindow = front;
        PutPicScrap();
        EXPECT_TRUE(Store().data.empty()) << front;
    }
}

TEST_F(ClipboardPicturesTest, CopyResolutionKeepsTheLongestSideWithin8192) {
    // At 300 per inch 842 points make 3508 pixels, well within the limit, so the full resolution
    // stays. For the larger sheet 8192 * 72 / 3370 gives about 175; the lower bound of 8191 makes
    // sure the resolution drops no further than needed.
    EXPECT_EQ(CopyResolution(Rect{0, 0, 842, 595}), 300);
    // A0, 2384 x 3370 points: 175 ppi.
    const double r = CopyResolution(Rect{0, 0, 3370, 2384});
    EXPECT_LE(3370 * r / 72, 8192.0 + 1e-9);
    EXPECT_GT(3370 * r / 72, 8191.0);
}

}  // namespace
