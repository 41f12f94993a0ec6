#pragma once

#include "fixtures.h"

#include "platform/process.h"

#include <memory>
#include <string>
#include <vector>

class CLauncherDlg;
class Dialog;
class QApplication;
class QComboBox;
class SettingsStore;

namespace gui_bench {

// The parts of the benchmark that need widgets run in this process under an offscreen
// QApplication, made only when they are wanted: the rest of the benchmark needs no display.
class OffscreenApplication {
public:
    OffscreenApplication();
    ~OffscreenApplication();
    // Hands the queued events (layouts, paints) to the widgets, as the event loop would between
    // two clicks.
    static void settle();

private:
    std::unique_ptr<QApplication> m_application;
};

class SilentDesktop;

// The launcher's main window over a game folder, created and shown as at start-up.
class LauncherWindow {
public:
    // Throws std::runtime_error when the window does not come up with the game's maps. With
    // `startsPrograms`, a launch really starts the game's program (as the desktop of a person
    // would), and "Exit On Launch" is turned off so that the window stays after one.
    explicit LauncherWindow(const GameFolder& game, bool startsPrograms = false);
    ~LauncherWindow();

    // The process's current directory goes to the game folder while the window works (its
    // relative paths rely on that) and back to the benchmark's afterwards.
    void enterGameFolder();
    void leaveGameFolder();

    void refreshMaps(); // the map box's Refresh: loose maps, archives, the mod's
    int mapCount() const;

    // A click on Launch (inside the game folder); the started program's process id (it stays
    // the window's child, to be reaped by the caller), or 0 when nothing was started.
    int launch();
    // What the last launch started.
    const platform::ProcessSpec& lastLaunch() const;

private:
    std::string m_gamePath;
    std::string m_benchFolder;
    std::unique_ptr<SilentDesktop> m_desktop;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<CLauncherDlg> m_window;
};

// Names as a walk finds them, filled into a map box the way a first version would and the way
// the framework does; each keeps one box, made fresh (untimed) before every fill.
class PlainComboFill {
public:
    PlainComboFill();
    ~PlainComboFill();
    void prepare();
    // One sorted insertion per name, the position found as ComboBox::addString finds it (a
    // case-blind comparison with each entry from the top); returns the size hint's width.
    int fill(const std::vector<std::string>& names);
    std::vector<std::string> items() const;

private:
    std::unique_ptr<QComboBox> m_combo;
};

class FrameworkComboFill {
public:
    FrameworkComboFill();
    ~FrameworkComboFill();
    void prepare();
    // One ComboBox::addStrings call on a template-built sorted box; returns the size hint's width.
    int fill(const std::vector<std::string>& names);
    std::vector<std::string> items() const;

private:
    std::unique_ptr<SilentDesktop> m_desktop;
    std::unique_ptr<Dialog> m_dialog;
};

} // namespace gui_bench
