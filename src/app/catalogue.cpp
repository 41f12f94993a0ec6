// The main window's catalogue: the maps and demos of the map box, the mods of the Game Dir box,
// renaming and deleting maps and demos, and a mod's documents.

#include "app/launcher_dlg.h"

#include "content/doc_viewer_dlg.h"
#include "content/file_operations.h"
#include "content/mods.h"
#include "launch/command_line_text.h"
#include "platform/ascii.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "settings/settings_store.h"

GameFolderContext CLauncherDlg::gameFolderContext()
{
    // The current directory is the game folder: an absolute path whatever "Q3Path" says.
    return {platform::currentDirectory(),
            m_strBaseDir,
            &m_settings,
            &desktop(),
            this,
            gameLayout().homes,
            m_settings.Get(kDeleteToTrash) != 0,
            m_archiveThreads};
}

bool CLauncherDlg::IsMapEntered()
{
    UpdateData(true);
    return !IsDemoName(m_strMap);
}

std::vector<std::string> CLauncherDlg::MapsOf(const std::string& folder)
{
    const GameFolderContext context = gameFolderContext();
    std::vector<std::string> names = CMapFileKind(context).ListInGame(folder, true);
    if (m_settings.Get(kScanPak) != 0) {
        std::vector<std::string> archived = CPakFileKind(context).ListMapsInGame(folder);
        names.insert(names.end(), std::make_move_iterator(archived.begin()),
                     std::make_move_iterator(archived.end()));
    }
    return names;
}

void CLauncherDlg::FillMapBox(const std::vector<std::string>& names, const std::string& typed)
{
    auto& maps = control<ComboBox>(IDC_MAP);
    maps.resetContent();
    maps.addStrings(names);
    m_strMap = typed;
    UpdateData(false);
    maps.selectPrefixOrSetText(m_strMap);
}

void CLauncherDlg::RefreshMaps(const std::string& folder)
{
    UpdateData(true);
    platform::ListingScope oneReadingEach;
    FillMapBox(MapsOf(folder), m_strMap);
}

namespace {

// The first of `names` in the map box's order (sorted without regard to case, equal names in
// the order given) that begins with `typed`, without regard to case; `typed` when none does.
std::string firstBeginning(const std::vector<std::string>& names, const std::string& typed)
{
    if (typed.empty())
        return typed;
    const std::string* first = nullptr;
    std::string firstKey;
    for (const std::string& name : names) {
        if (!platform::startsWithNoCase(name, typed))
            continue;
        std::string key = platform::upperCopy(name);
        if (!first || key < firstKey) {
            first = &name;
            firstKey = std::move(key);
        }
    }
    return first ? *first : typed;
}

} // namespace

void CLauncherDlg::ShowAllMaps()
{
    UpdateData(true);
    platform::ListingScope oneReadingEach;
    std::vector<std::string> names = MapsOf(m_strBaseDir);
    // What was typed is completed among the base folder's maps first: a part of a name that a
    // base map begins stays with that map even when a mod's map comes before it in the box.
    const std::string typed = firstBeginning(names, m_strMap);
    // A mod name that is not a plain folder name is not looked into.
    std::string mod = SafeGameDir(m_strGameDir);
    if (!mod.empty()) {
        std::vector<std::string> modMaps = MapsOf(mod);
        names.insert(names.end(), std::make_move_iterator(modMaps.begin()),
                     std::make_move_iterator(modMaps.end()));
    }
    FillMapBox(names, typed);
}

void CLauncherDlg::BuildDemosMenu(Menu& submenu)
{
    m_menuDemos.Clear();
    std::vector<std::string> demos =
        CDemoFileKind(gameFolderContext()).ListInGame(m_strBaseDir, false);
    submenu.removeAt(0);
    if (demos.empty()) {
        submenu.append(0, "<no demos found>");
        submenu.enable(0, false);
        return;
    }
    m_menuDemos.AddAll(demos);
    m_menuDemos.InsertInto(submenu);
}

void CLauncherDlg::SelectDemo(int commandId)
{
    UpdateData(true);
    m_strMap = m_menuDemos.GetText(commandId);
    UpdateData(false);
    UpdateMapDemoCaption();
}

