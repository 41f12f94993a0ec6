#include "platform/paths.h"

#include "support/temp_dir.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <filesystem>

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
        ResolveCase{"exact name", {"baseq3/maps/q3dm1.bsp"}, "baseq3/maps/q3dm1.bsp",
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
        ResolveCase{"trailing separator kept", {"baseq3/maps/q3dm1.bsp"}, "BASEQ3\\",
                    "baseq3/"},
        ResolveCase{"dot segments walked", {"baseq3/maps/q3dm1.bsp"}, "./BASEQ3/../BaseQ3/maps",
                    "./baseq3/../baseq3/maps"}), CaseName());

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
    EXPECT_EQ(platform::settingsDirectoryFor(GetParam().xdg, GetParam().home),
              GetParam().expected);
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
