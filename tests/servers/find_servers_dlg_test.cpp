#include "gametab/address_book.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "servers/find_servers_dlg.h"
#include "settings/settings_store.h"

#include "support/launcher_fixture.h"
#include "support/scripted_finder.h"

#include <QApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Script = std::function<void(CFindServersDlg&, ScriptedFinder&)>;

std::vector<std::string> column(Dialog& d, int id, int col)
{
    auto& list = d.control<ListView>(id);
    std::vector<std::string> texts;
    for (int row = 0; row < list.count(); ++row)
        texts.push_back(list.itemText(row, col));
    return texts;
}

// A click on a column heading, stamped a second after the one before so that two clicks on the
// same heading are two clicks and not a double-click.
void clickHeading(Dialog& d, int id, int col)
{
    QHeaderView* header = d.control<ListView>(id).view()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                             header->height() / 2),
                      1000);
}

// Three servers: two of the base game, one of the mod osp (which the fixture's game folder has)
// and one of cpma (which it has not).
void answerThree(ScriptedFinder& f)
{
    f.progress(0, 4);
    auto duel = AnsweredServer("10.0.0.1:27960", "^1Red ^7Duel", "q3dm17", 2, 2, 40);
    duel.summary.rules = {{"sv_hostname", "^1Red ^7Duel"}, {"g_gametype", "1"}};
    duel.summary.playerList = {{12, 35, "^2Ranger"}, {3, 0, "Sarge"}};
    f.answer(duel);
    f.answer(AnsweredServer("10.0.0.2:27961", "OSP Arena", "q3dm6", 5, 16, 15, "osp"));
    f.answer(AnsweredServer("10.0.0.3:27960", "Promode", "cpm22", 0, 8, 90, "cpma"));
    servers::ServerRecord silent;
    silent.address = "10.0.0.4:27960";
    silent.state = servers::ServerRecord::State::NoAnswer;
    f.answer(silent);
    f.progress(4, 4);
    f.finish();
}

class FindServersTest : public LauncherFixture {
protected:
    void SetUp() override
    {
        dir.write("game/osp/z.pk3", ""); // so that the Game Dir list has the mod
        start();
    }
    CGameSettingsDlg& tab() { return window->m_gameTab; }

    // Opens the browser from the main popup menu; the script works it while it runs.
    void openFromMainMenu(Script script)
    {
        desktop.expectMenu(ID_FIND_SERVERS);
        expectBrowser(std::move(script));
        QWidget* w = window->window();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &event);
    }
    void expectBrowser(Script script)
    {
        desktop.expectModal(IDD_FIND_SERVERS, [this, script](Dialog& d) {
            ASSERT_NE(finders.current(), nullptr);
            script(dynamic_cast<CFindServersDlg&>(d), *finders.current());
        });
    }
    // Opens it, lists the three servers, selects the row of `address` and runs `then`.
    void openWithThree(const std::string& address, std::function<void(CFindServersDlg&)> then)
    {
        openFromMainMenu([address, then](CFindServersDlg& d, ScriptedFinder& f) {
            answerThree(f);
            std::vector<std::string> addresses = column(d, IDC_FS_LIST, servers::ColumnAddress);
            auto row = std::find(addresses.begin(), addresses.end(), address);
            ASSERT_NE(row, addresses.end()) << address;
            clickRow(d, IDC_FS_LIST, int(row - addresses.begin()));
            then(d);
        });
    }
};

TEST_F(FindServersTest, NothingIsAskedUntilTheBrowserOpens)
{
    EXPECT_TRUE(finders.log->finds.empty());
    EXPECT_TRUE(finders.log->queries.empty());
}

