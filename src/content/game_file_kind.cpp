#include "content/game_file_kind.h"

#include "platform/trash.h"

#include <cstdlib>

#include "config/config_files.h"
#include "content/file_operations.h"
#include "content/game_layout.h"
#include "content/pak_scanner.h"
#include "content/path_helpers.h"
#include "platform/ascii.h"
#include "platform/dialog.h"
#include "platform/paths.h"
#include "settings/settings_store.h"
#include "widgets/text_prompt_dlg.h"

#include <algorithm>

namespace {

// `list`(out, root, gameDir) run for the game dir in the game folder (root "": the path as the
// caller gave it, relative to the current directory) and then in each home; a name that a
// folder before gave, in any case, is left out of a home's, so a home's copy of a file is not
// listed twice. The game dir goes in the engine's spelling, the one preferred on disk.
template <class Lister>
std::vector<std::string> mergeInGame(const GameFolderContext& context, const std::string& gameDir,
                                     Lister list)
{
    const std::string folder = EngineSpelling(gameDir);
    FolderNames names;
    std::vector<std::string> inGame;
    list(inGame, std::string(), folder);
    names.Add(std::move(inGame));
    if (!IsPlainFileName(gameDir))
        return names.Take();
    for (const std::string& home : context.homes) {
        std::vector<std::string> inHome;
        list(inHome, home, folder);
        names.Add(std::move(inHome));
    }
    return names.Take();
}

} // namespace

CGameFileKind::CGameFileKind(GameFolderContext context, std::string subfolder,
                             std::string extension)
    : m_strSubfolder(std::move(subfolder)), m_strExtension(std::move(extension)),
      m_context(std::move(context))
{
}

int CGameFileKind::message(const std::string& text, const std::string& caption, bool withOwner)
{
    return m_context.desktop->messageBox(withOwner ? m_context.owner : nullptr, text, caption,
                                         MessageIcon::Error, MessageButtons::Ok);
}

bool CGameFileKind::Rename(const std::string& oldPath, const std::string& newPath)
{
    return RenameNoReplace(oldPath, newPath) == RenameResult::Renamed;
}

void CGameFileKind::AddExtension(std::string& name)
{
    size_t n = m_strExtension.size();
    if (name.size() < n || !platform::equalsNoCase(name.substr(name.size() - n), m_strExtension))
        name += m_strExtension;
}

std::string CGameFileKind::FindPath(const std::string& name, const std::string& gameDir)
{
    return FindGameFile(m_context.gamePath, m_context.homes, m_context.baseDir, gameDir,
                        m_strSubfolder, name);
}

void CGameFileKind::SetEmptyNameMessages(CTextPromptDlg&) {}

bool CGameFileKind::PromptRename(std::string& name, const std::string& gameDir)
{
    CTextPromptDlg prompt(*m_context.desktop);
    prompt.m_strCaption = "Rename File";
    prompt.m_strLabel = "Enter a new name for " + name;
    prompt.m_strText = name;
    AddExtension(name);
    if (FindPath(name, gameDir).empty())
        return false;
    SetEmptyNameMessages(prompt);
    for (;;) {
        if (prompt.runModal(m_context.owner) != IDOK)
            return true;
        std::string entered = prompt.m_strText;
        // A new name that held a folder would move the file out of its own.
        if (!IsPlainFileName(entered)) {
            message("\"" + entered +
                        "\" is not a plain file name: a new name may not hold "
                        "'/', '\\' or be '..'.",
                    "Invalid File Name", true);
            continue;
        }
        AddExtension(entered);
        prompt.m_strText = entered;
        if (entered == name)
            return true;
        std::string oldPath = FindPath(name, gameDir);
        if (oldPath.empty())
            return false;
        std::string newPath = GetDirPart(oldPath, '/') + entered;
        std::string exists = entered + " already exists, you need to enter a new file name";
        if (FileExists(newPath)) {
            message(exists, "File Already Exists", true);
            continue;
        }
        // Never replaces a file that appeared since the check above.
        switch (RenameNoReplace(oldPath, newPath)) {
        case RenameResult::Renamed:
            name = entered;
            RenameCompanions(oldPath, newPath);
            return true;
        case RenameResult::TargetExists:
            message(exists, "File Already Exists", true);
            continue;
        case RenameResult::Refused:
            return false;
        }
    }
}

