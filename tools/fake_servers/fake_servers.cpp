// A stand-in master server and any number of stand-in game servers in one process, for trying
// the server browser, its tests and its benchmark on one machine:
//
//   kroveth_fake_servers --master-port P [--bind 127.0.0.1] [--protocol 68] [--list host:port]...
//                        [--servers N --first-port Q] [--per-page K] [--seconds S]
//
// The master on UDP port P answers "getservers <protocol> ..." (for its own protocol only) with
// the --list addresses followed by its own N servers, K addresses a getserversResponse packet
// (100 by default), the last packet ending in "\EOT"; "getserversExt <game> <protocol> ..." gets
// the same list in getserversExtResponse packets, IPv6 addresses included. The servers, on ports
// Q..Q+N-1 of the same address, answer getinfo and getstatus with made-up but plausible content:
// colour-coded names, maps, game types, players and bots, some full, some empty, some behind a
// password, a few mods. It prints "ready" once every socket is bound and runs until it is killed
// or S seconds have passed.
//
// One thread waits on every socket at once (epoll), so a thousand servers answer a burst of
// questions as fast as one does.

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kOutOfBand = "\xff\xff\xff\xff";
constexpr size_t kMaxServers = 20000;
constexpr size_t kMaxPerPage = 200; // 200 IPv6 records still fit one datagram

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;

    int family() const { return storage.ss_family; }
    const sockaddr* raw() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

struct Options {
    int masterPort = -1;
    std::string bind = "127.0.0.1";
    int protocol = 68;
    std::vector<std::string> list;
    long servers = 0;
    int firstPort = -1;
    long perPage = 100;
    double seconds = 0; // 0: until killed
};

[[noreturn]] void usage(const char* problem)
{
    std::fprintf(stderr,
                 "kroveth_fake_servers: %s\n"
                 "usage: kroveth_fake_servers --master-port P [--bind 127.0.0.1] [--protocol 68]\n"
                 "           [--list host:port]... [--servers N --first-port Q] [--per-page K]\n"
                 "           [--seconds S]\n",
                 problem);
    std::exit(2);
}

long number(const char* text, long low, long high, const char* what)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
        usage((std::string("bad ") + what + ": " + text).c_str());
    return value;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (i + 1 >= argc)
            usage(("missing value after " + std::string(arg)).c_str());
        const char* value = argv[++i];
        if (arg == "--master-port")
            options.masterPort = int(number(value, 1, 65535, "master port"));
        else if (arg == "--bind")
            options.bind = value;
        else if (arg == "--protocol")
            options.protocol = int(number(value, 0, 1000000, "protocol"));
        else if (arg == "--list")
            options.list.push_back(value);
        else if (arg == "--servers")
            options.servers = number(value, 0, long(kMaxServers), "server count");
        else if (arg == "--first-port")
            options.firstPort = int(number(value, 1, 65535, "first port"));
        else if (arg == "--per-page")
            options.perPage = number(value, 1, long(kMaxPerPage), "addresses per page");
        else if (arg == "--seconds")
            options.seconds = double(number(value, 1, 86400, "seconds"));
        else
            usage(("unknown option " + std::string(arg)).c_str());
    }
    if (options.masterPort < 0)
        usage("--master-port is needed");
    if (options.servers > 0 && options.firstPort < 0)
        usage("--servers needs --first-port");
    if (options.servers > 0 && options.firstPort + options.servers - 1 > 65535)
        usage("the servers' ports run past 65535");
    return options;
}

bool resolve(const std::string& host, int port, Address& out)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr)
        return false;
    std::memcpy(&out.storage, found->ai_addr, found->ai_addrlen);
    out.length = found->ai_addrlen;
    ::freeaddrinfo(found);
    return true;
}

