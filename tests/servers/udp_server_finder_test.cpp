// The finder against a fake master and fake servers in the test itself, on 127.0.0.1 (and ::1
// where the system has it) only.

#include "servers/udp_server_finder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using servers::QuerySettings;
using servers::ServerRecord;
using State = servers::ServerRecord::State;

const QByteArray kOob("\xFF\xFF\xFF\xFF", 4);

// A "\" record of 127.0.0.1 and the port.
QByteArray addressRecord(quint16 port)
{
    const char raw[] = {'\\', 127, 0, 0, 1, char(port >> 8), char(port & 0xFF)};
    return QByteArray(raw, sizeof raw);
}

QByteArray page(const std::vector<quint16>& ports, bool last)
{
    QByteArray packet = kOob + "getserversResponse";
    for (quint16 port : ports)
        packet += addressRecord(port);
    if (last)
        packet += QByteArray("\\EOT\0\0\0", 7);
    return packet;
}

// How many servers hold a query not yet answered, and the most at one time.
struct Outstanding {
    int now = 0;
    int most = 0;
};

class FakeServer {
public:
    explicit FakeServer(const QHostAddress& bindTo = QHostAddress(QHostAddress::LocalHost))
    {
        bound = m_socket.bind(bindTo, 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] { read(); });
    }
    quint16 port() const { return m_socket.localPort(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }

    bool bound = false;
    int infoQueries = 0;
    int statusQueries = 0;
    bool silent = false;
    int ignoreFirst = 0; // queries of each kind left unanswered at first
    int repeat = 1;      // times each answer is sent
    int holdMs = -1;     // answers sent that much later, from the event loop
    Outstanding* outstanding = nullptr;
    QUdpSocket* answerFrom = nullptr;  // answers come from this socket instead
    std::vector<QByteArray> junkFirst; // sent before each answer
    QByteArray extraPlayers;           // status lines after the bot's

private:
    void read()
    {
        while (m_socket.hasPendingDatagrams()) {
            QNetworkDatagram query = m_socket.receiveDatagram();
            QByteArray data = query.data();
            bool info = data.startsWith(kOob + "getinfo ");
            if (!info && !data.startsWith(kOob + "getstatus "))
                continue;
            QByteArray challenge = data.mid(data.indexOf(' ') + 1);
            int& count = info ? infoQueries : statusQueries;
            ++count;
            if (outstanding && infoQueries + statusQueries == 1)
                outstanding->most = std::max(outstanding->most, ++outstanding->now);
            if (silent || count <= ignoreFirst)
                continue;
            QByteArray answer =
                info ? kOob + "infoResponse\n\\challenge\\" + challenge +
                           "\\hostname\\^1Fake ^7Server\\mapname\\q3dm17\\clients\\1"
                           "\\g_humanplayers\\0\\sv_maxclients\\8\\gametype\\4\\protocol\\68"
                     : kOob + "statusResponse\n\\sv_hostname\\^1Fake ^7Server\\challenge\\" +
                           challenge + "\\g_needpass\\1\n3 0 \"^2Bot\"\n" + extraPlayers;
            QHostAddress to = query.senderAddress();
            quint16 port = query.senderPort();
            bool last = count == 1 + ignoreFirst && infoQueries > ignoreFirst &&
                        statusQueries > ignoreFirst;
            auto send = [this, answer, to, port, last] {
                QUdpSocket& from = answerFrom ? *answerFrom : m_socket;
                for (const QByteArray& junk : junkFirst)
                    from.writeDatagram(junk, to, port);
                for (int i = 0; i < repeat; ++i)
                    from.writeDatagram(answer, to, port);
                if (outstanding && last)
                    --outstanding->now;
            };
            if (holdMs >= 0)
                QTimer::singleShot(holdMs, &m_socket, send);
            else
                send();
        }
    }

    QUdpSocket m_socket;
};

class FakeMaster {
public:
    FakeMaster()
    {
        m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] { read(); });
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_socket.localPort()); }

    std::vector<QByteArray> pages;
    std::vector<QByteArray> ipv6Pages; // the answer to getserversExt; none: not offered
    int queries = 0;
    int ipv6Queries = 0;
    bool silent = false;
    QUdpSocket* answerFrom = nullptr;