std::string CGameFileKind::TrashFor(const std::string& path) const
{
    if (!m_context.useTrash)
        return {};
    return platform::HomeTrashFor(platform::absolutePathOnDisk(path), std::getenv("XDG_DATA_HOME"),
                                  std::getenv("HOME"));
}

bool CGameFileKind::RemoveFile(const std::string& path)
{
    std::vector<std::string> gameFolders{m_context.gamePath};
    gameFolders.insert(gameFolders.end(), m_context.homes.begin(), m_context.homes.end());
    switch (RemoveGameFile(path, gameFolders, TrashFor(path))) {
    case RemoveResult::Removed:
        return true;
    case RemoveResult::OutsideGameFolder:
        message("Kroveth can NOT delete files not in Quake3's path!", "ERROR", true);
        m_bReported = true;
        return false;
    case RemoveResult::Refused:
        return false;
    }
    return false;
}

bool CGameFileKind::Delete(const std::string& name, const std::string& gameDir)
{
    std::string path = FindPath(name, gameDir);
    if (path.empty()) {
        message("File \"" + name +
                    "\" Not Found\n\nNOTE: Krovteh can't delete files from pak (.pk3) files",
                "Can't Delete File", false);
        return false;
    }
    m_bReported = false;
    if (RemoveFile(path))
        return true;
    // A refused delete is reported once, by whoever refused it.
    if (!m_bReported)
        message("Unable To Delete \"" + name + "\"", "Can't Delete File", false);
    return false;
}

void CGameFileKind::List(std::vector<std::string>& out, const std::string& root,
                         const std::string& gameDir, bool stripExtension, bool clear)
{
    if (clear)
        out.clear();
    ListFilesInVariants(root, AddBackslash(gameDir) + m_strSubfolder, m_strExtension, out,
                        stripExtension);
}

std::vector<std::string> CGameFileKind::ListInGame(const std::string& gameDir, bool stripExtension)
{
    return mergeInGame(
        m_context, gameDir,
        [&](std::vector<std::string>& out, const std::string& root, const std::string& folder) {
            List(out, root, folder, stripExtension, false);
        });
}

void CGameFileKind::FillCombo(ComboBox& combo, const std::string& gameDir, bool stripExtension,
                              bool reset)
{
    if (reset)
        combo.resetContent();
    std::vector<std::string> names;
    List(names, std::string(), gameDir, stripExtension, reset);
    combo.addStrings(names);
}

CMapFileKind::CMapFileKind(GameFolderContext context)
    : CGameFileKind(std::move(context), "maps", ".bsp")
{
}

// A renamed map takes its other files (.aas for bots, ...) along, so it stays playable; a file of
// the new name that is there already is never replaced.
void CMapFileKind::RenameCompanions(const std::string& oldPath, const std::string& newPath)
{
    const std::string oldName = oldPath.substr(oldPath.rfind('/') + 1);
    const std::string newName = newPath.substr(newPath.rfind('/') + 1);
    const size_t oldStem = oldName.rfind('.');
    const size_t newStem = newName.rfind('.');
    if (oldStem == std::string::npos || newStem == std::string::npos)
        return;
    const std::string folder = newPath.substr(0, newPath.rfind('/') + 1);
    for (const std::string& companion : MapCompanionFiles(oldPath)) {
        std::string companionName = companion.substr(companion.rfind('/') + 1);
        RenameNoReplace(companion,
                        folder + newName.substr(0, newStem) + companionName.substr(oldStem));
    }
}

