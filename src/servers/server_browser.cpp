#include "servers/server_browser.h"

#include "platform/ascii.h"
#include "servers/colour_text.h"
#include "servers/server_packets.h"

#include <algorithm>
#include <tuple>

namespace servers {

namespace {

bool ContainsNoCase(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    return platform::lowerCopy(text).find(platform::lowerCopy(part)) != std::string::npos;
}

// The game's own master: the one its engine announces to and asks by default.
std::string GameMaster(std::string_view baseDir)
{
    return platform::equalsNoCase(baseDir, "BASEOA") ? "dpmaster.deathmask.net:27950"
                                                     : "master.ioquake3.org:27950";
}

// "host" and "host:27950" are one master.
std::string WithMasterPort(std::string_view master)
{
    std::optional<HostPort> split = SplitHostPort(master, kDefaultMasterPort);
    if (!split)
        return std::string(master);
    bool ipv6 = split->host.find(':') != std::string::npos;
    return (ipv6 ? "[" + split->host + "]" : split->host) + ":" + std::to_string(split->port);
}

} // namespace

std::string_view ColumnTitle(int column)
{
    static constexpr std::string_view kTitles[] = {"Name", "Map", "Type",     "Players", "Bots",
                                                   "Ping", "Mod", "Password", "Address"};
    return column >= 0 && column < ColumnCount ? kTitles[column] : std::string_view();
}

std::string ServerMod(const ServerSummary& summary, std::string_view baseDir)
{
    if (summary.gameName.empty() || platform::equalsNoCase(summary.gameName, baseDir))
        return {};
    return summary.gameName;
}

bool Passes(const ServerRecord& record, const BrowserFilter& filter)
{
    if (record.state != ServerRecord::State::Answered)
        return false;
    const ServerSummary& s = record.summary;
    if (filter.hideEmpty && s.players - s.bots <= 0)
        return false;
    if (filter.hideFull && s.maxPlayers > 0 && s.players >= s.maxPlayers)
        return false;
    if (filter.hidePassword && s.needsPassword)
        return false;
    if (filter.modOnly) {
        std::string_view wanted = *filter.modOnly;
        if (platform::equalsNoCase(wanted, filter.baseDir))
            wanted = {};
        if (!platform::equalsNoCase(ServerMod(s, filter.baseDir), wanted))
            return false;
    }
    if (filter.text.empty())
        return true;
    for (const std::string& text :
         {StripColours(s.hostname), s.map, GameTypeName(s.gameType), s.gameName, record.address})
        if (ContainsNoCase(text, filter.text))
            return true;
    return false;
}

std::vector<size_t> ListedRows(const std::vector<const ServerRecord*>& records,
                               const BrowserFilter& filter, const BrowserSort& sort)
{
    struct Key {
        size_t index;
        long long number;
        std::string text;
        std::string name;
    };
    std::vector<Key> keys;
    for (size_t i = 0; i < records.size(); ++i) {
        const ServerRecord& r = *records[i];
        if (!Passes(r, filter))
            continue;
        const ServerSummary& s = r.summary;
        Key key{i, 0, {}, platform::lowerCopy(StripColours(s.hostname))};
        switch (sort.column) {
        case ColumnName:
            key.text = key.name;
            break;
        case ColumnMap:
            key.text = platform::lowerCopy(s.map);
            break;
        case ColumnGameType:
            key.number = s.gameType;
            break;
        case ColumnPlayers:
            key.number = s.players;
            break;
        case ColumnBots:
            key.number = s.bots;
            break;
        case ColumnPing:
            key.number = r.pingMs;
            break;
        case ColumnMod:
            key.text = platform::lowerCopy(s.gameName);
            break;
        case ColumnPassword:
            key.number = s.needsPassword ? 1 : 0;
            break;
        case ColumnAddress:
            key.text = r.address;
            break;
        default:
            break;
        }
        keys.push_back(std::move(key));
    }
    const bool ascending = sort.ascending;
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        auto ka = std::tie(a.number, a.text);
        auto kb = std::tie(b.number, b.text);
        if (ka != kb)
            return ascending ? ka < kb : kb < ka;
        return std::tie(a.name, records[a.index]->address) <
               std::tie(b.name, records[b.index]->address);
    });
    std::vector<size_t> rows;
    rows.reserve(keys.size());
    for (const Key& key : keys)
        rows.push_back(key.index);
    return rows;
}

std::vector<std::string> RowTexts(const ServerRecord& record)
{
    const ServerSummary& s = record.summary;
    return {StripColours(s.hostname),
            s.map,
            GameTypeName(s.gameType),
            std::to_string(s.players) + "/" + std::to_string(s.maxPlayers),
            std::to_string(s.bots),
            record.pingMs < 0 ? std::string() : std::to_string(record.pingMs),
            s.gameName,
            s.needsPassword ? "yes" : "",
            record.address};
}

std::vector<std::string> BrowserMasterList(std::string_view baseDir, std::string_view masterServer,
                                           std::string_view furtherMasters, bool withGameMaster)
{
    std::vector<std::string> masters;
    auto add = [&masters](std::string_view master) {
        if (master.empty())
            return;
        std::string full = WithMasterPort(master);
        for (const std::string& known : masters)
            if (platform::equalsNoCase(known, full))
                return;
        masters.push_back(std::move(full));
    };
    if (withGameMaster)
        add(GameMaster(baseDir));
    add(masterServer);
    size_t start = 0;
    while (start <= furtherMasters.size()) {
        size_t end = furtherMasters.find_first_of(" \t,;", start);
        if (end == std::string_view::npos)
            end = furtherMasters.size();
        add(furtherMasters.substr(start, end - start));
        start = end + 1;
    }
    return masters;
}

int BrowserProtocol(std::string_view baseDir)
{
    return platform::equalsNoCase(baseDir, "BASEOA") ? 71 : 68;
}

} // namespace servers
