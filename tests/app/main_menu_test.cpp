#include "launch/game_arguments.h"
#include "options/options_ids.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "settings/settings_store.h"

#include "support/engine_console.h"
#include "support/launcher_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class MainMenuTest : public LauncherFixture {
public:
    using LauncherFixture::combo;
    using LauncherFixture::desktop;
    using LauncherFixture::dir;
    using LauncherFixture::gameFolder;
    using LauncherFixture::window;

    // The menu as the player opens it: a right click in the window, away from any control.
    void rightClickWindow(QPoint at = QPoint(2, 2))
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, window->window()->mapToGlobal(at));
        QApplication::sendEvent(window->window(), &event);
    }
    void choose(int command)
    {
        desktop.expectMenu(command);
        rightClickWindow();
    }
    const Menu& shownMenu() { return desktop.menus.back().menu; }
    std::vector<std::string> texts(const Menu& menu)
    {
        std::vector<std::string> out;
        for (const Menu::Item& item : menu.items())
            out.push_back(item.separator ? "-" : item.text);
        return out;
    }
    std::vector<std::string> mapEntries() { return comboItems(IDC_MAP); }
};

TEST_F(MainMenuTest, TheMenuHoldsEveryCommandWithTheModsUnderOpenDir)
{
    dir.makeDir("game/cpma");
    dir.write("game/cpma/z.pk3", "");
    dir.write("game/osp/z.pk3", "");
    start();
    typeInto(*window, IDC_GAME_DIR, "osp");
    choose(0);
    const Menu& menu = shownMenu();
    EXPECT_EQ(texts(menu), (std::vector<std::string>{
                               "Open Dir", "Refresh/Display", "-", "Options", "Edit Map Cycle",
                               "Find Servers...", "Delete Current Mod", "-", "Profile", "Settings",
                               "-", "Exit", "Exit Without Saving"}));
    EXPECT_EQ(texts(*menu.at(0).subMenu),
              (std::vector<std::string>{"Quake3", "-", "BaseQ3", "cpma", "osp"}));
    EXPECT_EQ(menu.find(ID_OPEN_MOD_FOLDER_FIRST + 1)->text, "osp");
    EXPECT_EQ(texts(*menu.at(1).subMenu),
              (std::vector<std::string>{"Mods", "All Maps", "Maps in 'BaseQ3'", "Maps in 'osp'"}));
    EXPECT_FALSE(menu.find(ID_DELETE_CURRENT_MOD)->enabled);
    EXPECT_TRUE(menu.find(ID_EDIT_MAP_CYCLE)->enabled);
}

TEST_F(MainMenuTest, WithoutAModTheModMapsItemIsLeftOut)
{
    start();
    choose(0);
    EXPECT_EQ(shownMenu().find(ID_SHOW_MOD_MAPS), nullptr);
}

TEST_F(MainMenuTest, TheDemoVersionsFolderIsNamedDemoQ3)
{
    std::filesystem::rename(dir.file("game/baseq3"), dir.file("game/demoq3"));
    start();
    desktop.expectMenu(ID_OPEN_BASE_FOLDER);
    desktop.expectOpen(dir.file("game/demoq3")); // its spelling on disk
    rightClickWindow();
    EXPECT_EQ(shownMenu().find(ID_OPEN_BASE_FOLDER)->text, "DemoQ3");
    EXPECT_EQ(shownMenu().find(ID_SHOW_BASE_MAPS)->text, "Maps in 'DemoQ3'");
}

TEST_F(MainMenuTest, OpenArenasFolderIsNamedBaseOA)
{
    std::filesystem::rename(dir.file("game/baseq3"), dir.file("game/BaseOA"));
    start();
    desktop.expectMenu(ID_OPEN_BASE_FOLDER);
    desktop.expectOpen(dir.file("game/BaseOA"));
    rightClickWindow();
    EXPECT_EQ(shownMenu().find(ID_OPEN_BASE_FOLDER)->text, "BaseOA");
    EXPECT_EQ(shownMenu().find(ID_SHOW_BASE_MAPS)->text, "Maps in 'BaseOA'");
}

TEST_F(MainMenuTest, OpenArenasMapsAreListedFromItsBaseFolder)
{
    std::filesystem::rename(dir.file("game/baseq3"), dir.file("game/baseoa"));
    start();
    dir.write("game/baseoa/maps/oasago2.bsp", "IBSP");
    choose(ID_SHOW_BASE_MAPS);
    EXPECT_EQ(mapEntries(), (std::vector<std::string>{"oasago2", "q3dm17"}));
}

