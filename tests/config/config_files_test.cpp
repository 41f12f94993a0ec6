/*
 * Checks the functions behind the config file and editor features: finding the config to edit,
 * building the editor's command line, judging and proposing config names, and writing or extending
 * the files. Most checks are tables, where a case struct feeds a parameterized test and CaseName()
 * makes the test names from the cases. File tests work on real files in a new TempDir and compare
 * exact bytes, often with the folder listing as well, so that stray files and changed line ends
 * show up. Names offered for "+exec" also go through GameArguments and
 * EngineCommandsFromArguments, which checks them against the commands that come out. The editor
 * search tests change PATH for the whole process, so their fixture has to put it back before
 * another test runs.
 */
#include "config/config_files.h"
#include "launch/game_arguments.h"

#include "support/case_name.h"
#include "support/engine_console.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;
using Commands = std::vector<ConsoleCommand>;

// A failing row prints as its `what` rather than as the bytes of the case.
template <class Case>
requires requires(const Case& c)
{
    // The constraint limits the template to types that have a `what` member; anything else in this
    // namespace keeps GoogleTest's own printing.
    c.what;
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the case structs.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

// The names in a folder, sorted: shows what a write left behind (temporaries included).
Names folderNames(const std::string& folder)
{
    Names names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no specified order, so without the sort a comparison
    // with a fixed list could fail at random.
    std::sort(names.begin(), names.end());
    return names;
}

// Permission bits of the file, including set-user-ID, set-group-ID and sticky; the mask 07777
// drops the file type bits, so a regular file of mode 0640 gives 0640. stat follows links, so for
// a link this is the mode of its target.
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The umask can be read through this call only by setting it, so it is set to 0 and put back at
// once. A file created by another thread in between would get no mask.
mode_t currentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// --- The config the edit button opens ------------------------------------------------------

// Each config of the list wins over every one after it, whatever their case on disk.
TEST(ConfigFindEditConfigName, EachConfigWinsOverEveryLaterOne)
{
    const Names files{"tobren.cfg", "CORVIN.CFG",   "Pellam.cfg",  "custom.cfg",
                      "USER.cfg",   "autoexec.CFG", "q3config.cfg"};
    // The expected result is the known spelling of the name, not the one on disk: "CORVIN.CFG" is
    // written, "corvin.cfg" is reported. Both lists must keep the same order and length, since
    // they are read with one index.
    const Names shown{"tobren.cfg", "corvin.cfg",   "pellam.cfg",  "Custom.cfg",
                      "User.cfg",   "Autoexec.cfg", "Q3Config.cfg"};
    // Each round leaves out one more config from the front. With first = 2 the folder holds
    // "Pellam.cfg" and the four after it, and "pellam.cfg" must win. The last round has
    // "q3config.cfg" alone.
    for (size_t first = 0; first < files.size(); ++first) {
        // A new folder for each round, so the configs of the round before, which rank higher,
        // cannot win again.
        TempDir dir;
        for (size_t i = first; i < files.size(); ++i)
            dir.write(files[i], "//");
        EXPECT_EQ(FindEditConfigName(dir.path()), shown[first]) << "from " << files[first];
    }
}

struct FindCase {
    const char* what;
    Names files; // written into the base folder; a name ending in "/" is a folder
    const char* expected;
};

class FindEditConfigNameTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindEditConfigNameTest, NamesTheFirstConfigFound)
{
    TempDir dir;
    for (const std::string& name : GetParam().files) {
        // back() needs a name that is not empty, so a row must not list "" among its files.
        if (name.back() == '/')
            dir.makeDir(name);
        else
            dir.write(name, "bind x y\r\n");
    }
    EXPECT_EQ(FindEditConfigName(dir.path()), GetParam().expected);
}

// The near misses in "only other files" show that the whole name has to match: an extra suffix, an
// extra prefix, a cut extension and a missing one all find nothing. A folder called "custom.cfg"
// is passed over and the search goes on to "autoexec.cfg".
INSTANTIATE_TEST_SUITE_P(
    Config, FindEditConfigNameTest,
    ::testing::Values(
        FindCase{"none", {}, ""},
        FindCase{
            "only other files", {"tobren.cfg.bak", "xcustom.cfg", "q3config.cf", "autoexec"}, ""},
        FindCase{"custom before q3config", {"q3config.cfg", "custom.cfg"}, "Custom.cfg"},
        FindCase{"upper-case autoexec", {"AUTOEXEC.CFG"}, "Autoexec.cfg"},
        FindCase{"upper-case q3config", {"Q3CONFIG.CFG"}, "Q3Config.cfg"},
        FindCase{"user before autoexec", {"autoexec.cfg", "user.cfg"}, "User.cfg"},
        FindCase{"a folder of the name does not count",
                 {"custom.cfg/", "autoexec.cfg"},
                 "Autoexec.cfg"}),
    CaseName());

TEST(ConfigFindEditConfigName, MissingFolderFindsNothing)
{
    TempDir dir;
    // The folder is named but not created; a missing folder gives the same empty result as one
    // without configs.
    EXPECT_EQ(FindEditConfigName(dir.file("baseq3")), "");
}

