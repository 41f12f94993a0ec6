#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform {

std::vector<CommandLineArgument> splitCommandLine(std::string_view commandLine)
{
    // The C runtime sees a C string: the text ends at a NUL.
    commandLine = commandLine.substr(0, commandLine.find('\0'));
    const size_t end = commandLine.size();
    auto at = [&](size_t i) { return i < end ? commandLine[i] : '\0'; };
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };

    std::vector<CommandLineArgument> arguments;
    size_t i = 0;
    for (;;) {
        while (isBlank(at(i)))
            ++i;
        if (i >= end)
            break;

        CommandLineArgument argument;
        bool inQuotes = false;
        for (;;) {
            size_t backslashes = 0;
            while (at(i) == '\\') {
                ++backslashes;
                ++i;
            }
            bool copy = true;
            if (at(i) == '"') {
                if (backslashes % 2 == 0) {
                    if (inQuotes && at(i + 1) == '"') {
                        ++i; // "" inside quotes: one literal quote, still quoted
                    } else {
                        copy = false;
                        inQuotes = !inQuotes;
                        argument.quoted = true;
                    }
                }
                backslashes /= 2;
            }
            argument.text.append(backslashes, '\\');
            if (i >= end || (!inQuotes && isBlank(at(i))))
                break;
            if (copy)
                argument.text += at(i);
            ++i;
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

namespace {

// strerror_r comes in two flavours: GNU returns the text, XSI fills the buffer.
[[maybe_unused]] const char* errorText(int result, const char* buffer)
{
    return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* errorText(const char* result, const char*)
{
    return result;
}

std::string describeError(int error)
{
    char buffer[256] = "";
    return errorText(::strerror_r(error, buffer, sizeof buffer), buffer);
}

std::vector<char*> argumentVector(const ProcessSpec& spec)
{
    std::vector<char*> argv;
    argv.reserve(spec.arguments.size() + 2);
    argv.push_back(const_cast<char*>(spec.program.c_str()));
    for (const std::string& argument : spec.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The attributes every program started here gets: the signal state a freshly started program
// expects, whatever the launcher set for itself (exec keeps ignored signals ignored and blocked
// signals blocked; the launcher's SIGTERM and SIGHUP handlers become the defaults), and with
// `ownSession` a session of its own.
class SpawnAttributes {
public:
    explicit SpawnAttributes(bool ownSession)
    {
        posix_spawnattr_init(&m_attributes);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (ownSession)
            flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&m_attributes, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// Why a working folder cannot be entered (0 when it can): asked only once a start has failed,
// to tell the folder's fault from the program's, since both come back as one error number.
int folderError(const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return ::access(folder.c_str(), X_OK) == 0 ? 0 : errno;
}

// Collects a detached program once it ends, so that it never lingers as a zombie while the
// launcher lives on; the thread only waits, and it ends with the program or with the launcher.
void reapWhenEnded(pid_t child)
{
    try {
        std::thread([child] {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the program stays the launcher's child until the launcher ends,
        // when init adopts and reaps it.
    }
}

} // namespace

// One posix_spawn, which in glibc is a clone(CLONE_VM | CLONE_VFORK): the launcher is not
// copied, and the call returns only once the child has either become the program or failed to,
// with the failure's error number as its result. So a program that cannot be run is reported
// before anyone is told it started.
//
// The program is always the launcher's own child (there is no intermediate process any more).
// Kept (keepAsChild), the caller reaps it with reapIfEnded. Not kept, the launcher usually exits
// right after (Exit On Launch), and init adopts and reaps the program; for a launcher that lives
// on, a small thread waits for that one child, so that no zombie is left either way.
StartResult startDetached(const ProcessSpec& spec)
{
    std::vector<char*> argv = argumentVector(spec);
    int outputFd = -1;
    if (!spec.outputFile.empty()) {
        // Opened here, not in the child, so that a log that cannot be written is told apart.
        outputFd = ::open(spec.outputFile.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (outputFd < 0)
            return {false, "cannot write its log " + spec.outputFile + ": " + describeError(errno)};
    }

    FileActions actions;
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(actions.get(), outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(actions.get(), outputFd, STDERR_FILENO);
    }
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    // Files the launcher opened without close-on-exec (a plug-in's, a library's) are not the
    // game's business: it keeps only standard input, output and error.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
#endif
    if (!spec.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(actions.get(), spec.workingFolder.c_str());
    SpawnAttributes attributes(true);

    pid_t child = -1;
    int error = posix_spawn(&child, spec.program.c_str(), actions.get(), attributes.get(),
                            argv.data(), environ);
    if (outputFd >= 0)
        ::close(outputFd);
    if (error != 0) {
        if (!spec.workingFolder.empty() && folderError(spec.workingFolder) != 0)
            return {false,
                    "cannot enter the folder " + spec.workingFolder + ": " + describeError(error)};
        return {false, describeError(error)};
    }
    if (spec.keepAsChild)
        return {true, {}, int(child)};
    reapWhenEnded(child);
    return {true, {}, 0};
}

std::optional<int> reapIfEnded(int processId)
{
    int status = 0;
    pid_t result;
    while ((result = ::waitpid(processId, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (result == 0)
        return std::nullopt;
    if (result < 0)
        return -1; // not a child (any more): nothing to wait for
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runAndWait(const ProcessSpec& spec)
{
    std::vector<char*> argv = argumentVector(spec);
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
    if (!spec.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(actions.get(), spec.workingFolder.c_str());
    SpawnAttributes attributes(false);

    pid_t child;
    if (posix_spawn(&child, spec.program.c_str(), actions.get(), attributes.get(), argv.data(),
                    environ) != 0)
        return -1;
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace platform
