#include "content/file_operations.h"

#include "platform/paths.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

bool lexists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const platform::DirEntry& entry : platform::listDirectory(folder))
        names.push_back(entry.name);
    return names;
}

// ---- Name checks ----

struct NameCase {
    const char* what;
    std::string_view input;
    bool accepted;
};

class SafeGameDirTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeGameDirTest, KeepsOnlyPlainFolderNames)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(SafeGameDir(c.input), c.accepted ? std::string(c.input) : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafeGameDirTest,
    ::testing::Values(NameCase{"mod name", "osp", true}, NameCase{"empty stays empty", "", false},
                      NameCase{"dots inside a name", "a..b", true},
                      NameCase{"leading dot", ".hidden", true},
                      NameCase{"non ASCII bytes",
                               "m\xc3\xb6"
                               "d",
                               true},
                      NameCase{"space", "my mod", true}, NameCase{"dot", ".", false},
                      NameCase{"dot dot", "..", false}, NameCase{"slash", "a/b", false},
                      NameCase{"backslash", "a\\b", false},
                      NameCase{"climbing", "../../etc", false}, NameCase{"absolute", "/etc", false},
                      NameCase{"trailing slash", "osp/", false},
                      NameCase{"newline", "osp\n", false}, NameCase{"tab", "o\tsp", false},
                      NameCase{"NUL", "os\0p"sv, false}, NameCase{"DEL", "osp\x7f", false}),
    CaseName());

class PlainNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlainNameTest, AcceptsOnlyOneFolderEntry)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(IsPlainFileName(c.input), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainNameTest,
    ::testing::Values(
        NameCase{"map", "q3dm1.bsp", true}, NameCase{"no extension", "q3dm1", true},
        NameCase{"leading dot", ".q3dm1.bsp", true}, NameCase{"dots inside", "q3dm1..bsp", true},
        NameCase{"spaces and quotes", "my \"best\" map.bsp", true}, NameCase{"empty", "", false},
        NameCase{"dot", ".", false}, NameCase{"dot dot", "..", false},
        NameCase{"slash", "maps/q3dm1.bsp", false}, NameCase{"backslash", "maps\\q3dm1.bsp", false},
        NameCase{"climbing", "../../x", false}, NameCase{"carriage return", "q3dm1\r.bsp", false},
        NameCase{"NUL", "q3dm1\0.bsp"sv, false}, NameCase{"DEL", "q3dm1\x7f", false}),
    CaseName());

class OfferableMapNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OfferableMapNameTest, RejectsNamesThatBreakCommandLinesOrPaths)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(IsOfferableMapName(c.input), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfferableMapNameTest,
    ::testing::Values(NameCase{"map", "q3dm1", true}, NameCase{"with extension", "q3dm1.bsp", true},
                      NameCase{"space", "my map", true}, NameCase{"empty", "", false},
                      NameCase{"double quote", "q3\"dm1", false},
                      NameCase{"carriage return", "q3dm1\r", false},
                      NameCase{"line feed", "q3\ndm1", false}, NameCase{"tab", "q3\tdm1", false},
                      NameCase{"escape",
                               "q3\x1b"
                               "dm1",
                               false},
                      NameCase{"DEL", "q3dm1\x7f", false}, NameCase{"slash", "sub/q3dm1", false},
                      NameCase{"backslash", "sub\\q3dm1", false}),
    CaseName());

struct DemoNameCase {
    const char* what;
    std::string_view name;
    const char* extension; // empty: no demo
};

class DemoExtensionTest : public ::testing::TestWithParam<DemoNameCase> {};

