/*
 * Checks the data window's text: the point lines, the pages of 500 points, the rebuilding of stale
 * text and the page selector. The fixture fills the point table and calls the code that builds the
 * text, which lands in a recorder standing in for the real window. NumDatiCorr holds the page
 * shown and aggdati marks the text as stale. Both are globals shared by the builder, the deletions
 * and the selector, so the tests set them directly.
 */
#include "views/data_text.h"

#include <gtest/gtest.h>

#include "platform/drawing.h"
#include "terrain/shell_services.h"
#include "terrain/areas_volumes.h"
#include "terrain/point_deletion.h"
#include "tests/support/survey_fixture.h"

namespace {

using survey_fixture::AddPoint;

class DataTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        survey_fixture::ResetAll(12000);
        ShellRecorder().Reset();
        // 0 means that the window is open, 1 that it is closed.
        nowindow[kDataWindow] = 0;
        NumDatiCorr = 1;
    }
    // Tops the table up to n points and never removes any. Point k gets x = k - 1 and y = 2 (k -
    // 1).
    static void Points(int32_t n) {
        while (numpunti < n) AddPoint(numpunti, 2 * numpunti, 1, 0);
    }
    static const std::vector<std::string>& Text() { return ShellRecorder().dataText; }
};

TEST_F(DataTextTest, PointLinesKeepTheirColumnsAndWidenForLongNumbers) {
    struct Case {
        double x, y;
        float z1, z2;
        const char* name;
        const char* line;
    };
    // The fields are 4, 12, 12, 10 and 10 characters wide, then two spaces and the name. In the
    // third case 12345678.500 fills its 12 characters, so it touches the number before it.
    const Case cases[] = {
        {1.5, -2.25, 12.5f, 0, "P1", "   1       1.500      -2.250    12.500     0.000  P1"},
        {1234567.125, 4.0, 0, -3.5f, "ABCDEFGHIJKLMNO",
         "   2 1234567.125       4.000     0.000    -3.500  ABCDEFGHIJKLMNO"},
        {12345678.5, 0, 123456.75f, 0, "",
         "   312345678.500       0.000123456.750     0.000  "},
    };
    // The points are added without names; the loop below sets them, with the table counting from
    // 1.
    for (const Case& c : cases) AddPoint(c.x, c.y, c.z1, c.z2);
    for (int i = 0; i < 3; ++i) {
        punto[i + 1]->nome = cases[i].name;
        EXPECT_EQ(std::string(RigaPuntoDati(i + 1).Chars(), RigaPuntoDati(i + 1).Lengthp()),
                  cases[i].line);
    }
    // Point 10,000 widens the number's field by one.
    Points(10000);
    const PStr255 line = RigaPuntoDati(10000);
    EXPECT_EQ(std::string(line.Chars(), 5), "10000");
    // 5 + 12 + 12 + 10 + 10 characters and the two spaces before an empty name.
    EXPECT_EQ(line.Lengthp(), 51);
}

TEST_F(DataTextTest, PageMenuHasOneItemPerPageAndThePartialLast) {
    // The pages depend on the count alone, so no points are needed here.
    EXPECT_TRUE(PagineDati(0).empty());
    EXPECT_EQ(PagineDati(499), (std::vector<std::string>{"1...499"}));
    EXPECT_EQ(PagineDati(500), (std::vector<std::string>{"1...500"}));
    // One point past a full page already opens a new item, whose first and last numbers are the
    // same.
    EXPECT_EQ(PagineDati(501), (std::vector<std::string>{"1...500", "501...501"}));
    EXPECT_EQ(PagineDati(1000), (std::vector<std::string>{"1...500", "501...1000"}));
    EXPECT_EQ(PagineDati(1234),
              (std::vector<std::string>{"1...500", "501...1000", "1001...1234"}));
    const std::vector<std::string> big = PagineDati(500000);
    ASSERT_EQ(big.size(), 1000u);
    // The thousandth page starts at 999 * 500 + 1.
    EXPECT_EQ(big.back(), "499501...500000");
}

TEST_F(DataTextTest, APageListsItsPointsUnderTheThreeHeaderLines) {
    Points(1234);
    NumDatiCorr = 3;
    faitedati();
    // Page 3 starts at point 1001, which leaves 234 of the 1234 points.
    ASSERT_EQ(Text().size(), 3u + 234);
    EXPECT_EQ(Text()[0], std::string(66, '-'));
    EXPECT_EQ(Text()[2], std::string(66, '-'));
    EXPECT_EQ(Text()[1].substr(0, 4), "   N");
    EXPECT_EQ(Text()[3].substr(0, 4), "1001");
    EXPECT_EQ(Text().back().substr(0, 4), "1234");
    EXPECT_EQ(MenuPagineDati().size(), 3u);
    EXPECT_EQ(TitoloPaginaDati(), "1001...1234");
    // 12 pixels for each of the 237 lines, header included, after a margin of 15: 2859.
    EXPECT_EQ(yvideo, 15 + 12 * 237);
    EXPECT_EQ(ShellRecorder().scrollMax[kDataWindow][1], yvideo);
    EXPECT_EQ(ShellRecorder().scrollMax[kDataWindow][0], 300);
}

