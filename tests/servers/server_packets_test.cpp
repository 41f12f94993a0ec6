#include "servers/server_packets.h"

#include "support/byte_strings.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

using namespace servers;

const std::string kOob = "\xFF\xFF\xFF\xFF";

std::string record(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port)
{
    return std::string{'\\',    char(a),         char(b),          char(c),
                       char(d), char(port >> 8), char(port & 0xFF)};
}

std::string record6(std::string_view sixteen, uint16_t port)
{
    return "/" + std::string(sixteen) + std::string{char(port >> 8), char(port & 0xFF)};
}

std::vector<std::string> texts(const MasterPage& page)
{
    std::vector<std::string> out;
    for (const ServerAddress& address : page.addresses)
        out.push_back(AddressText(address));
    return out;
}

struct MasterCase {
    const char* what;
    std::string packet;
    bool isAnswer;
    std::vector<std::string> addresses;
    bool last;
};

class MasterResponseTest : public ::testing::TestWithParam<MasterCase> {};

TEST_P(MasterResponseTest, ReadsTheRecords)
{
    const MasterCase& row = GetParam();
    auto page = ParseMasterResponse(row.packet);
    ASSERT_EQ(page.has_value(), row.isAnswer) << hexBytes(row.packet);
    if (!page)
        return;
    EXPECT_EQ(texts(*page), row.addresses);
    EXPECT_EQ(page->last, row.last);
}

const std::string kLoopback6("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01", 16);
const std::string kDoc6("\x20\x01\x0d\xb8\0\0\0\0\0\0\0\0\0\0\0\x07", 16);

INSTANTIATE_TEST_SUITE_P(
    Packets, MasterResponseTest,
    ::testing::Values(
        MasterCase{"one page with the end",
                   kOob + "getserversResponse" + record(1, 2, 3, 4, 27960) +
                       record(10, 0, 0, 1, 27961) + "\\EOT" + std::string(3, '\0'),
                   true,
                   {"1.2.3.4:27960", "10.0.0.1:27961"},
                   true},
        MasterCase{"a page before the last",
                   kOob + "getserversResponse" + record(1, 2, 3, 4, 27960) + "\\",
                   true,
                   {"1.2.3.4:27960"},
                   false},
        MasterCase{"line feed before the records",
                   kOob + "getserversResponse\n" + record(1, 2, 3, 4, 27960) + "\\EOT",
                   true,
                   {"1.2.3.4:27960"},
                   true},
        MasterCase{"empty list", kOob + "getserversResponse\\EOT", true, {}, true},
        MasterCase{"truncated record",
                   kOob + "getserversResponse" + record(1, 2, 3, 4, 27960) + "\\\x05\x06\x07",
                   true,
                   {"1.2.3.4:27960"},
                   false},
        MasterCase{"unspecified address and port 0 dropped",
                   kOob + "getserversResponse" + record(0, 0, 0, 0, 27960) + record(1, 2, 3, 4, 0) +
                       record(1, 2, 3, 4, 1) + "\\EOT",
                   true,
                   {"1.2.3.4:1"},
                   true},
        MasterCase{"an address that starts like the end",
                   kOob + "getserversResponse" + record('E', 'O', 'T', 1, 27960) + "\\EOT",
                   true,
                   {"69.79.84.1:27960"},
                   true},
        MasterCase{"garbage ends the page",
                   kOob + "getserversResponse" + record(1, 2, 3, 4, 27960) + "x" +
                       record(5, 6, 7, 8, 27960),
                   true,
                   {"1.2.3.4:27960"},
                   false},
        MasterCase{"IPv6 records in the extended answer",
                   kOob + "getserversExtResponse" + record6(kLoopback6, 27960) +
                       record(1, 2, 3, 4, 27960) + record6(kDoc6, 27961) + "\\EOT",
                   true,
                   {"[::1]:27960", "1.2.3.4:27960", "[2001:db8::7]:27961"},
                   true},
        MasterCase{"no IPv6 records in the plain answer",
                   kOob + "getserversResponse" + record(1, 2, 3, 4, 27960) +
                       record6(kLoopback6, 27960),
                   true,
                   {"1.2.3.4:27960"},
                   false},
        MasterCase{"truncated IPv6 record",
                   kOob + "getserversExtResponse" + record6(kLoopback6, 27960).substr(0, 12),
                   true,
                   {},
                   false},
        MasterCase{"no out-of-band marker",
                   "getserversResponse" + record(1, 2, 3, 4, 27960),
                   false,
                   {},
                   false},
        MasterCase{"another command", kOob + "getserversResponsX\\EOT", false, {}, false},
        MasterCase{"status answer", kOob + "statusResponse\n\\a\\b", false, {}, false}),
    CaseName{});