// "1.2.3.4:27960", "name:27960" or "[::1]:27960".
bool parseListEntry(const std::string& text, Address& out)
{
    std::string host;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        size_t colon = text.rfind(':');
        if (colon == std::string::npos)
            return false;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    char* end = nullptr;
    long value = std::strtol(port.c_str(), &end, 10);
    if (port.empty() || *end != '\0' || value < 1 || value > 65535)
        return false;
    return resolve(host, int(value), out);
}

void raiseFileLimit(size_t sockets)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    rlim_t wanted = rlim_t(sockets + 64);
    if (limit.rlim_cur >= wanted)
        return;
    limit.rlim_cur =
        limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted ? wanted : limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

int bindSocket(const Address& where)
{
    int fd = ::socket(where.family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (where.family() == AF_INET6) {
        int only = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    }
    // Room for the bursts a benchmark sends: a question for every server at once.
    int bytes = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    if (::bind(fd, where.raw(), where.length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

Address withPort(Address address, int port)
{
    if (address.family() == AF_INET)
        reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port = htons(uint16_t(port));
    else
        reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_port = htons(uint16_t(port));
    return address;
}

// The address record of a master's answer: "\" + 4 bytes + port, or "/" + 16 bytes + port.
void appendRecord(std::string& packet, const Address& address)
{
    if (address.family() == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address.storage);
        packet += '\\';
        packet.append(reinterpret_cast<const char*>(&in->sin_addr.s_addr), 4);
        packet.append(reinterpret_cast<const char*>(&in->sin_port), 2);
    } else {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address.storage);
        packet += '/';
        packet.append(reinterpret_cast<const char*>(&in6->sin6_addr), 16);
        packet.append(reinterpret_cast<const char*>(&in6->sin6_port), 2);
    }
}

// What one made-up server plays. Everything follows from its number, so every run and every
// question gets the same answer.
struct FakeServer {
    std::string hostname;
    std::string map;
    int gameType = 0;
    std::string mod; // empty: the base game
    int maxPlayers = 0;
    int humans = 0;
    int bots = 0;
    bool password = false;
};

FakeServer makeServer(size_t index, int protocol)
{
    static const char* const kNames[] = {"^1Rail^7Arena",        "^4Blue^7Frag ^3Central",
                                         "^2Green^7Hill ^5CTF",  "^3Old^7School ^1FFA",
                                         "^5Ice^6Cold ^7Duel",   "Plain Jane Server",
                                         "^7[^1EU^7] ^2Lounge",  "^6Purple^7Haze",
                                         "^0Dark^7Matter ^3TDM", "^3Sun^1Rise ^7Rockets"};
    static const char* const kBaseMaps[] = {"q3dm1",  "q3dm6",  "q3dm7",      "q3dm13",
                                            "q3dm17", "q3ctf1", "q3tourney2", "q3ctf4"};
    static const char* const kOpenArenaMaps[] = {"oa_dm1",  "oa_dm4",       "oasago2",
                                                 "oa_ctf2", "am_galmevish", "oa_rpg3dm2"};
    static const char* const kMods[] = {"", "", "cpma", "", "osp", "", "defrag", ""};
    static const char* const kOpenArenaMods[] = {"baseoa", "baseoa", "", "cpma", "baseoa"};
    static const int kGameTypes[] = {0, 0, 1, 3, 4, 0, 3, 4};
    static const int kMaxPlayers[] = {8, 12, 16, 16, 24, 32, 4, 10};

    FakeServer server;
    const bool openArena = protocol == 71;
    server.hostname = std::string(kNames[index % 10]) + " ^7#" + std::to_string(index + 1);
    if (openArena)
        server.map = kOpenArenaMaps[(index / 3) % 6];
    else
        server.map = kBaseMaps[(index / 3) % 8];
    server.gameType = kGameTypes[(index / 2) % 8];
    if (server.gameType == 4 && !openArena)
        server.map = (index % 2) ? "q3ctf1" : "q3ctf4";
    server.mod = openArena ? kOpenArenaMods[index % 5] : kMods[index % 8];
    server.maxPlayers = kMaxPlayers[(index / 5) % 8];
    // About a third empty, one in eight full, the rest in between; some of them bots.
    size_t fill = (index * 7) % 11;
    if (fill < 4)
        server.humans = 0;
    else if (index % 8 == 3)
        server.humans = server.maxPlayers;
    else
        server.humans = int((index * 3) % size_t(server.maxPlayers));
    server.bots = server.humans > 1 && index % 3 == 0 ? server.humans / 2 : 0;
    server.humans -= server.bots;
    server.password = index % 9 == 4;
    return server;
}

std::string playerName(size_t server, int slot, bool bot)
{
    static const char* const kHumans[] = {"^1Fr^7agger", "Player",       "^3Shock^7Wave",
                                          "^5Zap",       "^2Mr.^7Green", "Anarki_fan",
                                          "^6Lucy",      "^4Rail^7God"};
    static const char* const kBots[] = {"Sarge", "Anarki", "Xaero", "Major", "Hunter", "Klesk"};
    if (bot)
        return kBots[(server + size_t(slot)) % 6];
    return std::string(kHumans[(server + size_t(slot)) % 8]) + std::to_string(slot);
}

void appendPair(std::string& info, std::string_view key, std::string_view value)
{
    info += '\\';
    info += key;
    info += '\\';
    info += value;
}

// "getinfo xxx" -> "xxx"; the challenge is echoed, as the engine does. It is cut at the first
// character an info string cannot carry.
std::string challengeOf(std::string_view question)
{
    size_t space = question.find(' ');
    if (space == std::string_view::npos)
        return {};
    std::string_view rest = question.substr(space + 1);
    size_t end = rest.find_first_of("\\\";\n\r ");
    return std::string(rest.substr(0, std::min<size_t>(end, 64)));
}

std::string infoResponse(const FakeServer& server, int protocol, const std::string& challenge)
{
    std::string packet(kOutOfBand);
    packet += "infoResponse\n";
    if (!challenge.empty())
        appendPair(packet, "challenge", challenge);
    appendPair(packet, "protocol", std::to_string(protocol));
    appendPair(packet, "hostname", server.hostname);
    appendPair(packet, "mapname", server.map);
    appendPair(packet, "clients", std::to_string(server.humans + server.bots));
    appendPair(packet, "g_humanplayers", std::to_string(server.humans));
    appendPair(packet, "sv_maxclients", std::to_string(server.maxPlayers));
    appendPair(packet, "gametype", std::to_string(server.gameType));
    appendPair(packet, "pure", "1");
    if (!server.mod.empty())
        appendPair(packet, "game", server.mod);
    appendPair(packet, "g_needpass", server.password ? "1" : "0");
    return packet;
}

std::string statusResponse(const FakeServer& server, size_t index, int protocol,
                           const std::string& challenge)
{
    std::string packet(kOutOfBand);
    packet += "statusResponse\n";
    appendPair(packet, "sv_hostname", server.hostname);
    appendPair(packet, "mapname", server.map);
    appendPair(packet, "g_gametype", std::to_string(server.gameType));
    appendPair(packet, "sv_maxclients", std::to_string(server.maxPlayers));
    appendPair(packet, "protocol", std::to_string(protocol));
    appendPair(packet, "version",
               protocol == 71 ? "ioq3+oa 1.36_SVN1910M linux-x86_64 Dec 25 2011"
                              : "ioq3 1.36 linux-x86_64 Apr 12 2021");
    appendPair(packet, "gamename", server.mod.empty() ? "baseq3" : server.mod);
    appendPair(packet, "g_needpass", server.password ? "1" : "0");
    appendPair(packet, "fraglimit", std::to_string(20 + int(index % 3) * 10));
    appendPair(packet, "timelimit", std::to_string(10 + int(index % 4) * 5));
    if (server.gameType == 4)
        appendPair(packet, "capturelimit", "8");
    appendPair(packet, "sv_allowDownload", index % 2 ? "1" : "0");
    appendPair(packet, "sv_floodProtect", "1");
    appendPair(packet, "dmflags", "0");
    if (!challenge.empty())
        appendPair(packet, "challenge", challenge);
    packet += '\n';
    int slot = 0;
    for (int i = 0; i < server.humans; ++i, ++slot) {
        int score = int((index * 13 + size_t(slot) * 7) % 40) - 2;
        int ping = 20 + int((index * 5 + size_t(slot) * 11) % 180);
        packet += std::to_string(score) + ' ' + std::to_string(ping) + " \"" +
                  playerName(index, slot, false) + "\"\n";
    }
    for (int i = 0; i < server.bots; ++i, ++slot)
        packet += std::to_string(int((index + size_t(slot)) % 25)) + " 0 \"" +
                  playerName(index, slot, true) + "\"\n";
    return packet;
}

// The words of an out-of-band question, without its four 0xFF bytes and line ends.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty() && out.size() < 16) {
        size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos)
            break;
        text.remove_prefix(start);
        size_t end = text.find_first_of(" \t\r\n");
        out.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    return out;
}

