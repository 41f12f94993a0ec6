#include "platform/paths.h"

#include "platform/file_io.h"

#include "support/temp_dir.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

class ResolvePathTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string root = dir.path();
};

struct ResolveCase {
    const char* what;
    std::vector<const char*> onDisk;
    const char* asked;
    const char* expected;
};

class ResolveTableTest : public ResolvePathTest,
                         public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolveTableTest, FindsWhatIsOnDisk)
{
    for (const char* file : GetParam().onDisk)
        dir.write(file, "x");
    EXPECT_EQ(platform::resolvePath(root + "/" + GetParam().asked),
              root + "/" + GetParam().expected)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTableTest,
    ::testing::Values(
        ResolveCase{"exact name",
                    {"baseq3/maps/q3dm1.bsp"},
                    "baseq3/maps/q3dm1.bsp",
                    "baseq3/maps/q3dm1.bsp"},
        ResolveCase{"backslashes and other case",
                    {"baseq3/maps/q3dm1.bsp"},
                    "BASEQ3\\MAPS\\Q3DM1.BSP",
                    "baseq3/maps/q3dm1.bsp"},
        ResolveCase{"exact name preferred",
                    {"baseq3/Maps/a.bsp", "baseq3/maps/b.bsp"},
                    "BASEQ3/maps/b.bsp",
                    "baseq3/maps/b.bsp"},
        ResolveCase{"first in byte order among case twins",
                    {"baseq3/maps/x", "baseq3/Maps/x", "baseq3/MAPS/x"},
                    "baseq3/mAps/x",
                    "baseq3/MAPS/x"},
        ResolveCase{"missing segment keeps the rest as given",
                    {"baseq3/maps/q3dm1.bsp"},
                    "BASEQ3\\Demos\\Demo1.DM3",
                    "baseq3/Demos/Demo1.DM3"},
        ResolveCase{"new file in an existing folder",
                    {"baseq3/maps/q3dm1.bsp"},
                    "BaseQ3\\kro_bmap.cfg",
                    "baseq3/kro_bmap.cfg"},
        ResolveCase{"new file in an other-case folder below one spelled right",
                    {"baseq3/maps/q3dm1.bsp"},
                    "BASEQ3/maps/new.cfg",
                    "baseq3/maps/new.cfg"},
        ResolveCase{"other-case name in folders spelled right",
                    {"baseq3/maps/q3dm1.bsp"},
                    "baseq3/maps/Q3DM1.BSP",
                    "baseq3/maps/q3dm1.bsp"},
        ResolveCase{"several missing folders below one that is there",
                    {"baseq3/maps/q3dm1.bsp"},
                    "baseq3/MAPS/New/Deeper/x.cfg",
                    "baseq3/maps/New/Deeper/x.cfg"},
        ResolveCase{"trailing separator kept", {"baseq3/maps/q3dm1.bsp"}, "BASEQ3\\", "baseq3/"},
        ResolveCase{"doubled separator walked",
                    {"baseq3/maps/q3dm1.bsp"},
                    "BASEQ3//MAPS/q3dm1.bsp",
                    "baseq3//maps/q3dm1.bsp"},
        ResolveCase{"dot segments walked",
                    {"baseq3/maps/q3dm1.bsp"},
                    "./BASEQ3/../BaseQ3/maps",
                    "./baseq3/../baseq3/maps"}),
    CaseName());

TEST_F(ResolvePathTest, RelativePathsStartAtTheCurrentFolder)
{
    dir.write("baseq3/pak0.pk3", "x");
    std::string before = platform::currentDirectory();
    ASSERT_TRUE(platform::changeDirectory(root));
    EXPECT_EQ(platform::resolvePath("BASEQ3\\PAK0.PK3"), "baseq3/pak0.pk3");
    EXPECT_TRUE(platform::pathExists("BASEQ3\\PAK0.PK3"));
    EXPECT_TRUE(platform::isDirectory("BASEQ3"));
    ASSERT_TRUE(platform::changeDirectory(before));
}

TEST_F(ResolvePathTest, ListsInByteOrderAndTellsFoldersApart)
{
    dir.write("d/b.txt", "");
    dir.write("d/A.txt", "");
    dir.makeDir("d/sub");
    std::filesystem::create_directory_symlink(dir.file("d/sub"), dir.file("d/link"));
    std::vector<platform::DirEntry> entries = platform::listDirectory(dir.file("D"));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "A.txt");
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[2].name, "link");
    EXPECT_TRUE(entries[2].isDirectory) << "a link to a folder counts as a folder";
    EXPECT_TRUE(entries[3].isDirectory);
    EXPECT_TRUE(platform::listDirectory(dir.file("missing")).empty());
}

