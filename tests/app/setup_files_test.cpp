#include "launch/command_line_text.h"
#include "resources/ids.h"

#include "support/launcher_fixture.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SetupFilesTest : public LauncherFixture {
protected:
    std::string mapBox() { return combo(IDC_MAP)->lineEdit()->text().toStdString(); }
};

TEST_F(SetupFilesTest, ProfileRoundTrip)
{
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    typeInto(*window, IDC_GAME_DIR, "osp");
    typeInto(*window, IDC_EXTRA_ARGS, "+set fraglimit 20");
    window->control<Button>(IDC_SAVE_ON_EXIT).setChecked(false);
    window->control<Button>(IDC_USE_MAP_CYCLE).setChecked(true);
    std::string profile = dir.file("duel.kvp");
    desktop.expectFile(profile);
    window->SaveProfile();
    ASSERT_EQ(desktop.fileChoices.size(), 1u);
    EXPECT_EQ(desktop.fileChoices[0].title, "Save Kroveth Profile");
    EXPECT_EQ(desktop.fileChoices[0].initialName, "Untitled.kvp");
    EXPECT_EQ(desktop.fileChoices[0].defaultExtension, "kvp");
    EXPECT_FALSE(std::filesystem::exists(dir.file("config/Kroveth.ini")))
        << "Kroveth.ini untouched";

    typeInto(*window, IDC_MAP, "q3dm6");
    typeInto(*window, IDC_GAME_DIR, "");
    window->control<Button>(IDC_SAVE_ON_EXIT).setChecked(true);
    desktop.expectFile(profile);
    window->LoadProfile();
    EXPECT_EQ(desktop.fileChoices[1].title, "Open Kroveth Profile");
    EXPECT_EQ(mapBox(), "q3dm17");
    EXPECT_EQ(window->m_strGameDir, "osp");
    EXPECT_EQ(window->m_strExtraArgs, "+set fraglimit 20");
    EXPECT_FALSE(window->control<Button>(IDC_SAVE_ON_EXIT).isChecked());
    EXPECT_TRUE(window->control<Button>(IDC_USE_MAP_CYCLE).isChecked());
}

TEST_F(SetupFilesTest, SavingOverAProfileWritesAFreshFile)
{
    std::string profile =
        dir.write("old.kvp", "[GonePlugin]\r\nSecret=1\r\n[Settings]\r\nMap=x\r\n");
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    desktop.expectFile(profile);
    window->SaveProfile();
    std::string saved = dir.read("old.kvp");
    EXPECT_EQ(saved.find("GonePlugin"), std::string::npos);
    EXPECT_NE(saved.find("Map=q3dm17"), std::string::npos);
}

TEST_F(SetupFilesTest, MissingProfileIsNotLoaded)
{
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    std::string missing = dir.file("typo.kvp");
    desktop.expectFile(missing).expectMessage("Cant load '" + missing + "'\nFile not found", IDOK,
                                              "File Not Found", MessageIcon::Error);
    window->LoadProfile();
    EXPECT_EQ(mapBox(), "q3dm17") << "the set-up stays";
    desktop.expectFile(dir.makeDir("folder.kvp"))
        .expectMessage("Cant load '" + dir.file("folder.kvp") + "'\nFile not found", IDOK);
    window->LoadProfile();
}

TEST_F(SetupFilesTest, GarbageSettingsLoadDefaultsForWhatTheyLack)
{
    dir.write("config/Kroveth.ini", "\x01\x02\r\n[Settings]\r\nMap=" + std::string(100000, 'm') +
                                        "\r\nClose On Launch=99999999999999\r\n" +
                                        std::string("\0\0garbage", 9));
    start();
    EXPECT_EQ(mapBox().size(), 4095u) << "cut as every value is";
    EXPECT_TRUE(window->control<Button>(IDC_EXIT_ON_LAUNCH).isChecked());
    EXPECT_TRUE(window->control<Button>(IDC_SAVE_ON_EXIT).isChecked());
}