TEST_F(DataTextTest, APagePastTheEndAfterADeletionComesBackToTheLast) {
    Points(1234);
    NumDatiCorr = 3;
    faitedati();
    // Lowering the count is enough to shorten the list. 600 points make two pages, so page 3 no
    // longer exists.
    numpunti = 600;
    faitedati();
    EXPECT_EQ(NumDatiCorr, 2);
    ASSERT_EQ(Text().size(), 3u + 100);
    EXPECT_EQ(Text()[3].substr(0, 4), " 501");
    EXPECT_EQ(MenuPagineDati(), (std::vector<std::string>{"1...500", "501...600"}));
    numpunti = 0;
    faitedati();
    // With no points there are no pages, yet the page number stays at 1 rather than falling to 0.
    EXPECT_EQ(NumDatiCorr, 1);
    EXPECT_EQ(Text().size(), 3u);
    EXPECT_TRUE(MenuPagineDati().empty());
    EXPECT_EQ(TitoloPaginaDati(), "");
}

TEST_F(DataTextTest, TheCalculatorOpenGivesTheAreaReport) {
    Points(3);
    CalcWindow = 1;
    faitedati();
    ASSERT_FALSE(Text().empty());
    // The rule of the point list has 66 dashes, so the length tells the two texts apart.
    EXPECT_EQ(Text()[0], std::string(67, '-'));  // the report's own rule
    // A global, put back so that later tests get the point list.
    CalcWindow = 0;
}

TEST_F(DataTextTest, StaleTextIsRebuiltOnlyWithTheWindowOpen) {
    Points(3);
    aggdati = 1;
    nowindow[kDataWindow] = 1;
    aggtesti();
    // With the window closed the stale mark is cleared although no text is built.
    EXPECT_EQ(aggdati, 0);
    EXPECT_TRUE(Text().empty());
    nowindow[kDataWindow] = 0;
    aggtesti();
    EXPECT_TRUE(Text().empty());  // not stale
    aggdati = 1;
    aggtesti();
    // Three header lines and three points.
    EXPECT_EQ(Text().size(), 6u);
    EXPECT_EQ(aggdati, 0);
}

TEST_F(DataTextTest, DeletedPointsLeaveTheTextStale) {
    Points(4);
    faitedati();
    // Cleared by hand, so that the mark found after the deletion can only come from the deletion.
    aggdati = 0;
    CancellaPunto(2);
    EXPECT_EQ(aggdati, 1);
    aggtesti();
    ASSERT_EQ(Text().size(), 3u + 3);
    // The points after the deleted one move down by one number, so the second line again shows 2.
    EXPECT_EQ(Text()[4].substr(0, 4), "   2");
    aggdati = 0;
    DeletePointSet({0, 1, 0, 0});
    EXPECT_EQ(aggdati, 1);
}

TEST_F(DataTextTest, ThePageSelectorShowsThePageChosenFromTheTop) {
    platform::PicturePort port(Rect{0, 0, 300, 400});
    ShellRecorder().ports[kDataWindow] = &port;
    Points(1234);
    faitedati();
    // A position away from the top, so that the return to 0 can be seen.
    ShellRecorder().scrollValue[kDataWindow][1] = 500;
    // The answer is the item picked in the menu, counted from 1; 0 stands for a dismissed menu.
    ShellRecorder().popUpAnswer = 2;
    Do_DatiCorr();
    EXPECT_EQ(ShellRecorder().popUps, std::vector<int16_t>{kMenuPagineDati});
    EXPECT_EQ(NumDatiCorr, 2);
    EXPECT_EQ(Text()[3].substr(0, 4), " 501");
    EXPECT_EQ(ShellRecorder().scrollValue[kDataWindow][1], 0);
    EXPECT_EQ(TitoloPaginaDati(), "501...1000");
    // Dismissed, or a page the menu does not hold: the page stays.
    for (int16_t answer : {0, 4}) {
        // The menu has three pages, so 4 lies just past its end.
        ShellRecorder().popUpAnswer = answer;
        Do_DatiCorr();
        EXPECT_EQ(NumDatiCorr, 2);
    }
    // No menu with the calculator open, with 500 points or fewer, or the window closed.
    ShellRecorder().popUps.clear();
    // A valid answer is ready, so a menu opened by mistake would be recorded and could also change
    // the page.
    ShellRecorder().popUpAnswer = 1;
    CalcWindow = 1;
    Do_DatiCorr();
    CalcWindow = 0;
    nowindow[kDataWindow] = 1;
    Do_DatiCorr();
    nowindow[kDataWindow] = 0;
    survey_fixture::ResetAll(12000);
    Points(500);
    faitedati();
    Do_DatiCorr();
    EXPECT_TRUE(ShellRecorder().popUps.empty());
    EXPECT_EQ(NumDatiCorr, 1);  // clamped to the one page
    // The port is local to this test, so the recorder must not keep its address.
    ShellRecorder().ports[kDataWindow] = nullptr;
}

}  // namespace
