#include "platform/file_io.h"

#include "platform/paths.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <sys/file.h>
#include <thread>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Where the bytes of `path` really live: a link is followed to its final target, even when
// that target does not exist yet.
std::string writeTarget(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        std::string link(PATH_MAX, '\0');
        ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length <= 0)
            return target;
        link.resize(size_t(length));
        if (link[0] == '/')
            target = link;
        else
            target = target.substr(0, target.find_last_of('/') + 1) + link;
    }
    return target;
}

} // namespace

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int FileDescriptor::release() { return std::exchange(m_fd, -1); }

FileDescriptor openRegularFile(std::string_view path, size_t maxSize, std::string* error)
{
    auto fail = [error](const char* why) {
        if (error)
            *error = why;
        return FileDescriptor();
    };
    FileDescriptor fd(openResolved(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return fail("cannot be opened");
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return fail("cannot be read");
    if (!S_ISREG(st.st_mode))
        return fail("is not a regular file");
    if (uint64_t(st.st_size) > maxSize)
        return fail("is too large");
    return fd;
}

std::optional<std::string> readWhole(int fd, size_t maxSize)
{
    std::string content;
    char chunk[65536];
    for (off_t offset = 0;;) {
        ssize_t got = ::pread(fd, chunk, sizeof chunk, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return content;
        if (content.size() + size_t(got) > maxSize)
            return std::nullopt;
        content.append(chunk, size_t(got));
        offset += got;
    }
}

std::optional<std::string> readFile(std::string_view path)
{
    FileDescriptor fd(openResolved(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    std::string content;
    if (S_ISREG(st.st_mode))
        content.reserve(size_t(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        content.append(chunk, size_t(got));
    }
    return content;
}

namespace {

// Writes the content beside `target` and renames it over `target`, whatever `target` is.
bool writeAndRename(const std::string& target, std::string_view content, int requestedMode, bool keepOldMode)
{
    size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";

    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;

    struct stat old;
    mode_t mode;
    if (requestedMode >= 0) {
        mode = mode_t(requestedMode);
    } else if (keepOldMode && ::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), content) &&
              ::fsync(fd.get()) == 0 && ::close(fd.release()) == 0 &&
              ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace

bool replaceFile(std::string_view path, std::string_view content, int requestedMode)
{
    std::string target = resolvePath(path);
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return writeAndRename(target, content, requestedMode, false);
        if (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return false;
    }
    return writeAndRename(target, content, requestedMode, true);
}

bool replaceFileThroughLink(std::string_view path, std::string_view content, int requestedMode)
{
    return writeAndRename(writeTarget(resolvePath(path)), content, requestedMode, true);
}

FileLock FileLock::acquire(const std::string& lockFile, int timeoutMs)
{
    FileLock lock;
    lock.m_fd = FileDescriptor(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!lock.m_fd.valid())
        return lock;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (::flock(lock.m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            lock.m_result = Result::TimedOut;
            lock.m_fd = FileDescriptor();
            return lock;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    lock.m_result = Result::Held;
    return lock;
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(size_t(written));
    }
    return true;
}

} // namespace platform