TEST_P(DemoExtensionTest, DotDm3OrDotDmUnderscoreAndTheProtocol)
{
    const DemoNameCase& c = GetParam();
    EXPECT_EQ(DemoExtension(c.name), c.extension);
    EXPECT_EQ(IsDemoFileName(c.name), *c.extension != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoExtensionTest,
    ::testing::Values(DemoNameCase{"old demo", "duel.dm3", ".dm3"},
                      DemoNameCase{"old demo in capitals", "DUEL.DM3", ".DM3"},
                      DemoNameCase{"quake3 1.32", "duel.dm_68", ".dm_68"},
                      DemoNameCase{"ioquake3", "duel.dm_71", ".dm_71"},
                      DemoNameCase{"any case", "Duel.DM_71", ".DM_71"},
                      DemoNameCase{"one digit", "a.dm_7", ".dm_7"},
                      DemoNameCase{"three digits", "a.dm_100", ".dm_100"},
                      DemoNameCase{"dots before", "my.best.dm_68", ".dm_68"},
                      DemoNameCase{"only the extension", ".dm_68", ".dm_68"},
                      DemoNameCase{"no protocol", "duel.dm_", ""},
                      DemoNameCase{"letters after the protocol", "duel.dm_68x", ""},
                      DemoNameCase{"letters for the protocol", "duel.dm_ab", ""},
                      DemoNameCase{"a longer extension", "duel.dm3x", ""},
                      DemoNameCase{"no dot", "dm_68", ""},
                      DemoNameCase{"a demo extension not at the end", "duel.dm_68.bak", ""},
                      DemoNameCase{"a map", "q3dm17", ""}, DemoNameCase{"empty", "", ""}),
    CaseName());

// ---- Finding a file ----

class FindGameFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string game = dir.makeDir("q3");
};

TEST_F(FindGameFileTest, LooksInTheBaseFolderFirstThenInTheMod)
{
    std::string inBase = dir.write("q3/baseq3/maps/q3dm1.bsp", "base");
    dir.write("q3/osp/maps/q3dm1.bsp", "mod");
    std::string onlyInMod = dir.write("q3/osp/maps/ospdm1.bsp", "mod");

    EXPECT_EQ(FindGameFile(game, "baseq3", "osp", "maps", "q3dm1.bsp"), inBase);
    EXPECT_EQ(FindGameFile(game, "baseq3", "osp", "maps", "ospdm1.bsp"), onlyInMod);
    EXPECT_EQ(FindGameFile(game, "baseq3", "", "maps", "ospdm1.bsp"), "");
    EXPECT_EQ(FindGameFile(game, "baseq3", "osp", "maps", "missing.bsp"), "");
}

TEST_F(FindGameFileTest, MatchesFoldersAndNamesWithoutCaseAndReturnsTheSpellingOnDisk)
{
    std::string onDisk = dir.write("q3/BASEQ3/Maps/Q3DM1.BSP", "x");
    for (std::string name : {"q3dm1.bsp", "Q3DM1.BSP", "q3Dm1.Bsp"})
        EXPECT_EQ(FindGameFile(game, "baseq3", "", "maps", name), onDisk) << name;
    EXPECT_EQ(FindGameFile(game, "BaseQ3", "", "MAPS", "q3dm1.bsp"), onDisk);
    EXPECT_EQ(FindGameFile(dir.path() + "/Q3", "baseq3", "", "maps", "q3dm1.bsp"), onDisk);
}

TEST_F(FindGameFileTest, FindsInTheModWithoutCase)
{
    std::string onDisk = dir.write("q3/OSP/Maps/OspDM1.bsp", "x");
    EXPECT_EQ(FindGameFile(game, "baseq3", "osp", "maps", "ospdm1.BSP"), onDisk);
}

TEST_F(FindGameFileTest, FindsDemos)
{
    std::string demo = dir.write("q3/baseq3/demos/duel.dm_68", "x");
    EXPECT_EQ(FindGameFile(game, "baseq3", "", "demos", "DUEL.DM_68"), demo);
    EXPECT_EQ(FindGameFile(game, "baseq3", "", "maps", "duel.dm_68"), "");
}

TEST_F(FindGameFileTest, AnEmptySubfolderMeansTheFolderItself)
{
    std::string config = dir.write("q3/baseq3/autoexec.cfg", "x");
    std::string modConfig = dir.write("q3/osp/osp.cfg", "x");
    EXPECT_EQ(FindGameFile(game, "baseq3", "osp", "", "autoexec.cfg"), config);
    EXPECT_EQ(FindGameFile(game, "baseq3", "osp", "", "osp.cfg"), modConfig);
    EXPECT_EQ(FindGameFile(game + "/", "baseq3", "osp", "", "autoexec.cfg"), config);
}

TEST_F(FindGameFileTest, FindsAFolderToo)
{
    std::string folder = dir.makeDir("q3/baseq3/demos/old");
    EXPECT_EQ(FindGameFile(game, "baseq3", "", "demos", "OLD"), folder);
}

