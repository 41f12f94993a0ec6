#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Starting programs: splitting a command text into arguments the way the Windows C runtime
// does, and starting a program detached, with a report of why it could not be started.

namespace platform {

struct CommandLineArgument {
    std::string text;
    bool quoted = false; // a double quote (not a \" literal) took part in writing it
};

// Splits a command text into arguments by the rules of the Windows C runtime (the UCRT):
// blanks and tabs separate arguments outside double quotes; a double quote starts or ends a
// quoted part; inside a quoted part "" gives a literal quote and stays quoted; 2n backslashes
// followed by a quote give n backslashes and the quote acts as above; 2n+1 backslashes followed
// by a quote give n backslashes and a literal quote; backslashes not followed by a quote stay as
// they are. The text holds only arguments (no program name).
std::vector<CommandLineArgument> splitCommandLine(std::string_view commandLine);

struct ProcessSpec {
    std::string program;                // a path; used as it is (no search of PATH)
    std::vector<std::string> arguments; // after the program name
    std::string workingFolder;          // empty: the launcher's current directory
    // The program's standard output and error go into this file (created or emptied) instead
    // of the launcher's; empty: the launcher's.
    std::string outputFile{};
    // The program stays the launcher's child, so that the launcher can tell when it ends and
    // stop it; the launcher must then reap it (reapIfEnded). Else nothing is left to reap.
    bool keepAsChild = false;
};

struct StartResult {
    bool started = false;
    std::string error; // why not, in a person's words ("Permission denied"), when not started
    int processId = 0; // with keepAsChild, the program's process id
};

// Whether a child started with keepAsChild has ended, and then its exit code (128 + the signal
// for one ended by a signal). Nothing while it runs.
std::optional<int> reapIfEnded(int processId);

// Starts the program directly (no shell) with the arguments, detached: the launcher does not
// wait for it, and no zombie process is left behind. The program runs in a session of its own
// (so the launcher's terminal and process group signals do not reach it), with the launcher's
// environment, default signal handling, nothing blocked, and no open files of the launcher's but
// standard input, output and error. A program that cannot be started (missing, not executable,
// not a program this system can run, a working folder that cannot be entered) is reported as not
// started with the reason.
StartResult startDetached(const ProcessSpec& spec);

// Runs the program directly with the arguments and waits for it, with standard input and output
// on /dev/null and the signal state a fresh program expects. Its exit status, or -1 when it
// could not be started or did not exit normally.
int runAndWait(const ProcessSpec& spec);

} // namespace platform
