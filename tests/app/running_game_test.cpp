// The game the window started: its output in a log, its state in the title, stopping it.

#include "resources/ids.h"

#include "support/launcher_fixture.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

class RunningGameTest : public LauncherFixture {
protected:
    RunningGameTest() { ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1); }
    ~RunningGameTest() override { ::unsetenv("XDG_STATE_HOME"); }
    void game(const std::string& script)
    {
        dir.write("game/quake3.exe", "#!/bin/sh\n" + script);
        fs::permissions(dir.file("game/quake3.exe"), fs::perms::owner_all);
    }
    void launch()
    {
        start();
        window->control<Button>(IDC_EXIT_ON_LAUNCH).setChecked(false);
        typeInto(*window, IDC_MAP, "q3dm17");
        desktop.expectRealStart();
        press(*window, IDC_LAUNCH);
    }
    std::string log() const
    {
        for (const auto& entry : fs::directory_iterator(dir.file("state/Kroveth")))
            return entry.path().string();
        return {};
    }
    // Lets the window's timer see the game end.
    bool waitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 200 && !done(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return done();
    }
};

TEST_F(RunningGameTest, AGameThatEndsAtOnceWithAnErrorShowsWhatItSaid)
{
    game("echo \"Can't find map maps/q3dm17.bsp\" >&2\nsleep 0.3\nexit 3\n");
    launch();
    ASSERT_FALSE(log().empty()) << "a log in the launcher's state folder";
    desktop.expectMessage(
        "quake3.exe ended with exit code 3 right after it started. The last lines it "
        "printed:\n\nCan't find map maps/q3dm17.bsp\n\nIts whole output is in " +
            log(),
        IDOK, "Game Ended", MessageIcon::Warning);
    EXPECT_NE(window->caption().find("quake3.exe is running"), std::string::npos)
        << window->caption();
    ASSERT_TRUE(waitFor([&] { return desktop.done(); }));
    EXPECT_NE(window->caption().find("quake3.exe ended (exit code 3)"), std::string::npos)
        << window->caption();
}

TEST_F(RunningGameTest, StopGameEndsItAndOnlyTheLastLogsAreKept)
{
    for (int i = 0; i < 7; ++i)
        dir.write("state/Kroveth/game-2020010" + std::to_string(i) + "-000000.log", "old");
    game("echo started\nexec sleep 30\n");
    launch();
    EXPECT_TRUE(window->GameRunning());
    // The old logs go shortly after the launch, off the window's thread.
    auto logs = [&] {
        return std::distance(fs::directory_iterator(dir.file("state/Kroveth")),
                             fs::directory_iterator());
    };
    EXPECT_TRUE(waitFor([&] { return logs() == 5; })) << logs();
    window->StopGame();
    ASSERT_TRUE(waitFor([&] { return !window->GameRunning(); }));
    EXPECT_NE(window->caption().find("ended (exit code 143)"), std::string::npos)
        << "SIGTERM, and no message for a game the player stopped: " << window->caption();
    EXPECT_TRUE(desktop.done());
}

TEST_F(RunningGameTest, TheLogsKeptAreTheLastLaunchesEvenWithinOneSecond)
{
    // Made in this order; a second log of the same second is numbered.
    const std::vector<std::string> old = {
        "game-20200101-000000.log", "game-20200101-000000-2.log", "game-20200101-000000-10.log",
        "game-20200102-000000.log", "game-20200102-000000-3.log", "game-20200103-000000.log"};
    for (const std::string& name : old)
        dir.write("state/Kroveth/" + name, "old");
    game("exec sleep 30\n");
    launch();
    auto left = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.file("state/Kroveth")))
            names.insert(entry.path().filename().string());
        return names;
    };
    ASSERT_TRUE(waitFor([&] { return left().size() == 5; })) << left().size();
    std::set<std::string> kept = left();
    for (size_t i = 0; i < old.size(); ++i)
        EXPECT_EQ(kept.count(old[i]), i >= 2 ? 1u : 0u) << old[i];
    window->StopGame();
    ASSERT_TRUE(waitFor([&] { return !window->GameRunning(); }));
}

} // namespace