TEST_F(MainMenuTest, RightClickOnAboutShowsTheReadMeAndTheMenuKeyTheMenu)
{
    start();
    QWidget* about = window->control(IDC_ABOUT).widget();
    QPoint inside = about->mapTo(window->window(), about->rect().center());
    // The viewer, for a base game without a read-me: it says so as it opens, and closes.
    desktop.expectMessage("No documentation found.", IDOK);
    desktop.expectModal(IDD_DOC_VIEWER, [](Dialog& viewer) { EXPECT_TRUE(viewer.isEnded()); });
    rightClickWindow(inside);
    EXPECT_TRUE(desktop.menus.empty());

    desktop.expectMenu(0);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, inside,
                          about->mapToGlobal(about->rect().center()));
    QApplication::sendEvent(window->window(), &key);
    EXPECT_EQ(desktop.menus.size(), 1u);
}

// One row per command: what the player sees happen.
struct CommandCase {
    const char* what;
    int command;
    std::function<void(MainMenuTest&)> before; // after start-up, before the command
    std::function<void(MainMenuTest&)> check;
};

class MainMenuCommands : public MainMenuTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(MainMenuCommands, ReachItsHandler)
{
    const CommandCase& c = GetParam();
    start();
    desktop.expectMenu(c.command);
    if (c.before)
        c.before(*this); // files the command finds, and what it will ask
    rightClickWindow();
    c.check(*this);
}

