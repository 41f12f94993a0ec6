#include "content/file_operations.h"

#include "content/game_layout.h"
#include "content/path_helpers.h"
#include "platform/ascii.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/trash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isControl(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// A name that stands for one entry of a folder: no separator, no control character, and not
// one of the two names every folder holds for itself and its parent.
bool isPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (isSeparator(c) || isControl(c))
            return false;
    return true;
}

// Joins path parts with '/', skipping empty parts and not doubling a separator that is already
// there ("/home/joe/q3/" + "baseq3").
std::string joinPath(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view part : parts) {
        if (part.empty())
            continue;
        if (!out.empty() && !isSeparator(out.back()))
            out += '/';
        out += part;
    }
    return out;
}

struct SplitPath {
    std::string folder; // empty for a bare name (the current folder)
    std::string name;   // empty when the path ends with a separator
};

// Cuts a '/'-separated path at its last separator.
SplitPath splitLast(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

std::string withTrailingSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string realPath(const std::string& path)
{
    return platform::canonicalPath(path.empty() ? "." : path);
}

struct GamePlace {
    bool inside = false;
    std::string folder; // the canonical folder holding the entry
    std::string name;   // the entry's own name, not followed when it is a link
};

// Where a path lies relative to the game folder. Only the folders above the entry are
// canonicalised: a link inside the game folder is inside, wherever it points, since deleting or
// renaming it touches the link alone.
GamePlace locateInGame(std::string_view path, std::string_view gamePath)
{
    GamePlace place;
    SplitPath split = splitLast(platform::resolvePath(path));
    if (split.name.empty() || split.name == "." || split.name == ".." || gamePath.empty())
        return place;
    std::string game = realPath(platform::resolvePath(gamePath));
    if (game.empty())
        return place;
    std::string folder = realPath(split.folder);
    if (folder.empty())
        return place;
    std::string full = withTrailingSlash(folder) + split.name;
    place.inside = full.starts_with(withTrailingSlash(game));
    place.folder = folder;
    place.name = split.name;
    return place;
}

// The place of a path inside the first of the game's folders that holds it.
GamePlace locateInGameFolders(std::string_view path, const std::vector<std::string>& gameFolders)
{
    GamePlace place;
    for (const std::string& gamePath : gameFolders) {
        place = locateInGame(path, gamePath);
        if (place.inside)
            break;
    }
    return place;
}

// The first existing `gameDir/subfolder/name` in the homes, then in the game folder. Folders
// that lie on disk in several spellings are all looked into, the engine's spelling first: its
// copy is the one the game opens.
std::string findInGameDir(std::string_view gamePath, const std::vector<std::string>& homes,
                          std::string_view gameDir, std::string_view subfolder,
                          std::string_view name)
{
    const std::string relative = joinPath({EngineSpelling(gameDir), subfolder, name});
    for (const std::string& home : homes) {
        if (home.empty())
            continue;
        std::string inHome = platform::findInFolderVariants(home, relative);
        if (!inHome.empty())
            return inHome;
    }
    return platform::findInFolderVariants(gamePath, relative);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

RenameResult moveNoReplace(const std::string& from, const std::string& to)
{
    switch (platform::moveNoReplace(from, to)) {
    case platform::MoveResult::Moved:
        return RenameResult::Renamed;
    case platform::MoveResult::TargetExists:
        return RenameResult::TargetExists;
    case platform::MoveResult::Refused:
        break;
    }
    return RenameResult::Refused;
}

// Gives a file a name that differs only in case from its own. Where the file system ignores
// case, the new name already "exists" (it is the file itself) and a rename to it would do
// nothing; so the file goes to a free temporary name in its folder first, then to the new one.
// Where the file system keeps case and the new name is a second hard link, the second step
// finds it taken and the file gets its old name back.
RenameResult renameCaseOnly(const std::string& from, const std::string& to)
{
    SplitPath split = splitLast(from);
    std::string prefix = joinPath({split.folder, "." + split.name + ".kroveth-rename-"}) +
                         std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = prefix + std::to_string(attempt);
        RenameResult first = moveNoReplace(from, temporary);
        if (first == RenameResult::TargetExists)
            continue;
        if (first != RenameResult::Renamed)
            return first;
        RenameResult second = moveNoReplace(temporary, to);
        if (second != RenameResult::Renamed)
            moveNoReplace(temporary, from);
        return second;
    }
    return RenameResult::Refused;
}

} // namespace

