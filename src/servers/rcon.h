#pragma once

// The remote console ("rcon") of Quake III-engine servers (ioquake3, OpenArena): the command
// packet, its answers and the `status` table they carry, and what the console's command line
// offers. No Qt: the transport is in rcon_client.h.

#include "servers/server_packets.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace servers {

// Bounds on one command's answer, which may come in many packets.
inline constexpr size_t kMaxRconAnswerBytes = 256 * 1024;
inline constexpr size_t kMaxRconAnswerPackets = 256;
// The engine reads a command packet into a buffer of 1024 bytes; a longer one would be cut.
inline constexpr size_t kMaxRconPacketBytes = 1000;
// Lines of a status answer taken as players; the rest are left out.
inline constexpr size_t kMaxRconPlayers = kMaxPlayers;

// "\xff\xff\xff\xffrcon <password> <command>". The engine takes the password up to the first
// blank and runs the rest as one command line.
std::string RconPacket(std::string_view password, std::string_view command);

// The text of a "print\n<text>" answer, up to its first NUL; nothing for any other packet.
std::optional<std::string> ParseRconPrint(std::string_view packet);

// What an answer says about the password: the server refused it, or has none set.
enum class RconRefusal { None, BadPassword, NoPasswordSet };
RconRefusal RefusalOf(std::string_view answer);

// Whether a password can be sent and set in the server script: not empty, and holding no blank,
// double quote, semicolon, line break or control character, which would end it early or start
// another command.
bool FitsRconPassword(std::string_view password);

// Whether a command line names or sets the remote console's password, so that it is never kept
// in the command history.
bool HoldsRconPassword(std::string_view commandLine);

// One row of the `status` table.
struct RconPlayer {
    enum class State { Active, Connecting, Zombie };
    int number = 0;
    int score = 0;
    int ping = 0; // 0 for a connecting or zombie client
    State state = State::Active;
    std::string name; // colour codes included
    int lastMessage = -1;
    std::string address; // "bot" for a bot, else "ip:port"
    int qport = -1;
    int rate = 0;
    bool operator==(const RconPlayer&) const = default;
    bool isBot() const { return address == "bot"; }
};

struct RconStatus {
    std::string map;
    std::vector<RconPlayer> players;
};

// The answer to `status`, in the engine's older layout (num score ping name lastmsg address
// qport rate) or its newer one (cl score ping name address rate). Nothing when the text is not
// such an answer. Names may hold blanks and colour codes: the columns are read from both ends.
std::optional<RconStatus> ParseRconStatus(std::string_view answer);

// The commands the command line completes, in the order offered.
const std::vector<std::string>& ConsoleCommands();
// The commands that begin with what was typed, without regard to case.
std::vector<std::string> CompleteCommand(std::string_view typed);

// Whether an address is of this computer or of a local network (loopback, private, link-local),
// where a password sent in clear stays among the player's own machines.
bool IsLocalNetworkAddress(const ServerAddress& address);

} // namespace servers
