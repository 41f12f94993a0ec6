#include "mapcycle/map_cycle.h"

#include "gametab/game_settings.h"
#include "launch/command_line_text.h"
#include "platform/ascii.h"
#include "settings/settings_store.h"

#include <algorithm>

namespace {

// One past the highest n of a "MAP<n>NAME", "MAP<n>TIME" or "MAP<n>FRAG" key of the section.
size_t entriesPresent(const SettingsStore& store, std::string_view file)
{
    const size_t bound = 16 * store.SectionLineCount(kMapCycleSection, file) + 16;
    // The three patterns share their prefix and the length of their suffix.
    const std::string_view prefix = kMapCycleMapName.prefix();
    const size_t fieldLength = kMapCycleMapName.suffix().size();
    size_t highest = 0;
    for (const std::string& key : store.SectionKeys(kMapCycleSection, file)) {
        if (key.size() < prefix.size() + fieldLength + 1 ||
            !platform::startsWithNoCase(key, prefix))
            continue;
        std::string_view field = std::string_view(key).substr(key.size() - fieldLength);
        if (!platform::equalsNoCase(field, kMapCycleMapName.suffix()) &&
            !platform::equalsNoCase(field, kMapCycleTimeLimit.suffix()) &&
            !platform::equalsNoCase(field, kMapCycleLimit.suffix()))
            continue;
        std::string_view digits =
            std::string_view(key).substr(prefix.size(), key.size() - prefix.size() - fieldLength);
        size_t n = 0;
        bool number = !digits.empty() && digits.size() <= 9;
        for (char c : digits) {
            number = number && c >= '0' && c <= '9';
            n = n * 10 + size_t(c - '0');
        }
        if (number && n < bound)
            highest = std::max(highest, n + 1);
    }
    return highest;
}

} // namespace

void LoadMapCycle(const SettingsStore& store, std::string_view file, MapCycle& cycle)
{
    int count = store.Get(InFile(kMapCycleCount, file));
    if (count <= 0)
        return;
    // A count beyond the entries present is not believed: no more entries are read than one
    // past the highest number of an entry key in the section, and never a number far beyond
    // what the section's lines could hold.
    size_t entries = std::min(size_t(count), entriesPresent(store, file));
    for (size_t n = 0; n < entries; ++n) {
        MapCycleEntry entry;
        const std::string name = NumberedKeyName(kMapCycleMapName, n);
        const std::string time = NumberedKeyName(kMapCycleTimeLimit, n);
        const std::string limit = NumberedKeyName(kMapCycleLimit, n);
        entry.mapName = store.Get(Named(InFile(kMapCycleMapName, file), name));
        entry.timeLimit = store.Get(Named(InFile(kMapCycleTimeLimit, file), time));
        entry.limit = store.Get(Named(InFile(kMapCycleLimit, file), limit));
        cycle.push_back(std::move(entry));
    }
}

void SaveMapCycle(SettingsStore& store, std::string_view file, const MapCycle& cycle)
{
    for (size_t n = 0; n < cycle.size(); ++n) {
        const std::string name = NumberedKeyName(kMapCycleMapName, n);
        const std::string time = NumberedKeyName(kMapCycleTimeLimit, n);
        const std::string limit = NumberedKeyName(kMapCycleLimit, n);
        store.Set(Named(InFile(kMapCycleMapName, file), name), cycle[n].mapName);
        store.Set(Named(InFile(kMapCycleTimeLimit, file), time), cycle[n].timeLimit);
        store.Set(Named(InFile(kMapCycleLimit, file), limit), cycle[n].limit);
    }
    store.Set(InFile(kMapCycleCount, file), int(cycle.size()));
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

std::optional<size_t> FirstEndlessEntry(const MapCycle& cycle, const GameSettings& tab)
{
    const int tabLimit = tab.gameType == CaptureTheFlag ? tab.captureLimit : tab.fragLimit;
    for (size_t i = 0; i < cycle.size(); ++i) {
        int limit = cycle[i].limit == -1 ? tabLimit : cycle[i].limit;
        int timeLimit = cycle[i].timeLimit == -1 ? tab.timeLimit : cycle[i].timeLimit;
        if (limit == 0 && timeLimit == 0)
            return i;
    }
    return std::nullopt;
}

std::string EndlessEntryMessage(const MapCycleEntry& entry)
{
    return "The map " + entry.mapName + " has no frag or time limit, so the cycle stops there.";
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
                MapCommandName(entry.mapName) + "\";set nextmap \"vstr map_" +
                std::to_string(next) + "\" \"\r\n";
    }
    text += "\r\nvstr map_0\r\n";
    return text;
}
