#pragma once

#include <string>
#include <string_view>

class SettingsStore;

// The main window's own part of a set-up, as kept in section "Settings" of "Kroveth.ini" or a
// profile. The defaults are those a first run starts with.
struct LauncherSettings {
    std::string map;
    std::string extraArgs;
    std::string mod;
    bool exitOnLaunch = true;
    bool saveOnExit = true;
    bool useMapCycle = false;
};

inline constexpr std::string_view kSettingsFile = "Kroveth.ini";
inline constexpr std::string_view kSettingsSection = "Settings";
// The extra-arguments history: list "AddCom" in section "Settings" of "KrovethPerm.ini".
inline constexpr std::string_view kExtraArgsHistory = "AddCom";
inline constexpr int kHistoryLimit = 15;

LauncherSettings ReadLauncherSettings(const SettingsStore& store, std::string_view file);
// A save that is not full writes only "Save On Exit".
void WriteLauncherSettings(SettingsStore& store, std::string_view file,
                           const LauncherSettings& settings, bool full);
