// The Server Console through the scripted Desktop, against a fake remote console on 127.0.0.1.

#include "servers/server_console_dlg.h"

#include "resources/ids.h"
#include "settings/keys.h"
#include "settings/password_vault.h"
#include "settings/settings_store.h"

#include "support/fake_rcon_server.h"
#include "support/scripted_desktop.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QByteArray kStatusWithABot =
    "map: oa_dm1\n"
    "num score ping name            lastmsg address               qport rate\n"
    "--- ----- ---- --------------- ------- --------------------- ----- -----\n"
    "  0     3    0 ^1Red ^4Bot^7           50 bot                    8214 16384\n\n";

servers::RconTimings quick()
{
    servers::RconTimings t;
    t.spacingMs = 20;
    t.quietMs = 50;
    t.answerTimeoutMs = 500;
    return t;
}

class ServerConsoleTest : public ::testing::Test {
protected:
    ServerConsoleTest() { server.answers["status"] = {kStatusWithABot}; }

    bool received(const QByteArray& command)
    {
        return std::find(server.received.begin(), server.received.end(), command) !=
               server.received.end();
    }

    TempDir dir;
    SettingsStore store{dir.path(), "kroveth.ini"};
    PasswordVault vault{dir.path()};
    ScriptedDesktop desktop;
    FakeRconServer server;
};

TEST_F(ServerConsoleTest, ShowsThePlayersAndSendsWhatThePlayerDoes)
{
    CServerConsoleDlg console(desktop, store, vault,
                              {server.address(), "s3cret", {"oa_dm1", "oa_dm2"}, false}, quick());
    desktop.expectModal(IDD_SERVER_CONSOLE, [&](Dialog& d) {
        auto& table = d.control<ListView>(IDC_SC_PLAYERS);
        ASSERT_TRUE(runUntil([&] { return table.count() == 1; }));
        EXPECT_EQ(table.itemText(0, 0), "0");
        EXPECT_EQ(table.itemText(0, 3), "Red Bot") << "drawn in its colours, listed plain";
        EXPECT_EQ(table.itemText(0, 4), "bot");
        EXPECT_EQ(d.control(IDC_SC_STATE).text(), "Map oa_dm1, 1 player");
        // The engine's status table lines up in columns of spaces: the pane's letters are all
        // as wide as its blank.
        const QFontMetrics pane(d.control(IDC_SC_OUTPUT).widget()->font());
        EXPECT_EQ(pane.horizontalAdvance(QStringLiteral("W")),
                  pane.horizontalAdvance(QLatin1Char(' ')));
        EXPECT_EQ(pane.horizontalAdvance(QStringLiteral("i")),
                  pane.horizontalAdvance(QLatin1Char(' ')));

        typeInto(d, IDC_SC_COMMAND, "addbot sarge");
        d.pressEnter();
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "");
        ASSERT_TRUE(runUntil([&] { return received("addbot sarge"); }));
        ASSERT_TRUE(runUntil([&] {
            return d.control(IDC_SC_OUTPUT).text().find("ran addbot sarge") != std::string::npos;
        }));

        d.control<ComboBox>(IDC_SC_MAP).selectOrSetText("oa_dm2");
        press(d, IDC_SC_CHANGE_MAP);
        ASSERT_TRUE(runUntil([&] { return received("map oa_dm2"); }));

        table.setSelected(0, true);
        press(d, IDC_SC_KICK);
        ASSERT_TRUE(runUntil([&] { return received("clientkick 0"); }));

        desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& prompt) {
            typeInto(prompt, IDC_TEXT, "hello all");
            press(prompt, IDOK);
        });
        press(d, IDC_SC_SAY);
        ASSERT_TRUE(runUntil([&] { return received("say hello all"); }));

        // The command line's history: Up goes back, Down comes forward to what was typed.
        QWidget* line = d.control(IDC_SC_COMMAND).widget();
        typeInto(d, IDC_SC_COMMAND, "echo hi");
        QTest::keyClick(line, Qt::Key_Up);
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "addbot sarge");
        QTest::keyClick(line, Qt::Key_Down);
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "echo hi");

        typeInto(d, IDC_SC_COMMAND, "set rconpassword other");
        d.pressEnter();
        press(d, IDCANCEL);
    });
    console.runModal();
    EXPECT_TRUE(desktop.done());
    std::vector<std::string> kept;
    for (const auto& line : store.ReadNumberedList(kConsoleHistory))
        kept.push_back(line.value_or(""));
    EXPECT_EQ(kept, (std::vector<std::string>{"addbot sarge"}))
        << "the buttons' commands are not typed, and a password line is never kept";
}

