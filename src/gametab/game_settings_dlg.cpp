#include "gametab/game_settings_dlg.h"

#include "gametab/address_book.h"
#include "gametab/address_book_dlg.h"
#include "gametab/server_script.h"
#include "launch/command_line_text.h"
#include "platform/data_exchange.h"
#include "platform/file_io.h"
#include "resources/dialogs.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "settings/combo_history.h"
#include "settings/settings_store.h"

namespace {

constexpr int kHistoryLimit = 15;
constexpr int kFirstServerCommand = 100;
// The script may hold the password: only its owner may read it.
constexpr int kScriptMode = 0600;
// The script is written anew for every launch and read by the game at once: it need not reach
// the disk first.
constexpr platform::Flush kScriptFlush = platform::Flush::CacheOnly;

const char* const kNoPassword = "You need to enter a password or turn the password off";
const char* const kSinglePlayerDedicated =
    "A dedicated server cannot host Single Player: the game's dedicated server answers no one in "
    "that game type, so nobody could join it.\n\nChoose another game type, or untick Dedicated "
    "to play Single Player on your own computer.";

} // namespace

CGameSettingsDlg::CGameSettingsDlg(Desktop& desktop, SettingsStore& settings,
                                   const PasswordVault& vault, GameTabOwner& owner)
    : Dialog(gameSettingsTemplate(), desktop), m_settings(settings), m_vault(vault), m_owner(owner)
{
    onClick(IDC_GT_SERVER, [this] { UpdateControlStates(true); });
    onClick(IDC_GT_CLIENT, [this] { UpdateControlStates(false); });
    for (int id : {IDC_GT_FFA, IDC_GT_TOURNAMENT, IDC_GT_SINGLE_PLAYER, IDC_GT_TEAM_DM, IDC_GT_CTF,
                   IDC_GT_CUSTOM})
        onClick(id, [this] { UpdateControlStates(true); });
    onClick(IDC_GT_USE_PORT, [this] { followPortCheck(); });
    onClick(IDC_GT_USE_PASSWORD, [this] { followPasswordCheck(); });
    onClick(IDC_GT_ADDRESS_BOOK, [this] { OnAddressBook(); });
    onClick(IDC_GT_HOST_MENU, [this] { OnHostMenu(); });
}

void CGameSettingsDlg::DoDataExchange(DataExchange& dx)
{
    GameSettings& v = m_values;
    dx.comboText(IDC_GT_HOST_NAME, v.hostName);
    dx.check(IDC_GT_USE_PORT, v.usePort);
    dx.check(IDC_GT_DEDICATED, v.dedicated);
    dx.text(IDC_GT_PASSWORD, v.password);
    dx.check(IDC_GT_USE_PASSWORD, v.usePassword);
    dx.radio(IDC_GT_FFA, v.gameType);
    dx.radio(IDC_GT_SERVER, v.serverMode);
    dx.check(IDC_GT_PUBLIC, v.publicServer);
    dx.check(IDC_GT_PURE, v.pureServer);
    dx.check(IDC_GT_TEAM_BALANCE, v.teamBalance);
    dx.check(IDC_GT_FRIENDLY_FIRE, v.friendlyFire);
    dx.check(IDC_GT_BOTS, v.bots);
    dx.check(IDC_GT_CHEATS, v.cheats);
    // The numbers after the choices they depend on: only a field that takes part in this game
    // (a server's limits, the port when it is used) can stop a launch, and its message names it.
    const bool server = v.serverMode == ServerChoice;
    const int type = v.gameType;
    dx.integer(IDC_GT_CLIENTS, v.maxClients, kMinClients, kMaxClients,
               server && type != SinglePlayer, "Clients");
    dx.integer(IDC_GT_FRAG, v.fragLimit, 0, kMaxLimit, server && type != CaptureTheFlag,
               "Frag limit");
    dx.integer(IDC_GT_TIME, v.timeLimit, 0, kMaxLimit, server, "Time limit");
    dx.integer(IDC_GT_PORT, v.port, 0, 65535, v.usePort, "Port");
    dx.integer(IDC_GT_CAPTURE, v.captureLimit, 0, kMaxLimit,
               server && (type == CaptureTheFlag || type == CustomGameType), "Capture limit");
    dx.integer(IDC_GT_CUSTOM_TYPE, v.customGameType, kMinCustomGameType, kMaxCustomGameType,
               server && type == CustomGameType, "Custom game type");
}

