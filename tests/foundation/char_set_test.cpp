/*
 * Checks how a text such as '0'..'9' becomes a set of byte codes and how sets combine. Most tests
 * list the codes of a set through Members and compare that list with the expected one, so a
 * surplus code fails as surely as a missing one. Malformed text is tried through gtest's death
 * tests, because the constructor is then expected to end the process.
 */
#include "foundation/char_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Probes in rising order, so expected lists must be sorted whatever the order in the description.
std::vector<int> Members(const TCharSet& s) {
    std::vector<int> r;
    for (int c = 0; c < 256; ++c)
        if (s.IN(c)) r.push_back(c);
    return r;
}

TEST(TCharSet, DescriptionsGiveExactlyTheirCodes) {
    struct Case {
        const char* description;
        int first, last;  // the members form this one range
    } cases[] = {
        {"'0'..'9'", '0', '9'},
        {"space..'~'", 32, 126},
        {"SPACE .. '~'", 32, 126},  // key names ignore case, blanks skipped
        {"'a'..'a'", 'a', 'a'},
        {"comma", 44, 44},
        {"fullstop", 4, 4},
        {"'.'", '.', '.'},
        {"'\xe9'", 0xe9, 0xe9},  // above 127, stored by the low byte
        {"'\x80'..'\xff'", 0x80, 0xff},
    };
    for (const auto& c : cases) {
        std::vector<int> want;
        for (int i = c.first; i <= c.last; ++i) want.push_back(i);
        EXPECT_EQ(Members(TCharSet(c.description)), want) << c.description;
    }
    EXPECT_EQ(Members(TCharSet("'+','-','.'")), (std::vector<int>{'+', '-', '.'}));
    EXPECT_EQ(Members(TCharSet("cr,linefeed,tab,bs,enter,ellipsis")),
              (std::vector<int>{3, 8, 9, 10, 13, 126}));
    EXPECT_EQ(Members(TCharSet("leftkey..downkey")), (std::vector<int>{28, 29, 30, 31}));
}

TEST(TCharSet, AnEmptyMemberAddsNothing) {
    EXPECT_EQ(Members(TCharSet("'a',")), (std::vector<int>{'a'}));
    EXPECT_EQ(Members(TCharSet("'a',,'b'")), (std::vector<int>{'a', 'b'}));
    EXPECT_TRUE(Members(TCharSet("")).empty());
}

TEST(TCharSet, SetOperations) {
    TCharSet s("'0'..'9'");
    EXPECT_TRUE(s.IN('5'));
    EXPECT_FALSE(s.IN(300));                             // ...so 300 (low byte 44) is out
    EXPECT_TRUE(s.IN('0' + 256));                         // low byte '0'
    s.UnSetChar('5');
    EXPECT_FALSE(s.IN('5'));
    const TCharSet u = s + "'E','e'" + ',';
    // Nine digits are left after '5' was taken out; 'E', 'e' and the comma make three more.
    EXPECT_EQ(Members(u).size(), 9u + 3u);
    EXPECT_TRUE(u.IN(','));
    EXPECT_EQ(Members("'x'" + TCharSet("'y'")), (std::vector<int>{'x', 'y'}));
    TCharSet t;
    t = 'q';
    EXPECT_EQ(Members(t), (std::vector<int>{'q'}));
    // Assigning text replaces the content, so the 'q' from before must be gone.
    t = "'a'..'c'";
    EXPECT_EQ(Members(t), (std::vector<int>{'a', 'b', 'c'}));
    EXPECT_EQ(Members(TCharSet("'a'") + TCharSet("'b'")), (std::vector<int>{'a', 'b'}));
}

TEST(TCharSetDeathTest, MalformedDescriptionsEndTheProgram) {
    for (const char* bad : {"'b'..'a'", "'a", "nokey", "'a'.'b'", "..'a'", "'a'..",
                            "'a'..'b'..'c'", "#"}) {
        // Exit code 1 is required, so a death by signal fails here too.
        EXPECT_EXIT(TCharSet{bad}, ::testing::ExitedWithCode(1), "") << bad;
    }
}

}  // namespace
