#include "launch/engine_programs.h"

#include "platform/paths.h"

#include <cstdlib>

namespace {

struct ProgramPair {
    std::string_view client;
    std::string_view server;         // the packaged server program
    std::string_view suffixedServer; // the stem the engine's own builds use with a suffix
};

constexpr ProgramPair kPairs[] = {
    {"ioquake3", "ioq3ded", "ioq3ded"},
    {"openarena", "openarena-server", "oa_ded"},
};

std::string_view fileName(std::string_view path)
{
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string inFolder(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path.append(name);
}

// The pair of a client's file name, and the suffix after the client's name ("" or ".x86_64").
const ProgramPair* pairOf(std::string_view name, std::string_view& suffix)
{
    for (const ProgramPair& pair : kPairs) {
        if (name == pair.client) {
            suffix = {};
            return &pair;
        }
        if (name.size() > pair.client.size() + 1 && name.starts_with(pair.client) &&
            name[pair.client.size()] == '.') {
            suffix = name.substr(pair.client.size());
            return &pair;
        }
    }
    return nullptr;
}

bool isInside(const std::string& path, const std::string& folder)
{
    std::string prefix = folder;
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    if (prefix != "/")
        prefix += '/';
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::string ServerProgramName(std::string_view clientFileName)
{
    std::string_view suffix;
    const ProgramPair* pair = pairOf(clientFileName, suffix);
    if (!pair)
        return {};
    if (suffix.empty())
        return std::string(pair->server);
    return std::string(pair->suffixedServer) + std::string(suffix);
}

std::string FindServerProgram(const std::string& client,
                              const std::vector<std::string>& searchFolders)
{
    std::string_view suffix;
    const ProgramPair* pair = pairOf(fileName(client), suffix);
    if (!pair)
        return {};
    const std::string own = folderOf(client);
    std::vector<std::string> candidates{inFolder(own, ServerProgramName(fileName(client)))};
    candidates.push_back(inFolder(own, pair->server));
    for (const std::string& folder : searchFolders)
        if (!folder.empty() && folder.front() == '/')
            candidates.push_back(inFolder(folder, pair->server));
    for (const std::string& candidate : candidates)
        if (platform::isExecutableFile(candidate))
            return candidate;
    return {};
}

std::vector<std::string> SystemProgramFolders()
{
    const char* path = std::getenv("PATH");
    std::vector<std::string> folders = platform::absoluteFolders(path ? path : "");
    folders.emplace_back("/usr/games");
    folders.emplace_back("/usr/lib/ioquake3");
    return folders;
}

bool ProgramReadsGameFolder(const std::string& program, const std::string& gameFolder)
{
    if (isInside(program, gameFolder))
        return true;
    std::string_view name = fileName(program);
    if (name != "openarena" && name != "openarena-server")
        return false;
    std::string folder = platform::canonicalPath(gameFolder);
    return !folder.empty() &&
           folder == platform::canonicalPath(std::string(kPackagedOpenArenaData));
}
