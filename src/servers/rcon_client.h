#pragma once

// The remote console over UDP (Qt Network), on the caller's event loop. Commands wait in a
// queue and go one at a time, in order, spaced so that the engine's rate limit (it drops an
// rcon that comes too soon after the last from the same address) never costs one: a command
// that got no answer is sent again, and after its last try it is reported unanswered. An
// answer is every "print" packet from the server's address and port until a short quiet time
// after the last; packets from anywhere else are ignored.

#include "servers/rcon.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace servers {

struct RconTimings {
    int spacingMs = 600;        // from one command packet to the next
    int quietMs = 250;          // after an answer's last packet, before it counts as whole
    int answerTimeoutMs = 3000; // for the first packet of an answer, per try
    int retries = 2;            // tries after the first
};

class RconClient {
public:
    struct Reply {
        uint64_t id = 0;
        std::string command;
        std::string text; // the answer, every packet's text in order
        bool background = false;
    };
    struct Events {
        std::function<void(const Reply&)> answered;
        // The password was refused (or the server has none): the command waits, first in the
        // queue, until setPassword gives another.
        std::function<void(const Reply&, RconRefusal)> refused;
        // No answer after every try; the queue goes on with the next command.
        std::function<void(const Reply&)> unanswered;
        // The server's address is known (resolved) or could not be found (empty text).
        std::function<void(const ServerAddress*, const std::string& problem)> resolved;
    };

    explicit RconClient(const RconTimings& timings = {});
    ~RconClient();
    RconClient(const RconClient&) = delete;
    RconClient& operator=(const RconClient&) = delete;

    void setEvents(Events events);
    // "host", "host:port", "[v6]:port"; port 27960 when absent. Resolved without blocking.
    void setServer(const std::string& address);
    // Sets the password and sends a command held by a refusal again.
    void setPassword(const std::string& password);
    // Queues a command; its id comes back in the events. A background command (the player
    // table's status) is not queued while another background command waits.
    uint64_t send(const std::string& command, bool background = false);
    // Drops every command not yet answered.
    void clear();
    size_t pending() const;
    bool heldByRefusal() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace servers
