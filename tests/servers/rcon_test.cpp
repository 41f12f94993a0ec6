#include "servers/rcon.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

using namespace servers;
using State = RconPlayer::State;

const std::string kOob = "\xFF\xFF\xFF\xFF";

TEST(RconPacket, PutsThePasswordAndTheCommandAfterTheMarker)
{
    EXPECT_EQ(RconPacket("s3cret", "map oa_dm2"), kOob + "rcon s3cret map oa_dm2");
}

struct PrintCase {
    const char* what;
    std::string packet;
    std::optional<std::string> text;
};

class ParseRconPrintTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(ParseRconPrintTest, TakesThePrintedText)
{
    EXPECT_EQ(ParseRconPrint(GetParam().packet), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Packets, ParseRconPrintTest,
    ::testing::Values(PrintCase{"a print", kOob + "print\nmap: oa_dm1\n", "map: oa_dm1\n"},
                      PrintCase{"an empty print (a command that says nothing)", kOob + "print\n",
                                ""},
                      PrintCase{"text after a NUL is not read",
                                kOob + "print\nok\n" + std::string(1, '\0') + "x", "ok\n"},
                      PrintCase{"no marker", "print\nhello", std::nullopt},
                      PrintCase{"a truncated marker", "\xFF\xFF\xFF", std::nullopt},
                      PrintCase{"another answer", kOob + "statusResponse\n\\a\\b", std::nullopt},
                      PrintCase{"print without its line break", kOob + "print", std::nullopt},
                      PrintCase{"an oversized packet is read up to the bound",
                                kOob + "print\n" + std::string(kMaxPacketBytes * 2, 'a'),
                                std::string(kMaxPacketBytes - 10, 'a')}),
    CaseName());

TEST(RefusalOf, TellsAWrongPasswordAndAMissingOne)
{
    EXPECT_EQ(RefusalOf("Bad rconpassword.\n"), RconRefusal::BadPassword);
    EXPECT_EQ(RefusalOf("No rconpassword set on the server.\n"), RconRefusal::NoPasswordSet);
    EXPECT_EQ(RefusalOf("map: oa_dm1\n"), RconRefusal::None);
    EXPECT_EQ(RefusalOf("broadcast: print \"Bad rconpassword.\"\n"), RconRefusal::None);
}

TEST(FitsRconPassword, RefusesWhatWouldEndTheValueOrTheWord)
{
    EXPECT_TRUE(FitsRconPassword("kro-rcon_42!"));
    for (std::string bad : {"", "two words", "a\"b", "a;b", "a\nb", "a\rb", "tab\there"})
        EXPECT_FALSE(FitsRconPassword(bad)) << bad;
}

TEST(HoldsRconPassword, FindsEveryWayOfNamingIt)
{
    for (std::string secret : {"rcon pass status", "set rconpassword abc", "RCONPASSWORD x",
                               "seta sv_rconPassword y", "rcon_password z"})
        EXPECT_TRUE(HoldsRconPassword(secret)) << secret;
    for (std::string plain : {"status", "say hello", "map oa_dm2", "addbot sarge"})
        EXPECT_FALSE(HoldsRconPassword(plain)) << plain;
}

TEST(CompleteCommand, OffersTheCommonCommandsByPrefix)
{
    EXPECT_EQ(CompleteCommand("ma"), (std::vector<std::string>{"map", "map_restart"}));
    EXPECT_EQ(CompleteCommand("CL"), (std::vector<std::string>{"clientkick"}));
    EXPECT_EQ(CompleteCommand("zzz"), std::vector<std::string>{});
    EXPECT_EQ(CompleteCommand("").size(), ConsoleCommands().size());
}

struct StatusCase {
    const char* what;
    std::string answer;
    std::string map;
    std::vector<RconPlayer> players;
};

class ParseRconStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ParseRconStatusTest, ReadsTheTable)
{
    std::optional<RconStatus> status = ParseRconStatus(GetParam().answer);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->map, GetParam().map);
    EXPECT_EQ(status->players, GetParam().players);
}

const char* const kOldHeader =
    "num score ping name            lastmsg address               qport rate\n"
    "--- ----- ---- --------------- ------- --------------------- ----- -----\n";
const char* const kNewHeader =
    "cl score ping name            address                                 rate \n"
    "-- ----- ---- --------------- --------------------------------------- -----\n";

