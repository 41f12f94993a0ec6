#include "gametab/address_book_dlg.h"

#include "platform/data_exchange.h"
#include "platform/file_io.h"
#include "platform/paths.h"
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
    onClick(IDC_AB_CONSOLE, [this] { OnConsole(); });
    onClick(IDC_AB_IMPORT, [this] { OnImportFromGame(); });
    onClick(IDC_AB_EXPORT, [this] { OnExportToGame(); });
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
    control(IDC_AB_IMPORT)
        .setToolTip("Import From Game: adds the favourites of the game's q3config.cfg (server1 "
                    "to server16) that the list does not hold yet.",
                    300);
    control(IDC_AB_EXPORT)
        .setToolTip("Export To Game Config: writes the list as the game's favourites into a "
                    "config that you exec in the game's console.",
                    300);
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
    for (const ServerEntry& entry : m_servers)
        rows.push_back(m_finder ? StatusRow(entry, recordOf(entry))
                                : std::vector<std::string>{entry.alias, "", "", "", ""});
    control<ListView>(IDC_AB_STATUS).setRows(rows);
}

const servers::ServerRecord* CAddressBookDlg::recordOf(const ServerEntry& entry) const
{
    if (m_finder)
        for (const servers::ServerRecord& record : m_finder->servers())
            if (record.requestedAs == entry.address || record.address == entry.address)
                return &record;
    return nullptr;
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
    control(IDC_AB_CONSOLE).enable(selected && m_openConsole);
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

// The console of the selected entry, as the player typed its address; its password is asked for.
void CAddressBookDlg::OnConsole()
{
    UpdateData(true);
    if (!m_openConsole || m_nSelected < 0 || size_t(m_nSelected) >= m_servers.size())
        return;
    const ServerEntry entry = m_servers[size_t(m_nSelected)];
    const servers::ServerRecord* record = recordOf(entry);
    const bool answered = record && record->state == servers::ServerRecord::State::Answered;
    m_openConsole(*this, entry.address, answered ? record->summary.gameType : -1);
}

void CAddressBookDlg::OnImportFromGame()
{
    std::vector<std::string> read;
    size_t added = 0;
    for (const std::string& config : m_gameConfigs.configs) {
        // A config is a few kilobytes; a FIFO, a device or anything far larger is none.
        constexpr size_t kMaxConfigSize = 1 << 20;
        platform::FileDescriptor fd = platform::openRegularFile(config, kMaxConfigSize);
        std::optional<std::string> text =
            fd.valid() ? platform::readWhole(fd.get(), kMaxConfigSize) : std::nullopt;
        if (!text)
            continue;
        read.push_back(config);
        added += AddGameFavourites(m_servers, GameFavourites(*text));
    }
    if (read.empty()) {
        std::string looked;
        for (const std::string& config : m_gameConfigs.configs)
            looked += "  " + platform::displayPath(config) + "\n";
        messageBox("The game's config with its favourites was not found. Kroveth looked for:\n" +
                       looked,
                   "Import From Game", MessageIcon::Information);
        return;
    }
    refill();
    std::string from;
    for (const std::string& config : read)
        from += "  " + platform::displayPath(config) + "\n";
    messageBox(std::to_string(added) + (added == 1 ? " server was" : " servers were") +
                   " added from\n" + from +
                   (added == 0 ? "\nThe list holds every favourite of the game already." : ""),
               "Import From Game", MessageIcon::Information);
}

void CAddressBookDlg::OnExportToGame()
{
    FileChoice choice;
    choice.kind = FileChoice::Kind::Save;
    choice.title = "Export To Game Config";
    choice.initialName = "kro_favourites.cfg";
    choice.defaultExtension = "cfg";
    choice.filters = {{"Config File (*.cfg)", "*.cfg"}, {"All Files (*.*)", "*"}};
    choice.confirmOverwrite = true;
    choice.initialFolder = m_gameConfigs.exportFolder;
    std::optional<ChosenFile> chosen = desktop().chooseFile(this, choice);
    if (!chosen)
        return;
    GameFavouritesExport exported = GameFavouritesConfig(m_servers);
    if (!platform::replaceFile(chosen->path, exported.text)) {
        messageBox("The config could not be written to\n  " + chosen->path +
                       "\nPlease check that the folder exists and can be written.",
                   "Export To Game Config", MessageIcon::Error);
        return;
    }
    std::string name = chosen->path.substr(chosen->path.rfind('/') + 1);
    std::string text = std::to_string(exported.written) +
                       (exported.written == 1 ? " server was" : " servers were") +
                       " written to\n  " + platform::displayPath(chosen->path) +
                       "\nIn the game's console, \"exec " + name +
                       "\" makes them its favourites (the file must be in the game's base "
                       "folder or a mod's).";
    if (!exported.leftOut.empty()) {
        text += "\n\nLeft out (the game holds 16 favourites, and an address with a quote, \";\" "
                "or a line break cannot go into a config):\n";
        for (const std::string& entry : exported.leftOut)
            text += "  " + entry + "\n";
    }
    messageBox(text, "Export To Game Config", MessageIcon::Information);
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