TEST_F(FindServersTest, ListsTheAnsweredServersWithTheirDetailsAndTheCount)
{
    openFromMainMenu([](CFindServersDlg& d, ScriptedFinder& f) {
        EXPECT_EQ(d.caption(), "Find Servers");
        EXPECT_EQ(d.control(IDC_FS_COUNT).text(), "Asking the master servers..., 0 listed");
        answerThree(f);
        EXPECT_EQ(column(d, IDC_FS_LIST, servers::ColumnName),
                  (std::vector<std::string>{"OSP Arena", "Red Duel", "Promode"}))
            << "by ping, colour codes stripped, the silent server left out";
        EXPECT_EQ(column(d, IDC_FS_LIST, servers::ColumnPlayers),
                  (std::vector<std::string>{"5/16", "2/2", "0/8"}));
        EXPECT_EQ(d.control<ProgressBar>(IDC_FS_PROGRESS).position(), 4);
        EXPECT_EQ(d.control<ProgressBar>(IDC_FS_PROGRESS).maximum(), 4);
        EXPECT_EQ(d.control(IDC_FS_COUNT).text(), "4 servers, 3 listed");
        EXPECT_FALSE(d.control(IDOK).isEnabled()) << "Join needs a server";

        clickRow(d, IDC_FS_LIST, 1);
        EXPECT_TRUE(d.control(IDOK).isEnabled());
        EXPECT_EQ(column(d, IDC_FS_RULES, 0),
                  (std::vector<std::string>{"sv_hostname", "g_gametype"}));
        EXPECT_EQ(column(d, IDC_FS_PLAYERS, 0), (std::vector<std::string>{"Ranger", "Sarge"}));
        EXPECT_EQ(column(d, IDC_FS_PLAYERS, 1), (std::vector<std::string>{"12", "3"}));
        EXPECT_EQ(column(d, IDC_FS_PLAYERS, 2), (std::vector<std::string>{"35", "0"}));
        press(d, IDCANCEL);
    });
    ASSERT_EQ(finders.log->finds.size(), 1u);
    EXPECT_EQ(finders.log->finds[0].masters, std::vector<std::string>{"master.ioquake3.org:27950"});
    EXPECT_EQ(finders.log->finds[0].protocol, 68);
    EXPECT_EQ(finders.current(), nullptr) << "the finder goes with the dialog";
}

TEST_F(FindServersTest, AsksTheMastersOfTheOptionsToo)
{
    settings.Set(kMasterServer, "master.example.org");
    settings.Set(kBrowserMasters, "127.0.0.1:27950 127.0.0.1:27951");
    openFromMainMenu([](CFindServersDlg& d, ScriptedFinder&) { press(d, IDCANCEL); });
    ASSERT_EQ(finders.log->finds.size(), 1u);
    EXPECT_EQ(finders.log->finds[0].masters,
              (std::vector<std::string>{"master.ioquake3.org:27950", "master.example.org:27950",
                                        "127.0.0.1:27950", "127.0.0.1:27951"}));

    settings.Set(kBrowserGameMaster, 0);
    openFromMainMenu([](CFindServersDlg& d, ScriptedFinder&) { press(d, IDCANCEL); });
    ASSERT_EQ(finders.log->finds.size(), 2u);
    EXPECT_EQ(finders.log->finds[1].masters,
              (std::vector<std::string>{"master.example.org:27950", "127.0.0.1:27950",
                                        "127.0.0.1:27951"}))
        << "BrowserGameMaster=0 leaves out the game's own master";
}

