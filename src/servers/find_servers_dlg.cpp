#include "servers/find_servers_dlg.h"

#include "gametab/address_book.h"
#include "platform/ascii.h"
#include "platform/data_exchange.h"
#include "resources/dialogs.h"
#include "resources/ids.h"
#include "servers/colour_text.h"

#include <QTimer>

#include <algorithm>
#include <unordered_set>

namespace {

// While answers pour in, the table is rebuilt at most this often: a thousand rows rebuilt for
// each answer would keep the event loop busy with the table instead of the answers.
constexpr int kRefreshIntervalMs = 100;

constexpr int kColumnWidths[servers::ColumnCount] = {190, 80, 50, 50, 35, 40, 55, 55, 120};

} // namespace

CFindServersDlg::CFindServersDlg(Desktop& desktop, SettingsStore& settings,
                                 std::unique_ptr<servers::ServerFinder> finder)
    : Dialog(findServersTemplate(), desktop), m_settings(settings), m_finder(std::move(finder)),
      m_refreshTimer(std::make_unique<QTimer>())
{
    m_refreshTimer->setSingleShot(true);
    QObject::connect(m_refreshTimer.get(), &QTimer::timeout, [this] { refreshTable(); });
    onClick(IDC_FS_REFRESH, [this] { OnRefresh(); });
    onClick(IDC_FS_ADD_TO_BOOK, [this] { OnAddToBook(); });
    for (int id : {IDC_FS_HIDE_EMPTY, IDC_FS_HIDE_FULL, IDC_FS_HIDE_PASSWORD, IDC_FS_MOD_ONLY})
        onClick(id, [this] { OnFilterChange(); });
    on(IDC_FS_FILTER, Notification::EditChange, [this] { OnFilterChange(); });
    on(IDC_FS_LIST, Notification::SelChange, [this] { showDetails(); });
    on(IDC_FS_LIST, Notification::DoubleClick, [this] { OnOK(); });
    on(IDC_FS_LIST, Notification::ColumnClick, [this] { OnColumnClick(); });
}

CFindServersDlg::~CFindServersDlg()
{
    // The finder stops before the window goes: no event may reach a half-destroyed dialog.
    if (m_finder) {
        m_finder->setEvents({});
        m_finder->cancel();
    }
    m_refreshTimer->stop();
    destroyWindow();
}

void CFindServersDlg::DoDataExchange(DataExchange& dx)
{
    dx.text(IDC_FS_FILTER, m_strFilter);
    dx.check(IDC_FS_HIDE_EMPTY, m_bHideEmpty);
    dx.check(IDC_FS_HIDE_FULL, m_bHideFull);
    dx.check(IDC_FS_HIDE_PASSWORD, m_bHidePassword);
    dx.check(IDC_FS_MOD_ONLY, m_bModOnly);
}

bool CFindServersDlg::OnInitDialog()
{
    auto& list = control<ListView>(IDC_FS_LIST);
    for (int column = 0; column < servers::ColumnCount; ++column)
        list.insertColumn(column, servers::ColumnTitle(column), kColumnWidths[column]);
    list.setSortIndicator(m_sort.column, m_sort.ascending);
    auto& rules = control<ListView>(IDC_FS_RULES);
    rules.insertColumn(0, "Rule", 110);
    rules.insertColumn(1, "Value", 150);
    auto& players = control<ListView>(IDC_FS_PLAYERS);
    players.insertColumn(0, "Name", 150);
    players.insertColumn(1, "Score", 50);
    players.insertColumn(2, "Ping", 50);
    control(IDC_FS_MOD_ONLY)
        .setText(m_strChosenMod.empty() ? "Only the &base game" : "Only &mod " + m_strChosenMod);
    control(IDC_FS_ADD_TO_BOOK).enable(false);
    control(IDOK).enable(false);
    if (m_finder) {
        servers::ServerFinder::Events events;
        events.changed = [this](size_t) { scheduleRefresh(); };
        // The bar and the count line follow the table's refreshes: redrawn for each of a
        // thousand answers they would hold up the answers behind them.
        events.progress = [this](size_t done, size_t total) {
            m_nDone = done;
            m_nTotal = total;
            scheduleRefresh();
        };
        events.problem = [this](const std::string& master, const std::string& text) {
            m_strProblem = master.empty() ? text : master + ": " + text;
            showCount();
        };
        events.finished = [this] {
            m_bFinished = true;
            m_refreshTimer->stop();
            refreshTable();
        };
        m_finder->setEvents(std::move(events));
    }
    m_previous = std::move(m_lastList);
    m_lastList.clear();
    refreshTable();
    OnRefresh();
    return true;
}

