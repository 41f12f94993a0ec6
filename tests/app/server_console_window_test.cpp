// The Server Console as the main window opens it for any address: from the address book and
// from the server browser, each asking the server's rcon password over the console.

#include "gametab/address_book.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "servers/find_servers_dlg.h"
#include "settings/keys.h"
#include "settings/password_vault.h"
#include "settings/settings_store.h"

#include "support/fake_rcon_server.h"
#include "support/launcher_fixture.h"
#include "support/scripted_finder.h"

#include <QApplication>
#include <QContextMenuEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::vector<std::string> comboList(Dialog& d, int id)
{
    auto& box = d.control<ComboBox>(id);
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i)
        items.push_back(box.itemText(i));
    return items;
}

class ServerConsoleWindowTest : public LauncherFixture {
protected:
    void SetUp() override { start(); }
    CGameSettingsDlg& tab() { return window->m_gameTab; }

    // Expects the console of `address` over the dialog `over`, with the map box's maps and the
    // password question first; `ask` answers the question, `then` works the console.
    void expectConsole(const std::string& address, Dialog*& over, std::function<void(Dialog&)> ask,
                       std::function<void(Dialog&)> then)
    {
        // The question comes as soon as the console is up, before anything is sent.
        auto asked = std::make_shared<bool>(false);
        desktop.expectModal(IDD_SERVER_CONSOLE, [this, address, &over, asked, then](Dialog& d) {
            EXPECT_EQ(d.caption(), "Server Console - " + address);
            over = d.parent();
            EXPECT_EQ(d.window()->parentWidget(), over ? over->window() : nullptr);
            EXPECT_EQ(comboList(d, IDC_SC_MAP), comboItems(IDC_MAP)) << "the map box's list";
            ASSERT_TRUE(runUntil([asked] { return *asked; })) << "the password is asked for";
            then(d);
            press(d, IDCANCEL);
        });
        desktop.expectModal(IDD_RCON_PASSWORD, [asked, address, ask](Dialog& question) {
            *asked = true;
            EXPECT_NE(question.control(IDC_RP_LABEL).text().find(address), std::string::npos);
            EXPECT_EQ(question.window()->parentWidget(), question.parent()->window());
            EXPECT_EQ(question.parent()->caption(), "Server Console - " + address);
            ask(question);
        });
    }
};

// From the address book: the selected entry's console, which then talks to that server with
// the password given.
TEST_F(ServerConsoleWindowTest, TheAddressBookOpensTheSelectedEntrysConsole)
{
    FakeRconServer server;
    ASSERT_TRUE(server.bound);
    server.answers["status"] = {"map: q3dm17\n"
                                "num score ping name    lastmsg address  qport rate\n"
                                "--- ----- ---- ------- ------- -------- ----- -----\n"
                                "  0     0    0 ^1Sarge      50 bot       8214 16384\n\n"};
    SaveAddressBook(settings, {{"Other", "10.0.0.7"}, {"Mine", server.address()}});
    Dialog* book = nullptr;
    Dialog* over = nullptr;
    desktop.expectModal(IDD_ADDRESS_BOOK, [&](Dialog& d) {
        book = &d;
        clickRow(d, IDC_AB_LIST, 1);
        expectConsole(
            server.address(), over,
            [](Dialog& question) {
                EXPECT_EQ(question.control(IDC_TEXT).text(), "") << "nothing kept";
                typeInto(question, IDC_TEXT, "s3cret");
                press(question, IDOK);
            },
            [](Dialog& console) {
                auto& players = console.control<ListView>(IDC_SC_PLAYERS);
                ASSERT_TRUE(runUntil([&players] { return players.count() == 1; }));
                EXPECT_EQ(players.itemText(0, 3), "Sarge");
            });
        press(d, IDC_AB_CONSOLE);
        press(d, IDCANCEL);
    });
    press(tab(), IDC_GT_CLIENT);
    press(tab(), IDC_GT_ADDRESS_BOOK);
    EXPECT_TRUE(desktop.done());
    EXPECT_EQ(over, book) << "the console is the book's";
    ASSERT_FALSE(server.received.empty());
    EXPECT_EQ(server.received.front(), "status");
    EXPECT_EQ(settings.Get(Named(kKeptRconPassword, server.address())), "")
        << "not kept unless asked";
}

// From the server browser: the chosen server's console, the password kept for that address
// offered; a cancelled question sends nothing.
TEST_F(ServerConsoleWindowTest, TheServerBrowserOpensTheChosenServersConsole)
{
    PasswordVault vault(settingsFolder());
    settings.Set(Named(kKeptRconPassword, "10.0.0.2:27961"), vault.Protect("kept1").value());
    Dialog* browser = nullptr;
    Dialog* over = nullptr;
    desktop.expectMenu(ID_FIND_SERVERS);
    desktop.expectModal(IDD_FIND_SERVERS, [&](Dialog& d) {
        browser = &d;
        ScriptedFinder& f = *finders.current();
        f.answer(AnsweredServer("10.0.0.1:27960", "Duel", "q3dm17", 1, 2, 40));
        f.answer(AnsweredServer("10.0.0.2:27961", "Solo", "q3dm1", 1, 4, 20));
        f.finish();
        EXPECT_FALSE(d.control(IDC_FS_CONSOLE).isEnabled()) << "nothing chosen";
        clickRow(d, IDC_FS_LIST, 0); // by ping: Solo first
        EXPECT_TRUE(d.control(IDC_FS_CONSOLE).isEnabled());
        expectConsole(
            "10.0.0.2:27961", over,
            [](Dialog& question) {
                EXPECT_EQ(question.control(IDC_TEXT).text(), "kept1");
                press(question, IDCANCEL);
            },
            [](Dialog& console) {
                EXPECT_EQ(console.control(IDC_SC_STATE).text(), "No password: nothing is sent.");
            });
        press(d, IDC_FS_CONSOLE);
        press(d, IDCANCEL);
    });
    QWidget* w = window->window();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &event);
    EXPECT_TRUE(desktop.done());
    EXPECT_EQ(over, browser) << "the console is the browser's";
}

} // namespace
