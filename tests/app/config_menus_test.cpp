/*
 * Checks the launcher's config button and its drop-down menu: which .cfg file is named, listed,
 * opened or created, and what the player is told when that fails. A test lays out folders and
 * settings, calls start(), queues on the fake desktop the menus, dialogs, messages and program
 * starts it expects, and only then clicks. One click runs the whole chain of answers, so what
 * follows reads the recorded menus, the started programs or the files on disk. The later fixtures
 * add a second "home" folder, whose configs win over those of the game folder.
 */
#include "config/config_files.h"
#include "options/options_ids.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "settings/settings_store.h"

#include "support/launcher_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class ConfigMenusTest : public LauncherFixture {
protected:
    // Clicks four pixels inside the right edge, for example at x = 96 on a button 100 wide,
    // because that strip opens the menu while a plain press opens the named config. Queue every
    // answer first: the menu, its command and any dialogs run within this click.
    void pressEditArrow()
    {
        QWidget* button = window->control(IDC_EDIT_CONFIG).widget();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, 4));
    }
    // The edit menu, answered with `command`; what the command asks next is expected after it.
    void expectEditMenu(int command) { desktop.expectMenu(command); }
    // Flattens a menu into strings, with "-" for a separator, so that order and grouping can be
    // compared in one go.
    std::vector<std::string> texts(const Menu& menu)
    {
        std::vector<std::string> out;
        for (const Menu::Item& item : menu.items())
            out.push_back(item.separator ? "-" : item.text);
        return out;
    }
    // The latest menu the desktop recorded, so a menu must have been shown before this is called.
    const Menu& shownMenu() { return desktop.menus.back().menu; }
    // The new-config prompt, answered with a name (nothing: cancelled).
    void expectPrompt(std::string proposed, std::optional<std::string> answer)
    {
        // The lambda holds copies of both strings because it runs only when the dialog opens, long
        // after this function has returned.
        desktop.expectModal(IDD_TEXT_PROMPT, [proposed, answer](Dialog& d) {
            EXPECT_EQ(d.caption(), "New Config");
            EXPECT_EQ(d.control(IDC_TEXT).text(), proposed);
            // Returning here keeps a cancelled prompt from going on to read the empty optional and
            // press OK as well.
            if (!answer) {
                press(d, IDCANCEL);
                return;
            }
            typeInto(d, IDC_TEXT, *answer);
            press(d, IDOK);
        });
    }
};

// One folder layout and the caption it must give; an empty file list also means a disabled button.
struct EditConfigCase {
    const char* what;
    std::vector<std::string> files;
    const char* caption;
};

class EditConfigButton : public ConfigMenusTest,
                         public ::testing::WithParamInterface<EditConfigCase> {};