bool isNumber(std::string_view word)
{
    return !word.empty() && word.size() < 9 &&
           word.find_first_not_of("0123456789") == std::string_view::npos;
}

class FakeServers {
public:
    explicit FakeServers(Options options) : options_(std::move(options)) {}

    bool start()
    {
        Address base;
        if (!resolve(options_.bind, options_.masterPort, base)) {
            std::fprintf(stderr, "kroveth_fake_servers: cannot use the address %s\n",
                         options_.bind.c_str());
            return false;
        }
        for (const std::string& entry : options_.list) {
            Address address;
            if (!parseListEntry(entry, address)) {
                std::fprintf(stderr, "kroveth_fake_servers: bad --list address %s\n",
                             entry.c_str());
                return false;
            }
            listed_.push_back(address);
        }
        raiseFileLimit(size_t(options_.servers) + 1);
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll_ < 0) {
            std::perror("kroveth_fake_servers: epoll");
            return false;
        }
        if (!openSocket(base, 0))
            return false;
        for (long i = 0; i < options_.servers; ++i) {
            Address address = withPort(base, options_.firstPort + int(i));
            listed_.push_back(address);
            servers_.push_back(makeServer(size_t(i), options_.protocol));
            if (!openSocket(address, uint32_t(i + 1)))
                return false;
        }
        return true;
    }

    // Answers until `deadline` (or for ever when there is none).
    void run(std::chrono::steady_clock::time_point deadline, bool forever)
    {
        std::vector<epoll_event> ready(256);
        while (true) {
            int waitMs = -1;
            if (!forever) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    return;
                waitMs = int(std::min<long long>(left.count(), 1000));
            }
            int count = ::epoll_wait(epoll_, ready.data(), int(ready.size()), waitMs);
            if (count < 0 && errno != EINTR) {
                std::perror("kroveth_fake_servers: epoll_wait");
                return;
            }
            for (int i = 0; i < count; ++i)
                drain(ready[size_t(i)].data.u32);
        }
    }

