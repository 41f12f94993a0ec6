#pragma once

#include "platform/dialog.h"
#include "servers/rcon_client.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PasswordVault;
class SettingsStore;
class QTimer;

// The server a console talks to.
struct ConsoleTarget {
    std::string address;           // "host:port"
    std::string password;          // empty: asked for when the console opens
    std::vector<std::string> maps; // what "Change Map" offers: the map box's list
    bool singlePlayer = false;     // a Single Player server changes map with spmap
};

// Asks for a server's rcon password, and whether to keep it in the vault for that address.
class CRconPasswordDlg : public Dialog {
public:
    explicit CRconPasswordDlg(Desktop& desktop);

    std::string m_strLabel;
    std::string m_strPassword;
    bool m_bKeep = false;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};

// The remote console of one server: its answers in a pane that draws the engine's colour codes,
// a command line with history and completion, the players from a status asked every few
// seconds with Kick and Say, and Change Map. Commands go one at a time through RconClient; a
// refused password is asked for again, and nothing typed is lost meanwhile.
class CServerConsoleDlg : public Dialog {
public:
    CServerConsoleDlg(Desktop& desktop, SettingsStore& settings, const PasswordVault& vault,
                      ConsoleTarget target, const servers::RconTimings& timings = {});
    ~CServerConsoleDlg() override;

    static constexpr int kRefreshMs = 3000;
    static constexpr size_t kHistoryLimit = 50;

    // What the last status said; the table shows it.
    std::optional<servers::RconStatus> m_status;
    servers::RconClient& client() { return m_client; }
    const std::vector<std::string>& history() const { return m_history; }
    // Whether the list of commands Tab opens is showing.
    bool choicesOpen() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override; // Enter, Send: the command line goes
    void OnCancel() override;

private:
    void sendCommand(const std::string& command);
    void answered(const servers::RconClient::Reply& reply);
    void refused(const servers::RconClient::Reply& reply, servers::RconRefusal why);
    void unanswered(const servers::RconClient::Reply& reply);
    void resolved(const servers::ServerAddress* address, const std::string& problem);
    void showStatus(const servers::RconStatus& status);
    void appendOutput(const std::string& text);
    void setState(const std::string& text);
    void onKick();
    void onSay();
    void onChangeMap();
    void stepHistory(int delta);
    bool showChoices();
    void suggestInline(const QString& text);
    void keepPassword(const std::string& password);
    void rememberCommand(const std::string& command);

    SettingsStore& m_settings;
    const PasswordVault& m_vault;
    ConsoleTarget m_target;
    servers::RconClient m_client;
    std::vector<std::string> m_history; // newest last
    size_t m_historyAt = 0;             // m_history.size(): the line being typed
    std::string m_typing;               // what was typed before the history was stepped into
    QTimer* m_refresh = nullptr;
    class QObject* m_keys = nullptr;
    class QCompleter* m_choices = nullptr; // Tab's list of commands
    QString m_typed;                       // the command line as last edited by the player
    bool m_toldInClear = false;
};

// The key of a password kept for an address.
std::string KeptRconPassword(const SettingsStore& settings, const PasswordVault& vault,
                             const std::string& address);