private:
    void read()
    {
        while (m_socket.hasPendingDatagrams()) {
            QNetworkDatagram query = m_socket.receiveDatagram();
            const std::vector<QByteArray>* answer = nullptr;
            if (query.data() == kOob + "getservers 68 full empty") {
                ++queries;
                answer = &pages;
            } else if (query.data().startsWith(kOob + "getserversExt ")) {
                ++ipv6Queries;
                answer = &ipv6Pages;
            }
            if (!answer || silent)
                continue;
            QUdpSocket& from = answerFrom ? *answerFrom : m_socket;
            for (const QByteArray& packet : *answer)
                from.writeDatagram(packet, query.senderAddress(), query.senderPort());
        }
    }

    QUdpSocket m_socket;
};

class FinderTest : public ::testing::Test {
protected:
    QuerySettings settings{100, 150, 1, 250};
    std::unique_ptr<servers::ServerFinder> finder;
    int finished = 0;
    std::vector<std::pair<size_t, size_t>> progress;
    std::vector<std::string> problems;

    void make()
    {
        finder = MakeUdpServerFinder(settings);
        servers::ServerFinder::Events events;
        events.finished = [this] { ++finished; };
        events.progress = [this](size_t done, size_t total) { progress.emplace_back(done, total); };
        events.problem = [this](const std::string& master, const std::string& text) {
            problems.push_back(master + ": " + text);
        };
        finder->setEvents(std::move(events));
    }

    // Runs the event loop until the round is over; a guard ends a round that never finishes.
    void waitFinished()
    {
        QTimer guard;
        guard.setSingleShot(true);
        guard.start(20000);
        while (finished == 0 && guard.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        ASSERT_EQ(finished, 1);
        EXPECT_FALSE(finder->running());
        for (auto [done, total] : progress)
            EXPECT_LE(done, total);
        if (!finder->servers().empty()) {
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.back(),
                      std::pair(finder->servers().size(), finder->servers().size()));
        }
    }

    void find(const FakeMaster& master)
    {
        make();
        finder->findServers({master.address()}, 68);
        waitFinished();
    }

    const ServerRecord* record(const std::string& address) const
    {
        for (const ServerRecord& server : finder->servers()) {
            if (server.address == address)
                return &server;
        }
        return nullptr;
    }

    std::vector<std::string> addresses() const
    {
        std::vector<std::string> out;
        for (const ServerRecord& server : finder->servers())
            out.push_back(server.address);
        return out;
    }
};

TEST_F(FinderTest, ListsEveryServerOfEveryPageOnceAndAsksEachOnce)
{
    FakeServer a, b, c;
    FakeMaster master, second;
    master.pages = {page({a.port(), b.port(), a.port()}, false), page({b.port(), c.port()}, true)};
    second.pages = {page({c.port(), a.port()}, true)};
    make();
    finder->findServers({master.address(), second.address()}, 68);
    waitFinished();
    std::vector<std::string> expected{a.address(), b.address(), c.address()};
    std::vector<std::string> found = addresses();
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    for (FakeServer* server : {&a, &b, &c}) {
        EXPECT_EQ(server->infoQueries, 1);
        EXPECT_EQ(server->statusQueries, 1);
        const ServerRecord* shown = record(server->address());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->state, State::Answered);
        EXPECT_EQ(shown->requestedAs, shown->address);
        EXPECT_GE(shown->pingMs, 0);
        EXPECT_EQ(shown->summary.hostname, "^1Fake ^7Server");
        EXPECT_EQ(shown->summary.map, "q3dm17");
        EXPECT_EQ(shown->summary.gameType, 4);
        EXPECT_EQ(shown->summary.players, 1);
        EXPECT_EQ(shown->summary.bots, 1);
        EXPECT_EQ(shown->summary.maxPlayers, 8);
        EXPECT_TRUE(shown->summary.needsPassword);
    }
    EXPECT_EQ(master.queries, 1);
    EXPECT_TRUE(problems.empty());
}