TEST_F(FindGameFileTest, NeverSearchesAHostileModFolder)
{
    // Every one of these would reach a real file if it were used as a path.
    dir.write("maps/secret.bsp", "x");         // <tmp>/maps, the game folder's parent
    dir.write("outside/maps/secret.bsp", "x"); // a sibling of the game folder
    dir.write("q3/a/b/maps/secret.bsp", "x");  // two levels down
    for (std::string gameDir : {"..", "../outside", "a/b", "a\\b", "./a/b"})
        EXPECT_EQ(FindGameFile(game, "baseq3", gameDir, "maps", "secret.bsp"), "") << gameDir;
}

TEST_F(FindGameFileTest, RejectsANameThatIsNotAPlainFileName)
{
    dir.write("q3/secret.bsp", "x");
    dir.write("q3/baseq3/maps/sub/inner.bsp", "x");
    dir.makeDir("q3/baseq3/maps");
    for (std::string name : {"../../secret.bsp", "..\\..\\secret.bsp", "sub/inner.bsp",
                             "sub\\inner.bsp", "..", ".", ""})
        EXPECT_EQ(FindGameFile(game, "baseq3", "", "maps", name), "") << name;
}

// A folder of the game in several spellings on disk, as an archive made on Windows leaves it.
struct SpellingCase {
    const char* what;
    std::vector<const char*> onDisk; // below the game folder; a name ending in '/' is a folder
    const char* baseDir;
    const char* gameDir;
    const char* subfolder;
    const char* name;
    const char* expected; // below the game folder
};

class SpellingTest : public FindGameFileTest, public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(SpellingTest, FindsTheFileInAnySpellingTheEnginesFirst)
{
    const SpellingCase& c = GetParam();
    for (std::string name : c.onDisk) {
        if (name.back() == '/')
            dir.makeDir("q3/" + name.substr(0, name.size() - 1));
        else
            dir.write("q3/" + name, name);
    }
    EXPECT_EQ(FindGameFile(game, c.baseDir, c.gameDir, c.subfolder, c.name),
              game + "/" + c.expected)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpellingTest,
    ::testing::Values(SpellingCase{"behind an empty BaseQ3",
                                   {"BaseQ3/maps/", "baseq3/maps/q3dm1.bsp"},
                                   "BASEQ3",
                                   "",
                                   "maps",
                                   "q3dm1.bsp",
                                   "baseq3/maps/q3dm1.bsp"},
                      SpellingCase{"behind an empty Maps",
                                   {"baseq3/Maps/", "baseq3/maps/q3dm1.bsp"},
                                   "BASEQ3",
                                   "",
                                   "MAPS",
                                   "q3dm1.bsp",
                                   "baseq3/maps/q3dm1.bsp"},
                      SpellingCase{"behind an empty Demos",
                                   {"baseq3/Demos/", "baseq3/demos/duel.dm_68"},
                                   "BASEQ3",
                                   "",
                                   "DEMOS",
                                   "DUEL.DM_68",
                                   "baseq3/demos/duel.dm_68"},
                      SpellingCase{"only in the other spelling",
                                   {"baseq3/maps/", "baseq3/Maps/q3dm1.bsp"},
                                   "BASEQ3",
                                   "",
                                   "maps",
                                   "q3dm1.bsp",
                                   "baseq3/Maps/q3dm1.bsp"},
                      SpellingCase{"in both base folders: the engine's",
                                   {"BaseQ3/maps/q3dm1.bsp", "baseq3/maps/q3dm1.bsp"},
                                   "BASEQ3",
                                   "",
                                   "maps",
                                   "q3dm1.bsp",
                                   "baseq3/maps/q3dm1.bsp"},
                      SpellingCase{"in both OpenArena base folders: the engine's",
                                   {"BaseOA/maps/oa_dm1.bsp", "baseoa/maps/oa_dm1.bsp"},
                                   "BASEOA",
                                   "",
                                   "maps",
                                   "oa_dm1.bsp",
                                   "baseoa/maps/oa_dm1.bsp"},
                      SpellingCase{"in both maps folders: the engine's",
                                   {"baseq3/Maps/q3dm1.bsp", "baseq3/maps/q3dm1.bsp"},
                                   "BASEQ3",
                                   "",
                                   "maps",
                                   "q3dm1.bsp",
                                   "baseq3/maps/q3dm1.bsp"},
                      SpellingCase{"a mod in two spellings: as named",
                                   {"OSP/maps/ospdm1.bsp", "osp/maps/ospdm1.bsp"},
                                   "BASEQ3",
                                   "OSP",
                                   "maps",
                                   "ospdm1.bsp",
                                   "OSP/maps/ospdm1.bsp"}),
    CaseName());

