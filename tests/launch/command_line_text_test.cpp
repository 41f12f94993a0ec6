#include "launch/command_line_text.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* what;
    const char* input;
    const char* expected;
};

class CollapseTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CollapseTest, OnePassOverPairsOutsideQuotes)
{
    EXPECT_EQ(CollapseDoubleSpaces(GetParam().input), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollapseTest,
    ::testing::Values(
        TextCase{"empty", "", ""}, TextCase{"single blanks stay", "a b", "a b"},
        TextCase{"two become one", "a  b", "a b"}, TextCase{"three become two", "a   b", "a  b"},
        TextCase{"four become two", "a    b", "a  b"}, TextCase{"at both ends", "  a  ", " a "},
        TextCase{"inside quotes they stay", "+set g_password \"a  b\"  +x",
                 "+set g_password \"a  b\" +x"},
        TextCase{"after the quotes close again", "\"a\"  \"b  c\"  d", "\"a\" \"b  c\" d"}),
    CaseName());

class TidyTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TidyTest, OneBlankBetweenCommandsNoneAtTheEnds)
{
    EXPECT_EQ(TidyCommandLine(GetParam().input), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TidyTest,
    ::testing::Values(TextCase{"empty", "", ""},
                      TextCase{"one trailing blank goes", "+map \"x\" ", "+map \"x\""},
                      TextCase{"two leading blanks leave one", "  +set a 1", " +set a 1"},
                      TextCase{"three leading blanks leave one too", "   +set a 1", " +set a 1"},
                      TextCase{"assembly blanks",
                               "+set fs_game \"osp\"  +map \"q3dm17\"  +set logfile 1",
                               "+set fs_game \"osp\" +map \"q3dm17\" +set logfile 1"}),
    CaseName());

struct NameCase {
    const char* what;
    const char* map;
    bool cheats;
    bool singlePlayer;
    const char* part;
};

class MapPartTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MapPartTest, DemoDevmapOrMap)
{
    EXPECT_EQ(MapPart(GetParam().map, {GetParam().cheats, GetParam().singlePlayer}),
              GetParam().part)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapPartTest,
    ::testing::Values(
        NameCase{"map", "q3dm17", false, false, "+map \"q3dm17\" "},
        NameCase{"map with cheats", "q3dm17", true, false, "+devmap \"q3dm17\" "},
        NameCase{"single player keeps its game type", "q3dm17", false, true, "+spmap \"q3dm17\" "},
        NameCase{"single player with cheats", "q3dm17", true, true, "+spdevmap \"q3dm17\" "},
        NameCase{"a typed .bsp is dropped", "oa_dm1.bsp", false, false, "+map \"oa_dm1\" "},
        NameCase{"in any case", "Q3DM17.BSP", true, false, "+devmap \"Q3DM17\" "},
        NameCase{"only a trailing one", "x.bsp.old", false, false, "+map \"x.bsp.old\" "},
        NameCase{"a name that is only the extension stays", ".bsp", false, false, "+map \".bsp\" "},
        NameCase{"demo keeps its extension", "duel.dm3", false, false, "+demo \"duel.dm3\" "},
        NameCase{"demo in any case, cheats or not", "Duel.Dm3", true, true, "+demo \"Duel.Dm3\" "},
        NameCase{"a name merely holding dm3", "dm3arena", false, false, "+map \"dm3arena\" "},
        NameCase{"quake3 1.32 demo", "duel.dm_68", false, false, "+demo \"duel.dm_68\" "},
        NameCase{"ioquake3 demo", "Duel.DM_71", true, false, "+demo \"Duel.DM_71\" "},
        NameCase{"no protocol is a map", "duel.dm_", false, false, "+map \"duel.dm_\" "}),
    CaseName());

TEST(ServerInfoTest, SemicolonsAndBackslashesDoNotFit)
{
    EXPECT_TRUE(FitsServerInfo("Friday Frags: \"best\" 1/2"));
    EXPECT_FALSE(FitsServerInfo("Frags; Fun"));
    EXPECT_FALSE(FitsServerInfo("a\\b"));
    EXPECT_EQ(ServerInfoValueMessage("the host name").rfind("The host name holds a semicolon", 0),
              0u);
}

struct DemoCase {
    const char* what;
    const char* map;
    bool demo;
};

class IsDemoNameTest : public ::testing::TestWithParam<DemoCase> {};

TEST_P(IsDemoNameTest, Dm3OrDmUnderscoreAndTheProtocol)
{
    EXPECT_EQ(IsDemoName(GetParam().map), GetParam().demo) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, IsDemoNameTest,
                         ::testing::Values(DemoCase{"old demo", "intro.dm3", true},
                                           DemoCase{"old demo in capitals", "intro.DM3", true},
                                           DemoCase{"quake3 1.32", "intro.dm_68", true},
                                           DemoCase{"ioquake3", "intro.dm_71", true},
                                           DemoCase{"capitals", "INTRO.DM_71", true},
                                           DemoCase{"one digit", "intro.dm_6", true},
                                           DemoCase{"the extension alone", ".dm_71", true},
                                           DemoCase{"no digits", "intro.dm_", false},
                                           DemoCase{"a letter after", "intro.dm_71a", false},
                                           DemoCase{"a blank after", "intro.dm_71 ", false},
                                           DemoCase{"longer extension", "intro.dm3x", false},
                                           DemoCase{"just the letters", "dm3", false},
                                           DemoCase{"without the dot", "introdm_71", false},
                                           DemoCase{"map", "q3dm17", false},
                                           DemoCase{"empty", "", false}),
                         CaseName());

TEST(CommandLineTextTest, ValuesThatCannotGoBetweenQuotes)
{
    EXPECT_TRUE(FitsBetweenQuotes("q3dm17"));
    EXPECT_TRUE(FitsBetweenQuotes("map with blanks; and semicolons"));
    for (std::string bad :
         {std::string("x\" +set rcon 1"), std::string("x\r+quit"), std::string("x\nquit"),
          std::string("x\0y", 3), std::string("m\\"), std::string("pass\\\\")})
        EXPECT_FALSE(FitsBetweenQuotes(bad)) << bad;
    EXPECT_TRUE(FitsBetweenQuotes("C:\\games\\q3 x"))
        << "a backslash inside is a character like any other";
    EXPECT_EQ(ModPart("osp"), "+set fs_game \"osp\" ");
}

} // namespace
