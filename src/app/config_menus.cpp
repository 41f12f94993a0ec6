// The main window's config files: the "&Edit <config>" button, its menu, the "+exec" menus, the
// editor and new configs.

#include "app/launcher_dlg.h"

#include "platform/ascii.h"

#include <cstdlib>

#include "config/config_files.h"
#include "content/file_operations.h"
#include "content/game_layout.h"
#include "content/path_helpers.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "settings/settings_store.h"

namespace {

// A path the launcher writes with '\' in its spelling on disk, absolute: what the editor and
// the desktop get (the menus may show "BASEQ3" where the disk has "baseq3").
// Where the game reads a config of a game dir (the base folder's or the mod's name): the first
// home's copy, else the game folder's. A config gone since it was listed is looked for in the
// game folder, whose absence the opening then reports.
std::string configPath(const std::string& gamePath, const std::vector<std::string>& homes,
                       const std::string& gameDir, const std::string& name)
{
    std::string found = FindInGameDir(gamePath, homes, gameDir, "", name);
    return found.empty() ? gamePath + "\\" + AddBackslash(gameDir) + name : found;
}

} // namespace

void CLauncherDlg::FindEditConfig()
{
    // The homes' base folders first: the game reads their configs before the game folder's. The
    // folder in the engine's spelling: an empty "BaseQ3" beside "baseq3" hides nothing.
    const std::string baseDir = EngineSpelling(m_strBaseDir);
    m_strEditConfig.clear();
    for (const std::string& home : gameLayout().homes) {
        m_strEditConfig = FindEditConfigName(platform::resolvePath(home + "/" + baseDir));
        if (!m_strEditConfig.empty())
            break;
    }
    if (m_strEditConfig.empty())
        m_strEditConfig = FindEditConfigName(platform::resolvePath(baseDir));
    Control& button = control(IDC_EDIT_CONFIG);
    button.setText(EditConfigCaption(m_strEditConfig));
    button.enable(!m_strEditConfig.empty());
}

std::string CLauncherDlg::modFolder()
{
    return SafeGameDir(m_strGameDir);
}

void CLauncherDlg::OnEditConfigButton()
{
    UpdateData(true);
    if (m_strEditConfig.empty())
        return;
    if (!m_btnEditConfig.arrowPressed()) {
        OpenConfig(configPath(m_strGamePath, gameLayout().homes, m_strBaseDir, m_strEditConfig));
        return;
    }
    Menu menu = LoadPopupMenu(IDR_CONFIG_MENU);
    BuildConfigMenus(menu, false);
    switch (int command = m_btnEditConfig.TrackMenu(menu, true)) {
    case 0:
        break;
    case ID_NEW_BASE_CONFIG:
        CConfigFileKind(gameFolderContext()).CreateConfig(NewConfigFolder(""), true, "");
        break;
    case ID_NEW_MOD_CONFIG:
        if (!modFolder().empty())
            CConfigFileKind(gameFolderContext())
                .CreateConfig(NewConfigFolder(modFolder()), false, modFolder());
        break;
    default:
        OpenConfigById(command);
        break;
    }
}

void CLauncherDlg::BuildConfigMenus(Menu& menu, bool removePlaceholders)
{
    UpdateData(true);
    m_menuBaseConfigs.Clear();
    m_menuModConfigs.Clear();
    // The configs of the game folder, then those only the homes hold.
    CConfigFileKind configs(gameFolderContext());
    std::vector<std::string> names = configs.ListInGame(m_strBaseDir, false);
    FillConfigSubmenu(m_strBaseDir, names, *menu.subMenuAt(0), removePlaceholders,
                      m_menuBaseConfigs);
    // The base folder the game has ("BaseOA" for OpenArena), in the menu's own style.
    if (m_strBaseDir != "BASEQ3") {
        std::string& label = menu.at(0).text;
        label = label == platform::lowerCopy(label) ? platform::lowerCopy(BaseDisplayName())
                                                    : BaseDisplayName();
    }
    const std::string mod = modFolder();
    Menu::Item& modItem = menu.at(1);
    if (!mod.empty()) {
        names = configs.ListInGame(mod, false);
        FillConfigSubmenu(mod, names, *modItem.subMenu, removePlaceholders, m_menuModConfigs);
        modItem.text = mod;
    } else {
        modItem.text = "No Mod Selected";
        modItem.enabled = false;
    }
}

void CLauncherDlg::FillConfigSubmenu(const std::string& folder,
                                     const std::vector<std::string>& names, Menu& submenu,
                                     bool removePlaceholders, CMenuItemList& list)
{
    if (removePlaceholders) {
        submenu.removeAt(0);
        submenu.removeAt(0);
    }
    if (names.empty()) {
        submenu.insert(0, 0, "No configs in '" + folder + "'");
        submenu.at(0).enabled = false;
        return;
    }
    // The "+exec" menus put the name into the extra arguments; one that cannot reach the game
    // as the name of one "exec" is not offered, and a grayed line says how many are left out.
    std::vector<std::string> offered;
    for (const std::string& name : names)
        if (!removePlaceholders || IsExecOfferableConfig(name))
            offered.push_back(name);
    list.AddAll(offered);
    list.InsertInto(submenu);
    const size_t hidden = names.size() - offered.size();
    if (hidden == 0)
        return;
    if (!offered.empty())
        submenu.appendSeparator();
    submenu.append(0, HiddenConfigsText(hidden));
    submenu.at(submenu.size() - 1).enabled = false;
}

void CLauncherDlg::OpenConfigById(int id)
{
    if (id == 0)
        return;
    if (m_menuBaseConfigs.Holds(id))
        OpenConfig(configPath(m_strGamePath, gameLayout().homes, m_strBaseDir,
                              m_menuBaseConfigs.GetText(id)));
    else if (m_menuModConfigs.Holds(id))
        OpenConfig(configPath(m_strGamePath, gameLayout().homes, modFolder(),
                              m_menuModConfigs.GetText(id)));
    else
        messageBox("Unexpected config menu item hit", "Kroveth", MessageIcon::None);
}

void CLauncherDlg::OpenConfig(const std::string& path)
{
    const std::string file = platform::absolutePathOnDisk(path);
    if (m_settings.Get(kCfgEditType) == 1) {
        std::string program = m_settings.Get(kCfgEditProgram);
        std::optional<platform::ProcessSpec> editor = EditorCommand(program, file);
        if (!editor) {
            messageBox("No program specified  for editing config files.\nYou need to set up your "
                       "config options",
                       "No Program Specified", MessageIcon::Information);
            ShowOptions();
            return;
        }
        platform::StartResult started = desktop().startProcess(*editor);
        if (!started.started)
            messageBox("Could not start the config editor \"" + editor->program + "\":\n" +
                           started.error + "\n\nYou can change it in the options (Config page).",
                       "Editor Not Started", MessageIcon::Error);
        return;
    }
    if (desktop().openWithSystem(file))
        return;
    // No program of the desktop's for .cfg files: the player's own editor.
    std::string tried = "the desktop's program for .cfg files";
    for (const platform::ProcessSpec& editor :
         EnvironmentEditors(file, std::getenv("VISUAL"), std::getenv("EDITOR"))) {
        platform::StartResult started = desktop().startProcess(editor);
        if (started.started)
            return;
        tried += ", " + editor.program + " (" + started.error + ")";
    }
    messageBox(
        "Error reading cfg file!\nPossibly no program assosiated with .cfg files.\n\nTried: " +
            tried +
            ".\nSet $VISUAL or $EDITOR, or choose a program on the options sheet (Config page).",
        "Error Reading .cfg File", MessageIcon::Error);
}
