#pragma once

// The out-of-band packets of the master and status protocols of Quake III-engine games
// (ioquake3, OpenArena): the queries sent and the parsers of their answers. Answers come from the
// network, so every parser bounds what it reads and keeps what it cannot make sense of out.

#include "servers/server_finder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace servers {

// Bounds on what one answer may add.
inline constexpr size_t kMaxListedPerMaster = 10000; // addresses taken from one master per round
inline constexpr size_t kMaxPacketBytes = 65536;     // of a packet, the part read
inline constexpr size_t kMaxInfoPairs = 256;         // key/value pairs of an info string
inline constexpr size_t kMaxPlayers = 256;           // player lines of a status answer
inline constexpr size_t kMaxKeyBytes = 64;           // longer keys and values are cut
inline constexpr size_t kMaxValueBytes = 1024;
inline constexpr size_t kMaxNameBytes = 256; // of a player's name

inline constexpr uint16_t kDefaultMasterPort = 27950;
inline constexpr uint16_t kDefaultServerPort = 27960;

struct ServerAddress {
    bool ipv6 = false;
    std::array<uint8_t, 16> bytes{}; // an IPv4 address in the first four
    uint16_t port = 0;
    bool operator==(const ServerAddress&) const = default;
};

// "1.2.3.4:27960" or "[2001:db8::1]:27960".
std::string AddressText(const ServerAddress& address);

// One getserversResponse or getserversExtResponse packet.
struct MasterPage {
    std::vector<ServerAddress> addresses; // in packet order, without 0.0.0.0 or port 0
    bool last = false;                    // the list's end marker ("\EOT") was seen
    bool extended = false;                // a getserversExtResponse
};
// Nothing when the packet is not a master's answer. At most `maxAddresses` are taken; the rest
// of the packet is ignored. A truncated record ends the page.
std::optional<MasterPage> ParseMasterResponse(std::string_view packet,
                                              size_t maxAddresses = kMaxListedPerMaster);

// "getservers 68 full empty": the IPv4 list of servers of `protocol`, full and empty ones too.
std::string MasterQuery(int protocol);
// "getserversExt Quake3Arena 68 full empty ipv6": the IPv6 servers, from a master that offers it.
std::string MasterQueryIpv6(int protocol);
std::string InfoQuery(std::string_view challenge);
std::string StatusQuery(std::string_view challenge);

// What an infoResponse or statusResponse holds.
struct StatusAnswer {
    InfoPairs pairs; // the info string, in order
    std::vector<PlayerEntry> players;
};
// Nothing when the packet is not an infoResponse (or statusResponse). Text after the first NUL
// is not read, as the engine reads packets as strings.
std::optional<InfoPairs> ParseInfoResponse(std::string_view packet);
std::optional<StatusAnswer> ParseStatusResponse(std::string_view packet);

// The value of the first pair whose key equals `key` without regard to case; nothing when absent.
std::optional<std::string_view> InfoValue(const InfoPairs& pairs, std::string_view key);

// The summary of a server from its answers; either may be missing (null).
ServerSummary Summarize(const InfoPairs* info, const StatusAnswer* status);

// The short name of a game type for the table: "FFA", "1v1", ...; the number when unknown.
std::string GameTypeName(int gameType);

// "host", "host:port", "[v6]:port", "[v6]" or a bare IPv6 address; nothing when the host is
// empty or the port is not a number from 1 to 65535.
struct HostPort {
    std::string host;
    uint16_t port = 0;
};
std::optional<HostPort> SplitHostPort(std::string_view text, uint16_t defaultPort);

} // namespace servers
