#pragma once

#include <set>
#include <string>

// The least work a round of the server browser needs, as the yardstick of the benchmark: one
// UDP socket asks the master for its list, reads the pages up to "\EOT", then sends the
// questions the browser sends (getinfo and getstatus) to every listed server at once and only
// counts the answers, without reading them.
struct BareRound {
    double seconds = 0;
    size_t listed = 0;
    std::set<std::string> answered; // "127.0.0.1:<port>": both questions answered
    size_t datagramsSent = 0;
};

// Gives up waiting `timeoutMs` after the last datagram that came in (a lost answer).
BareRound RunBareRound(int masterPort, int protocol, int timeoutMs);
