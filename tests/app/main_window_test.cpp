#include "app/launcher_dlg.h"

#include "resources/ids.h"
#include "resources/menus.h"
#include "resources/version.h"
#include "settings/settings_store.h"

#include "support/launcher_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainWindowTest : public LauncherFixture {
protected:
    std::string settingsFile() { return LauncherFixture::settingsFile("Kroveth.ini"); }
    void writeSettings(const std::string& name, const std::string& content)
    {
        dir.write("config/" + name, content);
    }
};

// At twice the usual size the window would be taller than a screen of 1280 by 1000: it and
// its tab page are laid out smaller, every control of both inside it.
TEST_F(MainWindowTest, AtALargeFontTheWholeWindowFitsTheScreen)
{
    QFont usual = QApplication::font(), large = usual;
    large.setPointSize(20);
    QApplication::setFont(large);
    start();
    QApplication::setFont(usual);
    QWidget* main = window->window();
    QSize room = Dialog::roomOnScreen(*QGuiApplication::primaryScreen());
    EXPECT_LE(main->width(), room.width());
    EXPECT_LE(main->height(), room.height());
    EXPECT_LT(main->font().pointSizeF(), 20);
    int checked = 0;
    for (QWidget* widget : main->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(main) || widget->isWindow())
            continue;
        QRect inMain(widget->mapTo(main, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(main->rect().contains(inMain))
            << widget->metaObject()->className() << " " << widget->objectName().toStdString()
            << " lies outside the window";
        if (qobject_cast<QDialog*>(widget)) { // a tab page: laid out in the window's font
            EXPECT_EQ(widget->font().pointSizeF(), main->font().pointSizeF());
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(MainWindowTest, EnterInAComboBoxNeitherClosesNorLaunches)
{
    start();
    for (int id : {IDC_MAP, IDC_GAME_DIR, IDC_EXTRA_ARGS}) {
        typeInto(*window, id, "q3dm17");
        QTest::keyClick(combo(id)->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(window->isEnded()) << "control " << id;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("config/Kroveth.ini")));
}

TEST_F(MainWindowTest, FirstRunStartsWithExitAndSaveOnExitSet)
{
    start();
    EXPECT_TRUE(window->control<Button>(IDC_EXIT_ON_LAUNCH).isChecked());
    EXPECT_TRUE(window->control<Button>(IDC_SAVE_ON_EXIT).isChecked());
    EXPECT_FALSE(window->control<Button>(IDC_USE_MAP_CYCLE).isChecked());
}

TEST_F(MainWindowTest, EscapeWithoutSaveOnExitWritesOnlyThatSwitch)
{
    const std::string before = "[Settings]\r\nMap=q3dm17\r\nSave On Exit=1\r\nMod=cpma\r\n";
    writeSettings("Kroveth.ini", before);
    start();
    EXPECT_EQ(combo(IDC_MAP)->currentText().toStdString(), "q3dm17");
    window->control<Button>(IDC_SAVE_ON_EXIT).click();
    typeInto(*window, IDC_MAP, "q3dm6");
    pressKey(*window, Qt::Key_Escape);
    EXPECT_TRUE(window->isEnded());
    EXPECT_EQ(settingsFile(), "[Settings]\r\nMap=q3dm17\r\nSave On Exit=0\r\nMod=cpma\r\n");
    EXPECT_EQ(LauncherFixture::settingsFile("KrovethPerm.ini").find("AddCom"), std::string::npos);
}

TEST_F(MainWindowTest, CloseBoxWithSaveOnExitSavesTheWholeWindow)
{
    settings.SetOptionInt("AutoPromptCycle", 0); // ticking the cycle opens no editor
    start();
    typeInto(*window, IDC_MAP, "q3dm6");
    typeInto(*window, IDC_GAME_DIR, "osp");
    typeInto(*window, IDC_EXTRA_ARGS, "+set r_fullscreen 0");
    window->control<Button>(IDC_USE_MAP_CYCLE).click();
    window->window()->close();
    EXPECT_TRUE(window->isEnded());
    EXPECT_EQ(settingsFile().substr(0, settingsFile().find("\r\n\r\n[General]")),
              "[Settings]\r\nSave On Exit=1\r\nAddCom=+set r_fullscreen 0\r\n"
              "Map=q3dm6\r\nClose On Launch=1\r\nMod=osp\r\nCycle=1\r\n\r\n"
              "[MapCycle]\r\nMapCycleCount=0");
    EXPECT_NE(LauncherFixture::settingsFile("KrovethPerm.ini")
                  .find("[Settings]\r\nAddComCount=1\r\nAddCom0=+set r_fullscreen 0\r\n"),
              std::string::npos);
}

TEST_F(MainWindowTest, HistoryKeepsTheLatestFifteenWithoutDuplicates)
{
    std::vector<std::string> old;
    for (int i = 0; i < 15; ++i)
        old.push_back("+set arg " + std::to_string(i));
    settings.WriteStringList(old, "AddCom", 0, "Settings", "KrovethPerm.ini", true);
    start();
    ASSERT_EQ(combo(IDC_EXTRA_ARGS)->count(), 15);
    typeInto(*window, IDC_EXTRA_ARGS, "+set arg 9");
    window->SaveSettings("Kroveth.ini", true);
    std::vector<std::string> saved;
    settings.ReadStringList(saved, "AddCom", "Settings", "KrovethPerm.ini");
    ASSERT_EQ(saved.size(), 15u);
    EXPECT_EQ(saved[0], "+set arg 9");
    EXPECT_EQ(saved[1], "+set arg 0");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), "+set arg 9"), 1);

    typeInto(*window, IDC_EXTRA_ARGS, "+set brand new");
    window->SaveSettings("Kroveth.ini", true);
    saved.clear();
    settings.ReadStringList(saved, "AddCom", "Settings", "KrovethPerm.ini");
    ASSERT_EQ(saved.size(), 15u);
    EXPECT_EQ(saved.front(), "+set brand new");
    EXPECT_EQ(saved.back(), "+set arg 13") << "the oldest entry is dropped";
}

TEST_F(MainWindowTest, HistoryPrefixMatchWithoutCaseReplacesTheLongerEntry)
{
    std::vector<std::string> old{"QUAKE server on the long road", "+set other"};
    settings.WriteStringList(old, "AddCom", 0, "Settings", "KrovethPerm.ini", true);
    start();
    typeInto(*window, IDC_EXTRA_ARGS, "quake");
    window->SaveSettings("Kroveth.ini", true);
    std::vector<std::string> saved;
    settings.ReadStringList(saved, "AddCom", "Settings", "KrovethPerm.ini");
    EXPECT_EQ(saved, (std::vector<std::string>{"quake", "+set other"}));
}

// Settings written on Windows hold cp1252: the values reach the game and the files again as
// the same bytes, the history entries nobody touched too.
TEST_F(MainWindowTest, Cp1252SettingsGoToTheGameAndBackAsTheirBytes)
{
    const std::string extra = "+set name \x93Z\xE9ro\x94";
    std::vector<std::string> history{extra, "+set sv_hostname Caf\xE9", "+set a \xC3\xA9t\xE9",
                                     "+set b \xFF\x81"};
    writeSettings("Kroveth.ini",
                  "[Settings]\r\nMap=caf\xE9\r\nAddCom=" + extra + "\r\nClose On Launch=0\r\n");
    settings.WriteStringList(history, "AddCom", 0, "Settings", "KrovethPerm.ini", true);
    start();
    EXPECT_EQ(combo(IDC_MAP)->lineEdit()->text(), QString::fromUtf8("caf\xC3\xA9\xCD\x8F"))
        << "shown as 'café'";
    EXPECT_EQ(comboItems(IDC_EXTRA_ARGS), history);
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].arguments,
              (std::vector<std::string>{"+exec", "kro_bmap.cfg", "+map", "caf\xE9", "+set", "name",
                                        "\x93Z\xE9ro\x94"}));
    window->SaveSettings("Kroveth.ini", true);
    EXPECT_EQ(settingsFile().substr(0, settingsFile().find("Close On Launch")),
              "[Settings]\r\nMap=caf\xE9\r\nAddCom=" + extra + "\r\n");
    std::vector<std::string> saved;
    settings.ReadStringList(saved, "AddCom", "Settings", "KrovethPerm.ini");
    EXPECT_EQ(saved, history);
}

