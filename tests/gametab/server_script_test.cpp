#include "gametab/server_script.h"
#include "platform/ascii.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

// The listen server of the worked example: Free For All, "Friday Frags", frag 20, time 15,
// 8 clients, pure, bots and friendly fire on, the rest off.
GameSettings fridayFrags()
{
    GameSettings s;
    s.serverMode = ServerChoice;
    s.gameType = FreeForAll;
    s.hostName = "Friday Frags";
    s.fragLimit = 20;
    s.timeLimit = 15;
    s.maxClients = 8;
    s.pureServer = true;
    s.bots = true;
    s.friendlyFire = true;
    s.teamBalance = false;
    s.cheats = false;
    s.publicServer = false;
    return s;
}

TEST(ServerScriptTest, WorkedExampleByteForByte)
{
    EXPECT_EQ(ScriptText(ServerScriptLines(fridayFrags(), "master.ioquake3.org")),
              "set sv_pure 1\r\nset g_gametype 0\r\nset sv_cheats 0\r\nset bot_enable 1\r\n"
              "set g_teamForceBalance 0\r\nset g_friendlyFire 1\r\n"
              "set sv_hostname \"Friday Frags\"\r\nset fraglimit 20\r\nset sv_maxclients 8\r\n"
              "set timelimit 15\r\n");
    EXPECT_EQ(ServerScriptPath("BASEQ3"), "BASEQ3\\kro_bmap.cfg");
    EXPECT_EQ(ServerScriptPath("BASEQ3\\"), "BASEQ3\\kro_bmap.cfg");
}

TEST(ServerScriptTest, WorkedExampleOnTheCommandLine)
{
    EXPECT_EQ(
        ServerFragment(fridayFrags(), "master.ioquake3.org", false),
        "+set sv_pure 1 +set sv_pure 1 +set sv_cheats 0 +set bot_enable 1 "
        "+set g_teamForceBalance 0 +set g_friendlyFire 1 +set sv_hostname \"Friday Frags\" "
        "+set listen 1 +set fraglimit 20 +set maxclients 8 +set sv_maxclients 8 +set timelimit 15 "
        "+set g_gametype 0 ");
}

