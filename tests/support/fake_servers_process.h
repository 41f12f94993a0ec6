#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// kroveth_fake_servers (tools/fake_servers) as a child process of a test or the benchmark: a
// stand-in master and game servers on free ports of 127.0.0.1, ended when the object goes.
class FakeServersProcess {
public:
    struct Setup {
        int servers = 0;
        int protocol = 68;
        int perPage = 100;
        std::vector<std::string> list; // listed by the master before its own servers
    };

    // Starts `program` and returns once it said "ready". Ports that turn out to be taken are
    // chosen again a few times; throws std::runtime_error when it cannot start.
    FakeServersProcess(const std::string& program, const Setup& setup);
    ~FakeServersProcess();
    FakeServersProcess(const FakeServersProcess&) = delete;
    FakeServersProcess& operator=(const FakeServersProcess&) = delete;

    int masterPort() const { return m_masterPort; }
    int firstPort() const { return m_firstPort; }
    std::string masterAddress() const; // "127.0.0.1:<port>"
    // The game servers' addresses ("127.0.0.1:<port>") in the order the master lists them.
    std::vector<std::string> serverAddresses() const;

private:
    bool tryStart(const std::string& program, const Setup& setup, std::string& problem);

    pid_t m_child = -1;
    int m_masterPort = 0;
    int m_firstPort = 0;
    int m_servers = 0;
};

// A UDP port of 127.0.0.1 that nothing holds now.
int FreeUdpPort();
