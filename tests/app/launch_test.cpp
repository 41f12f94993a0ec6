/*
 * Drives a launcher window through its controls and checks what comes out of it: the command line
 * text, the process it would start, the message boxes and dialogs it shows, and the files it
 * saves. Tests fill in the controls first, then queue on the shared desktop object the answers to
 * coming boxes, menus and starts, and only then press a button. Afterwards they read the recorded
 * starts and file choices, or the files in the test folder. Two table-driven suites cover the
 * exact command text and the names that must stop a launch.
 */
#include "launch/command_line_text.h"
#include "launch/game_arguments.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "resources/menus.h"

#include "support/case_name.h"
#include "support/launcher_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

class LaunchTest : public LauncherFixture {
protected:
    // Every test body gets a window that is already running, so a test that changes the disk does
    // so after startup.
    void SetUp() override { start(); }
    // Clicks 4 pixels in from the button's right edge, where the click opens the menu instead of
    // launching: on a button 80 wide that is x = 76. Tests that use it queue the menu choice
    // beforehand.
    void pressLaunchArrow()
    {
        QWidget* button = window->control(IDC_LAUNCH).widget();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, 4));
    }
};

// ---- the command line --------------------------------------------------------------------------

struct CommandCase {
    const char* what;
    const char* gameDir;
    const char* map;
    const char* extraArgs;
    // Compared as a whole, so the number of blanks counts too.
    const char* expected;
};

// Inherits the started window from LaunchTest, and googletest builds a new fixture for each case,
// so no typed text carries over from one row to the next.
class CommandLineTest : public LaunchTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLineTest, BuildsTheExactText)
{
    const CommandCase& c = GetParam();
    typeInto(*window, IDC_GAME_DIR, c.gameDir);
    typeInto(*window, IDC_MAP, c.map);
    typeInto(*window, IDC_EXTRA_ARGS, c.extraArgs);
    std::string out;
    // A fatal check, because the text means nothing once the build has been refused.
    ASSERT_TRUE(window->BuildCommandLine(out)) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
}

// The blank rows fit a single pass that turns each pair into one blank: 2 give 1, 3 give 2 (a pair
// and one left over), 4 give 2. Collapsing whole runs to one blank would break the last two.
// Blanks inside quotes are kept. An empty mod leaves out the fs_game part, and a name ending in
// .dm3, in either case, gives +demo instead of +map.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandCase{"a map", "", "q3dm17", "", "+exec \"kro_bmap.cfg\" +map \"q3dm17\""},
        CommandCase{"mod, map and extra arguments", "osp", "q3dm17", "+set logfile 1",
                    "+set fs_game \"osp\" +exec \"kro_bmap.cfg\" +map \"q3dm17\" +set logfile 1"},
        CommandCase{"a demo", "", "duel.dm3", "", "+exec \"kro_bmap.cfg\" +demo \"duel.dm3\""},
        CommandCase{"a demo in capitals", "", "DUEL.DM3", "",
                    "+exec \"kro_bmap.cfg\" +demo \"duel.dm3\""},
        CommandCase{"two blanks between commands become one", "", "q3dm17", "+set a 1  +set b 2",
                    "+exec \"kro_bmap.cfg\" +map \"q3dm17\" +set a 1 +set b 2"},
        CommandCase{"three become two", "", "q3dm17", "+set a 1   +set b 2",
                    "+exec \"kro_bmap.cfg\" +map \"q3dm17\" +set a 1  +set b 2"},
        CommandCase{"four become two", "", "q3dm17", "+set a 1    +set b 2",
                    "+exec \"kro_bmap.cfg\" +map \"q3dm17\" +set a 1  +set b 2"},
        CommandCase{"blanks in a quoted value stay", "", "q3dm17",
                    "+set g_password \"two  blanks\"",
                    "+exec \"kro_bmap.cfg\" +map \"q3dm17\" +set g_password \"two  blanks\""},
        CommandCase{"a mod in another case goes in the spelling on disk", "OSP", "Q3DM17", "",
                    "+set fs_game \"osp\" +exec \"kro_bmap.cfg\" +map \"q3dm17\""},
        CommandCase{"a mod or map not on disk goes as typed", "NewMod", "pak_only_map", "",
                    "+set fs_game \"NewMod\" +exec \"kro_bmap.cfg\" +map \"pak_only_map\""}),
    CaseName());