TEST(MasterResponse, TakesAtMostTheBoundAndTheReadPart)
{
    std::string many = kOob + "getserversResponse";
    for (int i = 0; i < 20000; ++i)
        many += record(10, uint8_t(i >> 8), uint8_t(i), 1, 27960);
    auto page = ParseMasterResponse(many, 50);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->addresses.size(), 50u);
    page = ParseMasterResponse(many);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->addresses.size(), (kMaxPacketBytes - 4 - 18) / 7);
    EXPECT_FALSE(page->last);
}

TEST(ServerQueries, AreOutOfBandCommands)
{
    EXPECT_EQ(MasterQuery(68), kOob + "getservers 68 full empty");
    EXPECT_EQ(MasterQueryIpv6(68), kOob + "getserversExt Quake3Arena 68 full empty ipv6");
    EXPECT_EQ(MasterQueryIpv6(71), kOob + "getserversExt openarena 71 full empty ipv6");
    EXPECT_EQ(InfoQuery("abc"), kOob + "getinfo abc");
    EXPECT_EQ(StatusQuery("abc"), kOob + "getstatus abc");
}

TEST(InfoResponse, KeepsPairsInOrderAsBytes)
{
    auto pairs = ParseInfoResponse(kOob + "infoResponse\n\\challenge\\xyz\\hostname\\^1My "
                                          "\xE9Server\\empty\\\\mapname\\q3dm17");
    ASSERT_TRUE(pairs);
    InfoPairs expected{{"challenge", "xyz"},
                       {"hostname", "^1My \xE9Server"},
                       {"empty", ""},
                       {"mapname", "q3dm17"}};
    EXPECT_EQ(*pairs, expected);
    EXPECT_EQ(InfoValue(*pairs, "HOSTNAME").value_or("-"), "^1My \xE9Server");
    EXPECT_FALSE(InfoValue(*pairs, "missing"));
}

struct InfoCase {
    const char* what;
    std::string packet;
    std::optional<InfoPairs> pairs;
};

class InfoResponseTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoResponseTest, ReadsOrRefuses)
{
    EXPECT_EQ(ParseInfoResponse(GetParam().packet), GetParam().pairs);
}

INSTANTIATE_TEST_SUITE_P(
    Packets, InfoResponseTest,
    ::testing::Values(
        InfoCase{"command in any case", kOob + "inforesponse\n\\a\\1", InfoPairs{{"a", "1"}}},
        InfoCase{"NUL ends the text",
                 kOob + "infoResponse\n\\a\\1" + std::string(1, '\0') + "\\b\\2",
                 InfoPairs{{"a", "1"}}},
        InfoCase{"key without value", kOob + "infoResponse\n\\a\\1\\b",
                 InfoPairs{{"a", "1"}, {"b", ""}}},
        InfoCase{"empty keys skipped", kOob + "infoResponse\n\\\\1\\a\\2", InfoPairs{{"a", "2"}}},
        InfoCase{"second line not read", kOob + "infoResponse\n\\a\\1\n\\b\\2",
                 InfoPairs{{"a", "1"}}},
        InfoCase{"no info string", kOob + "infoResponse", InfoPairs{}},
        InfoCase{"longer command", kOob + "infoResponses\n\\a\\1", std::nullopt},
        InfoCase{"status is not info", kOob + "statusResponse\n\\a\\1", std::nullopt},
        InfoCase{"no marker", "infoResponse\n\\a\\1", std::nullopt},
        InfoCase{"short marker", "\xFF\xFF\xFFinfoResponse\n\\a\\1", std::nullopt}),
    CaseName{});

