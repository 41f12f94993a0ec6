// The stand-in master and game servers that the server browser's tests, the benchmark and
// tools/fake-master use, asked over plain UDP sockets the way a browser asks real ones.

#include "support/byte_strings.h"
#include "support/fake_servers_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr std::string_view kOutOfBand = "\xff\xff\xff\xff";
// Long enough for a loaded machine; a missing answer fails the test instead of hanging it.
constexpr int kAnswerTimeoutMs = 10000;

// A UDP socket on 127.0.0.1 that asks and waits for the next answer.
class Asker {
public:
    Asker() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~Asker() { ::close(m_fd); }
    Asker(const Asker&) = delete;
    Asker& operator=(const Asker&) = delete;

    void send(int port, std::string_view packet) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::sendto(m_fd, packet.data(), packet.size(), 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  ssize_t(packet.size()));
    }

    // The next datagram and the port it came from; nothing when none comes in time.
    std::optional<std::pair<std::string, int>> receive() const
    {
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, kAnswerTimeoutMs) <= 0)
            return std::nullopt;
        char buffer[65536];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t got =
            ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0)
            return std::nullopt;
        return std::make_pair(std::string(buffer, size_t(got)), int(ntohs(from.sin_port)));
    }

private:
    int m_fd;
};

std::string program()
{
    return KROVETH_FAKE_SERVERS_PROGRAM;
}

FakeServersProcess::Setup setup(int servers, int protocol = 68, std::vector<std::string> list = {})
{
    FakeServersProcess::Setup setup;
    setup.servers = servers;
    setup.protocol = protocol;
    setup.list = std::move(list);
    return setup;
}

std::string ask(std::string_view question)
{
    return std::string(kOutOfBand) + std::string(question);
}

struct Page {
    std::vector<std::string> addresses; // "a.b.c.d:port" or "[v6]:port"
    bool last = false;
};

// Reads one master answer packet: the header, then "\" + 4 bytes + port or "/" + 16 bytes +
// port records, the last packet closed by "\EOT".
Page readPage(std::string_view packet, std::string_view header)
{
    Page page;
    EXPECT_EQ(packet.substr(0, 4 + header.size()), std::string(kOutOfBand) + std::string(header))
        << hexBytes(packet);
    packet.remove_prefix(std::min(packet.size(), 4 + header.size()));
    while (!packet.empty()) {
        if (packet.substr(0, 4) == "\\EOT") {
            page.last = true;
            EXPECT_EQ(packet.substr(4).find_first_not_of('\0'), std::string_view::npos)
                << "only NULs after \\EOT: " << hexBytes(packet);
            break;
        }
        auto byte = [&](size_t i) { return static_cast<unsigned char>(packet[i]); };
        if (packet[0] == '\\' && packet.size() >= 7) {
            page.addresses.push_back(std::to_string(byte(1)) + "." + std::to_string(byte(2)) + "." +
                                     std::to_string(byte(3)) + "." + std::to_string(byte(4)) + ":" +
                                     std::to_string(byte(5) * 256 + byte(6)));
            packet.remove_prefix(7);
        } else if (packet[0] == '/' && packet.size() >= 19) {
            char text[INET6_ADDRSTRLEN];
            inet_ntop(AF_INET6, packet.data() + 1, text, sizeof text);
            page.addresses.push_back("["s + text +
                                     "]:" + std::to_string(byte(17) * 256 + byte(18)));
            packet.remove_prefix(19);
        } else {
            // A lone "\" closes the last record of a page that is not the last.
            EXPECT_EQ(packet, "\\") << hexBytes(packet);
            break;
        }
    }
    return page;
}

// Every page of one master answer, until the one with "\EOT".
std::vector<Page> readList(const Asker& asker, int masterPort, std::string_view header)
{
    std::vector<Page> pages;
    while (pages.empty() || !pages.back().last) {
        auto answer = asker.receive();
        if (!answer) {
            ADD_FAILURE() << "the master's answer stopped after " << pages.size() << " pages";
            break;
        }
        EXPECT_EQ(answer->second, masterPort);
        pages.push_back(readPage(answer->first, header));
    }
    return pages;
}