TEST_F(ResolvePathTest, SpellingsInAFolderAreEveryCaseOfTheName)
{
    dir.write("d/user.cfg", "");
    dir.write("d/USER.CFG", "");
    dir.makeDir("d/User.cfg");
    dir.write("d/user.cfg.bak", "");
    dir.write("d/xuser.cfg", "");
    std::vector<std::string> found = platform::spellingsInFolder(dir.file("D"), "User.Cfg");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"USER.CFG", "User.cfg", "user.cfg"}))
        << "folders too, and only whole names";
    EXPECT_TRUE(platform::spellingsInFolder(dir.file("d"), "autoexec.cfg").empty());
    EXPECT_TRUE(platform::spellingsInFolder(dir.file("missing"), "user.cfg").empty());
}

// ---- the spellings of a folder --------------------------------------------------------------

// Writes the fixture: a name ending in '/' is an empty folder, any other a file.
void makeOnDisk(const TempDir& dir, const std::vector<const char*>& onDisk)
{
    for (std::string name : onDisk) {
        if (name.back() == '/')
            dir.makeDir(name.substr(0, name.size() - 1));
        else
            dir.write(name, "x");
    }
}

struct VariantListCase {
    const char* what;
    std::vector<const char*> onDisk;
    const char* asked;
    std::vector<const char*> expected; // each entry as its folder on disk, '/' and its name
};

class VariantListTest : public ResolvePathTest,
                        public ::testing::WithParamInterface<VariantListCase> {};

TEST_P(VariantListTest, ReadsEverySpellingOfTheFolder)
{
    makeOnDisk(dir, GetParam().onDisk);
    std::vector<std::string> listed;
    for (const platform::VariantEntry& entry :
         platform::listFolderVariants(root, GetParam().asked)) {
        EXPECT_EQ(entry.folder.substr(0, root.size() + 1), root + "/") << entry.folder;
        listed.push_back(entry.folder.substr(root.size() + 1) + "/" + entry.name);
    }
    std::vector<std::string> expected(GetParam().expected.begin(), GetParam().expected.end());
    EXPECT_EQ(listed, expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariantListTest,
    ::testing::Values(
        VariantListCase{"an empty Maps beside maps",
                        {"baseq3/Maps/", "baseq3/maps/q3dm1.bsp", "baseq3/maps/q3dm2.bsp"},
                        "baseq3/Maps",
                        {"baseq3/maps/q3dm1.bsp", "baseq3/maps/q3dm2.bsp"}},
        VariantListCase{"an empty Demos beside demos",
                        {"baseq3/Demos/", "baseq3/demos/duel.dm_68"},
                        "BASEQ3\\Demos",
                        {"baseq3/demos/duel.dm_68"}},
        VariantListCase{"an empty BaseQ3 beside baseq3",
                        {"BaseQ3/maps/", "baseq3/maps/q3dm1.bsp"},
                        "BASEQ3/maps",
                        {"baseq3/maps/q3dm1.bsp"}},
        VariantListCase{"the files of both spellings in byte order",
                        {"baseq3/maps/b.bsp", "baseq3/Maps/a.bsp", "baseq3/Maps/c.bsp"},
                        "baseq3/maps",
                        {"baseq3/Maps/a.bsp", "baseq3/maps/b.bsp", "baseq3/Maps/c.bsp"}},
        VariantListCase{"a file in two spellings once, from the spelling asked for",
                        {"baseq3/maps/q3dm1.bsp", "baseq3/Maps/q3dm1.bsp"},
                        "baseq3/maps",
                        {"baseq3/maps/q3dm1.bsp"}},
        VariantListCase{"the same the other way round",
                        {"baseq3/maps/q3dm1.bsp", "baseq3/Maps/q3dm1.bsp"},
                        "baseq3/Maps",
                        {"baseq3/Maps/q3dm1.bsp"}},
        VariantListCase{"neither spelling asked for: the first in byte order",
                        {"baseq3/maps/q3dm1.bsp", "baseq3/Maps/q3dm1.bsp"},
                        "baseq3/MAPS",
                        {"baseq3/Maps/q3dm1.bsp"}},
        VariantListCase{"an earlier folder's spelling weighs more",
                        {"baseq3/Maps/q3dm1.bsp", "BaseQ3/maps/q3dm1.bsp"},
                        "baseq3/maps",
                        {"baseq3/Maps/q3dm1.bsp"}},
        VariantListCase{"a file named like the folder is no spelling of it",
                        {"baseq3/MAPS", "baseq3/maps/q3dm1.bsp"},
                        "baseq3/maps",
                        {"baseq3/maps/q3dm1.bsp"}},
        VariantListCase{"no spelling on disk", {"baseq3/pak0.pk3"}, "baseq3/maps", {}}),
    CaseName());

TEST_F(ResolvePathTest, ASpellingLinkedToAnotherListsItsFilesOnce)
{
    dir.write("baseq3/maps/q3dm1.bsp", "x");
    std::filesystem::create_directory_symlink(dir.file("baseq3/maps"), dir.file("baseq3/Maps"));
    std::vector<platform::VariantEntry> entries = platform::listFolderVariants(root, "BASEQ3/MAPS");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "q3dm1.bsp");
}

