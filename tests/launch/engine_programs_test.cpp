#include "launch/engine_programs.h"

#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct NameCase {
    const char* what;
    const char* client;
    const char* server;
};

class ServerProgramNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ServerProgramNameTest, PairsTheEnginesPrograms)
{
    EXPECT_EQ(ServerProgramName(GetParam().client), GetParam().server) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerProgramNameTest,
    ::testing::Values(NameCase{"ioquake3 as packaged", "ioquake3", "ioq3ded"},
                      NameCase{"ioquake3's own build", "ioquake3.x86_64", "ioq3ded.x86_64"},
                      NameCase{"OpenArena as packaged", "openarena", "openarena-server"},
                      NameCase{"OpenArena's own build", "openarena.x86_64", "oa_ded.x86_64"},
                      NameCase{"a program that hosts itself", "quake3.exe", ""},
                      NameCase{"a server program", "ioq3ded", ""},
                      NameCase{"a longer name", "ioquake3-beta", ""},
                      NameCase{"a bare dot", "ioquake3.", ""}),
    CaseName());

class FindServerProgramTest : public ::testing::Test {
protected:
    std::string program(const std::string& name, bool executable = true)
    {
        std::string path = dir.write(name, "#!/bin/sh\n");
        fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
        return path;
    }
    std::string find(const std::string& client)
    {
        return FindServerProgram(
            client, {"relative/ignored", dir.file("usr/games"), dir.file("usr/lib/ioquake3")});
    }
    TempDir dir;
};

TEST_F(FindServerProgramTest, BesideTheClientFirstThenTheSystem)
{
    std::string client = program("game/ioquake3.x86_64");
    std::string system = program("usr/lib/ioquake3/ioq3ded");
    EXPECT_EQ(find(client), system);
    std::string bare = program("game/ioq3ded");
    EXPECT_EQ(find(client), bare);
    std::string suffixed = program("game/ioq3ded.x86_64");
    EXPECT_EQ(find(client), suffixed);
}

TEST_F(FindServerProgramTest, OnlyRunnableFilesOfAKnownClient)
{
    program("usr/games/openarena-server", false);
    EXPECT_EQ(find(program("packaged/openarena")), "") << "a file that cannot run";
    program("usr/games/ioq3ded");
    EXPECT_EQ(find(program("game/quake3.exe")), "") << "no known client";
}

TEST(ProgramReadsGameFolderTest, InsideTheFolderOrThePackagedOpenArena)
{
    TempDir dir;
    dir.makeDir("game");
    EXPECT_TRUE(ProgramReadsGameFolder(dir.file("game/ioquake3"), dir.file("game")));
    EXPECT_TRUE(ProgramReadsGameFolder(dir.file("game/bin/ioquake3"), dir.file("game") + "/"));
    EXPECT_FALSE(ProgramReadsGameFolder(dir.file("game2/ioquake3"), dir.file("game")));
    EXPECT_FALSE(ProgramReadsGameFolder("/usr/games/openarena-server", dir.file("game")))
        << "a packaged program with a game folder of the player's own";
    if (fs::is_directory(kPackagedOpenArenaData)) {
        EXPECT_TRUE(ProgramReadsGameFolder("/usr/games/openarena-server",
                                           std::string(kPackagedOpenArenaData)));
        EXPECT_FALSE(ProgramReadsGameFolder("/usr/lib/ioquake3/ioq3ded",
                                            std::string(kPackagedOpenArenaData)));
    }
}

} // namespace