TEST(InfoResponse, BoundsCountsAndLengths)
{
    std::string packet = kOob + "infoResponse\n";
    for (int i = 0; i < 1000; ++i)
        packet += "\\k" + std::to_string(i) + "\\v";
    auto pairs = ParseInfoResponse(packet);
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->size(), kMaxInfoPairs);

    pairs = ParseInfoResponse(kOob + "infoResponse\n\\" + std::string(5000, 'k') + "\\" +
                              std::string(100000, 'v'));
    ASSERT_TRUE(pairs);
    ASSERT_EQ(pairs->size(), 1u);
    EXPECT_EQ(pairs->front().first.size(), kMaxKeyBytes);
    EXPECT_EQ(pairs->front().second.size(), kMaxValueBytes);
}

TEST(StatusResponse, ReadsRulesAndPlayersSkippingOtherLines)
{
    auto status = ParseStatusResponse(kOob + "statusResponse\n\\sv_hostname\\Box\\challenge\\c1\n"
                                             "12 50 \"^1Red\"\n"
                                             "-3 0 \"Bot \"quoted\"\"\r\n"
                                             "garbage line\n"
                                             "5 \"no ping\"\n"
                                             "5 6 no quotes\n"
                                             "1 2 \"unclosed\n"
                                             "\n"
                                             "7   8   \"spaced\"\n");
    ASSERT_TRUE(status);
    InfoPairs rules{{"sv_hostname", "Box"}, {"challenge", "c1"}};
    EXPECT_EQ(status->pairs, rules);
    ASSERT_EQ(status->players.size(), 3u);
    EXPECT_EQ(status->players[0].score, 12);
    EXPECT_EQ(status->players[0].ping, 50);
    EXPECT_EQ(status->players[0].name, "^1Red");
    EXPECT_EQ(status->players[1].score, -3);
    EXPECT_EQ(status->players[1].name, "Bot \"quoted\"");
    EXPECT_EQ(status->players[2].name, "spaced");
    EXPECT_FALSE(ParseStatusResponse(kOob + "infoResponse\n\\a\\b"));
    EXPECT_FALSE(ParseStatusResponse(kOob + "statusResponse99\n\\a\\b"));
}

TEST(StatusResponse, BoundsPlayersNamesAndNumbers)
{
    std::string packet = kOob + "statusResponse\n\\a\\b\n";
    for (int i = 0; i < 1000; ++i)
        packet += "1 2 \"p" + std::to_string(i) + "\"\n";
    auto status = ParseStatusResponse(packet);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->players.size(), kMaxPlayers);

    status = ParseStatusResponse(kOob + "statusResponse\n\\a\\b\n1 2 \"" + std::string(3000, 'n') +
                                 "\"\n99999999999999999999 1 \"huge\"\n");
    ASSERT_TRUE(status);
    ASSERT_EQ(status->players.size(), 1u);
    EXPECT_EQ(status->players[0].name.size(), kMaxNameBytes);
}

TEST(Summary, InfoAloneGivesTheCounts)
{
    InfoPairs info{{"hostname", "^2Green"}, {"mapname", "oa_dm1"}, {"gametype", "4"},
                   {"game", "cpma"},        {"clients", "5"},      {"g_humanplayers", "3"},
                   {"sv_maxclients", "12"}, {"g_needpass", "1"},   {"protocol", "71"}};
    ServerSummary summary = Summarize(&info, nullptr);
    EXPECT_EQ(summary.hostname, "^2Green");
    EXPECT_EQ(summary.map, "oa_dm1");
    EXPECT_EQ(summary.gameType, 4);
    EXPECT_EQ(summary.gameName, "cpma");
    EXPECT_EQ(summary.players, 5);
    EXPECT_EQ(summary.bots, 2);
    EXPECT_EQ(summary.maxPlayers, 12);
    EXPECT_TRUE(summary.needsPassword);
    EXPECT_EQ(summary.protocol, 71);
    EXPECT_TRUE(summary.rules.empty());
}