void CFindServersDlg::OnRefresh()
{
    if (!m_finder)
        return;
    // What was listed stays up until the new round finds those servers again.
    if (isCreated() && m_nTotal > 0)
        m_previous = currentList();
    m_bFinished = false;
    m_nDone = m_nTotal = 0;
    m_strProblem.clear();
    m_strNote.clear();
    auto& bar = control<ProgressBar>(IDC_FS_PROGRESS);
    bar.setRange(0, 0); // busy until the masters have said how many there are
    showCount();
    m_finder->findServers(m_masters, m_nProtocol);
}

const servers::ServerRecord& CFindServersDlg::record(const RowRef& row) const
{
    return row.previous ? m_previous[row.index] : m_finder->servers()[row.index];
}

// The finder's answers, then the last list's servers this round has not answered yet.
std::vector<const servers::ServerRecord*>
CFindServersDlg::shownRecords(std::vector<RowRef>& refs) const
{
    std::vector<const servers::ServerRecord*> records;
    refs.clear();
    std::unordered_set<std::string> answered;
    if (m_finder) {
        const auto& found = m_finder->servers();
        for (size_t i = 0; i < found.size(); ++i)
            if (found[i].state == servers::ServerRecord::State::Answered) {
                answered.insert(found[i].address);
                records.push_back(&found[i]);
                refs.push_back({false, i});
            }
    }
    if (!m_bFinished)
        for (size_t i = 0; i < m_previous.size(); ++i)
            if (!answered.contains(m_previous[i].address)) {
                records.push_back(&m_previous[i]);
                refs.push_back({true, i});
            }
    return records;
}

std::vector<servers::ServerRecord> CFindServersDlg::currentList() const
{
    std::vector<RowRef> refs;
    std::vector<servers::ServerRecord> list;
    for (const servers::ServerRecord* r : shownRecords(refs))
        list.push_back(*r);
    return list;
}

void CFindServersDlg::scheduleRefresh()
{
    if (m_refreshTimer->isActive())
        return;
    qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : kRefreshIntervalMs;
    m_refreshTimer->start(int(std::max<qint64>(0, kRefreshIntervalMs - since)));
}

void CFindServersDlg::refreshTable()
{
    if (!isCreated())
        return;
    m_sinceRefresh.start();
    const servers::ServerRecord* selected = selectedRecord();
    std::string selectedAddress = selected ? selected->address : std::string();

    servers::BrowserFilter filter;
    filter.text = m_strFilter;
    filter.hideEmpty = m_bHideEmpty;
    filter.hideFull = m_bHideFull;
    filter.hidePassword = m_bHidePassword;
    if (m_bModOnly)
        filter.modOnly = m_strChosenMod;
    filter.baseDir = m_strBaseDir;

    std::vector<RowRef> refs;
    std::vector<const servers::ServerRecord*> records = shownRecords(refs);
    std::vector<size_t> order = servers::ListedRows(records, filter, m_sort);
    std::vector<std::vector<std::string>> texts;
    texts.reserve(order.size());
    m_rows.clear();
    int keep = -1;
    for (size_t i : order) {
        if (records[i]->address == selectedAddress)
            keep = int(m_rows.size());
        texts.push_back(servers::RowTexts(*records[i]));
        m_rows.push_back(refs[i]);
    }
    auto& list = control<ListView>(IDC_FS_LIST);
    list.setRows(texts);
    if (keep >= 0)
        list.setSelected(keep, true);
    showDetails();
    showProgress();
}

void CFindServersDlg::showProgress()
{
    if (m_nTotal > 0 || m_bFinished) {
        auto& bar = control<ProgressBar>(IDC_FS_PROGRESS);
        bar.setRange(0, int(std::min<size_t>(m_nTotal, 1000000)));
        bar.setPosition(int(std::min(m_nDone, m_nTotal)));
    }
    showCount();
}