std::string SafeGameDir(std::string_view gameDir)
{
    return isPlainName(gameDir) ? std::string(gameDir) : std::string();
}

bool IsPlainFileName(std::string_view name)
{
    return isPlainName(name);
}

bool IsOfferableMapName(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (c == '"' || isSeparator(c) || isControl(c))
            return false;
    return true;
}

bool IsDemoFileName(std::string_view name)
{
    return !DemoExtension(name).empty();
}

std::string DemoExtension(std::string_view name)
{
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return {};
    std::string_view extension = name.substr(dot);
    if (platform::equalsNoCase(extension, ".dm3"))
        return std::string(extension);
    // ".dm_" and the protocol: one digit at least, and nothing else.
    if (extension.size() < 5 || !platform::equalsNoCase(extension.substr(0, 4), ".dm_"))
        return {};
    for (char c : extension.substr(4))
        if (c < '0' || c > '9')
            return {};
    return std::string(extension);
}

std::string FindGameFile(std::string_view gamePath, std::string_view baseDir,
                         std::string_view gameDir, std::string_view subfolder,
                         std::string_view name)
{
    return FindGameFile(gamePath, {}, baseDir, gameDir, subfolder, name);
}

std::string FindGameFile(std::string_view gamePath, const std::vector<std::string>& homes,
                         std::string_view baseDir, std::string_view gameDir,
                         std::string_view subfolder, std::string_view name)
{
    // The name comes from the player or from an archive; it must not climb out of the folder.
    if (!IsPlainFileName(name))
        return {};
    std::string inBase = findInGameDir(gamePath, homes, baseDir, subfolder, name);
    if (!inBase.empty())
        return inBase;
    std::string mod = SafeGameDir(gameDir);
    if (mod.empty())
        return {};
    return findInGameDir(gamePath, homes, mod, subfolder, name);
}

std::string FindInGameDir(std::string_view gamePath, const std::vector<std::string>& homes,
                          std::string_view gameDir, std::string_view subfolder,
                          std::string_view name)
{
    if (!IsPlainFileName(name) || !isPlainName(gameDir))
        return {};
    return findInGameDir(gamePath, homes, gameDir, subfolder, name);
}

bool IsInsideGameFolder(std::string_view path, std::string_view gamePath)
{
    return locateInGame(path, gamePath).inside;
}

bool IsInsideGameFolders(std::string_view path, const std::vector<std::string>& gameFolders)
{
    return locateInGameFolders(path, gameFolders).inside;
}

RemoveResult RemoveGameFile(std::string_view path, std::string_view gamePath)
{
    return RemoveGameFile(path, std::vector<std::string>{std::string(gamePath)});
}

