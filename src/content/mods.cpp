#include "content/mods.h"

#include "content/path_helpers.h"
#include "platform/ascii.h"
#include "platform/paths.h"

namespace {

// The plug-in folder sits beside the mods but is none of them.
constexpr std::string_view kPluginFolder = "KROPLUGIN";

// Whether the folder holds what makes it a mod for the game: an archive, a game library (a
// Windows ".dll" or a Linux ".so": qagamex86_64.so, cgamei386.so) or a "vm" entry (the compiled
// game code), each looked for the way the engine would find it.
bool isModFolder(const std::string& folder)
{
    std::vector<platform::DirEntry> entries = platform::listDirectory(folder);
    for (const platform::DirEntry& entry : entries)
        if (!entry.isDirectory && platform::matchesPattern(entry.name, "*.pk3"))
            return true;
    for (const platform::DirEntry& entry : entries)
        if (!entry.isDirectory && (platform::matchesPattern(entry.name, "*game*.dll") ||
                                   platform::matchesPattern(entry.name, "*game*.so")))
            return true;
    for (const platform::DirEntry& entry : entries)
        if (platform::equalsNoCase(entry.name, "vm"))
            return true;
    return false;
}

} // namespace

std::vector<std::string> FindMods(std::string_view baseDir)
{
    return FindModsIn(".", baseDir);
}

std::vector<std::string> FindModsIn(std::string_view root, std::string_view baseDir)
{
    std::string base = platform::upperCopy(baseDir);
    std::vector<std::string> mods;
    for (const platform::DirEntry& entry : platform::listDirectory(root)) {
        if (!entry.isDirectory)
            continue;
        std::string upper = platform::upperCopy(entry.name);
        if (upper == base || upper == kPluginFolder)
            continue;
        if (isModFolder(std::string(root) + "/" + entry.name))
            mods.push_back(entry.name);
    }
    return mods;
}

std::vector<std::string> FindModsInAll(const std::vector<std::string>& roots,
                                       std::string_view baseDir)
{
    FolderNames mods;
    for (const std::string& root : roots)
        mods.Add(FindModsIn(root, baseDir));
    return mods.Take();
}
