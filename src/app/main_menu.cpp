// The main window's popup menu (right mouse button or the menu key anywhere in the window) and
// what its commands reach: folders, the lists, the options, the map cycle, profiles, settings.

#include "app/launcher_dlg.h"

#include "gametab/server_script.h"

#include "content/file_operations.h"
#include "options/options_sheet.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "settings/launcher_settings.h"

#include <QWidget>

void CLauncherDlg::OnContextMenu(const QPoint& at, bool fromKeyboard)
{
    // The right button on "A&bout" shows the mod's read-me instead of the menu; the menu key
    // always opens the menu.
    QWidget* about = control(IDC_ABOUT).widget();
    QRect onScreen(about->mapToGlobal(QPoint(0, 0)), about->size());
    if (!fromKeyboard && onScreen.contains(at))
        ShowModDocs();
    else
        ShowMainMenu(at);
}

void CLauncherDlg::ShowMainMenu(const QPoint& at)
{
    UpdateData(true);
    Menu menu = LoadPopupMenu(IDR_MAIN_MENU);
    Menu& openDir = *menu.subMenuAt(0);
    const auto& mods = control<ComboBox>(IDC_GAME_DIR);
    for (int i = 0; i < mods.count(); ++i)
        openDir.append(ID_OPEN_MOD_FOLDER_FIRST + i, mods.itemText(i));
    if (m_strBaseDir != "BASEQ3") {
        const std::string base = BaseDisplayName();
        menu.modify(ID_OPEN_BASE_FOLDER, ID_OPEN_BASE_FOLDER, base);
        menu.modify(ID_SHOW_BASE_MAPS, ID_SHOW_BASE_MAPS, "Maps in '" + base + "'");
    }
    if (!m_strGameDir.empty())
        menu.modify(ID_SHOW_MOD_MAPS, ID_SHOW_MOD_MAPS, "Maps in '" + m_strGameDir + "'");
    else
        menu.remove(ID_SHOW_MOD_MAPS);

    const int command = desktop().trackMenu(menu, window(), at, false);
    if (command >= ID_OPEN_MOD_FOLDER_FIRST && command < ID_OPEN_MOD_FOLDER_FIRST + mods.count()) {
        // The mod's folder as listed; never a path that leaves the game folder.
        const std::string mod = mods.itemText(command - ID_OPEN_MOD_FOLDER_FIRST);
        if (!SafeGameDir(mod).empty())
            OpenInShell(mod);
        return;
    }
    switch (command) {
    case ID_OPEN_GAME_FOLDER:
        OpenInShell(".");
        break;
    case ID_OPEN_BASE_FOLDER:
        OpenInShell(m_strBaseDir);
        break;
    case ID_REFRESH_MODS:
        RefreshMods();
        break;
    case ID_SHOW_ALL_MAPS:
        ShowAllMaps();
        break;
    case ID_SHOW_BASE_MAPS:
        RefreshMaps(m_strBaseDir);
        break;
    case ID_SHOW_MOD_MAPS:
        RefreshMaps(m_strGameDir);
        break;
    case ID_OPTIONS:
        ShowOptions();
        break;
    case ID_EDIT_MAP_CYCLE:
        OnEditMapCycle();
        break;
    case ID_FIND_SERVERS:
        FindServers();
        break;
    case ID_LOAD_PROFILE:
        LoadProfile();
        break;
    case ID_SAVE_PROFILE:
        SaveProfile();
        break;
    case ID_LOAD_SETTINGS:
        LoadSettings(kSettingsFile);
        break;
    case ID_SAVE_SETTINGS:
        // A save that failed has said so itself; "Saved" would be untrue.
        if (saveSetup(kSettingsFile, true, false))
            messageBox("Settings Saved", "Saved", MessageIcon::Information);
        break;
    case ID_EXIT:
        ExitLauncher(true);
        break;
    case ID_EXIT_WITHOUT_SAVING:
        ExitLauncher(false);
        break;
    default:
        break;
    }
}

// A folder of the game folder in the player's file manager. Nothing is reported when it cannot
// be opened (a folder that is not there).
void CLauncherDlg::OpenInShell(const std::string& path)
{
    desktop().openWithSystem(platform::absolutePathOnDisk(path));
}

void CLauncherDlg::ShowOptions()
{
    OptionsActions actions;
    // Each clear keeps what its box shows: the fields are read, the list emptied, the fields
    // shown again.
    actions.clearHostNameHistory = [this] {
        m_gameTab.UpdateData(true);
        m_gameTab.control<ComboBox>(IDC_GT_HOST_NAME).resetContent();
        m_gameTab.UpdateData(false);
    };
    actions.clearCommandLineHistory = [this] {
        UpdateData(true);
        control<ComboBox>(IDC_EXTRA_ARGS).resetContent();
        UpdateData(false);
    };
    actions.gameFolder = platform::currentDirectory();
    actions.defaultMasterServer = DefaultMasterServer(m_strBaseDir);
    actions.findPluginFiles = [this] { return PluginFiles(); };
    if (::ShowOptions(desktop(), m_settings, this, actions))
        FindGameFolder();
}
