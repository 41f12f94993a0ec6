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

private:
    Desktop& m_desktop;
    SettingsStore& m_settings;
    StartupArguments m_arguments;
    std::string m_startFolder;
};