bool CGameSettingsDlg::OnInitDialog()
{
    m_btnHostMenu.attach(*this, IDC_GT_HOST_MENU);
    for (int id : {IDC_GT_FRAG_SPIN, IDC_GT_TIME_SPIN, IDC_GT_CAPTURE_SPIN})
        control<SpinButton>(id).setRange(0, kMaxLimit);
    control<SpinButton>(IDC_GT_CLIENTS_SPIN).setRange(kMinClients, kMaxClients);
    for (int id : {IDC_GT_HOST_MENU, IDC_GT_HOST_NAME,  IDC_GT_SERVER,        IDC_GT_CLIENT,
                   IDC_GT_FRAG,      IDC_GT_TIME,       IDC_GT_CAPTURE,       IDC_GT_CLIENTS,
                   IDC_GT_FFA,       IDC_GT_TOURNAMENT, IDC_GT_SINGLE_PLAYER, IDC_GT_TEAM_DM,
                   IDC_GT_CTF,       IDC_GT_DEDICATED,  IDC_GT_PURE,          IDC_GT_PUBLIC,
                   IDC_GT_USE_PORT,  IDC_GT_PORT,       IDC_GT_USE_PASSWORD,  IDC_GT_PASSWORD,
                   IDC_GT_BOTS})
        control(id).setToolTip(GameTabToolTip(id), 300);
    return true;
}

void CGameSettingsDlg::DataLoad(std::string_view file)
{
    m_values = ReadGameSettings(m_settings, file, m_vault);
    auto& history = control<ComboBox>(IDC_GT_HOST_NAME);
    history.resetContent();
    m_settings.LoadComboList(history, kHostNameHistory);
    UpdateData(false);
    UpdateControlStates(m_values.serverMode == ServerChoice);
    followPortCheck();
    followPasswordCheck();
}

void CGameSettingsDlg::DataSave(std::string_view file)
{
    // A value that fails its check has been reported; the save goes on with what stands.
    UpdateData(true);
    WriteGameSettings(m_settings, file, m_values, m_vault);
    auto& history = control<ComboBox>(IDC_GT_HOST_NAME);
    AddComboHistory(m_values.hostName, history, kHistoryLimit);
    m_settings.SaveComboList(history, kHostNameHistory, kHistoryLimit, false);
    UpdateData(false);
}

void CGameSettingsDlg::StartGame()
{
    UpdateData(true);
    AddComboHistory(m_values.hostName, control<ComboBox>(IDC_GT_HOST_NAME), kHistoryLimit);
    UpdateData(false);
}

int CGameSettingsDlg::GetServerMode()
{
    UpdateData(true);
    if (m_values.serverMode == ClientChoice)
        return 0;
    return m_values.serverMode == ServerChoice && m_values.dedicated ? 2 : 1;
}

void CGameSettingsDlg::UpdateControlStates(bool server)
{
    UpdateData(true);
    int type = m_values.gameType;
    auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            control(id).enable(on);
    };
    enable({IDC_GT_DEDICATED, IDC_GT_BOTS, IDC_GT_CHEATS}, server);
    enable({IDC_GT_FRAG_LABEL, IDC_GT_FRAG, IDC_GT_FRAG_SPIN}, server && type != CaptureTheFlag);
    enable({IDC_GT_TIME_LABEL, IDC_GT_TIME, IDC_GT_TIME_SPIN}, server);
    enable({IDC_GT_CLIENTS_LABEL, IDC_GT_CLIENTS, IDC_GT_CLIENTS_SPIN},
           server && type != SinglePlayer);
    enable({IDC_GT_LIMITS_GROUP}, server);
    enable({IDC_GT_CAPTURE_LABEL, IDC_GT_CAPTURE, IDC_GT_CAPTURE_SPIN},
           server && (type == CaptureTheFlag || type == CustomGameType));
    enable({IDC_GT_TEAM_BALANCE, IDC_GT_FRIENDLY_FIRE},
           server && (type == TeamDeathmatch || type == CaptureTheFlag || type == CustomGameType));
    enable({IDC_GT_ADDRESS_BOOK, IDC_GT_HOST_MENU}, !server);
    enable({IDC_GT_PURE, IDC_GT_PUBLIC, IDC_GT_GAME_TYPE_GROUP, IDC_GT_FFA, IDC_GT_TOURNAMENT,
            IDC_GT_SINGLE_PLAYER, IDC_GT_TEAM_DM, IDC_GT_CTF, IDC_GT_CUSTOM},
           server);
    enable({IDC_GT_CUSTOM_TYPE}, server && type == CustomGameType);

    Dialog& main = m_owner.mainWindow();
    bool cycle = m_owner.UsesMapCycle();
    for (int id : {IDC_MAPDEMO_GROUP, IDC_MAP, IDC_RENAME, IDC_DELETE, IDC_MAP_MENU})
        main.control(id).enable(server && !cycle);
    main.control(IDC_USE_MAP_CYCLE).enable(server);
    // With its mnemonic, as the map box's own caption has it, so Alt+M keeps reaching the box.
    main.control(IDC_MAPDEMO_GROUP)
        .setText(cycle                    ? "Using Map Cycle"
                 : m_owner.IsMapEntered() ? "&Map"
                                          : "&Demo");
}