TEST(ConfigEditConfigCaption, QuotesTheNameOrSaysNoneWasFound)
{
    EXPECT_EQ(EditConfigCaption("Custom.cfg"), "&Edit \"Custom.cfg\"");
    EXPECT_EQ(EditConfigCaption("tobren.cfg"), "&Edit \"tobren.cfg\"");
    EXPECT_EQ(EditConfigCaption(""), "No .cfg Found");
}

// --- Starting the editor --------------------------------------------------------------------

struct EditorCase {
    const char* what;
    // The whole command line as a user would enter it, with quotes, options and %1 placeholders,
    // not just the executable.
    std::string program;
    std::string path;
    // What is left of the program after quotes and surrounding blanks are taken off; the rows here
    // all contain a slash, so PATH plays no part in them.
    std::string expectedProgram;
    Names expectedArguments;
};

class EditorCommandTest : public ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorCommandTest, BuildsTheStart)
{
    const EditorCase& c = GetParam();
    std::optional<platform::ProcessSpec> spec = EditorCommand(c.program, c.path);
    // Stops the test here when there is no value, since the lines below dereference the optional.
    ASSERT_TRUE(spec.has_value());
    EXPECT_EQ(spec->program, c.expectedProgram);
    EXPECT_EQ(spec->arguments, c.expectedArguments);
    EXPECT_EQ(spec->workingFolder, "");
}

const std::string kPath = "/home/joe/q3/baseq3/autoexec.cfg";
// Has single blanks in its folders and a double one in the file name, so splitting the path and
// joining it again with one blank would show up as a difference.
const std::string kBlankPath = "/home/joe/My Games/q3/base q3/my  config.cfg";

// The rows fix the order of the work: the command line is split into arguments first and the path
// put in afterwards. That is why an unquoted %1 keeps a path with blanks in one argument, and why
// "%1:%1" becomes one argument with the path twice. The inserted path is not scanned again:
// quotes, backslashes and a "%1" inside it stay as they are. Without a placeholder the path is
// added as the last argument, so "-n +5" becomes "-n", "+5", path.
INSTANTIATE_TEST_SUITE_P(
    Config, EditorCommandTest,
    ::testing::Values(
        EditorCase{"placeholder once", "/usr/bin/ed %1", kPath, "/usr/bin/ed", {kPath}},
        EditorCase{"placeholder twice", "/usr/bin/ed %1 %1", kPath, "/usr/bin/ed", {kPath, kPath}},
        EditorCase{"no placeholder appends the path", "/usr/bin/ed", kPath, "/usr/bin/ed", {kPath}},
        EditorCase{"no placeholder after options",
                   "/usr/bin/ed -n +5",
                   kPath,
                   "/usr/bin/ed",
                   {"-n", "+5", kPath}},
        EditorCase{"quoted program with blanks",
                   "\"/opt/My Editor/ed\" \"%1\"",
                   kBlankPath,
                   "/opt/My Editor/ed",
                   {kBlankPath}},
        EditorCase{"unquoted placeholder keeps a blank path whole",
                   "/usr/bin/ed %1",
                   kBlankPath,
                   "/usr/bin/ed",
                   {kBlankPath}},
        EditorCase{"appended blank path stays one argument",
                   "/usr/bin/ed -w",
                   kBlankPath,
                   "/usr/bin/ed",
                   {"-w", kBlankPath}},
        EditorCase{"placeholder inside an option",
                   "/usr/bin/ed --file=%1 -x",
                   kPath,
                   "/usr/bin/ed",
                   {"--file=" + kPath, "-x"}},
        EditorCase{"two placeholders in one argument",
                   "/usr/bin/ed %1:%1",
                   kPath,
                   "/usr/bin/ed",
                   {kPath + ":" + kPath}},
        EditorCase{"quoted argument with blanks before the placeholder",
                   "/usr/bin/ed \"-title x y\" %1",
                   kPath,
                   "/usr/bin/ed",
                   {"-title x y", kPath}},
        EditorCase{"path with quotes and a placeholder is taken as it is",
                   "/usr/bin/ed %1",
                   "/tmp/a \"%1\" \\b.cfg",
                   "/usr/bin/ed",
                   {"/tmp/a \"%1\" \\b.cfg"}},
        EditorCase{
            "blanks and tabs around", " \t/usr/bin/ed\t %1  ", kPath, "/usr/bin/ed", {kPath}},
        EditorCase{"percent sign without a one stays",
                   "/usr/bin/ed %2 100% %1",
                   kPath,
                   "/usr/bin/ed",
                   {"%2", "100%", kPath}},
        EditorCase{"relative program with a slash is not searched",
                   "bin/ed %1",
                   kPath,
                   "bin/ed",
                   {kPath}}),
    CaseName());

struct NoEditorCase {
    const char* what;
    const char* program;
};

class NoEditorTest : public ::testing::TestWithParam<NoEditorCase> {};

TEST_P(NoEditorTest, GivesNothing)
{
    // No value means there is no program to start. That differs from a program that cannot be
    // found, which still gives a value.
    EXPECT_FALSE(EditorCommand(GetParam().program, kPath).has_value());
}

