/*
 * Checks how a map cycle becomes a console script, how it is saved to and loaded from an ini
 * section, and which map names may go into it. The script tests compare whole strings, so a
 * changed blank, quote or line ending fails them. The storage tests work on a file in a temporary
 * directory and look at its raw text as well as at the loaded entries. The name tests cover the
 * rule that keeps a name inside the quoted command the script puts it in.
 */
#include "mapcycle/map_cycle.h"

#include "gametab/game_settings.h"
#include "settings/settings_store.h"

#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// The capture limit of 8 differs from the 30 and 10 these tests pass in, so a script that fell
// back to the wrong setting would show it.
GameSettings freeForAll(int fragLimit, int timeLimit)
{
    GameSettings tab;
    tab.gameType = 0;
    tab.fragLimit = fragLimit;
    tab.timeLimit = timeLimit;
    tab.captureLimit = 8;
    return tab;
}

TEST(MapCycleScript, TwoEntriesGiveTheSevenLinesByteForByte)
{
    // The second entry has -1 for both limits, so the settings' 30 and 10 take their place. Each
    // entry points nextmap at the following one, the last points back to map_0, and the closing
    // vstr starts the chain.
    MapCycle cycle{{20, 15, "dm_one"}, {-1, -1, "dm_two"}};
    EXPECT_EQ(MapCycleScript(cycle, freeForAll(30, 10)),
              "//\r\n"
              "//map cycle - created by Kroveth\r\n"
              "//\r\n"
              "set map_0 \"set fraglimit 20;set timelimit 15;map \"dm_one\";set nextmap \"vstr "
              "map_1\" \"\r\n"
              "set map_1 \"set fraglimit 30;set timelimit 10;map \"dm_two\";set nextmap \"vstr "
              "map_0\" \"\r\n"
              "\r\n"
              "vstr map_0\r\n");
}

struct ScriptCase {
    const char* what;
    MapCycle cycle;
    int gameType;
    bool cheats;
    const char* entryLines; // between the header and the closing lines
};

class MapCycleScriptCases : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(MapCycleScriptCases, WritesTheEntryLines)
{
    const ScriptCase& c = GetParam();
    GameSettings tab = freeForAll(30, 10);
    tab.gameType = c.gameType;
    tab.cheats = c.cheats;
    // The frame is added here, so a table row spells out its entry lines only.
    EXPECT_EQ(MapCycleScript(c.cycle, tab),
              std::string("//\r\n//map cycle - created by Kroveth\r\n//\r\n") + c.entryLines +
                  "\r\nvstr map_0\r\n");
}

// Game type and cheats pick the command: type 2 turns map into spmap and devmap into spdevmap.
// Type 4 takes the capture limit instead of the frag limit, so {-1, 20} gives capturelimit 8 from
// the settings and timelimit 20 of its own. A limit of 0 is written as 0 and does not fall back as
// -1 does.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapCycleScriptCases,
    ::testing::Values(ScriptCase{"an empty cycle has only the frame", {}, 0, false, ""},
                      ScriptCase{"one entry leads back to itself",
                                 {{5, 7, "q3dm17"}},
                                 0,
                                 false,
                                 "set map_0 \"set fraglimit 5;set timelimit 7;map \"q3dm17\";set "
                                 "nextmap \"vstr map_0\" \"\r\n"},
                      ScriptCase{"capture the flag takes the capture limit",
                                 {{-1, 20, "q3ctf1"}, {3, -1, "q3ctf2"}},
                                 4,
                                 false,
                                 "set map_0 \"set capturelimit 8;set timelimit 20;map "
                                 "\"q3ctf1\";set nextmap \"vstr map_1\" \"\r\n"
                                 "set map_1 \"set capturelimit 3;set timelimit 10;map "
                                 "\"q3ctf2\";set nextmap \"vstr map_0\" \"\r\n"},
                      ScriptCase{"team play keeps the frag limit",
                                 {{-1, -1, "q3dm6"}},
                                 3,
                                 false,
                                 "set map_0 \"set fraglimit 30;set timelimit 10;map \"q3dm6\";set "
                                 "nextmap \"vstr map_0\" \"\r\n"},
                      ScriptCase{"cheats start each map with devmap",
                                 {{1, 2, "a"}, {3, 4, "b"}},
                                 0,
                                 true,
                                 "set map_0 \"set fraglimit 1;set timelimit 2;devmap \"a\";set "
                                 "nextmap \"vstr map_1\" \"\r\n"
                                 "set map_1 \"set fraglimit 3;set timelimit 4;devmap \"b\";set "
                                 "nextmap \"vstr map_0\" \"\r\n"},
                      ScriptCase{"single player keeps its game type with spmap",
                                 {{1, 2, "a"}},
                                 2,
                                 false,
                                 "set map_0 \"set fraglimit 1;set timelimit 2;spmap \"a\";set "
                                 "nextmap \"vstr map_0\" \"\r\n"},
                      ScriptCase{"and spdevmap with cheats",
                                 {{1, 2, "a"}},
                                 2,
                                 true,
                                 "set map_0 \"set fraglimit 1;set timelimit 2;spdevmap \"a\";set "
                                 "nextmap \"vstr map_0\" \"\r\n"},
                      ScriptCase{"a typed .bsp is dropped, the engine adds its own",
                                 {{1, 2, "oa_dm1.BSP"}},
                                 0,
                                 false,
                                 "set map_0 \"set fraglimit 1;set timelimit 2;map \"oa_dm1\";set "
                                 "nextmap \"vstr map_0\" \"\r\n"},
                      ScriptCase{"a zero limit is a limit, not the tab's",
                                 {{0, 0, "q3dm1"}},
                                 0,
                                 false,
                                 "set map_0 \"set fraglimit 0;set timelimit 0;map \"q3dm1\";set "
                                 "nextmap \"vstr map_0\" \"\r\n"}),
    CaseName());

