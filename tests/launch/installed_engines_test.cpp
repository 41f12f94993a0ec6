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

// ---- sandboxed engines --------------------------------------------------------------------------

struct SandboxCase {
    const char* what;
    const char* program;
    SandboxKind kind;
    const char* appId;
    const char* installation;
};

class SandboxOfTest : public ::testing::TestWithParam<SandboxCase> {};

TEST_P(SandboxOfTest, TellsTheExportedCommandsOfFlatpakAndSnap)
{
    const SandboxCase& c = GetParam();
    SandboxedProgram sandboxed = SandboxOf(c.program);
    EXPECT_EQ(sandboxed.kind, c.kind);
    EXPECT_EQ(sandboxed.appId, c.appId);
    EXPECT_EQ(sandboxed.installation, c.installation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SandboxOfTest,
    ::testing::Values(
        SandboxCase{"system flatpak", "/var/lib/flatpak/exports/bin/org.ioquake3.ioquake3",
                    SandboxKind::Flatpak, "org.ioquake3.ioquake3", "/var/lib/flatpak"},
        SandboxCase{"user flatpak",
                    "/home/p/.local/share/flatpak/exports/bin/ws.openarena.OpenArena",
                    SandboxKind::Flatpak, "ws.openarena.OpenArena", "/home/p/.local/share/flatpak"},
        SandboxCase{"a snap", "/snap/bin/ioquake3", SandboxKind::Snap, "ioquake3", ""},
        SandboxCase{"a packaged program", "/usr/games/ioquake3", SandboxKind::None, "", ""},
        SandboxCase{"no app id", "/var/lib/flatpak/exports/bin/ioquake3", SandboxKind::None, "",
                    ""},
        SandboxCase{"below the snap folder", "/snap/bin/x/ioquake3", SandboxKind::None, "", ""}),
    [](const ::testing::TestParamInfo<SandboxCase>& param) {
        std::string name = param.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(SandboxHomes, AreTheSandboxFoldersOfTheApp)
{
    SandboxHomes flatpak = SandboxHomesOf(SandboxOf("/var/lib/flatpak/exports/bin/a.b.c"), "/h/");
    EXPECT_EQ(flatpak.home, "/h/.var/app/a.b.c");
    EXPECT_EQ(flatpak.xdgDataHome, "/h/.var/app/a.b.c/data");
    EXPECT_EQ(flatpak.xdgConfigHome, "/h/.var/app/a.b.c/config");
    EXPECT_EQ(SandboxHomesOf(SandboxOf("/snap/bin/openarena"), "/h").home,
              "/h/snap/openarena/current");
    EXPECT_EQ(SandboxHomesOf(SandboxOf("/snap/bin/openarena"), nullptr).home, "");
    EXPECT_EQ(PathInSandbox(SandboxOf("/i/flatpak/exports/bin/a.b.c"),
                            "/i/flatpak/app/a.b.c/current/active/files/share/oa"),
              "/app/share/oa");
    EXPECT_EQ(PathInSandbox(SandboxOf("/i/flatpak/exports/bin/a.b.c"), "/srv/q3"), "/srv/q3");
}

// Two installations as Flatpak lays them out, without Flatpak: the exported .desktop file and
// command of each app, and the game's data where each app keeps it.
TEST_F(InstalledEnginesTest, FlatpakAppsAreFoundByTheirExportedDesktopFiles)
{
    const std::string system = dir.makeDir("var/lib/flatpak");
    const std::string user = dir.makeDir("home/.local/share/flatpak");
    const std::string home = dir.makeDir("home");
    dir.write("home/.local/share/flatpak/exports/share/applications/org.ioquake3.ioquake3.desktop",
              "[Desktop Entry]\n");
    dir.makeDir("home/.var/app/org.ioquake3.ioquake3/data/Quake3/baseq3");
    dir.write("var/lib/flatpak/exports/share/applications/ws.openarena.OpenArena.desktop",
              "[Desktop Entry]\n");
    dir.makeDir("var/lib/flatpak/app/ws.openarena.OpenArena/current/active/files/share/games/"
                "openarena/baseoa");

    std::vector<InstalledEngine> engines = FindFlatpakEngines({system, user}, home.c_str());
    ASSERT_EQ(engines.size(), 2u);
    EXPECT_EQ(engines[0].program, user + "/exports/bin/org.ioquake3.ioquake3");
    EXPECT_EQ(engines[0].dataFolder, home + "/.var/app/org.ioquake3.ioquake3/data/Quake3");
    EXPECT_EQ(engines[1].program, system + "/exports/bin/ws.openarena.OpenArena");
    EXPECT_EQ(engines[1].dataFolder,
              system + "/app/ws.openarena.OpenArena/current/active/files/share/games/openarena");

    fs::remove_all(dir.file("home/.var"));
    EXPECT_EQ(FindFlatpakEngines({system, user}, home.c_str()).size(), 1u)
        << "an app without the game's data is not offered";
    EXPECT_TRUE(
        FindFlatpakEngines({dir.file("nowhere"), "relative/flatpak"}, home.c_str()).empty());
}

TEST_F(InstalledEnginesTest, SnapsAreFoundInTheSnapBinFolder)
{
    const std::string home = dir.makeDir("home");
    program("snap/bin/ioquake3");
    program("snap/bin/openarena");
    dir.makeDir("home/snap/ioquake3/current/.q3a/baseq3");
    std::vector<InstalledEngine> engines =
        FindSnapEngines(dir.file("snap/bin"), home.c_str(), {{"openarena", openArenaData()}});
    ASSERT_EQ(engines.size(), 1u) << "OpenArena's snap has no data yet";
    EXPECT_EQ(engines[0].dataFolder, home + "/snap/ioquake3/current/.q3a");
    dir.makeDir("share/openarena/baseoa");
    EXPECT_EQ(FindSnapEngines(dir.file("snap/bin"), home.c_str(), {{"openarena", openArenaData()}})
                  .size(),
              2u);
}

TEST(RunsInsideFlatpak, ByTheSandboxInfoFile)
{
    TempDir dir;
    EXPECT_FALSE(RunsInsideFlatpak(dir.file(".flatpak-info")));
    EXPECT_TRUE(RunsInsideFlatpak(dir.write(".flatpak-info", "[Application]\n")));
}

} // namespace