TEST(Summary, StatusGivesPlayersBotsAndRules)
{
    StatusAnswer status{{{"sv_hostname", "Rules Host"},
                         {"mapname", "q3dm6"},
                         {"g_gametype", "3"},
                         {"fs_game", "baseoa"},
                         {"sv_maxclients", "8"}},
                        {{1, 0, "Bot"}, {2, 40, "Human"}, {3, 0, "Bot2"}}};
    InfoPairs info{{"hostname", "Info Host"}, {"clients", "9"}, {"g_humanplayers", "9"}};
    ServerSummary summary = Summarize(&info, &status);
    EXPECT_EQ(summary.hostname, "Info Host");
    EXPECT_EQ(summary.map, "q3dm6");
    EXPECT_EQ(summary.gameType, 3);
    EXPECT_EQ(summary.gameName, ""); // the base game under its own folder's name
    EXPECT_EQ(summary.players, 3);
    EXPECT_EQ(summary.bots, 2);
    EXPECT_EQ(summary.maxPlayers, 8);
    EXPECT_FALSE(summary.needsPassword);
    EXPECT_EQ(summary.rules, status.pairs);
    ASSERT_EQ(summary.playerList.size(), 3u);
    EXPECT_EQ(summary.playerList[1].name, "Human");
}

TEST(Summary, NumbersThatLieAreBounded)
{
    InfoPairs info{{"gametype", "-4"},        {"clients", "99999999"}, {"g_humanplayers", "100"},
                   {"sv_maxclients", "many"}, {"g_needpass", "7"},     {"protocol", "x"}};
    ServerSummary summary = Summarize(&info, nullptr);
    EXPECT_EQ(summary.gameType, -1);
    EXPECT_EQ(summary.players, 1024);
    EXPECT_EQ(summary.bots, 924);
    EXPECT_EQ(summary.maxPlayers, 0);
    EXPECT_TRUE(summary.needsPassword);
    EXPECT_EQ(summary.protocol, 0);
    InfoPairs fewer{{"clients", "2"}, {"g_humanplayers", "5"}};
    EXPECT_EQ(Summarize(&fewer, nullptr).bots, 0);
    EXPECT_EQ(Summarize(nullptr, nullptr).gameType, -1);
}

TEST(GameTypes, HaveShortNames)
{
    std::vector<std::string> names;
    for (int type = -1; type <= 13; ++type)
        names.push_back(GameTypeName(type));
    std::vector<std::string> expected{"",
                                      "FFA",
                                      "1v1",
                                      "SP",
                                      "TDM",
                                      "CTF",
                                      "OneFlag",
                                      "Overload",
                                      "Harvester",
                                      "Elimination",
                                      "CTF Elimination",
                                      "Last Man Standing",
                                      "Double Domination",
                                      "Domination",
                                      "13"};
    EXPECT_EQ(names, expected);
}

struct HostPortCase {
    const char* what;
    std::string text;
    std::optional<std::pair<std::string, uint16_t>> expected;
};

class HostPortTest : public ::testing::TestWithParam<HostPortCase> {};

TEST_P(HostPortTest, Splits)
{
    auto split = SplitHostPort(GetParam().text, 27960);
    std::optional<std::pair<std::string, uint16_t>> got;
    if (split)
        got.emplace(split->host, split->port);
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostPortTest,
    ::testing::Values(HostPortCase{"name", "example.org", std::pair{"example.org", 27960}},
                      HostPortCase{"name and port", " example.org:27961 ",
                                   std::pair{"example.org", 27961}},
                      HostPortCase{"IPv4 and port", "1.2.3.4:1", std::pair{"1.2.3.4", 1}},
                      HostPortCase{"bracketed IPv6", "[::1]:27962", std::pair{"::1", 27962}},
                      HostPortCase{"bracketed IPv6 alone", "[::1]", std::pair{"::1", 27960}},
                      HostPortCase{"bare IPv6", "2001:db8::1", std::pair{"2001:db8::1", 27960}},
                      HostPortCase{"port 0", "host:0", std::nullopt},
                      HostPortCase{"port too big", "host:65536", std::nullopt},
                      HostPortCase{"port not a number", "host:27a", std::nullopt},
                      HostPortCase{"empty port", "host:", std::nullopt},
                      HostPortCase{"no host", ":27960", std::nullopt},
                      HostPortCase{"empty", "  ", std::nullopt},
                      HostPortCase{"unclosed bracket", "[::1:27960", std::nullopt},
                      HostPortCase{"text after bracket", "[::1]x", std::nullopt}),
    CaseName{});

} // namespace