std::vector<std::string> allAddresses(const std::vector<Page>& pages)
{
    std::vector<std::string> all;
    for (const Page& page : pages)
        all.insert(all.end(), page.addresses.begin(), page.addresses.end());
    return all;
}

// "\key\value\key\value" into a map (its keys are unique in these answers).
std::map<std::string, std::string> infoPairs(std::string_view info)
{
    std::map<std::string, std::string> pairs;
    if (!info.empty() && info.front() == '\\')
        info.remove_prefix(1);
    while (!info.empty()) {
        size_t keyEnd = info.find('\\');
        if (keyEnd == std::string_view::npos)
            break;
        std::string key(info.substr(0, keyEnd));
        info.remove_prefix(keyEnd + 1);
        size_t valueEnd = info.find('\\');
        pairs[key] = std::string(info.substr(0, valueEnd));
        info.remove_prefix(valueEnd == std::string_view::npos ? info.size() : valueEnd + 1);
    }
    return pairs;
}

TEST(FakeMaster, ListsItsServersAfterTheGivenAddressesOverPagesClosedByEOT)
{
    FakeServersProcess fake(program(), setup(230, 68, {"127.0.0.1:27960", "127.0.0.3:1024"}));
    Asker asker;
    asker.send(fake.masterPort(), ask("getservers 68 full empty"));
    std::vector<Page> pages = readList(asker, fake.masterPort(), "getserversResponse");

    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].addresses.size(), 100u);
    EXPECT_EQ(pages[1].addresses.size(), 100u);
    EXPECT_EQ(pages[2].addresses.size(), 32u);
    EXPECT_FALSE(pages[0].last);
    EXPECT_FALSE(pages[1].last);
    std::vector<std::string> expected = {"127.0.0.1:27960", "127.0.0.3:1024"};
    for (const std::string& address : fake.serverAddresses())
        expected.push_back(address);
    EXPECT_EQ(allAddresses(pages), expected);
}

TEST(FakeMaster, AnswersItsOwnProtocolOnlyAndListsIPv6ToTheExtendedQuestion)
{
    FakeServersProcess fake(program(), setup(3, 71, {"[::1]:27960", "127.0.0.2:5"}));
    Asker asker;
    // Answered in the order asked: had the first had an answer, it would come first.
    asker.send(fake.masterPort(), ask("getservers 68 full empty"));
    asker.send(fake.masterPort(), ask("getserversExt openarena 71 full empty ipv4 ipv6"));
    std::vector<Page> extended = readList(asker, fake.masterPort(), "getserversExtResponse");
    std::vector<std::string> expected = {"[::1]:27960", "127.0.0.2:5"};
    for (const std::string& address : fake.serverAddresses())
        expected.push_back(address);
    EXPECT_EQ(allAddresses(extended), expected);

    // The plain question (with or without a game name) lists IPv4 alone, in one page.
    expected.erase(expected.begin());
    for (std::string_view question : {"getservers 71 full empty", "getservers openarena 71"}) {
        asker.send(fake.masterPort(), ask(question));
        std::vector<Page> pages = readList(asker, fake.masterPort(), "getserversResponse");
        ASSERT_EQ(pages.size(), 1u) << question;
        EXPECT_EQ(pages[0].addresses, expected) << question;
    }
}

TEST(FakeMaster, AnEmptyListIsOnePageWithEOTAlone)
{
    FakeServersProcess fake(program(), setup(0));
    Asker asker;
    asker.send(fake.masterPort(), ask("getservers 68 full empty"));
    std::vector<Page> pages = readList(asker, fake.masterPort(), "getserversResponse");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].addresses.empty());
}