void CLauncherDlg::RefreshMapsList()
{
    ShowAllMaps();
    control(IDC_MAP).setFocus();
}

void CLauncherDlg::PickRandomMap()
{
    UpdateData(true);
    auto& maps = control<ComboBox>(IDC_MAP);
    if (maps.count() == 0) {
        messageBox("No maps found", "No Maps", MessageIcon::Information);
        return;
    }
    // One generator for the whole run: seeding from the clock at every pick gave the same map
    // for every pick within a second.
    std::uniform_int_distribution<int> pick(0, maps.count() - 1);
    m_strMap = maps.itemText(pick(m_random));
    UpdateData(false);
    maps.setFocus();
}

void CLauncherDlg::RefreshMods()
{
    UpdateData(true);
    auto& mods = control<ComboBox>(IDC_GAME_DIR);
    mods.resetContent();
    // The game folder (the current directory), then the homes.
    std::vector<std::string> roots{"."};
    for (const std::string& home : gameLayout().homes)
        roots.push_back(home);
    mods.addStrings(FindModsInAll(roots, m_strBaseDir));
    UpdateData(false);
    mods.selectPrefixOrSetText(m_strGameDir);
}

void CLauncherDlg::OnRename()
{
    UpdateData(true);
    if (m_strMap.empty()) {
        messageBox("No map selected", "No Map", MessageIcon::Error);
        return;
    }
    std::unique_ptr<CGameFileKind> kind;
    if (IsMapEntered())
        kind = std::make_unique<CMapFileKind>(gameFolderContext());
    else
        kind = std::make_unique<CDemoFileKind>(gameFolderContext());
    if (!kind->PromptRename(m_strMap, SafeGameDir(m_strGameDir))) {
        messageBox("Error renaming '" + m_strMap +
                       "'\nNOTE: Kroveth can't rename files stored in pak (.pk3) files",
                   "Can't Rename File", MessageIcon::Error);
        return;
    }
    std::string renamed = m_strMap;
    UpdateData(false);
    ShowAllMaps();
    if (renamed.size() >= 4 && platform::equalsNoCase(renamed.substr(renamed.size() - 4), ".bsp"))
        renamed.resize(renamed.size() - 4);
    m_strMap = renamed;
    UpdateData(false);
}

void CLauncherDlg::OnDelete()
{
    UpdateData(true);
    if (m_strMap.empty()) {
        messageBox("No map selected", "No Map", MessageIcon::Error);
        return;
    }
    std::string gameDir = SafeGameDir(m_strGameDir);
    // Where the file goes decides what is asked: the trash keeps it for the file manager.
    CMapFileKind mapKind(gameFolderContext());
    std::string path = IsMapEntered()
                           ? mapKind.FindPath(m_strMap + ".bsp", gameDir)
                           : CDemoFileKind(gameFolderContext()).FindPath(m_strMap, gameDir);
    std::string question = !path.empty() && !mapKind.TrashFor(path).empty()
                               ? "Are you sure you want to move \"" + m_strMap + "\" to the trash?"
                               : "Are you sure you want to delete \"" + m_strMap + "\"?";
    if (messageBox(question, "Really Delete File?", MessageIcon::Question, MessageButtons::YesNo) !=
        IDYES)
        return;
    bool deleted = IsMapEntered()
                       ? CMapFileKind(gameFolderContext()).Delete(m_strMap + ".bsp", gameDir)
                       : CDemoFileKind(gameFolderContext()).Delete(m_strMap, gameDir);
    if (deleted) {
        auto& maps = control<ComboBox>(IDC_MAP);
        int index = maps.findString(m_strMap, -1);
        if (index < 0) {
            m_strMap.clear();
        } else {
            maps.deleteString(index);
            if (index < maps.count())
                m_strMap = maps.itemText(index);
            else if (maps.count() > 0)
                m_strMap = maps.itemText(index - 1);
            else
                m_strMap.clear();
        }
    }
    UpdateData(false);
}

void CLauncherDlg::ShowModDocs()
{
    UpdateData(true);
    CDocViewerDlg viewer(desktop(), platform::currentDirectory(), m_strGameDir, gameLayout().homes);
    viewer.runModal();
}