// ---- Finding a file in the home folders too ----

class FindInHomesTest : public FindGameFileTest {
protected:
    std::string home = dir.makeDir("home");
    std::vector<std::string> homes{home};
};

TEST_F(FindInHomesTest, TheBaseFolderOfTheHomeFirstThenTheGameFolderThenTheMod)
{
    std::string inHome = dir.write("home/BaseQ3/maps/q3dm1.bsp", "home");
    std::string inGame = dir.write("q3/baseq3/maps/q3dm1.bsp", "game");
    dir.write("home/osp/maps/q3dm1.bsp", "mod");
    std::string gameOnly = dir.write("q3/baseq3/maps/q3dm2.bsp", "game");
    std::string modInHome = dir.write("home/osp/maps/ospdm1.bsp", "mod");
    dir.write("q3/osp/maps/ospdm1.bsp", "mod");
    std::string modOnlyInGame = dir.write("q3/osp/maps/ospdm2.bsp", "mod");

    EXPECT_EQ(FindGameFile(game, homes, "baseq3", "osp", "maps", "q3dm1.bsp"), inHome)
        << "the game uses the home's copy";
    EXPECT_EQ(FindGameFile(game, {}, "baseq3", "osp", "maps", "q3dm1.bsp"), inGame)
        << "without homes the game folder's, as always";
    EXPECT_EQ(FindGameFile(game, homes, "baseq3", "osp", "maps", "q3dm2.bsp"), gameOnly);
    EXPECT_EQ(FindGameFile(game, homes, "baseq3", "osp", "maps", "OSPDM1.BSP"), modInHome);
    EXPECT_EQ(FindGameFile(game, homes, "baseq3", "osp", "maps", "ospdm2.bsp"), modOnlyInGame);
    EXPECT_EQ(FindGameFile(game, homes, "baseq3", "", "maps", "ospdm1.bsp"), "");
}

TEST_F(FindInHomesTest, SeveralHomesInTheirOrder)
{
    std::string second = dir.write("other/baseq3/demos/duel.dm_71", "x");
    EXPECT_EQ(FindGameFile(game, {home, dir.file("other")}, "baseq3", "", "demos", "duel.dm_71"),
              second);
    std::string first = dir.write("home/baseq3/demos/duel.dm_71", "x");
    EXPECT_EQ(FindGameFile(game, {home, dir.file("other")}, "baseq3", "", "demos", "duel.dm_71"),
              first);
}

TEST_F(FindInHomesTest, AHomeIsNeverLeftThroughTheNameOrTheModName)
{
    dir.write("secret.bsp", "x");
    dir.write("maps/secret.bsp", "x");
    dir.makeDir("home/baseq3/maps");
    for (std::string name : {"../../secret.bsp", "..\\..\\secret.bsp", ".."})
        EXPECT_EQ(FindGameFile(game, homes, "baseq3", "", "maps", name), "") << name;
    EXPECT_EQ(FindGameFile(game, homes, "baseq3", "..", "maps", "secret.bsp"), "");
}

TEST_F(FindInHomesTest, OneGameDirectoryHomesFirst)
{
    std::string inGame = dir.write("q3/baseq3/autoexec.cfg", "game");
    EXPECT_EQ(FindInGameDir(game, homes, "BASEQ3", "", "AUTOEXEC.CFG"), inGame);
    std::string inHome = dir.write("home/baseq3/autoexec.cfg", "home");
    EXPECT_EQ(FindInGameDir(game, homes, "BASEQ3", "", "autoexec.cfg"), inHome);
    EXPECT_EQ(FindInGameDir(game, homes, "osp", "", "autoexec.cfg"), "") << "one directory only";
    EXPECT_EQ(FindInGameDir(game, homes, "../q3/baseq3", "", "autoexec.cfg"), "");
    EXPECT_EQ(FindInGameDir(game, homes, "baseq3", "", "../baseq3/autoexec.cfg"), "");
}

