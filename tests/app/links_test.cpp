#include "launch/desktop_shortcut.h"
#include "launch/game_link.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "support/desktop_entry.h"
#include "support/launcher_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class LinksTest : public LauncherFixture {
protected:
    // Starts the window as a desktop starts it for a link: the link its one argument.
    void startWithLink(const std::string& link, bool exitOnLaunch = false)
    {
        dir.write("config/Kroveth.ini", std::string("[Settings]\r\nClose On Launch=") +
                                            (exitOnLaunch ? "1" : "0") + "\r\n");
        window = std::make_unique<CLauncherDlg>(
            desktop, settings, StartupArguments(std::vector<std::string>{link}), dir.path());
        window->create();
        if (!window->isEnded())
            showActive(*window);
    }
    const GameSettings& tab() { return window->m_gameTab.m_values; }
    std::vector<std::string> arguments()
    {
        return desktop.started.empty() ? std::vector<std::string>{}
                                       : desktop.started.back().arguments;
    }
    void pressLaunchArrow()
    {
        QWidget* button = window->control(IDC_LAUNCH).widget();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, 4));
    }
};

bool holdsInOrder(const std::vector<std::string>& arguments, const std::vector<std::string>& run)
{
    return std::search(arguments.begin(), arguments.end(), run.begin(), run.end()) !=
           arguments.end();
}

// ---- server links ---------------------------------------------------------------------------

TEST_F(LinksTest, ALinkAsksThenJoinsAndExitOnLaunchEndsTheLauncherAsGoDoes)
{
    desktop
        .expectMessage("Join the server\n  10.0.0.2:27961\nthat the link names?\n\nThe link's "
                       "password is sent to it.",
                       IDYES, "Join Server", MessageIcon::Question)
        .expectStart();
    startWithLink("quake3://connect/10.0.0.2:27961?password=duel", true);
    EXPECT_TRUE(holdsInOrder(arguments(), {"+connect", "10.0.0.2:27961"})) << "joined";
    EXPECT_TRUE(holdsInOrder(arguments(), {"+set", "password", "duel"}));
    EXPECT_TRUE(window->isEnded()) << "Exit On Launch";
}

TEST_F(LinksTest, ADeclinedLinkLeavesTheAddressInClientMode)
{
    desktop.expectMessage("Join the server\n  [::1]:27960\nthat the link names?", IDNO);
    startWithLink("openarena://connect/[::1]:27960");
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(tab().serverMode, ClientChoice);
    EXPECT_EQ(tab().hostName, "[::1]:27960");
    EXPECT_FALSE(tab().usePort) << "the port is in the address";
}

TEST_F(LinksTest, AnInjectedLinkIsRefusedAndNothingStarts)
{
    const std::string link = "quake3://connect/1.2.3.4;quit";
    desktop.expectMessage(
        "Kroveth did not follow the link\n  " + link + "\n\n" + ParseGameLink(link).error +
            "\n\nA server link reads quake3://connect/<host>[:<port>], optionally followed by "
            "?password=<password>. Nothing was started.",
        IDOK, "Link Refused", MessageIcon::Error);
    startWithLink(link, true);
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_FALSE(window->isEnded());
    EXPECT_NE(tab().hostName, "1.2.3.4;quit");
}

TEST_F(LinksTest, ALinkWithGoJoinsWithoutAsking)
{
    desktop.expectStart();
    dir.write("config/Kroveth.ini", "[Settings]\r\nClose On Launch=1\r\n");
    window = std::make_unique<CLauncherDlg>(
        desktop, settings,
        StartupArguments(std::vector<std::string>{"quake3://connect/127.0.0.1:27999", "/go"}),
        dir.path());
    window->create();
    EXPECT_TRUE(holdsInOrder(arguments(), {"+connect", "127.0.0.1:27999"}));
    EXPECT_TRUE(window->isEnded());
}

// ---- desktop shortcuts ------------------------------------------------------------------------