std::string settingsBytes(MainMenuTest& t)
{
    return t.dir.read("config/Kroveth.ini");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainMenuCommands,
    ::testing::Values(
        CommandCase{"open the game folder", ID_OPEN_GAME_FOLDER,
                    [](MainMenuTest& f) { f.desktop.expectOpen(f.gameFolder()); },
                    [](MainMenuTest&) {}},
        CommandCase{"open the base folder in its spelling on disk", ID_OPEN_BASE_FOLDER,
                    [](MainMenuTest& f) { f.desktop.expectOpen(f.dir.file("game/baseq3")); },
                    [](MainMenuTest&) {}},
        CommandCase{"open a mod's folder", ID_OPEN_MOD_FOLDER_FIRST,
                    [](MainMenuTest& f) {
                        f.dir.write("game/osp/z.pk3", "");
                        f.window->RefreshMods();
                        f.desktop.expectOpen(f.dir.file("game/osp"));
                    },
                    [](MainMenuTest&) {}},
        CommandCase{"refresh the mods", ID_REFRESH_MODS,
                    [](MainMenuTest& f) { f.dir.write("game/newmod/z.pk3", ""); },
                    [](MainMenuTest& f) {
                        EXPECT_GE(f.combo(IDC_GAME_DIR)->findText(QStringLiteral("newmod")), 0);
                    }},
        CommandCase{"show all maps", ID_SHOW_ALL_MAPS,
                    [](MainMenuTest& f) { f.dir.write("game/baseq3/maps/q3dm6.bsp", "IBSP"); },
                    [](MainMenuTest& f) {
                        EXPECT_EQ(f.mapEntries(), (std::vector<std::string>{"q3dm17", "q3dm6"}));
                    }},
        CommandCase{"the base folder's maps", ID_SHOW_BASE_MAPS,
                    [](MainMenuTest& f) { f.dir.write("game/baseq3/maps/q3dm6.bsp", "IBSP"); },
                    [](MainMenuTest& f) {
                        EXPECT_EQ(f.mapEntries(), (std::vector<std::string>{"q3dm17", "q3dm6"}));
                    }},
        CommandCase{
            "the mod's maps alone", ID_SHOW_MOD_MAPS,
            [](MainMenuTest& f) {
                f.dir.write("game/osp/maps/ospdm1.bsp", "IBSP");
                typeInto(*f.window, IDC_GAME_DIR, "osp");
            },
            [](MainMenuTest& f) { EXPECT_EQ(f.mapEntries(), std::vector<std::string>{"ospdm1"}); }},
        CommandCase{"the options", ID_OPTIONS,
                    [](MainMenuTest& f) {
                        f.desktop.expectModal(IDD_OPTIONS_SHEET,
                                              [](Dialog& d) { d.endDialog(IDCANCEL); });
                    },
                    [](MainMenuTest&) {}},
        CommandCase{"edit the map cycle", ID_EDIT_MAP_CYCLE,
                    [](MainMenuTest& f) {
                        f.desktop.expectModal(IDD_MAP_CYCLE,
                                              [](Dialog& d) { press(d, IDC_MC_CANCEL); });
                    },
                    [](MainMenuTest& f) {
                        EXPECT_FALSE(f.window->control<Button>(IDC_USE_MAP_CYCLE).isChecked());
                    }},
        CommandCase{"load a profile", ID_LOAD_PROFILE,
                    [](MainMenuTest& f) {
                        f.dir.write("p.kvp", "[Settings]\r\nMap=q3dm6\r\n");
                        f.desktop.expectFile(f.dir.file("p.kvp"));
                    },
                    [](MainMenuTest& f) {
                        EXPECT_EQ(f.combo(IDC_MAP)->currentText().toStdString(), "q3dm6");
                    }},
        CommandCase{"save a profile", ID_SAVE_PROFILE,
                    [](MainMenuTest& f) { f.desktop.expectFile(f.dir.file("saved.kvp")); },
                    [](MainMenuTest& f) {
                        EXPECT_NE(f.dir.read("saved.kvp").find("[Settings]"), std::string::npos);
                    }},
        CommandCase{"load the settings", ID_LOAD_SETTINGS,
                    [](MainMenuTest& f) {
                        f.dir.write("config/Kroveth.ini", "[Settings]\r\nMap=q3dm6\r\n");
                    },
                    [](MainMenuTest& f) {
                        EXPECT_EQ(f.combo(IDC_MAP)->currentText().toStdString(), "q3dm6");
                    }},
        CommandCase{"save the settings, whatever Save On Exit says", ID_SAVE_SETTINGS,
                    [](MainMenuTest& f) {
                        f.window->control<Button>(IDC_SAVE_ON_EXIT).click();
                        typeInto(*f.window, IDC_MAP, "q3dm6");
                        f.desktop.expectMessage("Settings Saved", IDOK, "Saved",
                                                MessageIcon::Information);
                    },
                    [](MainMenuTest& f) {
                        EXPECT_NE(settingsBytes(f).find("Map=q3dm6"), std::string::npos);
                    }},
        CommandCase{"exit saves", ID_EXIT,
                    [](MainMenuTest& f) { typeInto(*f.window, IDC_MAP, "q3dm6"); },
                    [](MainMenuTest& f) {
                        EXPECT_TRUE(f.window->isEnded());
                        EXPECT_NE(settingsBytes(f).find("Map=q3dm6"), std::string::npos);
                    }},
        CommandCase{"exit without saving writes nothing", ID_EXIT_WITHOUT_SAVING,
                    [](MainMenuTest& f) { typeInto(*f.window, IDC_MAP, "q3dm6"); },
                    [](MainMenuTest& f) {
                        EXPECT_TRUE(f.window->isEnded());
                        EXPECT_FALSE(std::filesystem::exists(f.dir.file("config/Kroveth.ini")));
                    }}),
    [](const ::testing::TestParamInfo<CommandCase>& caseInfo) {
        std::string name = std::to_string(caseInfo.index) + "_";
        for (const char* c = caseInfo.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(MainMenuTest, AFailedSaveDoesNotSaySaved)
{
    start();
    dir.makeDir("config/Kroveth.ini"); // a folder in its place: the file cannot be written
    desktop.expectMenu(ID_SAVE_SETTINGS);
    desktop.expectMessage(
        "Kroveth could not save your settings to:\n" + dir.file("config/Kroveth.ini") +
            "\n\nPlease check that the folder exists, is writable and is not full.",
        IDOK, "Settings Not Saved");
    rightClickWindow();
}

// ---- the command-line menu ---------------------------------------------------------------------

class CommandMenuTest : public MainMenuTest {
protected:
    void chooseFromCommandMenu(int command)
    {
        desktop.expectMenu(command);
        press(*window, IDC_CMD_MENU);
    }
    std::string extraArgs() { return combo(IDC_EXTRA_ARGS)->currentText().toStdString(); }
};

TEST_F(CommandMenuTest, StandardCommandsAreAppendedWithOneBlank)
{
    start();
    chooseFromCommandMenu(ID_STANDARD_CHEATS);
    EXPECT_EQ(extraArgs(), "+set cheats 1");
    typeInto(*window, IDC_EXTRA_ARGS, "+set logfile 1 ");
    chooseFromCommandMenu(ID_STANDARD_CHEATS);
    EXPECT_EQ(extraArgs(), "+set logfile 1 +set cheats 1") << "two blanks become one";
}

TEST_F(CommandMenuTest, ExecListsTheConfigsOfBothFoldersAndAppendsTheChosenOne)
{
    dir.write("game/baseq3/autoexec.cfg", "");
    dir.write("game/baseq3/My.CFG", "");
    dir.write("game/osp/osp.cfg", "");
    start();
    typeInto(*window, IDC_GAME_DIR, "osp");
    chooseFromCommandMenu(10001);
    const Menu& exec = *shownMenu().at(1).subMenu;
    EXPECT_EQ(texts(*exec.at(0).subMenu), (std::vector<std::string>{"My.CFG", "autoexec.cfg"}));
    EXPECT_EQ(exec.at(0).text, "baseq3");
    EXPECT_EQ(exec.at(1).text, "osp");
    EXPECT_EQ(texts(*exec.at(1).subMenu), std::vector<std::string>{"osp.cfg"});
    EXPECT_EQ(exec.at(1).subMenu->at(0).id, 10500);
    EXPECT_EQ(extraArgs(), "+exec autoexec.cfg");
    chooseFromCommandMenu(10500);
    EXPECT_EQ(extraArgs(), "+exec autoexec.cfg +exec osp.cfg");
}

TEST_F(CommandMenuTest, ANameTheEngineWouldCutIsOfferedQuotedAndReachesItAsOneExec)
{
    dir.write("game/baseq3/autoexec.cfg", "");
    dir.write("game/baseq3/my duel.cfg", "");
    dir.write("game/baseq3/duel+ctf.cfg", "");
    dir.write("game/baseq3/say \"hi\".cfg", ""); // no quoting can carry a double quote
    dir.write("game/baseq3/two\nlines.cfg", ""); // nor a line break
    start();
    chooseFromCommandMenu(10002);
    const Menu& base = *shownMenu().at(1).subMenu->at(0).subMenu;
    EXPECT_EQ(texts(base),
              (std::vector<std::string>{"autoexec.cfg", "duel+ctf.cfg", "my duel.cfg", "-",
                                        "(2 configs not offered: their names cannot be passed "
                                        "to the game)"}));
    EXPECT_FALSE(base.at(4).enabled);
    EXPECT_EQ(extraArgs(), "+exec \"my duel.cfg\"");
    EXPECT_EQ(EngineCommandsFromArguments(GameArguments(extraArgs())),
              (std::vector<ConsoleCommand>{{"exec", "my duel.cfg"}}));

    chooseFromCommandMenu(10001);
    EXPECT_EQ(extraArgs(), "+exec \"my duel.cfg\" +exec \"duel+ctf.cfg\"");
    EXPECT_EQ(EngineCommandsFromArguments(GameArguments(extraArgs())),
              (std::vector<ConsoleCommand>{{"exec", "my duel.cfg"}, {"exec", "duel+ctf.cfg"}}));
}

TEST_F(CommandMenuTest, AFolderWhoseConfigsAreAllHiddenSaysSoInsteadOfHavingNone)
{
    dir.write("game/osp/say \"hi\".cfg", "");
    start();
    typeInto(*window, IDC_GAME_DIR, "osp");
    chooseFromCommandMenu(0);
    const Menu& mod = *shownMenu().at(1).subMenu->at(1).subMenu;
    EXPECT_EQ(texts(mod), std::vector<std::string>{
                              "(1 config not offered: its name cannot be passed to the game)"});
    EXPECT_FALSE(mod.at(0).enabled);
}

TEST_F(CommandMenuTest, WithoutAModTheModMenuIsGrayedAndAnEmptyFolderSaysSo)
{
    start();
    chooseFromCommandMenu(0);
    const Menu& exec = *shownMenu().at(1).subMenu;
    EXPECT_EQ(exec.at(1).text, "No Mod Selected");
    EXPECT_FALSE(exec.at(1).enabled);
    EXPECT_EQ(texts(*exec.at(0).subMenu), std::vector<std::string>{"No configs in 'BASEQ3'"});
    EXPECT_FALSE(exec.at(0).subMenu->at(0).enabled);
}

} // namespace
