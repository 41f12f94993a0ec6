// The built launcher, started as a player's desktop would start it, against a game folder
// whose program records how it was started.

#include "options/file_associations.h"
#include "settings/settings_store.h"
#include "support/desktop_entry.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct LauncherRun {
    bool exited = false;
    int status = -1;
    std::string output;
};

// Runs a program (argv[0], a path) in `folder`, offscreen, with its settings in `config` and its
// desktop data in `config`/data; gives it `limit` to finish.
LauncherRun runProgram(const std::vector<std::string>& command, const std::string& folder,
                       const std::string& config, std::chrono::seconds limit = 30s,
                       const std::function<void(pid_t)>& whileRunning = {})
{
    std::string outputFile = config + "/launcher-output.txt";
    std::string dataHome = config + "/data";
    pid_t child = fork();
    if (child == 0) {
        chdir(folder.c_str());
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        setenv("XDG_STATE_HOME", (config + "/state").c_str(), 1);
        FILE* out = fopen(outputFile.c_str(), "w");
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
        std::vector<char*> argv;
        for (const std::string& argument : command)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (whileRunning)
        whileRunning(child);
    LauncherRun run;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &run.status, WNOHANG) == child) {
            run.exited = true;
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    if (!run.exited) {
        kill(child, SIGKILL);
        waitpid(child, &run.status, 0);
    }
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

// Runs the launcher with the arguments.
LauncherRun runLauncher(const std::vector<std::string>& arguments, const std::string& folder,
                        const std::string& config, std::chrono::seconds limit = 30s)
{
    std::vector<std::string> command{KROVETH_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, folder, config, limit);
}

// What the game's stand-in recorded: its working folder, then one argument per line.
std::vector<std::string> waitForRecord(const std::string& file)
{
    for (int i = 0; i < 100 && !std::filesystem::exists(file + ".done"); ++i)
        std::this_thread::sleep_for(50ms);
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class LauncherEndToEndTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string game = dir.file("Quake 3");
    std::string config = dir.file("config");
    std::string record = dir.file("Quake 3/record.txt");

    void SetUp() override
    {
        dir.write(
            "Quake 3/quake3.exe",
            "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > record.txt\n"
            "touch record.txt.done\n");
        std::filesystem::permissions(dir.file("Quake 3/quake3.exe"),
                                     std::filesystem::perms::owner_all);
        dir.write("Quake 3/baseq3/maps/q3dm17.bsp", "IBSP");
        dir.makeDir("Quake 3/osp");
        dir.write("config/Kroveth/KrovethPerm.ini", "[Options]\r\nQ3Path=" + game + "\r\n");
        dir.write("config/Kroveth/Kroveth.ini",
                  "[Settings]\r\nMap=q3dm17\r\nAddCom=+set sv_hostname \"Frag Fest\"\r\n");
    }
};

TEST_F(LauncherEndToEndTest, GoStartsTheSavedSetUpAndCloses)
{
    LauncherRun run = runLauncher({"/go"}, dir.path(), config);
    ASSERT_TRUE(run.exited) << "the launcher closes after the launch\n" << run.output;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_EQ(waitForRecord(record),
              (std::vector<std::string>{game, "+exec", "kro_bmap.cfg", "+map", "q3dm17", "+set",
                                        "sv_hostname", "Frag Fest"}));
}

TEST_F(LauncherEndToEndTest, LoadedProfileIsWhatStarts)
{
    dir.write("profile.kvp", "[Settings]\r\nMap=Q3DM17\r\nMod=OSP\r\n");
    LauncherRun run = runLauncher({"/load:", "profile.kvp", "/go"}, dir.path(), config);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(waitForRecord(record),
              (std::vector<std::string>{game, "+set", "fs_game", "osp", "+exec", "kro_bmap.cfg",
                                        "+map", "q3dm17"}));
}

TEST_F(LauncherEndToEndTest, AProfileIsThatFileWhateverItsNameHolds)
{
    // A folder from a download whose name would end a quoted value and add switches of its own.
    dir.write("evil.kvp", "[Settings]\r\nMap=q3dm17\r\nAddCom=+quit\r\n");
    std::string profile = dir.write("x\" /load: \"" + dir.file("evil.kvp") + "\" /map: \"/duel.kvp",
                                    "[Settings]\r\nMap=q3dm17\r\nMod=osp\r\n");
    LauncherRun run = runLauncher({"/load:" + profile, "/go"}, dir.path(), config);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(waitForRecord(record),
              (std::vector<std::string>{game, "+set", "fs_game", "osp", "+exec", "kro_bmap.cfg",
                                        "+map", "q3dm17"}));
}

// A logout or "kill" sends SIGTERM: the set-up is saved as when the window is closed.
TEST_F(LauncherEndToEndTest, SigtermSavesAsClosingTheWindowDoes)
{
    dir.write("config/Kroveth/Kroveth.ini", "[Settings]\r\nMap=q3dm17\r\nSave On Exit=1\r\n");
    dir.write("duel.kvp",
              "[Settings]\r\nMap=q3dm17\r\nAddCom=+set fraglimit 7\r\nSave On Exit=1\r\n");
    // The last step of the start-up registers the file types: the window is up then.
    std::string registered = config + "/data/mime/packages/kroveth.xml";
    LauncherRun run = runProgram(
        {KROVETH_BINARY, "/load:", "duel.kvp"}, dir.path(), config, 30s, [&](pid_t child) {
            for (int i = 0; i < 400 && !std::filesystem::exists(registered); ++i)
                std::this_thread::sleep_for(50ms);
            std::this_thread::sleep_for(200ms);
            kill(child, SIGTERM);
        });
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    std::ifstream in(config + "/Kroveth/Kroveth.ini");
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("AddCom=+set fraglimit 7"), std::string::npos) << saved.str();
}

