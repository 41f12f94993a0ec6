#include "platform/file_io.h"

#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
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

int FileDescriptor::release()
{
    return std::exchange(m_fd, -1);
}

bool FileDescriptor::close()
{
    return m_fd >= 0 && ::close(release()) == 0;
}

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

namespace {

std::optional<std::string> readOpened(FileDescriptor fd)
{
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

} // namespace

std::optional<std::string> readFile(std::string_view path)
{
    return readOpened(FileDescriptor(openResolved(path, O_RDONLY | O_CLOEXEC)));
}

std::optional<std::string> readFileAsIs(std::string_view path)
{
    return readOpened(FileDescriptor(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC)));
}

namespace {

// Dropping the kept folder listings on the way out of anything that changes a folder (see
// ListingScope), whichever way it returns.
struct ForgetListingsOnExit {
    ForgetListingsOnExit() = default;
    ForgetListingsOnExit(const ForgetListingsOnExit&) = delete;
    ForgetListingsOnExit& operator=(const ForgetListingsOnExit&) = delete;
    ~ForgetListingsOnExit() { forgetListings(); }
};

// Writes the content beside `target` and renames it over `target`, whatever `target` is.
bool writeAndRename(const std::string& target, std::string_view content, int requestedMode,
                    bool keepOldMode, Flush flush = Flush::ToDisk)
{
    ForgetListingsOnExit changesFolder;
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
              (flush == Flush::CacheOnly || ::fsync(fd.get()) == 0) && ::close(fd.release()) == 0 &&
              ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

// Whether `target` is already the file a write would leave: a regular file of this process's
// user under that one name, with the content and the mode asked for. Renaming a new file over it
// would make ext4 start writing it out at once, the slowest step of a launch.
bool holdsAlready(const std::string& target, std::string_view content, int requestedMode)
{
    FileDescriptor fd(
        ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_uid != ::geteuid() || uint64_t(st.st_size) != content.size() ||
        (requestedMode >= 0 && (st.st_mode & 07777) != mode_t(requestedMode)))
        return false;
    std::optional<std::string> held = readWhole(fd.get(), content.size());
    return held && *held == content;
}

} // namespace

bool replaceFile(std::string_view path, std::string_view content, int requestedMode, Flush flush)
{
    std::string target = resolvePath(path);
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return writeAndRename(target, content, requestedMode, false, flush);
        if (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return false;
        // A file written before each use (CacheOnly) is most often written as it already is.
        if (flush == Flush::CacheOnly && holdsAlready(target, content, requestedMode))
            return true;
    }
    return writeAndRename(target, content, requestedMode, true, flush);
}

bool replaceFileThroughLink(std::string_view path, std::string_view content, int requestedMode)
{
    return writeAndRename(writeTarget(resolvePath(path)), content, requestedMode, true);
}

FileLock FileLock::acquire(const std::string& lockFile, int timeoutMs)
{
    ForgetListingsOnExit changesFolder;
    FileLock lock;
    lock.m_fd = FileDescriptor(
        ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!lock.m_fd.valid())
        return lock;
    int taken;
    do
        taken = ::flock(lock.m_fd.get(), LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    if (taken == 0) {
        lock.m_result = Result::Held;
        return lock;
    }
    if (errno != EWOULDBLOCK)
        return FileLock{FileDescriptor(), Result::TimedOut};

    // The wait sits in flock itself rather than looking again every few milliseconds: a
    // launcher writing many settings in a row frees the lock only for moments between writes,
    // and a waiter that polls can miss every one of them until its time runs out. flock has no
    // timeout, so it waits on a thread of its own; at the deadline the caller gives up, and the
    // thread frees the lock as soon as it gets it.
    struct Wait {
        std::mutex mutex;
        std::condition_variable changed;
        bool finished = false;
        bool held = false;
        bool abandoned = false;
    };
    auto wait = std::make_shared<Wait>();
    int fd = lock.m_fd.release();
    std::thread([wait, fd] {
        int result;
        do
            result = ::flock(fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
        std::lock_guard<std::mutex> guard(wait->mutex);
        if (wait->abandoned) {
            ::close(fd);
            return;
        }
        wait->finished = true;
        wait->held = result == 0;
        wait->changed.notify_one();
    }).detach();

    std::unique_lock<std::mutex> guard(wait->mutex);
    bool finished = wait->changed.wait_for(guard, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                           [&] { return wait->finished; });
    if (!finished) {
        wait->abandoned = true;
        return FileLock{FileDescriptor(), Result::TimedOut};
    }
    if (!wait->held) {
        ::close(fd);
        return FileLock{FileDescriptor(), Result::TimedOut};
    }
    return FileLock{FileDescriptor(fd), Result::Held};
}

// Moves `from` to `to` unless `to` exists. RENAME_NOREPLACE makes the check and the move one
// step. File systems without the flag get a hard link, which fails as well when the target
// exists, and the old name is then dropped. Only where neither is available (FAT and some
// network file systems refuse hard links) is the target checked first and then renamed: a file
// that appears in that short window between the check and the rename would be replaced.
MoveResult moveNoReplace(const std::string& from, const std::string& to)
{
    ForgetListingsOnExit changesFolder;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return MoveResult::Moved;
    if (errno == EEXIST)
        return MoveResult::TargetExists;
    if (errno != EINVAL && errno != ENOSYS)
        return MoveResult::Refused;

    // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself, as rename would move it.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
        if (::unlink(from.c_str()) == 0)
            return MoveResult::Moved;
        ::unlink(to.c_str()); // keep the file under its old name only
        return MoveResult::Refused;
    }
    if (errno == EEXIST)
        return MoveResult::TargetExists;
    // EPERM also covers a folder, which cannot be hard-linked anywhere.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return MoveResult::Refused;

    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return MoveResult::TargetExists;
    if (errno != ENOENT)
        return MoveResult::Refused;
    return ::rename(from.c_str(), to.c_str()) == 0 ? MoveResult::Moved : MoveResult::Refused;
}

bool createNewFile(std::string_view path, std::string_view content)
{
    ForgetListingsOnExit changesFolder;
    // The name as it is on disk when a file of that name exists in another case, so that one
    // counts as there too.
    std::string target = resolvePath(path);
    struct stat st;
    if (target.empty() || ::lstat(target.c_str(), &st) == 0)
        return false;
    // Written in full aside first and then moved to its name without replacing anything, so
    // the file never shows half written.
    size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string temporary = folder + "." + target.substr(slash + 1) + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return false;
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool written = ::fchmod(fd.get(), 0666 & ~mask) == 0 && writeAll(fd.get(), content) &&
                   ::fsync(fd.get()) == 0;
    written = fd.close() && written;
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    MoveResult moved = moveNoReplace(temporary, target);
    if (moved == MoveResult::Moved)
        return true;
    ::unlink(temporary.c_str());
    if (moved == MoveResult::TargetExists)
        return false;
    // Neither a no-replace rename nor a hard link here (some FUSE and Windows file systems):
    // the file itself, created exclusively.
    FileDescriptor direct(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!direct.valid())
        return false;
    bool ok = writeAll(direct.get(), content) && ::fsync(direct.get()) == 0;
    ok = direct.close() && ok;
    if (!ok)
        ::unlink(target.c_str());
    return ok;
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
