// The server browser's part of the real-engine test (make e2e): the launcher's main window over
// the settings folder of the environment (XDG_CONFIG_HOME), started with --servers, so that Find
// Servers opens with the real UDP finder and asks the masters the options name. Once the round
// is over it checks the table against the servers the harness started and asked itself, clicks
// the first one's row, checks the details pane, presses Join and checks that the main window's
// Hostname box has the address in client mode. Every check is a "PASS <what>" or
// "FAIL <what>" line on stdout, which the harness counts; the exit code is 0 when all passed.
//
//   find_servers_e2e <master> <address> <hostname> <map> [<address> <hostname> <map>]...
//
// <master> is the only master the browser may ask; each server is given with the host name and
// map its getstatus answer reports. Runs offscreen (QT_QPA_PLATFORM=offscreen).

#include "app/launcher_app.h"
#include "app/launcher_dlg.h"
#include "launch/startup_arguments.h"
#include "platform/controls.h"
#include "platform/paths.h"
#include "platform/qt_desktop.h"
#include "resources/ids.h"
#include "servers/colour_text.h"
#include "servers/find_servers_dlg.h"
#include "servers/server_browser.h"
#include "settings/settings_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The longest wait for the round: the master's list, then every server's two answers, with a
// retry each.
constexpr qint64 kRoundWaitMs = 20000;

struct ExpectedServer {
    std::string address, hostname, map;
};

int g_failed = 0;

void report(bool ok, const std::string& what, const std::string& detail = {})
{
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what.c_str());
    if (!ok && !detail.empty())
        std::printf("        %s\n", detail.c_str());
    std::fflush(stdout);
    if (!ok)
        ++g_failed;
}

void expectText(const std::string& what, const std::string& actual, const std::string& expected)
{
    report(actual == expected, what + " = \"" + expected + "\"", "got \"" + actual + "\"");
}

int rowOf(ListView& list, int column, const std::string& text)
{
    for (int row = 0; row < list.count(); ++row)
        if (list.itemText(row, column) == text)
            return row;
    return -1;
}

std::string valueOf(ListView& list, const std::string& key)
{
    int row = rowOf(list, 0, key);
    return row < 0 ? std::string("(none)") : list.itemText(row, 1);
}

// The real desktop, but the browser's dialog is worked by the checks instead of a person, and
// no question may come up.
class BrowsingDesktop : public QtDesktop {
public:
    BrowsingDesktop(std::string master, std::vector<ExpectedServer> expected)
        : m_master(std::move(master)), m_expected(std::move(expected))
    {
    }
    CLauncherApp* app = nullptr;

    int messageBox(const Dialog*, std::string_view text, std::string_view caption, MessageIcon,
                   MessageButtons) override
    {
        report(false, "no message box came up",
               "\"" + std::string(caption) + "\": " + std::string(text));
        return IDCANCEL;
    }
    int trackMenu(const Menu&, QWidget*, const QPoint&, bool) override { return 0; }
    int runModal(Dialog& dialog) override
    {
        if (auto* browser = dynamic_cast<CFindServersDlg*>(&dialog)) {
            browse(*browser);
            // Once the main window has taken the joined server, look at it and end the run.
            QTimer::singleShot(0, [this] { checkMainWindowAndQuit(); });
            return dialog.result();
        }
        if (auto* main = dynamic_cast<CLauncherDlg*>(&dialog))
            m_main = main;
        return QtDesktop::runModal(dialog);
    }

private:
    void browse(CFindServersDlg& d)
    {
        m_browserOpened = true;
        if (m_main)
            report(m_main->m_gameTab.GetServerMode() != 0,
                   "the window starts in server mode (so that Join has to switch it)");
        d.window()->show();
        QApplication::setActiveWindow(d.window());
        report(
            d.m_masters == std::vector<std::string>{m_master},
            "the browser asks only the fake master " + m_master, "it asks: " + [&d] {
                std::string all;
                for (const std::string& m : d.m_masters)
                    all += m + " ";
                return all;
            }());
        expectText("the protocol asked for", std::to_string(d.m_nProtocol), "71");

        auto& list = d.control<ListView>(IDC_FS_LIST);
        auto& bar = d.control<ProgressBar>(IDC_FS_PROGRESS);
        auto allListed = [&] {
            for (const ExpectedServer& server : m_expected)
                if (rowOf(list, servers::ColumnAddress, server.address) < 0)
                    return false;
            return true;
        };
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kRoundWaitMs &&
               !(allListed() && bar.maximum() > 0 && bar.position() == bar.maximum()))
            QTest::qWait(20);
        report(allListed() && bar.position() == bar.maximum(),
               "the round ended with every server listed within " +
                   std::to_string(kRoundWaitMs / 1000) + " s (after " +
                   std::to_string(clock.elapsed()) + " ms)",
               "the count line says: " + d.control(IDC_FS_COUNT).text());
        expectText("rows in the table", std::to_string(list.count()),
                   std::to_string(m_expected.size()));
        for (const ExpectedServer& server : m_expected) {
            int row = rowOf(list, servers::ColumnAddress, server.address);
            if (row < 0) {
                report(false, "the table lists " + server.address);
                continue;
            }
            report(true, "the table lists " + server.address);
            expectText(server.address + "'s name", list.itemText(row, servers::ColumnName),
                       servers::StripColours(server.hostname));
            expectText(server.address + "'s map", list.itemText(row, servers::ColumnMap),
                       server.map);
            const std::string ping = list.itemText(row, servers::ColumnPing);
            report(!ping.empty() && ping.find_first_not_of("0123456789") == std::string::npos,
                   server.address + " has a ping (" + ping + " ms)");
        }

