// The main window's launch through the player's wrapper and environment, and of an engine in a
// Flatpak sandbox.

#include "launch/game_start.h"
#include "launch/launch_wrapper.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "resources/menus.h"

#include "support/launcher_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

class LaunchThroughTest : public LauncherFixture {
protected:
    // A program in the fixture's bin/ folder, which stands for PATH.
    std::string tool(const std::string& name)
    {
        std::string path = dir.write("bin/" + name, "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    void begin()
    {
        start();
        window->m_programFolders = [this] { return Words{dir.file("bin")}; };
        window->m_flatpakInfoFile = dir.file("no/.flatpak-info");
        window->control<Button>(IDC_EXIT_ON_LAUNCH).setChecked(false);
        typeInto(*window, IDC_MAP, "q3dm17");
    }
    void pressLaunchArrow()
    {
        QWidget* button = window->control(IDC_LAUNCH).widget();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, 4));
    }
    std::string game() const { return gameFolder() + "/quake3.exe"; }
    const Words kGameArguments{"+exec", "kro_bmap.cfg", "+map", "q3dm17"};
};

TEST_F(LaunchThroughTest, TheGameStartsThroughTheWrapperWithTheEnvironment)
{
    settings.Set(kLaunchThrough, "WRAPPED=yes wrap --twice %command% %command%");
    settings.Set(kLaunchEnvironment, "SDL_VIDEODRIVER=wayland HOME_MADE='a b' DISPLAY=");
    std::string wrap = tool("wrap");
    begin();
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    ASSERT_EQ(desktop.started.size(), 1u);
    const platform::ProcessSpec& spec = desktop.started[0];
    EXPECT_EQ(spec.program, wrap);
    Words arguments{"--twice", game()};
    arguments.insert(arguments.end(), kGameArguments.begin(), kGameArguments.end());
    arguments.push_back(game());
    arguments.insert(arguments.end(), kGameArguments.begin(), kGameArguments.end());
    EXPECT_EQ(spec.arguments, arguments);
    EXPECT_EQ(spec.environment, (Environment{{"SDL_VIDEODRIVER", "wayland"},
                                             {"HOME_MADE", "a b"},
                                             {"DISPLAY", std::nullopt},
                                             {"WRAPPED", "yes"}}));
    EXPECT_EQ(spec.workingFolder, gameFolder());
}

TEST_F(LaunchThroughTest, AMissingWrapperIsNamedBeforeAnythingStarts)
{
    settings.Set(kLaunchThrough, "gamemoderun");
    begin();
    desktop.expectMessage(WrapperMissingMessage("gamemoderun"), IDOK, "Can't Start Quake3",
                          MessageIcon::Error);
    press(*window, IDC_LAUNCH);
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_TRUE(comboItems(IDC_EXTRA_ARGS).empty() || comboItems(IDC_EXTRA_ARGS)[0].empty())
        << "nothing of the launch ran";
}

TEST_F(LaunchThroughTest, WithoutTheOptionsTheGameStartsAsBefore)
{
    begin();
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].program, game());
    EXPECT_EQ(desktop.started[0].arguments, kGameArguments);
    EXPECT_TRUE(desktop.started[0].environment.empty());
}

// A profile someone shares must not choose what runs: the options are read from the permanent
// settings only.
TEST_F(LaunchThroughTest, AProfileCannotSetTheWrapperOrTheEnvironment)
{
    std::string profile =
        dir.write("shared.kvp", "[Settings]\r\nMap=q3dm6\r\nLaunchThrough=evil %command%\r\n"
                                "LaunchEnvironment=LD_PRELOAD=/tmp/evil.so\r\n"
                                "[Options]\r\nLaunchThrough=evil %command%\r\n"
                                "LaunchEnvironment=LD_PRELOAD=/tmp/evil.so\r\n");
    tool("evil");
    begin();
    desktop.expectFile(profile);
    window->LoadProfile();
    EXPECT_EQ(settings.Get(kLaunchThrough), "");
    EXPECT_EQ(settings.Get(kLaunchEnvironment), "");
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].program, game());
    EXPECT_TRUE(desktop.started[0].environment.empty());
}

TEST_F(LaunchThroughTest, TheViewShowsTheWholeCommandAsItRuns)
{
    settings.Set(kLaunchThrough, "wrap %command%");
    settings.Set(kLaunchEnvironment, "A='x y'");
    std::string wrap = tool("wrap");
    begin();
    desktop.expectMenu(ID_VIEW_COMMAND_LINE).expectModal(IDD_COMMAND_LINE, [&](Dialog& view) {
        EXPECT_EQ(view.control(IDC_TEXT).text(), "+exec \"kro_bmap.cfg\" +map \"q3dm17\"");
        EXPECT_EQ(view.control(IDC_COMMAND_RUNS_AS).text(), "Runs as: env 'A=x y' " + wrap + " " +
                                                                game() +
                                                                " +exec kro_bmap.cfg +map q3dm17");
        EXPECT_TRUE(view.control(IDC_COMMAND_RUNS_AS).isShown());
        press(view, IDCANCEL);
    });
    pressLaunchArrow();
}