TEST_F(ResolvePathTest, EndlessCaseTwinsAreReadOnlyInTheirPreferredSpellings)
{
    // All 16 spellings of "maps", each holding a map named after its spelling.
    for (int bits = 0; bits < 16; ++bits) {
        std::string spelling = "maps";
        for (int i = 0; i < 4; ++i)
            if (bits & (1 << i))
                spelling[i] = char(spelling[i] - 'a' + 'A');
        dir.write("baseq3/" + spelling + "/" + spelling + ".bsp", "x");
    }
    std::vector<std::string> names;
    for (const platform::VariantEntry& entry : platform::listFolderVariants(root, "baseq3/maps"))
        names.push_back(entry.name);
    EXPECT_LT(names.size(), 16u);
    for (const char* kept : {"maps.bsp", "MAPS.bsp", "MAPs.bsp"})
        EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << kept;
    EXPECT_EQ(platform::findInFolderVariants(root, "baseq3/maps/maps.bsp"),
              root + "/baseq3/maps/maps.bsp");
}

TEST_F(ResolvePathTest, VariantsStartAtTheCurrentFolderWithoutARoot)
{
    dir.write("baseq3/maps/q3dm1.bsp", "x");
    dir.makeDir("BaseQ3/Maps");
    std::string before = platform::currentDirectory();
    ASSERT_TRUE(platform::changeDirectory(root));
    std::vector<platform::VariantEntry> entries = platform::listFolderVariants("", "BASEQ3\\Maps");
    std::string found = platform::findInFolderVariants("", "BASEQ3\\Maps\\Q3DM1.BSP");
    ASSERT_TRUE(platform::changeDirectory(before));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].folder + "/" + entries[0].name, "baseq3/maps/q3dm1.bsp");
    EXPECT_EQ(found, "baseq3/maps/q3dm1.bsp");
}

struct VariantFindCase {
    const char* what;
    std::vector<const char*> onDisk;
    const char* asked;
    const char* expected; // "" when nothing is found
};

class VariantFindTest : public ResolvePathTest,
                        public ::testing::WithParamInterface<VariantFindCase> {};

