#include "platform/paths.h"

#include "platform/ascii.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string withSlashes(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool lexists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The case-insensitive match for one segment inside a folder, or empty when there is none.
std::string findNoCase(const std::string& folder, std::string_view segment)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (equalsNoCase(name, segment) && (best.empty() || name < best))
            best = name;
    }
    ::closedir(dir);
    return best;
}

} // namespace

std::string resolvePath(std::string_view path)
{
    std::string slashed = withSlashes(path);
    if (slashed.empty() || lexists(slashed))
        return slashed;

    std::string out;
    size_t pos = 0;
    if (slashed[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool missing = false;
    while (pos <= slashed.size()) {
        size_t end = slashed.find('/', pos);
        if (end == std::string::npos)
            end = slashed.size();
        std::string_view segment = std::string_view(slashed).substr(pos, end - pos);
        std::string folder = out;
        if (!missing && !segment.empty() && segment != "." && segment != "..") {
            if (!lexists(out + std::string(segment))) {
                std::string match = findNoCase(folder, segment);
                if (match.empty())
                    missing = true;
                else
                    segment = {};
                out += match;
            }
        }
        out += segment;
        if (end < slashed.size())
            out += '/';
        pos = end + 1;
    }
    return out;
}

int openResolved(std::string_view path, int flags)
{
    std::string slashed = withSlashes(path);
    int fd = ::open(slashed.c_str(), flags);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        fd = ::open(resolvePath(slashed).c_str(), flags);
    return fd;
}

std::string displayPath(std::string_view path) { return withSlashes(path); }

bool pathExists(std::string_view path)
{
    struct stat st;
    return ::stat(resolvePath(path).c_str(), &st) == 0;
}

bool isDirectory(std::string_view path)
{
    struct stat st;
    return ::stat(resolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<DirEntry> listDirectory(std::string_view folder)
{
    std::vector<DirEntry> entries;
    std::string resolved = resolvePath(folder);
    if (resolved.empty())
        resolved = ".";
    DIR* dir = ::opendir(resolved.c_str());
    if (!dir)
        return entries;
    if (resolved.back() != '/')
        resolved += '/';
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::stat((resolved + std::string(name)).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({std::string(name), isDir});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

bool makeDirectories(std::string_view folder)
{
    std::string path = resolvePath(folder);
    if (path.empty())
        return false;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos < path.size() && path[pos] != '/')
            continue;
        std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return isDirectory(path);
}

std::string currentDirectory()
{
    std::string buffer(4096, '\0');
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

bool changeDirectory(std::string_view folder)
{
    std::string path = resolvePath(folder);
    return !path.empty() && ::chdir(path.c_str()) == 0;
}

std::string absolutePathOnDisk(std::string_view path)
{
    std::string resolved = resolvePath(path);
    if (!resolved.empty() && resolved.front() == '/')
        return resolved;
    return currentDirectory() + (resolved.empty() || resolved == "." ? "" : "/" + resolved);
}

std::string xdgBaseFolder(const char* value, const char* home, std::string_view fallback)
{
    if (value && value[0] == '/')
        return value;
    return home ? std::string(home) + "/" + std::string(fallback) : std::string();
}

bool isExecutableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string settingsDirectoryFor(const char* xdgConfigHome, const char* home)
{
    return xdgBaseFolder(xdgConfigHome, home ? home : "", ".config") + "/Kroveth";
}

std::string settingsDirectory()
{
    return settingsDirectoryFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string executablePath()
{
    std::string buffer(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    return length > 0 && size_t(length) < buffer.size() ? buffer.substr(0, size_t(length)) : std::string();
}

std::string executableBaseName()
{
    std::string name = executablePath();
    if (name.empty())
        name = "kroveth";
    name = name.substr(name.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

} // namespace platform