        const ExpectedServer& chosen = m_expected.front();
        int row = rowOf(list, servers::ColumnAddress, chosen.address);
        if (row >= 0) {
            QTreeWidget* view = list.view();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(row, 0)).center());
            auto& rules = d.control<ListView>(IDC_FS_RULES);
            expectText("the details' mapname", valueOf(rules, "mapname"), chosen.map);
            expectText("the details' sv_hostname", valueOf(rules, "sv_hostname"), chosen.hostname);
            report(d.control(IDOK).isEnabled(), "Join is enabled once a row is clicked");
            QTest::mouseClick(d.control(IDOK).widget(), Qt::LeftButton);
        }
        if (!d.isEnded()) {
            report(false, "Join closed the browser");
            d.endDialog(IDCANCEL);
        } else {
            expectText("the browser's result", d.result() == IDOK ? "Join" : "Cancel", "Join");
            m_joined = chosen.address;
        }
    }

    void checkMainWindowAndQuit()
    {
        if (m_main && !m_joined.empty()) {
            CGameSettingsDlg& tab = m_main->m_gameTab;
            expectText("the Hostname box", tab.control<ComboBox>(IDC_GT_HOST_NAME).text(),
                       m_joined);
            report(tab.control<Button>(IDC_GT_CLIENT).isChecked() && tab.GetServerMode() == 0,
                   "client mode is on");
        }
        if (app)
            app->endSession();
    }

public:
    bool browserOpened() const { return m_browserOpened; }

private:
    std::string m_master;
    std::vector<ExpectedServer> m_expected;
    CLauncherDlg* m_main = nullptr;
    std::string m_joined;
    bool m_browserOpened = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr,
                     "usage: %s <master> <address> <hostname> <map> [<address> <hostname> "
                     "<map>]...\n",
                     argv[0]);
        return 2;
    }
    std::vector<ExpectedServer> expected;
    for (int i = 2; i + 2 < argc; i += 3)
        expected.push_back({argv[i], argv[i + 1], argv[i + 2]});

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kroveth"));
    // The settings of the launcher's own program name, in the folder the environment gives.
    SettingsStore settings(platform::settingsDirectory(), "kroveth.ini");
    BrowsingDesktop desktop(argv[1], std::move(expected));
    CLauncherApp app(desktop, settings, StartupArguments(std::vector<std::string>{"--servers"}),
                     platform::currentDirectory());
    desktop.app = &app;
    // Should the window never open the browser, the run still ends.
    QTimer::singleShot(kRoundWaitMs + 10000, [&app] { app.endSession(); });
    app.run();
    report(desktop.browserOpened(), "--servers opened Find Servers");
    return g_failed == 0 ? 0 : 1;
}