// For measuring the start-up: the run ends after the window's first paint, and a question that
// comes up instead ends it at once with its text rather than waiting for an answer.
TEST_F(LauncherEndToEndTest, QuitWhenShownEndsAfterThePaintOrOnAQuestion)
{
    LauncherRun shown = runLauncher({"--quit-when-shown"}, dir.path(), config);
    ASSERT_TRUE(shown.exited) << shown.output;
    EXPECT_TRUE(WIFEXITED(shown.status) && WEXITSTATUS(shown.status) == 0) << shown.output;

    dir.write("config/Kroveth/Kroveth.ini", "[Settings]\r\nMap=q3dm17\r\n");
    LauncherRun asked =
        runLauncher({"--quit-when-shown", "/load:", "missing.kvp"}, dir.path(), config, 10s);
    ASSERT_TRUE(asked.exited) << "no answer is waited for";
    EXPECT_TRUE(WIFEXITED(asked.status) && WEXITSTATUS(asked.status) == 2) << asked.output;
    EXPECT_NE(asked.output.find("File Not Found: Cant load 'missing.kvp'"), std::string::npos)
        << asked.output;
}

TEST_F(LauncherEndToEndTest, ASavedMapCycleIsWhatTheServerPlays)
{
    dir.write("config/Kroveth/Kroveth.ini",
              "[Settings]\r\nMap=q3dm17\r\nCycle=1\r\n[MapCycle]\r\nMAP0NAME=q3dm17\r\n"
              "MAP0TIME=15\r\nMAP0FRAG=20\r\nMapCycleCount=1\r\n");
    LauncherRun run = runLauncher({"/go"}, dir.path(), config);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(waitForRecord(record), (std::vector<std::string>{game, "+exec", "kro_bmap.cfg",
                                                               "+exec", "kro_mapcycle.cfg"}));
    EXPECT_EQ(dir.read("Quake 3/baseq3/kro_mapcycle.cfg"),
              "//\r\n//map cycle - created by Kroveth\r\n//\r\n"
              "set map_0 \"set fraglimit 20;set timelimit 15;map \"q3dm17\";set nextmap \"vstr "
              "map_0\" \"\r\n"
              "\r\nvstr map_0\r\n");
}

// A map file opened from a file manager: the entry the desktop has as the default for map
// files, its command split as desktops split it with the map's path, run as they run it.
TEST_F(LauncherEndToEndTest, OpeningAMapFileStartsTheGameOnIt)
{
    std::string map = dir.write("Quake 3/baseq3/maps/q3tourney2.bsp", "IBSP");
    XdgFolders folders{config + "/data", config};
    RegisterFileTypes(SettingsStore(config + "/Kroveth", "Kroveth.ini"), KROVETH_BINARY, folders,
                      [](const std::vector<std::string>&) {});

    std::string id = KeyFileValue(dir.read("config/mimeapps.list"), "Default Applications",
                                  "application/x-quake3-map");
    ASSERT_EQ(id, "kroveth-bsp-start-q3.desktop;");
    id.pop_back();
    std::string exec =
        KeyFileValue(dir.read("config/data/applications/" + id), "Desktop Entry", "Exec");
    std::vector<std::string> command = SplitExec(exec, map);
    ASSERT_EQ(command, (std::vector<std::string>{KROVETH_BINARY, "/map:", map, "/go"})) << exec;

    LauncherRun run = runProgram(command, dir.path(), config);
    ASSERT_TRUE(run.exited) << "the launcher closes after the launch\n" << run.output;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_EQ(waitForRecord(record),
              (std::vector<std::string>{game, "+exec", "kro_bmap.cfg", "+map", "q3tourney2", "+set",
                                        "sv_hostname", "Frag Fest"}));
}

TEST_F(LauncherEndToEndTest, VersionAndHelpNeedNoWindow)
{
    LauncherRun version = runLauncher({"--version"}, dir.path(), config);
    ASSERT_TRUE(version.exited);
    EXPECT_EQ(version.output, "Kroveth 0.8\n");
    LauncherRun help = runLauncher({"--help"}, dir.path(), config);
    EXPECT_NE(help.output.find("/load:"), std::string::npos);
    EXPECT_NE(help.output.find("ServerExe"), std::string::npos) << "the program options";
}

} // namespace
