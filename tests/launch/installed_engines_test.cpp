#include "launch/installed_engines.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A machine in a temporary folder: bin folders for PATH, games/ as /usr/games, and the data
// folders under share/.
class InstalledEnginesTest : public ::testing::Test {
protected:
    std::string program(const std::string& name, bool executable = true)
    {
        std::string path = dir.write(name, "#!/bin/sh\n");
        fs::permissions(path, executable ? fs::perms::owner_all
                                         : fs::perms::owner_read | fs::perms::owner_write);
        return path;
    }
    std::string quake3Data() const { return dir.file("share/quake3"); }
    std::string openArenaData() const { return dir.file("share/openarena"); }
    std::vector<InstalledEngine> find(const std::string& path)
    {
        return FindInstalledEngines(path, {dir.file("games")},
                                    {{"quake3", quake3Data()}, {"openarena", openArenaData()}});
    }
    std::vector<std::string> programs(const std::vector<InstalledEngine>& engines)
    {
        std::vector<std::string> out;
        for (const InstalledEngine& engine : engines)
            out.push_back(engine.program);
        return out;
    }

    TempDir dir;
};

TEST_F(InstalledEnginesTest, EngineOnPathWithItsDataIsOffered)
{
    std::string ioquake3 = program("bin/ioquake3");
    dir.makeDir("share/quake3/baseq3");
    std::vector<InstalledEngine> engines = find(dir.file("bin"));
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_EQ(engines[0].program, ioquake3);
    EXPECT_EQ(engines[0].dataFolder, quake3Data());
    EXPECT_EQ(engines[0].name, "ioquake3");
}

TEST_F(InstalledEnginesTest, EveryEngineInItsOrderWithTheDataOfItsKind)
{
    // Written in another order than the one they are offered in.
    std::string server = program("games/openarena-server");
    std::string openArena = program("bin/openarena");
    std::string dedicated = program("games/ioq3ded");
    std::string ioquake3 = program("bin/ioquake3");
    dir.makeDir("share/quake3/baseq3");
    dir.makeDir("share/openarena/baseoa");
    std::vector<InstalledEngine> engines = find(dir.file("bin"));
    EXPECT_EQ(programs(engines),
              (std::vector<std::string>{ioquake3, dedicated, openArena, server}));
    ASSERT_EQ(engines.size(), 4u);
    EXPECT_EQ(engines[1].name, "ioq3ded");
    EXPECT_EQ(engines[1].dataFolder, quake3Data());
    EXPECT_EQ(engines[2].dataFolder, openArenaData());
    EXPECT_EQ(engines[3].name, "openarena-server");
    EXPECT_EQ(engines[3].dataFolder, openArenaData());
}

TEST_F(InstalledEnginesTest, FirstLocationWinsInPathOrderThenTheExtraFolders)
{
    program("games/ioquake3");
    program("late/ioquake3");
    std::string early = program("early/ioquake3");
    dir.makeDir("share/quake3/baseq3");
    std::vector<InstalledEngine> engines = find(dir.file("early") + ":" + dir.file("late"));
    EXPECT_EQ(programs(engines), std::vector<std::string>{early}) << "each program found once";

    engines = find(dir.file("nothing-here"));
    EXPECT_EQ(programs(engines), std::vector<std::string>{dir.file("games/ioquake3")});
}

TEST_F(InstalledEnginesTest, DebiansIoquake3FolderIsSearchedAfterTheGamesFolder)
{
    // The system's order of extra folders: Debian keeps ioquake3's programs in
    // /usr/lib/ioquake3, off PATH and out of /usr/games.
    const std::vector<std::string> extra = {dir.file("usr/games"), dir.file("usr/lib/ioquake3")};
    std::string client = program("usr/lib/ioquake3/ioquake3");
    program("usr/lib/ioquake3/ioq3ded");
    std::string server = program("usr/games/ioq3ded");
    dir.makeDir("share/quake3/baseq3");
    std::vector<InstalledEngine> engines =
        FindInstalledEngines(dir.file("bin"), extra, {{"quake3", quake3Data()}});
    EXPECT_EQ(programs(engines), (std::vector<std::string>{client, server}));
}

TEST_F(InstalledEnginesTest, FileThatCannotBeRunIsPassedOver)
{
    program("early/ioquake3", false);
    dir.makeDir("early/openarena"); // a folder, not a program
    std::string late = program("late/ioquake3");
    dir.makeDir("share/quake3/baseq3");
    dir.makeDir("share/openarena/baseoa");
    std::vector<InstalledEngine> engines = find(dir.file("early") + ":" + dir.file("late"));
    EXPECT_EQ(programs(engines), std::vector<std::string>{late});
}

TEST_F(InstalledEnginesTest, ProgramReachedThroughALinkCounts)
{
    std::string real = program("lib/ioquake3.x86_64");
    dir.makeDir("bin");
    fs::create_symlink(real, dir.file("bin/ioquake3"));
    dir.makeDir("share/quake3/baseq3");
    EXPECT_EQ(programs(find(dir.file("bin"))), std::vector<std::string>{dir.file("bin/ioquake3")});
}

TEST_F(InstalledEnginesTest, EmptyAndRelativePathEntriesAreSkipped)
{
    program("bin/ioquake3");
    dir.makeDir("share/quake3/baseq3");
    // Relative entries would name the program from wherever the launcher happens to be.
    std::string previous = fs::current_path().string();
    fs::current_path(dir.file("bin"));
    EXPECT_TRUE(find("::.:../bin").empty());
    fs::current_path(previous);
    EXPECT_EQ(programs(find(":" + dir.file("bin") + ":")),
              std::vector<std::string>{dir.file("bin/ioquake3")});
}

TEST_F(InstalledEnginesTest, EngineWithoutItsDataIsNotOffered)
{
    program("bin/ioquake3");
    program("bin/openarena");
    dir.makeDir("share/openarena/baseoa");
    EXPECT_EQ(programs(find(dir.file("bin"))), std::vector<std::string>{dir.file("bin/openarena")})
        << "no quake3 data folder";

    dir.makeDir("share/quake3/demoq3");
    EXPECT_EQ(find(dir.file("bin")).size(), 1u) << "a data folder without baseq3";

    dir.write("share/quake3/baseq3", "");
    EXPECT_EQ(find(dir.file("bin")).size(), 1u) << "baseq3 that is a file";
}

TEST_F(InstalledEnginesTest, DataOfTheOtherGameDoesNotCount)
{
    program("bin/ioquake3");
    dir.makeDir("share/quake3/baseoa");
    dir.makeDir("share/openarena/baseq3");
    EXPECT_TRUE(find(dir.file("bin")).empty());
}

TEST_F(InstalledEnginesTest, BaseFolderIsFoundWithoutCase)
{
    program("bin/ioquake3");
    program("bin/openarena");
    dir.makeDir("share/quake3/BaseQ3");
    dir.makeDir("share/openarena/BASEOA");
    EXPECT_EQ(find(dir.file("bin")).size(), 2u);
}

TEST_F(InstalledEnginesTest, NothingInstalledFindsNothing)
{
    EXPECT_TRUE(FindInstalledEngines("", {}, {}).empty());
    EXPECT_TRUE(find(dir.file("bin")).empty());
}

} // namespace