// Without leading blanks the joint before the extra arguments has two blanks, which become one.
// The blanks typed here lengthen that same run, so they aren't trimmed separately.
TEST_F(LaunchTest, LeadingBlanksOfTheExtraArgumentsAreTidiedWithTheRest)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    typeInto(*window, IDC_EXTRA_ARGS, "  +set a 1");
    std::string out;
    ASSERT_TRUE(window->BuildCommandLine(out));
    // The map part's blank, the after-map blank and the two typed ones: four, tidied to two.
    EXPECT_EQ(out, "+exec \"kro_bmap.cfg\" +map \"q3dm17\"  +set a 1");
}

TEST_F(LaunchTest, EmptyMapAsksWhetherToContinue)
{
    typeInto(*window, IDC_EXTRA_ARGS, "+set a 1");
    desktop.expectMessage("No map selected, continue?", IDNO, "No Map", MessageIcon::Question);
    std::string out = "unchanged";
    // Answering No makes the build return false and leave the caller's string as it was, which the
    // marker text shows.
    EXPECT_FALSE(window->BuildCommandLine(out));
    EXPECT_EQ(out, "unchanged");
    desktop.expectMessage("No map selected, continue?", IDYES);
    // Removes the marker so that it can't end up in the second result.
    out.clear();
    ASSERT_TRUE(window->BuildCommandLine(out));
    // The script's command and blank, the after-map blank and the typed text.
    EXPECT_EQ(out, "+exec \"kro_bmap.cfg\" +set a 1");
}

struct BadName {
    const char* what;
    int control;
    std::string text;
    // The words the message uses for the field, which must match those the launcher passes for
    // that control.
    const char* field;
};

class UnsafeNameTest : public LaunchTest, public ::testing::WithParamInterface<BadName> {};

TEST_P(UnsafeNameTest, StopsTheLaunchAndNamesTheField)
{
    window->control<ComboBox>(GetParam().control).setText(GetParam().text);
    // Queued before the press, since the launcher needs the answer while the press is still being
    // handled.
    desktop.expectMessage(UnquotableValueMessage(GetParam().field), IDOK, "Value Not Allowed",
                          MessageIcon::Error);
    press(*window, IDC_LAUNCH);
    EXPECT_TRUE(desktop.started.empty()) << GetParam().what;
}

// Names are placed between double quotes in the command line, so a quote inside one would end it
// early: with the first row, +rcon_password would become a word of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafeNameTest,
    ::testing::Values(
        BadName{"quote in the map", IDC_MAP, "q3dm17\" +rcon_password x", "the map or demo name"},
        BadName{"line break in the map", IDC_MAP, "q3dm17\nquit", "the map or demo name"},
        BadName{"quote in the mod", IDC_GAME_DIR, "osp\";quit;\"", "the Game Dir name"},
        // The argument split would take the closing quote as a character and run
        // the value on into the map's: the engine got "+quit".
        BadName{"a mod ending in a backslash", IDC_GAME_DIR, "m\\", "the Game Dir name"},
        BadName{"a map ending in a backslash", IDC_MAP, "q3dm1 +quit\\", "the map or demo name"}),
    CaseName());

// ---- starting the game
// ---------------------------------------------------------------------------

TEST_F(LaunchTest, StartsTheProgramWithTheArgumentsInTheGameFolder)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    // The semicolon and blank lie inside quotes, so the value must arrive as one argument, with
    // the quotes themselves removed.
    typeInto(*window, IDC_EXTRA_ARGS, "+set sv_hostname \"Frag; Fest\"");
    // Switched off so that the window is still open for the checks after the start.
    window->control<Button>(IDC_EXIT_ON_LAUNCH).setChecked(false);
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    ASSERT_EQ(desktop.started.size(), 1u);
    const platform::ProcessSpec& spec = desktop.started[0];
    EXPECT_EQ(spec.program, gameFolder() + "/quake3.exe");
    EXPECT_EQ(spec.workingFolder, gameFolder());
    EXPECT_EQ(spec.arguments, (std::vector<std::string>{"+exec", "kro_bmap.cfg", "+map", "q3dm17",
                                                        "+set", "sv_hostname", "Frag; Fest"}));
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(combo(IDC_EXTRA_ARGS)->itemText(0).toStdString(), "+set sv_hostname \"Frag; Fest\"")
        << "the extra arguments move to the top of their history";
}

// Leaves the Exit On Launch box untouched, so it relies on that box being set when the window
// starts.
TEST_F(LaunchTest, ExitOnLaunchClosesAfterAStart)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    EXPECT_TRUE(window->isEnded());
    EXPECT_NE(settingsFile("Kroveth.ini").find("Map=q3dm17"), std::string::npos)
        << "saved as on Escape, with Save On Exit set";
}

