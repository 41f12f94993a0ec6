#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/keys.h"

class SettingsStore;
struct GameSettings;

// One map of a server's rotation, with its own limits; -1 takes the "&General" tab's value.
struct MapCycleEntry {
    int limit = -1; // frag limit, or capture limit in Capture the Flag
    int timeLimit = -1;
    std::string mapName;
};
using MapCycle = std::vector<MapCycleEntry>;

inline constexpr std::string_view kMapCycleCommand = "+exec kro_mapcycle.cfg ";
// The script's place, relative to the game folder; always the full game's folder name.
inline constexpr std::string_view kMapCycleScriptName = "kro_mapcycle.cfg";

// Appends the stored entries. The count is outside input: no more entries are read than the
// section has lines.
void LoadMapCycle(const SettingsStore& store, std::string_view file, MapCycle& cycle);
// Each entry's NAME, TIME and FRAG keys, then the count.
void SaveMapCycle(SettingsStore& store, std::string_view file, const MapCycle& cycle);

// Whether a map name can go into the cycle script. The script runs each entry's text through
// the console with "vstr": a ";" there starts another command, a double quote ends the quoted
// text, a line break ends the line, and a blank splits the name ("set" joins words). Such a name
// would run console commands on the player's server, or simply not work.
bool IsCycleMapName(std::string_view name);
// The first entry whose name cannot go into the script, if any.
std::optional<size_t> FirstUnsafeEntry(const MapCycle& cycle);

// The first entry whose frag (or capture) limit and time limit both come out as 0, taking the
// tab's values for -1: the game never ends that map, and the cycle stops there.
std::optional<size_t> FirstEndlessEntry(const MapCycle& cycle, const GameSettings& tab);
std::string EndlessEntryMessage(const MapCycleEntry& entry);
inline constexpr std::string_view kEndlessEntryCaption = "Map Cycle Stops";

// The script's text: header, one line per entry leading to the next (the last back to the
// first), an empty line and "vstr map_0"; CR LF line ends. The limits of -1 and the choice of
// capture limit and devmap come from the tab's values.
std::string MapCycleScript(const MapCycle& cycle, const GameSettings& tab);