TEST_F(FinderTest, AListWithoutItsEndIsCompleteAfterAQuietTime)
{
    FakeServer a;
    FakeMaster master;
    master.pages = {page({a.port()}, false)};
    find(master);
    EXPECT_EQ(addresses(), std::vector{a.address()});
    EXPECT_EQ(finder->servers()[0].state, State::Answered);
    EXPECT_TRUE(problems.empty());
}

TEST_F(FinderTest, AServerAnsweringSeveralTimesCountsOnce)
{
    FakeServer a;
    a.repeat = 3;
    FakeMaster master;
    master.pages = {page({a.port()}, true)};
    find(master);
    ASSERT_EQ(finder->servers().size(), 1u);
    EXPECT_EQ(finder->servers()[0].state, State::Answered);
    EXPECT_EQ(finder->servers()[0].summary.playerList.size(), 1u);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), std::pair<size_t, size_t>(1, 1)), 1);
}

TEST_F(FinderTest, ASilentServerIsAskedOnceMoreThenGivenUp)
{
    FakeServer silent, late;
    silent.silent = true;
    late.ignoreFirst = 1;
    FakeMaster master;
    master.pages = {page({silent.port(), late.port()}, true)};
    find(master);
    const ServerRecord* none = record(silent.address());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->state, State::NoAnswer);
    EXPECT_EQ(none->pingMs, -1);
    EXPECT_EQ(silent.infoQueries, 2);
    EXPECT_EQ(silent.statusQueries, 2);
    const ServerRecord* retried = record(late.address());
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->state, State::Answered);
    EXPECT_EQ(late.infoQueries, 2);
}

TEST_F(FinderTest, AServersAnswerFromAnotherPortIsIgnored)
{
    QUdpSocket impostor;
    ASSERT_TRUE(impostor.bind(QHostAddress(QHostAddress::LocalHost), 0));
    FakeServer a;
    a.answerFrom = &impostor; // right challenge, wrong sender
    FakeMaster master;
    master.pages = {page({a.port()}, true)};
    find(master);
    ASSERT_EQ(finder->servers().size(), 1u);
    EXPECT_EQ(finder->servers()[0].state, State::NoAnswer);
}

TEST_F(FinderTest, AListFromAnotherPortIsIgnoredAndTheSilentMasterReported)
{
    QUdpSocket impostor;
    ASSERT_TRUE(impostor.bind(QHostAddress(QHostAddress::LocalHost), 0));
    FakeServer a;
    FakeMaster master;
    master.pages = {page({a.port()}, true)};
    master.answerFrom = &impostor;
    find(master);
    EXPECT_TRUE(finder->servers().empty());
    EXPECT_EQ(master.queries, 2);
    EXPECT_EQ(problems, std::vector{master.address() + ": No answer from the master server."});
    EXPECT_EQ(a.infoQueries, 0);
}

TEST_F(FinderTest, HostilePacketsChangeNothingButWhatTheyMayAndAreBounded)
{
    FakeServer a;
    QByteArray manyPlayers;
    for (int i = 0; i < 1000; ++i)
        manyPlayers += "1 50 \"p" + QByteArray::number(i) + "\"\n";
    a.extraPlayers = manyPlayers;
    a.junkFirst = {kOob + "infoResponse\n\\hostname\\no challenge",
                   kOob + "infoResponse\n\\challenge\\wrong\\hostname\\wrong challenge",
                   kOob + "statusResponse\n\\challenge\\wrong\n1 1 \"ghost\"",
                   kOob + "infoRes",
                   QByteArray(60000, '\\'),
                   QByteArray()};
    FakeMaster master;
    // Records of nobody, a truncated one, the same server a thousand times, then junk.
    QByteArray hostile = kOob + "getserversResponse" + QByteArray("\\\0\0\0\0\x6d\x38", 7) +
                         QByteArray("\\\x7f\0\0\x01\0\0", 7);
    for (int i = 0; i < 1000; ++i)
        hostile += addressRecord(a.port());
    hostile += QByteArray("\\\x7f\0", 3);
    master.pages = {QByteArray(65000, '\xFF'), hostile, page({}, true)};
    find(master);
    ASSERT_EQ(addresses(), std::vector{a.address()});
    const ServerRecord& shown = finder->servers()[0];
    EXPECT_EQ(shown.state, State::Answered);
    EXPECT_EQ(shown.summary.hostname, "^1Fake ^7Server");
    EXPECT_EQ(shown.summary.playerList.size(), 256u);
    EXPECT_EQ(shown.summary.playerList[0].name, "^2Bot");
    EXPECT_EQ(a.infoQueries, 1);
}

