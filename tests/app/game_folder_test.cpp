#include "platform/paths.h"
#include "resources/ids.h"

#include "support/launcher_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class GameFolderTest : public LauncherFixture {
protected:
    std::string rememberedFolder() { return settings.GetOptionString("Q3Path", "(none)"); }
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
    EXPECT_EQ(rememberedFolder(), gameFolder()) << "the chosen folder, as the chooser gave it";
}

TEST_F(GameFolderTest, FolderWithoutTheGameIsRefusedUntilTheRightOne)
{
    settings.SetOptionString("Q3Path", dir.makeDir("empty"));
    desktop.expectFolder(dir.file("empty"))
        .expectMessage("Quake3:Arena not found in " + dir.file("empty"), IDOK,
                       "Quake3:Arena Not Found", MessageIcon::Information)
        .expectFolder(gameFolder());
    start();
    EXPECT_EQ(window->m_strGamePath, gameFolder());
    EXPECT_EQ(rememberedFolder(), gameFolder());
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

} // namespace
