#pragma once

#include "gametab/game_settings.h"
#include "platform/dialog.h"
#include "servers/server_finder.h"
#include "widgets/menu_button.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class PasswordVault;
class SettingsStore;

// What the "&General" tab needs of the main window around it.
class GameTabOwner {
public:
    virtual ~GameTabOwner() = default;
    // The main window, whose map controls follow the server mode.
    virtual Dialog& mainWindow() = 0;
    virtual bool UsesMapCycle() = 0;
    virtual bool IsMapEntered() = 0;
    // The base folder's name, "BASEQ3", "DEMOQ3" or "BASEOA".
    virtual std::string BaseDir() = 0;
    // Where a script the game runs by name is written so that the game runs that copy: its
    // path, empty when there is nowhere to write it, nothing when the player, told that an
    // older copy would still win (only when `ask`), chose not to go on.
    virtual std::optional<std::string> ScriptPath(std::string_view fileName, bool ask) = 0;
    // Opens the server browser ("Find Servers" in the host name's menu).
    virtual void FindServers() = 0;
    // What asks servers for their status (the address book's live status).
    virtual std::unique_ptr<servers::ServerFinder> MakeServerFinder() = 0;
};

// The built-in first page of the main window's tabs: host or join, limits, game type, server
// options and the host name with its history. It answers the launch with its command-line
// text (the server script's "+exec", or the client's connect), and keeps its values in
// section "General" of the set-up file.
class CGameSettingsDlg : public Dialog {
public:
    CGameSettingsDlg(Desktop& desktop, SettingsStore& settings, const PasswordVault& vault,
                     GameTabOwner& owner);

    void DataLoad(std::string_view file);
    void DataSave(std::string_view file);
    void StartGame();
    // 0 = client, 1 = listen server, 2 = dedicated server.
    int GetServerMode();
    void UpdateControlStates(bool server);
    bool GetCommandLineBeforeMap(std::string& out, const std::string& gameDir);
    bool GetCommandLineAfterMap(std::string& out, const std::string& gameDir);
    // Takes the lines of the cvars in `cvars` (lower case) out of the server script written by
    // the last GetCommandLineBeforeMap: the engine runs "+set" before "+exec", so without this
    // the script would undo what the command line sets. The file is rewritten only when a line
    // goes; false when that rewrite failed.
    bool LeaveOutOfScript(const std::set<std::string>& cvars);
    // Puts a server's address into the host name box and turns the tab to joining it.
    void JoinServer(const std::string& address);

    GameSettings m_values;
    CArrowButton m_btnHostMenu;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    // Enter and Escape inside the page do nothing.
    void OnOK() override {}
    void OnCancel() override {}

private:
    bool WriteServerScript(std::string& out, const std::string& gameDir);
    bool BuildClientCommandLine(std::string& out);
    bool BuildServerCommandLine(std::string& out, const std::string& gameDir);
    std::string ResolveServerAlias(const std::string& hostName) const;
    bool passwordGiven();
    bool valueFits(std::string_view value, std::string_view what, int focus);
    bool serverInfoFits(std::string_view value, std::string_view what, int focus);
    std::string masterServer();
    void OnHostMenu();
    void OnAddressBook();
    void followPortCheck();
    void followPasswordCheck();

    SettingsStore& m_settings;
    const PasswordVault& m_vault;
    GameTabOwner& m_owner;
    struct WrittenScript {
        std::string path;
        std::vector<std::string> lines;
    } m_writtenScript;
};
