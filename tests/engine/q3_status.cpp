// Asks a Quake III-engine server on this machine for its status, the way a server browser does:
// one "getstatus" datagram to 127.0.0.1, one "statusResponse" back.
//   q3_status query <port> <seconds>   prints the server's info as "key<TAB>value" lines and
//                                      each player's line as "player<TAB>line"; the question is
//                                      repeated every quarter second until an answer or the
//                                      time is up (exit 1)
//   q3_status free-port                prints a UDP port on 127.0.0.1 that nothing holds now
//   q3_status master <port> <seconds>  a stand-in master server on 127.0.0.1:<port>: prints
//                                      each out-of-band datagram it receives, without its four
//                                      0xFF bytes and trailing line breaks (for a server's
//                                      "heartbeat QuakeArena-1"), and exits after <seconds>:
//                                      0 when a heartbeat came, 1 when none did
// Only the loopback address is ever asked or listened on: a server started by a test listens
// there alone, and its master servers are this stand-in or none.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::string_view kQuestion = "\xff\xff\xff\xffgetstatus";
constexpr std::string_view kAnswer = "\xff\xff\xff\xffstatusResponse\n";

sockaddr_in loopback(unsigned short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void printLine(std::string_view key, std::string_view value)
{
    std::string line = std::string(key) + '\t' + std::string(value) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// The info string "\key\value\key\value...", then one line per player.
void printStatus(std::string_view body)
{
    size_t end = body.find('\n');
    std::string_view info = body.substr(0, end);
    if (!info.empty() && info.front() == '\\')
        info.remove_prefix(1);
    while (!info.empty()) {
        size_t keyEnd = info.find('\\');
        std::string_view key = info.substr(0, keyEnd);
        std::string_view value;
        if (keyEnd != std::string_view::npos) {
            info.remove_prefix(keyEnd + 1);
            size_t valueEnd = info.find('\\');
            value = info.substr(0, valueEnd);
            info.remove_prefix(valueEnd == std::string_view::npos ? info.size() : valueEnd + 1);
        } else {
            info = {};
        }
        printLine(key, value);
    }
    while (end != std::string_view::npos) {
        body.remove_prefix(end + 1);
        end = body.find('\n');
        std::string_view player = body.substr(0, end);
        if (!player.empty())
            printLine("player", player);
    }
}

int query(unsigned short port, double seconds)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("socket");
        return 2;
    }
    sockaddr_in server = loopback(port);
    // Connected, so only the server's own datagrams come back to this socket.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        std::perror("connect");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    auto nextQuestion = Clock::now();
    char buffer[65536];
    while (Clock::now() < deadline) {
        if (Clock::now() >= nextQuestion) {
            // A refused send (nobody listens yet) is the same as no answer: ask again later.
            ::send(fd, kQuestion.data(), kQuestion.size(), 0);
            nextQuestion = Clock::now() + std::chrono::milliseconds(250);
        }
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            continue; // ECONNREFUSED from an earlier question: the server is not up yet
        std::string_view reply(buffer, size_t(got));
        if (reply.substr(0, kAnswer.size()) != kAnswer)
            continue;
        printStatus(reply.substr(kAnswer.size()));
        ::close(fd);
        return 0;
    }
    ::close(fd);
    std::fprintf(stderr, "no status from 127.0.0.1:%u within %.0f s\n", port, seconds);
    return 1;
}

int freePort()
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("free port");
        return 2;
    }
    std::printf("%u\n", ntohs(address.sin_port));
    ::close(fd);
    return 0;
}

int master(unsigned short port, double seconds)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("master");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    constexpr std::string_view kOutOfBand = "\xff\xff\xff\xff";
    bool heartbeat = false;
    char buffer[65536];
    while (Clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{fd, POLLIN, 0};
        int polled = ::poll(&ready, 1, int(left.count()) + 1);
        if (polled < 0 && errno != EINTR) {
            std::perror("poll");
            break;
        }
        if (polled <= 0)
            continue;
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            continue;
        std::string_view packet(buffer, size_t(got));
        if (packet.substr(0, kOutOfBand.size()) != kOutOfBand)
            continue; // a game datagram, not one for a master
        packet.remove_prefix(kOutOfBand.size());
        while (!packet.empty() &&
               (packet.back() == '\n' || packet.back() == '\r' || packet.back() == '\0'))
            packet.remove_suffix(1);
        if (packet.substr(0, 10) == "heartbeat ")
            heartbeat = true;
        std::string line = std::string(packet) + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        // The test reads the output while this runs.
        std::fflush(stdout);
    }
    ::close(fd);
    return heartbeat ? 0 : 1;
}

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s query <port> <seconds> | master <port> <seconds> | free-port\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "free-port")
        return freePort();
    if (argc != 4 ||
        (std::string_view(argv[1]) != "query" && std::string_view(argv[1]) != "master"))
        return usage(argv[0]);
    char* end = nullptr;
    long port = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || port < 1 || port > 65535)
        return usage(argv[0]);
    double seconds = std::strtod(argv[3], &end);
    if (*end != '\0' || seconds <= 0)
        return usage(argv[0]);
    if (std::string_view(argv[1]) == "master")
        return master(static_cast<unsigned short>(port), seconds);
    return query(static_cast<unsigned short>(port), seconds);
}
