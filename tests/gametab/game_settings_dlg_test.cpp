#include "gametab/address_book.h"
#include "launch/command_line_text.h"
#include "resources/ids.h"

#include "support/case_name.h"
#include "support/launcher_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

class GameTabTest : public LauncherFixture {
protected:
    void SetUp() override { start(); }
    CGameSettingsDlg& tab() { return window->m_gameTab; }
    bool enabled(int id) { return tab().control(id).isEnabled(); }
    bool mainEnabled(int id) { return window->control(id).isEnabled(); }
    std::string script() { return dir.read("game/baseq3/kro_bmap.cfg"); }
    // Presses Launch with the map q3dm17 and without Exit On Launch.
    void launch()
    {
        typeInto(*window, IDC_MAP, "q3dm17");
        window->control<Button>(IDC_EXIT_ON_LAUNCH).setChecked(false);
        press(*window, IDC_LAUNCH);
    }
    std::vector<std::string> launchedArguments()
    {
        return desktop.started.empty() ? std::vector<std::string>{}
                                       : desktop.started.back().arguments;
    }
};

TEST_F(GameTabTest, FirstRunDefaults)
{
    EXPECT_EQ(window->control<TabControl>(IDC_TABS).itemText(0), "Ge&neral");
    EXPECT_TRUE(tab().control<Button>(IDC_GT_SERVER).isChecked());
    EXPECT_TRUE(tab().control<Button>(IDC_GT_FFA).isChecked());
    EXPECT_EQ(tab().control(IDC_GT_FRAG).text(), "0");
    EXPECT_EQ(tab().control(IDC_GT_TIME).text(), "0");
    EXPECT_EQ(tab().control(IDC_GT_CLIENTS).text(), "8");
    EXPECT_EQ(tab().control(IDC_GT_CAPTURE).text(), "8");
    EXPECT_EQ(tab().control(IDC_GT_CUSTOM_TYPE).text(), "5");
    EXPECT_EQ(tab().control(IDC_GT_PORT).text(), "27960");
    EXPECT_FALSE(enabled(IDC_GT_PORT));
    EXPECT_EQ(tab().control<ComboBox>(IDC_GT_HOST_NAME).text(), "Unnamed KroServer");
    for (int on : {IDC_GT_PURE, IDC_GT_FRIENDLY_FIRE, IDC_GT_BOTS})
        EXPECT_TRUE(tab().control<Button>(on).isChecked()) << on;
    for (int off : {IDC_GT_DEDICATED, IDC_GT_PUBLIC, IDC_GT_TEAM_BALANCE, IDC_GT_CHEATS,
                    IDC_GT_USE_PORT, IDC_GT_USE_PASSWORD})
        EXPECT_FALSE(tab().control<Button>(off).isChecked()) << off;
}

TEST_F(GameTabTest, ClientTurnsTheServerControlsOff)
{
    press(tab(), IDC_GT_CLIENT);
    for (int id : {IDC_GT_FRAG, IDC_GT_TIME, IDC_GT_CLIENTS, IDC_GT_CAPTURE, IDC_GT_FFA, IDC_GT_CTF,
                   IDC_GT_DEDICATED, IDC_GT_PURE, IDC_GT_PUBLIC, IDC_GT_TEAM_BALANCE,
                   IDC_GT_FRIENDLY_FIRE, IDC_GT_BOTS, IDC_GT_CHEATS, IDC_GT_LIMITS_GROUP})
        EXPECT_FALSE(enabled(id)) << id;
    for (int id : {IDC_MAP, IDC_RENAME, IDC_DELETE, IDC_MAP_MENU, IDC_USE_MAP_CYCLE})
        EXPECT_FALSE(mainEnabled(id)) << "main window " << id;
    EXPECT_TRUE(enabled(IDC_GT_ADDRESS_BOOK));
    EXPECT_TRUE(enabled(IDC_GT_HOST_MENU));
    EXPECT_TRUE(enabled(IDC_GT_USE_PORT)) << "port and password follow only their check boxes";
    EXPECT_TRUE(enabled(IDC_GT_USE_PASSWORD));
    press(tab(), IDC_GT_SERVER);
    EXPECT_TRUE(mainEnabled(IDC_MAP));
    EXPECT_FALSE(enabled(IDC_GT_ADDRESS_BOOK));
}

struct TypeCase {
    const char* what;
    int radio;
    std::vector<int> on;
    std::vector<int> off;
};

