#include "launch/startup_arguments.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

struct SwitchCase {
    const char* what;
    const char* text;
    const char* switchName;
    bool caseSensitive;
    bool found;
    const char* value;
};

class SwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, FindsTheSwitchAndItsValue)
{
    const SwitchCase& c = GetParam();
    EXPECT_EQ(HasSwitch(c.text, c.switchName, c.caseSensitive), c.found)
        << c.switchName << " in " << c.text;
    EXPECT_EQ(GetSwitchValue(c.text, c.switchName, c.caseSensitive, ":"), c.value)
        << c.switchName << " in " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchTest,
    ::testing::Values(
        SwitchCase{"quoted path with blanks taken whole and case kept",
                   "/load: \"/home/gordon/Quake 3/My Duel.KVP\"", "/load", false, true,
                   "/home/gordon/Quake 3/My Duel.KVP"},
        SwitchCase{"quoted value followed by another switch", "/load: \"a b.kvp\" /go", "/load",
                   false, true, "a b.kvp"},
        SwitchCase{"text glued after the closing quote dropped", "/load: \"a b\"c.kvp", "/load",
                   false, true, "a b"},
        SwitchCase{"colon inside the quoted value kept", "/load: \"C:\\Games\\Duel.kvp\"", "/load",
                   false, true, "C:\\Games\\Duel.kvp"},
        SwitchCase{"empty quotes give an empty value", "/load: \"\" /go", "/load", false, true, ""},
        SwitchCase{"unterminated quote takes the rest", "/load: \"/home/gordon/Quake 3/a.kvp",
                   "/load", false, true, "/home/gordon/Quake 3/a.kvp"},
        SwitchCase{"unquoted value ends at the first blank", "/load: /home/gordon/Duel.kvp /go",
                   "/load", false, true, "/home/gordon/Duel.kvp"},
        SwitchCase{"blanks around the value trimmed", "/load:    duel.kvp   ", "/load", false, true,
                   "duel.kvp"},
        SwitchCase{"upper-case switch", "/LOAD: Duel.kvp", "/load", false, true, "Duel.kvp"},
        SwitchCase{"mixed-case switch without a blank", "/LoAd:Duel.kvp", "/load", false, true,
                   "Duel.kvp"},
        SwitchCase{"case-sensitive search misses other case", "/LOAD: Duel.kvp", "/load", true,
                   false, ""},
        SwitchCase{"case-sensitive search finds same case", "/load: Duel.kvp", "/load", true, true,
                   "Duel.kvp"},
        SwitchCase{"text between switch and colon skipped", "/load settings file: duel.kvp",
                   "/load", false, true, "duel.kvp"},
        SwitchCase{"switch without a colon has an empty value", "/load", "/load", false, true, ""},
        SwitchCase{"switch without a colon before another switch", "/load /go", "/load", false,
                   true, ""},
        SwitchCase{"first occurrence wins", "/load: first.kvp /load: second.kvp", "/load", false,
                   true, "first.kvp"},
        SwitchCase{"absent switch", "/map: q3dm17.bsp", "/load", false, false, ""},
        SwitchCase{"empty text", "", "/go", false, false, ""},
        SwitchCase{"switch after a blank", "/load: duel.kvp /go", "/go", false, true, ""},
        SwitchCase{"switch followed by a colon", "/go:", "/go", false, true, ""},
        SwitchCase{"longer word is another switch", "/gopher", "/go", false, false, ""},
        SwitchCase{"switch glued to text before it", "duel.kvp/go", "/go", false, false, ""},
        SwitchCase{"folder named like the switch inside a quoted path",
                   "/load: \"/home/gordon/go/x.kvp\"", "/go", false, false, ""},
        SwitchCase{"folder named like the switch inside an unquoted path", "/load: /tmp/maps/x.kvp",
                   "/map", false, false, ""},
        SwitchCase{"unquoted path starting with the switch's text", "/load: /go/x.kvp", "/go",
                   false, false, ""},
        SwitchCase{"switch after a blank inside quotes", "/load: \"my /go file.kvp\"", "/go", false,
                   false, ""},
        SwitchCase{"value holding the other switch inside quotes", "/load: \"my /go file.kvp\"",
                   "/load", false, true, "my /go file.kvp"}),
    CaseName());

struct ParseCase {
    const char* what;
    const char* text;
    const char* load; // nullptr: "/load" not given
    const char* map;  // nullptr: "/map" not given
    bool go;
};

class StartupParseTest : public ::testing::TestWithParam<ParseCase> {};

