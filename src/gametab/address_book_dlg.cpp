#include "gametab/address_book_dlg.h"

#include "platform/data_exchange.h"
#include "resources/dialogs.h"
#include "resources/ids.h"
#include "servers/colour_text.h"

namespace {

constexpr std::string_view kNothingSelected = "You need to select something";
constexpr std::string_view kNothingSelectedTitle = "Nothing Selected";

// The status list's texts for one entry: alias, name, map, players, ping.
std::vector<std::string> StatusRow(const ServerEntry& entry, const servers::ServerRecord* record)
{
    using State = servers::ServerRecord::State;
    if (!record || record->state == State::Waiting)
        return {entry.alias, "asking...", "", "", ""};
    if (record->state == State::Unresolved)
        return {entry.alias, "unknown host", "", "", ""};
    if (record->state == State::NoAnswer)
        return {entry.alias, "no answer", "", "", ""};
    const servers::ServerSummary& s = record->summary;
    return {entry.alias, servers::StripColours(s.hostname), s.map,
            std::to_string(s.players) + "/" + std::to_string(s.maxPlayers),
            std::to_string(record->pingMs)};
}

} // namespace

// ---- the address book ---------------------------------------------------------------------------

CAddressBookDlg::CAddressBookDlg(Desktop& desktop, SettingsStore& settings,
                                 FinderFactory makeFinder)
    : Dialog(addressBookTemplate(), desktop), m_settings(settings),
      m_makeFinder(std::move(makeFinder))
{
    onClick(IDC_AB_ADD, [this] { OnAdd(); });
    onClick(IDC_AB_EDIT, [this] { OnEdit(); });
    onClick(IDC_AB_REMOVE, [this] { OnRemove(); });
    onClick(IDC_AB_CLEAR, [this] { OnClear(); });
    on(IDC_AB_LIST, Notification::DoubleClick, [this] { OnEdit(); });
    on(IDC_AB_LIST, Notification::SelChange, [this] { updateButtons(); });
}

CAddressBookDlg::~CAddressBookDlg()
{
    destroyWindow();
}

void CAddressBookDlg::DoDataExchange(DataExchange& dx)
{
    dx.listSelection(IDC_AB_LIST, m_nSelected);
}

bool CAddressBookDlg::OnInitDialog()
{
    LoadAddressBook(m_settings, m_servers, true);
    auto& status = control<ListView>(IDC_AB_STATUS);
    status.insertColumn(0, "Server", 70);
    status.insertColumn(1, "Name", 110);
    status.insertColumn(2, "Map", 60);
    status.insertColumn(3, "Players", 50);
    status.insertColumn(4, "Ping", 40);
    refill();
    askServers();
    return true;
}

// Asks every entry's server afresh; the answers fill the status list as they come.
void CAddressBookDlg::askServers()
{
    if (!m_makeFinder || m_servers.empty())
        return;
    if (!m_finder) {
        m_finder = m_makeFinder();
        if (!m_finder)
            return;
        servers::ServerFinder::Events events;
        events.changed = [this](size_t) { showStatus(); };
        events.finished = [this] { showStatus(); };
        m_finder->setEvents(std::move(events));
    }
    std::vector<std::string> addresses;
    for (const ServerEntry& entry : m_servers)
        addresses.push_back(entry.address);
    m_finder->queryServers(addresses);
    showStatus();
}

void CAddressBookDlg::showStatus()
{
    if (!isCreated())
        return;
    std::vector<std::vector<std::string>> rows;
    for (const ServerEntry& entry : m_servers) {
        const servers::ServerRecord* found = nullptr;
        if (m_finder)
            for (const servers::ServerRecord& record : m_finder->servers())
                if (record.requestedAs == entry.address || record.address == entry.address) {
                    found = &record;
                    break;
                }
        rows.push_back(m_finder ? StatusRow(entry, found)
                                : std::vector<std::string>{entry.alias, "", "", "", ""});
    }
    control<ListView>(IDC_AB_STATUS).setRows(rows);
}