class GameTypeTest : public GameTabTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(GameTypeTest, ControlsFollowTheGameType)
{
    press(tab(), GetParam().radio);
    for (int id : GetParam().on)
        EXPECT_TRUE(enabled(id)) << GetParam().what << ": " << id;
    for (int id : GetParam().off)
        EXPECT_FALSE(enabled(id)) << GetParam().what << ": " << id;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameTypeTest,
    ::testing::Values(
        TypeCase{"capture the flag",
                 IDC_GT_CTF,
                 {IDC_GT_CAPTURE, IDC_GT_CAPTURE_SPIN, IDC_GT_TEAM_BALANCE, IDC_GT_FRIENDLY_FIRE,
                  IDC_GT_CLIENTS},
                 {IDC_GT_FRAG, IDC_GT_FRAG_SPIN, IDC_GT_FRAG_LABEL, IDC_GT_CUSTOM_TYPE}},
        TypeCase{"single player",
                 IDC_GT_SINGLE_PLAYER,
                 {IDC_GT_FRAG},
                 {IDC_GT_CLIENTS, IDC_GT_CLIENTS_SPIN, IDC_GT_CAPTURE, IDC_GT_TEAM_BALANCE}},
        TypeCase{"custom",
                 IDC_GT_CUSTOM,
                 {IDC_GT_CUSTOM_TYPE, IDC_GT_CAPTURE, IDC_GT_TEAM_BALANCE, IDC_GT_FRAG},
                 {}},
        TypeCase{"team deathmatch",
                 IDC_GT_TEAM_DM,
                 {IDC_GT_TEAM_BALANCE, IDC_GT_FRIENDLY_FIRE},
                 {IDC_GT_CAPTURE, IDC_GT_CUSTOM_TYPE}},
        TypeCase{"free for all",
                 IDC_GT_FFA,
                 {IDC_GT_FRAG, IDC_GT_CLIENTS},
                 {IDC_GT_TEAM_BALANCE, IDC_GT_FRIENDLY_FIRE, IDC_GT_CAPTURE}}),
    CaseName());