TEST_P(EditConfigButton, NamesTheFirstConfigFound)
{
    // The files must exist before start(), since the button is checked as it stands right after
    // startup, with no click in between.
    for (const std::string& file : GetParam().files)
        dir.write("game/baseq3/" + file, "");
    start();
    EXPECT_EQ(window->control(IDC_EDIT_CONFIG).text(), GetParam().caption);
    EXPECT_EQ(window->control(IDC_EDIT_CONFIG).isEnabled(), GetParam().files.size() > 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditConfigButton,
                         ::testing::Values(EditConfigCase{"custom before q3config",
                                                          {"q3config.cfg", "custom.cfg"},
                                                          "&Edit \"Custom.cfg\""},
                                           EditConfigCase{"any case on disk",
                                                          {"Q3CONFIG.CFG"},
                                                          "&Edit \"Q3Config.cfg\""},
                                           EditConfigCase{"none of them", {}, "No .cfg Found"}),
                         [](const ::testing::TestParamInfo<EditConfigCase>& caseInfo) {
                             // The index names the test because the descriptions hold blanks,
                             // which a GoogleTest name may not contain.
                             return std::to_string(caseInfo.index);
                         });

TEST_F(ConfigMenusTest, APlainClickOpensTheButtonsConfigInItsSpellingOnDisk)
{
    dir.write("game/baseq3/Q3CONFIG.CFG", "");
    start();
    // The caption uses a fixed spelling, "Q3Config.cfg", but the path must keep the capitals on
    // disk, or a case-sensitive file system would not find the file.
    desktop.expectOpen(dir.file("game/baseq3/Q3CONFIG.CFG"));
    press(*window, IDC_EDIT_CONFIG);
}

TEST_F(ConfigMenusTest, AnEmptyBaseQ3BesideBaseq3HidesNoConfig)
{
    dir.write("game/baseq3/q3config.cfg", "");
    // Two folders that differ only in case can exist side by side only on a case-sensitive file
    // system. The empty one must not be picked in place of the one with the config.
    dir.makeDir("game/BaseQ3");
    start();
    EXPECT_EQ(window->control(IDC_EDIT_CONFIG).text(), "&Edit \"Q3Config.cfg\"");
    desktop.expectOpen(dir.file("game/baseq3/q3config.cfg"));
    press(*window, IDC_EDIT_CONFIG);
    // Command 0 means the menu was closed without a choice; it is still recorded, so its items can
    // be checked.
    expectEditMenu(0);
    pressEditArrow();
    EXPECT_EQ(texts(*shownMenu().at(0).subMenu),
              (std::vector<std::string>{"q3config.cfg", "-", "New..."}));
}

TEST_F(ConfigMenusTest, NoProgramForTheDefaultOpenTriesThePlayersEditorThenReports)
{
    dir.write("game/baseq3/autoexec.cfg", "");
    std::string editor = dir.write("bin/my-editor", "#!/bin/sh\n");
    // The script needs its execute bit to count as a program that can be run.
    fs::permissions(editor, fs::perms::owner_all);
    ::setenv("VISUAL", (editor + " --wait").c_str(), 1);
    ::unsetenv("EDITOR");
    start();
    // The false makes the desktop's own opening fail, which is what sends the launcher on to the
    // editor from the environment.
    desktop.expectOpen(dir.file("game/baseq3/autoexec.cfg"), false);
    // The start fails too, and its reason must turn up in brackets after the editor's path in the
    // message below.
    desktop.expectStart({false, "Permission denied"});
    desktop.expectMessage(
        "Error reading cfg file!\nPossibly no program assosiated with .cfg files.\n\nTried: "
        "the desktop's program for .cfg files, " +
            editor +
            " (Permission denied).\nSet "
            "$VISUAL or $EDITOR, or choose a program on the options sheet (Config page).",
        IDOK, "Error Reading .cfg File", MessageIcon::Error);
    press(*window, IDC_EDIT_CONFIG);
    // Stops the test here if nothing was started, as the next line indexes the first entry.
    ASSERT_EQ(desktop.started.size(), 1u);
    // The value of $VISUAL is split at the blank: the first word is the program, "--wait" stays an
    // argument, and the config's path comes last.
    EXPECT_EQ(desktop.started[0].arguments,
              (std::vector<std::string>{"--wait", dir.file("game/baseq3/autoexec.cfg")}));

    // The desktop fails again but the editor now starts, so no message is queued and none may
    // appear.
    desktop.expectOpen(dir.file("game/baseq3/autoexec.cfg"), false).expectStart();
    press(*window, IDC_EDIT_CONFIG);
    EXPECT_TRUE(desktop.done()) << "an editor that starts is all";
    ::unsetenv("VISUAL");
}

TEST(EnvironmentEditorsTest, ATerminalEditorRunsInTheTerminalEmulator)
{
    TempDir dir;
    for (const char* name : {"bin/vim", "bin/x-terminal-emulator"}) {
        dir.write(name, "#!/bin/sh\n");
        fs::permissions(dir.file(name), fs::perms::owner_all);
    }
    const char* path = std::getenv("PATH");
    // PATH is copied into a string because the pointer from getenv may no longer be valid once
    // setenv has changed the variable.
    std::string saved = path ? path : "";
    ::setenv("PATH", dir.file("bin").c_str(), 1);
    // PATH now holds just the temporary bin folder, so a real vim or terminal on the machine
    // cannot affect the result. The empty second argument yields no editor and "vim" in the third
    // yields one.
    std::vector<platform::ProcessSpec> editors = EnvironmentEditors("/g/a.cfg", "", "vim");
    std::vector<platform::ProcessSpec> none = EnvironmentEditors("/g/a.cfg", "nosuch", nullptr);
    ::setenv("PATH", saved.c_str(), 1);
    // The assertions wait until PATH is restored, because a failing ASSERT leaves the test at once
    // and would hand the changed PATH to later tests.
    ASSERT_EQ(editors.size(), 1u);
    // The terminal becomes the program to start, and the editor moves into its arguments after
    // "-e" with its full path.
    EXPECT_EQ(editors[0].program, dir.file("bin/x-terminal-emulator"));
    EXPECT_EQ(editors[0].arguments,
              (std::vector<std::string>{"-e", dir.file("bin/vim"), "/g/a.cfg"}));
    EXPECT_TRUE(none.empty()) << "a name that is no program on PATH";
}

TEST_F(ConfigMenusTest, TheConfiguredEditorGetsThePathAsOneArgument)
{
    dir.write("game/baseq3/autoexec.cfg", "");
    settings.SetOptionInt("CfgEditType", 1);
    // The %1 gives way to the config's path while the plain 1 before it stays, so the setting
    // splits into the program and three arguments.
    settings.SetOptionString("CfgEditProgram", "/usr/bin/editor --line 1 %1");
    start();
    // No opening by the desktop is queued: with CfgEditType at 1 the configured program is started
    // directly.
    desktop.expectStart();
    press(*window, IDC_EDIT_CONFIG);
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].program, "/usr/bin/editor");
    EXPECT_EQ(desktop.started[0].arguments,
              (std::vector<std::string>{"--line", "1", dir.file("game/baseq3/autoexec.cfg")}));
}

