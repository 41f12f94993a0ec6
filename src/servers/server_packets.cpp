#include "servers/server_packets.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace servers {

namespace {

constexpr std::string_view kOutOfBand = "\xFF\xFF\xFF\xFF";

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The packet's text after the out-of-band marker and `command` (matched without regard to case,
// as the engine does, and ended by a space, a line feed, a backslash or the end); nothing when
// the packet is another command. At most kMaxPacketBytes are read and a NUL ends the text.
std::optional<std::string_view> commandBody(std::string_view packet, std::string_view command)
{
    packet = packet.substr(0, kMaxPacketBytes);
    if (size_t nul = packet.find('\0'); nul != std::string_view::npos)
        packet = packet.substr(0, nul);
    if (packet.substr(0, kOutOfBand.size()) != kOutOfBand)
        return std::nullopt;
    packet.remove_prefix(kOutOfBand.size());
    if (packet.size() < command.size() || !sameText(packet.substr(0, command.size()), command))
        return std::nullopt;
    packet.remove_prefix(command.size());
    if (!packet.empty() && packet[0] != ' ' && packet[0] != '\n' && packet[0] != '\\' &&
        packet[0] != '\r')
        return std::nullopt;
    return packet;
}

std::string cut(std::string_view text, size_t most)
{
    return std::string(text.substr(0, most));
}

// "\key\value\key\value" (the leading backslash may be missing), bounded.
InfoPairs parseInfoString(std::string_view text)
{
    InfoPairs pairs;
    if (!text.empty() && text[0] == '\\')
        text.remove_prefix(1);
    while (!text.empty() && pairs.size() < kMaxInfoPairs) {
        size_t keyEnd = text.find('\\');
        std::string_view key = text.substr(0, keyEnd);
        std::string_view value;
        if (keyEnd == std::string_view::npos) {
            text = {};
        } else {
            text.remove_prefix(keyEnd + 1);
            size_t valueEnd = text.find('\\');
            value = text.substr(0, valueEnd);
            text =
                valueEnd == std::string_view::npos ? std::string_view{} : text.substr(valueEnd + 1);
        }
        if (!key.empty())
            pairs.emplace_back(cut(key, kMaxKeyBytes), cut(value, kMaxValueBytes));
    }
    return pairs;
}

// A whole number, optionally negative, of at most nine digits; the rest of `text` after it.
std::optional<int> takeNumber(std::string_view& text)
{
    size_t at = 0;
    if (at < text.size() && text[at] == '-')
        ++at;
    size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    if (at == digits || at - digits > 9)
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + at, value);
    text.remove_prefix(at);
    return value;
}

// `<score> <ping> "<name>"`; nothing for a line of another shape.
std::optional<PlayerEntry> parsePlayerLine(std::string_view line)
{
    PlayerEntry player;
    auto score = takeNumber(line);
    if (!score || line.empty() || line[0] != ' ')
        return std::nullopt;
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    auto ping = takeNumber(line);
    if (!ping || line.empty() || line[0] != ' ')
        return std::nullopt;
    size_t open = line.find('"');
    size_t close = line.rfind('"');
    if (open == std::string_view::npos || close == open || line.find_first_not_of(' ') != open)
        return std::nullopt;
    player.score = *score;
    player.ping = *ping;
    player.name = cut(line.substr(open + 1, close - open - 1), kMaxNameBytes);
    return player;
}

// The value of the first of `keys` in the info answer, then in the status answer's rules.
std::optional<std::string_view> pick(const InfoPairs* info, const StatusAnswer* status,
                                     std::initializer_list<std::string_view> keys)
{
    for (const InfoPairs* pairs : {info, status ? &status->pairs : nullptr}) {
        if (!pairs)
            continue;
        for (std::string_view key : keys) {
            if (auto value = InfoValue(*pairs, key))
                return value;
        }
    }
    return std::nullopt;
}

// A count or number from an info string, `fallback` when it is none; bounded to [0, most].
int numberIn(std::optional<std::string_view> text, int fallback, int most)
{
    if (!text)
        return fallback;
    std::string_view rest = *text;
    auto value = takeNumber(rest);
    if (!value || *value < 0)
        return fallback;
    return std::min(*value, most);
}

} // namespace