TEST_P(VariantFindTest, FindsTheFileInAnySpellingOfItsFolders)
{
    makeOnDisk(dir, GetParam().onDisk);
    std::string expected = *GetParam().expected ? root + "/" + GetParam().expected : "";
    EXPECT_EQ(platform::findInFolderVariants(root, GetParam().asked), expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariantFindTest,
    ::testing::Values(VariantFindCase{"behind an empty spelling of the base folder",
                                      {"BaseQ3/maps/", "baseq3/maps/q3dm1.bsp"},
                                      "BASEQ3/maps/q3dm1.bsp",
                                      "baseq3/maps/q3dm1.bsp"},
                      VariantFindCase{"behind an empty spelling of the maps folder",
                                      {"baseq3/Maps/", "baseq3/maps/q3dm1.bsp"},
                                      "baseq3/Maps/Q3DM1.BSP",
                                      "baseq3/maps/q3dm1.bsp"},
                      VariantFindCase{"in both: the spelling asked for",
                                      {"baseq3/maps/q3dm1.bsp", "baseq3/Maps/q3dm1.bsp"},
                                      "baseq3/maps/q3dm1.bsp",
                                      "baseq3/maps/q3dm1.bsp"},
                      VariantFindCase{"in both, the other asked for",
                                      {"baseq3/maps/q3dm1.bsp", "baseq3/Maps/q3dm1.bsp"},
                                      "baseq3/Maps/q3dm1.bsp",
                                      "baseq3/Maps/q3dm1.bsp"},
                      VariantFindCase{"in both, neither asked for: the first in byte order",
                                      {"baseq3/maps/q3dm1.bsp", "BaseQ3/Maps/q3dm1.bsp"},
                                      "BASEQ3/MAPS/q3dm1.bsp",
                                      "BaseQ3/Maps/q3dm1.bsp"},
                      VariantFindCase{"the name in another case",
                                      {"baseq3/Maps/", "baseq3/maps/Q3DM1.bsp"},
                                      "baseq3/maps/q3dm1.BSP",
                                      "baseq3/maps/Q3DM1.bsp"},
                      VariantFindCase{"a folder",
                                      {"baseq3/Maps/", "baseq3/maps/q3dm1.bsp"},
                                      "BASEQ3/MAPS/",
                                      "baseq3/Maps"},
                      VariantFindCase{"in no spelling",
                                      {"baseq3/Maps/q3dm2.bsp", "baseq3/maps/q3dm3.bsp"},
                                      "baseq3/maps/q3dm1.bsp",
                                      ""}),
    CaseName());

TEST_F(ResolvePathTest, MakeDirectoriesCreatesParents)
{
    EXPECT_TRUE(platform::makeDirectories(root + "/a/b/c"));
    EXPECT_TRUE(platform::isDirectory(root + "/A/B/C"));
    dir.write("file", "x");
    EXPECT_FALSE(platform::makeDirectories(root + "/file/sub"));
}

struct FolderCase {
    const char* xdg;
    const char* home;
    const char* expected;
};

class SettingsFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SettingsFolderTest, FollowsTheXdgRules)
{
    EXPECT_EQ(platform::settingsDirectoryFor(GetParam().xdg, GetParam().home), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFolderTest,
    ::testing::Values(FolderCase{"/home/joe/.cfg", "/home/joe", "/home/joe/.cfg/Kroveth"},
                      FolderCase{nullptr, "/home/joe", "/home/joe/.config/Kroveth"},
                      FolderCase{"", "/home/joe", "/home/joe/.config/Kroveth"},
                      FolderCase{"relative/cfg", "/home/joe", "/home/joe/.config/Kroveth"}));

TEST(ExecutableNameTest, IsTheBaseNameOfTheRunningProgram)
{
    EXPECT_EQ(platform::executableBaseName(), "kroveth_logic_tests");
}

} // namespace

// ---- folder listings kept for one operation -------------------------------------------------

namespace {

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const platform::DirEntry& entry : platform::listDirectory(folder))
        names.push_back(entry.name);
    return names;
}

using Names = std::vector<std::string>;

TEST_F(ResolvePathTest, AScopeReadsAFolderOnceAndNothingOutlivesIt)
{
    dir.write("base/a.pk3", "");
    {
        platform::ListingScope operation;
        EXPECT_EQ(namesIn(dir.file("base")), (Names{"a.pk3"}));
        // Made behind the launcher's back: the scope's listing stands until the scope ends.
        dir.write("base/b.pk3", "");
        EXPECT_EQ(namesIn(dir.file("base")), (Names{"a.pk3"})) << "read once per operation";
        EXPECT_EQ(platform::resolvePath(dir.file("base/B.PK3")), dir.file("base/B.PK3"))
            << "the case-insensitive lookup uses the same listing";
        {
            platform::ListingScope inner;
        }
        EXPECT_EQ(namesIn(dir.file("base")), (Names{"a.pk3"})) << "an inner scope drops nothing";
    }
    EXPECT_EQ(namesIn(dir.file("base")), (Names{"a.pk3", "b.pk3"})) << "no stale listing after";
    EXPECT_EQ(platform::resolvePath(dir.file("base/B.PK3")), dir.file("base/b.pk3"));
    dir.write("base/c.pk3", "");
    EXPECT_EQ(namesIn(dir.file("base")), (Names{"a.pk3", "b.pk3", "c.pk3"}))
        << "outside a scope every listing reads the folder";
}

