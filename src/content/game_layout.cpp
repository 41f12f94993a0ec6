#include "content/game_layout.h"

#include "content/pak_scanner.h"
#include "platform/ascii.h"
#include "platform/paths.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isOpenArena(std::string_view baseDir)
{
    return platform::equalsNoCase(baseDir, "BASEOA");
}

// The usual home folders of a game, most recent engine first.
std::vector<std::string> usualHomes(std::string_view baseDir, const char* home,
                                    const char* xdgDataHome, const char* xdgConfigHome)
{
    std::string root = home && home[0] == '/' ? home : "";
    std::vector<std::string> homes;
    if (isOpenArena(baseDir)) {
        if (!root.empty())
            homes.push_back(root + "/.openarena");
        return homes;
    }
    const char* homeRoot = root.empty() ? nullptr : root.c_str();
    std::string data = platform::xdgBaseFolder(xdgDataHome, homeRoot, ".local/share");
    std::string config = platform::xdgBaseFolder(xdgConfigHome, homeRoot, ".config");
    if (!data.empty())
        homes.push_back(data + "/Quake3");
    if (!config.empty())
        homes.push_back(config + "/Quake3");
    if (!root.empty())
        homes.push_back(root + "/.q3a");
    return homes;
}

// Whether a folder is there in exactly this spelling (links followed).
bool isFolderAsSpelled(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string inFolder(const std::string& root, std::string_view name)
{
    return platform::resolvePath(root + "/" + std::string(name));
}

// The engine's order of archive names (its path comparison): letters without case, then bytes.
bool engineNameBefore(const std::string& a, const std::string& b)
{
    auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : int(c); };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

// The archives of a folder, in the order the engine searches them: the name that sorts last
// first.
std::vector<std::string> archivesOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (platform::DirEntry& entry : platform::listDirectory(folder))
        if (!entry.isDirectory && platform::matchesPattern(entry.name, "*.pk3"))
            names.push_back(std::move(entry.name));
    std::stable_sort(names.begin(), names.end(), engineNameBefore);
    std::vector<std::string> archives;
    archives.reserve(names.size());
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        archives.push_back(folder + "/" + *name);
    return archives;
}

// Archive entries of that name at the archive's top, where "exec" finds a script; each archive
// read goes into `searched`.
std::vector<std::string> copiesInArchives(const std::string& folder, std::string_view fileName,
                                          std::vector<std::string>& searched)
{
    std::vector<std::string> copies;
    CPakScanner scanner;
    for (const std::string& archive : archivesOf(folder)) {
        searched.push_back(archive);
        std::vector<std::string> names;
        scanner.SetPath(archive);
        scanner.Scan(names, false, ".cfg");
        for (const std::string& name : names)
            if (platform::equalsNoCase(name, fileName))
                copies.push_back(archive + "/" + name);
    }
    return copies;
}

// The loose file of that name in the folder, in its spelling on disk; empty when there is none.
std::string looseCopy(const std::string& folder, std::string_view fileName)
{
    std::string path = platform::resolvePath(folder + "/" + std::string(fileName));
    return platform::pathExists(path) && !platform::isDirectory(path) ? path : std::string();
}

} // namespace

std::string EngineSpelling(std::string_view gameDir)
{
    for (std::string_view base : {"baseq3", "baseoa", "demoq3"})
        if (platform::equalsNoCase(gameDir, base))
            return std::string(base);
    return std::string(gameDir);
}

std::vector<std::string> HomeFolders(std::string_view homeOption, std::string_view baseDir,
                                     const char* home, const char* xdgDataHome,
                                     const char* xdgConfigHome)
{
    if (!homeOption.empty())
        return {std::string(homeOption)};
    // The engine opens its home folder in this one spelling: a folder of another case is not
    // its home, and is not looked for.
    std::vector<std::string> existing;
    for (const std::string& folder : usualHomes(baseDir, home, xdgDataHome, xdgConfigHome))
        if (isFolderAsSpelled(folder))
            existing.push_back(folder);
    return existing;
}