void CGameSettingsDlg::followPortCheck()
{
    UpdateData(true);
    control(IDC_GT_PORT).enable(m_values.usePort);
}

void CGameSettingsDlg::followPasswordCheck()
{
    UpdateData(true);
    control(IDC_GT_PASSWORD).enable(m_values.usePassword);
}

std::string CGameSettingsDlg::masterServer()
{
    return m_settings.Get(kMasterServer, DefaultMasterServer(m_owner.BaseDir()));
}

// The engine drops a server-info value holding ";" or "\\": the server would have no name.
bool CGameSettingsDlg::serverInfoFits(std::string_view value, std::string_view what, int focus)
{
    if (FitsServerInfo(value))
        return true;
    messageBox(ServerInfoValueMessage(what), kUnquotableValueCaption, MessageIcon::Error);
    control(focus).setFocus();
    return false;
}

// A value that goes between quotes into the script or the command line must not be able to end
// them: the console would run what follows as commands on the player's server.
bool CGameSettingsDlg::valueFits(std::string_view value, std::string_view what, int focus)
{
    if (FitsBetweenQuotes(value))
        return true;
    messageBox(UnquotableValueMessage(what), kUnquotableValueCaption, MessageIcon::Error);
    control(focus).setFocus();
    return false;
}

// Whether a password is given when one is to be used; says so when not.
bool CGameSettingsDlg::passwordGiven()
{
    if (!m_values.usePassword)
        return true;
    if (m_values.password.empty()) {
        messageBox(kNoPassword, "No Password", MessageIcon::Information);
        control(IDC_GT_PASSWORD).setFocus();
        return false;
    }
    return valueFits(m_values.password, "the password", IDC_GT_PASSWORD);
}

bool CGameSettingsDlg::GetCommandLineBeforeMap(std::string& out, const std::string& gameDir)
{
    // A value out of its range has been reported: launching with the old one would surprise.
    if (!UpdateData(true))
        return false;
    if (m_values.serverMode == ClientChoice) {
        // Nothing of a server's stays behind for the game to run.
        std::optional<std::string> script = m_owner.ScriptPath(kServerScriptName, false);
        if (script && !script->empty())
            platform::replaceFile(*script, "", kScriptMode, kScriptFlush);
        return BuildClientCommandLine(out);
    }
    return WriteServerScript(out, gameDir);
}

bool CGameSettingsDlg::GetCommandLineAfterMap(std::string&, const std::string&)
{
    UpdateData(true);
    return true;
}

bool CGameSettingsDlg::WriteServerScript(std::string& out, const std::string& gameDir)
{
    m_writtenScript = {};
    // The engine's dedicated server answers no one while it plays Single Player: no status, no
    // info, no challenge.
    if (m_values.dedicated && m_values.gameType == SinglePlayer) {
        messageBox(kSinglePlayerDedicated, "Single Player Server", MessageIcon::Information);
        control(IDC_GT_SINGLE_PLAYER).setFocus();
        return false;
    }
    if (!valueFits(m_values.hostName, "the host name", IDC_GT_HOST_NAME) ||
        !serverInfoFits(m_values.hostName, "the host name", IDC_GT_HOST_NAME) ||
        (m_values.publicServer &&
         !valueFits(masterServer(), "the master server (option MasterServer)", IDC_GT_PUBLIC)))
        return false;
    std::vector<std::string> lines = ServerScriptLines(m_values, masterServer());
    std::optional<std::string> place = m_owner.ScriptPath(kServerScriptName, true);
    if (!place)
        return false;
    const std::string& path = *place;
    if (!passwordGiven()) {
        if (m_values.usePassword && m_values.password.empty() && !path.empty())
            platform::replaceFile(path, ScriptText(lines), kScriptMode, kScriptFlush);
        return false;
    }
    if (m_values.usePassword)
        for (std::string& line : ServerPasswordLines(m_values.password))
            lines.push_back(std::move(line));
    // Written completely or not at all; when it cannot be written the command line carries it.
    if (path.empty() || !platform::replaceFile(path, ScriptText(lines), kScriptMode, kScriptFlush))
        return BuildServerCommandLine(out, gameDir);
    m_writtenScript = {path, std::move(lines)};
    out += kServerScriptCommand;
    UpdateData(false);
    return true;
}

