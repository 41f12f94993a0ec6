#include "platform/process.h"

#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// --- Splitting a command text --------------------------------------------------------------

using Written = std::vector<std::pair<std::string, bool>>; // each argument's text and `quoted`

Written written(const std::vector<platform::CommandLineArgument>& arguments)
{
    Written out;
    for (const platform::CommandLineArgument& argument : arguments)
        out.emplace_back(argument.text, argument.quoted);
    return out;
}

struct SplitCase {
    const char* what;
    std::string commandLine;
    Written expected;
};

// A row shows as its `what` in failures and in ctest's list.
void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.what;
}

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, FollowsTheWindowsRuntime)
{
    EXPECT_EQ(written(platform::splitCommandLine(GetParam().commandLine)), GetParam().expected)
        << GetParam().commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{"plain words",
                  "+set fs_game osp +map q3dm17",
                  {{"+set", false},
                   {"fs_game", false},
                   {"osp", false},
                   {"+map", false},
                   {"q3dm17", false}}},
        SplitCase{"empty text", "", {}}, SplitCase{"only blanks and tabs", " \t  \t", {}},
        SplitCase{"tabs and runs of blanks separate",
                  "a\tb \t c   d",
                  {{"a", false}, {"b", false}, {"c", false}, {"d", false}}},
        SplitCase{"leading and trailing blanks", "  \ta b\t  ", {{"a", false}, {"b", false}}},
        SplitCase{"line ends do not separate", "a\nb\r c", {{"a\nb\r", false}, {"c", false}}},
        SplitCase{"quotes group blanks",
                  R"(+set g_password "a b"  c)",
                  {{"+set", false}, {"g_password", false}, {"a b", true}, {"c", false}}},
        SplitCase{"quotes in the middle of a word", R"(a"b c"d)", {{"ab cd", true}}},
        SplitCase{"quoted part then more of the word", R"("a"b c)", {{"ab", true}, {"c", false}}},
        SplitCase{"quoted word without blanks", R"("q3dm17")", {{"q3dm17", true}}},
        SplitCase{"empty quoted argument", R"(a "" b)", {{"a", false}, {"", true}, {"b", false}}},
        SplitCase{"empty quoted argument last",
                  R"(+set g_password "")",
                  {{"+set", false}, {"g_password", false}, {"", true}}},
        SplitCase{"lone quote at the end", R"(a ")", {{"a", false}, {"", true}}},
        SplitCase{"doubled quote inside quotes", R"("a""b")", {{"a\"b", true}}},
        SplitCase{"doubled quote inside quotes stays quoted",
                  R"("a""b c" d)",
                  {{"a\"b c", true}, {"d", false}}},
        SplitCase{"four quotes give one", R"("""")", {{"\"", true}}},
        SplitCase{"doubled quote outside quotes opens and closes",
                  R"(a""b c)",
                  {{"ab", true}, {"c", false}}},
        SplitCase{"one backslash before a quote", R"(a\"b c)", {{"a\"b", false}, {"c", false}}},
        SplitCase{"three backslashes before a quote", R"(a\\\"b)", {{"a\\\"b", false}}},
        SplitCase{"escaped quote inside quotes", R"("a \" b")", {{"a \" b", true}}},
        SplitCase{"two backslashes before a quote", R"(a\\"b c")", {{"a\\b c", true}}},
        SplitCase{"four backslashes before a quote", R"(\\\\"x y")", {{"\\\\x y", true}}},
        SplitCase{"backslashes not before a quote",
                  R"(C:\Games\Quake3\ \\server\share)",
                  {{R"(C:\Games\Quake3\)", false}, {R"(\\server\share)", false}}},
        SplitCase{"backslashes inside quotes not before a quote",
                  R"("C:\Quake III\baseq3")",
                  {{R"(C:\Quake III\baseq3)", true}}},
        SplitCase{"trailing backslash", R"(a\)", {{"a\\", false}}},
        SplitCase{"trailing backslashes inside an open quote", R"("a b\\)", {{"a b\\\\", true}}},
        SplitCase{"unterminated quote",
                  R"(+set sv_hostname "my server)",
                  {{"+set", false}, {"sv_hostname", false}, {"my server", true}}},
        SplitCase{"text ends at a NUL", std::string("a b\0c", 5), {{"a", false}, {"b", false}}}),
    CaseName());

// --- Starting a program --------------------------------------------------------------------

std::string quotedForShell(const std::string& text)
{
    return "'" + text + "'";
}

// A program that writes how it was started into `resultName` beside it: its name, each argument
// in brackets (so blanks and empty arguments show), and its working folder. It writes the file
// whole, under another name first, so that a reader never sees half of it.
std::string recorderScript(const TempDir& dir, std::string_view resultName)
{
    std::string result = dir.file(resultName);
    return "#!/bin/sh\n"
           "{\n"
           "    printf '0=[%s]\\n' \"$0\"\n"
           "    for argument in \"$@\"; do printf '[%s]\\n' \"$argument\"; done\n"
           "    printf 'pwd=[%s]\\n' \"$(pwd -P)\"\n"
           "} > " +
           quotedForShell(result + ".part") + "\nmv " + quotedForShell(result + ".part") + " " +
           quotedForShell(result) + "\n";
}

std::string makeProgram(const TempDir& dir, std::string_view name, std::string_view content,
                        mode_t mode = 0755)
{
    std::string path = dir.write(name, content);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
    return path;
}

// What a started program wrote into `name`, once it is there; empty if it never comes.
std::string awaitFile(const TempDir& dir, std::string_view name)
{
    for (int tries = 0; tries < 600; ++tries) {
        if (fs::exists(dir.file(name)))
            return dir.read(name);
        ::usleep(100 * 1000);
    }
    return {};
}

// A kept program's exit code, once it has ended; nothing if it does not end within a minute.
std::optional<int> awaitEnd(int processId)
{
    for (int tries = 0; tries < 6000; ++tries) {
        if (std::optional<int> ended = platform::reapIfEnded(processId))
            return ended;
        ::usleep(10 * 1000);
    }
    return std::nullopt;
}

std::string recorded(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& folder)
{
    std::string text = "0=[" + program + "]\n";
    for (const std::string& argument : arguments)
        text += "[" + argument + "]\n";
    return text + "pwd=[" + fs::canonical(folder).string() + "]\n";
}

struct ArgumentsCase {
    const char* what;
    std::vector<std::string> arguments;
};

void PrintTo(const ArgumentsCase& c, std::ostream* out)
{
    *out << c.what;
}

class ProcessArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {
protected:
    TempDir dir;
};

TEST_P(ProcessArgumentsTest, ArriveExactlyWithoutAShell)
{
    std::string program = makeProgram(dir, "bin/record", recorderScript(dir, "result"));
    std::string folder = dir.makeDir("game folder");
    platform::StartResult started =
        platform::startDetached({program, GetParam().arguments, folder});
    ASSERT_TRUE(started.started) << started.error;
    EXPECT_EQ(started.error, "");
    EXPECT_EQ(awaitFile(dir, "result"), recorded(program, GetParam().arguments, folder));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"no arguments", {}},
        ArgumentsCase{"engine command line", {"+set", "fs_game", "osp", "+map", "q3dm17"}},
        ArgumentsCase{"blanks and empty arguments", {"a b", "", "  ", "\tc", ""}},
        ArgumentsCase{"quotes and backslashes",
                      {"\"osp\"", "'q3dm17'", "\"\"", "a\\b", "\\", "\\\""}},
        ArgumentsCase{"shell expansions", {"$HOME", "${PATH}", "`id`", "$(id)", "*", "~", "?"}},
        ArgumentsCase{"shell operators", {"a;b", ";", "a|b", "&&", ">out", "<in", "#c", "a&"}},
        ArgumentsCase{"line ends and other bytes", {"a\nb", "\r", "caf\xC3\xA9", "-n", "%s"}}),
    CaseName());

class ProcessStartTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ProcessStartTest, WithoutAFolderRunsInTheLaunchersCurrentOne)
{
    std::string program = makeProgram(dir, "record", recorderScript(dir, "result"));
    platform::StartResult started = platform::startDetached({program, {"+map", "q3dm1"}, ""});
    ASSERT_TRUE(started.started) << started.error;
    EXPECT_EQ(awaitFile(dir, "result"),
              recorded(program, {"+map", "q3dm1"}, fs::current_path().string()));
}

TEST_F(ProcessStartTest, DoesNotWaitForTheProgram)
{
    // The program goes on only once the test has seen startDetached return, and gives up (saying
    // so) if that does not happen while it waits: a launcher that waited would read "gave up".
    std::string go = quotedForShell(dir.file("go"));
    std::string part = quotedForShell(dir.file("result.part"));
    std::string script = "#!/bin/sh\ni=0\n";
    script += "while [ ! -e " + go + " ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done\n";
    script += "if [ -e " + go + " ]; then echo went; else echo gave up; fi > " + part + "\n";
    script += "mv " + part + " " + quotedForShell(dir.file("result")) + "\n";
    std::string program = makeProgram(dir, "wait-for-go", script);
    platform::StartResult started = platform::startDetached({program, {}, dir.path()});
    ASSERT_TRUE(started.started) << started.error;
    dir.write("go", "");
    EXPECT_EQ(awaitFile(dir, "result"), "went\n");
}

unsigned long long signalSet(const std::string& status, const std::string& field)
{
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    ADD_FAILURE() << "no " << field << " in " << status;
    return 0;
}

bool holds(unsigned long long set, int signal)
{
    return (set >> (signal - 1)) & 1;
}

// How a started program finds itself, written by a shell script: its working folder, whether it
// leads a session of its own, a variable of the launcher's environment, whether a descriptor the
// launcher left open without close-on-exec reached it; with the argument "speak" it also writes
// a line to its standard output and one to its standard error. It ends with exit code 3.
std::string probeScript(const TempDir& dir, int launcherFd)
{
    std::string result = quotedForShell(dir.file("probe"));
    std::string part = quotedForShell(dir.file("probe.part"));
    return "#!/bin/sh\n"
           "read -r pid comm state ppid group session rest < /proc/$$/stat\n"
           "{\n"
           "    printf 'pwd=[%s]\\n' \"$(pwd -P)\"\n"
           "    if [ \"$session\" = \"$pid\" ] && [ \"$group\" = \"$pid\" ]; then\n"
           "        echo session=own; else echo session=shared; fi\n"
           "    printf 'env=[%s]\\n' \"$KROVETH_PROBE\"\n"
           "    if [ -e /proc/$$/fd/" +
           std::to_string(launcherFd) +
           " ]; then echo fd=inherited; else echo fd=closed; fi\n"
           "} > " +
           part + "\nmv " + part + " " + result +
           "\n"
           "if [ \"$1\" = speak ]; then echo to-output; echo to-error >&2; fi\n"
           "exit 3\n";
}

struct StartCase {
    const char* what;
    bool inFolder; // a working folder of its own, else the launcher's
    bool intoLog;  // its output into a log file
    bool keep;     // keepAsChild
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.what;
}

class ProcessStartCaseTest : public ::testing::TestWithParam<StartCase> {
protected:
    TempDir dir;
};

TEST_P(ProcessStartCaseTest, TheProgramFindsItselfAsSpecified)
{
    const StartCase& c = GetParam();
    // A descriptor the launcher holds without close-on-exec, as a library might leave one.
    int launcherFd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(launcherFd, 0);
    ASSERT_EQ(::setenv("KROVETH_PROBE", "from the launcher", 1), 0);

    platform::ProcessSpec spec;
    spec.program = makeProgram(dir, "probe-program", probeScript(dir, launcherFd));
    spec.arguments = {c.intoLog ? "speak" : "quiet"};
    spec.workingFolder = c.inFolder ? dir.makeDir("game folder") : "";
    spec.outputFile = c.intoLog ? dir.file("game.log") : "";
    spec.keepAsChild = c.keep;
    platform::StartResult started = platform::startDetached(spec);
    ::close(launcherFd);
    ::unsetenv("KROVETH_PROBE");
    ASSERT_TRUE(started.started) << started.error;

    std::string folder = c.inFolder ? dir.file("game folder") : fs::current_path().string();
    EXPECT_EQ(awaitFile(dir, "probe"), "pwd=[" + fs::canonical(folder).string() +
                                           "]\nsession=own\nenv=[from the launcher]\nfd=closed\n");
    if (c.keep) {
        ASSERT_GT(started.processId, 0);
        // Its process id names its session (and group), which StopGame signals as a whole.
        pid_t session = ::getsid(started.processId);
        EXPECT_TRUE(session == started.processId || session < 0) << session; // < 0: ended
        EXPECT_EQ(awaitEnd(started.processId), 3);
    } else {
        EXPECT_EQ(started.processId, 0);
    }
    if (c.intoLog) {
        // The log is complete once the program has ended: the kept one has; the other is
        // awaited by its last line.
        for (int tries = 0; tries < 600 && dir.read("game.log") != "to-output\nto-error\n"; ++tries)
            ::usleep(100 * 1000);
        EXPECT_EQ(dir.read("game.log"), "to-output\nto-error\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessStartCaseTest,
    ::testing::Values(StartCase{"detached in the launchers folder", false, false, false},
                      StartCase{"detached in its folder with a log", true, true, false},
                      StartCase{"kept in the launchers folder with a log", false, true, true},
                      StartCase{"kept in its folder", true, false, true}),
    CaseName());

void onSignal(int) {}

TEST_F(ProcessStartTest, TheProgramGetsDefaultSignalHandling)
{
    // What the launcher does for itself does not reach the game: ignored SIGPIPE and SIGCHLD
    // would stay ignored across exec, and so would a blocked signal; its own handlers for
    // SIGTERM and SIGHUP become the defaults (exec does that, and the start must not run them).
    struct sigaction ignore {
    }, handle{}, oldPipe{}, oldChild{}, oldTerm{}, oldHup{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    handle.sa_handler = onSignal;
    sigemptyset(&handle.sa_mask);
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &oldPipe), 0);
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &oldChild), 0);
    ASSERT_EQ(::sigaction(SIGTERM, &handle, &oldTerm), 0);
    ASSERT_EQ(::sigaction(SIGHUP, &handle, &oldHup), 0);
    sigset_t blocked, oldMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &oldMask), 0);

    // Only shell builtins read the status: a shell waiting for a command it started blocks
    // every signal for the while. Each program writes the file its argument names.
    std::string folder = quotedForShell(dir.path());
    std::string program = makeProgram(dir, "signals",
                                      "#!/bin/sh\n"
                                      "while read -r line; do\n"
                                      "    case $line in Sig*) echo \"$line\" ;; esac\n"
                                      "done < /proc/$$/status > " +
                                          folder + "/\"$1.part\"\nmv " + folder + "/\"$1.part\" " +
                                          folder + "/\"$1\"\n");
    platform::StartResult detached = platform::startDetached({program, {"detached"}, ""});
    platform::StartResult kept = platform::startDetached({program, {"kept"}, "", "", true});

    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGHUP, &oldHup, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGCHLD, &oldChild, nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);

    ASSERT_TRUE(detached.started) << detached.error;
    ASSERT_TRUE(kept.started) << kept.error;
    for (const char* name : {"detached", "kept"}) {
        std::string status = awaitFile(dir, name);
        EXPECT_FALSE(holds(signalSet(status, "SigIgn"), SIGPIPE)) << name << "\n" << status;
        EXPECT_FALSE(holds(signalSet(status, "SigIgn"), SIGCHLD)) << name << "\n" << status;
        EXPECT_FALSE(holds(signalSet(status, "SigBlk"), SIGUSR1)) << name << "\n" << status;
        EXPECT_FALSE(holds(signalSet(status, "SigCgt"), SIGTERM)) << name << "\n" << status;
        EXPECT_FALSE(holds(signalSet(status, "SigCgt"), SIGHUP)) << name << "\n" << status;
    }
    EXPECT_EQ(awaitEnd(kept.processId), 0);
}

enum class Folder { Exists, Missing, IsAFile };

struct FailureCase {
    const char* what;
    const char* content; // nullptr: there is no program
    mode_t mode;
    Folder folder;
    const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.what;
}

class ProcessFailureTest : public ::testing::TestWithParam<FailureCase> {
protected:
    TempDir dir;
};

TEST_P(ProcessFailureTest, IsReportedWithTheReason)
{
    const FailureCase& c = GetParam();
    std::string program =
        c.content ? makeProgram(dir, "game", c.content, c.mode) : dir.file("game");
    std::string folder = c.folder == Folder::Exists    ? dir.makeDir("folder")
                         : c.folder == Folder::Missing ? dir.file("missing")
                                                       : dir.write("a file", "x");
    platform::StartResult started = platform::startDetached({program, {"+map", "q3dm1"}, folder});
    EXPECT_FALSE(started.started);
    std::string expected = c.folder == Folder::Exists
                               ? std::string(c.reason)
                               : "cannot enter the folder " + folder + ": " + c.reason;
    EXPECT_EQ(started.error, expected);
}

const char* const kScript = "#!/bin/sh\nexit 0\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessFailureTest,
    ::testing::Values(
        FailureCase{"missing program", nullptr, 0, Folder::Exists, "No such file or directory"},
        // Not even root may run a file that has no execute bit at all.
        FailureCase{"no execute permission", kScript, 0644, Folder::Exists, "Permission denied"},
        FailureCase{"not a program", "\x01\x02\x03 just bytes\n", 0755, Folder::Exists,
                    "Exec format error"},
        FailureCase{"missing interpreter", "#!/nonexistent/interpreter\n", 0755, Folder::Exists,
                    "No such file or directory"},
        FailureCase{"missing working folder", kScript, 0755, Folder::Missing,
                    "No such file or directory"},
        FailureCase{"working folder is a file", kScript, 0755, Folder::IsAFile, "Not a directory"}),
    CaseName());

TEST_F(ProcessStartTest, AFolderAsTheProgramIsNotStarted)
{
    platform::StartResult started = platform::startDetached({dir.makeDir("game"), {}, ""});
    EXPECT_FALSE(started.started);
    EXPECT_EQ(started.error, "Permission denied");
}

// Whether this process has a child, running or ended but not yet collected. Nothing is collected
// by asking.
bool hasChildren()
{
    siginfo_t info;
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 || errno != ECHILD;
}

TEST_F(ProcessStartTest, LeavesNoChildBehind)
{
    ASSERT_FALSE(hasChildren()) << "this process has children from elsewhere";

    for (int i = 0; i < 4; ++i) {
        std::string result = "result" + std::to_string(i);
        std::string program =
            makeProgram(dir, "record" + std::to_string(i), recorderScript(dir, result));
        ASSERT_TRUE(platform::startDetached({program, {}, ""}).started);
        EXPECT_FALSE(platform::startDetached({dir.file("missing"), {}, ""}).started);
        EXPECT_FALSE(platform::startDetached({program, {}, dir.file("missing")}).started);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(awaitFile(dir, "result" + std::to_string(i)), "");

    // The programs are collected as they end, without anyone here asking: none stays behind
    // as a zombie, and the starts that failed left nothing at all.
    bool left = true;
    for (int tries = 0; tries < 600 && (left = hasChildren()); ++tries)
        ::usleep(100 * 1000);
    EXPECT_FALSE(left);
}

} // namespace