RemoveResult RemoveGameFile(std::string_view path, const std::vector<std::string>& gameFolders,
                            const std::string& trash)
{
    GamePlace place = locateInGameFolders(path, gameFolders);
    if (!place.inside)
        return RemoveResult::OutsideGameFolder;

    // The entry is removed through the folder that was checked, held open, so that a folder
    // above it turned into a link after the check cannot redirect the deletion.
    platform::FileDescriptor folder(
        ::open(place.folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return RemoveResult::Refused;
    std::string link = "/proc/self/fd/" + std::to_string(folder.get());
    std::string opened(4096, '\0');
    ssize_t length = ::readlink(link.c_str(), opened.data(), opened.size());
    // Without /proc there is nothing to compare with; the canonical path was opened as it is.
    if (length >= 0 && opened.substr(0, size_t(length)) != place.folder)
        return RemoveResult::Refused;
    if (!trash.empty()) {
        struct stat st;
        if (::fstatat(folder.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(st.st_mode))
            return RemoveResult::Refused;
        return platform::MoveToTrash(folder.get(), place.name, place.folder + "/" + place.name,
                                     trash)
                   ? RemoveResult::Removed
                   : RemoveResult::Refused;
    }
    // Without AT_REMOVEDIR a folder is refused (EISDIR), and a link is removed, not followed.
    bool removed = ::unlinkat(folder.get(), place.name.c_str(), 0) == 0;
    platform::forgetListings();
    return removed ? RemoveResult::Removed : RemoveResult::Refused;
}

RenameResult RenameNoReplace(std::string_view oldPath, std::string_view newPath)
{
    std::string from = platform::resolvePath(oldPath);
    struct stat source;
    if (from.empty() || ::lstat(from.c_str(), &source) != 0)
        return RenameResult::Refused;

    // The new name is taken as typed; only the folders it goes into are looked up on disk.
    SplitPath target = splitLast(platform::displayPath(newPath));
    if (!isPlainName(target.name))
        return RenameResult::Refused;
    std::string to = target.folder.empty()
                         ? target.name
                         : joinPath({platform::resolvePath(target.folder), target.name});

    struct stat existing;
    if (::lstat(to.c_str(), &existing) == 0 && sameFile(existing, source)) {
        // The same file under the given name: either the name it already has, or (on a file
        // system that ignores case, or a hard link) a spelling that differs only in case.
        std::string oldName = splitLast(from).name;
        if (oldName != target.name && platform::equalsNoCase(oldName, target.name))
            return renameCaseOnly(from, to);
        return RenameResult::TargetExists;
    }
    return moveNoReplace(from, to);
}

std::vector<std::string> MapCompanionFiles(std::string_view mapPath)
{
    std::vector<std::string> companions;
    SplitPath map = splitLast(platform::resolvePath(mapPath));
    if (map.name.empty())
        return companions;
    std::string prefix = StripExtension(map.name) + ".";
    for (const platform::DirEntry& entry : platform::listDirectory(map.folder)) {
        if (entry.isDirectory || entry.name == map.name ||
            !platform::startsWithNoCase(entry.name, prefix))
            continue;
        std::string full = joinPath({map.folder, entry.name});
        // Links are followed for the check: a link to a regular file counts (renaming or
        // deleting it touches the link alone); links to folders, broken links, pipes and
        // devices do not.
        struct stat st;
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            companions.push_back(full);
    }
    return companions;
}

namespace {

// The parts of a path between its separators ('/' or '\\'), empty ones left out.
std::vector<std::string_view> pathParts(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The last `count` parts of a path on disk, joined with '/'; empty when it has fewer.
std::string lastParts(std::string_view path, size_t count)
{
    std::vector<std::string_view> parts = pathParts(path);
    if (count == 0 || parts.size() < count)
        return {};
    std::string out;
    for (size_t i = parts.size() - count; i < parts.size(); ++i)
        out += (out.empty() ? "" : "/") + std::string(parts[i]);
    return out;
}

} // namespace

std::string SpellingOnDisk(const std::vector<std::string>& homes, std::string_view baseDir,
                           const std::string& gameDir, const std::string& map)
{
    bool demo = IsDemoFileName(map);
    std::string subFolder = demo ? "/demos/" : "/maps/";
    std::string extension = demo ? "" : ".bsp";
    const size_t mapParts = pathParts(map + extension).size();
    std::vector<std::string> roots = homes;
    roots.emplace_back();
    for (const std::string& folder : {gameDir, EngineSpelling(baseDir)}) {
        if (folder.empty())
            continue;
        for (const std::string& root : roots) {
            std::string found =
                platform::findInFolderVariants(root, folder + subFolder + map + extension);
            std::string name = lastParts(found, mapParts);
            if (name.empty())
                continue;
            return demo ? name : name.substr(0, name.size() - extension.size());
        }
    }
    return map;
}
