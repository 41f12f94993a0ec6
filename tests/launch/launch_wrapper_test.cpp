#include "launch/game_start.h"
#include "launch/installed_engines.h"
#include "launch/launch_wrapper.h"

#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Words = std::vector<std::string>;
using Changes = std::vector<EnvironmentChange>;

Words texts(const ShellWords& split)
{
    Words out;
    for (const ShellWord& word : split.words)
        out.push_back(word.text);
    return out;
}

// ---- splitting ---------------------------------------------------------------------------------

struct SplitCase {
    const char* what;
    const char* text;
    Words words;
    bool fails = false;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, ReadsQuotesAndBackslashesAsAShellAndNothingElse)
{
    const SplitCase& c = GetParam();
    ShellWords split = SplitShellWords(c.text);
    EXPECT_EQ(!split.error.empty(), c.fails) << split.error;
    EXPECT_EQ(texts(split), c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(
        SplitCase{"blanks tabs and line breaks separate", " a\tb \n c  ", {"a", "b", "c"}},
        SplitCase{"single quotes keep everything", "'a b' '\\\"$x'", {"a b", "\\\"$x"}},
        SplitCase{"double quotes keep blanks and take four escapes",
                  "\"a b\" \"\\$ \\` \\\" \\\\ \\n\"",
                  {"a b", "$ ` \" \\ \\n"}},
        SplitCase{
            "a backslash outside quotes keeps the next character", "a\\ b \\'c", {"a b", "'c"}},
        SplitCase{"a backslash before a line break joins the lines", "ab\\\ncd", {"abcd"}},
        SplitCase{"empty quotes are an empty word", "a '' \"\" b", {"a", "", "", "b"}},
        SplitCase{"parts join into one word", "a'b'\"c\"d", {"abcd"}},
        SplitCase{"no expansion, no globbing, no second command",
                  "$HOME ~/x *.pk3 `id` $(id) a;b c|d e&&f",
                  {"$HOME", "~/x", "*.pk3", "`id`", "$(id)", "a;b", "c|d", "e&&f"}},
        SplitCase{"an open single quote is refused", "a 'b", {}, true},
        SplitCase{"an open double quote is refused", "a \"b", {}, true},
        SplitCase{"nothing", "   ", {}}),
    CaseName());

TEST(SplitShellWords, ANulCharacterIsRefused)
{
    EXPECT_FALSE(SplitShellWords(std::string_view("a\0b", 3)).error.empty());
}

// ---- the environment option ---------------------------------------------------------------------

struct EnvironmentCase {
    const char* what;
    const char* text;
    Changes changes;
    bool fails = false;
};

class EnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(EnvironmentTest, ReadsNameValueWords)
{
    const EnvironmentCase& c = GetParam();
    EnvironmentLines lines = ParseEnvironmentLines(c.text);
    EXPECT_EQ(!lines.error.empty(), c.fails) << lines.error;
    EXPECT_EQ(lines.changes, c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentTest,
    ::testing::Values(
        EnvironmentCase{"lines and blanks",
                        "SDL_VIDEODRIVER=wayland\n__GL_SYNC_TO_VBLANK=0 A=1",
                        {{"SDL_VIDEODRIVER", "wayland"}, {"__GL_SYNC_TO_VBLANK", "0"}, {"A", "1"}}},
        EnvironmentCase{"NAME= removes", "MESA_DEBUG=", {{"MESA_DEBUG", std::nullopt}}},
        EnvironmentCase{"a quoted value",
                        "MANGOHUD_CONFIG='fps, frametime'",
                        {{"MANGOHUD_CONFIG", "fps, frametime"}}},
        EnvironmentCase{"a quoted empty value sets nothing either", "A=''", {{"A", std::nullopt}}},
        EnvironmentCase{"a word that is no assignment", "A=1 gamemoderun", {}, true},
        EnvironmentCase{"a quoted name is no assignment", "'A=1'", {}, true},
        EnvironmentCase{"a name may not start with a digit", "1A=x", {}, true},
        EnvironmentCase{"empty", "", {}}),
    CaseName());

// ---- the wrapper -------------------------------------------------------------------------------

struct PlanCase {
    const char* what;
    const char* through;
    const char* environment;
    Words command; // program, then arguments
    Changes changes;
    const char* wrapper = "";
    bool fails = false;
};

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, PutsTheGameWhereTheWrapperSays)
{
    const PlanCase& c = GetParam();
    LaunchPlan plan = PlanLaunch(c.through, c.environment, "/g/ioquake3", {"+map", "q3dm17"});
    EXPECT_EQ(!plan.error.empty(), c.fails) << plan.error;
    if (c.fails)
        return;
    Words command{plan.program};
    command.insert(command.end(), plan.arguments.begin(), plan.arguments.end());
    EXPECT_EQ(command, c.command);
    EXPECT_EQ(plan.environment, c.changes);
    EXPECT_EQ(plan.wrapper, c.wrapper);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTest,
    ::testing::Values(
        PlanCase{
            "neither option: the game as it is", "", "", {"/g/ioquake3", "+map", "q3dm17"}, {}},
        PlanCase{"no %command%: the game follows",
                 "gamemoderun",
                 "",
                 {"gamemoderun", "/g/ioquake3", "+map", "q3dm17"},
                 {},
                 "gamemoderun"},
        PlanCase{"%command% in the middle",
                 "taskset -c 2,3 %command% -extra",
                 "",
                 {"taskset", "-c", "2,3", "/g/ioquake3", "+map", "q3dm17", "-extra"},
                 {},
                 "taskset"},
        PlanCase{"%command% twice runs the game twice",
                 "sh -c 'exec \"$@\"' %command% %command%",
                 "",
                 {"sh", "-c", "exec \"$@\"", "/g/ioquake3", "+map", "q3dm17", "/g/ioquake3", "+map",
                  "q3dm17"},
                 {},
                 "sh"},
        PlanCase{"leading assignments set the environment",
                 "A=1 B= mangohud %command%",
                 "",
                 {"mangohud", "/g/ioquake3", "+map", "q3dm17"},
                 {{"A", "1"}, {"B", ""}},
                 "mangohud"},
        PlanCase{"a wrapper of assignments only starts the game itself",
                 "SDL_VIDEODRIVER=wayland",
                 "",
                 {"/g/ioquake3", "+map", "q3dm17"},
                 {{"SDL_VIDEODRIVER", "wayland"}}},
        PlanCase{"the wrapper's assignments come after the environment's",
                 "A=2",
                 "A=1 C=",
                 {"/g/ioquake3", "+map", "q3dm17"},
                 {{"A", "1"}, {"C", std::nullopt}, {"A", "2"}}},
        PlanCase{"an assignment after the program is an argument",
                 "env X=1",
                 "",
                 {"env", "X=1", "/g/ioquake3", "+map", "q3dm17"},
                 {},
                 "env"},
        PlanCase{"an empty word stays an argument",
                 "wrap '' %command%",
                 "",
                 {"wrap", "", "/g/ioquake3", "+map", "q3dm17"},
                 {},
                 "wrap"},
        PlanCase{"%command% first is no wrapper",
                 "%command% +set r_fullscreen 0",
                 "",
                 {"/g/ioquake3", "+map", "q3dm17", "+set", "r_fullscreen", "0"},
                 {}},
        PlanCase{
            "%command% inside a word is refused", "wrap --run=%command%", "", {}, {}, "", true},
        PlanCase{"an unreadable wrapper is refused", "wrap 'x", "", {}, {}, "", true},
        PlanCase{"an unreadable environment is refused", "", "gamemoderun", {}, {}, "", true}),
    CaseName());

TEST(PlanShellLine, QuotesWhatAShellWouldReadOtherwiseAndUsesEnvForTheEnvironment)
{
    LaunchPlan plan{"/usr/bin/gamemoderun",
                    {"/g/q 3", "+set", "name", "it's"},
                    {{"A", "x y"}, {"B", std::nullopt}, {"A", "1"}},
                    {},
                    {}};
    EXPECT_EQ(PlanShellLine(plan, false),
              "env -u B A=1 /usr/bin/gamemoderun '/g/q 3' +set name 'it'\\''s'");
    EXPECT_EQ(PlanShellLine(plan, true), "env -u 'B' 'A=1' '/usr/bin/gamemoderun' '/g/q 3' "
                                         "'+set' 'name' 'it'\\''s'")
        << "quoteAll";
}

// ---- the whole start ---------------------------------------------------------------------------

namespace fs = std::filesystem;

class GameStartTest : public ::testing::Test {
protected:
    std::string tool(const std::string& name)
    {
        std::string path = dir.write("bin/" + name, "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    GameStartInput input(std::string program)
    {
        GameStartInput in;
        in.program = std::move(program);
        in.arguments = {"+map", "q3dm17"};
        in.gameFolder = dir.makeDir("game");
        in.searchFolders = {dir.file("bin")};
        in.home = home.c_str();
        return in;
    }
    TempDir dir;
    std::string home = dir.makeDir("home");
};

TEST_F(GameStartTest, WithoutOptionsOrSandboxTheGameStartsAsItIs)
{
    GameStartInput in = input("/g/ioquake3");
    GameStart start = PlanGameStart(in);
    EXPECT_TRUE(start.error.empty());
    EXPECT_TRUE(StartsGameAsItIs(start, in.program, in.arguments));
}

TEST_F(GameStartTest, TheWrapperIsFoundOnPathOrNamed)
{
    GameStartInput in = input("/g/ioquake3");
    in.launchThrough = "gamemoderun";
    EXPECT_EQ(PlanGameStart(in).error, WrapperMissingMessage("gamemoderun"));
    EXPECT_NE(WrapperMissingMessage("gamemoderun")
                  .find("The launch wrapper \"gamemoderun\" was not found."),
              std::string::npos);
    std::string found = tool("gamemoderun");
    GameStart start = PlanGameStart(in);
    EXPECT_EQ(start.program, found);
    EXPECT_EQ(start.arguments, (Words{"/g/ioquake3", "+map", "q3dm17"}));
}

TEST_F(GameStartTest, AFlatpakAppRunsThroughFlatpakWithTheGameFolderGrantedOnlyFromOutside)
{
    std::string flatpak = tool("flatpak");
    const std::string app = dir.file("system/flatpak/exports/bin/org.ioquake3.ioquake3");
    GameStartInput in = input(app);
    GameStart start = PlanGameStart(in);
    EXPECT_EQ(start.program, flatpak);
    EXPECT_EQ(start.arguments, (Words{"run", "--filesystem=" + in.gameFolder,
                                      "org.ioquake3.ioquake3", "+map", "q3dm17"}));
    EXPECT_EQ(start.grantedFolder, in.gameFolder);

    in.gameFolder = dir.makeDir("home/.var/app/org.ioquake3.ioquake3/data/Quake3");
    start = PlanGameStart(in);
    EXPECT_EQ(start.arguments, (Words{"run", "org.ioquake3.ioquake3", "+map", "q3dm17"}));
    EXPECT_EQ(start.grantedFolder, "");

    fs::remove(flatpak);
    EXPECT_NE(PlanGameStart(in).error.find("\"flatpak\""), std::string::npos);
}

TEST_F(GameStartTest, InsideAFlatpakEverythingRunsOnTheHostWithTheEnvironmentOnItsCommandLine)
{
    GameStartInput in = input("/g/ioquake3");
    in.insideFlatpak = true;
    in.launchThrough = "gamemoderun"; // a program of the host, not looked for in the sandbox
    in.environment = "A=1 B=";
    GameStart start = PlanGameStart(in);
    EXPECT_TRUE(start.error.empty()) << start.error;
    EXPECT_EQ(start.program, "flatpak-spawn");
    EXPECT_EQ(start.arguments, (Words{"--host", "env", "-u", "B", "A=1", "gamemoderun",
                                      "/g/ioquake3", "+map", "q3dm17"}));
    EXPECT_TRUE(start.environment.empty());
}

} // namespace
