#include "launch/game_arguments.h"

#include "platform/process.h"
#include "support/case_name.h"
#include "support/engine_console.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Commands = std::vector<ConsoleCommand>;

std::string repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// "+c1 +c2 ... +cN"
std::string numberedCommands(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "+c" + std::to_string(i) + " ";
    return text;
}

// --- The model of the engine itself --------------------------------------------------------

struct ConsoleCase {
    const char* what;
    std::string text;
    Commands expected;
};

// A row shows as its `what` in failures and in ctest's list.
void PrintTo(const ConsoleCase& c, std::ostream* out)
{
    *out << c.what;
}

class EngineConsoleTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(EngineConsoleTest, RunsTheCommandsOfTheText)
{
    EXPECT_EQ(EngineCommandsFromText(GetParam().text), GetParam().expected) << GetParam().text;
}

Commands thirtyOneOfThirtyThree()
{
    Commands commands;
    for (int i = 1; i <= 30; ++i)
        commands.push_back({"c" + std::to_string(i)});
    commands.push_back({"c31", "+c32", "+c33"});
    return commands;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineConsoleTest,
    ::testing::Values(
        ConsoleCase{"plus separates commands",
                    "+set a 1 +map q3dm1",
                    {{"set", "a", "1"}, {"map", "q3dm1"}}},
        ConsoleCase{
            "text before the first plus is no command", "-x y +map q3dm1", {{"map", "q3dm1"}}},
        ConsoleCase{"no plus at all", "connect example", {}},
        ConsoleCase{
            "plus inside quotes", R"(+set h "a+b" +map x)", {{"set", "h", "a+b"}, {"map", "x"}}},
        ConsoleCase{
            "semicolon separates", "+set a 1;set b 2;", {{"set", "a", "1"}, {"set", "b", "2"}}},
        ConsoleCase{"semicolon inside quotes",
                    R"(+set h "a;b" +map x)",
                    {{"set", "h", "a;b"}, {"map", "x"}}},
        // The quote is still open after the line ends, so the last "+" does not separate.
        ConsoleCase{"line ends separate even inside quotes",
                    "+set a \"1\nset b 2\r+map x",
                    {{"set", "a", "1"}, {"set", "b", "2"}, {"+map", "x"}}},
        ConsoleCase{
            "comment ends the command", "+say hi // there +map x", {{"say", "hi"}, {"map", "x"}}},
        ConsoleCase{"comment ends a word", "+set h http://example.org", {{"set", "h", "http:"}}},
        ConsoleCase{"comment inside quotes is text",
                    R"(+set h "http://example.org")",
                    {{"set", "h", "http://example.org"}}},
        ConsoleCase{"block comment skipped", "+set /* h */ g 1", {{"set", "g", "1"}}},
        ConsoleCase{"block comment ends a word", "+set h a/*x*/b", {{"set", "h", "a", "b"}}},
        ConsoleCase{"unclosed block comment ends the command",
                    "+set h /* 1 +map x",
                    {{"set", "h"}, {"map", "x"}}},
        ConsoleCase{
            "quote ends a plain word", R"(+set h a"b c"d)", {{"set", "h", "a", "b c", "d"}}},
        ConsoleCase{
            "quotes not kept and unterminated quote", R"(+set h "a b)", {{"set", "h", "a b"}}},
        ConsoleCase{"empty quoted token", R"(+set h "" +map x)", {{"set", "h", ""}, {"map", "x"}}},
        ConsoleCase{"empty commands dropped", "++ ;; +map x;", {{"map", "x"}}},
        ConsoleCase{"control characters separate",
                    "+set\th\x01\x02"
                    "1\x1f",
                    {{"set", "h", "1"}}},
        ConsoleCase{"thirty-one commands, the last keeps the rest", numberedCommands(33),
                    thirtyOneOfThirtyThree()},
        ConsoleCase{"only the first 1023 characters",
                    "+set h " + repeated("x", 1016) + "yz",
                    {{"set", "h", repeated("x", 1016)}}}),
    CaseName());

struct RejoinCase {
    const char* what;
    std::vector<std::string> arguments;
    Commands expected;
};

void PrintTo(const RejoinCase& c, std::ostream* out)
{
    *out << c.what;
}

class EngineConsoleArgumentsTest : public ::testing::TestWithParam<RejoinCase> {};

