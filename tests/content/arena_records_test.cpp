#include "content/map_index.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Words = std::vector<std::string>;

struct Expected {
    std::string map;
    std::string longName;
    Words types;
    Words bots;
    int fragLimit = -1;
    int timeLimit = -1;
};

struct ArenaCase {
    const char* what;
    std::string text;
    std::vector<Expected> records;
};

class ArenaTextTest : public ::testing::TestWithParam<ArenaCase> {};

TEST_P(ArenaTextTest, ReadsTheRecords)
{
    const ArenaCase& c = GetParam();
    std::vector<ArenaRecord> records = ParseArenaText(c.text);
    ASSERT_EQ(records.size(), c.records.size()) << c.what;
    for (size_t i = 0; i < records.size(); ++i) {
        const Expected& e = c.records[i];
        EXPECT_EQ(records[i].map, e.map) << c.what;
        EXPECT_EQ(records[i].longName, e.longName) << c.what;
        EXPECT_EQ(records[i].types, e.types) << c.what;
        EXPECT_EQ(records[i].bots, e.bots) << c.what;
        EXPECT_EQ(records[i].fragLimit, e.fragLimit) << c.what;
        EXPECT_EQ(records[i].timeLimit, e.timeLimit) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Snippets, ArenaTextTest,
    ::testing::Values(
        ArenaCase{
            "a full record",
            "{\nmap \"oa_dm1\"\nlongname \"Place of Two Deaths\"\nfraglimit 15\n"
            "timelimit 10\ntype \"ffa tourney\"\nbots \"Gargoyle Grism\"\n}\n",
            {{"oa_dm1", "Place of Two Deaths", {"ffa", "tourney"}, {"Gargoyle", "Grism"}, 15, 10}}},
        ArenaCase{"two records, tabs, comments, unknown keys",
                  "// the arenas\n{\n\tmap\t\"a\"\t// trailing\n\tspecial \"x\"\n}\n"
                  "/* a block\n comment { map \"hidden\" } */\n{ map b longname B }",
                  {{"a", "", {}, {}}, {"b", "B", {}, {}}}},
        ArenaCase{"keys without case, map and types lower-cased, bots as written",
                  "{ MAP \"Q3DM1\" Type \"FFA Team\" BOTS \"Sarge Xaero\" }",
                  {{"q3dm1", "", {"ffa", "team"}, {"Sarge", "Xaero"}}}},
        ArenaCase{"colour codes stripped from the long name",
                  "{ map x longname \"^1Red^7 Arena ^^ ok^\" }",
                  {{"x", "Red Arena ^^ ok^", {}, {}}}},
        ArenaCase{"a later key replaces the earlier one",
                  "{ map x longname one longname \"two\" }",
                  {{"x", "two", {}, {}}}},
        ArenaCase{"a value on the next line is none; the next line is a key",
                  "{ map x longname\nfraglimit 20 }",
                  {{"x", "", {}, {}, 20}}},
        ArenaCase{"limits that are no numbers",
                  "{ map x fraglimit abc timelimit 99999999999 }",
                  {{"x", "", {}, {}, -1, -1}}},
        ArenaCase{"a record without a map is skipped",
                  "{ longname nomap } { map y }",
                  {{"y", "", {}, {}}}},
        ArenaCase{"an unterminated quote ends the list",
                  "{ map a } { map b longname \"never closed\n}",
                  {{"a", "", {}, {}}}},
        ArenaCase{"an unterminated record ends the list",
                  "{ map a } { map b longname B",
                  {{"a", "", {}, {}}}},
        ArenaCase{"a stray token ends the list", "{ map a } junk { map b }", {{"a", "", {}, {}}}},
        ArenaCase{"an unterminated block comment ends the list",
                  "{ map a } /* { map b }",
                  {{"a", "", {}, {}}}},
        ArenaCase{"text after a NUL is not read",
                  std::string("{ map a }\0{ map b }", 19),
                  {{"a", "", {}, {}}}},
        ArenaCase{"empty text", "", {}}),
    CaseName());

TEST(ArenaText, StopsAtTheRecordLimit)
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "{ map m" + std::to_string(i) + " }\n";
    std::vector<ArenaRecord> records = ParseArenaText(text, 10);
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records.back().map, "m9");
}

TEST(ArenaText, CutsOverlongTokens)
{
    std::string longName(5000, 'n');
    std::vector<ArenaRecord> records = ParseArenaText("{ map x longname \"" + longName + "\" }");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].longName.size(), 1023u);
}

// More junk than the index ever hands over (it reads at most a few MiB of a script): random
// bytes, and one record with endless keys. The parse ends, keeping at most the records' limit.
TEST(ArenaText, SurvivesHugeJunk)
{
    constexpr size_t kJunkBytes = 16u << 20;
    std::mt19937 random(21);
    std::string block(1 << 16, '\0');
    for (char& c : block)
        c = char(" {}\"/*\n\tmapx"[random() % 13]);
    std::string junk;
    junk.reserve(kJunkBytes);
    while (junk.size() < kJunkBytes)
        junk += block;
    std::vector<ArenaRecord> records = ParseArenaText(junk, 64);
    EXPECT_LE(records.size(), 64u);

    std::string endless = "{ map big ";
    std::string keys;
    for (int i = 0; i < 1000; ++i)
        keys += "key" + std::to_string(i) + " value\n";
    while (endless.size() < kJunkBytes)
        endless += keys;
    endless += "}";
    records = ParseArenaText(endless);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].map, "big");
}

} // namespace
