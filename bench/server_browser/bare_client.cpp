#include "bare_client.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kListHeader = "\xff\xff\xff\xffgetserversResponse";
constexpr std::string_view kInfo = "\xff\xff\xff\xffinfoResponse";
constexpr std::string_view kStatus = "\xff\xff\xff\xffstatusResponse";

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

class Socket {
public:
    Socket() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        if (m_fd < 0)
            throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
        // Room for a thousand answers at once; as root beyond the system's usual ceiling.
        int bytes = 8 << 20;
        if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
    ~Socket() { ::close(m_fd); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

BareRound RunBareRound(int masterPort, int protocol, int timeoutMs)
{
    BareRound round;
    Socket socket;
    char buffer[65536];
    const Clock::time_point start = Clock::now();

    auto send = [&](const sockaddr_in& to, std::string_view packet) {
        ::sendto(socket.fd(), packet.data(), packet.size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ++round.datagramsSent;
    };
    // One datagram, or false when none came within the wait.
    auto receive = [&](int waitMs, sockaddr_in& from, ssize_t& got) {
        socklen_t length = sizeof from;
        got = ::recvfrom(socket.fd(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                         &length);
        if (got >= 0)
            return true;
        pollfd ready{socket.fd(), POLLIN, 0};
        if (waitMs == 0 || ::poll(&ready, 1, waitMs) <= 0)
            return false;
        length = sizeof from;
        got = ::recvfrom(socket.fd(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                         &length);
        return got >= 0;
    };

    send(loopback(uint16_t(masterPort)),
         "\xff\xff\xff\xffgetservers " + std::to_string(protocol) + " full empty");
    std::vector<sockaddr_in> servers;
    bool ended = false;
    while (!ended) {
        sockaddr_in from{};
        ssize_t got = 0;
        if (!receive(timeoutMs, from, got))
            break;
        std::string_view packet(buffer, size_t(got));
        if (ntohs(from.sin_port) != masterPort ||
            packet.substr(0, kListHeader.size()) != kListHeader)
            continue;
        packet.remove_prefix(kListHeader.size());
        while (packet.size() >= 7 && packet[0] == '\\' && packet.substr(0, 4) != "\\EOT") {
            sockaddr_in server{};
            server.sin_family = AF_INET;
            std::memcpy(&server.sin_addr.s_addr, packet.data() + 1, 4);
            std::memcpy(&server.sin_port, packet.data() + 5, 2);
            servers.push_back(server);
            packet.remove_prefix(7);
        }
        ended = packet.substr(0, 4) == "\\EOT";
    }
    round.listed = servers.size();

    // Answers per server port: bit 1 info, bit 2 status.
    std::map<uint16_t, int> answers;
    size_t complete = 0;
    auto count = [&](const sockaddr_in& from, std::string_view packet) {
        int bit = packet.substr(0, kInfo.size()) == kInfo       ? 1
                  : packet.substr(0, kStatus.size()) == kStatus ? 2
                                                                : 0;
        if (bit == 0)
            return;
        int& seen = answers[ntohs(from.sin_port)];
        if ((seen & bit) == 0 && (seen | bit) == 3)
            ++complete;
        seen |= bit;
    };
    // Everything goes out at once; answers that are already back are taken on the way, so the
    // socket's buffer never has to hold all of them.
    for (const sockaddr_in& server : servers) {
        send(server, "\xff\xff\xff\xffgetinfo bench");
        send(server, "\xff\xff\xff\xffgetstatus bench");
        sockaddr_in from{};
        ssize_t got = 0;
        while (receive(0, from, got))
            count(from, std::string_view(buffer, size_t(got)));
    }
    while (complete < servers.size()) {
        sockaddr_in from{};
        ssize_t got = 0;
        if (!receive(timeoutMs, from, got))
            break;
        count(from, std::string_view(buffer, size_t(got)));
    }
    round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& [port, seen] : answers) {
        if (seen == 3)
            round.answered.insert("127.0.0.1:" + std::to_string(port));
    }
    return round;
}