const servers::ServerRecord* CFindServersDlg::selectedRecord() const
{
    if (!isCreated())
        return nullptr;
    std::vector<int> rows = control<ListView>(IDC_FS_LIST).selectedRows();
    if (rows.empty() || size_t(rows.front()) >= m_rows.size())
        return nullptr;
    return &record(m_rows[size_t(rows.front())]);
}

void CFindServersDlg::showDetails()
{
    const servers::ServerRecord* selected = selectedRecord();
    std::vector<std::vector<std::string>> rules, players;
    if (selected) {
        for (const auto& [key, value] : selected->summary.rules)
            rules.push_back({key, value});
        for (const servers::PlayerEntry& player : selected->summary.playerList)
            players.push_back({servers::StripColours(player.name), std::to_string(player.score),
                               std::to_string(player.ping)});
    }
    control<ListView>(IDC_FS_RULES).setRows(rules);
    control<ListView>(IDC_FS_PLAYERS).setRows(players);
    control(IDOK).enable(selected != nullptr);
    control(IDC_FS_ADD_TO_BOOK).enable(selected != nullptr);
}

void CFindServersDlg::showCount()
{
    std::string text;
    if (!m_bFinished && m_nTotal == 0)
        text = "Asking the master servers...";
    else if (!m_bFinished)
        text = std::to_string(m_nDone) + " of " + std::to_string(m_nTotal) + " servers asked";
    else
        text = std::to_string(m_nTotal) + " servers";
    text += ", " + std::to_string(m_rows.size()) + " listed";
    if (!m_strNote.empty())
        text += ". " + m_strNote;
    else if (!m_strProblem.empty())
        text += ". " + m_strProblem;
    control(IDC_FS_COUNT).setText(text);
    // A long problem may not fit beside the buttons: the whole text is the label's tip.
    control(IDC_FS_COUNT).setToolTip(text, 400);
}

void CFindServersDlg::OnFilterChange()
{
    UpdateData(true);
    refreshTable();
}

void CFindServersDlg::OnColumnClick()
{
    auto& list = control<ListView>(IDC_FS_LIST);
    int column = list.clickedColumn();
    if (column < 0 || column >= servers::ColumnCount)
        return;
    if (column == m_sort.column)
        m_sort.ascending = !m_sort.ascending;
    else
        m_sort = {column, true};
    list.setSortIndicator(m_sort.column, m_sort.ascending);
    refreshTable();
}

void CFindServersDlg::OnAddToBook()
{
    const servers::ServerRecord* selected = selectedRecord();
    if (!selected)
        return;
    std::string alias = servers::StripColours(selected->summary.hostname);
    if (alias.empty())
        alias = selected->address;
    ServerList book;
    LoadAddressBook(m_settings, book, true);
    for (const ServerEntry& entry : book)
        if (entry.address == selected->address) {
            m_strNote = "Already in the address book as \"" + entry.alias + "\"";
            showCount();
            return;
        }
    book.push_back({alias, selected->address});
    SaveAddressBook(m_settings, book);
    m_strNote = "Added \"" + alias + "\" to the address book";
    showCount();
}

void CFindServersDlg::OnOK()
{
    const servers::ServerRecord* selected = selectedRecord();
    if (!selected)
        return;
    Joined joined{selected->address, std::string()};
    std::string mod = servers::ServerMod(selected->summary, m_strBaseDir);
    if (!mod.empty()) {
        auto installed = std::find_if(
            m_installedMods.begin(), m_installedMods.end(),
            [&mod](const std::string& name) { return platform::equalsNoCase(name, mod); });
        if (installed != m_installedMods.end()) {
            joined.gameDir = *installed;
        } else {
            joined.gameDir.reset();
            messageBox("This server plays the mod \"" + mod +
                           "\", which is not in the game folder. Install the mod to play there; "
                           "the Game Dir stays as it is.",
                       "Mod Not Installed", MessageIcon::Warning);
        }
    }
    m_joined = std::move(joined);
    m_lastList = currentList();
    endDialog(IDOK);
}

void CFindServersDlg::OnCancel()
{
    m_lastList = currentList();
    endDialog(IDCANCEL);
}

std::vector<servers::ServerRecord> CFindServersDlg::listedServers() const
{
    std::vector<servers::ServerRecord> list;
    for (const RowRef& row : m_rows)
        list.push_back(record(row));
    return list;
}
