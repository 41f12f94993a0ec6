#include "launch/game_install.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class GameInstallTest : public ::testing::Test {
protected:
    std::string program(const std::string& name, fs::perms perms = fs::perms::owner_all)
    {
        std::string path = dir.write(name, "#!/bin/sh\n");
        fs::permissions(path, perms);
        return path;
    }

    TempDir dir;
};

TEST_F(GameInstallTest, BaseFolderIsTheFirstOfTheGamesFoundWithoutCase)
{
    struct Case {
        std::vector<std::string> folders;
        std::string base;
    };
    const Case cases[] = {
        {{}, ""},
        {{"baseq3"}, "BASEQ3"},
        {{"DemoQ3"}, "DEMOQ3"},
        {{"BASEOA"}, "BASEOA"},
        {{"baseoa", "demoq3", "baseq3"}, "BASEQ3"},
        {{"baseoa", "demoq3"}, "DEMOQ3"},
        {{"missionpack", "osp"}, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string game = dir.makeDir("game" + std::to_string(index++));
        for (const std::string& folder : c.folders)
            fs::create_directory(game + "/" + folder);
        EXPECT_EQ(BaseFolderOf(game), c.base) << game;
        EXPECT_EQ(BaseFolderOf(game + "/"), c.base) << game << " with a trailing slash";
    }
    dir.write("files/baseq3", "");
    EXPECT_EQ(BaseFolderOf(dir.file("files")), "") << "a file is no base folder";
    EXPECT_EQ(BaseFolderOf(dir.file("gone")), "");
}

TEST_F(GameInstallTest, ProgramOptionsNameAFileInTheGameFolderOrAnAbsolutePath)
{
    EXPECT_EQ(ProgramPath("quake3.exe", "/games/q3"), "/games/q3/quake3.exe");
    EXPECT_EQ(ProgramPath("bin/q3", "/games/q3/"), "/games/q3/bin/q3");
    EXPECT_EQ(ProgramPath("q3", "/"), "/q3");
    EXPECT_EQ(ProgramPath("/usr/lib/ioquake3/ioq3ded", "/games/q3"), "/usr/lib/ioquake3/ioq3ded");
    EXPECT_EQ(ProgramPath("quake3.exe", ""), "quake3.exe") << "the current directory's";

    EXPECT_EQ(ProgramOption("/games/q3/ioquake3.x86_64", "/games/q3"), "ioquake3.x86_64");
    EXPECT_EQ(ProgramOption("/games/q3/ioquake3.x86_64", "/games/q3/"), "ioquake3.x86_64");
    EXPECT_EQ(ProgramOption("/games/q3/bin/q3", "/games/q3"), "/games/q3/bin/q3");
    EXPECT_EQ(ProgramOption("/games/q3-old/q3", "/games/q3"), "/games/q3-old/q3");
    EXPECT_EQ(ProgramOption("/usr/games/openarena", "/games/q3"), "/usr/games/openarena");
    EXPECT_EQ(ProgramOption("/games/q3/q3", ""), "/games/q3/q3") << "no game folder";
}

TEST_F(GameInstallTest, ProblemNamesAProgramThatIsMissingOrCannotBeRun)
{
    struct Case {
        std::string path;
        std::string problem;
    };
    const std::string runnable = program("game/ioquake3");
    const std::string readOnly = program("game/quake3.exe", fs::perms::owner_read);
    const std::string folder = dir.makeDir("game/ioq3ded");
    dir.makeDir("bin");
    fs::create_symlink(runnable, dir.file("bin/ioquake3"));
    fs::create_symlink(dir.file("game/gone"), dir.file("bin/broken"));
    const Case cases[] = {
        {runnable, ""},
        {dir.file("game/IOQuake3"), ""},
        {dir.file("bin/ioquake3"), ""},
        {readOnly, "The game program " + readOnly + " cannot be run."},
        {folder, "The game program " + folder + " cannot be run."},
        {dir.file("game/gone"), "The game program " + dir.file("game/gone") + " does not exist."},
        {dir.file("bin/broken"), "The game program " + dir.file("bin/broken") + " does not exist."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramProblem("game program", c.path), c.problem) << c.path;
    EXPECT_EQ(ProgramProblem("server program", dir.file("gone")),
              "The server program " + dir.file("gone") + " does not exist.");
}

} // namespace
