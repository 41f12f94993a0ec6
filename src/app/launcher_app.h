#pragma once

#include "launch/startup_arguments.h"

#include <string>

class Desktop;
class SettingsStore;

// The application object: shows the main window modally and ends the program when it closes.
class CLauncherApp {
public:
    // `arguments`: the launcher's command text; `startFolder`: where it was started.
    CLauncherApp(Desktop& desktop, SettingsStore& settings, StartupArguments arguments,
                 std::string startFolder);
    int run();
    // The session ends: the window saves as on a normal exit and every loop ends.
    void endSession();

private:
    Desktop& m_desktop;
    SettingsStore& m_settings;
    StartupArguments m_arguments;
    class CLauncherDlg* m_dialog = nullptr; // while run() shows it
    std::string m_startFolder;
};