TEST_F(LaunchTest, AFailedStartIsReportedAndTheLauncherStays)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    // The start is attempted and fails, and its error text is added to the program path in the
    // message that follows.
    desktop.expectStart({false, "Exec format error"})
        .expectMessage("The game could not be started.\n\n" + gameFolder() +
                           "/quake3.exe: Exec format error",
                       IDOK, "Can't Start Quake3", MessageIcon::Error);
    press(*window, IDC_LAUNCH);
    EXPECT_FALSE(window->isEnded()) << "Exit On Launch does not apply";
}

TEST_F(LaunchTest, MissingProgramShowsTheProblemAfterTheHistoryMoved)
{
    // Removed only now, after the window has started, so the launch itself is what finds the
    // program missing.
    std::filesystem::remove(dir.file("game/quake3.exe"));
    typeInto(*window, IDC_MAP, "q3dm17");
    typeInto(*window, IDC_EXTRA_ARGS, "+set a 1");
    desktop.expectModal(IDD_PROBLEM, [this](Dialog& problem) {
        EXPECT_EQ(problem.control(IDC_TEXT).text(),
                  "Can't Start Quake3\r\n'Quake3.exe' isn't in the current directory.\r\nThis is "
                  "probably caused by one of your plugins changing directory for some reason.\r\n"
                  "If you know which plugin is doing it, you should send the author an email to "
                  "let them know.\r\nThe current Directory is '" +
                      gameFolder() + "'");
        // Checked while the dialog is still open, which proves that the history moved before the
        // problem was shown and not after it closed.
        EXPECT_EQ(combo(IDC_EXTRA_ARGS)->itemText(0).toStdString(), "+set a 1");
        press(problem, IDOK);
    });
    press(*window, IDC_LAUNCH);
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_FALSE(window->isEnded());
}

TEST_F(LaunchTest, TooLongACommandLineAsksFirst)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    std::string many;
    // Ten entries of 10 characters and thirty of 11 make 430, ending in a blank.
    for (int i = 0; i < 40; ++i)
        many += "+set v" + std::to_string(i) + " 1 ";
    window->control<ComboBox>(IDC_EXTRA_ARGS).setText(many);
    // The expected warning is worked out from the finished text, without the last blank: 35
    // characters up to the extra arguments plus 429 make 464.
    std::string warning = EngineLimitWarning(CheckEngineLimits(
        "+exec \"kro_bmap.cfg\" +map \"q3dm17\" " + many.substr(0, many.size() - 1)));
    // Makes sure that forty settings really do exceed a limit; otherwise the rest would test
    // nothing.
    ASSERT_FALSE(warning.empty());
    desktop.expectMessage(warning + "\n\nLaunch anyway?", IDNO, "Command Line Too Long",
                          MessageIcon::Warning);
    press(*window, IDC_LAUNCH);
    EXPECT_TRUE(desktop.started.empty());
    desktop.expectMessage(warning + "\n\nLaunch anyway?", IDYES).expectStart();
    press(*window, IDC_LAUNCH);
    // Counts both presses, so the one start belongs to the Yes answer.
    EXPECT_EQ(desktop.started.size(), 1u);
}

// ---- the launch menu: view and batch file -------------------------------------------------------

TEST_F(LaunchTest, ViewedCommandLineLaunchesAsEdited)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    window->control<Button>(IDC_EXIT_ON_LAUNCH).setChecked(false);
    // The steps are queued in the order they happen: menu choice, dialog, start.
    desktop.expectMenu(ID_VIEW_COMMAND_LINE)
        .expectModal(
            IDD_COMMAND_LINE,
            [](Dialog& view) {
                EXPECT_EQ(view.caption(), "Quake3 Command Line");
                EXPECT_EQ(view.control(IDC_TEXT).text(), "+exec \"kro_bmap.cfg\" +map \"q3dm17\"");
                // 34 counts quotes and blanks: 5 for +exec, 14 for the quoted script, 4 for +map,
                // 8 for the quoted map and 3 blanks.
                EXPECT_EQ(view.control(IDC_COMMAND_LENGTH).text(), "CommandLine Length: 34");
                EXPECT_EQ(view.control(IDC_COMMAND_WARNING).text(), "");
                typeInto(view, IDC_TEXT, "+map \"q3dm6\" +set fraglimit 5");
                press(view, IDOK);
            })
        .expectStart();
    pressLaunchArrow();
    ASSERT_EQ(desktop.started.size(), 1u);
    // The edited text replaces the built one completely, so the script's +exec is gone, and it is
    // split into arguments the same way.
    EXPECT_EQ(desktop.started[0].arguments,
              (std::vector<std::string>{"+map", "q3dm6", "+set", "fraglimit", "5"}));
    EXPECT_EQ(combo(IDC_EXTRA_ARGS)->lineEdit()->text().toStdString(), "")
        << "the box is not changed";
}

