#include "peak_memory.h"

#include "catalogue_walk.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kChildFlag = "--peak-child";

long ownHighWaterKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

bool runPeakChild(int argc, char** argv, int& exitCode)
{
    if (argc < 2 || std::strcmp(argv[1], kChildFlag) != 0)
        return false;
    exitCode = 2;
    if (argc != 4)
        return true;
    std::string reader = argv[2];
    std::vector<std::string> names;
    if (reader == "scanner")
        scanWithPakScanner(argv[3], names);
    else if (reader == "floor")
        scanWithFloorReader(argv[3], names);
    else if (reader != "none")
        return true;
    // The names stay alive up to here, so the peak includes them.
    std::printf("%ld %zu\n", ownHighWaterKiB(), names.size());
    exitCode = 0;
    return true;
}

PeakSample measurePeak(const std::string& reader, const std::string& path)
{
    PeakSample sample;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return sample;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::string self = "/proc/self/exe";
    std::vector<std::string> args = {self, kChildFlag, reader, path};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(got));
    ::close(pipeEnds[0]);
    if (spawned != 0)
        return sample;
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return sample;
    long highWater = -1;
    size_t names = 0;
    if (std::sscanf(output.c_str(), "%ld %zu", &highWater, &names) != 2)
        return sample;
    sample.highWaterKiB = highWater;
    sample.maxRssKiB = usage.ru_maxrss;
    sample.names = names;
    return sample;
}
