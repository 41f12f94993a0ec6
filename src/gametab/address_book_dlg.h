#pragma once

#include "gametab/address_book.h"
#include "platform/dialog.h"
#include "servers/server_finder.h"

#include <functional>
#include <memory>

class SettingsStore;

// Edits the address book: entries are added, edited, removed and cleared in a working copy
// that reaches the file only when the dialog closes with OK. While it is open, each entry's
// server is asked what it plays (the status list under the book); nothing is asked without a
// finder, and nothing once the dialog is closed.
class CAddressBookDlg : public Dialog {
public:
    using FinderFactory = std::function<std::unique_ptr<servers::ServerFinder>()>;
    CAddressBookDlg(Desktop& desktop, SettingsStore& settings, FinderFactory makeFinder = {});
    ~CAddressBookDlg() override;

    ServerList m_servers;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnClear();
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
