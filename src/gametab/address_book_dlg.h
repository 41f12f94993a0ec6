#pragma once

#include "gametab/address_book.h"
#include "platform/dialog.h"
#include "servers/server_finder.h"

#include <functional>
#include <memory>

class SettingsStore;

// Where the game keeps its favourites: the configs to import them from (the ones that win
// first), and the folder an exported config is offered in.
struct GameConfigPlaces {
    std::vector<std::string> configs;
    std::string exportFolder;
};

// Edits the address book: entries are added, edited, removed and cleared in a working copy
// that reaches the file only when the dialog closes with OK. While it is open, each entry's
// server is asked what it plays (the status list under the book); nothing is asked without a
// finder, and nothing once the dialog is closed. "Console" opens the selected entry's remote
// console over the book.
class CAddressBookDlg : public Dialog {
public:
    using FinderFactory = std::function<std::unique_ptr<servers::ServerFinder>()>;
    CAddressBookDlg(Desktop& desktop, SettingsStore& settings, FinderFactory makeFinder = {});
    ~CAddressBookDlg() override;

    ServerList m_servers;
    // Opens the remote console of an address over the given dialog; the game type is the one
    // the server's status gave, -1 when unknown. Without it "Console" stays disabled.
    std::function<void(Dialog& over, const std::string& address, int gameType)> m_openConsole;
    GameConfigPlaces m_gameConfigs;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnClear();
    void OnConsole();
    const servers::ServerRecord* recordOf(const ServerEntry& entry) const;
    void OnImportFromGame();
    void OnExportToGame();
    void refill();
    void updateButtons();
    void askServers();
    void showStatus();

    SettingsStore& m_settings;
    int m_nSelected = -1;
    FinderFactory m_makeFinder;
    std::unique_ptr<servers::ServerFinder> m_finder;
};

// Asks for one server's alias and address; neither may be empty.
class CAddServerDlg : public Dialog {
public:
    explicit CAddServerDlg(Desktop& desktop);

    std::string m_strCaption;
    std::string m_strAddress;
    std::string m_strAlias;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