void CAddressBookDlg::OnOK()
{
    SaveAddressBook(m_settings, m_servers);
    endDialog(IDOK);
}

void CAddressBookDlg::refill()
{
    auto& list = control<ListBox>(IDC_AB_LIST);
    list.resetContent();
    for (const ServerEntry& entry : m_servers)
        list.addString(DisplayText(entry));
    updateButtons();
    showStatus();
}

void CAddressBookDlg::updateButtons()
{
    bool selected = control<ListBox>(IDC_AB_LIST).currentIndex() >= 0;
    control(IDC_AB_EDIT).enable(selected);
    control(IDC_AB_REMOVE).enable(selected);
}

void CAddressBookDlg::OnAdd()
{
    CAddServerDlg dlg(desktop());
    dlg.m_strCaption = "Add Server";
    if (dlg.runModal(this) != IDOK)
        return;
    m_servers.push_back({dlg.m_strAlias, dlg.m_strAddress});
    refill();
    askServers();
}

void CAddressBookDlg::OnEdit()
{
    UpdateData(true);
    if (m_nSelected < 0 || size_t(m_nSelected) >= m_servers.size()) {
        messageBox(kNothingSelected, kNothingSelectedTitle, MessageIcon::Information);
        return;
    }
    int index = m_nSelected;
    ServerEntry& entry = m_servers[size_t(index)];
    CAddServerDlg dlg(desktop());
    dlg.m_strCaption = "Edit Server";
    dlg.m_strAlias = entry.alias;
    dlg.m_strAddress = entry.address;
    if (dlg.runModal(this) != IDOK)
        return;
    entry.alias = dlg.m_strAlias;
    entry.address = dlg.m_strAddress;
    refill();
    askServers();
    // The edited entry stays the one selected, so it can be edited again straight away.
    control<ListBox>(IDC_AB_LIST).setCurrentIndex(index);
    updateButtons();
}

void CAddressBookDlg::OnRemove()
{
    UpdateData(true);
    if (m_nSelected < 0 || size_t(m_nSelected) >= m_servers.size()) {
        messageBox(kNothingSelected, kNothingSelectedTitle, MessageIcon::Information);
        return;
    }
    if (messageBox("Are you sure you want to remove this item", "Really Remove This Item?",
                   MessageIcon::Question, MessageButtons::YesNo) != IDYES)
        return;
    m_servers.erase(m_servers.begin() + m_nSelected);
    refill();
}

void CAddressBookDlg::OnClear()
{
    if (messageBox("Are you sure you want to clear the server list?", "Clear Server List?",
                   MessageIcon::Question, MessageButtons::YesNo) != IDYES)
        return;
    m_servers.clear();
    refill();
}

// ---- one server ---------------------------------------------------------------------------------

CAddServerDlg::CAddServerDlg(Desktop& desktop) : Dialog(addServerTemplate(), desktop) {}

void CAddServerDlg::DoDataExchange(DataExchange& dx)
{
    dx.text(IDC_AB_ADDRESS, m_strAddress);
    dx.text(IDC_AB_ALIAS, m_strAlias);
}

bool CAddServerDlg::OnInitDialog()
{
    if (!m_strCaption.empty())
        setCaption(m_strCaption);
    return true;
}

void CAddServerDlg::OnOK()
{
    UpdateData(true);
    if (m_strAlias.empty()) {
        messageBox("You need to enter an alias for this server", "No Server Alias",
                   MessageIcon::Information);
        control(IDC_AB_ALIAS).setFocus();
        return;
    }
    if (m_strAddress.empty()) {
        messageBox("You need to enter an address for this server", "No Server Address",
                   MessageIcon::Information);
        control(IDC_AB_ADDRESS).setFocus();
        return;
    }
    endDialog(IDOK);
}
