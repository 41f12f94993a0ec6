#include "app/launcher_dlg.h"

#include "config/config_files.h"
#include "launch/command_line_text.h"
#include "platform/data_exchange.h"
#include "platform/paths.h"
#include "resources/app_icon.h"
#include "resources/dialogs.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "resources/version.h"
#include "settings/launcher_settings.h"
#include "settings/settings_store.h"

namespace {
} // namespace

CLauncherDlg::CLauncherDlg(Desktop& desktop, SettingsStore& settings, StartupArguments arguments,
                           std::string startFolder)
    : Dialog(mainWindowTemplate(), desktop), m_vault(settings.settingsFolder()),
      m_gameTab(desktop, settings, m_vault, *this), m_settings(settings),
      m_startup(std::move(arguments.request)), m_strStartFolder(std::move(startFolder))
{
    on(IDC_TABS, Notification::SelChange, [this] { SelectTab(); });
    onClick(IDC_MAP_MENU, [this] { OnMapMenu(); });
    onClick(IDC_CMD_MENU, [this] { OnCommandMenu(); });
    onClick(IDC_LAUNCH, [this] { OnLaunch(); });
    onClick(IDC_EDIT_CONFIG, [this] { OnEditConfigButton(); });
    onClick(IDC_RENAME, [this] { OnRename(); });
    onClick(IDC_DELETE, [this] { OnDelete(); });
    onClick(IDC_USE_MAP_CYCLE, [this] { OnUseMapCycle(); });
    onClick(IDC_ABOUT, [this] { OnAbout(); });
    on(IDC_MAP, Notification::EditChange, [this] {
        m_strMap = control<ComboBox>(IDC_MAP).text();
        UpdateMapDemoCaption();
    });
    // The list holds only maps.
    on(IDC_MAP, Notification::SelChange, [this] { control(IDC_MAPDEMO_GROUP).setText("&Map"); });
}

// The plug-ins' pages go with the window; their code is unloaded after that.
CLauncherDlg::~CLauncherDlg()
{
    destroyWindow();
    freePlugins();
}

void CLauncherDlg::DoDataExchange(DataExchange& dx)
{
    dx.comboText(IDC_EXTRA_ARGS, m_strExtraArgs);
    // The map and the mod come back as the list's entry that begins with them; the extra
    // arguments are the player's own text and stay exactly as typed.
    dx.comboText(IDC_GAME_DIR, m_strGameDir, true);
    dx.comboText(IDC_MAP, m_strMap, true);
    dx.check(IDC_SAVE_ON_EXIT, m_bSaveOnExit);
    dx.check(IDC_EXIT_ON_LAUNCH, m_bExitOnLaunch);
    dx.check(IDC_USE_MAP_CYCLE, m_bUseMapCycle);
}

bool CLauncherDlg::OnInitDialog()
{
    // One reading of each folder serves the whole start-up: the settings folder for every
    // file of the set-up, the base folder for the config button, the map and mod boxes and the
    // plug-ins' discovery, the homes. A question, a plug-in's call or a file written drops
    // what was read, so nothing read before them is trusted after.
    platform::ListingScope oneReadingEach;
    window()->setWindowIcon(applicationIcon());
    m_btnCmdMenu.attach(*this, IDC_CMD_MENU);
    m_btnMapMenu.attach(*this, IDC_MAP_MENU);
    m_btnLaunch.attach(*this, IDC_LAUNCH);
    m_btnEditConfig.attach(*this, IDC_EDIT_CONFIG);
    SetTitle();
    FindGameFolder();
    if (m_bRunAbandoned)
        return true;
    FindEditConfig();
    ShowAllMaps();
    RefreshMods();
    const std::vector<std::string> pluginFiles = PluginFiles();
    SetUpTabs(pluginFiles);
    LoadSettings(kSettingsFile);
    if (m_bRunAbandoned)
        return true;
    m_bStarted = true;
    ProcessStartupArguments();
    RegisterFileTypes();
    SetUpToolTips();
    SetUpMapBox();
    return true;
}

bool CLauncherDlg::ExitOnSessionEnd()
{
    if (!m_bStarted || m_bRunAbandoned || isEnded())
        return false;
    desktop().unattended = true;
    ExitLauncher(true);
    return true;
}

