#include "platform/paths.h"
#include "resources/ids.h"

#include "support/launcher_fixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The window's start-up with the machine's installed engines replaced: none unless a test
// installs some in its temporary folder (bin/ as PATH, share/ for the data folders).
class GameFolderTest : public LauncherFixture {
protected:
    void start(std::string arguments = {})
    {
        window = std::make_unique<CLauncherDlg>(desktop, settings, std::move(arguments), dir.path());
        window->m_findEngines = [this] {
            ++engineSearches;
            return FindInstalledEngines(dir.file("bin"), {},
                                        {{"quake3", dir.file("share/quake3")},
                                         {"openarena", dir.file("share/openarena")}});
        };
        window->create();
        if (!window->isEnded())
            showActive(*window);
    }
    std::string rememberedFolder() { return settings.GetOptionString("Q3Path", "(none)"); }
    std::string rememberedProgram() { return settings.GetOptionString("GameExe", "(none)"); }
    std::string installEngine(const std::string& name)
    {
        std::string program = dir.write("bin/" + name, "#!/bin/sh\n");
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }
    std::string offer(const std::string& program, const std::string& dataFolder)
    {
        return "Found " + program + " in " + dataFolder + ". Use it?";
    }
    std::vector<std::string> mapBox()
    {
        std::vector<std::string> out;
        QComboBox* box = combo(IDC_MAP);
        for (int i = 0; i < box->count(); ++i)
            out.push_back(box->itemText(i).toStdString());
        return out;
    }

    int engineSearches = 0;
};

TEST_F(GameFolderTest, RememberedFolderWithTheGameIsTakenWithoutAQuestion)
{
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(window->m_strGamePath, gameFolder());
    EXPECT_EQ(platform::currentDirectory(), gameFolder());
    EXPECT_EQ(window->m_strBaseDir, "BASEQ3");
}

TEST_F(GameFolderTest, FolderThatIsGoneBringsTheQuestionBack)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    desktop.expectFolder(gameFolder());
    start();
    EXPECT_FALSE(window->isEnded());
    ASSERT_EQ(desktop.folderTitles.size(), 1u);
    EXPECT_EQ(desktop.folderTitles[0], "Select Quake3:Arena Folder");
    EXPECT_EQ(desktop.folderStarts[0], "") << "no folder to open in: the chooser's own start";
    EXPECT_EQ(rememberedFolder(), gameFolder()) << "the chosen folder, as the chooser gave it";
}

TEST_F(GameFolderTest, FolderWithoutTheGameIsRefusedUntilTheRightOne)
{
    settings.SetOptionString("Q3Path", dir.makeDir("empty"));
    dir.makeDir("games/maps");
    desktop.expectFolder(dir.file("games/maps"))
        .expectMessage("Quake3:Arena not found in " + dir.file("games/maps"), IDOK,
                       "Quake3:Arena Not Found", MessageIcon::Information)
        .expectFolder(gameFolder());
    start();
    EXPECT_EQ(window->m_strGamePath, gameFolder());
    EXPECT_EQ(rememberedFolder(), gameFolder());
    // First in the remembered folder, then where the player looked last.
    EXPECT_EQ(desktop.folderStarts,
              (std::vector<std::string>{dir.file("empty"), dir.file("games/maps")}));
}

TEST_F(GameFolderTest, CancelClosesWithoutSavingAndKeepsTheRememberedFolder)
{
    settings.SetOptionString("Q3Path", dir.file("unplugged-disk"));
    desktop.expectFolder(std::nullopt);
    start("/go");
    EXPECT_TRUE(window->isEnded());
    EXPECT_EQ(window->result(), IDCANCEL);
    EXPECT_EQ(rememberedFolder(), dir.file("unplugged-disk"))
        << "a cancelled question does not replace the remembered folder";
    EXPECT_FALSE(std::filesystem::exists(dir.file("config/Kroveth.ini"))) << "nothing saved";
    EXPECT_TRUE(desktop.started.empty()) << "and /go does nothing";
}

TEST_F(GameFolderTest, DemoVersionBaseFolder)
{
    std::filesystem::rename(dir.file("game/baseq3"), dir.file("game/demoq3"));
    start();
    EXPECT_EQ(window->m_strBaseDir, "DEMOQ3");
}

TEST_F(GameFolderTest, FullGameWinsOverTheDemo)
{
    dir.makeDir("game/demoq3");
    start();
    EXPECT_EQ(window->m_strBaseDir, "BASEQ3");
}

TEST_F(GameFolderTest, NoBaseFolderEndsTheRun)
{
    std::filesystem::remove_all(dir.file("game/baseq3"));
    desktop.expectMessage("No base dir found (baseq3 or demoq3)", IDOK, "No Base Dir",
                          MessageIcon::Error);
    start("/go");
    EXPECT_TRUE(window->isEnded());
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("config/Kroveth.ini")));
}

TEST_F(GameFolderTest, ApplicationFileFolderIsUsedOnlyUntilTheOptionExists)
{
    std::filesystem::remove(dir.file("config/KrovethPerm.ini"));
    settings.WriteSetting("Q3Path", gameFolder(), "Settings", "");
    start();
    EXPECT_EQ(window->m_strGamePath, gameFolder());
    EXPECT_EQ(rememberedFolder(), gameFolder());
}

TEST_F(GameFolderTest, GameProgramCanBeAnInstalledEngine)
{
    std::filesystem::remove(dir.file("game/quake3.exe"));
    std::string engine = dir.write("bin/ioquake3", "#!/bin/sh\n");
    std::filesystem::permissions(engine, std::filesystem::perms::owner_all);
    settings.SetOptionString("GameExe", engine);
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(window->GameProgram(), engine);
}

