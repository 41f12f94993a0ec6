#include "launch/command_line_text.h"

#include <gtest/gtest.h>

namespace {

struct SpacesCase {
    const char* input;
    const char* expected;
};

class CollapseTest : public ::testing::TestWithParam<SpacesCase> {};

TEST_P(CollapseTest, OnePassOverPairs)
{
    EXPECT_EQ(CollapseDoubleSpaces(GetParam().input), GetParam().expected) << "'" << GetParam().input << "'";
}

INSTANTIATE_TEST_SUITE_P(Cases, CollapseTest,
                         ::testing::Values(SpacesCase{"", ""}, SpacesCase{"a b", "a b"},
                                           SpacesCase{"a  b", "a b"}, SpacesCase{"a   b", "a  b"},
                                           SpacesCase{"a    b", "a  b"}, SpacesCase{"  a  ", " a "}));

} // namespace
