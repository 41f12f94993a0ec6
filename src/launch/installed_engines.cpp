#include "launch/installed_engines.h"

#include "content/game_layout.h"
#include "platform/ascii.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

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

namespace {

struct SandboxedGame {
    std::string_view flatpakApp;
    std::string_view snap;
    std::string_view dataKind;
    std::string_view baseFolder;
};

constexpr SandboxedGame kSandboxedGames[] = {
    {kIoquake3FlatpakApp, "ioquake3", "quake3", "baseq3"},
    {kOpenArenaFlatpakApp, "openarena", "openarena", "baseoa"},
};

bool isInsideFolder(const std::string& path, std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return path == folder ||
           (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The engine's home folders in its sandbox, then `more`: the first that holds the base folder.
std::string firstDataFolder(const SandboxedProgram& program, const SandboxedGame& game,
                            const char* home, const std::vector<std::string>& more)
{
    SandboxHomes homes = SandboxHomesOf(program, home);
    std::vector<std::string> candidates =
        HomeFolders("", game.baseFolder, homes.home.c_str(),
                    homes.xdgDataHome.empty() ? nullptr : homes.xdgDataHome.c_str(),
                    homes.xdgConfigHome.empty() ? nullptr : homes.xdgConfigHome.c_str());
    candidates.insert(candidates.end(), more.begin(), more.end());
    for (const std::string& folder : candidates)
        if (holdsBaseFolder(folder, game.baseFolder))
            return folder;
    return {};
}

} // namespace

SandboxedProgram SandboxOf(std::string_view program)
{
    constexpr std::string_view kSnapBin = "/snap/bin/";
    if (program.starts_with(kSnapBin) && program.size() > kSnapBin.size() &&
        program.find('/', kSnapBin.size()) == std::string_view::npos)
        return {SandboxKind::Snap, std::string(program.substr(kSnapBin.size())), {}};
    constexpr std::string_view kExports = "/flatpak/exports/bin/";
    size_t at = program.rfind(kExports);
    if (at == std::string_view::npos)
        return {};
    std::string_view appId = program.substr(at + kExports.size());
    // An app id has at least three parts ("org.ioquake3.ioquake3").
    if (appId.empty() || appId.find('/') != std::string_view::npos ||
        std::count(appId.begin(), appId.end(), '.') < 2)
        return {};
    return {SandboxKind::Flatpak, std::string(appId),
            std::string(program.substr(0, at + std::string_view("/flatpak").size()))};
}

SandboxHomes SandboxHomesOf(const SandboxedProgram& program, const char* home)
{
    if (!home || home[0] != '/' || program.kind == SandboxKind::None)
        return {};
    std::string base = withoutTrailingSlashes(home);
    if (program.kind == SandboxKind::Snap)
        return {base + "/snap/" + program.appId + "/current", {}, {}};
    std::string app = base + "/.var/app/" + program.appId;
    return {app, app + "/data", app + "/config"};
}

bool InsideSandboxFolders(const SandboxedProgram& program, const std::string& folder,
                          const char* home)
{
    if (program.kind != SandboxKind::Flatpak)
        return true;
    std::string path = platform::canonicalPath(folder);
    if (path.empty())
        path = folder;
    SandboxHomes homes = SandboxHomesOf(program, home);
    if (!homes.home.empty() && isInsideFolder(path, homes.home))
        return true;
    return isInsideFolder(path, program.installation + "/app/" + program.appId);
}

std::string PathInSandbox(const SandboxedProgram& program, const std::string& hostPath)
{
    if (program.kind != SandboxKind::Flatpak)
        return hostPath;
    std::string files = program.installation + "/app/" + program.appId + "/current/active/files";
    if (!isInsideFolder(hostPath, files))
        return hostPath;
    return "/app" + hostPath.substr(files.size());
}

std::vector<InstalledEngine> FindFlatpakEngines(const std::vector<std::string>& installations,
                                                const char* home)
{
    std::vector<InstalledEngine> engines;
    for (const SandboxedGame& game : kSandboxedGames) {
        for (const std::string& installation : installations) {
            if (installation.empty() || installation.front() != '/')
                continue;
            const std::string root = withoutTrailingSlashes(installation);
            const std::string id(game.flatpakApp);
            if (!platform::pathExists(root + "/exports/share/applications/" + id + ".desktop"))
                continue;
            const std::string program = root + "/exports/bin/" + id;
            SandboxedProgram sandboxed = SandboxOf(program);
            if (sandboxed.kind != SandboxKind::Flatpak)
                continue;
            const std::string files = root + "/app/" + id + "/current/active/files";
            std::string data =
                firstDataFolder(sandboxed, game, home,
                                {files + "/share/games/" + std::string(game.dataKind),
                                 files + "/share/" + std::string(game.dataKind)});
            if (data.empty())
                continue;
            engines.push_back({program, data, id});
            break;
        }
    }
    return engines;
}

std::vector<InstalledEngine>
FindSnapEngines(const std::string& snapBin, const char* home,
                const std::vector<std::pair<std::string, std::string>>& dataFolders)
{
    std::vector<InstalledEngine> engines;
    for (const SandboxedGame& game : kSandboxedGames) {
        const std::string program = inFolder(snapBin, game.snap);
        if (!platform::isExecutableFile(program))
            continue;
        std::vector<std::string> more;
        for (const auto& [kind, folder] : dataFolders)
            if (kind == game.dataKind)
                more.push_back(folder);
        // Named by the snap, wherever the test or the system keeps its commands.
        SandboxedProgram snap{SandboxKind::Snap, std::string(game.snap), {}};
        std::string data = firstDataFolder(snap, game, home, more);
        if (!data.empty())
            engines.push_back({program, data, std::string(game.snap)});
    }
    return engines;
}

bool RunsInsideFlatpak(const std::string& infoFile)
{
    // Flatpak puts the file at that one path: no other spelling of it is looked for.
    struct stat st;
    return ::stat(infoFile.c_str(), &st) == 0;
}

std::vector<InstalledEngine> FindSystemEngines()
{
    const char* path = std::getenv("PATH");
    const std::vector<std::pair<std::string, std::string>> data = {
        {"quake3", "/usr/share/games/quake3"}, {"openarena", "/usr/share/games/openarena"}};
    std::vector<InstalledEngine> engines =
        FindInstalledEngines(path ? path : "", {"/usr/games", "/usr/lib/ioquake3"}, data);
    const char* home = std::getenv("HOME");
    std::string userData =
        platform::xdgBaseFolder(std::getenv("XDG_DATA_HOME"), home, ".local/share");
    std::vector<std::string> installations{"/var/lib/flatpak"};
    if (!userData.empty())
        installations.push_back(userData + "/flatpak");
    for (InstalledEngine& engine : FindFlatpakEngines(installations, home))
        engines.push_back(std::move(engine));
    for (InstalledEngine& engine : FindSnapEngines("/snap/bin", home, data))
        engines.push_back(std::move(engine));
    return engines;
}