// The last row has an argument after the empty quotes: an empty program name gives nothing even
// then, and the argument does not move up to become the program.
INSTANTIATE_TEST_SUITE_P(Config, NoEditorTest,
                         ::testing::Values(NoEditorCase{"empty", ""}, NoEditorCase{"blanks", "   "},
                                           NoEditorCase{"tabs and blanks", "\t \t"},
                                           NoEditorCase{"empty quotes", "\"\""},
                                           NoEditorCase{"empty quotes before arguments",
                                                        "\"\" %1"}),
                         CaseName());

// PATH pointed at two temporary folders for the test, restored afterwards.
class ConfigEditorSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // once setenv changes the variable. getenv gives null for an unset variable, which leaves
        // m_oldPath without a value.
        if (const char* old = std::getenv("PATH"))
            m_oldPath = old;
        first = dir.makeDir("first");
        second = dir.makeDir("second");
        // Replaces PATH instead of extending it, so programs installed on the machine cannot
        // affect the search. The order matters to the tests: "first" is looked at before "second".
        setPath(first + ":" + second);
    }
    void TearDown() override
    {
        // An unset PATH and an empty one are different states; the optional keeps them apart so
        // that each is restored as it was.
        if (m_oldPath)
            ::setenv("PATH", m_oldPath->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    static void setPath(const std::string& value) { ::setenv("PATH", value.c_str(), 1); }
    // A small script named `name` in the folder (inside `dir`), with that mode.
    std::string program(const std::string& folder, const char* name, mode_t mode) const
    {
        // Turns the absolute folder back into one relative to `dir`, which write() takes: with dir
        // at "/tmp/x", the folder "/tmp/x/first" becomes "first", then "first/kroeditor". The + 1
        // skips the slash, so a folder outside `dir` or `dir` itself would give a wrong name or
        // throw.
        std::string relative = folder.substr(dir.path().size() + 1) + "/" + name;
        std::string path = dir.write(relative, "#!/bin/sh\nexit 0\n");
        // chmod sets the mode exactly, while a mode given when a file is created is reduced by the
        // umask.
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    TempDir dir;
    std::string first;
    std::string second;

private:
    // No value means that PATH was not set before the test.
    std::optional<std::string> m_oldPath;
};

TEST_F(ConfigEditorSearchTest, FindsABareNameInPath)
{
    // The script is in the second folder, so the search has to go on after finding nothing in the
    // first. The expected program is the full path, not the bare name.
    std::string editor = program(second, "kroeditor", 0755);
    std::optional<platform::ProcessSpec> spec = EditorCommand("kroeditor \"%1\"", kBlankPath);
    ASSERT_TRUE(spec.has_value());
    EXPECT_EQ(spec->program, editor);
    EXPECT_EQ(spec->arguments, Names{kBlankPath});
}

TEST_F(ConfigEditorSearchTest, SkipsFilesThatCannotRunAndFolders)
{
    // Two bad candidates come before the good one: a file without any execute bit, then a folder
    // of the same name. A folder normally has execute bits, so a test of the permission alone
    // would accept it.
    program(first, "kroeditor", 0644);
    dir.makeDir("second/kroeditor");
    std::string third = dir.makeDir("third");
    std::string editor = program(third, "kroeditor", 0700);
    // PATH is set a second time to add the third folder; TearDown still restores the value saved
    // in SetUp.
    setPath(first + ":" + second + ":" + third);
    std::optional<platform::ProcessSpec> spec = EditorCommand("kroeditor", kPath);
    ASSERT_TRUE(spec.has_value());
    EXPECT_EQ(spec->program, editor);
    EXPECT_EQ(spec->arguments, Names{kPath});
}

TEST_F(ConfigEditorSearchTest, TakesTheFirstFolderThatHasIt)
{
    // Both scripts can run, so the order of the folders in PATH is all that decides between them.
    std::string earlier = program(first, "kroeditor", 0755);
    program(second, "kroeditor", 0755);
    std::optional<platform::ProcessSpec> spec = EditorCommand("kroeditor %1", kPath);
    ASSERT_TRUE(spec.has_value());
    EXPECT_EQ(spec->program, earlier);
}

TEST_F(ConfigEditorSearchTest, KeepsANameNotFoundSoTheStartCanSayWhy)
{
    std::optional<platform::ProcessSpec> spec = EditorCommand("no-such-kroeditor %1", kPath);
    // A program that is not found still gives a value with the name as typed, unlike an empty
    // command line, so an attempt to start it can be made and its failure reported.
    ASSERT_TRUE(spec.has_value());
    EXPECT_EQ(spec->program, "no-such-kroeditor");
    EXPECT_EQ(spec->arguments, Names{kPath});
}

TEST_F(ConfigEditorSearchTest, APathIsNotSearched)
{
    // A script of the same name waits in PATH; picking it up would mean that the folder part
    // "/opt/" had been ignored.
    program(first, "kroeditor", 0755);
    std::optional<platform::ProcessSpec> spec = EditorCommand("/opt/kroeditor %1", kPath);
    ASSERT_TRUE(spec.has_value());
    EXPECT_EQ(spec->program, "/opt/kroeditor");
}

// --- Names ----------------------------------------------------------------------------------

struct NameCase {
    const char* what;
    // A std::string and not a const char*, because one of the cases has a NUL byte in the middle
    // and would otherwise end there.
    std::string name;
    bool expected;
};

// A config's name in the "+exec" menus: the text that follows "+exec " (empty: not offered).
struct ExecNameCase {
    const char* what;
    std::string name;
    // Written exactly as it should stand after "+exec ", with its quotes where they are needed.
    std::string argument;
    // Hidden because no form of it reaches the game as one "exec" of the name (rather than
    // because no file could have it or the menu could not show it).
    bool unreachable = true;
};

class ExecConfigArgumentTest : public ::testing::TestWithParam<ExecNameCase> {};

// Takes extra arguments as text through GameArguments and returns the commands read from the
// result, each as a list of words: "+set a 1" gives {"set", "a", "1"}.
Commands engineCommands(const std::string& extraArguments)
{
    return EngineCommandsFromArguments(GameArguments(extraArguments));
}

TEST_P(ExecConfigArgumentTest, IsTheNameAsItIsOrQuotedOrNothing)
{
    EXPECT_EQ(ExecConfigArgument(GetParam().name), GetParam().argument);
    // Ties the two functions together: a config counts as offerable exactly when it has an
    // argument text. A change to one of them has to keep the other in step.
    EXPECT_EQ(IsExecOfferableConfig(GetParam().name), !GetParam().argument.empty());
}

TEST_P(ExecConfigArgumentTest, AnOfferedNameReachesTheGameAsExactlyOneExecOfIt)
{
    const ExecNameCase& c = GetParam();
    // For a name that is not offered the check is turned round: it has to be shown that refusing
    // it was necessary. Rows with `unreachable` set to false are left out, since they are refused
    // for another reason, such as the tab and delete characters.
    if (c.argument.empty()) {
        if (!c.unreachable)
            return;
        // Tries the two forms that could be offered, bare and in quotes. If either came through as
        // one exec of the name, the name would be hidden without need and the row fails.
        for (const std::string& form : {c.name, "\"" + c.name + "\""})
            EXPECT_NE(engineCommands("+exec " + form), (Commands{{"exec", c.name}})) << form;
        return;
    }
    // For "my duel.cfg" the text is +exec "my duel.cfg" and the result must be the single command
    // {"exec", "my duel.cfg"}, with the blank kept and the quotes gone.
    EXPECT_EQ(engineCommands("+exec " + c.argument), (Commands{{"exec", c.name}}));
    // Amid other commands, as the menu appends it: it takes nothing from them.
    EXPECT_EQ(engineCommands("+set a 1 +exec " + c.argument + " +map q3dm17"),
              (Commands{{"set", "a", "1"}, {"exec", c.name}, {"map", "q3dm17"}}));
}

// Quotes appear for blanks, plus signs, semicolons and comment marks. A backslash at the end is
// fine in a bare name such as "duel.cfg\", but "my duel\" needs quotes for its blank, and then the
// backslash would stand right before the closing quote, so it is not offered. A double quote or a
// line break inside the name rules it out in both forms. The NUL row gives its length, 7, because
// the literal would otherwise be cut after the "a".
INSTANTIATE_TEST_SUITE_P(
    Config, ExecConfigArgumentTest,
    ::testing::Values(ExecNameCase{"plain", "autoexec.cfg", "autoexec.cfg"},
                      ExecNameCase{"dashes and digits", "my-cfg_2.CFG", "my-cfg_2.CFG"},
                      ExecNameCase{"UTF-8", "r\xc3\xa9glages.cfg", "r\xc3\xa9glages.cfg"},
                      ExecNameCase{"single slash", "cfgs/duel.cfg", "cfgs/duel.cfg"},
                      ExecNameCase{"backslash", "a\\b.cfg", "a\\b.cfg"},
                      ExecNameCase{"ends with a backslash, unquoted", "duel.cfg\\", "duel.cfg\\"},
                      ExecNameCase{"blank", "my duel.cfg", "\"my duel.cfg\""},
                      ExecNameCase{"two blanks", "my  duel.cfg", "\"my  duel.cfg\""},
                      ExecNameCase{"leading blank", " duel.cfg", "\" duel.cfg\""},
                      ExecNameCase{"plus", "a+map.cfg", "\"a+map.cfg\""},
                      ExecNameCase{"plus in front", "+map.cfg", "\"+map.cfg\""},
                      ExecNameCase{"plus and blank", "a +map.cfg", "\"a +map.cfg\""},
                      ExecNameCase{"semicolon", "a;quit.cfg", "\"a;quit.cfg\""},
                      ExecNameCase{"semicolon and blank", "a; quit.cfg", "\"a; quit.cfg\""},
                      ExecNameCase{"comment", "a//b.cfg", "\"a//b.cfg\""},
                      ExecNameCase{"comment and blank", "a //b.cfg", "\"a //b.cfg\""},
                      ExecNameCase{"block comment", "a/*b*/.cfg", "\"a/*b*/.cfg\""},
                      ExecNameCase{"empty", "", "", false},
                      ExecNameCase{"double quote", "a\"b.cfg", ""},
                      ExecNameCase{"double quote and blank", "a \"b.cfg", ""},
                      ExecNameCase{"quoted, ends with a backslash", "my duel\\", ""},
                      ExecNameCase{"plus, ends with a backslash", "a+b\\", ""},
                      ExecNameCase{"line feed", "a\nquit.cfg", ""},
                      ExecNameCase{"carriage return", "a\rquit.cfg", ""},
                      ExecNameCase{"NUL", std::string("a\0b.cfg", 7), ""},
                      ExecNameCase{"tab", "my\tconfig.cfg", "", false},
                      ExecNameCase{"delete", "a\x7f.cfg", "", false}),
    CaseName());

TEST(HiddenConfigsText, CountsTheLeftOutConfigs)
{
    // One config takes the singular in both places, "config" with "its name"; three take "configs"
    // with "their names".
    EXPECT_EQ(HiddenConfigsText(1),
              "(1 config not offered: its name cannot be passed to the game)");
    EXPECT_EQ(HiddenConfigsText(3),
              "(3 configs not offered: their names cannot be passed to the game)");
}

class PlainConfigNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlainConfigNameTest, Decides)
{
    EXPECT_EQ(IsPlainConfigName(GetParam().name), GetParam().expected) << GetParam().name;
}

// This rule is not the one for "+exec": a slash is refused here but offered there, and a name
// without an extension passes. Two dots in a row are refused wherever they stand, so "a..b.cfg"
// fails while "a.b.cfg" passes. Control characters are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Config, PlainConfigNameTest,
    ::testing::Values(
        NameCase{"plain", "custom.cfg", true}, NameCase{"several dots", "a.b.cfg", true},
        NameCase{"leading dot", ".hidden.cfg", true},
        NameCase{"blanks and semicolons", "my config;x.cfg", true},
        NameCase{"UTF-8", "r\xc3\xa9glages.cfg", true}, NameCase{"no extension", "test", true},
        NameCase{"empty", "", false}, NameCase{"slash", "cfgs/duel.cfg", false},
        NameCase{"backslash", "cfgs\\duel.cfg", false}, NameCase{"dot", ".", false},
        NameCase{"dot dot", "..", false}, NameCase{"dot dot inside", "a..b.cfg", false},
        NameCase{"dot dot in front", "..cfg", false}, NameCase{"line feed", "a\nb.cfg", false},
        NameCase{"tab", "a\tb.cfg", false}, NameCase{"delete", "a\x7f.cfg", false},
        NameCase{"NUL", std::string("a\0b.cfg", 7), false}),
    CaseName());

