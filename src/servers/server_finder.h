#pragma once

// What the server browser and the address book ask of the network: the servers a game's masters
// list, and what each server says about itself. The UDP transport implements it
// (servers/udp_server_finder.h); the dialogs see only this.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace servers {

using InfoPairs = std::vector<std::pair<std::string, std::string>>;

struct PlayerEntry {
    int score = 0;
    int ping = 0;
    std::string name; // as the server sent it, colour codes included
};

// What a server said about itself, from its infoResponse and statusResponse.
struct ServerSummary {
    std::string hostname;       // sv_hostname / hostname, colour codes included
    std::string map;            // mapname
    int gameType = -1;          // g_gametype / gametype as a number, -1 unknown
    std::string gameName;       // the mod ("game" / "fs_game"), empty for the base game
    int players = 0;            // humans and bots
    int bots = 0;               // players with ping 0 in the status answer
    int maxPlayers = 0;         // sv_maxclients
    bool needsPassword = false; // g_needpass
    int protocol = 0;
    InfoPairs rules; // the status answer's info string, in order
    std::vector<PlayerEntry> playerList;
};

struct ServerRecord {
    enum class State { Waiting, Answered, NoAnswer, Unresolved };
    std::string
        address; // "1.2.3.4:27960" or "[2001:db8::1]:27960": what Join puts into the Hostname box
    std::string requestedAs; // as the player or the master gave it (an address book's host name)
    State state = State::Waiting;
    int pingMs = -1; // round trip of the first answer, -1 until answered
    ServerSummary summary;
};

struct QuerySettings {
    int maxInFlight = 100;      // servers asked at once
    int serverTimeoutMs = 1500; // per try
    int retries = 1;            // tries after the first
    int masterTimeoutMs =
        3000; // quiet time after a master's last page before its list counts as done
};

// Finds servers and asks them for their status. One object per dialog; every call returns at
// once, results arrive through the events on the caller's event loop.
class ServerFinder {
public:
    struct Events {
        std::function<void(size_t index)> changed; // a record added or updated
        std::function<void(size_t done, size_t total)> progress;
        std::function<void(const std::string& master, const std::string& text)> problem;
        std::function<void()> finished; // every query answered or given up
    };
    virtual ~ServerFinder() = default;
    virtual void setEvents(Events events) = 0;
    // Asks each master ("host" or "host:port", port 27950 when absent) for the servers of
    // `protocol` (68 Quake3/ioquake3, 71 OpenArena), then every server listed, each once.
    // Starts over when called again; the records of the last round are dropped.
    virtual void findServers(const std::vector<std::string>& masters, int protocol) = 0;
    // Asks the given servers ("host", "host:port", port 27960 when absent) directly.
    virtual void queryServers(const std::vector<std::string>& addresses) = 0;
    virtual void cancel() = 0;
    virtual bool running() const = 0;
    virtual const std::vector<ServerRecord>& servers() const = 0;
};

} // namespace servers

// In the UDP target (kroveth_servers_net), src/servers/udp_server_finder.h:
//   std::unique_ptr<servers::ServerFinder> MakeUdpServerFinder(const servers::QuerySettings& = {});
