#include "launch/game_install.h"

#include "platform/ascii.h"
#include "platform/paths.h"

namespace {

constexpr std::string_view kBaseFolders[] = {"baseq3", "demoq3", "baseoa"};

std::string withoutTrailingSlashes(std::string_view folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    return std::string(folder);
}

std::string inFolder(std::string_view folder, std::string_view name)
{
    std::string path = withoutTrailingSlashes(folder);
    if (path.empty())
        return std::string(name);
    if (path != "/")
        path += '/';
    return path.append(name);
}

} // namespace

std::string BaseFolderOf(std::string_view folder)
{
    for (std::string_view name : kBaseFolders)
        if (platform::isDirectory(inFolder(folder, name)))
            return platform::upperCopy(name);
    return {};
}

std::string ProgramPath(std::string_view program, std::string_view gameFolder)
{
    if (!program.empty() && program.front() == '/')
        return std::string(program);
    return inFolder(gameFolder, program);
}

std::string ProgramOption(const std::string& chosen, std::string_view gameFolder)
{
    std::string folder = withoutTrailingSlashes(gameFolder);
    size_t slash = chosen.rfind('/');
    if (folder.empty() || slash == std::string::npos || chosen.substr(0, slash) != folder)
        return chosen;
    return chosen.substr(slash + 1);
}

std::string ProgramProblem(std::string_view what, std::string_view path)
{
    std::string resolved = platform::resolvePath(path);
    if (platform::isExecutableFile(resolved))
        return {};
    std::string named = "The " + std::string(what) + " " + std::string(path);
    return named + (platform::pathExists(resolved) ? " cannot be run." : " does not exist.");
}
