#include "mapcycle/map_cycle.h"

#include "gametab/game_settings.h"
#include "launch/command_line_text.h"
#include "settings/settings_store.h"

namespace {

constexpr std::string_view kCount = "MapCycleCount";

std::string entryKey(size_t n, const char* field) { return "MAP" + std::to_string(n) + field; }

} // namespace

void LoadMapCycle(const SettingsStore& store, std::string_view file, MapCycle& cycle)
{
    int count = store.ReadSettingInt(kCount, 0, kMapCycleSection, file);
    if (count <= 0)
        return;
    // Three keys per entry: a count beyond the section's lines is not believed.
    size_t lines = store.SectionLineCount(kMapCycleSection, file);
    size_t entries = std::min(size_t(count), lines);
    for (size_t n = 0; n < entries; ++n) {
        MapCycleEntry entry;
        entry.mapName = store.ReadSetting(entryKey(n, "NAME"), "", kMapCycleSection, file);
        entry.timeLimit = store.ReadSettingInt(entryKey(n, "TIME"), -1, kMapCycleSection, file);
        entry.limit = store.ReadSettingInt(entryKey(n, "FRAG"), -1, kMapCycleSection, file);
        cycle.push_back(std::move(entry));
    }
}

void SaveMapCycle(SettingsStore& store, std::string_view file, const MapCycle& cycle)
{
    for (size_t n = 0; n < cycle.size(); ++n) {
        store.WriteSetting(entryKey(n, "NAME"), cycle[n].mapName, kMapCycleSection, file);
        store.WriteSettingInt(entryKey(n, "TIME"), cycle[n].timeLimit, kMapCycleSection, file);
        store.WriteSettingInt(entryKey(n, "FRAG"), cycle[n].limit, kMapCycleSection, file);
    }
    store.WriteSettingInt(kCount, int(cycle.size()), kMapCycleSection, file);
}

bool IsCycleMapName(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (c == ';' || c == '"' || c == ' ' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

std::optional<size_t> FirstUnsafeEntry(const MapCycle& cycle)
{
    for (size_t i = 0; i < cycle.size(); ++i)
        if (!IsCycleMapName(cycle[i].mapName))
            return i;
    return std::nullopt;
}

std::string MapCycleScript(const MapCycle& cycle, const GameSettings& tab)
{
    const bool ctf = tab.gameType == CaptureTheFlag;
    const std::string limitWord = ctf ? "capturelimit " : "fraglimit ";
    const int tabLimit = ctf ? tab.captureLimit : tab.fragLimit;
    const std::string mapCommand = MapCommandWord({tab.cheats, tab.gameType == SinglePlayer});
    std::string text = "//\r\n//map cycle - created by Kroveth\r\n//\r\n";
    for (size_t k = 0; k < cycle.size(); ++k) {
        const MapCycleEntry& entry = cycle[k];
        int limit = entry.limit == -1 ? tabLimit : entry.limit;
        int timeLimit = entry.timeLimit == -1 ? tab.timeLimit : entry.timeLimit;
        size_t next = k + 1 < cycle.size() ? k + 1 : 0;
        text += "set map_" + std::to_string(k) + " \"set " + limitWord + std::to_string(limit) +
                ";set timelimit " + std::to_string(timeLimit) + ";" + mapCommand + "\"" +
                MapCommandName(entry.mapName) + "\";set nextmap \"vstr map_" + std::to_string(next) + "\" \"\r\n";
    }
    text += "\r\nvstr map_0\r\n";
    return text;
}
