/*
 * Pins down the counted strings of several capacities: cutting at the capacity, copying,
 * searching, comparing, inserting and joining. Text turns a result into a std::string by its
 * stored length, so a length error shows as well as a wrong character. Positions count from 1.
 */
#include "foundation/pascal_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const PString& s) { return std::string(s.Chars(), s.Lengthp()); }

TEST(PascalString, AppendCutsAtCapacityInEveryClass) {
    // Fourteen characters leave room for one more, so "abc" adds just its 'a'.
    PStr15 a("abcdefghijklmn");
    a += "abc";
    EXPECT_EQ(Text(a), "abcdefghijklmna");
    a += "x";
    a += 'y';
    EXPECT_EQ(a.Lengthp(), 15);
    EXPECT_EQ(Text(a), "abcdefghijklmna");

    PStr255 full(std::string(255, 'q').c_str());
    full += 'z';
    full += "zz";
    EXPECT_EQ(Text(full), std::string(255, 'q'));

    PStr7 seven("1234567");
    seven += '8';
    EXPECT_EQ(Text(seven), "1234567");
    PStr31 pad(std::string(31, ' ').c_str());
    pad += "x";
    EXPECT_EQ(pad.Lengthp(), 31);
}

TEST(PascalString, ConstructionFromCStringsAndNarrowing) {
    EXPECT_EQ(PStr255(std::string(300, 'a').c_str()).Lengthp(), 255);
    EXPECT_EQ(Text(PStr7("0123456789")), "0123456");
    EXPECT_EQ(PStr255(static_cast<const char*>(nullptr)).Lengthp(), 0);
    PStr255 twenty("abcdefghijklmnopqrst");
    PStr15 narrow(twenty);
    EXPECT_EQ(narrow.Lengthp(), 15);
    EXPECT_EQ(Text(narrow), "abcdefghijklmno");
    // Built from a zero character the string is empty, but appending one below stores it and
    // counts it.
    EXPECT_EQ(PStr255(char(0)).Lengthp(), 0);
    PStr255 z("");
    z += char(0);
    EXPECT_EQ(z.Lengthp(), 1);
}

TEST(PascalString, CopyAndPos) {
    PStr255 s("abcd");
    EXPECT_EQ(Text(s.Copy(3, 10)), "cd");
    EXPECT_EQ(s.Copy(5, 1).Lengthp(), 0);
    EXPECT_EQ(s.Copy(1, 0).Lengthp(), 0);
    PStr255 b("abcb");
    EXPECT_EQ(b.Pos('b', 1), 2);
    EXPECT_EQ(b.Pos('b', 3), 4);
    // Zero means not found. Pos tells "B" from "b", unlike the == operator, and an empty pattern
    // is found at the start position.
    EXPECT_EQ(b.Pos("x", 1), 0);
    EXPECT_EQ(b.Pos("B", 1), 0);
    EXPECT_EQ(b.Pos("", 3), 3);
    EXPECT_EQ(b.Pos(PStr255("cb"), 1), 3);
}

TEST(PascalString, ComparisonIgnoresCaseButNotDiacritics) {
    EXPECT_TRUE(PStr255("Vertex") == PStr255("VERTEX"));
    EXPECT_TRUE(PStr255("abc") == "ABC");
    // Mac Roman e acute (0x8E) against plain e; its capital (0x83) folds to it.
    PStr255 acute("caf\x8E"), plain("cafe"), capital("CAF\x83");
    EXPECT_FALSE(acute == plain);
    EXPECT_TRUE(acute == capital);
    EXPECT_TRUE(PStr255("abc") < PStr255("ABD"));
    EXPECT_TRUE(PStr255("ab") < PStr255("abc"));
    EXPECT_TRUE(PStr255("b") > "A");
}

TEST(PascalString, InsertHelperInMidStringCutsTheTail) {
    PStr15 s("0123456789");
    // Eight characters go in before position 5, making 18; the cut to 15 drops "789".
    s.InsertHelper(PStr255("abcdefgh"), 5, 15);
    EXPECT_EQ(Text(s), "0123abcdefgh456");
    PStr15 t("0123");
    t.InsertHelper(PStr255("xy"), 40, 15);  // past the end appends
    EXPECT_EQ(Text(t), "0123xy");
}

TEST(PascalString, ConcatenationAndCStringBridge) {
    PStr255 hundred(std::string(100, 'h').c_str());
    EXPECT_EQ(ConCat3(hundred, hundred, hundred).Lengthp(), 255);
    EXPECT_EQ(Text(ConCat4("a", "b", "c", "d")), "abcd");
    // The returned pointer is only borrowed: after three more calls it shows the text of the last.
    // Copy the text before calling again.
    char* first = GetCStringRef(PStr255("one"));
    GetCStringRef(PStr255("two"));
    GetCStringRef(PStr255("three"));
    GetCStringRef(PStr255("four"));
    EXPECT_STREQ(first, "four");
}

TEST(PascalString, FourCharacterCodeIsReadBigEndian) {
    EXPECT_EQ(static_cast<long>(PStr255("KECD")), 0x4B454344L);
}

}  // namespace