// ---- Staying inside the game folder ----

class RemoveGameFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string game = dir.makeDir("game");
    std::string secret = dir.write("outside/secret.txt", "keep");
};

TEST_F(RemoveGameFileTest, RemovesAFileInside)
{
    std::string map = dir.write("game/baseq3/maps/q3dm1.bsp", "x");
    EXPECT_TRUE(IsInsideGameFolder(map, game));
    EXPECT_EQ(RemoveGameFile(map, game), RemoveResult::Removed);
    EXPECT_FALSE(lexists(map));
}

TEST_F(RemoveGameFileTest, RemovesAFileNamedWithAnotherCaseAndBackslashes)
{
    std::string map = dir.write("game/baseq3/maps/q3dm1.bsp", "x");
    EXPECT_EQ(RemoveGameFile(dir.path() + "/GAME\\BaseQ3\\MAPS\\Q3DM1.BSP", dir.path() + "/Game"),
              RemoveResult::Removed);
    EXPECT_FALSE(lexists(map));
}

TEST_F(RemoveGameFileTest, ReachesTheGameFolderThroughALink)
{
    std::string map = dir.write("game/baseq3/maps/q3dm1.bsp", "x");
    std::string linkedGame = dir.file("linked-game");
    ASSERT_EQ(::symlink(game.c_str(), linkedGame.c_str()), 0);
    EXPECT_TRUE(IsInsideGameFolder(map, linkedGame));
    EXPECT_TRUE(IsInsideGameFolder(linkedGame + "/baseq3/maps/q3dm1.bsp", game));
    EXPECT_EQ(RemoveGameFile(linkedGame + "/baseq3/maps/q3dm1.bsp", linkedGame),
              RemoveResult::Removed);
    EXPECT_FALSE(lexists(map));
}

TEST_F(RemoveGameFileTest, LeavesAFileInASiblingFolderAlone)
{
    EXPECT_FALSE(IsInsideGameFolder(secret, game));
    EXPECT_EQ(RemoveGameFile(secret, game), RemoveResult::OutsideGameFolder);
    EXPECT_EQ(dir.read("outside/secret.txt"), "keep");
}

TEST_F(RemoveGameFileTest, ASiblingWhoseNameStartsWithTheGameFolderIsOutside)
{
    std::string old = dir.write("game-old/baseq3/maps/q3dm1.bsp", "keep");
    EXPECT_FALSE(IsInsideGameFolder(old, game));
    EXPECT_EQ(RemoveGameFile(old, game), RemoveResult::OutsideGameFolder);
    EXPECT_TRUE(lexists(old));
}

TEST_F(RemoveGameFileTest, ClimbingOutWithDotDotIsOutside)
{
    dir.makeDir("game/baseq3/maps");
    std::string climbing = game + "/baseq3/maps/../../../outside/secret.txt";
    EXPECT_FALSE(IsInsideGameFolder(climbing, game));
    EXPECT_EQ(RemoveGameFile(climbing, game), RemoveResult::OutsideGameFolder);
    EXPECT_EQ(RemoveGameFile(game + "\\..\\outside\\secret.txt", game),
              RemoveResult::OutsideGameFolder);
    EXPECT_EQ(dir.read("outside/secret.txt"), "keep");
}

TEST_F(RemoveGameFileTest, DotDotThatStaysInsideIsInside)
{
    std::string map = dir.write("game/baseq3/maps/q3dm1.bsp", "x");
    dir.makeDir("game/baseq3/demos");
    EXPECT_TRUE(IsInsideGameFolder(game + "/baseq3/demos/../maps/q3dm1.bsp", game));
}

TEST_F(RemoveGameFileTest, AFileThroughALinkedFolderPointingOutsideIsOutside)
{
    dir.makeDir("game/baseq3/maps");
    std::string evil = game + "/baseq3/maps/evil";
    ASSERT_EQ(::symlink(dir.file("outside").c_str(), evil.c_str()), 0);
    EXPECT_FALSE(IsInsideGameFolder(evil + "/secret.txt", game));
    EXPECT_EQ(RemoveGameFile(evil + "/secret.txt", game), RemoveResult::OutsideGameFolder);
    EXPECT_EQ(RemoveGameFile(game + "/BASEQ3/MAPS/EVIL/SECRET.TXT", game),
              RemoveResult::OutsideGameFolder);
    EXPECT_EQ(dir.read("outside/secret.txt"), "keep");
}