struct LineCase {
    const char* what;
    void (*change)(GameSettings&);
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

class ConditionalLinesTest : public ::testing::TestWithParam<LineCase> {};

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_P(ConditionalLinesTest, WrittenUnderTheirCondition)
{
    GameSettings s = fridayFrags();
    GetParam().change(s);
    std::vector<std::string> lines = ServerScriptLines(s, "master.example.org");
    for (const std::string& line : GetParam().present)
        EXPECT_TRUE(has(lines, line)) << GetParam().what << ": missing " << line;
    for (const std::string& line : GetParam().absent)
        EXPECT_FALSE(has(lines, line)) << GetParam().what << ": unexpected " << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionalLinesTest,
    ::testing::Values(
        LineCase{"capture the flag",
                 [](GameSettings& s) {
                     s.gameType = CaptureTheFlag;
                     s.captureLimit = 8;
                 },
                 {"set g_gametype 4", "set capturelimit 8"},
                 {"set fraglimit 20"}},
        LineCase{"no capture limit outside CTF",
                 [](GameSettings& s) { s.captureLimit = 8; },
                 {"set fraglimit 20"},
                 {"set capturelimit 8"}},
        LineCase{"custom game type",
                 [](GameSettings& s) {
                     s.gameType = CustomGameType;
                     s.customGameType = 12;
                 },
                 {"set g_gametype 12"},
                 {"set g_gametype 5"}},
        LineCase{"public server",
                 [](GameSettings& s) { s.publicServer = true; },
                 {"set sv_master2 \"master.example.org\""},
                 {}},
        LineCase{"port",
                 [](GameSettings& s) {
                     s.usePort = true;
                     s.port = 27961;
                 },
                 {"set port 27961"},
                 {}},
        LineCase{"dedicated", [](GameSettings& s) { s.dedicated = true; }, {"set dedicated 1"}, {}},
        LineCase{"cheats and team options",
                 [](GameSettings& s) {
                     s.cheats = true;
                     s.teamBalance = true;
                     s.bots = false;
                 },
                 {"set sv_cheats 1", "set g_teamForceBalance 1", "set bot_enable 0"},
                 {}},
        LineCase{"empty host name",
                 [](GameSettings& s) { s.hostName.clear(); },
                 {"set sv_hostname \"Kroveth Server\""},
                 {}},
        LineCase{"negative limits are left out",
                 [](GameSettings& s) {
                     s.fragLimit = -1;
                     s.timeLimit = -1;
                     s.maxClients = -1;
                 },
                 {},
                 {"set fraglimit -1", "set timelimit -1", "set sv_maxclients -1"}}),
    CaseName());

TEST(ServerScriptTest, PasswordProtectsTheServerToo)
{
    EXPECT_EQ(ServerPasswordLines("a b;c"),
              (std::vector<std::string>{"set password \"a b;c\"", "set g_password \"a b;c\""}));
    GameSettings s = fridayFrags();
    s.usePassword = true;
    s.password = "pw";
    std::string fragment = ServerFragment(s, "m", false);
    EXPECT_TRUE(
        fragment.ends_with(" +set g_gametype 0 +set password \"pw\" +set g_password \"pw\" "))
        << fragment;
}

TEST(ServerScriptTest, EachLineNamesTheCvarItSets)
{
    for (const std::string& line : ServerScriptLines(GameSettings{}, "m"))
        EXPECT_EQ(ScriptLineCvar(line), platform::lowerCopy(line.substr(4, line.find(' ', 4) - 4)))
            << line;
    EXPECT_EQ(ScriptLineCvar("SETA Sv_HostName \"x\""), "sv_hostname");
    EXPECT_EQ(ScriptLineCvar("vstr map_0"), "");
    EXPECT_EQ(ScriptLineCvar("set"), "");
}

TEST(ServerScriptTest, TheMasterServerOfTheGamesCommunity)
{
    EXPECT_EQ(DefaultMasterServer("BASEQ3"), "master.ioquake3.org");
    EXPECT_EQ(DefaultMasterServer("DEMOQ3"), "master.ioquake3.org");
    EXPECT_EQ(DefaultMasterServer("baseoa"), "dpmaster.deathmask.net");
}

TEST(ServerScriptTest, EmptyHostNameOnTheCommandLine)
{
    GameSettings s = fridayFrags();
    s.hostName.clear();
    s.dedicated = true;
    std::string fragment = ServerFragment(s, "m", false);
    EXPECT_NE(fragment.find("+set sv_hostname \"Unnamed KroServer\" +set dedicated 1 "),
              std::string::npos);
}

struct PureCase {
    const char* what;
    bool pure;
    const char* gameDir;
    bool confirm;
    PureChoice expected;
};

class PureChoiceTest : public ::testing::TestWithParam<PureCase> {};

TEST_P(PureChoiceTest, DecidesOrAsks)
{
    GameSettings s;
    s.pureServer = GetParam().pure;
    EXPECT_EQ(ServerPureChoice(s, GetParam().gameDir, GetParam().confirm), GetParam().expected)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PureChoiceTest,
    ::testing::Values(
        PureCase{"no mod, pure", true, "", true, PureChoice::On},
        PureCase{"no mod, not pure", false, "", true, PureChoice::Off},
        PureCase{"mod, not pure", false, "osp", true, PureChoice::Off},
        PureCase{"mod, pure, no confirmation asked for", true, "osp", false, PureChoice::On},
        PureCase{"mod, pure, confirmation", true, "osp", true, PureChoice::AskToTurnOff}),
    CaseName());

struct ClientCase {
    const char* what;
    bool usePassword;
    const char* password;
    bool usePort;
    const char* address;
    const char* expected;
};

class ClientFragmentTest : public ::testing::TestWithParam<ClientCase> {};

TEST_P(ClientFragmentTest, PasswordThenConnect)
{
    GameSettings s;
    s.usePassword = GetParam().usePassword;
    s.password = GetParam().password;
    s.usePort = GetParam().usePort;
    s.port = 27962;
    EXPECT_EQ(ClientFragment(s, GetParam().address), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientFragmentTest,
    ::testing::Values(ClientCase{"address only", false, "", false, "q3.example.org",
                                 "+connect \"q3.example.org\" "},
                      ClientCase{"the port after the closing quote", false, "", true, "10.0.0.1",
                                 "+connect \"10.0.0.1\":27962 "},
                      ClientCase{"password, address and port", true, "s3cret", true, "10.0.0.1",
                                 "+set password \"s3cret\" +connect \"10.0.0.1\":27962 "},
                      ClientCase{"no address", true, "s3cret", false, "",
                                 "+set password \"s3cret\" "}),
    CaseName());

} // namespace

TEST(ServerRconPasswordLine, SetsTheEnginesCvarBetweenQuotes)
{
    EXPECT_EQ(ServerRconPasswordLine("kro-rcon"), "set rconpassword \"kro-rcon\"");
    EXPECT_EQ(ScriptLineCvar(ServerRconPasswordLine("x")), "rconpassword");
}
