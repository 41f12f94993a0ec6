#include "platform/ascii.h"

#include <gtest/gtest.h>

namespace {

struct PatternCase {
    const char* name;
    const char* pattern;
    bool matches;
};

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, WindowsSearchMeaning)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(platform::matchesPattern(c.name, c.pattern), c.matches)
        << c.name << " against " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternTest,
    ::testing::Values(
        PatternCase{"q3dm1.bsp", "*.bsp", true}, PatternCase{"Q3DM1.BSP", "*.bsp", true},
        PatternCase{"q3dm1.bsp.bak", "*.bsp", false}, PatternCase{"q3dm1.bspx", "*.bsp", false},
        PatternCase{".bsp", "*.bsp", true}, PatternCase{"README", "*.*", true},
        PatternCase{"a.b.c", "*.*", true}, PatternCase{"README", "*", true},
        PatternCase{"README", "*.", true}, PatternCase{"readme.txt", "*.", false},
        PatternCase{"pak0.pk3", "pak?.pk3", true}, PatternCase{"pak10.pk3", "pak?.pk3", false},
        PatternCase{"aXbXc", "*x*c", true}, PatternCase{"abc", "*x*", false},
        PatternCase{"", "*", true}, PatternCase{"", "*.bsp", false}));

TEST(AsciiTest, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(platform::upperCopy("q3dm1 \xC3\xA9t\xE9"), "Q3DM1 \xC3\xA9T\xE9");
    EXPECT_TRUE(platform::equalsNoCase("Maps", "mAPS"));
    EXPECT_FALSE(platform::equalsNoCase("\xC3\xA9", "\xC3\x89"));
    EXPECT_TRUE(platform::startsWithNoCase("QUAKE server", "quake"));
}

} // namespace
