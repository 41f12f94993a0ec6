#include "content/mods.h"

#include "platform/paths.h"

#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Names = std::vector<std::string>;

// Makes a folder the current directory for as long as it lives, as the launcher keeps the game
// folder, and goes back to the one before afterwards.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& folder) : m_previous(platform::currentDirectory())
    {
        m_changed = platform::changeDirectory(folder);
    }
    ~CurrentDirectory() { platform::changeDirectory(m_previous); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
    bool changed() const { return m_changed; }

private:
    std::string m_previous;
    bool m_changed = false;
};

class FindModsTest : public ::testing::Test {
protected:
    TempDir game;

    Names find(std::string_view baseDir = "baseq3")
    {
        std::string before = platform::currentDirectory();
        Names mods;
        {
            CurrentDirectory inGame(game.path());
            EXPECT_TRUE(inGame.changed());
            mods = FindMods(baseDir);
        }
        EXPECT_EQ(platform::currentDirectory(), before) << "the current directory is restored";
        return mods;
    }
};

// ---- what makes a folder a mod ---------------------------------------------------------------

struct ModFolderCase {
    const char* what;
    std::vector<const char*> files;   // inside the folder "mod"
    std::vector<const char*> folders; // inside the folder "mod"
    bool listed;
};

class ModFolderTest : public FindModsTest, public ::testing::WithParamInterface<ModFolderCase> {};

TEST_P(ModFolderTest, FolderIsListedByWhatItHolds)
{
    const ModFolderCase& c = GetParam();
    game.makeDir("mod");
    for (const char* file : c.files)
        game.write(std::string("mod/") + file, "x");
    for (const char* folder : c.folders)
        game.makeDir(std::string("mod/") + folder);
    EXPECT_EQ(find(), c.listed ? Names{"mod"} : Names{});
}

INSTANTIATE_TEST_SUITE_P(
    FindMods, ModFolderTest,
    ::testing::Values(
        ModFolderCase{"an archive", {"pak0.pk3"}, {}, true},
        ModFolderCase{"an archive in capitals", {"PAK0.PK3"}, {}, true},
        ModFolderCase{"only a game library", {"qagamex86.dll"}, {}, true},
        ModFolderCase{"a game library in capitals", {"QAGAMEX86.DLL"}, {}, true},
        ModFolderCase{"a library named game", {"game.dll"}, {}, true},
        ModFolderCase{"only a vm folder", {}, {"vm"}, true},
        ModFolderCase{"a VM folder in capitals", {}, {"VM"}, true},
        ModFolderCase{"a file named vm", {"vm"}, {}, true},
        ModFolderCase{"only configs", {"autoexec.cfg", "q3config.cfg"}, {}, false},
        ModFolderCase{"a 64-bit Linux game library", {"qagamex86_64.so"}, {}, true},
        ModFolderCase{"a Linux client game library", {"cgamex86_64.so"}, {}, true},
        ModFolderCase{"a 32-bit Linux game library in capitals", {"QAGAMEI386.SO"}, {}, true},
        ModFolderCase{
            "a library of another name", {"renderer_opengl1_x86_64.so", "renderer.dll"}, {}, false},
        ModFolderCase{"a game library name not at the end", {"qagamex86_64.so.bak"}, {}, false},
        ModFolderCase{"an archive name not at the end", {"pak0.pk3.bak"}, {}, false},
        ModFolderCase{"a folder named like an archive", {}, {"maps.pk3"}, false},
        ModFolderCase{"a folder named like a library", {}, {"qagame.dll"}, false},
        ModFolderCase{"only an empty subfolder", {}, {"sub"}, false},
        ModFolderCase{"nothing at all", {}, {}, false}),
    CaseName{});

TEST_F(FindModsTest, ArchiveDeeperDownDoesNotMakeAMod)
{
    game.write("mod/sub/pak0.pk3", "x");
    game.write("mod/sub/vm/qagame.qvm", "x");
    EXPECT_EQ(find(), Names{});
}

// ---- which folders are left out --------------------------------------------------------------

TEST_F(FindModsTest, BaseFolderIsLeftOutWhateverItsCase)
{
    game.write("BaseQ3/pak0.pk3", "x");
    game.write("demoq3/pak0.pk3", "x");
    EXPECT_EQ(find("BASEQ3"), (Names{"demoq3"}));
    EXPECT_EQ(find("baseq3"), (Names{"demoq3"}));
    EXPECT_EQ(find("demoq3"), (Names{"BaseQ3"}));
}

