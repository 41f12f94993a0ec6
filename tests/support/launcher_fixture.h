#pragma once

#include "app/launcher_dlg.h"
#include "settings/settings_store.h"

#include "support/scripted_desktop.h"
#include "support/scripted_finder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A main window over a game folder and a settings folder of its own, both in a temporary
// folder: game/ holds the game's program (a script that records how it was started),
// game/baseq3/maps and game/osp; config/ is remembered as the settings folder with "Q3Path"
// pointing at game/. The current directory is restored after each test.
class LauncherFixture : public ::testing::Test {
protected:
    LauncherFixture();
    ~LauncherFixture() override;

    // Creates the window and runs its start-up sequence (with the given command text).
    void start(std::string arguments = {}, std::string startFolder = {});
    std::string gameFolder() const { return dir.file("game"); }
    std::string settingsFolder() const { return dir.file("config"); }
    std::string settingsFile(const std::string& name) const { return dir.read("config/" + name); }
    QComboBox* combo(int id) const;
    // The entries of a combo box's list, in order, as the launcher reads them.
    std::vector<std::string> comboItems(int id) const;

    TempDir dir;
    SettingsStore settings{dir.file("config"), "kroveth.ini"};
    ScriptedDesktop desktop;
    // The window's server finders: scripted, so that no test reaches a real master.
    FinderScript finders;
    std::unique_ptr<CLauncherDlg> window;

private:
    std::string m_previousFolder;
};