TEST_F(FinderTest, AsksAtMostTheSetNumberOfServersAtOnce)
{
    settings.maxInFlight = 2;
    Outstanding outstanding;
    std::vector<std::unique_ptr<FakeServer>> fakes;
    std::vector<quint16> ports;
    for (int i = 0; i < 6; ++i) {
        fakes.push_back(std::make_unique<FakeServer>());
        fakes.back()->holdMs = 20;
        fakes.back()->outstanding = &outstanding;
        ports.push_back(fakes.back()->port());
    }
    FakeMaster master;
    master.pages = {page(ports, true)};
    find(master);
    ASSERT_EQ(finder->servers().size(), 6u);
    for (const ServerRecord& server : finder->servers())
        EXPECT_EQ(server.state, State::Answered);
    EXPECT_EQ(outstanding.most, 2);
}

TEST_F(FinderTest, AsksGivenServersDirectlyEachOnce)
{
    FakeServer a, silent;
    silent.silent = true;
    make();
    finder->queryServers({a.address(), "host:0", a.address(),
                          "localhost:" + std::to_string(a.port()), silent.address()});
    waitFinished();
    const auto& found = finder->servers();
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].state, State::Answered);
    EXPECT_EQ(found[0].requestedAs, a.address());
    EXPECT_EQ(found[1].state, State::Unresolved);
    EXPECT_EQ(found[1].requestedAs, "host:0");
    EXPECT_EQ(found[2].requestedAs, "localhost:" + std::to_string(a.port()));
    EXPECT_EQ(found[2].state, State::Answered);
    EXPECT_EQ(found[2].address, a.address());
    EXPECT_EQ(found[3].state, State::NoAnswer);
    EXPECT_EQ(a.infoQueries, 1);
}

TEST_F(FinderTest, ANewRoundDropsTheLastAndCancelEndsOne)
{
    FakeServer a, b;
    FakeMaster master;
    master.pages = {page({a.port()}, true)};
    make();
    finder->findServers({master.address()}, 68);
    finder->queryServers({b.address()});
    waitFinished();
    EXPECT_EQ(addresses(), std::vector{b.address()});
    EXPECT_EQ(master.queries, 0);

    finder->queryServers({a.address()});
    EXPECT_TRUE(finder->running());
    finder->cancel();
    EXPECT_FALSE(finder->running());
    EXPECT_TRUE(finder->servers().empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
}

TEST_F(FinderTest, IPv6ServersComeFromTheExtendedList)
{
    FakeServer v6(QHostAddress(QHostAddress::LocalHostIPv6));
    if (!v6.bound)
        GTEST_SKIP() << "no IPv6 loopback here";
    FakeServer v4;
    FakeMaster master;
    QByteArray extended = kOob + "getserversExtResponse/" + QByteArray(15, '\0') + "\x01" +
                          QByteArray(1, char(v6.port() >> 8)) +
                          QByteArray(1, char(v6.port() & 0xFF)) + "\\EOT";
    master.ipv6Pages = {extended};
    master.pages = {page({v4.port()}, true)};
    find(master);
    std::string sixAddress = "[::1]:" + std::to_string(v6.port());
    std::vector<std::string> found = addresses();
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected{v4.address(), sixAddress};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    ASSERT_TRUE(record(sixAddress));
    EXPECT_EQ(record(sixAddress)->state, State::Answered);
    EXPECT_EQ(master.ipv6Queries, 1);
}

TEST_F(FinderTest, AMasterWithoutTheExtendedListIsNotWaitedFor)
{
    FakeServer a;
    FakeMaster master; // ignores getserversExt
    master.pages = {page({a.port()}, true)};
    settings.masterTimeoutMs = 60000; // waiting for the list that never comes would hit the guard
    find(master);
    EXPECT_EQ(addresses(), std::vector{a.address()});
}

} // namespace
