#include "servers/colour_text.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

using servers::ColourRun;

struct ColourCase {
    const char* what;
    std::string text;
    std::string plain;
    std::vector<ColourRun> runs;
};

class ColourTextTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTextTest, StripsAndCutsAtCodes)
{
    const ColourCase& row = GetParam();
    EXPECT_EQ(servers::StripColours(row.text), row.plain);
    EXPECT_EQ(servers::ColourRuns(row.text), row.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ColourTextTest,
    ::testing::Values(
        ColourCase{"plain", "Arena", "Arena", {{-1, "Arena"}}},
        ColourCase{"digits", "^1Red^7White", "RedWhite", {{1, "Red"}, {7, "White"}}},
        ColourCase{"digits above seven wrap", "^8a^9b", "ab", {{0, "a"}, {1, "b"}}},
        ColourCase{"letters count", "^xX^Ay", "Xy", {{0, "X"}, {1, "y"}}},
        ColourCase{"caret caret", "a^^1b", "a^b", {{-1, "a^"}, {1, "b"}}},
        ColourCase{"caret before punctuation", "5^ less", "5^ less", {{-1, "5^ less"}}},
        ColourCase{"caret at the end", "end^", "end^", {{-1, "end^"}}},
        ColourCase{"codes without text", "^1^2^3", "", {}},
        ColourCase{"same colour twice", "^1a^1b", "ab", {{1, "ab"}}},
        ColourCase{"bytes kept", "^3\xE9t\xC3\xA9", "\xE9t\xC3\xA9", {{3, "\xE9t\xC3\xA9"}}}),
    CaseName{});

} // namespace