std::string AddressText(const ServerAddress& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(address.ipv6 ? AF_INET6 : AF_INET, address.bytes.data(), text, sizeof text);
    std::string port = ":" + std::to_string(address.port);
    return address.ipv6 ? "[" + std::string(text) + "]" + port : text + port;
}

std::optional<MasterPage> ParseMasterResponse(std::string_view packet, size_t maxAddresses)
{
    packet = packet.substr(0, kMaxPacketBytes);
    if (packet.substr(0, kOutOfBand.size()) != kOutOfBand)
        return std::nullopt;
    packet.remove_prefix(kOutOfBand.size());
    bool extended = false;
    if (packet.starts_with("getserversExtResponse")) {
        extended = true;
        packet.remove_prefix(std::strlen("getserversExtResponse"));
    } else if (packet.starts_with("getserversResponse")) {
        packet.remove_prefix(std::strlen("getserversResponse"));
    } else {
        return std::nullopt;
    }
    MasterPage page;
    page.extended = extended;
    // Whatever stands between the command and the first record (a line feed, say) is skipped.
    size_t first = packet.find_first_of(extended ? "\\/" : "\\");
    if (first == std::string_view::npos)
        return page;
    packet.remove_prefix(first);
    while (!packet.empty() && page.addresses.size() < maxAddresses) {
        char mark = packet[0];
        std::string_view rest = packet.substr(1);
        // "\EOT" then nothing or only NULs ends the list; "\EOT" followed by other bytes is an
        // address of 69.79.84.x.
        if (mark == '\\' && rest.starts_with("EOT") &&
            rest.find_first_not_of('\0', 3) == std::string_view::npos) {
            page.last = true;
            break;
        }
        size_t addressBytes = mark == '\\' ? 4 : mark == '/' && extended ? 16 : 0;
        if (addressBytes == 0 || rest.size() < addressBytes + 2)
            break;
        ServerAddress address;
        address.ipv6 = addressBytes == 16;
        std::memcpy(address.bytes.data(), rest.data(), addressBytes);
        address.port = static_cast<uint16_t>(static_cast<unsigned char>(rest[addressBytes]) << 8 |
                                             static_cast<unsigned char>(rest[addressBytes + 1]));
        packet = rest.substr(addressBytes + 2);
        bool unspecified = std::all_of(address.bytes.begin(), address.bytes.end(),
                                       [](uint8_t byte) { return byte == 0; });
        if (!unspecified && address.port != 0)
            page.addresses.push_back(address);
    }
    return page;
}

std::string MasterQuery(int protocol)
{
    return std::string(kOutOfBand) + "getservers " + std::to_string(protocol) + " full empty";
}

std::string MasterQueryIpv6(int protocol)
{
    // OpenArena's servers announce themselves under a game name of their own.
    std::string game = protocol == 71 ? "openarena" : "Quake3Arena";
    return std::string(kOutOfBand) + "getserversExt " + game + " " + std::to_string(protocol) +
           " full empty ipv6";
}

std::string InfoQuery(std::string_view challenge)
{
    return std::string(kOutOfBand) + "getinfo " + std::string(challenge);
}

std::string StatusQuery(std::string_view challenge)
{
    return std::string(kOutOfBand) + "getstatus " + std::string(challenge);
}

std::optional<InfoPairs> ParseInfoResponse(std::string_view packet)
{
    auto body = commandBody(packet, "infoResponse");
    if (!body)
        return std::nullopt;
    std::string_view text = *body;
    size_t start = text.find('\\');
    if (start == std::string_view::npos)
        return InfoPairs{};
    text.remove_prefix(start);
    return parseInfoString(text.substr(0, text.find('\n')));
}

