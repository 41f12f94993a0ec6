#pragma once

#include <string>
#include <string_view>

#include "settings/keys.h"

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

inline constexpr int kHistoryLimit = 15;

LauncherSettings ReadLauncherSettings(const SettingsStore& store, std::string_view file);
// A save that is not full writes only "Save On Exit".
void WriteLauncherSettings(SettingsStore& store, std::string_view file,
                           const LauncherSettings& settings, bool full);
