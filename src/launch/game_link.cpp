#include "launch/game_link.h"

#include "platform/ascii.h"

#include <charconv>

namespace {

constexpr std::string_view kSchemes[] = {"quake3", "openarena"};

// The link's scheme in lower case, empty when it is not one of ours.
std::string schemeOf(std::string_view text)
{
    for (std::string_view scheme : kSchemes) {
        std::string prefix = std::string(scheme) + "://";
        if (text.size() >= prefix.size() &&
            platform::equalsNoCase(text.substr(0, prefix.size()), prefix))
            return std::string(scheme);
    }
    return {};
}

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A host name or an IPv4 address: labels of letters, digits and '-', joined by single dots.
bool isHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.back() == '.' ||
        host.front() == '-')
        return false;
    for (size_t i = 0; i < host.size(); ++i) {
        char c = host[i];
        if (c == '.' && host[i - 1] == '.')
            return false;
        if (!isLetterOrDigit(c) && c != '-' && c != '.')
            return false;
    }
    return true;
}

// The inside of "[...]": hex digits, ':' and the dots of an IPv4 tail, at least two colons.
bool isIpv6(std::string_view inside)
{
    size_t colons = 0;
    for (char c : inside) {
        if (c == ':')
            ++colons;
        else if (!isHexDigit(c) && c != '.')
            return false;
    }
    return colons >= 2 && inside.size() <= 45;
}

bool isPort(std::string_view text)
{
    if (text.empty() || text.size() > 5 || text.front() == '0')
        return false;
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return error == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535;
}

// The characters a password may hold: nothing the console reads as a separator, a quote, an
// escape or the start of a command.
bool isPassword(std::string_view password)
{
    if (password.empty() || password.size() > 64)
        return false;
    for (char c : password)
        if (!isLetterOrDigit(c) &&
            std::string_view("-_.~!@#*()=,").find(c) == std::string_view::npos)
            return false;
    return true;
}

GameLinkResult refused(std::string why)
{
    return {std::nullopt, std::move(why)};
}

} // namespace

bool LooksLikeGameLink(std::string_view text)
{
    return !schemeOf(text).empty();
}

GameLinkResult ParseGameLink(std::string_view text)
{
    std::string scheme = schemeOf(text);
    if (scheme.empty())
        return refused("It is not a quake3:// or openarena:// link.");
    std::string_view rest = text.substr(scheme.size() + 3);
    constexpr std::string_view kConnect = "connect/";
    if (rest.size() < kConnect.size() ||
        !platform::equalsNoCase(rest.substr(0, kConnect.size()), kConnect))
        return refused("The link does not ask to connect: it must read " + scheme +
                       "://connect/<host>[:<port>].");
    rest.remove_prefix(kConnect.size());

    GameLink link;
    link.scheme = scheme;
    std::string_view query;
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    if (rest.empty())
        return refused("The link names no server.");

    std::string_view host = rest;
    std::string_view port;
    bool bracketed = false;
    if (rest.front() == '[') {
        size_t closing = rest.find(']');
        if (closing == std::string_view::npos)
            return refused("The link's IPv6 address has no closing ']'.");
        host = rest.substr(1, closing - 1);
        std::string_view after = rest.substr(closing + 1);
        if (!after.empty() && after.front() != ':')
            return refused("Only a port may follow the link's IPv6 address.");
        if (!after.empty())
            port = after.substr(1);
        bracketed = true;
        if (!isIpv6(host))
            return refused("The link's address in brackets is not an IPv6 address.");
    } else {
        if (size_t colon = rest.find(':'); colon != std::string_view::npos) {
            host = rest.substr(0, colon);
            port = rest.substr(colon + 1);
        }
        if (!isHostName(host))
            return refused("The link's server is not a host name or address: only letters, "
                           "digits, '.' and '-' may name one (an IPv6 address goes in [ ]).");
    }
    if ((!port.empty() || rest.back() == ':') && !isPort(port))
        return refused("The link's port is not a number from 1 to 65535.");
    link.address = bracketed ? "[" + std::string(host) + "]" : std::string(host);
    if (!port.empty())
        link.address += ":" + std::string(port);

    if (!query.empty()) {
        constexpr std::string_view kPassword = "password=";
        if (query.size() < kPassword.size() ||
            !platform::equalsNoCase(query.substr(0, kPassword.size()), kPassword))
            return refused("The link carries something other than a password after '?'.");
        link.password = std::string(query.substr(kPassword.size()));
        if (!isPassword(link.password))
            return refused("The link's password may hold only letters, digits and - _ . ~ ! @ "
                           "# * ( ) = , (up to 64 of them).");
    }
    return {std::move(link), {}};
}