std::optional<StatusAnswer> ParseStatusResponse(std::string_view packet)
{
    auto body = commandBody(packet, "statusResponse");
    if (!body)
        return std::nullopt;
    std::string_view text = *body;
    StatusAnswer answer;
    // The command's own line, then the info string's, then one line per player.
    if (!text.empty() && text[0] == '\n')
        text.remove_prefix(1);
    else if (size_t newline = text.find('\n');
             newline != std::string_view::npos &&
             text.substr(0, newline).find('\\') == std::string_view::npos)
        text.remove_prefix(newline + 1);
    size_t infoEnd = text.find('\n');
    answer.pairs = parseInfoString(text.substr(0, infoEnd));
    text = infoEnd == std::string_view::npos ? std::string_view{} : text.substr(infoEnd + 1);
    while (!text.empty() && answer.players.size() < kMaxPlayers) {
        size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (auto player = parsePlayerLine(line))
            answer.players.push_back(std::move(*player));
    }
    return answer;
}

std::optional<std::string_view> InfoValue(const InfoPairs& pairs, std::string_view key)
{
    for (const auto& [name, value] : pairs) {
        if (sameText(name, key))
            return std::string_view(value);
    }
    return std::nullopt;
}

ServerSummary Summarize(const InfoPairs* info, const StatusAnswer* status)
{
    constexpr int kMostPlayers = 1024;
    ServerSummary summary;
    summary.hostname = std::string(pick(info, status, {"hostname", "sv_hostname"}).value_or(""));
    summary.map = std::string(pick(info, status, {"mapname"}).value_or(""));
    summary.gameType = numberIn(pick(info, status, {"gametype", "g_gametype"}), -1, 1 << 20);
    std::string_view game = pick(info, status, {"game", "fs_game"}).value_or("");
    if (!sameText(game, "baseq3") && !sameText(game, "baseoa"))
        summary.gameName = std::string(game);
    summary.maxPlayers = numberIn(pick(info, status, {"sv_maxclients"}), 0, kMostPlayers);
    summary.needsPassword = numberIn(pick(info, status, {"g_needpass"}), 0, 1) != 0;
    summary.protocol = numberIn(pick(info, status, {"protocol"}), 0, 1 << 20);
    if (status) {
        summary.rules = status->pairs;
        summary.playerList = status->players;
        summary.players = static_cast<int>(status->players.size());
        summary.bots = static_cast<int>(
            std::count_if(status->players.begin(), status->players.end(),
                          [](const PlayerEntry& player) { return player.ping == 0; }));
    } else if (info) {
        summary.players = numberIn(InfoValue(*info, "clients"), 0, kMostPlayers);
        if (auto humans = InfoValue(*info, "g_humanplayers"))
            summary.bots = std::max(0, summary.players - numberIn(humans, 0, kMostPlayers));
    }
    return summary;
}

std::string GameTypeName(int gameType)
{
    static constexpr const char* kNames[] = {"FFA",
                                             "1v1",
                                             "SP",
                                             "TDM",
                                             "CTF",
                                             "OneFlag",
                                             "Overload",
                                             "Harvester",
                                             "Elimination",
                                             "CTF Elimination",
                                             "Last Man Standing",
                                             "Double Domination",
                                             "Domination"};
    if (gameType >= 0 && gameType < static_cast<int>(std::size(kNames)))
        return kNames[gameType];
    return gameType < 0 ? std::string() : std::to_string(gameType);
}

std::optional<HostPort> SplitHostPort(std::string_view text, uint16_t defaultPort)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return std::nullopt;
    text = text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
    HostPort result;
    std::string_view portText;
    if (text[0] == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        result.host = std::string(text.substr(1, close - 1));
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':')
                return std::nullopt;
            portText = rest.substr(1);
            if (portText.empty())
                return std::nullopt;
        }
    } else if (size_t colon = text.find(':'); colon != std::string_view::npos &&
                                              text.find(':', colon + 1) == std::string_view::npos) {
        result.host = std::string(text.substr(0, colon));
        portText = text.substr(colon + 1);
        if (portText.empty())
            return std::nullopt;
    } else {
        result.host = std::string(text); // a name, an IPv4 address or a bare IPv6 address
    }
    if (result.host.empty())
        return std::nullopt;
    result.port = defaultPort;
    if (!portText.empty()) {
        unsigned port = 0;
        auto [end, error] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (error != std::errc() || end != portText.data() + portText.size() || port == 0 ||
            port > 65535)
            return std::nullopt;
        result.port = static_cast<uint16_t>(port);
    }
    return result;
}

} // namespace servers
