#pragma once

#include "platform/dialog.h"
#include "servers/server_browser.h"
#include "servers/server_finder.h"

#include <QElapsedTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;
class SettingsStore;

// The server browser: asks the game's masters for their servers and every server for its
// status, and lists the answers in a sortable, filterable table as they arrive, with the chosen
// server's rules and players beside it. Everything arrives through the finder's events on the
// event loop, so the window stays live while hundreds of servers answer. "Join" ends it with the
// chosen server in m_joined; "Add to Address Book" stores the server under its name.
class CFindServersDlg : public Dialog {
public:
    CFindServersDlg(Desktop& desktop, SettingsStore& settings,
                    std::unique_ptr<servers::ServerFinder> finder);
    ~CFindServersDlg() override;

    // What to ask: set before the run.
    std::vector<std::string> m_masters;
    int m_nProtocol = 68;
    std::string m_strBaseDir;                 // "BASEQ3", "BASEOA": the base game's mod name
    std::string m_strChosenMod;               // the main window's Game Dir ("chosen mod only")
    std::vector<std::string> m_installedMods; // the Game Dir list: the mods Join can choose
    // The list of the last run, shown at once and replaced as the new answers come in; when the
    // dialog closes, the list it showed last.
    std::vector<servers::ServerRecord> m_lastList;

    // The filters, as the check boxes and the field hold them.
    std::string m_strFilter;
    bool m_bHideEmpty = false;
    bool m_bHideFull = false;
    bool m_bHidePassword = false;
    bool m_bModOnly = false;

    struct Joined {
        std::string address;
        std::optional<std::string> gameDir; // the mod to choose; nothing when it is not installed
    };
    std::optional<Joined> m_joined;

    // The servers the table lists, in its order (a copy of each record), for the tests.
    std::vector<servers::ServerRecord> listedServers() const;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override; // Join
    void OnCancel() override;

private:
    // A row of the table: a record of the finder's round, or of the last list while the round
    // has not found that server again.
    struct RowRef {
        bool previous;
        size_t index;
    };
    const servers::ServerRecord& record(const RowRef& row) const;
    std::vector<const servers::ServerRecord*> shownRecords(std::vector<RowRef>& refs) const;
    void OnRefresh();
    void OnAddToBook();
    void OnColumnClick();
    void OnFilterChange();
    void scheduleRefresh();
    void refreshTable();
    void showDetails();
    void showProgress(); // the bar and the count line
    void showCount();
    const servers::ServerRecord* selectedRecord() const;
    std::vector<servers::ServerRecord> currentList() const;

    SettingsStore& m_settings;
    std::unique_ptr<servers::ServerFinder> m_finder;
    std::vector<servers::ServerRecord> m_previous;
    std::vector<RowRef> m_rows;
    servers::BrowserSort m_sort;
    size_t m_nDone = 0, m_nTotal = 0;
    bool m_bFinished = false;
    std::string m_strProblem;
    std::string m_strNote;
    std::unique_ptr<QTimer> m_refreshTimer;
    QElapsedTimer m_sinceRefresh;
};