TEST_F(ServerConsoleTest, AWrongPasswordIsAskedAgainAndTheCommandStillGoes)
{
    CServerConsoleDlg console(desktop, store, vault, {server.address(), "wrong", {}, false},
                              quick());
    desktop.expectModal(IDD_SERVER_CONSOLE, [&](Dialog& d) {
        desktop.expectModal(IDD_RCON_PASSWORD, [](Dialog& ask) {
            EXPECT_NE(ask.control(IDC_RP_LABEL).text().find("Bad rconpassword."),
                      std::string::npos);
            typeInto(ask, IDC_TEXT, "s3cret");
            ask.control<Button>(IDC_RP_KEEP).setChecked(true);
            press(ask, IDOK);
        });
        ASSERT_TRUE(runUntil([&] { return d.control<ListView>(IDC_SC_PLAYERS).count() == 1; }));
        EXPECT_NE(d.control(IDC_SC_OUTPUT).text().find("refused the rcon password"),
                  std::string::npos);
        press(d, IDCANCEL);
    });
    console.runModal();
    EXPECT_TRUE(desktop.done());
    EXPECT_EQ(KeptRconPassword(store, vault, server.address()), "s3cret");
    EXPECT_EQ(dir.read("KrovethPerm.ini").find("s3cret"), std::string::npos) << "in the vault";
}

TEST_F(ServerConsoleTest, SaysWhenTheServerDoesNotAnswer)
{
    server.silent = true;
    servers::RconTimings timings = quick();
    timings.retries = 0;
    CServerConsoleDlg console(desktop, store, vault, {server.address(), "s3cret", {}, false},
                              timings);
    desktop.expectModal(IDD_SERVER_CONSOLE, [&](Dialog& d) {
        typeInto(d, IDC_SC_COMMAND, "serverinfo");
        d.pressEnter();
        ASSERT_TRUE(runUntil([&] {
            return d.control(IDC_SC_OUTPUT).text().find("No answer from") != std::string::npos;
        }));
        EXPECT_EQ(d.control(IDC_SC_STATE).text(), "The server does not answer.");
        press(d, IDCANCEL);
    });
    console.runModal();
}

// Up and Down go through the history even while what is typed starts a command, whose rest is
// only suggested inline; Tab opens the list of matching commands, and while it is open Up and
// Down choose in it.
TEST_F(ServerConsoleTest, UpAndDownStepTheHistoryUnlessTabOpenedTheCommandList)
{
    std::vector<std::string> history{"addbot sarge", "kick 3"};
    store.WriteStringList(history, kConsoleHistory, int(CServerConsoleDlg::kHistoryLimit), false);
    CServerConsoleDlg console(desktop, store, vault, {server.address(), "s3cret", {}, false},
                              quick());
    desktop.expectModal(IDD_SERVER_CONSOLE, [&](Dialog& d) {
        auto* line = qobject_cast<QLineEdit*>(d.control(IDC_SC_COMMAND).widget());
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("st"));
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "status") << "suggested inline";
        EXPECT_EQ(line->selectedText().toStdString(), "atus");
        EXPECT_FALSE(console.choicesOpen());

        QTest::keyClick(line, Qt::Key_Up);
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "kick 3");
        QTest::keyClick(line, Qt::Key_Up);
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "addbot sarge");
        QTest::keyClick(line, Qt::Key_Up);
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "addbot sarge") << "the oldest stays";
        QTest::keyClick(line, Qt::Key_Down);
        QTest::keyClick(line, Qt::Key_Down);
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "st")
            << "back to what was typed, without the suggestion";

        line->clear();
        QTest::keyClicks(line, QStringLiteral("ma"));
        QTest::keyClick(line, Qt::Key_Tab);
        ASSERT_TRUE(console.choicesOpen());
        QWidget* list = QApplication::activePopupWidget();
        ASSERT_NE(list, nullptr);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Tab);
        EXPECT_FALSE(console.choicesOpen());
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "map_restart ")
            << "the second of map, map_restart";
        QTest::keyClick(line, Qt::Key_Up);
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "kick 3") << "the history again";

        // Enter in the list chooses there; nothing is sent until Enter in the line.
        line->clear();
        QTest::keyClicks(line, QStringLiteral("ad"));
        QTest::keyClick(line, Qt::Key_Tab);
        ASSERT_TRUE(console.choicesOpen());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        EXPECT_FALSE(console.choicesOpen());
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "addbot ");
        QTest::keyClicks(line, QStringLiteral("grunt"));
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_TRUE(runUntil([&] { return received("addbot grunt"); }));
        EXPECT_FALSE(received("addbot"));

        // The inline suggestion: a whole command stays itself, Backspace takes the rest away,
        // Enter sends the suggested command.
        line->clear();
        QTest::keyClicks(line, QStringLiteral("map"));
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "map");
        line->clear();
        QTest::keyClicks(line, QStringLiteral("sta"));
        QTest::keyClick(line, Qt::Key_Backspace);
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "sta");
        line->clear();
        QTest::keyClicks(line, QStringLiteral("serv"));
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_TRUE(runUntil([&] { return received("serverinfo"); }));

        line->clear();
        QTest::keyClicks(line, QStringLiteral("zz"));
        QTest::keyClick(line, Qt::Key_Tab);
        EXPECT_FALSE(console.choicesOpen()) << "nothing to offer: Tab is left to the dialog";
        EXPECT_EQ(d.control(IDC_SC_COMMAND).text(), "zz");
        press(d, IDCANCEL);
    });
    console.runModal();
    EXPECT_TRUE(desktop.done());
}

} // namespace
