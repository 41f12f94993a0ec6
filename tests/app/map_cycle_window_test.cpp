#include "mapcycle/map_cycle.h"
#include "resources/ids.h"
#include "resources/menus.h"

#include "support/launcher_fixture.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const char* const kScriptOf_q3dm17 =
    "//\r\n//map cycle - created by Kroveth\r\n//\r\n"
    "set map_0 \"set fraglimit 20;set timelimit 15;map \"q3dm17\";set nextmap \"vstr map_0\" \"\r\n"
    "\r\nvstr map_0\r\n";

class MapCycleWindowTest : public LauncherFixture {
protected:
    std::string script() { return dir.read("game/baseq3/kro_mapcycle.cfg"); }
    bool boxTicked() { return window->control<Button>(IDC_USE_MAP_CYCLE).isChecked(); }
    std::string commandLine()
    {
        std::string out;
        EXPECT_TRUE(window->BuildCommandLine(out));
        return out;
    }
    // The editor answers by adding the map box's maps with these limits and pressing OK.
    void expectEditorAddingAll(const char* timeLimit, const char* limit)
    {
        desktop.expectModal(IDD_MAP_CYCLE, [=](Dialog& d) {
            typeInto(d, IDC_MC_TIME, timeLimit);
            typeInto(d, IDC_MC_LIMIT, limit);
            d.control<ListBox>(IDC_MC_MAPS).list()->selectAll();
            press(d, IDC_MC_ADD);
            press(d, IDC_MC_OK);
        });
    }
};

TEST_F(MapCycleWindowTest, TickingOpensTheEditorAndOkTurnsTheCycleOn)
{
    start();
    expectEditorAddingAll("15", "20");
    press(*window, IDC_USE_MAP_CYCLE);
    EXPECT_TRUE(boxTicked());
    ASSERT_EQ(window->m_mapCycle.size(), 1u);
    EXPECT_EQ(window->m_mapCycle[0].mapName, "q3dm17");
    EXPECT_EQ(window->control(IDC_MAPDEMO_GROUP).text(), "Using Map Cycle");
    EXPECT_FALSE(window->control(IDC_MAP).isEnabled());
}

TEST_F(MapCycleWindowTest, CancellingTheEditorLeavesTheBoxCleared)
{
    start();
    desktop.expectModal(IDD_MAP_CYCLE, [](Dialog& d) { press(d, IDC_MC_CANCEL); });
    press(*window, IDC_USE_MAP_CYCLE);
    EXPECT_FALSE(boxTicked());
    EXPECT_TRUE(window->control(IDC_MAP).isEnabled());
    EXPECT_NE(window->control(IDC_MAPDEMO_GROUP).text(), "Using Map Cycle");
}

TEST_F(MapCycleWindowTest, WithoutTheAutoPromptTickingOnlyTicks)
{
    settings.SetOptionInt("AutoPromptCycle", 0);
    start();
    press(*window, IDC_USE_MAP_CYCLE);
    EXPECT_TRUE(boxTicked());
    EXPECT_FALSE(window->control(IDC_MAP).isEnabled());
}

TEST_F(MapCycleWindowTest, EditMapCycleSetsTheFlagFromTheEditorsEnd)
{
    start();
    expectEditorAddingAll("-1", "-1");
    // The tab's limits are 0 and 0: that map would never end.
    desktop.expectMessage("The map q3dm17 has no frag or time limit, so the cycle stops there.",
                          IDOK, "Map Cycle Stops", MessageIcon::Warning);
    window->OnEditMapCycle();
    EXPECT_TRUE(boxTicked());
    desktop.expectMessage("The map q3dm17 has no frag or time limit, so the cycle stops there.",
                          IDOK, "Map Cycle Stops", MessageIcon::Warning);
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +exec kro_mapcycle.cfg")
        << "the launch warns and goes on";
    typeInto(window->m_gameTab, IDC_GT_TIME, "10");
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +exec kro_mapcycle.cfg")
        << "a time limit ends it: no warning";
    desktop.expectModal(IDD_MAP_CYCLE, [](Dialog& d) { press(d, IDC_MC_CANCEL); });
    window->OnEditMapCycle();
    EXPECT_FALSE(boxTicked());
    EXPECT_EQ(window->m_mapCycle.size(), 1u) << "Cancel keeps the cycle";
}

