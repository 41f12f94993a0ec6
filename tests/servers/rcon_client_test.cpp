// The remote console against a fake server in the test itself, on 127.0.0.1 only.

#include "servers/rcon_client.h"

#include "support/fake_rcon_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using servers::RconClient;
using servers::RconRefusal;
using servers::RconTimings;

// What a client reported, in order.
struct Recorder {
    std::vector<RconClient::Reply> answered, unanswered;
    std::vector<std::pair<RconClient::Reply, RconRefusal>> refused;
    bool resolved = false;
    size_t reports() const { return answered.size() + unanswered.size() + refused.size(); }

    RconClient::Events events()
    {
        RconClient::Events e;
        e.answered = [this](const RconClient::Reply& r) { answered.push_back(r); };
        e.unanswered = [this](const RconClient::Reply& r) { unanswered.push_back(r); };
        e.refused = [this](const RconClient::Reply& r, RconRefusal why) {
            refused.emplace_back(r, why);
        };
        e.resolved = [this](const servers::ServerAddress* address, const std::string&) {
            resolved = address != nullptr;
        };
        return e;
    }
};

RconTimings quick()
{
    RconTimings t;
    t.spacingMs = 20;
    t.quietMs = 60;
    t.answerTimeoutMs = 400;
    t.retries = 2;
    return t;
}

class RconClientTest : public ::testing::Test {
protected:
    void connect(const RconTimings& timings = quick())
    {
        ASSERT_TRUE(server.bound);
        client = std::make_unique<RconClient>(timings);
        client->setEvents(recorder.events());
        client->setServer(server.address());
        client->setPassword("s3cret");
    }

    FakeRconServer server;
    Recorder recorder;
    std::unique_ptr<RconClient> client;
};

TEST_F(RconClientTest, CollectsAnAnswerOfSeveralPackets)
{
    server.answers["status"] = {"map: oa_dm1\n", "num score ping name\n", "--- -----\n"};
    connect();
    client->send("status");
    ASSERT_TRUE(runUntil([&] { return recorder.reports() == 1; }));
    ASSERT_EQ(recorder.answered.size(), 1u);
    EXPECT_EQ(recorder.answered[0].command, "status");
    EXPECT_EQ(recorder.answered[0].text, "map: oa_dm1\nnum score ping name\n--- -----\n");
    EXPECT_TRUE(recorder.resolved);
}

TEST_F(RconClientTest, AWrongPasswordHoldsTheCommandUntilAnotherIsGiven)
{
    connect();
    client->setPassword("wrong");
    client->send("addbot sarge");
    client->send("status");
    ASSERT_TRUE(runUntil([&] { return recorder.refused.size() == 1; }));
    EXPECT_EQ(recorder.refused[0].first.command, "addbot sarge");
    EXPECT_EQ(recorder.refused[0].second, RconRefusal::BadPassword);
    EXPECT_TRUE(client->heldByRefusal());
    EXPECT_EQ(client->pending(), 2u) << "nothing typed is dropped";

    client->setPassword("s3cret");
    ASSERT_TRUE(runUntil([&] { return recorder.answered.size() == 2; }));
    EXPECT_EQ(recorder.answered[0].command, "addbot sarge");
    EXPECT_EQ(recorder.answered[1].command, "status");
    EXPECT_EQ(server.received, (std::vector<QByteArray>{"addbot sarge", "status"}));
}

TEST_F(RconClientTest, ASilentServerIsTriedAgainThenReportedUnanswered)
{
    server.silent = true;
    connect();
    client->send("status");
    client->send("serverinfo");
    ASSERT_TRUE(runUntil([&] { return recorder.unanswered.size() == 2; }));
    EXPECT_EQ(recorder.unanswered[0].command, "status");
    EXPECT_EQ(recorder.unanswered[1].command, "serverinfo");
    EXPECT_EQ(server.packetsSeen, 2 * (1 + quick().retries));
    EXPECT_TRUE(recorder.answered.empty());
}