TEST_F(MainWindowTest, TitleFollowsTheCustomisationFile)
{
    start();
    EXPECT_EQ(window->caption(), "Kroveth v" + std::string(g_strVersion));
    writeSettings("Kroveth.dat", "[Settings]\r\nWindowTitle=Clan Night\r\n");
    window->SetTitle();
    EXPECT_EQ(window->caption(), "Clan Night - Kroveth v0.8");
    writeSettings("Kroveth.dat", "[Settings]\r\nWindowTitle=\r\n");
    window->SetTitle();
    EXPECT_EQ(window->caption(), "Kroveth v0.8");
}

TEST_F(MainWindowTest, TooltipsOnExactlyTheTenControls)
{
    start();
    const std::map<int, std::string> expected = {
        {IDC_RENAME, "Rename the current map or demo"},
        {IDC_DELETE, "Delete the current map or demo."},
        {IDC_MAP_MENU, "Quick access to installed demos and map commands."},
        {IDC_LAUNCH, "Launch Quake3 with the current settings."},
        {IDC_GAME_DIR, "Select the game (mod) you want to use with Quake3."},
        {IDC_EXTRA_ARGS, "Enter any extra command line arguments you want to pass to Quake3."},
        {IDC_CMD_MENU, "Insert useful commands to the command line."},
        {IDC_USE_MAP_CYCLE, "Use a Map Cycle"},
        {IDC_EXIT_ON_LAUNCH, "Close Kroveth when Quake3 is launched"},
        {IDC_SAVE_ON_EXIT, "Save current settings when Kroveth is closed"},
    };
    for (const auto& control : window->controls()) {
        auto found = expected.find(control->id());
        if (found == expected.end()) {
            EXPECT_TRUE(control->widget()->toolTip().isEmpty()) << "control " << control->id();
            continue;
        }
        EXPECT_EQ(control->toolTip(), found->second);
        QFontMetrics metrics(control->widget()->font());
        for (const QString& line : control->shownToolTip().split(QLatin1Char('\n')))
            EXPECT_LE(metrics.horizontalAdvance(line), 300) << "tips wrap at 300 pixels";
    }
}