TEST_F(MapCycleWindowTest, AServerWithTheCycleRunsTheScriptInsteadOfTheMap)
{
    start();
    typeInto(*window, IDC_MAP, "q3dm6");
    expectEditorAddingAll("15", "20");
    press(*window, IDC_USE_MAP_CYCLE);
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +exec kro_mapcycle.cfg");
    EXPECT_EQ(script(), kScriptOf_q3dm17);
}

TEST_F(MapCycleWindowTest, AnEmptyCycleStillRunsItsScript)
{
    settings.SetOptionInt("AutoPromptCycle", 0);
    start();
    press(*window, IDC_USE_MAP_CYCLE);
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +exec kro_mapcycle.cfg");
    EXPECT_EQ(script(), "//\r\n//map cycle - created by Kroveth\r\n//\r\n\r\nvstr map_0\r\n");
}

TEST_F(MapCycleWindowTest, AClientWritesNoScript)
{
    start();
    expectEditorAddingAll("15", "20");
    press(*window, IDC_USE_MAP_CYCLE);
    press(window->m_gameTab, IDC_GT_CLIENT);
    typeInto(window->m_gameTab, IDC_GT_HOST_NAME, "127.0.0.1");
    commandLine();
    EXPECT_FALSE(std::filesystem::exists(dir.file("game/baseq3/kro_mapcycle.cfg")));
}

TEST_F(MapCycleWindowTest, TheBaseFolderIsFoundInAnyCase)
{
    std::filesystem::rename(dir.file("game/baseq3"), dir.file("game/BASEQ3"));
    start();
    expectEditorAddingAll("15", "20");
    press(*window, IDC_USE_MAP_CYCLE);
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +exec kro_mapcycle.cfg");
    EXPECT_EQ(dir.read("game/BASEQ3/kro_mapcycle.cfg"), kScriptOf_q3dm17);
}

TEST_F(MapCycleWindowTest, AScriptThatCannotBeWrittenFallsBackToTheMap)
{
    dir.makeDir("game/baseq3/kro_mapcycle.cfg"); // a folder in its place: it cannot be replaced
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    expectEditorAddingAll("15", "20");
    press(*window, IDC_USE_MAP_CYCLE);
    desktop.expectMessage("Error creating map cycle file!\nDefaulting to regular map mode.", IDOK,
                          "ERROR", MessageIcon::Error);
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +map \"q3dm17\"");
}

// A cycle from a settings or profile file made elsewhere: a name that would add console
// commands never reaches the script.
TEST_F(MapCycleWindowTest, AnUnsafeStoredNameStopsTheCycleWithAMessage)
{
    dir.write("config/Kroveth.ini",
              "[Settings]\r\nMap=q3dm17\r\nCycle=1\r\n[MapCycle]\r\nMAP0NAME=q3dm1\r\n"
              "MAP1NAME=q3dm6\";rcon_password x;\"\r\nMapCycleCount=2\r\n");
    start();
    ASSERT_TRUE(boxTicked());
    desktop.expectMessage(
        "Map 2 of the map cycle, \"q3dm6\";rcon_password x;\"\", cannot be played "
        "in a cycle: a map name there may not be empty or hold a blank, a "
        "semicolon, a double quote or a line break.\n"
        "Defaulting to regular map mode.",
        IDOK, "ERROR", MessageIcon::Error);
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +map \"q3dm17\"");
    EXPECT_FALSE(std::filesystem::exists(dir.file("game/baseq3/kro_mapcycle.cfg")));
}

TEST_F(MapCycleWindowTest, TheCycleIsSavedWithTheSettingsAndComesBack)
{
    start();
    expectEditorAddingAll("15", "20");
    press(*window, IDC_USE_MAP_CYCLE);
    window->ExitLauncher(true);
    std::string saved = settingsFile("Kroveth.ini");
    EXPECT_NE(saved.find("Cycle=1\r\n\r\n[MapCycle]\r\nMAP0NAME=q3dm17\r\nMAP0TIME=15\r\n"
                         "MAP0FRAG=20\r\nMapCycleCount=1\r\n"),
              std::string::npos)
        << saved;
    start();
    EXPECT_TRUE(boxTicked());
    ASSERT_EQ(window->m_mapCycle.size(), 1u);
    EXPECT_EQ(window->m_mapCycle[0].timeLimit, 15);
    EXPECT_EQ(window->m_mapCycle[0].limit, 20);
}

} // namespace