TEST_P(EngineConsoleArgumentsTest, QuotesOnlyArgumentsWithABlank)
{
    EXPECT_EQ(EngineCommandsFromArguments(GetParam().arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineConsoleArgumentsTest,
    ::testing::Values(
        RejoinCase{"blank", {"+set", "h", "a b"}, {{"set", "h", "a b"}}},
        RejoinCase{"semicolon without a blank", {"+set", "h", "a;b"}, {{"set", "h", "a"}, {"b"}}},
        RejoinCase{"quotes given in the argument", {"+set", "h", "\"a;b\""}, {{"set", "h", "a;b"}}},
        RejoinCase{"empty argument", {"+set", "h", "", "+map", "x"}, {{"set", "h"}, {"map", "x"}}}),
    CaseName());

// --- The game's arguments ------------------------------------------------------------------

struct ArgumentsCase {
    const char* what;
    const char* commandLine;
    std::vector<std::string> expected;
};

void PrintTo(const ArgumentsCase& c, std::ostream* out)
{
    *out << c.what;
}

class GameArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(GameArgumentsTest, KeepQuotesOnlyWhereTheEngineNeedsThem)
{
    EXPECT_EQ(GameArguments(GetParam().commandLine), GetParam().expected) << GetParam().commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"plain words",
                      "+set dedicated 0 +map q3dm1",
                      {"+set", "dedicated", "0", "+map", "q3dm1"}},
        ArgumentsCase{"mod and map in quotes",
                      R"(+set fs_game "osp" +map "q3dm17")",
                      {"+set", "fs_game", "osp", "+map", "q3dm17"}},
        ArgumentsCase{
            "password with a blank", R"(+set g_password "a b")", {"+set", "g_password", "a b"}},
        ArgumentsCase{"quoted semicolon",
                      R"(+set sv_hostname "a;quit")",
                      {"+set", "sv_hostname", "\"a;quit\""}},
        ArgumentsCase{
            "quoted plus", R"(+set sv_hostname "a+b")", {"+set", "sv_hostname", "\"a+b\""}},
        ArgumentsCase{"quoted double slash",
                      R"(+set sv_hostname "http://example.org")",
                      {"+set", "sv_hostname", "\"http://example.org\""}},
        ArgumentsCase{"quoted empty value",
                      R"(+set g_password "" +map q3dm1)",
                      {"+set", "g_password", "\"\"", "+map", "q3dm1"}},
        ArgumentsCase{"semicolon with a blank is left to the engine",
                      R"(+set sv_hostname "a; quit")",
                      {"+set", "sv_hostname", "a; quit"}},
        ArgumentsCase{"tab is no blank to the engine",
                      "+set sv_hostname \"a\t;b\"",
                      {"+set", "sv_hostname", "\"a\t;b\""}},
        ArgumentsCase{"a tab alone keeps its quotes: the console would split there",
                      "+map \"q3dm\t1\"",
                      {"+map", "\"q3dm\t1\""}},
        ArgumentsCase{"quoted part of a word",
                      R"(+set sv_hostname x"a;b")",
                      {"+set", "sv_hostname", "\"xa;b\""}},
        ArgumentsCase{
            "unquoted semicolon as typed", "+set a 1;set b 2", {"+set", "a", "1;set", "b", "2"}},
        ArgumentsCase{
            "escaped quote does not count as quoting", R"(+say a\";quit)", {"+say", "a\";quit"}},
        ArgumentsCase{"single slash", R"(+exec "cfg/a.cfg")", {"+exec", "cfg/a.cfg"}},
        ArgumentsCase{"empty text", "", {}}),
    CaseName());

// What the game runs on Linux, given the arguments, equals what it runs on Windows, given the
// command text.
struct SameCase {
    const char* what;
    std::string commandLine;
};

void PrintTo(const SameCase& c, std::ostream* out)
{
    *out << c.what;
}

class GameArgumentsSameCommandsTest : public ::testing::TestWithParam<SameCase> {};