INSTANTIATE_TEST_SUITE_P(
    Answers, ParseRconStatusTest,
    ::testing::Values(
        StatusCase{
            "an empty server", std::string("map: oa_dm1\n") + kOldHeader + "\n", "oa_dm1", {}},
        StatusCase{
            "a bot (older layout)",
            std::string("map: q3dm17\n") + kOldHeader +
                "  0     5    0 Sarge^7              50 bot                    8214 16384\n\n",
            "q3dm17",
            {{0, 5, 0, State::Active, "Sarge", 50, "bot", 8214, 16384}}},
        StatusCase{
            "a name with colour codes and blanks",
            std::string("map: q3dm17\n") + kOldHeader +
                "  1    12   48 ^1Red ^4Blue^7        0 192.168.1.20:27960    31337 25000\n",
            "q3dm17",
            {{1, 12, 48, State::Active, "^1Red ^4Blue", 0, "192.168.1.20:27960", 31337, 25000}}},
        StatusCase{"connecting and zombie clients",
                   std::string("map: q3dm6\n") + kOldHeader +
                       "  2     0 CNCT Newcomer^7         1200 10.0.0.5:27960         4321  3000\n"
                       "  3    -2 ZMBI Gone Away^7        3000 10.0.0.6:27961         1111  3000\n",
                   "q3dm6",
                   {{2, 0, 0, State::Connecting, "Newcomer", 1200, "10.0.0.5:27960", 4321, 3000},
                    {3, -2, 0, State::Zombie, "Gone Away", 3000, "10.0.0.6:27961", 1111, 3000}}},
        StatusCase{"the newer layout, with the colour reset before the address",
                   std::string("map: oa_dm2\n") + kNewHeader +
                       " 0     0    0 Angelyss        ^7bot                                    "
                       "16384\n"
                       " 1     3   21 ^3Kro Player     ^7127.0.0.1:27961                        "
                       "25000\n",
                   "oa_dm2",
                   {{0, 0, 0, State::Active, "Angelyss", -1, "bot", -1, 16384},
                    {1, 3, 21, State::Active, "^3Kro Player", -1, "127.0.0.1:27961", -1, 25000}}},
        StatusCase{"CR LF line ends and broken rows left out",
                   std::string("map: oa_dm3\r\n") + kOldHeader +
                       "  0     1    0 Grunt^7              50 bot                    1 16384\r\n"
                       "  x     1    0 Broken^7             50 bot                    1 16384\r\n"
                       "  4     1 FAST Broken^7             50 bot                    1 16384\r\n"
                       "  5     1    0\r\n",
                   "oa_dm3",
                   {{0, 1, 0, State::Active, "Grunt", 50, "bot", 1, 16384}}}),
    CaseName());

TEST(ParseRconStatus, IsNothingForAnotherAnswer)
{
    EXPECT_FALSE(ParseRconStatus("Bad rconpassword.\n"));
    EXPECT_FALSE(ParseRconStatus(""));
}

TEST(ParseRconStatus, TakesAtMostTheBoundOfPlayers)
{
    std::string answer = std::string("map: big\n") + kOldHeader;
    for (size_t i = 0; i < kMaxRconPlayers + 50; ++i)
        answer += std::to_string(i) + " 0 0 Bot^7 50 bot 1 16384\n";
    std::optional<RconStatus> status = ParseRconStatus(answer);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->players.size(), kMaxRconPlayers);
}

TEST(IsLocalNetworkAddress, KnowsThePrivateRanges)
{
    auto v4 = [](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        ServerAddress address;
        address.bytes[0] = a, address.bytes[1] = b, address.bytes[2] = c, address.bytes[3] = d;
        return address;
    };
    for (ServerAddress local : {v4(127, 0, 0, 1), v4(10, 1, 2, 3), v4(172, 16, 0, 1),
                                v4(172, 31, 255, 1), v4(192, 168, 1, 5), v4(169, 254, 3, 3)})
        EXPECT_TRUE(IsLocalNetworkAddress(local)) << AddressText(local);
    for (ServerAddress remote : {v4(8, 8, 8, 8), v4(172, 32, 0, 1), v4(192, 169, 0, 1)})
        EXPECT_FALSE(IsLocalNetworkAddress(remote)) << AddressText(remote);
    ServerAddress loopback6;
    loopback6.ipv6 = true;
    loopback6.bytes[15] = 1;
    EXPECT_TRUE(IsLocalNetworkAddress(loopback6));
    ServerAddress global6;
    global6.ipv6 = true;
    global6.bytes[0] = 0x20, global6.bytes[1] = 0x01, global6.bytes[15] = 1;
    EXPECT_FALSE(IsLocalNetworkAddress(global6));
}

} // namespace
