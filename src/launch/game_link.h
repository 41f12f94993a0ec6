#pragma once

#include <optional>
#include <string>
#include <string_view>

// Links that web pages use to send a player to a server:
//   quake3://connect/<host>[:<port>][?password=<password>]
// and the same with openarena://. The host is a name, an IPv4 address or an IPv6 address in
// brackets ("[::1]:27960"); the port is 1-65535. One '/' may end the address. Nothing is
// decoded: a percent escape, a blank, a quote, ';' or '+' is refused, so what reaches the
// game's "+connect" is exactly the characters the link shows.
struct GameLink {
    std::string scheme;   // "quake3" or "openarena", in lower case
    std::string address;  // "host" or "host:port", as the game's connect takes it
    std::string password; // empty when the link carries none
};

struct GameLinkResult {
    std::optional<GameLink> link;
    std::string error; // why the link was refused, when it was
};

// Whether the text is meant as such a link (its scheme is one of the two, in any case), so
// that it is read as a link and never as a file or a switch.
bool LooksLikeGameLink(std::string_view text);

GameLinkResult ParseGameLink(std::string_view text);
