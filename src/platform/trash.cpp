#include "platform/trash.h"

#include "platform/file_io.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The path as a trash info file holds it: percent-encoded except the unreserved characters and '/'.
std::string encodedPath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

bool sameFileSystem(const std::string& a, const std::string& b)
{
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev;
}

} // namespace

std::string HomeTrashFor(const std::string& path, const char* xdgDataHome, const char* home)
{
    std::string data =
        xdgBaseFolder(xdgDataHome, home && home[0] == '/' ? home : nullptr, ".local/share");
    if (data.empty())
        return {};
    std::string trash = data + "/Trash";
    // The trash may not exist yet: its nearest existing folder decides the file system.
    std::string probe = trash;
    while (!pathExists(probe) && probe != "/")
        probe = folderOf(probe);
    return sameFileSystem(folderOf(path), probe) ? trash : std::string();
}

bool MoveToTrash(int folderFd, const std::string& name, const std::string& absolutePath,
                 const std::string& trash)
{
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    if (!makeDirectories(files) || !makeDirectories(info))
        return false;
    ::chmod(trash.c_str(), 0700);
    std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", std::localtime(&now));
    const std::string content =
        "[Trash Info]\nPath=" + encodedPath(absolutePath) + "\nDeletionDate=" + date + "\n";
    for (int n = 1; n < 1000; ++n) {
        std::string entry = n == 1 ? name : name + "." + std::to_string(n);
        std::string infoFile = info + "/" + entry + ".trashinfo";
        if (pathExists(files + "/" + entry) || !createNewFile(infoFile, content))
            continue; // taken: the next name
        bool moved =
            ::renameat(folderFd, name.c_str(), AT_FDCWD, (files + "/" + entry).c_str()) == 0;
        forgetListings();
        if (moved)
            return true;
        ::unlink(infoFile.c_str());
        return false;
    }
    return false;
}

} // namespace platform
