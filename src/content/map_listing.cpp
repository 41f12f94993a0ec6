#include "content/map_listing.h"

#include "platform/ascii.h"

#include <algorithm>
#include <array>

namespace {

// By g_gametype: Quake III's five, Team Arena's three, then OpenArena's.
constexpr std::array<std::string_view, 14> kGameTypes = {
    "ffa",       "tourney",     "single",         "team", "ctf", "oneflag", "overload",
    "harvester", "elimination", "ctfelimination", "lms",  "dd",  "dom",     "pos"};

bool containsNoCase(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    if (part.size() > text.size())
        return false;
    for (size_t at = 0; at + part.size() <= text.size(); ++at)
        if (platform::equalsNoCase(text.substr(at, part.size()), part))
            return true;
    return false;
}

std::string fileName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string_view ArenaGameType(int gameType)
{
    if (gameType < 0 || size_t(gameType) >= kGameTypes.size())
        return {};
    return kGameTypes[size_t(gameType)];
}

std::vector<std::string> FilterGameTypes(const std::vector<MapIndexEntry>& maps,
                                         std::string_view wanted)
{
    // A handful of names over a thousand records: each is compared with the few found so far
    // and copied only the first time.
    std::vector<std::string> listed;
    auto note = [&listed](std::string_view type) {
        if (type.empty())
            return;
        for (const std::string& known : listed)
            if (platform::equalsNoCase(known, type))
                return;
        listed.push_back(platform::lowerCopy(type));
    };
    for (const MapIndexEntry& map : maps)
        if (map.arena)
            for (const std::string& type : map.arena->types)
                note(type);
    note(wanted);

    auto rank = [](const std::string& type) {
        auto known = std::find(kGameTypes.begin(), kGameTypes.end(), type);
        return size_t(known - kGameTypes.begin());
    };
    std::sort(listed.begin(), listed.end(), [&rank](const std::string& a, const std::string& b) {
        size_t rankA = rank(a), rankB = rank(b);
        return rankA != rankB ? rankA < rankB : a < b;
    });
    return listed;
}

bool MapMatches(const MapIndexEntry& map, std::string_view text, std::string_view type)
{
    if (!containsNoCase(map.name, text) &&
        !(map.arena && containsNoCase(map.arena->longName, text)))
        return false;
    if (type.empty() || !map.arena)
        return true;
    return std::any_of(
        map.arena->types.begin(), map.arena->types.end(),
        [type](const std::string& listed) { return platform::equalsNoCase(listed, type); });
}

std::string MapTitle(const MapIndexEntry& map)
{
    if (map.arena && !map.arena->longName.empty())
        return map.arena->longName;
    return map.name;
}

std::string TileCaption(const MapIndexEntry& map)
{
    std::string caption = MapTitle(map);
    if (caption != map.name)
        caption += "\n" + map.name;
    if (std::string note = CopiesNote(map); !note.empty())
        caption += "\n" + note;
    return caption;
}

std::string CopyPlace(const GameFileSource& copy)
{
    return copy.inArchive() ? fileName(copy.archivePath) : copy.path;
}

std::string PlayedCopyPlace(const MapIndexEntry& map)
{
    return map.playedCopy < map.copies.size() ? CopyPlace(map.copies[map.playedCopy]) : "";
}

std::string CopiesNote(const MapIndexEntry& map)
{
    if (map.copies.size() < 2)
        return {};
    return std::to_string(map.copies.size()) + " copies; plays " + PlayedCopyPlace(map);
}
