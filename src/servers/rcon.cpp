#include "servers/rcon.h"

#include "platform/ascii.h"
#include "servers/colour_text.h"

#include <algorithm>
#include <charconv>

namespace servers {

namespace {

constexpr std::string_view kOutOfBand = "\xff\xff\xff\xff";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::optional<int> number(std::string_view text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The first word of a text and the rest after the blanks that follow it.
std::string_view firstWord(std::string_view& text)
{
    text = trimmed(text);
    size_t end = 0;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    std::string_view word = text.substr(0, end);
    text = trimmed(text.substr(end));
    return word;
}

// The last word of a text, and the text before it.
std::string_view lastWord(std::string_view& text)
{
    text = trimmed(text);
    size_t start = text.size();
    while (start > 0 && !isBlank(text[start - 1]))
        --start;
    std::string_view word = text.substr(start);
    text = trimmed(text.substr(0, start));
    return word;
}

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// A name as the table shows it: the colour reset the engine writes after it and its padding
// removed.
std::string nameOf(std::string_view text)
{
    text = trimmed(text);
    while (text.size() >= 2 && text.substr(text.size() - 2) == "^7") {
        text.remove_suffix(2);
        text = trimmed(text);
    }
    return std::string(text.substr(0, kMaxNameBytes));
}

// One row: number, score, ping or state from the left; the right-hand columns of the layout
// from the right; the name is what lies between.
std::optional<RconPlayer> parseRow(std::string_view line, bool oldLayout)
{
    RconPlayer player;
    std::string_view rest = line;
    auto numberField = firstWord(rest);
    auto scoreField = firstWord(rest);
    auto pingField = firstWord(rest);
    std::optional<int> num = number(numberField), score = number(scoreField);
    if (!num || !score || *num < 0)
        return std::nullopt;
    player.number = *num;
    player.score = *score;
    if (pingField == "CNCT") {
        player.state = RconPlayer::State::Connecting;
    } else if (pingField == "ZMBI") {
        player.state = RconPlayer::State::Zombie;
    } else if (std::optional<int> ping = number(pingField)) {
        player.ping = *ping;
    } else {
        return std::nullopt;
    }
    std::optional<int> rate = number(lastWord(rest));
    if (!rate)
        return std::nullopt;
    player.rate = *rate;
    if (oldLayout) {
        std::optional<int> qport = number(lastWord(rest));
        if (!qport)
            return std::nullopt;
        player.qport = *qport;
    }
    player.address = StripColours(lastWord(rest));
    if (player.address.empty())
        return std::nullopt;
    if (oldLayout) {
        std::optional<int> lastMessage = number(lastWord(rest));
        if (!lastMessage)
            return std::nullopt;
        player.lastMessage = *lastMessage;
    }
    player.name = nameOf(rest);
    return player;
}

} // namespace

std::string RconPacket(std::string_view password, std::string_view command)
{
    std::string packet(kOutOfBand);
    packet += "rcon ";
    packet += password;
    packet += ' ';
    packet += command;
    return packet;
}

std::optional<std::string> ParseRconPrint(std::string_view packet)
{
    packet = packet.substr(0, kMaxPacketBytes);
    constexpr std::string_view kPrint = "print\n";
    if (!packet.starts_with(kOutOfBand) || !packet.substr(kOutOfBand.size()).starts_with(kPrint))
        return std::nullopt;
    std::string_view text = packet.substr(kOutOfBand.size() + kPrint.size());
    return std::string(text.substr(0, text.find('\0')));
}

RconRefusal RefusalOf(std::string_view answer)
{
    answer = trimmed(answer);
    if (answer.starts_with("Bad rconpassword."))
        return RconRefusal::BadPassword;
    if (answer.starts_with("No rconpassword set on the server."))
        return RconRefusal::NoPasswordSet;
    return RconRefusal::None;
}

bool FitsRconPassword(std::string_view password)
{
    if (password.empty())
        return false;
    return std::none_of(password.begin(), password.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || c == ' ' || c == '"' || c == ';';
    });
}

bool HoldsRconPassword(std::string_view commandLine)
{
    std::string lower = platform::lowerCopy(commandLine);
    return lower.find("rcon") != std::string::npos;
}

std::optional<RconStatus> ParseRconStatus(std::string_view answer)
{
    answer = answer.substr(0, kMaxRconAnswerBytes);
    RconStatus status;
    bool sawMap = false, sawHeader = false, oldLayout = true;
    for (std::string_view line : lines(answer)) {
        std::string_view text = trimmed(line);
        if (!sawMap) {
            if (text.starts_with("map:")) {
                status.map = std::string(trimmed(text.substr(4)).substr(0, kMaxValueBytes));
                sawMap = true;
            }
            continue;
        }
        if (!sawHeader) {
            std::string_view rest = text;
            std::string_view first = firstWord(rest);
            if (first == "num" || first == "cl") {
                sawHeader = true;
                oldLayout = text.find("lastmsg") != std::string_view::npos;
            }
            continue;
        }
        if (text.empty() || text.starts_with("--"))
            continue;
        if (status.players.size() >= kMaxRconPlayers)
            break;
        if (std::optional<RconPlayer> player = parseRow(line, oldLayout))
            status.players.push_back(std::move(*player));
    }
    if (!sawMap)
        return std::nullopt;
    return status;
}

const std::vector<std::string>& ConsoleCommands()
{
    static const std::vector<std::string> commands{
        "status", "map",       "map_restart", "kick",       "clientkick", "say",
        "addbot", "fraglimit", "timelimit",   "g_gametype", "serverinfo"};
    return commands;
}

std::vector<std::string> CompleteCommand(std::string_view typed)
{
    std::vector<std::string> found;
    for (const std::string& command : ConsoleCommands())
        if (command.size() >= typed.size() &&
            platform::equalsNoCase(std::string_view(command).substr(0, typed.size()), typed))
            found.push_back(command);
    return found;
}

bool IsLocalNetworkAddress(const ServerAddress& address)
{
    const auto& b = address.bytes;
    if (!address.ipv6)
        return b[0] == 127 || b[0] == 10 || (b[0] == 172 && (b[1] & 0xF0) == 16) ||
               (b[0] == 192 && b[1] == 168) || (b[0] == 169 && b[1] == 254);
    bool loopback =
        std::all_of(b.begin(), b.begin() + 15, [](uint8_t x) { return x == 0; }) && b[15] == 1;
    bool linkLocal = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;
    bool uniqueLocal = (b[0] & 0xFE) == 0xFC;
    bool mappedIpv4 = std::all_of(b.begin(), b.begin() + 10, [](uint8_t x) { return x == 0; }) &&
                      b[10] == 0xFF && b[11] == 0xFF;
    if (mappedIpv4) {
        ServerAddress ipv4;
        std::copy(b.begin() + 12, b.end(), ipv4.bytes.begin());
        return IsLocalNetworkAddress(ipv4);
    }
    return loopback || linkLocal || uniqueLocal;
}

} // namespace servers