struct ChangeCase {
    const char* what;
    std::function<void(const TempDir&)> change; // through the launcher's own file functions
    Names expected;
};

class ListingChangeTest : public ResolvePathTest,
                          public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ListingChangeTest, AChangeMadeInsideAScopeIsSeen)
{
    dir.write("base/a.cfg", "");
    platform::ListingScope operation;
    ASSERT_EQ(namesIn(dir.file("base")), (Names{"a.cfg"}));
    GetParam().change(dir);
    EXPECT_EQ(namesIn(dir.file("base")), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ListingChangeTest,
    ::testing::Values(
        ChangeCase{"a replaced file",
                   [](const TempDir& d) { platform::replaceFile(d.file("base/b.cfg"), "x"); },
                   {"a.cfg", "b.cfg"}},
        ChangeCase{"a new file",
                   [](const TempDir& d) { platform::createNewFile(d.file("base/c.cfg"), "x"); },
                   {"a.cfg", "c.cfg"}},
        ChangeCase{"a moved file",
                   [](const TempDir& d) {
                       platform::moveNoReplace(d.file("base/a.cfg"), d.file("base/d.cfg"));
                   },
                   {"d.cfg"}},
        ChangeCase{"a new folder",
                   [](const TempDir& d) { platform::makeDirectories(d.file("base/sub")); },
                   {"a.cfg", "sub"}}),
    CaseName());

TEST_F(ResolvePathTest, ChangingTheCurrentFolderDropsRelativeListings)
{
    dir.write("one/base/a.pk3", "");
    dir.write("two/base/b.pk3", "");
    const std::string before = platform::currentDirectory();
    platform::ListingScope operation;
    ASSERT_TRUE(platform::changeDirectory(dir.file("one")));
    EXPECT_EQ(namesIn("base"), (Names{"a.pk3"}));
    ASSERT_TRUE(platform::changeDirectory(dir.file("two")));
    EXPECT_EQ(namesIn("base"), (Names{"b.pk3"}));
    EXPECT_EQ(namesIn("./base"), (Names{"b.pk3"}));
    ASSERT_TRUE(platform::changeDirectory(before));
}

TEST_F(ResolvePathTest, AbsoluteListingsOutliveAMoveAndFoldersThatWereThere)
{
    dir.write("one/base/a.pk3", "");
    const std::string before = platform::currentDirectory();
    platform::ListingScope operation;
    ASSERT_EQ(namesIn(dir.file("one/base")), (Names{"a.pk3"}));
    // Behind the launcher's back: a listing still kept shows the folder as it was.
    dir.write("one/base/b.pk3", "");
    ASSERT_TRUE(platform::changeDirectory(dir.file("one")));
    EXPECT_EQ(namesIn(dir.file("one/base")), (Names{"a.pk3"})) << "kept across the move";
    ASSERT_TRUE(platform::makeDirectories(dir.file("one/base")));
    EXPECT_EQ(namesIn(dir.file("one/base")), (Names{"a.pk3"})) << "nothing was made";
    platform::forgetListings();
    EXPECT_EQ(namesIn(dir.file("one/base")), (Names{"a.pk3", "b.pk3"}));
    ASSERT_TRUE(platform::changeDirectory(before));
}

// The folders on the way to a path are looked at once per operation; what the launcher makes
// meanwhile is found, what was there stays found.
TEST_F(ResolvePathTest, PathsLookedAtInAnOperationFollowTheLaunchersOwnChanges)
{
    dir.write("base/a.cfg", "");
    platform::ListingScope operation;
    EXPECT_EQ(platform::resolvePath(dir.file("base/new/A.CFG")), dir.file("base/new/A.CFG"));
    EXPECT_EQ(platform::resolvePath(dir.file("BASE/A.CFG")), dir.file("base/a.cfg"));
    ASSERT_TRUE(platform::makeDirectories(dir.file("base/new")));
    ASSERT_TRUE(platform::replaceFile(dir.file("base/new/a.cfg"), "x"));
    EXPECT_EQ(platform::resolvePath(dir.file("base/new/A.CFG")), dir.file("base/new/a.cfg"));
    EXPECT_EQ(platform::resolvePath(dir.file("BASE/A.CFG")), dir.file("base/a.cfg"));
}

} // namespace
