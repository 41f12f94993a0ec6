#include "launch/installed_engines.h"

#include "platform/ascii.h"
#include "platform/paths.h"

#include <cstdlib>

namespace {

struct EngineProgram {
    std::string_view name;
    std::string_view dataKind; // the key of its data folder
    std::string_view baseFolder;
};

constexpr EngineProgram kEnginePrograms[] = {
    {"ioquake3", "quake3", "baseq3"},
    {"ioq3ded", "quake3", "baseq3"},
    {"openarena", "openarena", "baseoa"},
    {"openarena-server", "openarena", "baseoa"},
};

// Only absolute folders: a program found through "." or a relative entry would change meaning
// with the current directory, which the launcher moves to the game folder.
std::vector<std::string> searchFolders(std::string_view pathVariable,
                                       const std::vector<std::string>& extraFolders)
{
    std::vector<std::string> folders = platform::absoluteFolders(pathVariable);
    for (const std::string& folder : extraFolders)
        if (!folder.empty() && folder.front() == '/')
            folders.push_back(folder);
    return folders;
}

std::string inFolder(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    return path.append(name);
}

bool holdsBaseFolder(const std::string& dataFolder, std::string_view baseFolder)
{
    for (const platform::DirEntry& entry : platform::listDirectory(dataFolder))
        if (platform::equalsNoCase(entry.name, baseFolder) &&
            platform::isDirectory(inFolder(dataFolder, entry.name)))
            return true;
    return false;
}

} // namespace

std::vector<InstalledEngine>
FindInstalledEngines(std::string_view pathVariable, const std::vector<std::string>& extraFolders,
                     const std::vector<std::pair<std::string, std::string>>& dataFolders)
{
    const std::vector<std::string> folders = searchFolders(pathVariable, extraFolders);
    std::vector<InstalledEngine> engines;
    for (const EngineProgram& engine : kEnginePrograms) {
        std::string program;
        for (const std::string& folder : folders) {
            std::string candidate = inFolder(folder, engine.name);
            // Links are followed: packages often install the program as a link into /usr/lib.
            if (platform::isExecutableFile(candidate)) {
                program = std::move(candidate);
                break;
            }
        }
        if (program.empty())
            continue;
        for (const auto& [kind, dataFolder] : dataFolders) {
            if (kind == engine.dataKind && holdsBaseFolder(dataFolder, engine.baseFolder)) {
                engines.push_back({program, dataFolder, std::string(engine.name)});
                break;
            }
        }
    }
    return engines;
}

std::vector<InstalledEngine> FindSystemEngines()
{
    const char* path = std::getenv("PATH");
    return FindInstalledEngines(
        path ? path : "", {"/usr/games", "/usr/lib/ioquake3"},
        {{"quake3", "/usr/share/games/quake3"}, {"openarena", "/usr/share/games/openarena"}});
}
