/*
 * Checks what each window offers when its content is dragged out. A headless store keeps the last
 * drag, whose picture or text is a function called later, and the tests call it themselves as a
 * receiver would. The sources of the data text and the 3D view are global hooks, which the fixture
 * saves and puts back.
 */
#include "views/drag_out.h"

#include "platform/drag.h"
#include "platform/pict.h"
#include "tests/views/view_fixture.h"
#include "views/pick_hooks.h"

namespace {

using namespace view_fixture;

class DragOutTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SquareSurvey();
        Store() = platform::HeadlessDrag();
        // Tests replace these hooks, so the originals are kept for TearDown.
        kept_ = DragSources();
    }
    void TearDown() override {
        DragSources() = kept_;
        Store() = platform::HeadlessDrag();
        ViewTest::TearDown();
    }
    static platform::HeadlessDrag& Store() { return platform::HeadlessDragStore(); }
    DragOutSources kept_;
};

TEST_F(DragOutTest, ViewsPromiseAPictureMadeOnlyWhenAskedFor) {
    for (int16_t w : {kPlanWindow, kSectionWindow, kAxonWindow}) {
        SCOPED_TRACE(w);
        // A fresh store for each window, so the count of drags below is for this one alone.
        Store() = platform::HeadlessDrag();
        EXPECT_TRUE(MyDoStartDrag(EventRecord{}, w));
        ASSERT_EQ(Store().drags, 1);
        ASSERT_TRUE(Store().last.picture);
        EXPECT_FALSE(Store().last.text);
        std::vector<uint8_t> pict;
        Bitmap raster;
        double ppi = 0;
        ASSERT_TRUE(Store().last.picture(pict, raster, ppi));
        // The flag must be back at 0 once the picture is made, or later drawing would still see it
        // set.
        EXPECT_EQ(okscrap, 0);
        EXPECT_GT(raster.Width(), 0);
        EXPECT_NE(platform::ReadPictInfo(pict.data(), pict.size()).version, 0);
    }
}

TEST_F(DragOutTest, DataWindowSendsItsWholeTextAndTheRestNeedASource) {
    DragSources().dataText = [] { return std::string("line 1\nline 2\n"); };
    DragSources().view3D = nullptr;
    EXPECT_TRUE(MyDoStartDrag(EventRecord{}, kDataWindow));
    ASSERT_TRUE(Store().last.text);
    EXPECT_EQ(Store().last.text(), "line 1\nline 2\n");
    EXPECT_FALSE(Store().last.picture);
    // No 3D snapshot to send, no drag.
    EXPECT_FALSE(MyDoStartDrag(EventRecord{}, k3DWindow));
    // Still the one drag of the data window; the refused one never reached the store.
    EXPECT_EQ(Store().drags, 1);
}

}  // namespace