TEST_F(GameFolderTest, GameProgramIsFoundWithoutCase)
{
    std::filesystem::rename(dir.file("game/quake3.exe"), dir.file("game/Quake3.EXE"));
    start();
    EXPECT_FALSE(window->isEnded());
}

TEST_F(GameFolderTest, InstalledEnginesAreNotLookedForWhileTheGameIsThere)
{
    installEngine("ioquake3");
    dir.makeDir("share/quake3/baseq3");
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(engineSearches, 0);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(GameFolderTest, InstalledEngineTakenWithYesBecomesTheGame)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    std::string engine = installEngine("ioquake3");
    dir.write("share/quake3/baseq3/maps/q3tourney2.bsp", "IBSP");
    std::string data = dir.file("share/quake3");
    desktop.expectMessage(offer(engine, data), IDYES, "Installed Game Found",
                          MessageIcon::Question);
    start();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(desktop.folderTitles.empty()) << "no folder question";
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(window->m_strGamePath, data);
    EXPECT_EQ(rememberedFolder(), data);
    EXPECT_EQ(rememberedProgram(), engine);
    EXPECT_EQ(window->GameProgram(), engine);
    EXPECT_EQ(platform::currentDirectory(), data);
    EXPECT_EQ(window->m_strBaseDir, "BASEQ3");
    EXPECT_EQ(mapBox(), std::vector<std::string>{"q3tourney2"});

    // The next run finds the game where the engine was taken from, without asking.
    window->FindGameFolder();
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(platform::currentDirectory(), data);
}

TEST_F(GameFolderTest, OpenArenaTakenWithYesHasItsOwnBaseFolder)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    std::string engine = installEngine("openarena");
    dir.write("share/openarena/baseoa/maps/oasago2.bsp", "IBSP");
    desktop.expectMessage(offer(engine, dir.file("share/openarena")), IDYES,
                          "Installed Game Found", MessageIcon::Question);
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(rememberedFolder(), dir.file("share/openarena"));
    EXPECT_EQ(rememberedProgram(), engine);
    EXPECT_EQ(window->m_strBaseDir, "BASEOA");
    EXPECT_EQ(mapBox(), std::vector<std::string>{"oasago2"});
}

TEST_F(GameFolderTest, NoToTheInstalledEngineGoesOnToTheFolderQuestion)
{
    settings.SetOptionString("Q3Path", dir.makeDir("empty"));
    std::string engine = installEngine("ioquake3");
    dir.makeDir("share/quake3/baseq3");
    desktop.expectMessage(offer(engine, dir.file("share/quake3")), IDNO, "Installed Game Found")
        .expectFolder(gameFolder());
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(desktop.folderTitles.size(), 1u);
    EXPECT_EQ(window->m_strGamePath, gameFolder());
    EXPECT_EQ(rememberedFolder(), gameFolder());
    EXPECT_EQ(rememberedProgram(), "(none)") << "the game's program is left alone";
    EXPECT_EQ(platform::currentDirectory(), gameFolder());
}

TEST_F(GameFolderTest, InstalledEnginesAreOfferedInTurn)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    std::string openArena = installEngine("openarena");
    std::string ioquake3 = installEngine("ioquake3");
    dir.makeDir("share/quake3/baseq3");
    dir.makeDir("share/openarena/BaseOA");
    desktop.expectMessage(offer(ioquake3, dir.file("share/quake3")), IDNO)
        .expectMessage(offer(openArena, dir.file("share/openarena")), IDYES);
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(rememberedFolder(), dir.file("share/openarena"));
    EXPECT_EQ(rememberedProgram(), openArena);
    EXPECT_EQ(window->m_strBaseDir, "BASEOA");
}

TEST_F(GameFolderTest, NoToEveryEngineAndACancelledQuestionEndTheRun)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    std::string engine = installEngine("ioq3ded");
    dir.makeDir("share/quake3/baseq3");
    desktop.expectMessage(offer(engine, dir.file("share/quake3")), IDNO)
        .expectFolder(std::nullopt);
    start("/go");
    EXPECT_TRUE(window->isEnded());
    EXPECT_EQ(window->result(), IDCANCEL);
    EXPECT_EQ(rememberedFolder(), dir.file("gone"));
    EXPECT_EQ(rememberedProgram(), "(none)");
    EXPECT_TRUE(desktop.started.empty());
}

TEST_F(GameFolderTest, OpenArenaBaseFolder)
{
    fs::rename(dir.file("game/baseq3"), dir.file("game/baseoa"));
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(window->m_strBaseDir, "BASEOA");
    EXPECT_EQ(mapBox(), std::vector<std::string>{"q3dm17"});
}

TEST_F(GameFolderTest, OpenArenaBaseFolderIsFoundWithoutCase)
{
    fs::rename(dir.file("game/baseq3"), dir.file("game/BaseOA"));
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(window->m_strBaseDir, "BASEOA");
    EXPECT_EQ(mapBox(), std::vector<std::string>{"q3dm17"});
}

TEST_F(GameFolderTest, QuakeBaseFoldersWinOverOpenArenas)
{
    dir.makeDir("game/baseoa");
    start();
    EXPECT_EQ(window->m_strBaseDir, "BASEQ3");

    fs::rename(dir.file("game/baseq3"), dir.file("game/demoq3"));
    window->FindGameFolder();
    EXPECT_EQ(window->m_strBaseDir, "DEMOQ3");
}

} // namespace
