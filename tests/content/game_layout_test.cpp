#include "content/game_layout.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(EngineSpellingTest, BaseFoldersInLowerCaseModsAsGiven)
{
    const std::pair<const char*, const char*> cases[] = {
        {"BASEQ3", "baseq3"}, {"BaseOA", "baseoa"}, {"demoq3", "demoq3"},   {"DemoQ3", "demoq3"},
        {"OSP", "OSP"},       {"MyMod", "MyMod"},   {"baseq3x", "baseq3x"}, {"", ""}};
    for (const auto& [given, spelled] : cases)
        EXPECT_EQ(EngineSpelling(given), spelled) << given;
}

TEST(HomeFoldersTest, TheUsualPlacesThatExistForEachGame)
{
    TempDir dir;
    const std::string home = dir.makeDir("home");
    dir.makeDir("home/.q3a");
    dir.makeDir("home/.local/share/Quake3");
    dir.makeDir("home/.openarena");
    struct Case {
        const char* what;
        const char* option;
        const char* baseDir;
        const char* xdgData;
        std::vector<std::string> expected;
    };
    const std::string xdg = dir.makeDir("xdg-data");
    dir.makeDir("xdg-data/Quake3");
    const Case cases[] = {
        {"ioquake3: the XDG data folder, then the legacy one",
         "",
         "BASEQ3",
         nullptr,
         {home + "/.local/share/Quake3", home + "/.q3a"}},
        {"the demo too", "", "DEMOQ3", nullptr, {home + "/.local/share/Quake3", home + "/.q3a"}},
        {"XDG_DATA_HOME is followed", "", "BASEQ3", xdg.c_str(), {xdg + "/Quake3", home + "/.q3a"}},
        {"a relative XDG_DATA_HOME is not",
         "",
         "BASEQ3",
         "rel",
         {home + "/.local/share/Quake3", home + "/.q3a"}},
        {"OpenArena", "", "BASEOA", nullptr, {home + "/.openarena"}},
        {"the option alone, existing or not", "/srv/q3home", "BASEQ3", nullptr, {"/srv/q3home"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HomeFolders(c.option, c.baseDir, home.c_str(), c.xdgData, nullptr), c.expected)
            << c.what;
    EXPECT_TRUE(HomeFolders("", "BASEQ3", nullptr, nullptr, nullptr).empty());
    TempDir other;
    const std::string otherHome = other.makeDir("home");
    other.makeDir("home/.OpenArena");
    EXPECT_TRUE(HomeFolders("", "BASEOA", otherHome.c_str(), nullptr, nullptr).empty())
        << "the engine opens its home in its own spelling only";
    EXPECT_EQ(DefaultHomeFolder("", "BASEQ3", "/home/p"), "/home/p/.q3a");
    EXPECT_EQ(DefaultHomeFolder("", "BASEOA", "/home/p"), "/home/p/.openarena");
    EXPECT_EQ(DefaultHomeFolder("/x", "BASEOA", "/home/p"), "/x");
    EXPECT_EQ(DefaultHomeFolder("", "BASEQ3", nullptr), "");
}

TEST(EngineSearchFoldersTest, ModBeforeBaseHomesBeforeTheInstall)
{
    TempDir dir;
    dir.makeDir("install/BaseQ3");
    dir.makeDir("home/baseq3");
    GameLayout layout{dir.file("install"), "BASEQ3", {dir.file("home")}};
    std::vector<std::string> paths;
    for (const SearchFolder& folder : EngineSearchFolders(layout, "osp"))
        paths.push_back(folder.path);
    EXPECT_EQ(paths,
              (std::vector<std::string>{dir.file("home/osp"), dir.file("install/osp"),
                                        dir.file("home/baseq3"), dir.file("install/BaseQ3")}));
}

// An install folder and a home folder, each with baseq3 and a mod.
class PlaceScriptTest : public ::testing::Test {
protected:
    PlaceScriptTest()
    {
        dir.makeDir("install/baseq3");
        dir.makeDir("install/osp");
        dir.makeDir("home");
        // Open to everyone, so that a check made without root's rights can look in and write.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            fs::permissions(entry.path(), fs::perms::all);
        fs::permissions(dir.path(), fs::perms::all);
    }
    ~PlaceScriptTest() override
    {
        for (const char* folder : {"install", "install/baseq3", "install/osp", "home"})
            fs::permissions(dir.file(folder), fs::perms::owner_all, fs::perm_options::add);
    }
    GameLayout layout() const { return {dir.file("install"), "BASEQ3", {dir.file("home")}}; }
    void readOnly(const char* folder)
    {
        fs::permissions(dir.file(folder),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    static bool root() { return ::geteuid() == 0; }
    TempDir dir;
};

TEST_F(PlaceScriptTest, AWritableInstallKeepsItsScriptsWhereTheyAlwaysWere)
{
    EXPECT_EQ(PlaceScript(layout(), "", "kro_bmap.cfg").folder, dir.file("install/baseq3"));
    EXPECT_EQ(PlaceScript({dir.file("install"), "BASEQ3", {}}, "", "kro_bmap.cfg").folder,
              dir.file("install/baseq3"));
}

TEST_F(PlaceScriptTest, AChosenModGetsTheScriptWhereTheEngineLooksFirst)
{
    EXPECT_EQ(PlaceScript(layout(), "osp", "kro_bmap.cfg").folder, dir.file("install/osp"));
    // a mod that exists nowhere in the install: the home's folder for it
    EXPECT_EQ(PlaceScript(layout(), "cpma", "kro_bmap.cfg").folder, dir.file("home/cpma"));
}

TEST_F(PlaceScriptTest, AReadOnlyInstallSendsTheScriptsHome)
{
    readOnly("install/baseq3");
    readOnly("install/osp");
    readOnly("install");
    EXPECT_EQ(
        unprivileged([&] {
            return PlaceScript(layout(), "", "kro_bmap.cfg").folder + "|" +
                   PlaceScript(layout(), "osp", "kro_bmap.cfg").folder + "|" +
                   PlaceScript({dir.file("install"), "BASEQ3", {}}, "", "kro_bmap.cfg").folder;
        }),
        dir.file("home/baseq3") + "|" + dir.file("home/osp") + "|")
        << "home's base folder, home's mod folder, and nowhere to write without a home";
}

TEST_F(PlaceScriptTest, AnOlderCopyFoundFirstIsReplacedWhereItLies)
{
    dir.write("home/BaseQ3/KRO_BMAP.CFG", "set sv_hostname old\r\n");
    ScriptPlace place = PlaceScript(layout(), "", "kro_bmap.cfg");
    EXPECT_EQ(place.folder, dir.file("home/BaseQ3"));
    EXPECT_TRUE(place.winningCopies.empty());
}

TEST_F(PlaceScriptTest, CopiesThatWouldStillWinAreNamed)
{
    ASSERT_TRUE(writeZip(dir.file("install/osp/zz_old.pk3"), {{"kro_bmap.cfg", "set a 1", true}}));
    ASSERT_TRUE(
        writeZip(dir.file("install/baseq3/pak9.pk3"), {{"scripts/kro_bmap.cfg", "", true}}));
    ScriptPlace place = PlaceScript(layout(), "osp", "kro_bmap.cfg");
    EXPECT_EQ(place.folder, dir.file("install/osp"));
    EXPECT_TRUE(place.winningCopies.empty())
        << "the engine reads a folder's loose files before its archives, and one below it later";

    dir.makeDir("home/osp");
    ASSERT_TRUE(writeZip(dir.file("home/osp/zz_home.pk3"), {{"KRO_BMAP.CFG", "set a 2", true}}));
    EXPECT_EQ(PlaceScript(layout(), "osp", "kro_bmap.cfg").winningCopies,
              (std::vector<std::string>{dir.file("home/osp/zz_home.pk3") + "/KRO_BMAP.CFG"}))
        << "an archive of a folder searched before the place";
    dir.write("home/osp/kro_bmap.cfg", "");
    readOnly("home/osp");
    EXPECT_EQ(unprivileged([&] {
                  std::string copies;
                  for (const std::string& copy :
                       PlaceScript(layout(), "osp", "kro_bmap.cfg").winningCopies)
                      copies += copy + "|";
                  return copies;
              }),
              dir.file("home/osp/kro_bmap.cfg") + "|" + dir.file("home/osp/zz_home.pk3") +
                  "/KRO_BMAP.CFG|")
        << "a loose copy before the place that cannot be replaced, then that folder's archive";
    fs::permissions(dir.file("home/osp"), fs::perms::owner_all, fs::perm_options::add);
}

// Which archives deciding a script's place opens, seen from outside by inotify, and which copies
// it reports. Every folder holds archives, most of them with a copy of the script; only those of
// the folders the engine searches before the place may be opened.
class ScriptArchivesTest : public ::testing::Test {
protected:
    ScriptArchivesTest()
    {
        const std::vector<std::pair<const char*, const char*>> archives = {
            {"install/baseq3/pak0.pk3", "KRO_BMAP.CFG"}, {"install/baseq3/zz.pk3", "other.cfg"},
            {"install/osp/osp0.pk3", "kro_bmap.cfg"},    {"home/baseq3/home0.pk3", "kro_bmap.cfg"},
            {"home/baseq3/Home1.pk3", "maps/x.bsp"},     {"home/osp/hosp.pk3", "Kro_Bmap.cfg"}};
        for (const char* folder : {"install/baseq3", "install/osp", "home/baseq3", "home/osp"})
            dir.makeDir(folder);
        for (const auto& [archive, entry] : archives)
            EXPECT_TRUE(writeZip(dir.file(archive), {{entry, "set a 1", true}})) << archive;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            fs::permissions(entry.path(), fs::perms::all);
        fs::permissions(dir.path(), fs::perms::all);
    }
    ~ScriptArchivesTest() override
    {
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    std::string relative(const std::string& path) const
    {
        return path.rfind(dir.path() + "/", 0) == 0 ? path.substr(dir.path().size() + 1) : path;
    }
    TempDir dir;
};

struct ArchivesCase {
    const char* what;
    std::vector<const char*> readOnly; // folders the launcher may not write
    std::vector<const char*> homes;
    const char* mod;
    const char* place;
    std::vector<std::string> read;          // in the engine's order
    std::vector<std::string> winningCopies; // the same
};

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

TEST_F(ScriptArchivesTest, OnlyArchivesOfFoldersSearchedBeforeThePlaceAreOpened)
{
    const std::vector<const char*> install = {"install", "install/baseq3", "install/osp"};
    const ArchivesCase cases[] = {
        {"a writable install without homes", {}, {}, "", "install/baseq3", {}, {}},
        {"a writable install and a home not made yet",
         {},
         {"newhome"},
         "",
         "install/baseq3",
         {},
         {}},
        {"a writable install and a home with archives",
         {},
         {"home"},
         "",
         "install/baseq3",
         {"home/baseq3/Home1.pk3", "home/baseq3/home0.pk3"},
         {"home/baseq3/home0.pk3/kro_bmap.cfg"}},
        {"a read-only install: the first home, before every archive",
         install,
         {"home"},
         "",
         "home/baseq3",
         {},
         {}},
        {"a mod in a writable install, none in the home",
         {},
         {"newhome"},
         "osp",
         "install/osp",
         {},
         {}},
        {"a mod in a writable install and in the home",
         {},
         {"home"},
         "osp",
         "install/osp",
         {"home/osp/hosp.pk3"},
         {"home/osp/hosp.pk3/Kro_Bmap.cfg"}},
        {"a mod and a read-only install: the home's mod folder",
         install,
         {"home"},
         "osp",
         "home/osp",
         {},
         {}},
        {"a mod that cannot be written: the base folder, after the mod's archives",
         {"install/osp"},
         {},
         "osp",
         "install/baseq3",
         {"install/osp/osp0.pk3"},
         {"install/osp/osp0.pk3/kro_bmap.cfg"}},
    };
    for (const ArchivesCase& c : cases) {
        for (const char* folder : c.readOnly)
            fs::permissions(dir.file(folder),
                            fs::perms::owner_write | fs::perms::group_write |
                                fs::perms::others_write,
                            fs::perm_options::remove);
        // Every open of a file in the game's folders, whoever makes it.
        int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        std::map<int, std::string> watched;
        for (const char* folder : {"install/baseq3", "install/osp", "home/baseq3", "home/osp"})
            watched[::inotify_add_watch(watch, dir.file(folder).c_str(), IN_OPEN)] = folder;

        GameLayout layout{dir.file("install"), "BASEQ3", {}};
        for (const char* home : c.homes)
            layout.homes.push_back(dir.file(home));
        std::string found = unprivileged([&] {
            ScriptPlace place = PlaceScript(layout, c.mod, "kro_bmap.cfg");
            std::vector<std::string> read, copies;
            for (const std::string& archive : place.archivesRead)
                read.push_back(relative(archive));
            for (const std::string& copy : place.winningCopies)
                copies.push_back(relative(copy));
            return relative(place.folder) + " | read: " + joined(read) +
                   " | copies: " + joined(copies);
        });
        EXPECT_EQ(found, std::string(c.place) + " | read: " + joined(c.read) +
                             " | copies: " + joined(c.winningCopies))
            << c.what;

        std::vector<std::string> opened;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (!(event->mask & IN_ISDIR) && event->len > 0)
                    opened.push_back(watched[event->wd] + "/" + event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        ::close(watch);
        std::vector<std::string> expected = c.read;
        std::sort(expected.begin(), expected.end());
        std::sort(opened.begin(), opened.end());
        EXPECT_EQ(joined(opened), joined(expected)) << c.what << ": the archives opened";

        for (const char* folder : c.readOnly)
            fs::permissions(dir.file(folder), fs::perms::all);
    }
}

} // namespace