bool CGameSettingsDlg::BuildClientCommandLine(std::string& out)
{
    if (!passwordGiven())
        return false;
    std::string address;
    if (m_values.hostName.empty()) {
        if (messageBox("The host name is empty. Do you want to continue? ", "No Host, Continue?",
                       MessageIcon::Question, MessageButtons::YesNo) != IDYES)
            return false;
    } else {
        address = ResolveServerAlias(m_values.hostName);
        bool alias = address != m_values.hostName;
        std::string what = alias ? "the address-book entry's address" : "the host name";
        if (!valueFits(address, what, IDC_GT_HOST_NAME))
            return false;
        // A name with a blank is what a server calls itself ("Unnamed KroServer", left from
        // hosting), not where it is: the game would try to connect to nothing.
        if (!alias && address.find_first_of(" \t") != std::string::npos) {
            messageBox("The host name \"" + address +
                           "\" is not a server address: an address "
                           "holds no blank.\n\nType the server's address (such as 192.168.1.5 or "
                           "example.org:27961) or an alias from the address book; the game was not "
                           "started.",
                       "Not A Server Address", MessageIcon::Error);
            control(IDC_GT_HOST_NAME).setFocus();
            return false;
        }
    }
    out += ClientFragment(m_values, address);
    return true;
}

bool CGameSettingsDlg::LeaveOutOfScript(const std::set<std::string>& cvars)
{
    if (m_writtenScript.path.empty())
        return true;
    std::vector<std::string> kept;
    for (const std::string& line : m_writtenScript.lines)
        if (!cvars.contains(ScriptLineCvar(line)))
            kept.push_back(line);
    if (kept.size() == m_writtenScript.lines.size())
        return true;
    m_writtenScript.lines = std::move(kept);
    return platform::replaceFile(m_writtenScript.path, ScriptText(m_writtenScript.lines),
                                 kScriptMode, kScriptFlush);
}

bool CGameSettingsDlg::BuildServerCommandLine(std::string& out, const std::string& gameDir)
{
    UpdateData(true);
    if (m_values.serverMode == ClientChoice)
        return BuildClientCommandLine(out);
    bool pureConfirm = m_settings.Get(kPureConf) != 0;
    bool pureOff = false;
    switch (ServerPureChoice(m_values, gameDir, pureConfirm)) {
    case PureChoice::On:
        break;
    case PureChoice::Off:
        pureOff = true;
        break;
    case PureChoice::AskToTurnOff:
        pureOff = messageBox("To use some mods, sv_Pure must be OFF\nTurn off sv_Pure?",
                             "sv_Pure Confirmation", MessageIcon::Question,
                             MessageButtons::YesNo) == IDYES;
        break;
    }
    if (!passwordGiven())
        return false;
    std::string text = ServerFragment(m_values, masterServer(), pureOff);
    // The answer holds for this launch only: the check box still says pure.
    if (pureOff)
        m_values.pureServer = false;
    out += text;
    return true;
}

std::string CGameSettingsDlg::ResolveServerAlias(const std::string& hostName) const
{
    return ::ResolveServerAlias(m_settings, hostName);
}

void CGameSettingsDlg::OnHostMenu()
{
    UpdateData(true);
    Menu menu = LoadPopupMenu(IDR_HOST_MENU);
    menu.removeAt(0);
    ServerList servers;
    LoadAddressBook(m_settings, servers, true);
    // The book's entries come first, then the browser below its separator.
    if (servers.empty()) {
        menu.insert(0, 0, "< Address Book Is Empty >");
        menu.at(0).enabled = false;
    }
    for (size_t i = 0; i < servers.size(); ++i)
        menu.insert(i, kFirstServerCommand + int(i), servers[i].alias);
    int command = m_btnHostMenu.TrackMenu(menu);
    if (command == ID_FIND_SERVERS) {
        m_owner.FindServers();
        return;
    }
    if (command < kFirstServerCommand || size_t(command - kFirstServerCommand) >= servers.size())
        return;
    m_values.hostName = servers[size_t(command - kFirstServerCommand)].alias;
    UpdateData(false);
}

void CGameSettingsDlg::OnAddressBook()
{
    CAddressBookDlg book(desktop(), m_settings, [this] { return m_owner.MakeServerFinder(); });
    book.runModal();
}

void CGameSettingsDlg::JoinServer(const std::string& address)
{
    UpdateData(true);
    m_values.hostName = address;
    m_values.serverMode = ClientChoice;
    UpdateData(false);
    UpdateControlStates(false);
}
