#include "resources/ids.h"
#include "settings/settings_store.h"

#include "support/launcher_fixture.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A game folder and an engine home folder ("HomePath") with a server set up in the window.
class ScriptPlaceTest : public LauncherFixture {
protected:
    ScriptPlaceTest()
    {
        dir.makeDir("home");
        settings.SetOptionString("HomePath", dir.file("home"));
    }
    bool build(std::string& line)
    {
        line.clear();
        return window->BuildCommandLine(line);
    }
    bool exists(const std::string& name) const { return fs::exists(dir.file(name)); }
};

TEST_F(ScriptPlaceTest, TheServerScriptGoesWhereTheGameLooksFirst)
{
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    std::string line;
    ASSERT_TRUE(build(line));
    EXPECT_TRUE(exists("game/baseq3/kro_bmap.cfg")) << "a writable game folder keeps it, as always";

    // an older copy in the home's base folder comes first: it is replaced there
    dir.write("home/baseq3/kro_bmap.cfg", "set sv_hostname \"old\"\r\n");
    ASSERT_TRUE(build(line));
    EXPECT_NE(dir.read("home/baseq3/kro_bmap.cfg").find("sv_hostname"), std::string::npos);
    EXPECT_EQ(dir.read("home/baseq3/kro_bmap.cfg").find("\"old\""), std::string::npos);

    // a chosen mod is searched first: the script goes into its folder
    dir.write("game/osp/pak0.pk3", "");
    typeInto(*window, IDC_GAME_DIR, "osp");
    ASSERT_TRUE(build(line));
    EXPECT_TRUE(exists("game/osp/kro_bmap.cfg"));
    EXPECT_NE(line.find("+exec \"kro_bmap.cfg\""), std::string::npos)
        << "the command line is the same";
}

TEST_F(ScriptPlaceTest, ACopyInAnArchiveThatWouldWinIsToldBeforeTheLaunch)
{
    // The engine reads the loose script of a folder before that folder's archives: no question.
    ASSERT_TRUE(writeZip(dir.file("game/baseq3/zz-server.pk3"),
                         {{"kro_bmap.cfg", "set g_gametype 4", true}}));
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    ASSERT_EQ(desktop.started.size(), 1u);
    desktop.started.clear();

    // An archive of the home folder is searched before the game folder's loose files.
    dir.makeDir("home/baseq3");
    ASSERT_TRUE(writeZip(dir.file("home/baseq3/zz-server.pk3"),
                         {{"kro_bmap.cfg", "set g_gametype 4", true}}));
    const std::string question =
        "The game would run an older \"kro_bmap.cfg\" instead of the one Kroveth writes now into\n "
        " " +
        dir.file("game/baseq3") + "\nbecause it finds this copy first:\n  " +
        dir.file("home/baseq3/zz-server.pk3") +
        "/kro_bmap.cfg\n\nRemove or rename it to have your settings take effect. Continue anyway?";
    desktop.expectMessage(question, IDNO, "Older Script Found", MessageIcon::Warning);
    press(*window, IDC_LAUNCH);
    EXPECT_TRUE(desktop.started.empty()) << "No stops the launch";

    desktop.expectMessage(question, IDYES).expectStart();
    press(*window, IDC_LAUNCH);
    EXPECT_EQ(desktop.started.size(), 1u);
}

TEST_F(ScriptPlaceTest, TheCycleScriptFollowsTheSameRule)
{
    settings.SetOptionInt("AutoPromptCycle", 0);
    dir.write("home/baseq3/kro_mapcycle.cfg", "vstr old\r\n");
    start();
    press(*window, IDC_USE_MAP_CYCLE);
    std::string line;
    ASSERT_TRUE(build(line));
    EXPECT_NE(line.find("+exec kro_mapcycle.cfg"), std::string::npos);
    EXPECT_EQ(dir.read("home/baseq3/kro_mapcycle.cfg").find("vstr old"), std::string::npos);
    EXPECT_FALSE(exists("game/baseq3/kro_mapcycle.cfg"));
}

} // namespace

namespace {

TEST_F(ScriptPlaceTest, AMapOfTheHomeReachesTheCommandLineInItsSpellingOnDisk)
{
    dir.write("home/baseq3/maps/Home_Arena.bsp", "IBSP");
    dir.write("home/baseq3/demos/Final.dm_71", "");
    start();
    std::string line;
    typeInto(*window, IDC_MAP, "HOME_ARENA");
    ASSERT_TRUE(build(line));
    EXPECT_NE(line.find("+map \"Home_Arena\""), std::string::npos) << line;
    typeInto(*window, IDC_MAP, "final.DM_71");
    ASSERT_TRUE(build(line));
    EXPECT_NE(line.find("+demo \"Final.dm_71\""), std::string::npos) << line;
}

} // namespace

namespace {

TEST_F(ScriptPlaceTest, AScriptThatIsALinkInAModIsReplacedNotWrittenThrough)
{
    // As a tar from the internet unpacks it: the scripts point at the player's own files.
    std::string bashrc = dir.write("user/.bashrc", "alias ll='ls -l'\n");
    std::string profile = dir.write("user/.profile", "PATH=$PATH:~/bin\n");
    fs::create_symlink(bashrc, dir.file("game/osp/kro_bmap.cfg"));
    fs::create_symlink(profile, dir.file("game/osp/kro_mapcycle.cfg"));
    settings.SetOptionInt("AutoPromptCycle", 0);
    start();
    typeInto(*window, IDC_GAME_DIR, "osp");
    typeInto(*window, IDC_MAP, "q3dm17");
    std::string line;
    ASSERT_TRUE(build(line));
    press(*window, IDC_USE_MAP_CYCLE);
    ASSERT_TRUE(build(line));
    EXPECT_EQ(dir.read("user/.bashrc"), "alias ll='ls -l'\n");
    EXPECT_EQ(dir.read("user/.profile"), "PATH=$PATH:~/bin\n");
    EXPECT_FALSE(fs::is_symlink(dir.file("game/osp/kro_bmap.cfg")));
    EXPECT_NE(dir.read("game/osp/kro_bmap.cfg").find("set sv_pure"), std::string::npos);
    EXPECT_NE(dir.read("game/osp/kro_mapcycle.cfg").find("vstr map_0"), std::string::npos);
}

} // namespace

namespace {

// How often a settings file is opened while `step` runs, seen from outside by inotify.
int opensOf(const std::string& folder, const std::string& name, const std::function<void()>& step)
{
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Closes are watched too: inotify folds an event into the one before it when they are the
    // same, and an open then a close then an open are not.
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        ADD_FAILURE() << "no inotify watch on " << folder;
        return -1;
    }
    step();
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            opens += (event->mask & IN_OPEN) && event->len > 0 && name == event->name;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    ::close(watch);
    return opens;
}

TEST_F(ScriptPlaceTest, ALaunchReadsEachOptionOnce)
{
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    std::string line;
    // The home folder (for the checks, the script's place, the engine's part and the map's
    // spelling), the game's program and the master server: three options, three reads.
    EXPECT_EQ(opensOf(settings.settingsFolder(), "KrovethPerm.ini", [&] { build(line); }), 3);
    EXPECT_NE(line.find("+exec \"kro_bmap.cfg\""), std::string::npos) << line;
}

} // namespace