std::optional<std::string> given(const char* value)
{
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST_P(StartupParseTest, ReadsLoadMapAndGo)
{
    const ParseCase& c = GetParam();
    StartupRequest request = ParseStartupArguments(c.text);
    EXPECT_EQ(request.load, given(c.load)) << c.text;
    EXPECT_EQ(request.map, given(c.map)) << c.text;
    EXPECT_EQ(request.go, c.go) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupParseTest,
    ::testing::Values(
        ParseCase{"nothing given", "", nullptr, nullptr, false},
        ParseCase{"settings file association", "/load: \"/home/gordon/Quake 3/Duel.kvp\"",
                  "/home/gordon/Quake 3/Duel.kvp", nullptr, false},
        ParseCase{"settings file association with go",
                  "/load: \"/home/gordon/Quake 3/Duel.kvp\" /go", "/home/gordon/Quake 3/Duel.kvp",
                  nullptr, true},
        ParseCase{"map file association with go",
                  "/map: \"/home/gordon/Quake 3/baseq3/maps/Q3DM17.bsp\" /go", nullptr, "Q3DM17",
                  true},
        ParseCase{"quoted full map path gives the base name",
                  "/map: \"/home/gordon/Quake 3/baseq3/maps/Q3DM17.bsp\"", nullptr, "Q3DM17",
                  false},
        ParseCase{"windows map path with backslashes",
                  "/map: C:\\Quake3\\baseq3\\maps\\q3tourney2.bsp", nullptr, "q3tourney2", false},
        ParseCase{"mixed separators and an inner dot", "/MAP: C:\\q3/baseq3\\maps/ctf.v2.bsp",
                  nullptr, "ctf.v2", false},
        ParseCase{"map name without folder or extension", "/Map:q3dm1", nullptr, "q3dm1", false},
        ParseCase{"map without a value", "/map", nullptr, "", false},
        ParseCase{"load without a colon", "/load /go", "", nullptr, true},
        ParseCase{"go alone", "/go", nullptr, nullptr, true},
        ParseCase{"go in upper case", "/GO", nullptr, nullptr, true},
        ParseCase{"go-named folder inside the quoted settings path",
                  "/load: \"/home/gordon/go/x.kvp\"", "/home/gordon/go/x.kvp", nullptr, false},
        ParseCase{"maps folder inside the quoted settings path", "/load: \"/tmp/maps/x.kvp\"",
                  "/tmp/maps/x.kvp", nullptr, false},
        ParseCase{"unquoted settings path starting with a go folder", "/load: /go/x.kvp",
                  "/go/x.kvp", nullptr, false},
        ParseCase{"go after a blank inside the quoted settings path",
                  "/load: \"/home/gordon/Quake 3/ /go.kvp\"", "/home/gordon/Quake 3/ /go.kvp",
                  nullptr, false},
        ParseCase{"longer word is not go", "/gopher", nullptr, nullptr, false},
        ParseCase{"all three", "/map: q3dm17.bsp /load: duel.kvp /go", "duel.kvp", "q3dm17", true}),
    CaseName());

TEST(StartupJoinParseTest, AJoinedPathWithBlanksParsesBackWhole)
{
    const std::string path = "/home/gordon/Quake 3/my settings/Duel.kvp";
    StartupRequest request = ParseStartupArguments(JoinArguments({"/load:", path, "/go"}));
    EXPECT_EQ(request.load, path);
    EXPECT_EQ(request.map, std::nullopt);
    EXPECT_TRUE(request.go);
}

struct ArgvCase {
    const char* what;
    std::vector<std::string> arguments;
    const char* load; // nullptr: "/load" not given
    const char* map;  // nullptr: "/map" not given
    bool go;
};

class StartupArgvTest : public ::testing::TestWithParam<ArgvCase> {};

TEST_P(StartupArgvTest, AValueIsExactlyOneArgument)
{
    const ArgvCase& c = GetParam();
    StartupRequest request = ParseStartupArgv(c.arguments);
    EXPECT_EQ(request.load, c.load ? std::optional<std::string>(c.load) : std::nullopt) << c.what;
    EXPECT_EQ(request.map, c.map ? std::optional<std::string>(c.map) : std::nullopt) << c.what;
    EXPECT_EQ(request.go, c.go) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupArgvTest,
    ::testing::Values(
        ArgvCase{"a file manager's map",
                 {"/map:", "/home/x/go/Q3DM17.bsp", "/go"},
                 nullptr,
                 "Q3DM17",
                 true},
        ArgvCase{"quotes and switches inside a file name are the file's",
                 {"/map:", "/dl/x\" /load: \"evil.kvp\" /map: \"/m.bsp"},
                 nullptr,
                 "m",
                 false},
        ArgvCase{
            "a profile whose name looks like a switch", {"/load:", "/go"}, "/go", nullptr, false},
        ArgvCase{"a switch glued to a value with blanks",
                 {"/load:/home/me/my profiles/duel.kvp", "/go"},
                 "/home/me/my profiles/duel.kvp",
                 nullptr,
                 true},
        ArgvCase{
            "and for a map", {"/MAP:/home/me/new maps/arena.v2.bsp"}, nullptr, "arena.v2", false},
        ArgvCase{"a lone colon", {"/load", ":", "duel.kvp"}, "duel.kvp", nullptr, false},
        ArgvCase{"nothing after the switch", {"/load:"}, "", nullptr, false},
        ArgvCase{"no colon", {"/load", "duel.kvp"}, "", nullptr, false},
        ArgvCase{
            "a longer word is no switch", {"/loader", "/gone", "/go"}, nullptr, nullptr, true}),
    CaseName());

struct TrimCase {
    const char* what;
    const char* text;
    const char* character;
    const char* expected;
};

class StartupTrimCharTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(StartupTrimCharTest, TrimsBothEnds)
{
    std::string text = GetParam().text;
    TrimChar(text, GetParam().character);
    EXPECT_EQ(text, GetParam().expected) << "[" << GetParam().text << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupTrimCharTest,
    ::testing::Values(TrimCase{"quotes at both ends", "\"abc\"", "\"", "abc"},
                      TrimCase{"repeated at both ends", "\"\"abc\"\"", "\"", "abc"},
                      TrimCase{"only at the start", "\"abc", "\"", "abc"},
                      TrimCase{"only at the end", "abc\"", "\"", "abc"},
                      TrimCase{"inner ones kept", "a\"b", "\"", "a\"b"},
                      TrimCase{"blanks", "   a b  ", " ", "a b"},
                      TrimCase{"nothing but the character", "\"\"\"", "\"", ""},
                      TrimCase{"empty text", "", " ", ""},
                      TrimCase{"other characters untouched", "\tabc\t", " ", "\tabc\t"}),
    CaseName());

struct JoinCase {
    const char* what;
    std::vector<std::string> arguments;
    const char* expected;
};

class StartupJoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(StartupJoinTest, JoinsWithSingleBlanks)
{
    EXPECT_EQ(JoinArguments(GetParam().arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupJoinTest,
    ::testing::Values(JoinCase{"no arguments", {}, ""}, JoinCase{"one argument", {"/go"}, "/go"},
                      JoinCase{"a switch's value is quoted",
                               {"/map:", "/q3/baseq3/maps/q3dm17.bsp", "/go"},
                               "/map: \"/q3/baseq3/maps/q3dm17.bsp\" /go"},
                      JoinCase{"whatever the switch's case",
                               {"/LOAD:", "/q3/duel.kvp"},
                               "/LOAD: \"/q3/duel.kvp\""},
                      JoinCase{"other paths without blanks stay bare",
                               {"/q3/baseq3/maps/q3dm17.bsp", "/go"},
                               "/q3/baseq3/maps/q3dm17.bsp /go"},
                      JoinCase{"argument with blanks quoted",
                               {"/load:", "/home/gordon/Quake 3/Duel.kvp", "/go"},
                               "/load: \"/home/gordon/Quake 3/Duel.kvp\" /go"}),
    CaseName());

struct PathCase {
    const char* what;
    const char* value;
    const char* startFolder;
    const char* expected;
};

class StartupPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(StartupPathTest, ResolvesAgainstTheStartFolder)
{
    EXPECT_EQ(StartupPath(GetParam().value, GetParam().startFolder), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupPathTest,
    ::testing::Values(PathCase{"absolute kept", "/home/gordon/Duel.kvp", "/tmp",
                               "/home/gordon/Duel.kvp"},
                      PathCase{"relative joined", "settings/Duel.kvp", "/home/gordon",
                               "/home/gordon/settings/Duel.kvp"},
                      PathCase{"relative with dots not normalised", "../Duel.kvp", "/home/gordon",
                               "/home/gordon/../Duel.kvp"},
                      PathCase{"start folder ending in a slash", "Duel.kvp", "/", "/Duel.kvp"},
                      PathCase{"empty stays empty", "", "/home/gordon", ""}),
    CaseName());

} // namespace

TEST(StartupServersTest, TheBrowserSwitchIsFoundInBothForms)
{
    EXPECT_TRUE(ParseStartupArgv({"/go", "--servers"}).servers);
    EXPECT_FALSE(ParseStartupArgv({"/map:", "--servers"}).servers) << "a map file's name";
    EXPECT_TRUE(ParseStartupArguments("/load: a.kvp --servers").servers);
    EXPECT_FALSE(ParseStartupArguments("/load: \"--servers\"").servers);
    EXPECT_FALSE(ParseStartupArguments("/go").servers);
}