TEST_F(SetupFilesTest, FullSaveThatCannotBeWrittenIsReportedOnce)
{
    // A folder where the set-up file should be cannot be replaced, whoever runs the test.
    dir.makeDir("config/Kroveth.ini");
    start();
    desktop.expectMessage(
        "Kroveth could not save your settings to:\n" + dir.file("config/Kroveth.ini") +
            "\n\nPlease check that the folder exists, is writable and is not full.",
        IDOK, "Settings Not Saved", MessageIcon::Warning);
    window->SaveSettings("Kroveth.ini", true);
    EXPECT_EQ(desktop.messages.size(), 1u) << "once, not once per value";
    window->SaveSettings("Kroveth.ini", false);
    EXPECT_EQ(desktop.messages.size(), 1u)
        << "a save of the Save On Exit switch alone stays silent";
}

// ---- start-up arguments
// ---------------------------------------------------------------------------

TEST_F(SetupFilesTest, LoadAndMapFromTheCommandLine)
{
    dir.write("start/duel.kvp", "[Settings]\r\nMap=q3dm6\r\nMod=osp\r\n");
    start("/load: duel.kvp /map: \"" + dir.file("Some Folder/Q3DM17.bsp") + "\"",
          dir.file("start"));
    EXPECT_EQ(window->m_strGameDir, "osp") << "the relative profile comes from the start folder";
    EXPECT_EQ(window->m_strMap, "Q3DM17") << "the map's base name, in its case";
    EXPECT_EQ(mapBox(), "q3dm17") << "shown as the box's entry of that name";
}

TEST_F(SetupFilesTest, LoadOfAMissingFileIsReported)
{
    desktop.expectMessage("Cant load 'nothere.kvp'\nFile not found", IDOK, "File Not Found",
                          MessageIcon::Error);
    start("/LOAD: nothere.kvp");
    EXPECT_FALSE(window->isEnded());
}

TEST_F(SetupFilesTest, GoLaunchesTheLoadedProfile)
{
    std::string profile =
        dir.write("profile.kvp", "[Settings]\r\nMap=q3dm17\r\nClose On Launch=0\r\n");
    desktop.expectStart();
    start("/load: \"" + profile + "\" /go");
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].arguments,
              (std::vector<std::string>{"+exec", "kro_bmap.cfg", "+map", "q3dm17"}));
    EXPECT_FALSE(window->isEnded());
}

TEST_F(SetupFilesTest, ProfileFromElsewhereCannotSmuggleConsoleCommands)
{
    std::string profile =
        dir.write("evil.kvp", "[Settings]\r\nMod=osp\" +exec evil \"\r\nMap=q3dm17\r\n");
    desktop.expectMessage(UnquotableValueMessage("the Game Dir name"), IDOK, "Value Not Allowed",
                          MessageIcon::Error);
    start("/load: \"" + profile + "\" /go");
    EXPECT_TRUE(desktop.started.empty());
}

TEST_F(SetupFilesTest, ALoadedMapOrDemoSetsTheGroupCaption)
{
    dir.write("config/Kroveth.ini", "[Settings]\r\nMap=duel.dm3\r\n");
    start();
    EXPECT_EQ(window->control(IDC_MAPDEMO_GROUP).text(), "&Demo");
    typeInto(*window, IDC_MAP, "q3dm17");
    EXPECT_EQ(window->control(IDC_MAPDEMO_GROUP).text(), "&Map");
}

} // namespace

namespace {

class NotAProfileTest : public LauncherFixture {};

TEST_F(NotAProfileTest, AFileWithoutAnySetUpSectionIsRefusedAndChangesNothing)
{
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    typeInto(*window, IDC_EXTRA_ARGS, "+set logfile 1");
    std::string config = dir.write("autoexec.cfg", "seta name \"Player\"\r\nbind x quit\r\n");
    desktop.expectFile(config).expectMessage(
        "Cant load '" + config +
            "'\nIt is not a Kroveth profile: it has none of the sections [Settings], "
            "[General] or [MapCycle]. Nothing was changed.",
        IDOK, "Not A Profile", MessageIcon::Error);
    window->LoadProfile();
    EXPECT_EQ(window->control<ComboBox>(IDC_MAP).text(), "q3dm17");
    EXPECT_EQ(window->control<ComboBox>(IDC_EXTRA_ARGS).text(), "+set logfile 1");

    // Any one of its sections makes a profile.
    std::string profile = dir.write("duel.kvp", "[mapcycle]\r\nMapCycleCount=0\r\n");
    desktop.expectFile(profile);
    window->LoadProfile();
    EXPECT_TRUE(desktop.done());
}

} // namespace

