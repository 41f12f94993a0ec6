#include "launch/game_link.h"
#include "launch/startup_arguments.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

struct LinkCase {
    const char* what;
    const char* link;
    const char* address;  // nullptr: refused
    const char* password; // when accepted
};

class GameLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(GameLinkTest, AcceptsOnlyAHostAndAPort)
{
    const LinkCase& c = GetParam();
    GameLinkResult result = ParseGameLink(c.link);
    if (!c.address) {
        EXPECT_FALSE(result.link) << c.link << " gave " << result.link->address;
        EXPECT_FALSE(result.error.empty()) << "a refusal says why";
        return;
    }
    ASSERT_TRUE(result.link) << c.link << ": " << result.error;
    EXPECT_EQ(result.link->address, c.address);
    EXPECT_EQ(result.link->password, c.password);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameLinkTest,
    ::testing::Values(
        LinkCase{"address and port", "quake3://connect/192.168.1.5:27961", "192.168.1.5:27961", ""},
        LinkCase{"host name without port", "quake3://connect/q3.example.org", "q3.example.org", ""},
        LinkCase{"scheme and verb in any case", "QUAKE3://Connect/my-server.net:27960",
                 "my-server.net:27960", ""},
        LinkCase{"openarena link", "openarena://connect/10.0.0.2:27960", "10.0.0.2:27960", ""},
        LinkCase{"a browser's trailing slash", "quake3://connect/10.0.0.2:27960/", "10.0.0.2:27960",
                 ""},
        LinkCase{"password", "quake3://connect/10.0.0.2:27960?password=s3cr.et", "10.0.0.2:27960",
                 "s3cr.et"},
        LinkCase{"IPv6 with port", "quake3://connect/[2001:db8::1]:27960", "[2001:db8::1]:27960",
                 ""},
        LinkCase{"IPv6 without port", "quake3://connect/[::1]", "[::1]", ""},
        LinkCase{"lowest and highest port", "quake3://connect/a:1", "a:1", ""},
        LinkCase{"highest port", "quake3://connect/a:65535", "a:65535", ""},
        LinkCase{"port 0", "quake3://connect/a:0", nullptr, ""},
        LinkCase{"port above 65535", "quake3://connect/a:65536", nullptr, ""},
        LinkCase{"port with letters", "quake3://connect/a:27960x", nullptr, ""},
        LinkCase{"empty port", "quake3://connect/a:", nullptr, ""},
        LinkCase{"bare IPv6 without brackets", "quake3://connect/2001:db8::1", nullptr, ""},
        LinkCase{"IPv6 brackets around a name", "quake3://connect/[evil.org]:1", nullptr, ""},
        LinkCase{"no connect verb", "quake3://10.0.0.2:27960", nullptr, ""},
        LinkCase{"no server", "quake3://connect/", nullptr, ""},
        LinkCase{"another scheme", "http://connect/10.0.0.2", nullptr, ""},
        LinkCase{"semicolon command", "quake3://connect/1.2.3.4;quit", nullptr, ""},
        LinkCase{"plus command", "quake3://connect/1.2.3.4+exec+evil.cfg", nullptr, ""},
        LinkCase{"blank", "quake3://connect/1.2.3.4 +rcon", nullptr, ""},
        LinkCase{"double quote", "quake3://connect/1.2.3.4\"+quit", nullptr, ""},
        LinkCase{"single quote", "quake3://connect/1.2.3.4'", nullptr, ""},
        LinkCase{"percent escape left undecoded", "quake3://connect/1.2.3.4%3Bquit", nullptr, ""},
        LinkCase{"escaped blank", "quake3://connect/1.2.3.4%20+quit", nullptr, ""},
        LinkCase{"line break", "quake3://connect/1.2.3.4\nquit", nullptr, ""},
        LinkCase{"path after the port", "quake3://connect/1.2.3.4:27960/x", nullptr, ""},
        LinkCase{"semicolon in the password", "quake3://connect/a:1?password=x;quit", nullptr, ""},
        LinkCase{"quote in the password", "quake3://connect/a:1?password=x\"", nullptr, ""},
        LinkCase{"percent in the password", "quake3://connect/a:1?password=x%22", nullptr, ""},
        LinkCase{"something else after ?", "quake3://connect/a:1?exec=evil", nullptr, ""},
        LinkCase{"empty password", "quake3://connect/a:1?password=", nullptr, ""},
        LinkCase{"double dot in the host", "quake3://connect/a..b", nullptr, ""}),
    CaseName());

struct LinkArgvCase {
    const char* what;
    std::vector<std::string> arguments;
    const char* link; // nullptr: none
    bool go;
};

class LinkArgvTest : public ::testing::TestWithParam<LinkArgvCase> {};

TEST_P(LinkArgvTest, ALinkIsAnArgumentOfItsOwn)
{
    const LinkArgvCase& c = GetParam();
    StartupRequest request = ParseStartupArgv(c.arguments);
    ASSERT_EQ(request.link.has_value(), c.link != nullptr);
    if (c.link) {
        EXPECT_EQ(*request.link, c.link);
    }
    EXPECT_EQ(request.go, c.go);
    EXPECT_FALSE(request.load) << "a link is no file to load";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkArgvTest,
    ::testing::Values(LinkArgvCase{"a browser's link",
                                   {"quake3://connect/1.2.3.4:27960"},
                                   "quake3://connect/1.2.3.4:27960",
                                   false},
                      LinkArgvCase{"a link that holds /go is still only a link",
                                   {"openarena://connect/a /go /load: x"},
                                   "openarena://connect/a /go /load: x",
                                   false},
                      LinkArgvCase{"the first of two links",
                                   {"quake3://connect/a", "quake3://connect/b"},
                                   "quake3://connect/a",
                                   false},
                      LinkArgvCase{"no link", {"/go"}, nullptr, true}),
    CaseName());

} // namespace