TEST_F(ConfigMenusTest, AnEditorThatDoesNotStartIsReportedWithItsReason)
{
    dir.write("game/baseq3/autoexec.cfg", "");
    settings.SetOptionInt("CfgEditType", 1);
    settings.SetOptionString("CfgEditProgram", "/nonexistent/editor");
    start();
    // The reason given here must reach the player word for word, on the second line of the
    // message.
    desktop.expectStart({false, "No such file or directory"});
    desktop.expectMessage(
        "Could not start the config editor \"/nonexistent/editor\":\nNo such file or "
        "directory\n\nYou can change it in the options (Config page).",
        IDOK, "Editor Not Started", MessageIcon::Error);
    press(*window, IDC_EDIT_CONFIG);
}

TEST_F(ConfigMenusTest, WithoutAnEditorProgramThePlayerIsSentToTheOptions)
{
    dir.write("game/baseq3/autoexec.cfg", "");
    settings.SetOptionInt("CfgEditType", 1);
    start();
    desktop.expectMessage(
        "No program specified  for editing config files.\nYou need to set up your "
        "config options",
        IDOK, "No Program Specified", MessageIcon::Information);
    // Once the message is answered the options sheet opens as a modal dialog, so the callback has
    // to close it for the click to return.
    desktop.expectModal(IDD_OPTIONS_SHEET, [](Dialog& d) { d.endDialog(IDCANCEL); });
    press(*window, IDC_EDIT_CONFIG);
}

TEST_F(ConfigMenusTest, TheEditMenuListsBothFoldersAboveNew)
{
    dir.write("game/baseq3/autoexec.cfg", "");
    dir.write("game/baseq3/My.Cfg", "");
    dir.write("game/osp/osp.cfg", "");
    start();
    typeInto(*window, IDC_GAME_DIR, "osp");
    // Command ids count up from 10000 for the base folder and from 10500 for the mod, by position
    // in the submenu. So 10500 is the mod's first entry, osp.cfg, and 10000 further down is
    // My.Cfg.
    expectEditMenu(10500);
    desktop.expectOpen(dir.file("game/osp/osp.cfg"));
    pressEditArrow();
    const Menu& menu = shownMenu();
    EXPECT_TRUE(desktop.menus.back().rightAligned);
    EXPECT_EQ(menu.at(0).text, "BaseQ3");
    // Capitals sort before small letters here, which puts "My.Cfg" ahead of "autoexec.cfg" and so
    // makes it entry 10000.
    EXPECT_EQ(texts(*menu.at(0).subMenu),
              (std::vector<std::string>{"My.Cfg", "autoexec.cfg", "-", "New..."}));
    EXPECT_EQ(menu.at(1).text, "osp");
    EXPECT_EQ(texts(*menu.at(1).subMenu), (std::vector<std::string>{"osp.cfg", "-", "New..."}));

    expectEditMenu(10000);
    desktop.expectOpen(dir.file("game/baseq3/My.Cfg"));
    pressEditArrow();
}