void CLauncherDlg::abandonRun()
{
    m_bRunAbandoned = true;
    endDialog(IDCANCEL);
}

void CLauncherDlg::UpdateMapDemoCaption()
{
    control(IDC_MAPDEMO_GROUP).setText(IsDemoName(m_strMap) ? "&Demo" : "&Map");
}

void CLauncherDlg::SetTitle()
{
    std::string title = m_settings.Get(kWindowTitle);
    std::string version = "Kroveth v" + std::string(g_strVersion);
    m_strTitle = title.empty() ? version : title + " - " + version;
    setCaption(m_strTitle);
}

void CLauncherDlg::SetUpToolTips()
{
    for (int id : {IDC_EXIT_ON_LAUNCH, IDC_SAVE_ON_EXIT, IDC_LAUNCH, IDC_MAP_MENU, IDC_GAME_DIR,
                   IDC_EXTRA_ARGS, IDC_CMD_MENU, IDC_DELETE, IDC_RENAME, IDC_USE_MAP_CYCLE})
        control(id).setToolTip(LoadString(id), 300);
    // The game that is there, not always Quake3.
    std::string launch(LoadString(IDC_LAUNCH));
    if (size_t at = launch.find("Quake3"); at != std::string::npos && GameDisplayName() != "Quake3")
        control(IDC_LAUNCH).setToolTip(launch.replace(at, 6, GameDisplayName()), 300);
}

std::string CLauncherDlg::BaseDisplayName() const
{
    if (m_strBaseDir == "BASEOA")
        return "BaseOA";
    return m_strBaseDir == "DEMOQ3" ? "DemoQ3" : "BaseQ3";
}

std::string CLauncherDlg::GameDisplayName() const
{
    return m_strBaseDir == "BASEOA" ? "OpenArena" : "Quake3";
}

// Enter does not close the main window.
void CLauncherDlg::OnOK() {}

void CLauncherDlg::OnCancel()
{
    ExitLauncher(true);
}

void CLauncherDlg::ExitLauncher(bool save)
{
    UpdateData(true);
    // After a plug-in failed nothing is saved: its data could be anything.
    if (save && !m_bPluginFailed)
        SaveSettings(kSettingsFile, m_bSaveOnExit);
    if (!m_bRunAbandoned)
        endDialog(IDOK);
}

void CLauncherDlg::OnMapMenu()
{
    Menu menu = LoadPopupMenu(IDR_MAP_MENU);
    BuildDemosMenu(*menu.subMenuAt(0));
    switch (int command = m_btnMapMenu.TrackMenu(menu)) {
    case 0:
        break;
    case ID_REFRESH_MAPS_LIST:
        m_mapIndex.reset();
        RefreshMapsList();
        break;
    case ID_BROWSE_MAPS:
        OnBrowseMaps();
        break;
    case ID_RANDOM_MAP:
        PickRandomMap();
        break;
    default:
        SelectDemo(command);
        break;
    }
}

void CLauncherDlg::OnCommandMenu()
{
    Menu menu = LoadPopupMenu(IDR_COMMAND_MENU);
    BuildConfigMenus(*menu.subMenuAt(1), true);
    int command = m_btnCmdMenu.TrackMenu(menu);
    if (command == 0)
        return;
    if (m_menuBaseConfigs.Holds(command) || m_menuModConfigs.Holds(command)) {
        const CMenuItemList& list =
            m_menuBaseConfigs.Holds(command) ? m_menuBaseConfigs : m_menuModConfigs;
        AppendToExtraArgs("+exec " + ExecConfigArgument(list.GetText(command)));
        return;
    }
    Menu fresh = LoadPopupMenu(IDR_COMMAND_MENU);
    if (const Menu::Item* item = fresh.find(command))
        AppendToExtraArgs(item->text);
}

void CLauncherDlg::AppendToExtraArgs(std::string_view text)
{
    UpdateData(true);
    if (!m_strExtraArgs.empty())
        m_strExtraArgs += ' ';
    m_strExtraArgs += text;
    m_strExtraArgs = CollapseDoubleSpaces(m_strExtraArgs);
    UpdateData(false);
}