bool CMapFileKind::Delete(const std::string& name, const std::string& gameDir)
{
    std::string mapPath = FindPath(name, gameDir);
    if (!CGameFileKind::Delete(name, gameDir))
        return false;
    if (m_context.settings->Get(kDelAllMapFiles) != 0)
        for (const std::string& companion : MapCompanionFiles(mapPath))
            RemoveFile(companion);
    return true;
}

void CMapFileKind::SetEmptyNameMessages(CTextPromptDlg& prompt)
{
    prompt.m_strEmptyTextTitle = "No Name Entered";
    prompt.m_strEmptyTextMessage = "You need to enter a new name for this map";
}

CDemoFileKind::CDemoFileKind(GameFolderContext context)
    : CGameFileKind(std::move(context), "demos", ".dm3")
{
}

bool CDemoFileKind::PromptRename(std::string& name, const std::string& gameDir)
{
    std::string extension = DemoExtension(name);
    if (!extension.empty())
        m_strExtension = extension;
    return CGameFileKind::PromptRename(name, gameDir);
}

void CDemoFileKind::List(std::vector<std::string>& out, const std::string& root,
                         const std::string& gameDir, bool stripExtension, bool clear)
{
    if (clear)
        out.clear();
    std::vector<std::string> files;
    ListFilesInVariants(root, AddBackslash(gameDir) + m_strSubfolder, "", files, false);
    for (std::string& file : files) {
        size_t extension = DemoExtension(file).size();
        if (extension == 0)
            continue;
        if (stripExtension)
            file.resize(file.size() - extension);
        out.push_back(std::move(file));
    }
}

void CDemoFileKind::AddExtension(std::string& name)
{
    if (!IsDemoFileName(name))
        name += m_strExtension;
}

void CDemoFileKind::SetEmptyNameMessages(CTextPromptDlg& prompt)
{
    prompt.m_strEmptyTextTitle = "No Name Entered";
    prompt.m_strEmptyTextMessage = "You need to enter a new name for this demo";
}

CPakFileKind::CPakFileKind(GameFolderContext context)
    : CGameFileKind(std::move(context), "", ".pk3")
{
}

void CPakFileKind::ListMaps(std::vector<std::string>& out, const std::string& root,
                            const std::string& gameDir)
{
    const std::string pattern = "*" + m_strExtension;
    // Every spelling of the folder is read once; each archive opens where the listing found it.
    std::vector<std::string> archives;
    for (const platform::VariantEntry& entry : platform::listFolderVariants(root, gameDir)) {
        if (entry.isDirectory || !platform::matchesPattern(entry.name, pattern))
            continue;
        archives.push_back(entry.folder.empty() ? entry.name : entry.folder + "/" + entry.name);
    }
    const std::vector<std::string> names =
        ScanArchives(archives, true, ".bsp", m_context.archiveThreads);
    // Archives come from anywhere: a name that could not be a map is not offered.
    for (const std::string& name : names) {
        // Cut at the archive's own separator only: a backslash is part of the stored name.
        size_t slash = name.find_last_of('/');
        std::string map = slash == std::string::npos || slash == 0 ? name : name.substr(slash + 1);
        if (IsOfferableMapName(map))
            out.push_back(std::move(map));
    }
}

std::vector<std::string> CPakFileKind::ListMapsInGame(const std::string& gameDir)
{
    return mergeInGame(m_context, gameDir,
                       [&](std::vector<std::string>& out, const std::string& root,
                           const std::string& folder) { ListMaps(out, root, folder); });
}

void CPakFileKind::FillComboWithMaps(ComboBox& combo, const std::string& gameDir)
{
    std::vector<std::string> names;
    ListMaps(names, std::string(), gameDir);
    combo.addStrings(names);
}

CConfigFileKind::CConfigFileKind(GameFolderContext context)
    : CGameFileKind(std::move(context), "", ".cfg")
{
}