private:
    bool openSocket(const Address& address, uint32_t slot)
    {
        int fd = bindSocket(address);
        if (fd < 0) {
            char host[NI_MAXHOST] = "?";
            char port[NI_MAXSERV] = "?";
            ::getnameinfo(address.raw(), address.length, host, sizeof host, port, sizeof port,
                          NI_NUMERICHOST | NI_NUMERICSERV);
            std::fprintf(stderr, "kroveth_fake_servers: cannot listen on %s port %s: %s\n", host,
                         port, std::strerror(errno));
            return false;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u32 = slot;
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
            std::perror("kroveth_fake_servers: epoll_ctl");
            return false;
        }
        sockets_.push_back(fd);
        return true;
    }

    void drain(uint32_t slot)
    {
        int fd = sockets_[slot];
        char buffer[2048];
        for (int i = 0; i < 64; ++i) { // then the other sockets get their turn
            sockaddr_storage from{};
            socklen_t fromLength = sizeof from;
            ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got < 0)
                return;
            std::string_view packet(buffer, size_t(got));
            if (packet.substr(0, 4) != kOutOfBand)
                continue;
            packet.remove_prefix(4);
            if (slot == 0)
                answerMasterQuestion(fd, packet, from, fromLength);
            else
                answerServerQuestion(fd, slot - 1, packet, from, fromLength);
        }
    }

    void answerServerQuestion(int fd, size_t index, std::string_view question,
                              const sockaddr_storage& from, socklen_t fromLength)
    {
        std::vector<std::string_view> said = words(question);
        if (said.empty())
            return;
        std::string challenge = challengeOf(question);
        std::string answer;
        if (said[0] == "getinfo")
            answer = infoResponse(servers_[index], options_.protocol, challenge);
        else if (said[0] == "getstatus")
            answer = statusResponse(servers_[index], index, options_.protocol, challenge);
        else
            return;
        send(fd, answer, from, fromLength);
    }

    // "getservers [game] <protocol> [keywords]" or "getserversExt <game> <protocol> [keywords]".
    void answerMasterQuestion(int fd, std::string_view question, const sockaddr_storage& from,
                              socklen_t fromLength)
    {
        std::vector<std::string_view> said = words(question);
        if (said.size() < 2)
            return;
        bool extended = said[0] == "getserversExt";
        if (!extended && said[0] != "getservers")
            return;
        size_t protocolAt = isNumber(said[1]) ? 1 : 2;
        if (extended)
            protocolAt = 2;
        if (protocolAt >= said.size() || said[protocolAt] != std::to_string(options_.protocol))
            return;
        bool wantV4 = true;
        bool wantV6 = false;
        if (extended) {
            for (size_t i = protocolAt + 1; i < said.size(); ++i) {
                if (said[i] == "ipv6")
                    wantV6 = true;
                else if (said[i] == "ipv4")
                    wantV4 = true;
            }
            // "ipv6" alone asks for IPv6 addresses only, as dpmaster reads it.
            bool saidV4 = false;
            for (size_t i = protocolAt + 1; i < said.size(); ++i)
                saidV4 = saidV4 || said[i] == "ipv4";
            if (wantV6 && !saidV4)
                wantV4 = false;
        }
        std::vector<const Address*> chosen;
        for (const Address& address : listed_) {
            if ((address.family() == AF_INET && wantV4) || (address.family() == AF_INET6 && wantV6))
                chosen.push_back(&address);
        }
        const std::string head =
            std::string(kOutOfBand) + (extended ? "getserversExtResponse" : "getserversResponse");
        size_t at = 0;
        do {
            std::string packet = head;
            size_t end = std::min(chosen.size(), at + size_t(options_.perPage));
            for (; at < end; ++at)
                appendRecord(packet, *chosen[at]);
            // Every record is closed by the next "\": the "\EOT" of the last page, a lone "\"
            // on the others (qstat, for one, drops a record that nothing closes).
            if (at == chosen.size())
                packet.append("\\EOT\0\0\0", 7);
            else
                packet += '\\';
            send(fd, packet, from, fromLength);
        } while (at < chosen.size());
    }

    static void send(int fd, const std::string& packet, const sockaddr_storage& to,
                     socklen_t toLength)
    {
        // A full send buffer or a closed port on the asking side loses the answer, as the
        // network would.
        ::sendto(fd, packet.data(), packet.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&to), toLength);
    }

    Options options_;
    int epoll_ = -1;
    std::vector<int> sockets_;    // [0] the master, [i + 1] server i
    std::vector<Address> listed_; // what the master hands out: --list, then the servers
    std::vector<FakeServer> servers_;
};

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    Options options = parseOptions(argc, argv);
    double seconds = options.seconds;
    FakeServers fake(std::move(options));
    if (!fake.start())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    fake.run(std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::duration<double>(seconds)),
             seconds <= 0);
    return 0;
}