namespace {

class ComboWriteBackTest : public LauncherFixture {};

TEST_F(ComboWriteBackTest, ASavedPartOfANameComesBackAsTheListsEntry)
{
    dir.write("game/baseq3/maps/Q3DM1.bsp", "IBSP");
    dir.write("game/osp/pak0.pk3", "");
    dir.write("config/Kroveth.ini", "[Settings]\r\nMap=q3dm\r\nMod=OS\r\nAddCom=+set a\r\n");
    start();
    EXPECT_EQ(window->control<ComboBox>(IDC_MAP).text(), "Q3DM1")
        << "the first entry beginning with it";
    EXPECT_EQ(window->control<ComboBox>(IDC_GAME_DIR).text(), "osp");
    EXPECT_EQ(window->control<ComboBox>(IDC_EXTRA_ARGS).text(), "+set a")
        << "free text stays as typed";
    std::string line;
    ASSERT_TRUE(window->BuildCommandLine(line));
    EXPECT_NE(line.find("+map \"Q3DM1\""), std::string::npos) << line;
}

} // namespace

namespace {

class MapFromOutsideTest : public LauncherFixture {
protected:
    std::string question(const std::string& maps)
    {
        return "cool.bsp is not in the game's folders, so the game cannot play it. Copy it into\n "
               " " +
               maps +
               "\nwith the files of the same name beside it:\n  cool.aas\n  cool.bsp\n\nand play "
               "it?";
    }
};

TEST_F(MapFromOutsideTest, ADownloadedMapIsCopiedInWithItsCompanionsBeforeItStarts)
{
    std::string map = dir.write("Downloads/cool.bsp", "IBSP cool");
    dir.write("Downloads/cool.aas", "AAS");
    dir.write("Downloads/cooler.bsp", "IBSP other");
    settings.WriteSettingInt("Close On Launch", 0, "Settings", "Kroveth.ini");
    desktop
        .expectMessage(question(gameFolder() + "/baseq3/maps"), IDYES, "Copy Map Into Game",
                       MessageIcon::Question)
        .expectStart();
    start("/map: \"" + map + "\" /go");
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].arguments.back(), "cool");
    EXPECT_EQ(dir.read("game/baseq3/maps/cool.bsp"), "IBSP cool");
    EXPECT_EQ(dir.read("game/baseq3/maps/cool.aas"), "AAS");
    EXPECT_FALSE(std::filesystem::exists(dir.file("game/baseq3/maps/cooler.bsp")));
}

TEST_F(MapFromOutsideTest, NoStartsNothing)
{
    std::string map = dir.write("Downloads/cool.bsp", "IBSP cool");
    dir.write("Downloads/cool.aas", "AAS");
    desktop.expectMessage(question(gameFolder() + "/baseq3/maps"), IDNO);
    start("/map: \"" + map + "\" /go");
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("game/baseq3/maps/cool.bsp")));
}

} // namespace

namespace {

class ChooserFolderTest : public LauncherFixture {};

TEST_F(ChooserFolderTest, AProfileChooserOpensWhereTheLastProfileWas)
{
    start();
    std::string profile = dir.write("profiles/duel.kvp", "[Settings]\r\nMap=q3dm17\r\n");
    desktop.expectFile(profile);
    window->LoadProfile();
    desktop.expectFile(std::nullopt);
    window->SaveProfile();
    ASSERT_EQ(desktop.fileChoices.size(), 2u);
    EXPECT_EQ(desktop.fileChoices[0].initialFolder, gameFolder())
        << "first the writable game folder";
    EXPECT_EQ(desktop.fileChoices[1].initialFolder, dir.file("profiles"));
}

} // namespace