TEST(FakeGameServers, AnswerInfoAndStatusAlikeWithTheChallengeAndOneLinePerPlayer)
{
    constexpr int kServers = 40;
    FakeServersProcess fake(program(), setup(kServers));
    Asker asker;
    std::map<std::string, int> seen; // what the made-up servers cover, over all of them
    for (int i = 0; i < kServers; ++i) {
        SCOPED_TRACE("server " + std::to_string(i));
        int port = fake.firstPort() + i;
        asker.send(port, ask("getinfo c" + std::to_string(i)));
        auto info = asker.receive();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->second, port);
        const std::string infoHead = ask("infoResponse\n");
        ASSERT_EQ(info->first.substr(0, infoHead.size()), infoHead) << hexBytes(info->first);
        auto infoKeys = infoPairs(std::string_view(info->first).substr(infoHead.size()));
        EXPECT_EQ(infoKeys["challenge"], "c" + std::to_string(i));
        EXPECT_EQ(infoKeys["protocol"], "68");

        asker.send(port, ask("getstatus s" + std::to_string(i)));
        auto status = asker.receive();
        ASSERT_TRUE(status);
        EXPECT_EQ(status->second, port);
        const std::string statusHead = ask("statusResponse\n");
        ASSERT_EQ(status->first.substr(0, statusHead.size()), statusHead);
        std::string_view body = std::string_view(status->first).substr(statusHead.size());
        size_t lineEnd = body.find('\n');
        ASSERT_NE(lineEnd, std::string_view::npos);
        auto rules = infoPairs(body.substr(0, lineEnd));
        EXPECT_EQ(rules["challenge"], "s" + std::to_string(i));
        EXPECT_EQ(rules["sv_hostname"], infoKeys["hostname"]);
        EXPECT_EQ(rules["mapname"], infoKeys["mapname"]);
        EXPECT_EQ(rules["sv_maxclients"], infoKeys["sv_maxclients"]);
        EXPECT_EQ(rules["g_needpass"], infoKeys["g_needpass"]);

        int players = 0;
        int bots = 0;
        body.remove_prefix(lineEnd + 1);
        while (!body.empty()) {
            size_t end = body.find('\n');
            ASSERT_NE(end, std::string_view::npos) << "player lines end with a line break";
            std::string line(body.substr(0, end));
            body.remove_prefix(end + 1);
            int score = 0;
            int ping = 0;
            char name[64] = {};
            ASSERT_EQ(std::sscanf(line.c_str(), "%d %d \"%63[^\"]\"", &score, &ping, name), 3)
                << line;
            ++players;
            bots += ping == 0;
        }
        int maxPlayers = std::stoi(infoKeys["sv_maxclients"]);
        EXPECT_EQ(std::to_string(players), infoKeys["clients"]);
        EXPECT_EQ(std::to_string(players - bots), infoKeys["g_humanplayers"]);
        EXPECT_LE(players, maxPlayers);
        EXPECT_GT(maxPlayers, 0);
        seen["colour codes"] += infoKeys["hostname"].find('^') != std::string::npos;
        seen["empty"] += players == 0;
        seen["full"] += players == maxPlayers;
        seen["bots"] += bots > 0;
        seen["password"] += infoKeys["g_needpass"] == "1";
        seen["mod"] += !infoKeys["game"].empty();
        seen["base game"] += infoKeys["game"].empty();
        seen["CTF"] += infoKeys["gametype"] == "4";
    }
    for (const char* what :
         {"colour codes", "empty", "full", "bots", "password", "mod", "base game", "CTF"})
        EXPECT_GT(seen[what], 0) << "no server with " << what;
}

TEST(FakeGameServers, IgnoreWhatIsNotAQuestionAndKeepAnswering)
{
    FakeServersProcess fake(program(), setup(1));
    Asker asker;
    int port = fake.firstPort();
    asker.send(port, "getinfo without its prefix");
    asker.send(port, ask("connect"));
    asker.send(port, ask(""));
    asker.send(port, ask("getinfo " + std::string(1000, 'x') + "\\evil\\1"));
    auto answer = asker.receive();
    ASSERT_TRUE(answer);
    const std::string infoHead = ask("infoResponse\n");
    ASSERT_EQ(answer->first.substr(0, infoHead.size()), infoHead);
    auto keys = infoPairs(std::string_view(answer->first).substr(infoHead.size()));
    // The challenge is echoed shortened, and cannot add keys of its own.
    EXPECT_EQ(keys["challenge"], std::string(64, 'x'));
    EXPECT_EQ(keys.count("evil"), 0u);
}

} // namespace