TEST_F(GameTabTest, HostingWritesAPrivateScriptAndRunsIt)
{
    typeInto(tab(), IDC_GT_HOST_NAME, "Friday Frags");
    typeInto(tab(), IDC_GT_FRAG, "20");
    tab().control<Button>(IDC_GT_USE_PASSWORD).click();
    typeInto(tab(), IDC_GT_PASSWORD, "s3cret");
    desktop.expectStart();
    launch();
    EXPECT_EQ(launchedArguments(),
              (std::vector<std::string>{"+exec", "kro_bmap.cfg", "+map", "q3dm17"}));
    EXPECT_EQ(script(),
              "set sv_pure 1\r\nset g_gametype 0\r\nset sv_cheats 0\r\nset bot_enable 1\r\n"
              "set g_teamForceBalance 0\r\nset g_friendlyFire 1\r\n"
              "set sv_hostname \"Friday Frags\"\r\nset fraglimit 20\r\n"
              "set sv_maxclients 8\r\nset timelimit 0\r\nset password \"s3cret\"\r\n"
              "set g_password \"s3cret\"\r\n");
    struct stat st;
    ASSERT_EQ(stat(dir.file("game/baseq3/kro_bmap.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the password";
}

TEST_F(GameTabTest, PasswordTickedButEmptyStopsTheLaunch)
{
    tab().control<Button>(IDC_GT_USE_PASSWORD).click();
    desktop.expectMessage("You need to enter a password or turn the password off", IDOK,
                          "No Password", MessageIcon::Information);
    launch();
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_EQ(tab().window()->focusWidget(), tab().control(IDC_GT_PASSWORD).widget());
    EXPECT_EQ(script().find("password"), std::string::npos) << "written up to the password line";
}

TEST_F(GameTabTest, ScriptThatCannotBeWrittenGoesOnTheCommandLine)
{
    dir.makeDir("game/baseq3/kro_bmap.cfg"); // a folder cannot be replaced by a file
    typeInto(tab(), IDC_GT_HOST_NAME, "Friday Frags");
    desktop.expectStart();
    launch();
    std::vector<std::string> args = launchedArguments();
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4),
              (std::vector<std::string>{"+set", "sv_pure", "1", "+set"}));
    EXPECT_NE(std::find(args.begin(), args.end(), "Friday Frags"), args.end());
    EXPECT_EQ(std::find(args.begin(), args.end(), "+exec"), args.end());
}

TEST_F(GameTabTest, ClientConnectsToTheAliasAddress)
{
    settings.SetOptionString("unused", "x");
    ServerList book{{"Home", "192.168.0.10"}, {"CTF", "ctf.example.org"}};
    SaveAddressBook(settings, book);
    press(tab(), IDC_GT_CLIENT);
    typeInto(tab(), IDC_GT_HOST_NAME, "home");
    tab().control<Button>(IDC_GT_USE_PORT).click();
    typeInto(tab(), IDC_GT_PORT, "27961");
    dir.write("game/baseq3/kro_bmap.cfg", "set sv_hostname \"old\"\r\n");
    desktop.expectStart();
    launch();
    EXPECT_EQ(launchedArguments(), (std::vector<std::string>{"+connect", "192.168.0.10:27961"}));
    EXPECT_EQ(script(), "") << "a client launch empties the server script";
}

TEST_F(GameTabTest, ClientWithoutAHostAsks)
{
    press(tab(), IDC_GT_CLIENT);
    typeInto(tab(), IDC_GT_HOST_NAME, "");
    desktop.expectMessage("The host name is empty. Do you want to continue? ", IDNO,
                          "No Host, Continue?", MessageIcon::Question);
    launch();
    EXPECT_TRUE(desktop.started.empty());
}

struct QuotedValue {
    const char* what;
    bool client;
    int field;
    const char* text;
    const char* name;
};

class QuotedValueTest : public GameTabTest, public ::testing::WithParamInterface<QuotedValue> {};

TEST_P(QuotedValueTest, StopsTheLaunchAndNamesTheField)
{
    if (GetParam().client)
        press(tab(), IDC_GT_CLIENT);
    if (GetParam().field == IDC_GT_PASSWORD)
        tab().control<Button>(IDC_GT_USE_PASSWORD).click();
    if (GetParam().field == IDC_GT_HOST_NAME)
        tab().control<ComboBox>(IDC_GT_HOST_NAME).setText(GetParam().text);
    else
        tab().control(GetParam().field).setText(GetParam().text);
    desktop.expectMessage(UnquotableValueMessage(GetParam().name), IDOK, "Value Not Allowed",
                          MessageIcon::Error);
    launch();
    EXPECT_TRUE(desktop.started.empty()) << GetParam().what;
    EXPECT_EQ(tab().window()->focusWidget(), tab().control(GetParam().field).widget());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedValueTest,
    ::testing::Values(
        QuotedValue{"server host name", false, IDC_GT_HOST_NAME, "x\";rcon_password y;\"",
                    "the host name"},
        QuotedValue{"client host name", true, IDC_GT_HOST_NAME, "10.0.0.1\nquit", "the host name"},
        QuotedValue{"server password", false, IDC_GT_PASSWORD, "pw\"; quit", "the password"},
        QuotedValue{"client password", true, IDC_GT_PASSWORD, "pw\rquit", "the password"},
        QuotedValue{"a password ending in a backslash", true, IDC_GT_PASSWORD, "pw\\",
                    "the password"},
        QuotedValue{"an address ending in a backslash", true, IDC_GT_HOST_NAME, "10.0.0.1\\",
                    "the host name"}),
    CaseName());

TEST_F(GameTabTest, AliasWithAHostileAddressIsStopped)
{
    SaveAddressBook(settings, {{"evil", "1.2.3.4\" +exec \"steal"}});
    press(tab(), IDC_GT_CLIENT);
    typeInto(tab(), IDC_GT_HOST_NAME, "evil");
    desktop.expectMessage(UnquotableValueMessage("the address-book entry's address"), IDOK);
    launch();
    EXPECT_TRUE(desktop.started.empty());
}

TEST_F(GameTabTest, OutOfRangeValueStopsTheLaunch)
{
    typeInto(tab(), IDC_GT_CLIENTS, "129");
    desktop.expectMessage("Clients: please enter a whole number between 2 and 128.", IDOK,
                          "Kroveth", MessageIcon::Warning);
    launch();
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_EQ(tab().window()->focusWidget(), tab().control(IDC_GT_CLIENTS).widget());
}

TEST_F(GameTabTest, AFieldThatTakesNoPartNeverBlocksALaunch)
{
    // A custom number left from before Free For All was chosen, an empty port that is not used.
    typeInto(tab(), IDC_GT_CUSTOM_TYPE, "abc");
    typeInto(tab(), IDC_GT_PORT, "");
    desktop.expectStart();
    launch();
    EXPECT_EQ(desktop.started.size(), 1u) << "a server of Free For All without a port";

    // Joining: the server's limits play no part.
    press(tab(), IDC_GT_CLIENT);
    typeInto(tab(), IDC_GT_HOST_NAME, "10.0.0.1");
    typeInto(tab(), IDC_GT_FRAG, "1000");
    typeInto(tab(), IDC_GT_CLIENTS, "1");
    desktop.expectStart();
    launch();
    EXPECT_EQ(desktop.started.size(), 2u);

    // A used port that is no number is named, with the focus on it.
    press(tab(), IDC_GT_USE_PORT);
    typeInto(tab(), IDC_GT_PORT, "x");
    desktop.expectMessage("Port: please enter a whole number.", IDOK, "Kroveth",
                          MessageIcon::Warning);
    launch();
    EXPECT_EQ(desktop.started.size(), 2u);
    EXPECT_EQ(tab().window()->focusWidget(), tab().control(IDC_GT_PORT).widget());
}

TEST_F(GameTabTest, SaveWithAValueOutOfRangeKeepsWhatWasTakenSoFar)
{
    typeInto(tab(), IDC_GT_CLIENTS, "129");
    typeInto(tab(), IDC_GT_FRAG, "50");
    desktop.expectMessage("Clients: please enter a whole number between 2 and 128.", IDOK);
    tab().DataSave("Kroveth.ini");
    std::string saved = settingsFile("Kroveth.ini");
    EXPECT_NE(saved.find("MaxClients=129"), std::string::npos);
    EXPECT_NE(saved.find("FragLimit=0"), std::string::npos) << "later fields keep their old values";
}

TEST_F(GameTabTest, HostNameHistoryKeepsTheLatestFifteen)
{
    for (int i = 0; i < 16; ++i) {
        typeInto(tab(), IDC_GT_HOST_NAME, "server " + std::to_string(i));
        tab().DataSave("Kroveth.ini");
    }
    std::vector<std::string> history;
    settings.ReadStringList(history, "HostName", "General", "KrovethPerm.ini");
    ASSERT_EQ(history.size(), 15u);
    EXPECT_EQ(history.front(), "server 15");
    EXPECT_EQ(history.back(), "server 1");
}

TEST_F(GameTabTest, HostMenuOffersTheBook)
{
    press(tab(), IDC_GT_CLIENT);
    desktop.expectMenu(0);
    press(tab(), IDC_GT_HOST_MENU);
    ASSERT_EQ(desktop.menus.size(), 1u);
    ASSERT_EQ(desktop.menus[0].menu.size(), 3u);
    EXPECT_EQ(desktop.menus[0].menu.at(0).text, "< Address Book Is Empty >");
    EXPECT_FALSE(desktop.menus[0].menu.at(0).enabled);
    EXPECT_TRUE(desktop.menus[0].menu.at(1).separator);
    EXPECT_EQ(desktop.menus[0].menu.at(2).text, "Find Servers...");
    EXPECT_TRUE(desktop.menus[0].menu.at(2).enabled) << "the browser needs no book";

    SaveAddressBook(settings, {{"Home", "192.168.0.10"}, {"CTF", "ctf.example.org"}});
    desktop.expectMenu(101);
    press(tab(), IDC_GT_HOST_MENU);
    EXPECT_EQ(tab().control<ComboBox>(IDC_GT_HOST_NAME).text(), "CTF")
        << "the alias, not the address";
}

TEST_F(GameTabTest, EnterAndEscapeInsideThePageDoNothing)
{
    tab().control(IDC_GT_FRAG).setFocus();
    QTest::keyClick(tab().control(IDC_GT_FRAG).widget(), Qt::Key_Return);
    QTest::keyClick(tab().control(IDC_GT_FRAG).widget(), Qt::Key_Escape);
    EXPECT_FALSE(window->isEnded());
    EXPECT_TRUE(tab().window()->isVisible());
}

TEST_F(GameTabTest, SpinArrowsStepWithinTheRange)
{
    tab().control(IDC_GT_CLIENTS).setFocus();
    QTest::keyClick(tab().control(IDC_GT_CLIENTS).widget(), Qt::Key_Up);
    EXPECT_EQ(tab().control(IDC_GT_CLIENTS).text(), "9");
    typeInto(tab(), IDC_GT_CLIENTS, "128");
    tab().control<SpinButton>(IDC_GT_CLIENTS_SPIN).step(1);
    EXPECT_EQ(tab().control(IDC_GT_CLIENTS).text(), "128");
}

TEST_F(GameTabTest, SettingsSurviveASaveAndLoad)
{
    press(tab(), IDC_GT_CTF);
    typeInto(tab(), IDC_GT_CAPTURE, "5");
    tab().control<Button>(IDC_GT_DEDICATED).click();
    tab().control<Button>(IDC_GT_USE_PASSWORD).click();
    typeInto(tab(), IDC_GT_PASSWORD, "hunter2");
    window->SaveSettings("Kroveth.ini", true);
    EXPECT_EQ(settingsFile("Kroveth.ini").find("hunter2"), std::string::npos);
    press(tab(), IDC_GT_FFA);
    typeInto(tab(), IDC_GT_PASSWORD, "");
    window->LoadSettings("Kroveth.ini");
    EXPECT_TRUE(tab().control<Button>(IDC_GT_CTF).isChecked());
    EXPECT_EQ(tab().control(IDC_GT_CAPTURE).text(), "5");
    EXPECT_EQ(tab().control(IDC_GT_PASSWORD).text(), "hunter2");
    EXPECT_EQ(tab().GetServerMode(), 2);
}

} // namespace
