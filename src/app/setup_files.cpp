// The main window's set-up files: "Kroveth.ini", profiles, and the launcher's own arguments.

#include "app/launcher_dlg.h"

#include "content/file_operations.h"
#include "content/game_layout.h"
#include "launch/startup_arguments.h"
#include "platform/ascii.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "settings/combo_history.h"
#include "settings/launcher_settings.h"
#include "settings/settings_store.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

#include <QTimer>

namespace {

FileChoice profileChoice(FileChoice::Kind kind)
{
    FileChoice choice;
    choice.kind = kind;
    choice.filters = {{"Kroveth Profile (*.kvp)", "*.kvp"}, {"All Files (*.*)", "*"}};
    if (kind == FileChoice::Kind::Open) {
        choice.title = "Open Kroveth Profile";
    } else {
        choice.title = "Save Kroveth Profile";
        choice.initialName = "Untitled.kvp";
        choice.defaultExtension = "kvp";
        choice.confirmOverwrite = true;
    }
    return choice;
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(platform::resolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// A file without any of a set-up's sections (a config, any text) would load as every default,
// which "Save On Exit" would then keep: it is refused instead.
bool CLauncherDlg::isProfile(const std::string& path)
{
    for (std::string_view section : {kSettingsSection, kGameSection, kMapCycleSection})
        if (m_settings.HasSection(section, path))
            return true;
    messageBox("Cant load '" + path +
                   "'\nIt is not a Kroveth profile: it has none of the sections [Settings], "
                   "[General] or [MapCycle]. Nothing was changed.",
               "Not A Profile", MessageIcon::Error);
    return false;
}

void CLauncherDlg::LoadSettings(std::string_view file)
{
    // The set-up's settings are read with one listing of each folder: a first start, without
    // the files, looks each one up again for every key otherwise.
    {
        platform::ListingScope oneReadingEach;
        LauncherSettings loaded = ReadLauncherSettings(m_settings, file);
        m_strMap = loaded.map;
        m_strExtraArgs = loaded.extraArgs;
        m_bExitOnLaunch = loaded.exitOnLaunch;
        m_bSaveOnExit = loaded.saveOnExit;
        m_strGameDir = loaded.mod;
        m_bUseMapCycle = loaded.useMapCycle;
        auto& history = control<ComboBox>(IDC_EXTRA_ARGS);
        history.resetContent();
        m_settings.LoadComboList(history, kExtraArgsHistory);
        m_mapCycle.clear();
        LoadMapCycle(m_settings, file, m_mapCycle);
    }
    UpdateData(false);
    // The tab's own choice still stands from before this load: it loads its settings last.
    m_gameTab.UpdateControlStates(m_gameTab.m_values.serverMode == ServerChoice);
    FindGameFolder();
    UpdateMapDemoCaption();
    LoadAllData(file);
}

void CLauncherDlg::SaveSettings(std::string_view file, bool full)
{
    saveSetup(file, full, false);
}

// A full save goes into the file in one write (the built-in tab's part of `SaveAllData` with
// it; the plug-ins' part after it). When it cannot be written the player is told
// once, with the file's name, rather than losing the set-up silently at every exit.
bool CLauncherDlg::saveSetup(std::string_view file, bool full, bool fresh)
{
    UpdateData(true);
    SettingsStore::Batch batch(m_settings, file, fresh);
    LauncherSettings current{m_strMap,        m_strExtraArgs, m_strGameDir,
                             m_bExitOnLaunch, m_bSaveOnExit,  m_bUseMapCycle};
    WriteLauncherSettings(m_settings, file, current, full);
    std::string unsaved; // the files that could not be written, one per line
    if (full) {
        SaveMapCycle(m_settings, file, m_mapCycle);
        auto& history = control<ComboBox>(IDC_EXTRA_ARGS);
        AddComboHistory(m_strExtraArgs, history, kHistoryLimit);
        m_settings.SaveComboList(history, kExtraArgsHistory, kHistoryLimit, false);
        if (m_settings.lastWriteFailed())
            unsaved += platform::displayPath(m_settings.filePath(kPermanentSettingsFile)) + "\n";
        m_gameTab.DataSave(file);
    }
    if (!batch.commit())
        unsaved = platform::displayPath(m_settings.filePath(file)) + "\n" + unsaved;
    if (full) {
        // The plug-ins write the file themselves, so they come after the launcher's own write.
        savePluginData(file);
        if (!unsaved.empty())
            messageBox("Kroveth could not save your settings to:\n" + unsaved +
                           "\nPlease check that the folder exists, is writable and is not full.",
                       "Settings Not Saved", MessageIcon::Warning);
        UpdateData(false);
        FindGameFolder();
    }
    return unsaved.empty();
}

// A .bsp file outside every folder of the game (a download) is offered to be copied, with its
// companion files of the same name (.aas for bots, ...), into the base folder's maps folder
// where the engine finds it. False when the player declined or the copy failed: nothing starts.
bool CLauncherDlg::bringMapIntoGame(const std::string& file)
{
    std::string path = platform::absolutePathOnDisk(file);
    struct stat st;
    if (!platform::matchesPattern(path, "*.bsp") || ::stat(path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return true;
    const GameLayout layout = gameLayout();
    std::vector<std::string> roots{layout.installPath};
    roots.insert(roots.end(), layout.homes.begin(), layout.homes.end());
    if (IsInsideGameFolders(path, roots))
        return true; // the game has it already
    const std::string base = platform::lowerCopy(m_strBaseDir);
    std::string maps = platform::absolutePathOnDisk(base) + "/maps";
    if (!CanWriteInto(maps) && !layout.homes.empty())
        maps = platform::resolvePath(layout.homes.front() + "/" + base) + "/maps";
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    // The map and its companions (regular files only: a FIFO beside a download must not hang).
    std::vector<std::string> files{name};
    for (const std::string& companion : MapCompanionFiles(path))
        files.push_back(companion.substr(companion.rfind('/') + 1));
    std::sort(files.begin(), files.end());
    std::string list;
    for (const std::string& f : files)
        list += "  " + f + "\n";
    if (messageBox(
            name + " is not in the game's folders, so the game cannot play it. Copy it into\n  " +
                maps + "\nwith the files of the same name beside it:\n" + list + "\nand play it?",
            "Copy Map Into Game", MessageIcon::Question, MessageButtons::YesNo) != IDYES)
        return false;
    platform::makeDirectories(maps);
    std::string failed;
    for (const std::string& f : files) {
        std::optional<std::string> bytes = platform::readFile(folder + "/" + f);
        std::string target = maps + "/" + f;
        if (platform::pathExists(target) && bytes && platform::readFile(target) == bytes)
            continue; // already there as it is
        if (!bytes || !platform::createNewFile(target, *bytes))
            failed += "  " + f + "\n";
    }
    if (failed.empty())
        return true;
    messageBox("These files could not be copied into " + maps +
                   " (a file of that name may be there already):\n" + failed +
                   "\nThe game was not started.",
               "Copy Map Into Game", MessageIcon::Error);
    return false;
}

std::string CLauncherDlg::chooserFolder(const TextKey& lastFolder) const
{
    std::string last = m_settings.Get(lastFolder);
    if (!last.empty() && platform::isDirectory(last))
        return last;
    std::string game = platform::currentDirectory();
    if (CanWriteInto(game))
        return game;
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? home : game;
}

void CLauncherDlg::rememberChooserFolder(const TextKey& lastFolder, const std::string& chosenFile)
{
    size_t slash = chosenFile.rfind('/');
    if (slash != std::string::npos && slash > 0)
        m_settings.Set(lastFolder, chosenFile.substr(0, slash));
}

void CLauncherDlg::LoadProfile()
{
    FileChoice choice = profileChoice(FileChoice::Kind::Open);
    choice.initialFolder = chooserFolder(kLastFolderProfiles);
    std::optional<ChosenFile> chosen = desktop().chooseFile(this, choice);
    if (!chosen)
        return;
    rememberChooserFolder(kLastFolderProfiles, chosen->path);
    // An empty set-up loaded from a missing file would turn "Save On Exit" on and overwrite
    // "Kroveth.ini" at the next exit: a profile must be a file that is there.
    if (!isRegularFile(chosen->path)) {
        messageBox("Cant load '" + chosen->path + "'\nFile not found", "File Not Found",
                   MessageIcon::Error);
        return;
    }
    if (isProfile(chosen->path))
        LoadSettings(chosen->path);
}

void CLauncherDlg::SaveProfile()
{
    FileChoice choice = profileChoice(FileChoice::Kind::Save);
    choice.initialFolder = chooserFolder(kLastFolderProfiles);
    std::optional<ChosenFile> chosen = desktop().chooseFile(this, choice);
    if (!chosen)
        return;
    rememberChooserFolder(kLastFolderProfiles, chosen->path);
    // A fresh file: the sections of plug-ins that are no longer there do not linger in it.
    saveSetup(chosen->path, true, true);
}

void CLauncherDlg::ProcessStartupArguments()
{
    const StartupRequest& request = m_startup;
    if (request.load) {
        std::string path = StartupPath(*request.load, m_strStartFolder);
        if (!request.load->empty() && isRegularFile(path)) {
            if (!isProfile(path))
                return; // nothing of what it asked for is done with another set-up
            LoadSettings(path);
        } else
            messageBox("Cant load '" + *request.load + "'\nFile not found", "File Not Found",
                       MessageIcon::Error);
        if (m_bRunAbandoned)
            return;
    }
    if (request.map) {
        // A map downloaded somewhere else is not one the game can play: it is copied in first.
        if (!request.mapFile.empty() &&
            !bringMapIntoGame(StartupPath(request.mapFile, m_strStartFolder)))
            return;
        m_strMap = *request.map;
        UpdateData(false);
        UpdateMapDemoCaption();
    }
    if (request.go) {
        std::string commandLine;
        if (BuildCommandLine(commandLine))
            LaunchGame(commandLine);
    }
    // Once the main window is on screen, so that the browser has its owner to open over.
    if (request.servers && !isEnded())
        QTimer::singleShot(0, window(), [this] { FindServers(); });
}