std::vector<std::string> CConfigFileKind::GameDirFolders(const std::string& folder,
                                                         const std::string& gameDir) const
{
    std::vector<std::string> folders;
    if (IsPlainFileName(gameDir)) {
        for (const std::string& home : m_context.homes)
            folders.push_back(platform::resolvePath(home + "/" + gameDir));
        folders.push_back(platform::resolvePath(m_context.gamePath + "/" + gameDir));
    }
    const std::string target = platform::resolvePath(folder);
    if (std::find(folders.begin(), folders.end(), target) == folders.end())
        folders.insert(folders.begin(), target);
    return folders;
}

void CConfigFileKind::CreateConfig(const std::string& folder, bool inBaseDir,
                                   const std::string& modName)
{
    const std::string gameDir = inBaseDir ? m_context.baseDir : modName;
    const std::vector<std::string> folders = GameDirFolders(folder, gameDir);
    // The folder that already holds a config of that name, in any case: the engine runs only
    // the copy it finds first, so a second one would never run or would hide the first.
    auto holderOf = [&](const std::string& name) -> std::string {
        for (const std::string& candidate : folders)
            if (FileExists(candidate + "/" + name))
                return candidate;
        return {};
    };

    CTextPromptDlg prompt(*m_context.desktop);
    prompt.m_strCaption = "New Config";
    prompt.m_strLabel = "Enter the name of the config to create";
    prompt.m_strText = ProposeConfigName(folders, inBaseDir ? "" : modName);
    prompt.m_strEmptyTextTitle = "No Name Entered";
    prompt.m_strEmptyTextMessage = "You need to enter the name of the config to create";
    std::string name;
    for (;;) {
        if (prompt.runModal(m_context.owner) != IDOK)
            return;
        name = prompt.m_strText;
        // A name with a folder in it would create the config somewhere else.
        if (!IsPlainConfigName(name)) {
            message("\"" + name +
                        "\" is not a plain file name: a config's name may not hold "
                        "'/', '\\' or '..'.",
                    "Invalid File Name", true);
            continue;
        }
        name = WithConfigExtension(name);
        prompt.m_strText = name;
        const std::string holder = holderOf(name);
        if (holder.empty())
            break;
        message("Can't create config\n" + name + " already exists in " + holder,
                "Can't Create Config", true);
    }

    const std::string path = folder + "/" + name;
    // The standard commands go in when the player asked for them on the options' Config page.
    std::string commands;
    if (m_context.settings->Get(kIncAutoexecCommands) != 0)
        commands = ReadAutoIncludeCommands(m_context.gamePath);
    if (!WriteNewConfig(path, commands)) {
        message("Unable to create " + name + " in " + folder, "Unable To Create Config", true);
        return;
    }
    m_context.desktop->openWithSystem(path);

    // The autoexec.cfg the engine runs for this game dir: a home's before the game folder's.
    std::string autoexec;
    for (const std::string& candidate : folders)
        if (FileExists(candidate + "/autoexec.cfg")) {
            autoexec = platform::resolvePath(candidate + "/autoexec.cfg");
            break;
        }
    if (autoexec.empty() || UpperCopy(name) == "AUTOEXEC.CFG" ||
        m_context.settings->Get(kAutoExecNewConfig) == 0)
        return;
    const std::string autoexecFolder = autoexec.substr(0, autoexec.rfind('/'));
    if (m_context.desktop->messageBox(m_context.owner,
                                      "Do you want to add 'exec " + name + "' to the autoexec in " +
                                          autoexecFolder,
                                      "Add '+exec " + name + "' to autoexec.cfg?",
                                      MessageIcon::Question, MessageButtons::YesNo) != IDYES)
        return;
    // A name with a blank or a ';' goes in quotes, or the console would run "exec" on its first
    // word.
    std::string argument = ExecConfigArgument(name);
    if (!AppendToAutoexec(autoexec, "exec " + (argument.empty() ? name : argument)))
        message("Error appending to autoexec.cfg in " + autoexecFolder,
                "Error Appending To Autoexec.cfg", true);
}