struct ProposeCase {
    const char* what;
    Names files; // a name ending in "/" is a folder
    // Empty for the base folder; otherwise the mod's own name, which adds one more candidate,
    // "mymod.cfg" for "mymod".
    const char* modName;
    const char* expected;
    Names homeFiles = {}; // in the same game dir of a home folder
};

class ProposeConfigNameTest : public ::testing::TestWithParam<ProposeCase> {};

TEST_P(ProposeConfigNameTest, ProposesTheFirstMissingName)
{
    TempDir dir;
    // The files of a row go into "game" and its homeFiles into "home", so each row can say which
    // of the two folders takes a name.
    std::string folder = dir.makeDir("game");
    for (const std::string& name : GetParam().files) {
        if (name.back() == '/')
            dir.makeDir("game/" + name);
        else
            dir.write("game/" + name, "//");
    }
    std::string home = dir.makeDir("home");
    for (const std::string& name : GetParam().homeFiles)
        dir.write("home/" + name, "//");
    // Both folders are passed together; a name used in either one counts as taken.
    EXPECT_EQ(ProposeConfigName({home, folder}, GetParam().modName), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Config, ProposeConfigNameTest,
    ::testing::Values(
        ProposeCase{"no autoexec", {"q3config.cfg", "custom.cfg"}, "", "autoexec.cfg"},
        ProposeCase{"no autoexec in a mod", {"mymod.cfg"}, "mymod", "autoexec.cfg"},
        ProposeCase{"base folder with autoexec only", {"autoexec.cfg"}, "", "custom.cfg"},
        ProposeCase{"autoexec and custom", {"autoexec.cfg", "custom.cfg"}, "", "config.cfg"},
        ProposeCase{"mod with autoexec", {"autoexec.cfg"}, "mymod", "mymod.cfg"},
        ProposeCase{"mod with autoexec and its own config",
                    {"autoexec.cfg", "MyMod.CFG"},
                    "mymod",
                    "custom.cfg"},
        ProposeCase{"mod with all three",
                    {"Autoexec.cfg", "mymod.cfg", "CUSTOM.cfg"},
                    "mymod",
                    "config.cfg"},
        ProposeCase{"names in another case", {"AUTOEXEC.CFG", "Custom.Cfg"}, "", "config.cfg"},
        ProposeCase{"a folder takes the name", {"autoexec.cfg/"}, "", "custom.cfg"},
        ProposeCase{"the home's autoexec", {"q3config.cfg"}, "", "custom.cfg", {"Autoexec.cfg"}},
        ProposeCase{"the home's names count as the game folder's",
                    {"autoexec.cfg"},
                    "mymod",
                    "config.cfg",
                    {"mymod.cfg", "custom.cfg"}}),
    CaseName());

struct ExtensionCase {
    const char* what;
    const char* name;
    const char* expected;
};

class WithConfigExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(WithConfigExtensionTest, AddsTheExtensionOnce)
{
    EXPECT_EQ(WithConfigExtension(GetParam().name), GetParam().expected);
}

// The extension is recognized in any case and kept as typed, but just at the very end and with its
// dot: "a.cfg.txt" and "mycfg" both get ".cfg" added. The name ".cfg" already ends in it and
// stays.
INSTANTIATE_TEST_SUITE_P(
    Config, WithConfigExtensionTest,
    ::testing::Values(ExtensionCase{"bare name", "test", "test.cfg"},
                      ExtensionCase{"upper case extension", "TEST.CFG", "TEST.CFG"},
                      ExtensionCase{"mixed case extension", "duel.Cfg", "duel.Cfg"},
                      ExtensionCase{"extension not at the end", "a.cfg.txt", "a.cfg.txt.cfg"},
                      ExtensionCase{"cfg without a dot", "mycfg", "mycfg.cfg"},
                      ExtensionCase{"only the extension", ".cfg", ".cfg"}),
    CaseName());

// --- The standard commands ------------------------------------------------------------------

struct LineEndCase {
    const char* what;
    std::string text;
    // The bytes expected on disk and also from reading back, so the text returned can differ from
    // the text that was given.
    std::string stored;
};

class AutoIncludeTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(AutoIncludeTest, StoresCrLfLineEndsAndReadsThemBack)
{
    TempDir dir;
    ASSERT_TRUE(WriteAutoIncludeCommands(dir.path(), GetParam().text));
    // Lists the whole folder, so a temporary file left behind by the write would fail the test.
    EXPECT_EQ(folderNames(dir.path()), Names{"KroAutoInc.kcg"});
    EXPECT_EQ(dir.read("KroAutoInc.kcg"), GetParam().stored);
    EXPECT_EQ(ReadAutoIncludeCommands(dir.path()), GetParam().stored);
}

// CR, LF and CR LF each count as one line end and become CR LF. In "a\r\r\nb" the first CR is one
// end and the CR LF after it another, giving two. In "a\n\rb" the LF and the CR do not form a
// pair, so there are two again. No line end is added to a last line without one, and NUL and
// non-ASCII bytes pass through.
INSTANTIATE_TEST_SUITE_P(
    Config, AutoIncludeTest,
    ::testing::Values(LineEndCase{"mixed line ends", "seta a 1\nseta b 2\r\nseta c 3\rbind x \"y\"",
                                  "seta a 1\r\nseta b 2\r\nseta c 3\r\nbind x \"y\""},
                      LineEndCase{"already CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
                      LineEndCase{"CR before CR LF", "a\r\r\nb", "a\r\n\r\nb"},
                      LineEndCase{"LF before CR is two lines", "a\n\rb", "a\r\n\r\nb"},
                      LineEndCase{"empty lines with LF", "\n\n", "\r\n\r\n"},
                      LineEndCase{"trailing CR", "a\r", "a\r\n"},
                      LineEndCase{"other bytes kept", std::string("\tx \0\xff;", 6),
                                  std::string("\tx \0\xff;", 6)},
                      LineEndCase{"empty", "", ""}),
    CaseName());

TEST(ConfigAutoIncludeCommands, MissingFileReadsEmpty)
{
    TempDir dir;
    EXPECT_EQ(ReadAutoIncludeCommands(dir.path()), "");
    // A missing folder reads as empty too, so the result does not tell a missing file or folder
    // from an empty file.
    EXPECT_EQ(ReadAutoIncludeCommands(dir.file("missing")), "");
}

TEST(ConfigAutoIncludeCommands, UsesTheFileInAnyCaseAndReplacesItWhole)
{
    TempDir dir;
    // The old text is longer than the new one on purpose: overwriting without cutting the file
    // would leave its tail behind.
    dir.write("kroautoinc.KCG", "old commands that are longer than the new ones\r\n");
    EXPECT_EQ(ReadAutoIncludeCommands(dir.path()),
              "old commands that are longer than the new ones\r\n");
    ASSERT_TRUE(WriteAutoIncludeCommands(dir.path(), "new\n"));
    // The file keeps its spelling on disk. A second file "KroAutoInc.kcg" beside it would leave
    // two that match the same name.
    EXPECT_EQ(folderNames(dir.path()), Names{"kroautoinc.KCG"});
    EXPECT_EQ(dir.read("kroautoinc.KCG"), "new\r\n");
}

TEST(ConfigAutoIncludeCommands, WriteFailsInAMissingFolder)
{
    TempDir dir;
    EXPECT_FALSE(WriteAutoIncludeCommands(dir.file("missing"), "a"));
    // The failed write must not create the folder as a side effect.
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

// --- New configs ----------------------------------------------------------------------------

struct NewConfigCase {
    const char* what;
    std::string commands;
    std::string expected;
};

class WriteNewConfigTest : public ::testing::TestWithParam<NewConfigCase> {};

TEST_P(WriteNewConfigTest, WritesTheHeaderAndTheCommandsUnchanged)
{
    // The text is checked by itself first and then as file content, so a failure shows whether the
    // text or the writing is wrong.
    EXPECT_EQ(NewConfigText(GetParam().commands), GetParam().expected);

    TempDir dir;
    ASSERT_TRUE(WriteNewConfig(dir.file("custom.cfg"), GetParam().commands));
    EXPECT_EQ(dir.read("custom.cfg"), GetParam().expected);
    EXPECT_EQ(folderNames(dir.path()), Names{"custom.cfg"});
    // The mode of an ordinarily created file: with a umask of 022 this is 0644. A file made with
    // mkstemp would have 0600 and would fail here unless its mode was adjusted.
    EXPECT_EQ(modeOf(dir.file("custom.cfg")), 0666 & ~currentUmask());
}

// Unlike WriteAutoIncludeCommands, the commands keep their mixed line ends; the header line alone
// brings its own CR LF.
INSTANTIATE_TEST_SUITE_P(
    Config, WriteNewConfigTest,
    ::testing::Values(NewConfigCase{"no commands", "", "//Created by Kroveth\r\n"},
                      NewConfigCase{
                          "commands with their own line ends",
                          "seta a 1\nbind x \"say hi\"\r\nexec b.cfg",
                          "//Created by Kroveth\r\nseta a 1\nbind x \"say hi\"\r\nexec b.cfg"}),
    CaseName());

struct ExistingCase {
    const char* what;
    const char* existing; // what is on disk
    const char* written;  // the name asked for
};

class WriteNewConfigRefusesTest : public ::testing::TestWithParam<ExistingCase> {};

// The existing file has to keep its content and its name, and no second file may appear beside it.
// In the row with another case a case-sensitive file system would allow both names, so the refusal
// has to come from a comparison that ignores case.
TEST_P(WriteNewConfigRefusesTest, LeavesTheExistingFileAlone)
{
    TempDir dir;
    dir.write(GetParam().existing, "bind x y\r\n");
    EXPECT_FALSE(WriteNewConfig(dir.file(GetParam().written), "seta a 1"));
    EXPECT_EQ(dir.read(GetParam().existing), "bind x y\r\n");
    EXPECT_EQ(folderNames(dir.path()), Names{GetParam().existing});
}

INSTANTIATE_TEST_SUITE_P(Config, WriteNewConfigRefusesTest,
                         ::testing::Values(ExistingCase{"same name", "custom.cfg", "custom.cfg"},
                                           ExistingCase{"another case", "CUSTOM.CFG", "custom.cfg"},
                                           ExistingCase{"empty file", "autoexec.cfg",
                                                        "autoexec.cfg"}),
                         CaseName());

TEST(ConfigWriteNewConfig, RefusesADanglingLinkAndDoesNotCreateItsTarget)
{
    TempDir dir;
    // The link points to a file that does not exist. A check that follows links would report the
    // name as free, and opening it for creation could then make "target.cfg". The listing below
    // shows the link itself, so one name must remain.
    ASSERT_EQ(::symlink("target.cfg", dir.file("custom.cfg").c_str()), 0);
    EXPECT_FALSE(WriteNewConfig(dir.file("custom.cfg"), ""));
    EXPECT_EQ(folderNames(dir.path()), Names{"custom.cfg"});
}

TEST(ConfigWriteNewConfig, FailsInAMissingFolder)
{
    TempDir dir;
    // The missing part is the folder "mymod"; neither it nor anything else may be left in the
    // temporary folder after the failure.
    EXPECT_FALSE(WriteNewConfig(dir.file("mymod/custom.cfg"), "seta a 1"));
    EXPECT_FALSE(fs::exists(dir.file("mymod")));
    EXPECT_TRUE(folderNames(dir.path()).empty());
}

TEST(ConfigWriteNewConfig, FindsTheFolderInAnyCase)
{
    TempDir dir;
    dir.makeDir("BaseQ3");
    // The path asks for "baseq3" while the disk has "BaseQ3"; the file has to land in the existing
    // folder.
    ASSERT_TRUE(WriteNewConfig(dir.file("baseq3/custom.cfg"), "seta a 1"));
    EXPECT_EQ(dir.read("BaseQ3/custom.cfg"), "//Created by Kroveth\r\nseta a 1");
}

// --- Adding to autoexec.cfg -----------------------------------------------------------------

struct AppendCase {
    const char* what;
    std::string old;
    std::string expected;
};

class AppendToAutoexecTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendToAutoexecTest, AddsTheLineOnceKeepingEveryOtherByte)
{
    TempDir dir;
    std::string path = dir.write("autoexec.cfg", GetParam().old);
    // The added text is a CR LF followed by the line, with no line end after it.
    ASSERT_TRUE(AppendToAutoexec(path, "exec duel.cfg"));
    EXPECT_EQ(dir.read("autoexec.cfg"), GetParam().expected);
    // The folder must hold the config alone, without a temporary or a backup copy.
    EXPECT_EQ(folderNames(dir.path()), Names{"autoexec.cfg"});

    // A second time the line is there: nothing changes.
    ASSERT_TRUE(AppendToAutoexec(path, "exec duel.cfg"));
    EXPECT_EQ(dir.read("autoexec.cfg"), GetParam().expected);
}

// The CR LF in front is added whatever the file ends with, so a file ending in CR LF gets an empty
// line before the new one, and an empty file starts with one. The line counts as present if a
// whole line equals it byte for byte, with CR, LF or CR LF as borders: other case, a trailing
// blank or a longer line such as "// exec duel.cfg" does not count.
INSTANTIATE_TEST_SUITE_P(
    Config, AppendToAutoexecTest,
    ::testing::Values(
        AppendCase{"no final line end", "seta a 1", "seta a 1\r\nexec duel.cfg"},
        AppendCase{"final CR LF", "seta a 1\r\n", "seta a 1\r\n\r\nexec duel.cfg"},
        AppendCase{"LF line ends kept", "seta a 1\nseta b 2\n",
                   "seta a 1\nseta b 2\n\r\nexec duel.cfg"},
        AppendCase{"empty file", "", "\r\nexec duel.cfg"},
        AppendCase{"already there between LF lines", "a\nexec duel.cfg\nb", "a\nexec duel.cfg\nb"},
        AppendCase{"already there as the last line", "a\r\nexec duel.cfg", "a\r\nexec duel.cfg"},
        AppendCase{"already there as the first line", "exec duel.cfg\r\na\r\n",
                   "exec duel.cfg\r\na\r\n"},
        AppendCase{"already there between CR lines", "a\rexec duel.cfg\rb", "a\rexec duel.cfg\rb"},
        AppendCase{"only inside a longer line", "// exec duel.cfg\r\nexec duel.cfg2\r\n",
                   "// exec duel.cfg\r\nexec duel.cfg2\r\n\r\nexec duel.cfg"},
        AppendCase{"another case is another line", "EXEC DUEL.CFG",
                   "EXEC DUEL.CFG\r\nexec duel.cfg"},
        AppendCase{"trailing blank is another line", "exec duel.cfg \r\n",
                   "exec duel.cfg \r\n\r\nexec duel.cfg"},
        AppendCase{"other bytes kept", std::string("\xff\0x\r\r\n", 6),
                   std::string("\xff\0x\r\r\n", 6) + "\r\nexec duel.cfg"}),
    CaseName());

TEST(ConfigAppendToAutoexec, MissingFileIsNotCreated)
{
    TempDir dir;
    // Adding needs an existing file; without one the call fails and leaves the folder empty. A
    // folder with that name, made below, is refused as well.
    EXPECT_FALSE(AppendToAutoexec(dir.file("autoexec.cfg"), "exec duel.cfg"));
    EXPECT_TRUE(folderNames(dir.path()).empty());
    dir.makeDir("autoexec.cfg");
    EXPECT_FALSE(AppendToAutoexec(dir.file("autoexec.cfg"), "exec duel.cfg"));
}

TEST(ConfigAppendToAutoexec, ALinkOrAFileThePlayerCannotWriteIsLeftAlone)
{
    TempDir dir;
    // Opens the folder to all users, so in the last part the refusal has to come from the file's
    // own mode. With write access to the folder, replacing the file by a rename would otherwise
    // succeed.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::string secret = dir.write("home/notes.txt", "private");
    dir.makeDir("baseq3");
    std::filesystem::create_symlink(secret, dir.file("baseq3/autoexec.cfg"));
    EXPECT_FALSE(AppendToAutoexec(dir.file("baseq3/autoexec.cfg"), "exec duel.cfg"));
    EXPECT_EQ(dir.read("home/notes.txt"), "private");
    // The link must still be a link: swapping it for a regular file would leave the target's text
    // untouched and yet change what the player set up.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("baseq3/autoexec.cfg")));

    std::string readOnly = dir.write("autoexec.cfg", "seta a 1");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    // Runs without root's rights, because root may write to a file of mode 0444 and the refusal
    // would not show. The outcome comes back as text.
    EXPECT_EQ(unprivileged([&] {
                  return AppendToAutoexec(readOnly, "exec duel.cfg") ? "appended" : "refused";
              }),
              "refused");
    EXPECT_EQ(dir.read("autoexec.cfg"), "seta a 1");
}

TEST(ConfigAppendToAutoexec, KeepsTheFilesMode)
{
    TempDir dir;
    std::string path = dir.write("autoexec.cfg", "seta a 1");
    // 0640 is not what a new file gets under the common umask of 022, which is 0644, so a rewrite
    // through a new file that loses the old mode is noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(AppendToAutoexec(path, "exec duel.cfg"));
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(dir.read("autoexec.cfg"), "seta a 1\r\nexec duel.cfg");
}

} // namespace
