#include "app/launcher_dlg.h"

#include "launch/command_line_text.h"
#include "platform/data_exchange.h"
#include "resources/app_icon.h"
#include "resources/dialogs.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "resources/version.h"
#include "settings/combo_history.h"
#include "settings/launcher_settings.h"
#include "settings/settings_store.h"

namespace {
constexpr std::string_view kCustomisationFile = "Kroveth.dat";
} // namespace

CLauncherDlg::CLauncherDlg(Desktop& desktop, SettingsStore& settings)
    : Dialog(mainWindowTemplate(), desktop), m_settings(settings)
{
    onClick(IDC_MAP_MENU, [this] { OnMapMenu(); });
    onClick(IDC_CMD_MENU, [this] { OnCommandMenu(); });
    onClick(IDC_LAUNCH, [this] { OnLaunchButton(); });
    onClick(IDC_EDIT_CONFIG, [this] { OnEditConfigButton(); });
}

void CLauncherDlg::DoDataExchange(DataExchange& dx)
{
    dx.comboText(IDC_EXTRA_ARGS, m_strExtraArgs);
    dx.comboText(IDC_GAME_DIR, m_strGameDir);
    dx.comboText(IDC_MAP, m_strMap);
    dx.check(IDC_SAVE_ON_EXIT, m_bSaveOnExit);
    dx.check(IDC_EXIT_ON_LAUNCH, m_bExitOnLaunch);
    dx.check(IDC_USE_MAP_CYCLE, m_bUseMapCycle);
}

bool CLauncherDlg::OnInitDialog()
{
    window()->setWindowIcon(applicationIcon());
    m_btnCmdMenu.attach(*this, IDC_CMD_MENU);
    m_btnMapMenu.attach(*this, IDC_MAP_MENU);
    m_btnLaunch.attach(*this, IDC_LAUNCH);
    m_btnEditConfig.attach(*this, IDC_EDIT_CONFIG);
    SetTitle();
    LoadSettings(kSettingsFile);
    SetUpToolTips();
    return true;
}

void CLauncherDlg::SetTitle()
{
    std::string title = m_settings.ReadSetting("WindowTitle", "", kSettingsSection, kCustomisationFile);
    std::string version = "Kroveth v" + std::string(g_strVersion);
    setCaption(title.empty() ? version : title + " - " + version);
}

void CLauncherDlg::SetUpToolTips()
{
    for (int id : {IDC_EXIT_ON_LAUNCH, IDC_SAVE_ON_EXIT, IDC_LAUNCH, IDC_MAP_MENU, IDC_GAME_DIR,
                   IDC_EXTRA_ARGS, IDC_CMD_MENU, IDC_DELETE, IDC_RENAME, IDC_USE_MAP_CYCLE})
        control(id).setToolTip(LoadString(id), 300);
}

// Enter does not close the main window.
void CLauncherDlg::OnOK() {}

void CLauncherDlg::OnCancel() { ExitLauncher(true); }

void CLauncherDlg::ExitLauncher(bool save)
{
    UpdateData(true);
    if (save)
        SaveSettings(kSettingsFile, m_bSaveOnExit);
    endDialog(IDOK);
}

void CLauncherDlg::LoadSettings(std::string_view file)
{
    LauncherSettings loaded = ReadLauncherSettings(m_settings, file);
    m_strMap = loaded.map;
    m_strExtraArgs = loaded.extraArgs;
    m_bExitOnLaunch = loaded.exitOnLaunch;
    m_bSaveOnExit = loaded.saveOnExit;
    m_strGameDir = loaded.mod;
    m_bUseMapCycle = loaded.useMapCycle;
    auto& history = control<ComboBox>(IDC_EXTRA_ARGS);
    history.resetContent();
    m_settings.LoadComboList(history, kExtraArgsHistory, kSettingsSection, kPermanentSettingsFile);
    UpdateData(false);
}

void CLauncherDlg::SaveSettings(std::string_view file, bool full)
{
    UpdateData(true);
    LauncherSettings current{m_strMap, m_strExtraArgs, m_strGameDir,
                             m_bExitOnLaunch, m_bSaveOnExit, m_bUseMapCycle};
    WriteLauncherSettings(m_settings, file, current, full);
    if (!full)
        return;
    auto& history = control<ComboBox>(IDC_EXTRA_ARGS);
    AddComboHistory(m_strExtraArgs, history, kHistoryLimit);
    m_settings.SaveComboList(history, kExtraArgsHistory, kHistoryLimit, kSettingsSection,
                             kPermanentSettingsFile, false);
    UpdateData(false);
}

void CLauncherDlg::OnMapMenu()
{
    // Demos, the map list refresh and the random map arrive with the map catalogue.
    Menu menu = LoadPopupMenu(IDR_MAP_MENU);
    menu.enableAll(false);
    m_btnMapMenu.TrackMenu(menu);
}

void CLauncherDlg::OnCommandMenu()
{
    Menu menu = LoadPopupMenu(IDR_COMMAND_MENU);
    // The "+exec" sub-menu lists config files, which arrive with config discovery; until then
    // it is left out rather than shown with its placeholders.
    menu.removeAt(1);
    int command = m_btnCmdMenu.TrackMenu(menu);
    if (command == 0)
        return;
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

void CLauncherDlg::OnLaunchButton()
{
    // The launch itself, the command-line view and the batch file arrive with the launch.
    if (m_btnLaunch.arrowPressed()) {
        Menu menu = LoadPopupMenu(IDR_LAUNCH_MENU);
        menu.enableAll(false);
        m_btnLaunch.TrackMenu(menu, false);
    }
}

void CLauncherDlg::OnEditConfigButton()
{
    // Opening and creating configs arrive with config discovery.
    if (m_btnEditConfig.arrowPressed()) {
        Menu menu = LoadPopupMenu(IDR_CONFIG_MENU);
        menu.enableAll(false);
        m_btnEditConfig.TrackMenu(menu, true);
    }
}
