#include "gametab/game_settings.h"

#include "settings/password_vault.h"
#include "settings/settings_store.h"

#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

class GameSettingsFileTest : public ::testing::Test {
protected:
    TempDir dir;
    SettingsStore store{dir.path(), "kroveth.ini"};
    PasswordVault vault{dir.path()};
};

TEST_F(GameSettingsFileTest, DefaultsWithoutAFile)
{
    GameSettings s = ReadGameSettings(store, "Kroveth.ini", vault);
    EXPECT_EQ(s.hostName, "Unnamed KroServer");
    EXPECT_EQ(s.serverMode, ServerChoice);
    EXPECT_EQ(s.gameType, FreeForAll);
    EXPECT_EQ(s.fragLimit, 0);
    EXPECT_EQ(s.timeLimit, 0);
    EXPECT_EQ(s.maxClients, 8);
    EXPECT_EQ(s.captureLimit, 8);
    EXPECT_EQ(s.customGameType, 5);
    EXPECT_EQ(s.port, 27960);
    EXPECT_TRUE(s.pureServer && s.friendlyFire && s.bots);
    EXPECT_FALSE(s.usePort || s.usePassword || s.dedicated || s.publicServer || s.teamBalance ||
                 s.cheats);
}

struct OutOfRange {
    const char* what;
    const char* line;
    int GameSettings::*member;
    int expected;
};

class OutOfRangeTest : public GameSettingsFileTest,
                       public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(OutOfRangeTest, ReadsAsTheDefault)
{
    dir.write("Kroveth.ini", std::string("[General]\r\n") + GetParam().line + "\r\n");
    GameSettings s = ReadGameSettings(store, "Kroveth.ini", vault);
    EXPECT_EQ(s.*GetParam().member, GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfRangeTest,
    ::testing::Values(
        OutOfRange{"game type past the radio buttons", "GameType=99", &GameSettings::gameType, 0},
        OutOfRange{"negative game type", "GameType=-3", &GameSettings::gameType, 0},
        OutOfRange{"server mode past the radio buttons", "ServerMode=7", &GameSettings::serverMode,
                   0},
        OutOfRange{"client is kept", "ServerMode=1", &GameSettings::serverMode, 1},
        OutOfRange{"too many clients", "MaxClients=129", &GameSettings::maxClients, 8},
        OutOfRange{"too few clients", "MaxClients=1", &GameSettings::maxClients, 8},
        OutOfRange{"frag limit", "FragLimit=1000", &GameSettings::fragLimit, 0},
        OutOfRange{"capture limit", "CaptureLimit=-1", &GameSettings::captureLimit, 8},
        OutOfRange{"custom game type", "Custom GameType=4", &GameSettings::customGameType, 5},
        OutOfRange{"port", "Port=70000", &GameSettings::port, 27960},
        OutOfRange{"a value in range stays", "TimeLimit=999", &GameSettings::timeLimit, 999}),
    CaseName());

TEST_F(GameSettingsFileTest, WrittenInTheFixedOrderWithTheProtectedPassword)
{
    GameSettings s = ReadGameSettings(store, "x.ini", vault);
    s.password = "hunter2";
    s.usePassword = true;
    s.rconPassword = "rcon-hunter3";
    WriteGameSettings(store, "x.ini", s, vault);
    std::string text = dir.read("x.ini");
    std::vector<std::string> keys;
    for (size_t at = text.find("\r\n") + 2; at < text.size(); at = text.find("\r\n", at) + 2)
        keys.push_back(text.substr(at, text.find('=', at) - at));
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "HostName",     "FragLimit",    "TimeLimit",       "MaxClients",
                        "ServerMode",   "Dedicated",    "UsePort",         "Port",
                        "UsePassword",  "Password",     "GameType",        "PureServer",
                        "PublicServer", "CaptureLimit", "Balance Teams",   "Friendly Fire",
                        "Bot Enable",   "Cheats",       "Custom GameType", "RconPassword"}));
    EXPECT_EQ(text.find("hunter"), std::string::npos) << "never in clear";
    EXPECT_EQ(ReadGameSettings(store, "x.ini", vault).password, "hunter2");
    EXPECT_EQ(ReadGameSettings(store, "x.ini", vault).rconPassword, "rcon-hunter3");
}

TEST_F(GameSettingsFileTest, ClearPasswordOfAnOlderFileIsUsed)
{
    dir.write("old.ini", "[General]\r\nPassword=plain old\r\n");
    EXPECT_EQ(ReadGameSettings(store, "old.ini", vault).password, "plain old");
}

TEST(GameSettingsTest, EffectiveGameType)
{
    GameSettings s;
    s.gameType = CustomGameType;
    s.customGameType = 12;
    EXPECT_EQ(EffectiveGameType(s), 12);
    s.gameType = TeamDeathmatch;
    EXPECT_EQ(EffectiveGameType(s), 3);
}

} // namespace