TEST_F(LaunchThroughTest, TheExportsCarryTheWrapperAsFarAsTheyCan)
{
    settings.Set(kLaunchThrough, "wrap %command%");
    settings.Set(kLaunchEnvironment, "PCT=100% GONE=");
    std::string wrap = tool("wrap");
    begin();
    dir.makeDir("out");
    desktop.expectMenu(ID_MAKE_BATCH_FILE).expectFile(dir.file("out/k.sh"), 0);
    pressLaunchArrow();
    EXPECT_EQ(dir.read("out/k.sh"), "#!/bin/sh\n# Created with Kroveth v0.8\ncd '" + gameFolder() +
                                        "' || exit 1\nexec env -u 'GONE' 'PCT=100%' '" + wrap +
                                        "' '" + game() +
                                        "' '+exec' 'kro_bmap.cfg' '+map' 'q3dm17'\n");
    desktop.expectMenu(ID_MAKE_BATCH_FILE).expectFile(dir.file("out/k.bat"), 1);
    pressLaunchArrow();
    EXPECT_EQ(dir.read("out/k.bat"),
              "@echo off\r\nrem Created with Kroveth v0.8\n"
              "set \"PCT=100%%\"\r\nset \"GONE=\"\r\n"
              "rem Not in this file: the launch wrapper wrap %command%, a program of the system "
              "the file was made on.\r\n"
              "cd " +
                  gameFolder() + "\r\nquake3.exe +exec \"kro_bmap.cfg\" +map \"q3dm17\"\r\n");
}

// An engine installed from Flathub: the exported command names the app, which runs through
// the stand-in "flatpak", allowed into the game folder, which lies outside its sandbox; the
// player is told of that once.
TEST_F(LaunchThroughTest, AFlatpakEngineRunsThroughFlatpakRunAndIsToldOnceOfTheFolder)
{
    std::string exported = dir.write("flatpak/exports/bin/org.ioquake3.ioquake3", "#!/bin/sh\n");
    fs::permissions(exported, fs::perms::owner_all);
    settings.Set(kGameExe, exported);
    std::string flatpak = tool("flatpak");
    begin();
    desktop
        .expectMessage(GrantedFolderNotice("org.ioquake3.ioquake3", gameFolder()), IDOK,
                       "Folder Shared With the Game", MessageIcon::Information)
        .expectStart()
        .expectStart();
    press(*window, IDC_LAUNCH);
    press(*window, IDC_LAUNCH);
    ASSERT_EQ(desktop.started.size(), 2u);
    EXPECT_EQ(desktop.started[0].program, flatpak);
    Words expected{
        "run",       "--filesystem=" + gameFolder(), "org.ioquake3.ioquake3", "+set", "fs_basepath",
        gameFolder()};
    expected.insert(expected.end(), kGameArguments.begin(), kGameArguments.end());
    EXPECT_EQ(desktop.started[0].arguments, expected);
    EXPECT_EQ(desktop.started[1].arguments, expected);
}

TEST_F(LaunchThroughTest, InsideAFlatpakTheGameStartsOnTheHost)
{
    begin();
    window->m_flatpakInfoFile = dir.write("sandbox/.flatpak-info", "[Application]\n");
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].program, "flatpak-spawn");
    Words expected{"--host", game()};
    expected.insert(expected.end(), kGameArguments.begin(), kGameArguments.end());
    EXPECT_EQ(desktop.started[0].arguments, expected);
}

// The app keeps its home folders in its sandbox: that is where the launcher reads and writes.
TEST_F(LaunchThroughTest, AFlatpakEnginesHomeFoldersAreTheSandboxs)
{
    std::string exported = dir.write("flatpak/exports/bin/org.ioquake3.ioquake3", "#!/bin/sh\n");
    fs::permissions(exported, fs::perms::owner_all);
    settings.Set(kGameExe, exported);
    const char* previous = std::getenv("HOME");
    std::string saved = previous ? previous : "";
    ::setenv("HOME", dir.makeDir("player").c_str(), 1);
    std::string sandboxed = dir.makeDir("player/.var/app/org.ioquake3.ioquake3/data/Quake3");
    dir.makeDir("player/.q3a"); // the player's own, which the app does not see
    begin();
    EXPECT_EQ(window->gameLayout().homes, Words{sandboxed});
    if (previous)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

} // namespace
