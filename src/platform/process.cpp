#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>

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

// What the grandchild sends back through the pipe when it cannot become the program.
enum class FailedStep : int { Fork, EnterFolder, Exec };

struct StartFailure {
    FailedStep step;
    int error;
};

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

void closeRetainingErrno(int fd)
{
    int saved = errno;
    ::close(fd);
    errno = saved;
}

// Only async-signal-safe calls from here on: the launcher may have other threads, and whatever
// they held at the fork (the allocator's lock, say) stays held in the child.
[[noreturn]] void reportAndExit(int pipeOut, FailedStep step, int error)
{
    StartFailure failure{step, error};
    const char* data = reinterpret_cast<const char*>(&failure);
    size_t left = sizeof failure;
    while (left > 0) {
        ssize_t written = ::write(pipeOut, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= size_t(written);
    }
    ::_exit(127);
}

// The program gets the signal state a freshly started program expects, whatever the launcher set
// for itself: exec keeps ignored signals ignored and blocked signals blocked.
void resetSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &action, nullptr); // fails harmlessly for the reserved ones
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void becomeProgram(int pipeOut, const char* folder, char* const* argv, int outputFd,
                                char* const* envp)
{
    resetSignals();
    if (outputFd >= 0) {
        ::dup2(outputFd, 1);
        ::dup2(outputFd, 2);
    }
#ifdef CLOSE_RANGE_CLOEXEC
    // Files the launcher opened without close-on-exec are not the game's business.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
    if (folder && ::chdir(folder) != 0)
        reportAndExit(pipeOut, FailedStep::EnterFolder, errno);
    if (envp)
        ::execve(argv[0], argv, envp);
    else
        ::execv(argv[0], argv);
    reportAndExit(pipeOut, FailedStep::Exec, errno);
}

// The launcher's environment with the changes applied, as "NAME=value" entries.
std::vector<std::string>
changedEnvironment(const std::vector<std::pair<std::string, std::optional<std::string>>>& changes)
{
    std::vector<std::string> entries;
    if (changes.empty())
        return entries;
    std::unordered_map<std::string, std::optional<std::string>> changed;
    for (const auto& [name, value] : changes)
        changed[name] = value;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        if (!changed.contains(std::string(text.substr(0, text.find('=')))))
            entries.emplace_back(text);
    }
    for (const auto& [name, value] : changes) {
        auto at = changed.find(name);
        if (at == changed.end())
            continue; // set already, by its last change
        if (at->second)
            entries.push_back(name + "=" + *at->second);
        changed.erase(at);
    }
    return entries;
}

} // namespace

StartResult startDetached(const ProcessSpec& spec)
{
    // Everything the children need is made before the fork: they must not allocate.
    std::vector<char*> argv;
    argv.reserve(spec.arguments.size() + 2);
    argv.push_back(const_cast<char*>(spec.program.c_str()));
    for (const std::string& argument : spec.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const char* folder = spec.workingFolder.empty() ? nullptr : spec.workingFolder.c_str();
    std::vector<std::string> environment = changedEnvironment(spec.environment);
    std::vector<char*> envp;
    if (!spec.environment.empty()) {
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
    char* const* envpData = spec.environment.empty() ? nullptr : envp.data();
    int outputFd = -1;
    if (!spec.outputFile.empty()) {
        outputFd = ::open(spec.outputFile.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (outputFd < 0)
            return {false, "cannot write its log " + spec.outputFile + ": " + describeError(errno)};
    }

    // Close-on-exec, so the read end sees EOF the moment the program starts, and the program
    // never holds the write end.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        int error = errno;
        if (outputFd >= 0)
            ::close(outputFd);
        return {false, describeError(error)};
    }

    // No signal handler of the launcher may run in the children before they reset the signals.
    sigset_t all, saved;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &saved);

    pid_t child = ::fork();
    if (child == 0) {
        // The intermediate child: starts the program in a session of its own (so the launcher's
        // terminal and process group signals do not reach it) and leaves at once; the program is
        // then adopted by init, which reaps it.
        ::close(pipeFds[0]);
        ::setsid();
        if (spec.keepAsChild)
            becomeProgram(pipeFds[1], folder, argv.data(), outputFd, envpData);
        pid_t grandchild = ::fork();
        if (grandchild == 0)
            becomeProgram(pipeFds[1], folder, argv.data(), outputFd, envpData);
        if (grandchild < 0)
            reportAndExit(pipeFds[1], FailedStep::Fork, errno);
        ::_exit(0);
    }
    int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    closeRetainingErrno(pipeFds[1]);
    if (outputFd >= 0)
        closeRetainingErrno(outputFd);
    if (child < 0) {
        closeRetainingErrno(pipeFds[0]);
        return {false, describeError(forkError)};
    }

    // Reaps the intermediate child. A launcher that ignores SIGCHLD has it reaped by the system,
    // and waitpid then fails with ECHILD once it is gone, which serves as well.
    int status = 0;
    if (!spec.keepAsChild)
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }

    StartFailure failure{};
    char* data = reinterpret_cast<char*>(&failure);
    size_t got = 0;
    for (;;) {
        char buffer[sizeof failure];
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t k = 0; k < n && got < sizeof failure; ++k)
            data[got++] = buffer[k];
    }
    ::close(pipeFds[0]);

    if (got == 0)
        return {true, {}, spec.keepAsChild ? int(child) : 0};
    if (spec.keepAsChild)
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    if (got < sizeof failure)
        return {false, "the program could not be started"};
    std::string reason = describeError(failure.error);
    if (failure.step == FailedStep::EnterFolder)
        return {false, "cannot enter the folder " + spec.workingFolder + ": " + reason};
    return {false, reason};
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
    std::vector<char*> arguments{const_cast<char*>(spec.program.c_str())};
    for (const std::string& argument : spec.arguments)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!spec.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, spec.workingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    int result = -1;
    pid_t child;
    if (posix_spawn(&child, spec.program.c_str(), &actions, &attributes, arguments.data(),
                    environ) == 0) {
        int status = 0;
        pid_t waited;
        while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (waited == child && WIFEXITED(status))
            result = WEXITSTATUS(status);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

} // namespace platform