TEST_F(FindServersTest, FiltersAndSortsTheTable)
{
    openFromMainMenu([](CFindServersDlg& d, ScriptedFinder& f) {
        answerThree(f);
        const auto names = [&d] { return column(d, IDC_FS_LIST, servers::ColumnName); };
        typeInto(d, IDC_FS_FILTER, "q3dm");
        EXPECT_EQ(names(), (std::vector<std::string>{"OSP Arena", "Red Duel"}));
        typeInto(d, IDC_FS_FILTER, "");
        press(d, IDC_FS_HIDE_EMPTY);
        EXPECT_EQ(names(), (std::vector<std::string>{"OSP Arena", "Red Duel"}));
        press(d, IDC_FS_HIDE_FULL);
        EXPECT_EQ(names(), (std::vector<std::string>{"OSP Arena"}));
        press(d, IDC_FS_HIDE_EMPTY);
        press(d, IDC_FS_HIDE_FULL);
        press(d, IDC_FS_MOD_ONLY);
        EXPECT_EQ(d.control(IDC_FS_MOD_ONLY).text(), "Only the &base game");
        EXPECT_EQ(names(), (std::vector<std::string>{"Red Duel"}));
        press(d, IDC_FS_MOD_ONLY);

        clickHeading(d, IDC_FS_LIST, servers::ColumnName);
        EXPECT_EQ(names(), (std::vector<std::string>{"OSP Arena", "Promode", "Red Duel"}));
        clickHeading(d, IDC_FS_LIST, servers::ColumnName);
        EXPECT_EQ(names(), (std::vector<std::string>{"Red Duel", "Promode", "OSP Arena"}));
        clickHeading(d, IDC_FS_LIST, servers::ColumnPlayers);
        EXPECT_EQ(names(), (std::vector<std::string>{"Promode", "Red Duel", "OSP Arena"}));
        press(d, IDCANCEL);
    });
}

TEST_F(FindServersTest, ChosenModOnlyFollowsTheGameDir)
{
    typeInto(*window, IDC_GAME_DIR, "osp");
    openFromMainMenu([](CFindServersDlg& d, ScriptedFinder& f) {
        answerThree(f);
        EXPECT_EQ(d.control(IDC_FS_MOD_ONLY).text(), "Only &mod osp");
        press(d, IDC_FS_MOD_ONLY);
        EXPECT_EQ(column(d, IDC_FS_LIST, servers::ColumnName),
                  std::vector<std::string>{"OSP Arena"});
        press(d, IDCANCEL);
    });
}

TEST_F(FindServersTest, JoinPutsTheAddressIntoTheHostNameInClientModeWithTheMod)
{
    ASSERT_EQ(tab().GetServerMode(), 1) << "the fixture starts as a server";
    openWithThree("10.0.0.2:27961", [](CFindServersDlg& d) { press(d, IDOK); });
    EXPECT_EQ(tab().control<ComboBox>(IDC_GT_HOST_NAME).text(), "10.0.0.2:27961");
    EXPECT_TRUE(tab().control<Button>(IDC_GT_CLIENT).isChecked());
    EXPECT_EQ(tab().GetServerMode(), 0);
    EXPECT_TRUE(tab().control(IDC_GT_HOST_MENU).isEnabled());
    EXPECT_EQ(window->control<ComboBox>(IDC_GAME_DIR).text(), "osp");
}

TEST_F(FindServersTest, DoubleClickJoinsAServerOfTheBaseGame)
{
    typeInto(*window, IDC_GAME_DIR, "osp");
    openFromMainMenu([](CFindServersDlg& d, ScriptedFinder& f) {
        answerThree(f);
        doubleClickRow(d, IDC_FS_LIST, 1); // Red Duel
    });
    EXPECT_EQ(tab().control<ComboBox>(IDC_GT_HOST_NAME).text(), "10.0.0.1:27960");
    EXPECT_EQ(window->control<ComboBox>(IDC_GAME_DIR).text(), "") << "the base game";
}

TEST_F(FindServersTest, AModThatIsNotInstalledIsSaidToBeMissing)
{
    typeInto(*window, IDC_GAME_DIR, "osp");
    openWithThree("10.0.0.3:27960", [this](CFindServersDlg& d) {
        desktop.expectMessage("This server plays the mod \"cpma\", which is not in the game "
                              "folder. Install the mod to play there; the Game Dir stays as it is.",
                              IDOK, "Mod Not Installed", MessageIcon::Warning);
        press(d, IDOK);
    });
    EXPECT_EQ(tab().control<ComboBox>(IDC_GT_HOST_NAME).text(), "10.0.0.3:27960");
    EXPECT_EQ(window->control<ComboBox>(IDC_GAME_DIR).text(), "osp");
}