TEST_F(RemoveGameFileTest, RemovingALinkPointingOutsideRemovesOnlyTheLink)
{
    dir.makeDir("game/baseq3/maps");
    std::string link = game + "/baseq3/maps/linked.bsp";
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    EXPECT_TRUE(IsInsideGameFolder(link, game));
    EXPECT_EQ(RemoveGameFile(link, game), RemoveResult::Removed);
    EXPECT_FALSE(lexists(link));
    EXPECT_EQ(dir.read("outside/secret.txt"), "keep");
}

TEST_F(RemoveGameFileTest, RefusesAFolderAndAMissingFile)
{
    std::string maps = dir.makeDir("game/baseq3/maps");
    EXPECT_EQ(RemoveGameFile(maps, game), RemoveResult::Refused);
    EXPECT_TRUE(platform::isDirectory(maps));
    EXPECT_EQ(RemoveGameFile(maps + "/missing.bsp", game), RemoveResult::Refused);
}

struct NotAFileCase {
    const char* what;
    const char* path; // below the game folder
};

class RemoveGameFileOfNoFileTest : public RemoveGameFileTest,
                                   public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(RemoveGameFileOfNoFileTest, IsNotInside)
{
    dir.write("game/baseq3/maps/q3dm1.bsp", "x");
    std::string path = game + GetParam().path;
    EXPECT_FALSE(IsInsideGameFolder(path, game)) << path;
    EXPECT_EQ(RemoveGameFile(path, game), RemoveResult::OutsideGameFolder) << path;
    EXPECT_TRUE(lexists(game + "/baseq3/maps/q3dm1.bsp"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveGameFileOfNoFileTest,
                         ::testing::Values(NotAFileCase{"the game folder itself", ""},
                                           NotAFileCase{"the game folder with a slash", "/"},
                                           NotAFileCase{"ends with dot", "/baseq3/maps/."},
                                           NotAFileCase{"ends with dot dot", "/baseq3/maps/.."},
                                           NotAFileCase{"ends with a separator", "/baseq3/maps/"},
                                           NotAFileCase{"missing folder", "/nowhere/q3dm1.bsp"}),
                         CaseName());

TEST_F(RemoveGameFileTest, AHomeFolderBelongsToTheGameToo)
{
    std::string home = dir.makeDir("home");
    std::string inHome = dir.write("home/baseq3/maps/q3dm1.bsp", "x");
    std::string inGame = dir.write("game/baseq3/maps/q3dm1.bsp", "x");
    std::vector<std::string> folders{game, home};
    EXPECT_FALSE(IsInsideGameFolder(inHome, game));
    EXPECT_TRUE(IsInsideGameFolders(inHome, folders));
    EXPECT_TRUE(IsInsideGameFolders(inGame, folders));
    EXPECT_FALSE(IsInsideGameFolders(secret, folders));
    EXPECT_FALSE(IsInsideGameFolders(home + "/../outside/secret.txt", folders));
    EXPECT_EQ(RemoveGameFile(secret, folders), RemoveResult::OutsideGameFolder);
    EXPECT_EQ(RemoveGameFile(inHome, folders), RemoveResult::Removed);
    EXPECT_EQ(RemoveGameFile(inGame, folders), RemoveResult::Removed);
    EXPECT_FALSE(lexists(inHome));
    EXPECT_FALSE(lexists(inGame));
    EXPECT_EQ(dir.read("outside/secret.txt"), "keep");
}

TEST_F(RemoveGameFileTest, AHomeFolderLinkedOutsideIsFollowedOnlyForTheHomeItself)
{
    // A home that is a link is the folder it points to; a folder inside it linked outside is not.
    std::string realHome = dir.makeDir("real-home");
    std::string home = dir.file("home");
    std::filesystem::create_directory_symlink(realHome, home);
    std::string map = dir.write("real-home/baseq3/maps/q3dm1.bsp", "x");
    std::filesystem::create_directory_symlink(dir.file("outside"),
                                              dir.file("real-home/baseq3/evil"));
    std::vector<std::string> folders{game, home};
    EXPECT_EQ(RemoveGameFile(home + "/baseq3/evil/secret.txt", folders),
              RemoveResult::OutsideGameFolder);
    EXPECT_EQ(RemoveGameFile(home + "/BASEQ3/MAPS/Q3DM1.BSP", folders), RemoveResult::Removed);
    EXPECT_FALSE(lexists(map));
    EXPECT_EQ(dir.read("outside/secret.txt"), "keep");
}

TEST_F(RemoveGameFileTest, NothingIsInsideAMissingOrEmptyGameFolder)
{
    std::string map = dir.write("game/baseq3/maps/q3dm1.bsp", "x");
    EXPECT_FALSE(IsInsideGameFolder(map, dir.file("missing")));
    EXPECT_FALSE(IsInsideGameFolder(map, ""));
    EXPECT_EQ(RemoveGameFile(map, ""), RemoveResult::OutsideGameFolder);
    EXPECT_TRUE(lexists(map));
}

// ---- Renaming ----

class RenameNoReplaceTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string maps = dir.makeDir("baseq3/maps");
};

TEST_F(RenameNoReplaceTest, RenamesAFile)
{
    std::string from = dir.write("baseq3/maps/a.bsp", "A");
    EXPECT_EQ(RenameNoReplace(from, maps + "/b.bsp"), RenameResult::Renamed);
    EXPECT_FALSE(lexists(from));
    EXPECT_EQ(dir.read("baseq3/maps/b.bsp"), "A");
}

TEST_F(RenameNoReplaceTest, FindsTheFileAndTheTargetFolderWithoutCase)
{
    dir.write("baseq3/maps/a.bsp", "A");
    EXPECT_EQ(
        RenameNoReplace(dir.path() + "\\BASEQ3\\Maps\\A.BSP", dir.path() + "/BaseQ3/MAPS/New.bsp"),
        RenameResult::Renamed);
    EXPECT_EQ(namesIn(maps), std::vector<std::string>{"New.bsp"});
}

TEST_F(RenameNoReplaceTest, NeverReplacesAnExistingFile)
{
    std::string from = dir.write("baseq3/maps/a.bsp", "A");
    std::string to = dir.write("baseq3/maps/b.bsp", "B");
    EXPECT_EQ(RenameNoReplace(from, to), RenameResult::TargetExists);
    EXPECT_EQ(dir.read("baseq3/maps/a.bsp"), "A");
    EXPECT_EQ(dir.read("baseq3/maps/b.bsp"), "B");
}

TEST_F(RenameNoReplaceTest, NeverReplacesAFolder)
{
    std::string from = dir.write("baseq3/maps/a.bsp", "A");
    std::string to = dir.makeDir("baseq3/maps/b.bsp");
    EXPECT_EQ(RenameNoReplace(from, to), RenameResult::TargetExists);
    EXPECT_EQ(dir.read("baseq3/maps/a.bsp"), "A");
    EXPECT_TRUE(platform::isDirectory(to));
}

TEST_F(RenameNoReplaceTest, RenamingToTheOwnNameIsTargetExists)
{
    std::string from = dir.write("baseq3/maps/a.bsp", "A");
    EXPECT_EQ(RenameNoReplace(from, from), RenameResult::TargetExists);
    EXPECT_EQ(RenameNoReplace(maps + "/A.BSP", from), RenameResult::TargetExists);
    EXPECT_EQ(dir.read("baseq3/maps/a.bsp"), "A");
}

TEST_F(RenameNoReplaceTest, ChangesOnlyTheCase)
{
    dir.write("baseq3/maps/q3dm1.bsp", "map");
    EXPECT_EQ(RenameNoReplace(maps + "/q3dm1.bsp", maps + "/Q3DM1.bsp"), RenameResult::Renamed);
    EXPECT_EQ(namesIn(maps), std::vector<std::string>{"Q3DM1.bsp"});
    EXPECT_EQ(dir.read("baseq3/maps/Q3DM1.bsp"), "map");
}

TEST_F(RenameNoReplaceTest, ACaseOnlyNameHeldByAHardLinkIsTargetExists)
{
    std::string from = dir.write("baseq3/maps/q3dm1.bsp", "map");
    std::string to = maps + "/Q3DM1.BSP";
    ASSERT_EQ(::link(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(RenameNoReplace(from, to), RenameResult::TargetExists);
    EXPECT_EQ(namesIn(maps), (std::vector<std::string>{"Q3DM1.BSP", "q3dm1.bsp"}));
}

TEST_F(RenameNoReplaceTest, RenamesALinkItself)
{
    std::string target = dir.write("elsewhere/real.bsp", "real");
    std::string link = maps + "/link.bsp";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(RenameNoReplace(link, maps + "/renamed.bsp"), RenameResult::Renamed);
    EXPECT_EQ(namesIn(maps), std::vector<std::string>{"renamed.bsp"});
    EXPECT_EQ(dir.read("elsewhere/real.bsp"), "real");
}

TEST_F(RenameNoReplaceTest, RefusesAMissingSource)
{
    EXPECT_EQ(RenameNoReplace(maps + "/missing.bsp", maps + "/b.bsp"), RenameResult::Refused);
    EXPECT_FALSE(lexists(maps + "/b.bsp"));
}

TEST_F(RenameNoReplaceTest, RefusesANewPathThatNamesNoFile)
{
    std::string from = dir.write("baseq3/maps/a.bsp", "A");
    for (std::string to : {maps + "/", maps + "/.", maps + "/..", dir.file("missing/b.bsp")})
        EXPECT_EQ(RenameNoReplace(from, to), RenameResult::Refused) << to;
    EXPECT_EQ(dir.read("baseq3/maps/a.bsp"), "A");
}

// ---- A map's other files ----

class MapCompanionFilesTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string maps = dir.makeDir("baseq3/maps");
};

TEST_F(MapCompanionFilesTest, FindsFilesWithTheStemAndAnyExtensionWithoutCase)
{
    for (const char* name : {"q3dm1.bsp", "q3dm1.aas", "Q3DM1.NAV", "q3dm10.bsp", "q3dm1_old.bsp",
                             "q3dm1", "q3dm2.aas"})
        dir.write(std::string("baseq3/maps/") + name, "x");
    dir.makeDir("baseq3/maps/q3dm1.d");

    std::vector<std::string> expected{maps + "/Q3DM1.NAV", maps + "/q3dm1.aas"};
    EXPECT_EQ(MapCompanionFiles(maps + "/q3dm1.bsp"), expected);
    EXPECT_EQ(MapCompanionFiles(dir.path() + "\\BASEQ3\\MAPS\\Q3DM1.BSP"), expected);
}

TEST_F(MapCompanionFilesTest, TheStemIsTheNameWithoutItsLastExtension)
{
    for (const char* name : {"ctf.v2.bsp", "ctf.v2.aas", "ctf.bsp", "ctf.v3.aas"})
        dir.write(std::string("baseq3/maps/") + name, "x");
    EXPECT_EQ(MapCompanionFiles(maps + "/ctf.v2.bsp"),
              std::vector<std::string>{maps + "/ctf.v2.aas"});
    EXPECT_EQ(MapCompanionFiles(maps + "/ctf.bsp"),
              (std::vector<std::string>{maps + "/ctf.v2.aas", maps + "/ctf.v2.bsp",
                                        maps + "/ctf.v3.aas"}));
}

TEST_F(MapCompanionFilesTest, CountsLinksToRegularFilesOnly)
{
    dir.write("baseq3/maps/q3dm1.bsp", "x");
    std::string file = dir.write("elsewhere/q3dm1.aas", "x");
    std::string folder = dir.makeDir("elsewhere/folder");
    ASSERT_EQ(::symlink(file.c_str(), (maps + "/q3dm1.aas").c_str()), 0);
    ASSERT_EQ(::symlink(folder.c_str(), (maps + "/q3dm1.dir").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("missing").c_str(), (maps + "/q3dm1.broken").c_str()), 0);
    EXPECT_EQ(MapCompanionFiles(maps + "/q3dm1.bsp"),
              std::vector<std::string>{maps + "/q3dm1.aas"});
}

TEST_F(MapCompanionFilesTest, NothingForAMissingFolder)
{
    EXPECT_TRUE(MapCompanionFiles(dir.file("nowhere/q3dm1.bsp")).empty());
    EXPECT_TRUE(MapCompanionFiles(maps + "/").empty());
}

} // namespace