TEST_F(ConfigMenusTest, AnEmptyBaseFolderStillOffersNewAndNoModGraysTheModMenu)
{
    dir.write("game/baseq3/autoexec.cfg", ""); // the button needs one config to be enabled
    start();
    // The file goes only after start(), so the button is still enabled, while the menu reads the
    // folder anew at the click and finds it empty.
    std::filesystem::remove(dir.file("game/baseq3/autoexec.cfg"));
    expectEditMenu(0);
    pressEditArrow();
    const Menu& menu = shownMenu();
    EXPECT_EQ(texts(*menu.at(0).subMenu),
              (std::vector<std::string>{"No configs in 'BASEQ3'", "-", "New..."}));
    // The placeholder is a grayed entry, so it cannot be chosen as if it were a config.
    EXPECT_FALSE(menu.at(0).subMenu->at(0).enabled);
    EXPECT_EQ(menu.at(1).text, "No Mod Selected");
    EXPECT_FALSE(menu.at(1).enabled);
}

// ---- the engine's home folder ------------------------------------------------------------------

// Configs in the game folder and in a home folder (the option "HomePath"), some in both.
class HomeConfigsTest : public ConfigMenusTest {
protected:
    // Spells the shared names differently in the two folders (autoexec.cfg and Autoexec.cfg, osp
    // and OSP), so the tests also show that files and folders are matched without regard to case.
    HomeConfigsTest()
    {
        settings.SetOptionString("HomePath", dir.file("home"));
        dir.write("game/baseq3/autoexec.cfg", "game");
        dir.write("game/baseq3/My.Cfg", "");
        dir.write("game/baseq3/custom.cfg", "");
        dir.write("home/baseq3/Autoexec.cfg", "home");
        dir.write("home/baseq3/q3config.cfg", "");
        dir.write("game/osp/osp.cfg", "");
        dir.write("home/OSP/OSP.CFG", "");
        dir.write("home/OSP/extra.cfg", "");
    }
};

TEST_F(HomeConfigsTest, TheMenusListTheConfigsOfBothFoldersOnce)
{
    start();
    typeInto(*window, IDC_GAME_DIR, "osp");
    // 10003 is 10000 plus index 3, the fourth base entry: q3config.cfg, which only the home folder
    // holds.
    expectEditMenu(10003);
    desktop.expectOpen(dir.file("home/baseq3/q3config.cfg"));
    pressEditArrow();
    const Menu& menu = shownMenu();
    // The game folder's names come first, sorted, and those found only in the home folder follow.
    // The autoexec, present in both, is listed once in the game folder's spelling.
    EXPECT_EQ(texts(*menu.at(0).subMenu),
              (std::vector<std::string>{"My.Cfg", "autoexec.cfg", "custom.cfg", "q3config.cfg", "-",
                                        "New..."}));
    // "extra.cfg" stands after "osp.cfg" although it sorts before it, because the home's own names
    // are appended rather than merged in.
    EXPECT_EQ(texts(*menu.at(1).subMenu),
              (std::vector<std::string>{"osp.cfg", "extra.cfg", "-", "New..."}));
}

TEST_F(HomeConfigsTest, AConfigInBothFoldersOpensWhereTheGameReadsIt)
{
    start();
    typeInto(*window, IDC_GAME_DIR, "osp");
    // 10001 is the entry labelled "autoexec.cfg" in the game folder's spelling, yet the copy that
    // opens is the home's Autoexec.cfg.
    expectEditMenu(10001);
    desktop.expectOpen(dir.file("home/baseq3/Autoexec.cfg"));
    pressEditArrow();
    expectEditMenu(10500);
    desktop.expectOpen(dir.file("home/OSP/OSP.CFG"));
    pressEditArrow();
    expectEditMenu(10000);
    desktop.expectOpen(dir.file("game/baseq3/My.Cfg")); // only the game folder holds it
    pressEditArrow();
}

