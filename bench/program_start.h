#pragma once

#include <string>
#include <utility>
#include <vector>

// Starts a program as a desktop would and waits for it to end: the start-up benchmark's unit of
// work. Its output goes to a log file, which a failure report quotes.
class ProgramStart {
public:
    // `environment` replaces or adds variables of this process's environment.
    ProgramStart(std::string program, std::vector<std::string> arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment,
                 std::string logPath);

    // Runs the program once; its exit status as waitpid reports it, -1 when it did not start.
    int run() const;
    // The same, killing the program after `timeoutSeconds` (a launcher that asks for its game
    // folder would wait for ever); false with a description in `error` unless it exited 0.
    bool runChecked(double timeoutSeconds, std::string& error) const;

    const std::string& program() const { return m_program; }

private:
    int spawn() const; // the child's pid, or -1
    std::string describe(int status) const;

    std::string m_program;
    std::string m_logPath;
    std::vector<std::string> m_argumentText;
    std::vector<std::string> m_environmentText;
    std::vector<char*> m_argv;
    std::vector<char*> m_envp;
};