TEST_F(FindServersTest, AddToAddressBookStoresTheNameWithoutColours)
{
    SaveAddressBook(settings, {{"Home", "192.168.0.10"}});
    openWithThree("10.0.0.1:27960", [](CFindServersDlg& d) {
        press(d, IDC_FS_ADD_TO_BOOK);
        EXPECT_EQ(d.control(IDC_FS_COUNT).text(),
                  "4 servers, 3 listed. Added \"Red Duel\" to the address book");
        press(d, IDC_FS_ADD_TO_BOOK);
        EXPECT_EQ(d.control(IDC_FS_COUNT).text(),
                  "4 servers, 3 listed. Already in the address book as \"Red Duel\"");
        press(d, IDCANCEL);
    });
    ServerList book;
    LoadAddressBook(settings, book, true);
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(DisplayText(book[1]), "Red Duel [10.0.0.1:27960]");
    EXPECT_EQ(tab().GetServerMode(), 1) << "closing joins nothing";
}

TEST_F(FindServersTest, ReopenedItShowsTheLastListAtOnceThenTheNewRound)
{
    openFromMainMenu([](CFindServersDlg& d, ScriptedFinder& f) {
        answerThree(f);
        press(d, IDCANCEL);
    });
    openFromMainMenu([](CFindServersDlg& d, ScriptedFinder& f) {
        EXPECT_EQ(column(d, IDC_FS_LIST, servers::ColumnName),
                  (std::vector<std::string>{"OSP Arena", "Red Duel", "Promode"}))
            << "before any answer";
        f.answer(AnsweredServer("10.0.0.1:27960", "Red Duel", "q3dm7", 1, 2, 5));
        f.progress(1, 1);
        f.finish();
        EXPECT_EQ(column(d, IDC_FS_LIST, servers::ColumnMap), std::vector<std::string>{"q3dm7"})
            << "the servers not found again go when the round is over";
        press(d, IDC_FS_REFRESH);
        EXPECT_EQ(column(d, IDC_FS_LIST, servers::ColumnMap), std::vector<std::string>{"q3dm7"})
            << "a refresh keeps the rows up";
        press(d, IDCANCEL);
    });
    EXPECT_EQ(finders.log->finds.size(), 3u);
}

TEST_F(FindServersTest, AMastersProblemIsShownWithTheCount)
{
    openFromMainMenu([](CFindServersDlg& d, ScriptedFinder& f) {
        f.problem("master.ioquake3.org:27950", "no answer");
        f.finish();
        EXPECT_EQ(d.control(IDC_FS_COUNT).text(),
                  "0 servers, 0 listed. master.ioquake3.org:27950: no answer");
        press(d, IDCANCEL);
    });
}

TEST_F(FindServersTest, TheHostNameMenuOpensIt)
{
    press(tab(), IDC_GT_CLIENT);
    desktop.expectMenu(ID_FIND_SERVERS);
    expectBrowser([](CFindServersDlg& d, ScriptedFinder& f) {
        answerThree(f);
        clickRow(d, IDC_FS_LIST, 0);
        press(d, IDOK);
    });
    press(tab(), IDC_GT_HOST_MENU);
    EXPECT_EQ(tab().control<ComboBox>(IDC_GT_HOST_NAME).text(), "10.0.0.2:27961");
}

class FindServersSwitchTest : public LauncherFixture {};

TEST_F(FindServersSwitchTest, TheStartUpSwitchOpensItOverTheShownWindow)
{
    bool shown = false;
    desktop.expectModal(IDD_FIND_SERVERS, [this, &shown](Dialog& d) {
        shown = true;
        EXPECT_TRUE(window->window()->isVisible());
        press(d, IDCANCEL);
    });
    start("--servers");
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown);
}

} // namespace
