#include "platform/file_io.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
protected:
    ReplaceFileTest() { fs::permissions(dir.path(), fs::perms::all); }
    TempDir dir;
};

TEST_F(ReplaceFileTest, ALinkInAGameFolderIsReplacedNotWrittenThrough)
{
    std::string precious = dir.write("home/.bashrc", "alias ls='ls -F'\n");
    dir.makeDir("game/mod");
    fs::create_symlink(precious, dir.file("game/mod/kro_bmap.cfg"));
    ASSERT_TRUE(
        platform::replaceFile(dir.file("game/mod/kro_bmap.cfg"), "set sv_pure 1\r\n", 0600));
    EXPECT_EQ(dir.read("home/.bashrc"), "alias ls='ls -F'\n");
    EXPECT_FALSE(fs::is_symlink(dir.file("game/mod/kro_bmap.cfg")));
    EXPECT_EQ(dir.read("game/mod/kro_bmap.cfg"), "set sv_pure 1\r\n");
    EXPECT_EQ(fs::status(dir.file("game/mod/kro_bmap.cfg")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ReplaceFileTest, TheLaunchersOwnFilesAreWrittenThroughTheirLinks)
{
    std::string shared = dir.write("dotfiles/Kroveth.ini", "old");
    fs::create_symlink(shared, dir.file("Kroveth.ini"));
    ASSERT_TRUE(platform::replaceFileThroughLink(dir.file("Kroveth.ini"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir.file("Kroveth.ini")));
    EXPECT_EQ(dir.read("dotfiles/Kroveth.ini"), "new");
}

TEST_F(ReplaceFileTest, AFileThePlayerCannotWriteIsLeftAlone)
{
    std::string script = dir.write("kro_bmap.cfg", "kept");
    fs::permissions(script, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(
        unprivileged([&] { return platform::replaceFile(script, "new") ? "replaced" : "refused"; }),
        "refused");
    EXPECT_EQ(dir.read("kro_bmap.cfg"), "kept");
}

TEST_F(ReplaceFileTest, WhatIsNoRegularFileIsLeftAlone)
{
    ASSERT_EQ(::mkfifo(dir.file("fifo.cfg").c_str(), 0666), 0);
    dir.makeDir("folder.cfg");
    EXPECT_FALSE(platform::replaceFile(dir.file("fifo.cfg"), "x"));
    EXPECT_FALSE(platform::replaceFile(dir.file("folder.cfg"), "x"));
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo.cfg")));
}

// A script written before each launch is left as it is when it already is what the launch
// writes; anything else about it gets it written anew.
TEST_F(ReplaceFileTest, AScriptThatAlreadyHoldsTheContentIsKept)
{
    struct Case {
        const char* name;
        const char* held;
        fs::perms mode;
        bool secondName;
        bool kept;
    };
    const fs::perms script = fs::perms::owner_read | fs::perms::owner_write;
    for (const Case& c :
         {Case{"the same", "set sv_pure 1\r\n", script, false, true},
          Case{"other content", "set sv_pure 0\r\n", script, false, false},
          Case{"longer", "set sv_pure 1\r\nquit\r\n", script, false, false},
          Case{"another mode", "set sv_pure 1\r\n", fs::perms::owner_all, false, false},
          Case{"a second name", "set sv_pure 1\r\n", script, true, false}}) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write("kro_bmap.cfg", c.held);
        fs::permissions(path, c.mode);
        if (c.secondName)
            fs::create_hard_link(path, dir.file("elsewhere.cfg"));
        struct stat before;
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        ASSERT_TRUE(
            platform::replaceFile(path, "set sv_pure 1\r\n", 0600, platform::Flush::CacheOnly));
        struct stat after;
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, c.kept);
        EXPECT_EQ(dir.read("kro_bmap.cfg"), "set sv_pure 1\r\n");
        EXPECT_EQ(fs::status(path).permissions(), script);
        if (c.secondName) {
            EXPECT_EQ(dir.read("elsewhere.cfg"), c.held);
        }
        fs::remove(dir.file("elsewhere.cfg"));
    }
}

} // namespace