class MapCycleStorage : public ::testing::Test {
protected:
    std::string file() { return dir.read("Kroveth.ini"); }
    // Must stay above store: members are built in declaration order, and the store's initialiser
    // calls dir.path().
    TempDir dir;
    SettingsStore store{dir.path(), "kroveth.ini"};
};

TEST_F(MapCycleStorage, SavesTheKeysInTheirOrder)
{
    // The entry's first number goes to FRAG and its second to TIME, so {20, 15, "dm_one"} gives
    // TIME=15 and FRAG=20. A -1 is stored as it is, not resolved to a setting.
    SaveMapCycle(store, "Kroveth.ini", {{20, 15, "dm_one"}, {-1, -1, "dm_two"}});
    EXPECT_EQ(file(), "[MapCycle]\r\nMAP0NAME=dm_one\r\nMAP0TIME=15\r\nMAP0FRAG=20\r\n"
                      "MAP1NAME=dm_two\r\nMAP1TIME=-1\r\nMAP1FRAG=-1\r\nMapCycleCount=2\r\n");
}

TEST_F(MapCycleStorage, ACycleComesBackAsItWasSaved)
{
    MapCycle saved{{20, 15, "dm_one"}, {-1, -1, "dm_two"}, {0, 1024, ""}};
    SaveMapCycle(store, "Kroveth.ini", saved);
    // This entry keeps index 0, which is why saved entry i is compared with loaded entry i + 1
    // below.
    MapCycle loaded{{1, 1, "left over"}};
    LoadMapCycle(store, "Kroveth.ini", loaded);
    ASSERT_EQ(loaded.size(), 4u) << "loading appends";
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(loaded[i + 1].mapName, saved[i].mapName);
        EXPECT_EQ(loaded[i + 1].timeLimit, saved[i].timeLimit);
        EXPECT_EQ(loaded[i + 1].limit, saved[i].limit);
    }
}

TEST_F(MapCycleStorage, TwoSavedOverThreeLeaveTheThirdKeysButLoadTwo)
{
    SaveMapCycle(store, "Kroveth.ini", {{1, 1, "a"}, {2, 2, "b"}, {3, 3, "c"}});
    // The shorter save overwrites the keys of entries 0 and 1 and the count, but removes nothing.
    // The count of 2 is what keeps c from coming back.
    SaveMapCycle(store, "Kroveth.ini", {{4, 4, "d"}, {5, 5, "e"}});
    EXPECT_NE(file().find("MAP2NAME=c\r\n"), std::string::npos);
    EXPECT_NE(file().find("MapCycleCount=2\r\n"), std::string::npos);
    MapCycle loaded;
    LoadMapCycle(store, "Kroveth.ini", loaded);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].mapName, "e");
}

TEST_F(MapCycleStorage, MissingKeysTakeTheirDefaults)
{
    // Entry 0 has no key at all, yet it counts because entry 1 is present and the count covers
    // both. Its limits become -1, which the script later replaces with the settings' limits.
    dir.write("Kroveth.ini", "[MapCycle]\r\nMapCycleCount=2\r\nMAP1NAME=q3dm6\r\n");
    MapCycle loaded;
    LoadMapCycle(store, "Kroveth.ini", loaded);
    ASSERT_EQ(loaded.size(), 2u) << "an entry without a name is still an entry";
    EXPECT_EQ(loaded[0].mapName, "");
    EXPECT_EQ(loaded[0].timeLimit, -1);
    EXPECT_EQ(loaded[0].limit, -1);
    EXPECT_EQ(loaded[1].mapName, "q3dm6");
}

