// The system-socket UDP layer: literal addresses, a datagram there and back, and lookups that
// are cancelled or outlived by their receiver.

#include "servers/udp_socket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using servers::AddressLiteral;
using servers::ServerAddress;
using servers::UdpSocket;

template <class Until> bool spinUntil(Until until, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!until() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return until();
}

TEST(AddressLiteralTest, TellsAddressesFromNames)
{
    struct Case {
        const char* text;
        bool literal;
        bool ipv6;
    };
    const Case cases[] = {
        {"127.0.0.1", true, false},    {"192.0.2.7", true, false},
        {"::1", true, true},           {"[2001:db8::1]", true, true},
        {"2001:db8::1", true, true},   {"localhost", false, false},
        {"1.2.3.4.5", false, false},   {"", false, false},
        {"[127.0.0.1]", false, false}, {"master.ioquake3.org", false, false},
    };
    for (const Case& c : cases) {
        std::optional<ServerAddress> address = AddressLiteral(c.text, 27960);
        EXPECT_EQ(address.has_value(), c.literal) << c.text;
        if (address) {
            EXPECT_EQ(address->ipv6, c.ipv6) << c.text;
            EXPECT_EQ(address->port, 27960) << c.text;
        }
    }
    EXPECT_EQ(servers::AddressText(*AddressLiteral("192.0.2.7", 27950)), "192.0.2.7:27950");
}

TEST(UdpSocketTest, ADatagramArrivesWithItsSenderAndIsCutToTheBuffer)
{
    std::unique_ptr<UdpSocket> a = UdpSocket::open(false);
    std::unique_ptr<UdpSocket> b = UdpSocket::open(false);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a->localPort(), 0);
    ASSERT_GT(b->requestReceiveBuffer(1 << 16), 0);
    QObject context;
    int woken = 0;
    b->onReadable(&context, [&] { ++woken; });
    char buffer[16];
    ServerAddress from;
    EXPECT_FALSE(b->hasPending());
    EXPECT_EQ(b->receive(buffer, sizeof buffer, from), -1) << "nothing waits yet";

    EXPECT_TRUE(a->send(*AddressLiteral("127.0.0.1", b->localPort()), "ping"));
    EXPECT_TRUE(a->send(*AddressLiteral("127.0.0.1", b->localPort()), "longer than two"));
    ASSERT_TRUE(spinUntil([&] { return woken > 0; })) << "the event loop is told";
    ASSERT_TRUE(spinUntil([&] { return b->hasPending(); }));
    ASSERT_EQ(b->receive(buffer, sizeof buffer, from), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    EXPECT_EQ(from, *AddressLiteral("127.0.0.1", a->localPort()));
    ASSERT_TRUE(spinUntil([&] { return b->hasPending(); }));
    EXPECT_EQ(b->receive(buffer, 2, from), 2) << "cut to the buffer, the rest dropped";
    EXPECT_EQ(b->receive(buffer, sizeof buffer, from), -1);

    EXPECT_FALSE(a->send(*AddressLiteral("::1", b->localPort()), "x"))
        << "an IPv6 address is not sent to from an IPv4 socket";
}

TEST(LookUpHostTest, ACancelledLookupOrOneWhoseReceiverWentSaysNothing)
{
    bool cancelledAnswered = false;
    bool goneAnswered = false;
    bool keptAnswered = false;
    std::vector<ServerAddress> kept;
    QObject context;
    int cancelled = servers::LookUpHost(
        "localhost", 1, &context, [&](std::vector<ServerAddress>) { cancelledAnswered = true; });
    servers::CancelLookup(cancelled);
    {
        QObject gone;
        servers::LookUpHost("localhost", 2, &gone,
                            [&](std::vector<ServerAddress>) { goneAnswered = true; });
    }
    servers::LookUpHost("localhost", 3, &context, [&](std::vector<ServerAddress> found) {
        keptAnswered = true;
        kept = std::move(found);
    });
    ASSERT_TRUE(spinUntil([&] { return keptAnswered; }));
    ASSERT_FALSE(kept.empty()) << "localhost has an address";
    EXPECT_EQ(kept.front().port, 3);
    // The other two answers were handed in before or with this one, or soon after.
    spinUntil([] { return false; }, 200);
    EXPECT_FALSE(cancelledAnswered);
    EXPECT_FALSE(goneAnswered);
}

} // namespace
