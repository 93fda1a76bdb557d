/*
 * Checks how font numbers and family names map to each other, how the list of families grows
 * without renumbering, and how it is stored in a file. A family's number is its place in the list
 * given to SetFontNumbering, counted from kFirstFamilyNumber; lower numbers give a kind of font
 * without a name. That list is shared by the whole process, so the fixture saves it and puts it
 * back.
 */
#include "platform/font_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"

namespace {

using namespace platform;

class FontTableTest : public ::testing::Test {
protected:
    void SetUp() override { kept_ = FontNumbering(); }
    void TearDown() override { SetFontNumbering(kept_); }
    std::vector<std::string> kept_;
};

TEST_F(FontTableTest, ClassicNumbersNameAKindUnknownOnesTheDefault) {
    SetFontNumbering({"DejaVu Sans", "Nimbus Roman"});
    struct Case {
        int16_t number;
        FontChoice choice;
    } cases[] = {
        {0, {"", FontKind::Sans}},     {3, {"", FontKind::Sans}},   {21, {"", FontKind::Sans}},
        {2, {"", FontKind::Serif}},    {20, {"", FontKind::Serif}}, {4, {"", FontKind::Mono}},
        {22, {"", FontKind::Mono}},    {1023, {"", FontKind::Sans}},
        {1024, {"DejaVu Sans", FontKind::Sans}}, {1025, {"Nimbus Roman", FontKind::Sans}},
        {1026, {"", FontKind::Sans}},  {-5, {"", FontKind::Sans}},  {32767, {"", FontKind::Sans}},
    };
    // The edges matter most: 1023 lies just below the families, 1024 and 1025 are the two listed,
    // and 1026 is one past the end and falls back to Sans.
    for (const Case& c : cases) EXPECT_EQ(FontOfNumber(c.number), c.choice) << c.number;
    EXPECT_EQ(FontNumberOf("Nimbus Roman"), 1025);
    EXPECT_EQ(FontNumberOf("Missing"), -1);
}

TEST_F(FontTableTest, ANumberKeepsItsFamilyWhenFontsComeAndGo) {
    // The first numbering keeps the order given and does not sort.
    const std::vector<std::string> first = NumberFamilies({}, {"B", "A", "C"});
    EXPECT_EQ(first, (std::vector<std::string>{"B", "A", "C"}));
    // A removed, D installed: A keeps its place (and number), D comes last.
    const std::vector<std::string> later = NumberFamilies(first, {"D", "B", "C"});
    EXPECT_EQ(later, (std::vector<std::string>{"B", "A", "C", "D"}));
    SetFontNumbering(later);
    // C stays at place 2 because the missing A still holds place 1.
    EXPECT_EQ(FontNumberOf("C"), kFirstFamilyNumber + 2);
    EXPECT_EQ(FontNumberOf("D"), kFirstFamilyNumber + 3);
    // Empty and repeated names take no place in the list.
    EXPECT_EQ(NumberFamilies({"A", "", "A"}, {"A"}), std::vector<std::string>{"A"});
}

TEST_F(FontTableTest, ListFileRoundTripsAndDamageIsHarmless) {
    const std::string folder = MakePrivateTempFolder();
    const std::string path = folder + "/FontNumbers";
    EXPECT_TRUE(ReadFontList(path).empty());  // no file
    const std::vector<std::string> families{"DejaVu Sans", "Noto Sans Mono", "Zürich"};
    ASSERT_TRUE(WriteFontList(path, families));
    EXPECT_EQ(ReadFontList(path), families);
    // Windows line ends and blank lines are read as the same list.
    int16_t ref = 0;
    ASSERT_EQ(FSOpenFile(path, FileMode::Replace, ref), noErr);
    // The carriage returns must be stripped, or the first name would be "DejaVu Sans\r". The last
    // line has no line end and still counts.
    const std::string body = "DejaVu Sans\r\n\r\nNoto Sans Mono\r\nZürich";
    int32_t n = int32_t(body.size());
    ASSERT_EQ(FSWriteBytes(ref, n, body.data()), noErr);
    ASSERT_EQ(FSCloseFile(ref), noErr);
    EXPECT_EQ(ReadFontList(path), families);
    EXPECT_FALSE(WriteFontList(folder + "/missing/FontNumbers", families));
    RemoveFolder(folder);
}

}  // namespace