TEST_F(HomeConfigsTest, TheButtonNamesTheHomesConfigAndOpensIt)
{
    start();
    // The game folder holds a custom.cfg, which ranks above an autoexec within one folder, but the
    // home is searched through first and its autoexec wins.
    EXPECT_EQ(window->control(IDC_EDIT_CONFIG).text(), "&Edit \"Autoexec.cfg\"")
        << "the home's configs are the game's first";
    desktop.expectOpen(dir.file("home/baseq3/Autoexec.cfg"));
    press(*window, IDC_EDIT_CONFIG);
}

TEST_F(HomeConfigsTest, AHomeWithoutConfigsLeavesTheButtonToTheGameFolder)
{
    std::filesystem::remove(dir.file("home/baseq3/Autoexec.cfg"));
    std::filesystem::remove(dir.file("home/baseq3/q3config.cfg"));
    start();
    // With the home's two configs gone the search moves on to the game folder, where custom.cfg
    // comes before the autoexec that is also there.
    EXPECT_EQ(window->control(IDC_EDIT_CONFIG).text(), "&Edit \"Custom.cfg\"");
    desktop.expectOpen(dir.file("game/baseq3/custom.cfg"));
    press(*window, IDC_EDIT_CONFIG);
}

// ---- new configs -------------------------------------------------------------------------------

class NewConfigTest : public ConfigMenusTest {
protected:
    // The autoexec ends without a line break, so the tests can see that an added exec line starts
    // on a line of its own.
    void SetUp() override { dir.write("game/baseq3/autoexec.cfg", "bind x kill"); }
};

TEST_F(NewConfigTest, CreatesOpensAndRegistersTheConfigInAutoexec)
{
    dir.write("game/KroAutoInc.kcg", "seta name Player\r\nseta rate 25000");
    // This option makes the contents of KroAutoInc.kcg go into the new file below its header line.
    settings.SetOptionInt("IncAutoexecCommands", 1);
    start();
    expectEditMenu(ID_NEW_BASE_CONFIG);
    // The name is typed without an extension and becomes test.cfg.
    expectPrompt("custom.cfg", "test");
    // The new config is opened first and the question about the autoexec comes after it.
    desktop.expectOpen(dir.file("game/baseq3/test.cfg"));
    desktop.expectMessage("Do you want to add 'exec test.cfg' to the autoexec in " +
                              dir.file("game/baseq3"),
                          IDYES, "Add '+exec test.cfg' to autoexec.cfg?", MessageIcon::Question);
    pressEditArrow();
    EXPECT_EQ(dir.read("game/baseq3/test.cfg"),
              "//Created by Kroveth\r\nseta name Player\r\nseta rate 25000");
    EXPECT_EQ(dir.read("game/baseq3/autoexec.cfg"), "bind x kill\r\nexec test.cfg");
}

TEST_F(NewConfigTest, ANameWithABlankIsExecutedInQuotes)
{
    start();
    expectEditMenu(ID_NEW_BASE_CONFIG);
    expectPrompt("custom.cfg", "my duel");
    desktop.expectOpen(dir.file("game/baseq3/my duel.cfg"));
    // The question shows the name without quotes; they are added only in the line written to the
    // autoexec.
    desktop.expectMessage("Do you want to add 'exec my duel.cfg' to the autoexec in " +
                              dir.file("game/baseq3"),
                          IDYES);
    pressEditArrow();
    EXPECT_EQ(dir.read("game/baseq3/autoexec.cfg"), "bind x kill\r\nexec \"my duel.cfg\"")
        << "unquoted, the console would run exec on \"my\"";
}

TEST_F(NewConfigTest, TheStandardCommandsGoInOnlyWhenAskedFor)
{
    // The commands file exists but IncAutoexecCommands is not set, so the new config holds nothing
    // except its header.
    dir.write("game/KroAutoInc.kcg", "seta name Player");
    start();
    expectEditMenu(ID_NEW_BASE_CONFIG);
    expectPrompt("custom.cfg", "plain");
    desktop.expectOpen(dir.file("game/baseq3/plain.cfg"));
    desktop.expectMessage(
        "Do you want to add 'exec plain.cfg' to the autoexec in " + dir.file("game/baseq3"), IDNO);
    pressEditArrow();
    EXPECT_EQ(dir.read("game/baseq3/plain.cfg"), "//Created by Kroveth\r\n");
    EXPECT_EQ(dir.read("game/baseq3/autoexec.cfg"), "bind x kill") << "No keeps the autoexec";
}