TEST_F(FindModsTest, PluginFolderIsLeftOutWhateverItsCase)
{
    for (const char* name : {"KroPlugin", "kroplugin", "KROPLUGIN"}) {
        std::string folder = name;
        game.write(folder + "/gamex.dll", "x");
        EXPECT_EQ(find(), Names{}) << name;
        std::filesystem::remove_all(game.file(folder));
    }
}

TEST_F(FindModsTest, NamesKeepTheirCaseInByteOrder)
{
    game.write("baseq3/pak0.pk3", "x");
    game.write("CPMA/z-cpma-pak.pk3", "x");
    game.write("arena/vm/qagame.qvm", "x");
    game.write("Defrag/qagamex86.dll", "x");
    game.write("notes/readme.txt", "x");
    EXPECT_EQ(find(), (Names{"CPMA", "Defrag", "arena"}));
}

TEST_F(FindModsTest, PlainFilesAtTheTopAreIgnored)
{
    game.write("pak0.pk3", "x");
    game.write("qagamex86.dll", "x");
    game.write("vm", "x");
    game.write("quake3.exe", "x");
    EXPECT_EQ(find(), Names{});
}

TEST_F(FindModsTest, LinkedFolderCounts)
{
    TempDir elsewhere;
    elsewhere.write("osp/pak0.pk3", "x");
    std::filesystem::create_directory_symlink(elsewhere.file("osp"), game.file("osp"));
    EXPECT_EQ(find(), Names{"osp"});
}

TEST_F(FindModsTest, LinkToAFileIsNoFolder)
{
    game.write("target/pak0.pk3", "x");
    std::filesystem::create_symlink(game.file("target/pak0.pk3"), game.file("link"));
    EXPECT_EQ(find(), Names{"target"});
}

TEST_F(FindModsTest, EmptyGameFolderHasNoMods)
{
    EXPECT_EQ(find(), Names{});
}

// ---- the home folders ------------------------------------------------------------------------

TEST(FindModsInTest, AnyFolderByItsPathWithoutChangingTheCurrentDirectory)
{
    TempDir home;
    home.write("osp/pak0.pk3", "x");
    home.write("Baseq3/pak0.pk3", "x");
    home.write("kroplugin/gamex.dll", "x");
    home.write("configs_only/q3config.cfg", "x");
    std::string before = platform::currentDirectory();
    EXPECT_EQ(FindModsIn(home.path(), "BASEQ3"), Names{"osp"});
    EXPECT_EQ(FindModsIn(home.path() + "/", "BASEQ3"), Names{"osp"});
    EXPECT_EQ(FindModsIn(home.file("missing"), "BASEQ3"), Names{});
    EXPECT_EQ(platform::currentDirectory(), before);
}

TEST(FindModsInTest, TheGameFoldersModsThenWhatTheHomesAdd)
{
    TempDir game, home, other;
    game.write("osp/pak0.pk3", "x");
    game.write("cpma/qagamex86.dll", "x");
    home.write("OSP/pak1.pk3", "x"); // the same mod, spelled otherwise
    home.write("defrag/vm/qagame.qvm", "x");
    home.write("Arena/pak0.pk3", "x");
    home.write("baseq3/pak0.pk3", "x");
    other.write("defrag/pak0.pk3", "x");
    other.write("zmod/pak0.pk3", "x");
    EXPECT_EQ(FindModsInAll({game.path(), home.path(), other.path()}, "BASEQ3"),
              (Names{"cpma", "osp", "Arena", "defrag", "zmod"}))
        << "a mod is listed once, in the spelling of the first folder holding it";
    EXPECT_EQ(FindModsInAll({game.path()}, "BASEQ3"), (Names{"cpma", "osp"}));
    EXPECT_EQ(FindModsInAll({}, "BASEQ3"), Names{});
}

TEST(FindModsInTest, AFolderKeepsItsOwnTwoSpellings)
{
    // Only what a later folder repeats is left out: the game folder lists as it always did.
    TempDir game, home;
    game.write("osp/pak0.pk3", "x");
    game.write("OSP/pak0.pk3", "x");
    home.write("Osp/pak0.pk3", "x");
    EXPECT_EQ(FindModsInAll({game.path(), home.path()}, "BASEQ3"), (Names{"OSP", "osp"}));
}

} // namespace