TEST_P(GameArgumentsSameCommandsTest, AsOnWindows)
{
    const std::string& commandLine = GetParam().commandLine;
    Commands onWindows = EngineCommandsFromText(commandLine);
    EXPECT_FALSE(onWindows.empty());
    EXPECT_EQ(EngineCommandsFromArguments(GameArguments(commandLine)), onWindows) << commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameArgumentsSameCommandsTest,
    ::testing::Values(
        SameCase{"mod and map in quotes", R"(+set fs_game "osp" +map "q3dm17")"},
        SameCase{"hosting", "+set dedicated 0 +set sv_maxclients 8 +set g_gametype 1 "
                            "+set fraglimit 20 +set timelimit 15 +devmap q3dm6"},
        SameCase{"joining with a name", R"(+set name "Big Bob" +connect 127.0.0.1:27960)"},
        SameCase{"password with a blank", R"(+set g_password "a b" +map q3dm1)"},
        SameCase{"quoted semicolon", R"(+set sv_hostname "a;quit" +map q3dm1)"},
        SameCase{"quoted plus", R"(+set sv_hostname "a+b" +map q3dm1)"},
        SameCase{"quoted address", R"(+set sv_hostname "http://example.org" +map q3dm1)"},
        SameCase{"quoted block comment start", R"(+set sv_hostname "a/*b" +map q3dm1)"},
        SameCase{"quoted empty value", R"(+set g_password "" +map q3dm1)"},
        SameCase{"quoted empty value last", R"(+set g_password "")"},
        SameCase{"all of them", R"(+set a "x;y" +set b "p+q" +set c "//" +set d "" +set e "f g")"},
        SameCase{"semicolon and colours with blanks",
                 R"(+set sv_hostname "^1Red ^7Server; quit" +map q3dm1)"},
        SameCase{"plus with blanks", R"(+set sv_hostname "A + B" +map q3dm1)"},
        SameCase{"folder with blanks and backslashes",
                 R"(+set fs_basepath "C:\Games\Quake III" +map q3dm1)"},
        SameCase{"config file with a blank", R"(+exec "my server.cfg")"},
        SameCase{"commands joined by semicolons", "+set a 1;set b 2 +map q3dm1"},
        SameCase{"comment as typed", "+map q3dm1 // not run +set a 1"},
        SameCase{"block comment as typed", "+set /* x */ a 1"},
        SameCase{"tabs and runs of blanks", "+set\tsv_hostname   x\t\t+map  q3dm1"},
        SameCase{"leading and trailing blanks", "   +map q3dm1 \t "},
        SameCase{"line end in the text", "+set a 1\n+set b 2\r\n+map q3dm1"},
        SameCase{"text before the first plus", R"(-game "x;y" +map q3dm1)"},
        SameCase{"more commands than the engine runs", numberedCommands(40)},
        SameCase{"longer than the engine keeps", repeated("+set sv_hostname abcdefgh ", 50)}),
    CaseName());

// Without its quotes, an argument holding one of these would make other commands on Linux.
struct PlainCase {
    const char* what;
    const char* commandLine;
    Commands fromPlainArguments;
};

void PrintTo(const PlainCase& c, std::ostream* out)
{
    *out << c.what;
}

class GameArgumentsRequotingTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(GameArgumentsRequotingTest, IsWhatKeepsTheCommands)
{
    const PlainCase& c = GetParam();
    std::vector<std::string> plain;
    for (const platform::CommandLineArgument& argument : platform::splitCommandLine(c.commandLine))
        plain.push_back(argument.text);
    Commands onWindows = EngineCommandsFromText(c.commandLine);
    EXPECT_EQ(EngineCommandsFromArguments(plain), c.fromPlainArguments);
    EXPECT_NE(EngineCommandsFromArguments(plain), onWindows);
    EXPECT_EQ(EngineCommandsFromArguments(GameArguments(c.commandLine)), onWindows);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameArgumentsRequotingTest,
                         ::testing::Values(PlainCase{"semicolon",
                                                     R"(+set sv_hostname "a;quit")",
                                                     {{"set", "sv_hostname", "a"}, {"quit"}}},
                                           PlainCase{"plus",
                                                     R"(+set sv_hostname "a+b")",
                                                     {{"set", "sv_hostname", "a"}, {"b"}}},
                                           PlainCase{"double slash",
                                                     R"(+set sv_hostname "http://example.org")",
                                                     {{"set", "sv_hostname", "http:"}}},
                                           PlainCase{"empty value",
                                                     R"(+set g_password "" +map q3dm1)",
                                                     {{"set", "g_password"}, {"map", "q3dm1"}}}),
                         CaseName());

// --- The command text and its limits -------------------------------------------------------

struct TextCase {
    const char* what;
    std::vector<std::string> arguments;
    const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.what;
}

class EngineCommandTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(EngineCommandTextTest, JoinsLikeTheEngine)
{
    EXPECT_EQ(EngineCommandText(GetParam().arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineCommandTextTest,
    ::testing::Values(
        TextCase{"nothing", {}, ""},
        TextCase{"each argument followed by a blank", {"+map", "q3dm1"}, "+map q3dm1 "},
        TextCase{"argument with a blank quoted",
                 {"+set", "g_password", "a b"},
                 R"(+set g_password "a b" )"},
        TextCase{"quotes already there kept", {"+set", "h", "\"a;b\""}, R"(+set h "a;b" )"},
        TextCase{"tab is no blank", {"a\tb"}, "a\tb "},
        TextCase{"empty argument", {"", "x"}, " x "}),
    CaseName());

struct LimitsCase {
    const char* what;
    std::string commandLine;
    size_t length;
    size_t commands;
    bool tooLong;
    bool tooManyCommands;
};

void PrintTo(const LimitsCase& c, std::ostream* out)
{
    *out << c.what;
}

class EngineLimitsTest : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(EngineLimitsTest, CountsTheRebuiltText)
{
    const LimitsCase& c = GetParam();
    EngineLimits limits = CheckEngineLimits(c.commandLine);
    EXPECT_EQ(limits.length, c.length);
    EXPECT_EQ(limits.commands, c.commands);
    EXPECT_EQ(limits.tooLong(), c.tooLong);
    EXPECT_EQ(limits.tooManyCommands(), c.tooManyCommands);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineLimitsTest,
    ::testing::Values(
        LimitsCase{"empty", "", 0, 0, false, false},
        // "+set x " and the value, then the blank the engine adds
        LimitsCase{"1023 characters", "+set x " + repeated("a", 1015), 1023, 1, false, false},
        LimitsCase{"1024 characters", "+set x " + repeated("a", 1016), 1024, 1, true, false},
        LimitsCase{"counted after the quotes are rebuilt", R"(+set x "a" +map "b c")",
                   strlen(R"(+set x a +map "b c" )"), 2, false, false},
        LimitsCase{"31 commands", repeated("+wait ", 31), 6 * 31, 31, false, false},
        LimitsCase{"32 commands", repeated("+wait ", 32), 6 * 32, 32, false, true},
        LimitsCase{"plus inside quotes not counted", R"(+set sv_hostname "a+b" +map q3dm1)",
                   strlen(R"(+set sv_hostname "a+b" +map q3dm1 )"), 2, false, false},
        LimitsCase{"plus inside quotes with blanks not counted", R"(+say "a + b")",
                   strlen(R"(+say "a + b" )"), 1, false, false},
        LimitsCase{"line ends counted", "+set a 1\n+set b 2", 18, 3, false, false},
        LimitsCase{"a stray quote hides the pluses after it", R"(+say a\"b +map x)", 16, 1, false,
                   false},
        LimitsCase{"both limits", repeated("+set sv_hostname abcdefgh ", 40), 26 * 40, 40, true,
                   true}),
    CaseName());

struct WarningCase {
    const char* what;
    EngineLimits limits;
    const char* expected;
};

void PrintTo(const WarningCase& c, std::ostream* out)
{
    *out << c.what;
}

class EngineLimitWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(EngineLimitWarningTest, NamesEachLimitPassed)
{
    EXPECT_EQ(EngineLimitWarning(GetParam().limits), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineLimitWarningTest,
    ::testing::Values(
        WarningCase{"nothing", {0, 0}, ""}, WarningCase{"at both limits", {1023, 31}, ""},
        WarningCase{"too long",
                    {1024, 31},
                    "The command line is 1024 characters long; the game keeps only the first "
                    "1023."},
        WarningCase{"too many commands",
                    {200, 32},
                    "The command line holds 32 commands; the game runs only the first 31."},
        WarningCase{"both",
                    {2000, 40},
                    "The command line is 2000 characters long; the game keeps only the first "
                    "1023. The command line holds 40 commands; the game runs only the first "
                    "31."}),
    CaseName());

} // namespace
