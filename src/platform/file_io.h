#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// An open file descriptor, closed with its owner.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    // Closes now, telling whether the close went well (it can report a failed write).
    bool close();

private:
    int m_fd;
};

// Opens a file for reading only when it is a regular file of at most `maxSize` bytes: a FIFO
// is opened without blocking and refused, a device (a link to /dev/zero) is refused before it
// is read. `error` says why not, in a few words.
FileDescriptor openRegularFile(std::string_view path, size_t maxSize, std::string* error = nullptr);
// All bytes of an open file from its start (pread: the file position does not matter), at most
// `maxSize`; nothing when it cannot be read or is larger.
std::optional<std::string> readWhole(int fd, size_t maxSize);

// The whole content of a file, or nothing when it cannot be read (missing, a folder, no rights).
std::optional<std::string> readFile(std::string_view path);
// The same for a path as it is on disk already (resolvePath's result): opened as given, so a
// missing file is not looked for again in other spellings.
std::optional<std::string> readFileAsIs(std::string_view path);

// Replaces a file's content so that it is either all old or all new. Writing in place would
// leave half a file behind after a crash or on a full disk; instead the new content goes to a
// temporary file in the same folder, is flushed to disk and renamed over the old one. The old
// file's permissions are kept; with a `mode` (a file that may hold a password: 0600) the new
// file gets that mode. False when the old content is still in place.
//
// This is for files written into folders that come from outside (the game's and the engine's
// folders, exports): a symbolic link there is replaced by the new file itself, never written
// through (an unpacked mod could point it at any file of the player's), and an existing file
// that the player could not open for writing, or that is no regular file, is left alone.
//
// The content reaches the disk before the rename (ToDisk), so that a crash of the system leaves
// the old or the new file and never an empty one. A file written again before each use and
// read at once, such as a script the game runs when it starts, needs that no more: the game
// reads it from the system's cache, and after a crash the next launch writes it anew (CacheOnly).
// Such a file that already holds the content, in the mode asked for, as the only name of a file
// of this user, is left as it is.
enum class Flush { ToDisk, CacheOnly };
bool replaceFile(std::string_view path, std::string_view content, int mode = -1,
                 Flush flush = Flush::ToDisk);

// The same for the launcher's own files (its settings folder, its desktop files): a file that
// is a symbolic link stays one, and the write goes through to the link's target.
bool replaceFileThroughLink(std::string_view path, std::string_view content, int mode = -1);

// An advisory lock (flock) on a lock file, held while the object lives. Two launchers that
// change the same settings file read, change and write it one after the other this way.
class FileLock {
public:
    enum class Result { Held, NoLockFile, TimedOut };
    // Waits at most `timeoutMs` for the lock. NoLockFile when the lock file cannot be made (a
    // folder that does not exist or cannot be written): there is nothing to share a lock with.
    static FileLock acquire(const std::string& lockFile, int timeoutMs);
    Result result() const { return m_result; }

private:
    FileLock() = default;
    FileLock(FileDescriptor fd, Result result) : m_fd(std::move(fd)), m_result(result) {}
    FileDescriptor m_fd;
    Result m_result = Result::NoLockFile;
};

// Moves `from` to `to` unless `to` exists, without a moment in which `to` could be replaced.
enum class MoveResult { Moved, TargetExists, Refused };
MoveResult moveNoReplace(const std::string& from, const std::string& to);

// Creates the file with the content only when nothing of that name (in any case) exists: written
// whole aside and moved to its name without replacing anything. False when something is there
// or the file cannot be written.
bool createNewFile(std::string_view path, std::string_view content);

// Writes all of `data` to an open file, going on after interrupted or partial writes.
bool writeAll(int fd, std::string_view data);

} // namespace platform