std::string DefaultHomeFolder(std::string_view homeOption, std::string_view baseDir,
                              const char* home)
{
    if (!homeOption.empty())
        return std::string(homeOption);
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + (isOpenArena(baseDir) ? "/.openarena" : "/.q3a");
}

std::vector<SearchFolder> EngineSearchFolders(const GameLayout& layout, std::string_view mod)
{
    std::vector<SearchFolder> folders;
    auto add = [&](std::string_view name, bool isMod) {
        for (const std::string& home : layout.homes) {
            // A home still to be made holds nothing in any spelling; the engine will make it
            // as named.
            folders.push_back(
                {isFolderAsSpelled(home) ? inFolder(home, name) : home + "/" + std::string(name),
                 true, isMod});
        }
        folders.push_back({inFolder(layout.installPath, name), false, isMod});
    };
    if (!mod.empty())
        add(mod, true);
    // A base folder still to be made gets the engine's own spelling: it looks for "baseq3".
    add(platform::lowerCopy(layout.baseDir), false);
    return folders;
}

bool CanWriteInto(const std::string& folder)
{
    std::string path = folder;
    while (!path.empty() && !platform::pathExists(path)) {
        size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return false;
        path.resize(slash == 0 ? 1 : slash);
        if (path == "/")
            break;
    }
    return platform::isDirectory(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

ScriptPlace PlaceScript(const GameLayout& layout, std::string_view mod, std::string_view fileName)
{
    const std::vector<SearchFolder> folders = EngineSearchFolders(layout, mod);
    // The usual place: the install's folder (a mod's only when it exists there), else a home's.
    auto usable = [](const SearchFolder& f) {
        return f.inHome ? CanWriteInto(f.path)
                        : platform::isDirectory(f.path) && CanWriteInto(f.path);
    };
    size_t chosen = folders.size();
    for (bool isMod : {true, false}) {
        if (isMod && mod.empty())
            continue;
        for (size_t i = 0; i < folders.size() && chosen == folders.size(); ++i)
            if (folders[i].isMod == isMod && !folders[i].inHome && usable(folders[i]))
                chosen = i;
        for (size_t i = 0; i < folders.size() && chosen == folders.size(); ++i)
            if (folders[i].isMod == isMod && folders[i].inHome && usable(folders[i]))
                chosen = i;
        if (chosen != folders.size())
            break;
    }
    ScriptPlace place;
    if (chosen == folders.size())
        return place;
    // An older copy the engine finds first is replaced where it lies, when it can be.
    // A folder that is not there (a home still to be made) holds no copy, loose or archived.
    std::vector<bool> there(chosen);
    for (size_t i = 0; i < chosen; ++i)
        there[i] = isFolderAsSpelled(folders[i].path);
    std::vector<std::string> looseCopies(chosen);
    for (size_t i = 0; i < chosen; ++i) {
        if (!there[i])
            continue;
        looseCopies[i] = looseCopy(folders[i].path, fileName);
        if (!looseCopies[i].empty() && CanWriteInto(folders[i].path)) {
            chosen = i;
            break;
        }
    }
    place.folder = folders[chosen].path;
    // The engine searches the folders in order, and within one its loose files before its
    // archives; so neither the archives of the place itself nor those of a folder searched after
    // it can hold a copy that wins, and only the folders before it are read. Where the place is
    // the first folder searched (the first home, or an install without homes) no archive is
    // opened at all.
    for (size_t i = 0; i < chosen; ++i) {
        if (!there[i])
            continue;
        if (!looseCopies[i].empty())
            place.winningCopies.push_back(looseCopies[i]);
        for (std::string& copy : copiesInArchives(folders[i].path, fileName, place.archivesRead))
            place.winningCopies.push_back(std::move(copy));
    }
    return place;
}