TEST_F(NewConfigTest, AnExistingNameAndAFolderInTheNameAskAgain)
{
    // The capital matters twice: custom.cfg counts as taken, so config.cfg is proposed instead,
    // and typing "custom" is refused although the spelling on disk differs.
    dir.write("game/baseq3/Custom.cfg", "mine");
    start();
    expectEditMenu(ID_NEW_BASE_CONFIG);
    expectPrompt("config.cfg", "custom");
    desktop.expectMessage("Can't create config\ncustom.cfg already exists in " +
                              dir.file("game/baseq3"),
                          IDOK, "Can't Create Config", MessageIcon::Error);
    // After a refusal the prompt returns with the last name, here completed to "custom.cfg". A
    // name that is no plain file name comes back just as typed, as the third prompt shows.
    expectPrompt("custom.cfg", "../escape");
    desktop.expectMessage(
        "\"../escape\" is not a plain file name: a config's name may not hold '/', "
        "'\\' or '..'.",
        IDOK, "Invalid File Name", MessageIcon::Error);
    // Cancelling is what ends the round of prompts; nothing has been created by then.
    expectPrompt("../escape", std::nullopt);
    pressEditArrow();
    EXPECT_EQ(dir.read("game/baseq3/Custom.cfg"), "mine");
    // This is where "../escape" would have landed, one level above baseq3.
    EXPECT_FALSE(std::filesystem::exists(dir.file("game/escape.cfg")));
}

TEST_F(NewConfigTest, AModsConfigIsProposedByTheModsNameAndTheAutoexecIsNotAskedWithoutTheOption)
{
    // The mod already has an autoexec, so the proposal is the mod's own name; without one it would
    // be autoexec.cfg, as in the tests with a new mod.
    dir.write("game/osp/autoexec.cfg", "");
    settings.SetOptionInt("AutoExecNewConfig", 0);
    start();
    typeInto(*window, IDC_GAME_DIR, "osp");
    expectEditMenu(ID_NEW_MOD_CONFIG);
    // An extension in capitals is recognised, so the file is not named TEST.CFG.cfg.
    expectPrompt("osp.cfg", "TEST.CFG");
    desktop.expectOpen(dir.file("game/osp/TEST.CFG"));
    pressEditArrow();
    EXPECT_EQ(dir.read("game/osp/TEST.CFG"), "//Created by Kroveth\r\n");
}

TEST_F(NewConfigTest, ANewAutoexecAsksNothingMore)
{
    std::filesystem::remove(dir.file("game/baseq3/autoexec.cfg"));
    // With the autoexec gone, some other config must keep the button enabled.
    dir.write("game/baseq3/q3config.cfg", "");
    start();
    expectEditMenu(ID_NEW_BASE_CONFIG);
    // A folder without an autoexec gets that name proposed first. No question is queued after it,
    // as the new file would only execute itself.
    expectPrompt("autoexec.cfg", "autoexec.cfg");
    desktop.expectOpen(dir.file("game/baseq3/autoexec.cfg"));
    pressEditArrow();
    EXPECT_EQ(dir.read("game/baseq3/autoexec.cfg"), "//Created by Kroveth\r\n");
}

TEST_F(NewConfigTest, AConfigThatCannotBeCreatedIsReported)
{
    start();
    typeInto(*window, IDC_GAME_DIR, "typedmod"); // named but never created
    expectEditMenu(ID_NEW_MOD_CONFIG);
    expectPrompt("autoexec.cfg", "x");
    // The missing mod folder is not created for the new file, and after the message there is
    // neither an opening nor another prompt.
    desktop.expectMessage("Unable to create x.cfg in " + dir.file("game/typedmod"), IDOK,
                          "Unable To Create Config", MessageIcon::Error);
    pressEditArrow();
}

// ---- new configs with the engine's home folder -------------------------------------------------

