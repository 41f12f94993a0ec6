// The Server Console against a real server (make e2e): the real dialog and transport, offscreen,
// worked through a Desktop of this program's own. It adds a bot, changes the map and kicks the
// bot, each seen in the player table the dialog fills from the server's status, then opens a
// console with a wrong password and expects it refused. Prints PASS and FAIL lines.
//
//   rcon_console_e2e <port> <password> <map to change to>

#include "platform/desktop.h"
#include "platform/dialog.h"
#include "resources/ids.h"
#include "servers/server_console_dlg.h"
#include "settings/password_vault.h"
#include "settings/settings_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

namespace {

int failures = 0;

void report(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what.c_str());
    std::fflush(stdout);
    failures += ok ? 0 : 1;
}

bool waitFor(int seconds, const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > seconds * 1000)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Runs each modal dialog through the script given for its template; messages are printed and
// answered OK.
class E2eDesktop : public Desktop {
public:
    std::map<int, std::function<void(Dialog&)>> scripts;

    int messageBox(const Dialog*, std::string_view text, std::string_view caption, MessageIcon,
                   MessageButtons) override
    {
        std::printf("message \"%.*s\": %.*s\n", int(caption.size()), caption.data(),
                    int(text.size()), text.data());
        return IDOK;
    }
    int trackMenu(const Menu&, QWidget*, const QPoint&, bool) override { return 0; }
    int runModal(Dialog& dialog) override
    {
        dialog.create();
        dialog.window()->show();
        auto script = scripts.find(dialog.tpl().id);
        if (script != scripts.end())
            script->second(dialog);
        if (!dialog.isEnded())
            dialog.endDialog(IDCANCEL);
        return dialog.result();
    }
    std::optional<std::string> chooseFolder(const Dialog*, std::string_view,
                                            std::string_view) override
    {
        return std::nullopt;
    }
    std::optional<ChosenFile> chooseFile(const Dialog*, const FileChoice&) override
    {
        return std::nullopt;
    }
    platform::StartResult startProcess(const platform::ProcessSpec&) override { return {}; }
    bool openWithSystem(std::string_view) override { return false; }
    void beep() override {}
};

std::optional<int> botRow(Dialog& console)
{
    auto& table = console.control<ListView>(IDC_SC_PLAYERS);
    for (int row = 0; row < table.count(); ++row)
        if (table.itemText(row, 4) == "bot")
            return row;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <port> <password> <map>\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    const std::string address = std::string("127.0.0.1:") + argv[1];
    const std::string password = argv[2], map = argv[3];
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("kroveth-rcon-e2e-" + std::to_string(::getpid())))
                                   .string();
    std::filesystem::create_directories(folder);
    SettingsStore store(folder, "Kroveth.ini");
    PasswordVault vault(folder);
    E2eDesktop desktop;

    desktop.scripts[IDD_SERVER_CONSOLE] = [&](Dialog& console) {
        auto& dialog = static_cast<CServerConsoleDlg&>(console);
        bool shown = waitFor(20, [&] { return dialog.m_status.has_value(); });
        report(shown, "the console shows the server's status (map " +
                          (shown ? dialog.m_status->map : std::string("?")) + ")");
        console.control(IDC_SC_COMMAND).setText("addbot sarge");
        console.pressEnter();
        bool added = waitFor(25, [&] { return botRow(console).has_value(); });
        report(
            added,
            "addbot sarge: a bot appears in the player table" +
                (added
                     ? " as \"" +
                           console.control<ListView>(IDC_SC_PLAYERS).itemText(*botRow(console), 3) +
                           "\""
                     : std::string()));
        console.control<ComboBox>(IDC_SC_MAP).selectOrSetText(map);
        console.notify(IDC_SC_CHANGE_MAP, Notification::Clicked);
        bool moved = waitFor(30, [&] { return dialog.m_status && dialog.m_status->map == map; });
        report(moved, "Change Map to " + map + ": the server's status says map " +
                          (dialog.m_status ? dialog.m_status->map : std::string("?")));
        if (!waitFor(25, [&] { return botRow(console).has_value(); })) {
            report(false, "the bot is in the player table before Kick");
        } else {
            auto& table = console.control<ListView>(IDC_SC_PLAYERS);
            table.setSelected(*botRow(console), true);
            console.notify(IDC_SC_KICK, Notification::Clicked);
            report(waitFor(25, [&] { return !botRow(console).has_value(); }),
                   "Kick: the bot leaves the player table");
        }
        std::printf("console output:\n%s\n", console.control(IDC_SC_OUTPUT).text().c_str());
        console.notify(IDCANCEL, Notification::Clicked);
    };
    {
        CServerConsoleDlg console(desktop, store, vault,
                                  {address, password, {"oa_dm1", map}, false});
        console.runModal();
    }

    bool asked = false;
    std::string label;
    desktop.scripts.clear();
    desktop.scripts[IDD_RCON_PASSWORD] = [&](Dialog& ask) {
        asked = true;
        label = ask.control(IDC_RP_LABEL).text();
        ask.notify(IDCANCEL, Notification::Clicked);
    };
    desktop.scripts[IDD_SERVER_CONSOLE] = [&](Dialog& console) {
        waitFor(20, [&] { return asked; });
        console.notify(IDCANCEL, Notification::Clicked);
    };
    {
        CServerConsoleDlg console(desktop, store, vault, {address, password + "-wrong", {}, false});
        console.runModal();
    }
    report(asked && label.find("Bad rconpassword.") != std::string::npos,
           "a wrong password is refused and asked again (\"" + label + "\")");
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