TEST_F(LinksTest, AShortcutSavesTheSetUpAsAProfileFirstAndStartsIt)
{
    start();
    const std::string data = dir.makeDir("data");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string profile = dir.file("my duel.kvp");
    const std::string shortcut = data + "/applications/kroveth-my-duel.desktop";
    desktop.expectMenu(ID_MAKE_DESKTOP_SHORTCUT)
        .expectMessage("A desktop shortcut starts a saved profile, and this set-up has none "
                       "yet.\n\nSave the set-up as a profile now?",
                       IDYES)
        .expectFile(profile)
        .expectFile(shortcut)
        .expectMessage("The shortcut \"Kroveth: my duel\" starts the game with the profile\n  " +
                           platform::displayPath(profile) + "\nIt was written to\n  " +
                           platform::displayPath(shortcut),
                       IDOK);
    pressLaunchArrow();
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(desktop.fileChoices.size(), 2u);
    EXPECT_EQ(desktop.fileChoices[1].initialFolder, data + "/applications");
    EXPECT_EQ(desktop.fileChoices[1].initialName, "kroveth-my-duel.desktop");
    EXPECT_TRUE(fs::exists(profile)) << "the set-up was saved";
    std::string entry = dir.read("data/applications/kroveth-my-duel.desktop");
    EXPECT_EQ(SplitExec(KeyFileValue(entry, "Desktop Entry", "Exec"), ""),
              (std::vector<std::string>{platform::executablePath(), "/load:", profile, "/go"}));
    EXPECT_TRUE(desktop.started.empty());

    // The profile now in use is the next shortcut's, without saving again.
    desktop.expectMenu(ID_MAKE_DESKTOP_SHORTCUT).expectFile(std::nullopt);
    pressLaunchArrow();
    EXPECT_EQ(desktop.fileChoices.back().title, "Save Desktop Shortcut As");
}

// ---- demos of joined games --------------------------------------------------------------------

TEST_F(LinksTest, AClientLaunchOfIoquake3RecordsADemoAndSaysOnceWhereItGoes)
{
    dir.write("game/ioquake3.x86_64", "#!/bin/sh\n");
    fs::permissions(dir.file("game/ioquake3.x86_64"), fs::perms::owner_all);
    const std::string home = dir.makeDir("home");
    settings.SetOptionString("GameExe", "ioquake3.x86_64");
    settings.SetOptionString("HomePath", home);
    settings.Set(kRecordDemos, 1);
    desktop.expectMessage("Join the server\n  q3.example.org\nthat the link names?", IDYES)
        .expectMessage("The game records a demo of each match you join, into\n  " +
                           platform::displayPath(home + "/baseq3/demos") +
                           "\nThe map menu's Demos list shows them; choose one there to play it "
                           "back.\n\n(\"Record Demos Of Games I Join\" on the options sheet "
                           "turns this off.)",
                       IDOK, "Recording Demos")
        .expectStart();
    startWithLink("quake3://connect/q3.example.org");
    EXPECT_TRUE(holdsInOrder(arguments(), {"+set", "cl_autoRecordDemo", "1"}));
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    EXPECT_TRUE(holdsInOrder(arguments(), {"+set", "cl_autoRecordDemo", "1"}))
        << "recorded again, told only once";

    // A demo the engine wrote there is in the Demos menu.
    dir.write("home/baseq3/demos/match.dm_68", "demo");
    Menu menu = LoadPopupMenu(IDR_MAP_MENU);
    window->BuildDemosMenu(*menu.subMenuAt(0));
    Menu* demos = menu.subMenuAt(0);
    std::vector<std::string> names;
    for (const Menu::Item& item : demos->items())
        names.push_back(item.text);
    EXPECT_NE(std::find(names.begin(), names.end(), "match.dm_68"), names.end())
        << "listed: " << ::testing::PrintToString(names);
}

TEST_F(LinksTest, AServerOrAnotherEngineRecordsNoDemo)
{
    settings.Set(kRecordDemos, 1);
    desktop.expectMessage("Join the server\n  a.example.org\nthat the link names?", IDYES)
        .expectStart();
    startWithLink("quake3://connect/a.example.org"); // quake3.exe: the original engine
    EXPECT_FALSE(holdsInOrder(arguments(), {"+set", "cl_autoRecordDemo", "1"}));
}

} // namespace
