#pragma once

#include <string>

class Desktop;
class SettingsStore;

// The application object: shows the main window modally and ends the program when it closes.
class CLauncherApp {
public:
    // `arguments`: the launcher's command text; `startFolder`: where it was started.
    CLauncherApp(Desktop& desktop, SettingsStore& settings, std::string arguments,
                 std::string startFolder);
    int run();

private:
    Desktop& m_desktop;
    SettingsStore& m_settings;
    std::string m_arguments;
    std::string m_startFolder;
};
