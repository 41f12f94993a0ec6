#include "fake_servers_process.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kTries = 8;
constexpr int kReadyTimeoutMs = 20000;
// The servers' ports come from below the kernel's own range of ports for outgoing sockets, so
// no client socket of this machine takes one of them between the choice and the bind.
constexpr int kLowestPort = 20000;
constexpr int kHighestPort = 32000;

// Waits for the child's "ready" line; false when it ended or said nothing in time.
bool waitForReady(int fd)
{
    std::string said;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
    while (said.find("ready\n") == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{fd, POLLIN, 0};
        int polled = ::poll(&ready, 1, int(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        char buffer[256];
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        said.append(buffer, size_t(got));
    }
    return true;
}

} // namespace

int FreeUdpPort()
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    if (port < 0)
        throw std::runtime_error("no free UDP port on 127.0.0.1");
    return port;
}

FakeServersProcess::FakeServersProcess(const std::string& program, const Setup& setup)
{
    std::string problem;
    for (int i = 0; i < kTries; ++i) {
        if (tryStart(program, setup, problem))
            return;
    }
    throw std::runtime_error("kroveth_fake_servers did not start: " + problem);
}

bool FakeServersProcess::tryStart(const std::string& program, const Setup& setup,
                                  std::string& problem)
{
    static std::mt19937 random{std::random_device{}()};
    m_masterPort = FreeUdpPort();
    m_servers = setup.servers;
    m_firstPort = std::uniform_int_distribution<int>(
        kLowestPort, std::max(kLowestPort, kHighestPort - setup.servers))(random);

    std::vector<std::string> arguments = {program,
                                          "--master-port",
                                          std::to_string(m_masterPort),
                                          "--bind",
                                          "127.0.0.1",
                                          "--protocol",
                                          std::to_string(setup.protocol),
                                          "--per-page",
                                          std::to_string(setup.perPage)};
    if (setup.servers > 0) {
        arguments.insert(arguments.end(), {"--servers", std::to_string(setup.servers),
                                           "--first-port", std::to_string(m_firstPort)});
    }
    for (const std::string& entry : setup.list)
        arguments.insert(arguments.end(), {"--list", entry});
    // Even a test that dies on the way ends it in the end.
    arguments.insert(arguments.end(), {"--seconds", "600"});

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    // Made before the fork: the child of a process with threads may only exec.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (child == 0) {
        ::dup2(out[1], 1);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(out[1]);
    bool ready = waitForReady(out[0]);
    ::close(out[0]);
    if (ready) {
        m_child = child;
        return true;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    problem = "no \"ready\" from " + program + " (ports " + std::to_string(m_masterPort) + ", " +
              std::to_string(m_firstPort) + "...)";
    return false;
}

FakeServersProcess::~FakeServersProcess()
{
    if (m_child <= 0)
        return;
    ::kill(m_child, SIGTERM);
    int status = 0;
    ::waitpid(m_child, &status, 0);
}

std::string FakeServersProcess::masterAddress() const
{
    return "127.0.0.1:" + std::to_string(m_masterPort);
}

std::vector<std::string> FakeServersProcess::serverAddresses() const
{
    std::vector<std::string> addresses;
    for (int i = 0; i < m_servers; ++i)
        addresses.push_back("127.0.0.1:" + std::to_string(m_firstPort + i));
    return addresses;
}
