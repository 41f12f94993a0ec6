#pragma once

class Desktop;
class SettingsStore;

// The application object: shows the main window modally and ends the program when it closes.
class CLauncherApp {
public:
    CLauncherApp(Desktop& desktop, SettingsStore& settings);
    int run();

private:
    Desktop& m_desktop;
    SettingsStore& m_settings;
};