// A home folder ("HomePath") beside the game folder, both writable.
class HomeNewConfigTest : public ConfigMenusTest {
protected:
    // The setting is made in the constructor, so it is in place before a test calls start().
    HomeNewConfigTest() { settings.SetOptionString("HomePath", dir.file("home")); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
};

TEST_F(HomeNewConfigTest, AModOnlyTheHomeHoldsGetsItsNewConfigThere)
{
    dir.write("game/baseq3/q3config.cfg", ""); // the button needs one config to be enabled
    // One file is enough to make the mod's folder exist in the home, and it is no config, so the
    // mod's menu starts out without any.
    dir.write("home/HomeMod/pak0.pk3", "");
    start();
    // Typed in small letters, the mod must still be found as "HomeMod", and the new file must go
    // under that spelling.
    typeInto(*window, IDC_GAME_DIR, "homemod");
    expectEditMenu(ID_NEW_MOD_CONFIG);
    expectPrompt("autoexec.cfg", "duel");
    desktop.expectOpen(dir.file("home/HomeMod/duel.cfg"));
    pressEditArrow();
    EXPECT_EQ(dir.read("home/HomeMod/duel.cfg"), "//Created by Kroveth\r\n");
    EXPECT_FALSE(exists("game/homemod")) << "no second folder of the mod in the game folder";

    // The mod's menu now lists it and opens it there.
    expectEditMenu(10500);
    desktop.expectOpen(dir.file("home/HomeMod/duel.cfg"));
    pressEditArrow();
    EXPECT_EQ(texts(*shownMenu().at(1).subMenu),
              (std::vector<std::string>{"duel.cfg", "-", "New..."}));
}

TEST_F(HomeNewConfigTest, TheExecLineGoesIntoTheAutoexecTheGameRuns)
{
    // The two autoexecs have different contents, so the checks below can tell which copy was
    // changed.
    dir.write("game/baseq3/autoexec.cfg", "bind x kill");
    dir.write("home/baseq3/Autoexec.cfg", "bind y kill");
    start();
    expectEditMenu(ID_NEW_BASE_CONFIG);
    expectPrompt("custom.cfg", "test");
    // The new config goes into the game folder, which has a baseq3 of its own, while the exec line
    // goes into the home's autoexec.
    desktop.expectOpen(dir.file("game/baseq3/test.cfg"));
    desktop.expectMessage("Do you want to add 'exec test.cfg' to the autoexec in " +
                              dir.file("home/baseq3"),
                          IDYES, "Add '+exec test.cfg' to autoexec.cfg?", MessageIcon::Question);
    pressEditArrow();
    EXPECT_EQ(dir.read("home/baseq3/Autoexec.cfg"), "bind y kill\r\nexec test.cfg");
    EXPECT_EQ(dir.read("game/baseq3/autoexec.cfg"), "bind x kill")
        << "the game never runs this one";

    // The button and the menu's autoexec.cfg open the same copy.
    EXPECT_EQ(window->control(IDC_EDIT_CONFIG).text(), "&Edit \"Autoexec.cfg\"");
    desktop.expectOpen(dir.file("home/baseq3/Autoexec.cfg"));
    press(*window, IDC_EDIT_CONFIG);
    // 10000 is now autoexec.cfg, as the new test.cfg sorts after it.
    expectEditMenu(10000);
    desktop.expectOpen(dir.file("home/baseq3/Autoexec.cfg"));
    pressEditArrow();
    EXPECT_EQ(shownMenu().at(0).subMenu->at(0).text, "autoexec.cfg");
}

TEST_F(HomeNewConfigTest, TheHomesAutoexecKeepsASecondOneOutOfTheGameFolder)
{
    dir.write("game/baseq3/q3config.cfg", "");
    dir.write("home/baseq3/autoexec.cfg", "bind y kill");
    start();
    expectEditMenu(ID_NEW_BASE_CONFIG);
    // The proposal is already custom.cfg, since the home's autoexec counts although the game
    // folder has none. The typed name then clashes with it whatever its case.
    expectPrompt("custom.cfg", "AUTOEXEC");
    desktop.expectMessage("Can't create config\nAUTOEXEC.cfg already exists in " +
                              dir.file("home/baseq3"),
                          IDOK, "Can't Create Config", MessageIcon::Error);
    expectPrompt("AUTOEXEC.cfg", std::nullopt);
    pressEditArrow();
    // Both spellings are checked because they are two separate files on a case-sensitive file
    // system.
    EXPECT_FALSE(exists("game/baseq3/autoexec.cfg"));
    EXPECT_FALSE(exists("game/baseq3/AUTOEXEC.cfg"));
    EXPECT_EQ(dir.read("home/baseq3/autoexec.cfg"), "bind y kill");
}

} // namespace