TEST_F(MapCycleStorage, NoSectionOrANegativeCountGivesNoEntries)
{
    MapCycle loaded;
    LoadMapCycle(store, "Kroveth.ini", loaded);
    EXPECT_TRUE(loaded.empty());
    dir.write("Kroveth.ini", "[MapCycle]\r\nMapCycleCount=-3\r\nMAP0NAME=q3dm6\r\n");
    LoadMapCycle(store, "Kroveth.ini", loaded);
    EXPECT_TRUE(loaded.empty());
}

TEST_F(MapCycleStorage, OnlyTheLastEntryPresentStillCountsEveryEntryBeforeIt)
{
    // Key names match in either letter case, so map2name is entry 2. The highest index allows 2 +
    // 1 = 3 entries, and the count of 3 is met in full.
    dir.write("Kroveth.ini", "[MapCycle]\r\nMapCycleCount=3\r\nmap2name=q3dm6\r\n");
    MapCycle loaded;
    LoadMapCycle(store, "Kroveth.ini", loaded);
    ASSERT_EQ(loaded.size(), 3u) << "a valid file never loses an entry";
    EXPECT_EQ(loaded[2].mapName, "q3dm6");
    dir.write("Kroveth.ini",
              "[MapCycle]\r\nMapCycleCount=9\r\nMAP2NAME=q3dm6\r\nMAP2X=1\r\nMAPxNAME=y\r\n");
    // Loading appends, so without this the second load would bring the size to 6.
    loaded.clear();
    LoadMapCycle(store, "Kroveth.ini", loaded);
    EXPECT_EQ(loaded.size(), 3u) << "one past the highest entry present";
}

// A count from a file is not believed beyond what the section could hold: loading two billion
// entries would hang the launcher and exhaust its memory.
TEST_F(MapCycleStorage, AHugeCountReadsNoMoreThanTheSectionHolds)
{
    dir.write("Kroveth.ini", "[MapCycle]\r\nMAP0NAME=q3dm6\r\nMAP0TIME=5\r\nMAP0FRAG=6\r\n"
                             "MapCycleCount=2147483647\r\n");
    MapCycle loaded;
    LoadMapCycle(store, "Kroveth.ini", loaded);
    // Four is the number of keys in the section, a looser bound than the highest entry plus one,
    // which would be 1. The lower check guards the access to loaded[0].
    ASSERT_LE(loaded.size(), 4u);
    ASSERT_GE(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].mapName, "q3dm6");
    EXPECT_EQ(loaded[0].timeLimit, 5);
}

struct NameCase {
    const char* what;
    std::string name;
    bool allowed;
};

class CycleMapNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(CycleMapNames, OnlyNamesThatStayOneConsoleWordGoIn)
{
    EXPECT_EQ(IsCycleMapName(GetParam().name), GetParam().allowed);
}

// The script writes a name in quotes inside a set command. With q3dm1";quit;" the first quote
// would close the name and leave quit as a command of its own. The two bytes of the accented
// letter are above 127, so a check for control characters must not read them as negative where
// char is signed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CycleMapNames,
    ::testing::Values(NameCase{"a plain map", "q3dm17", true},
                      NameCase{"punctuation the game allows", "cpm22-b_v2.1(final)", true},
                      NameCase{"non-ASCII letters", "t\xc3\xa9st", true},
                      NameCase{"empty", "", false},
                      NameCase{"a semicolon adds a command", "q3dm1;rcon_password x", false},
                      NameCase{"a double quote ends the quotes", "q3dm1\";quit;\"", false},
                      NameCase{"a blank splits the name", "my map", false},
                      NameCase{"a line feed ends the line", "q3dm1\nquit", false},
                      NameCase{"a carriage return ends the line", "q3dm1\rquit", false},
                      NameCase{"a tab", "q3dm1\tx", false}),
    CaseName());

// A plain TEST can share this name with the parameterised fixture because gtest lists that one's
// tests under Cases/CycleMapNames.
TEST(CycleMapNames, TheFirstUnsafeEntryIsNamed)
{
    // The result tests false when no entry is refused; otherwise it equals the zero-based index of
    // the first one, here 1 for b;quit.
    EXPECT_FALSE(FirstUnsafeEntry({{1, 1, "a"}, {1, 1, "b"}}));
    EXPECT_EQ(FirstUnsafeEntry({{1, 1, "a"}, {1, 1, "b;quit"}, {1, 1, ""}}), 1u);
}

} // namespace