TEST_F(MainWindowTest, StandardCommandsAreAppendedToTheExtraArguments)
{
    start();
    desktop.expectMenu(ID_STANDARD_CHEATS);
    press(*window, IDC_CMD_MENU);
    EXPECT_EQ(combo(IDC_EXTRA_ARGS)->currentText().toStdString(), "+set cheats 1");

    typeInto(*window, IDC_EXTRA_ARGS, "+set logfile 1");
    desktop.expectMenu(ID_STANDARD_CHEATS);
    press(*window, IDC_CMD_MENU);
    EXPECT_EQ(window->m_strExtraArgs, "+set logfile 1 +set cheats 1");

    desktop.expectMenu(0);
    press(*window, IDC_CMD_MENU);
    EXPECT_EQ(window->m_strExtraArgs, "+set logfile 1 +set cheats 1") << "dismissed: nothing";
}

TEST_F(MainWindowTest, AppendingTidiesDoubleSpaces)
{
    start();
    typeInto(*window, IDC_EXTRA_ARGS, "+set a  1 ");
    window->AppendToExtraArgs("+set b 2");
    EXPECT_EQ(window->m_strExtraArgs, "+set a 1 +set b 2");
}

TEST_F(MainWindowTest, MapMenuOpensBesideItsButton)
{
    start();
    desktop.expectMenu(0);
    press(*window, IDC_MAP_MENU);
    ASSERT_EQ(desktop.menus.size(), 1u);
    QWidget* button = window->control(IDC_MAP_MENU).widget();
    EXPECT_EQ(desktop.menus[0].at, button->mapToGlobal(QPoint(button->width(), 0)));
    EXPECT_EQ(desktop.menus[0].menu.at(0).text, "Demos");
}

TEST_F(MainWindowTest, MnemonicsReachTheBoxes)
{
    start();
    window->control(IDC_ABOUT).setFocus();
    QTest::keyClick(window->window(), Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(window->control(IDC_GAME_DIR).hasFocus()) << "Alt+G: Game Dir";
    QTest::keyClick(window->window(), Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(window->control(IDC_MAP).hasFocus()) << "Alt+M: the map box";
    QTest::keyClick(window->window(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(window->control(IDC_GAME_DIR).hasFocus()) << "Alt+C: the first box of its group";
}

} // namespace