TEST_F(RconClientTest, ACommandTheRateLimitDroppedIsSentAgainInOrder)
{
    // The client spaces its commands less than the server allows: the second is dropped
    // without an answer, and the client must send it again rather than lose it.
    server.minimumGapMs = 250;
    connect();
    for (const char* command : {"say one", "say two", "say three"})
        client->send(command);
    ASSERT_TRUE(runUntil([&] { return recorder.reports() == 3; }));
    EXPECT_GT(server.dropped, 0) << "the fake's limit was not reached; the case proves nothing";
    ASSERT_EQ(recorder.answered.size(), 3u);
    EXPECT_EQ(server.received, (std::vector<QByteArray>{"say one", "say two", "say three"}));
}

TEST_F(RconClientTest, TheDefaultSpacingStaysWithinTheEnginesLimit)
{
    server.minimumGapMs = 500;
    RconTimings timings;
    timings.quietMs = 60;
    connect(timings);
    for (const char* command : {"status", "say hi"})
        client->send(command);
    ASSERT_TRUE(runUntil([&] { return recorder.reports() == 2; }));
    EXPECT_EQ(recorder.answered.size(), 2u);
    // A default spacing below the engine's half second would show as a drop here.
    EXPECT_LE(server.dropped, 1);
}

TEST_F(RconClientTest, IgnoresPacketsFromAnotherPortAndHostileOnes)
{
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress(QHostAddress::LocalHost), 0));
    server.junkFirst = {kOob.left(3), kOob + "statusResponse\n\\a\\b", kOob + "printx",
                        QByteArray("print\nno marker")};
    server.answers["status"] = {"the real answer\n"};
    connect();
    client->send("status");
    ASSERT_TRUE(runUntil([&] { return recorder.reports() == 1; }));
    ASSERT_EQ(recorder.answered.size(), 1u);
    EXPECT_EQ(recorder.answered[0].text, "the real answer\n");

    // An answer from another port than the one asked is not the server's.
    server.answerFrom = &other;
    client->send("status");
    ASSERT_TRUE(runUntil([&] { return recorder.reports() == 2; }));
    EXPECT_EQ(recorder.unanswered.size(), 1u);
}

TEST_F(RconClientTest, BoundsAnOversizedAnswerAndAFlood)
{
    server.answers["big"] = {QByteArray(60000, 'a')};
    server.answers["flood"] = std::vector<QByteArray>(servers::kMaxRconAnswerPackets + 200, "x\n");
    connect();
    client->send("big");
    client->send("flood");
    ASSERT_TRUE(runUntil([&] { return recorder.reports() == 2; }));
    ASSERT_EQ(recorder.answered.size(), 2u);
    EXPECT_EQ(recorder.answered[0].text.size(), 60000u);
    EXPECT_LE(recorder.answered[1].text.size(), 2 * servers::kMaxRconAnswerPackets);
}

TEST_F(RconClientTest, KeepsOneBackgroundStatusAtATime)
{
    connect();
    EXPECT_NE(client->send("status", true), 0u);
    EXPECT_EQ(client->send("status", true), 0u);
    client->send("say typed");
    ASSERT_TRUE(runUntil([&] { return recorder.reports() == 2; }));
    EXPECT_TRUE(recorder.answered[0].background);
    EXPECT_FALSE(recorder.answered[1].background);
    runFor(100);
    EXPECT_EQ(recorder.reports(), 2u);
}

TEST_F(RconClientTest, ReportsAnAddressThatIsNone)
{
    client = std::make_unique<RconClient>(quick());
    bool told = false;
    std::string problem;
    RconClient::Events events;
    events.resolved = [&](const servers::ServerAddress* address, const std::string& text) {
        told = address == nullptr;
        problem = text;
    };
    client->setEvents(events);
    client->setServer("host:99999");
    ASSERT_TRUE(runUntil([&] { return told; }));
    EXPECT_FALSE(problem.empty());
}

} // namespace
