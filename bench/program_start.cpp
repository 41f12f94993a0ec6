#include "program_start.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

ProgramStart::ProgramStart(std::string program, std::vector<std::string> arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           std::string logPath)
    : m_program(std::move(program)), m_logPath(std::move(logPath))
{
    m_argumentText.push_back(m_program);
    for (std::string& argument : arguments)
        m_argumentText.push_back(std::move(argument));
    for (char** variable = environ; *variable; ++variable) {
        std::string text = *variable;
        std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [key, value] : environment)
            replaced = replaced || key == name;
        if (!replaced)
            m_environmentText.push_back(std::move(text));
    }
    for (const auto& [key, value] : environment)
        m_environmentText.push_back(key + "=" + value);
    // The pointers are taken once the strings no longer move.
    for (std::string& text : m_argumentText)
        m_argv.push_back(text.data());
    m_argv.push_back(nullptr);
    for (std::string& text : m_environmentText)
        m_envp.push_back(text.data());
    m_envp.push_back(nullptr);
}

int ProgramStart::spawn() const
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    int spawned =
        posix_spawn(&child, m_program.c_str(), &actions, nullptr, m_argv.data(), m_envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

int ProgramStart::run() const
{
    pid_t child = spawn();
    if (child < 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

bool ProgramStart::runChecked(double timeoutSeconds, std::string& error) const
{
    pid_t child = spawn();
    if (child < 0) {
        error = "cannot start " + m_program;
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(timeoutSeconds));
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR) {
            error = "lost " + m_program;
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            std::ostringstream text;
            text << m_program << " did not end within " << timeoutSeconds << " s" << describe(-1);
            error = text.str();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    error = m_program + describe(status);
    return false;
}

std::string ProgramStart::describe(int status) const
{
    std::ostringstream text;
    if (status >= 0) {
        if (WIFEXITED(status))
            text << " exited with " << WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            text << " was killed by signal " << WTERMSIG(status);
    }
    std::ifstream log(m_logPath);
    std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    if (output.size() > 2000)
        output = "..." + output.substr(output.size() - 2000);
    if (!output.empty())
        text << "; its output:\n" << output;
    return text.str();
}