TEST_F(LaunchTest, CancelledViewLaunchesNothing)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    // No start is queued, because cancelling must end the launch here.
    desktop.expectMenu(ID_VIEW_COMMAND_LINE).expectModal(IDD_COMMAND_LINE, [](Dialog& view) {
        press(view, IDCANCEL);
    });
    pressLaunchArrow();
    EXPECT_TRUE(desktop.started.empty());
}

TEST_F(LaunchTest, BatchFileForALinuxFolder)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    std::string batch = dir.file("out/Kroveth.bat");
    // The folder has to exist before saving; a missing one leads to the error box tested at the
    // end.
    dir.makeDir("out");
    desktop.expectMenu(ID_MAKE_BATCH_FILE).expectFile(batch, 1);
    pressLaunchArrow();
    // The batch form has CRLF line ends and carries the command line as text, quotes included.
    EXPECT_EQ(dir.read("out/Kroveth.bat"),
              "@echo off\r\nrem Created with Kroveth v0.8\ncd " + gameFolder() +
                  "\r\nquake3.exe +exec \"kro_bmap.cfg\" +map \"q3dm17\"\r\n");
    ASSERT_EQ(desktop.fileChoices.size(), 1u);
    EXPECT_EQ(desktop.fileChoices[0].title, "Save Batch File As");
    EXPECT_EQ(desktop.fileChoices[0].initialName, "Kroveth.sh");
    EXPECT_TRUE(desktop.fileChoices[0].confirmOverwrite);
    EXPECT_TRUE(desktop.started.empty()) << "a batch file starts nothing";
    // The current folder must still be the game folder after the save.
    EXPECT_EQ(platform::currentDirectory(), gameFolder());
}

TEST_F(LaunchTest, ShellScriptStartsTheGameWithTheSameArgumentsAndIsPrivate)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    typeInto(*window, IDC_EXTRA_ARGS, "+set g_password \"it's $ecret\"");
    std::string script = dir.file("out/duel.sh");
    dir.makeDir("out");
    desktop.expectMenu(ID_MAKE_BATCH_FILE).expectFile(script, 0);
    pressLaunchArrow();
    // Each argument stands in single quotes so that the shell leaves $ecret alone. An apostrophe
    // closes the quotes, is escaped, and opens them again, so 'it'\''s $ecret' reads as it's
    // $ecret. If cd fails, the script exits instead of looking for the program in some other
    // folder.
    EXPECT_EQ(dir.read("out/duel.sh"),
              "#!/bin/sh\n# Created with Kroveth v0.8\ncd '" + gameFolder() +
                  "' || exit 1\n"
                  "exec './quake3.exe' '+exec' 'kro_bmap.cfg' '+map' 'q3dm17' '+set' 'g_password' "
                  "'it'\\''s $ecret'\n");
    struct stat st;
    ASSERT_EQ(stat(script.c_str(), &st), 0);
    // The mask drops the file type bits. The owner needs the execute bit to run the script, and
    // nobody else gets any access.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LaunchTest, ABatchFileWithAPasswordIsPrivateAndNeverWrittenThroughALink)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    typeInto(*window, IDC_EXTRA_ARGS, "+set password \"s3cret\"");
    std::string precious = dir.write("notes.txt", "mine");
    dir.makeDir("out");
    // The chosen name already exists as a link to another file. Saving must replace the link
    // itself and leave the file it points to unchanged.
    std::filesystem::create_symlink(precious, dir.file("out/Kroveth.bat"));
    desktop.expectMenu(ID_MAKE_BATCH_FILE).expectFile(dir.file("out/Kroveth.bat"), 1);
    pressLaunchArrow();
    EXPECT_EQ(dir.read("notes.txt"), "mine");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("out/Kroveth.bat")));
    // Shows that the new file was really written, since the two checks above would also pass if
    // the link had merely been deleted.
    EXPECT_NE(dir.read("out/Kroveth.bat").find("s3cret"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat(dir.file("out/Kroveth.bat").c_str(), &st), 0);
    // Readable and writable by the owner alone, without the execute bit the shell script gets.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LaunchTest, BatchFileThatCannotBeCreatedIsReported)
{
    typeInto(*window, IDC_MAP, "q3dm17");
    desktop.expectMenu(ID_MAKE_BATCH_FILE)
        .expectFile(dir.file("no/such/folder/x.bat"))
        .expectMessage("Error opening batch file\nPlease check disk is not full or read only\n",
                       IDOK, "Error Writing Batch File", MessageIcon::Error);
    pressLaunchArrow();
}

} // namespace
