#pragma once

// UDP for the server finder and the remote console on the system's own sockets, watched by the
// event loop. The toolkit's network library would be loaded (with Kerberos, proxy and resolver
// libraries behind it) at every start of the launcher, for a feature most starts never use.

#include "servers/server_packets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QSocketNotifier;

namespace servers {

class UdpSocket {
public:
    // A socket of one family (IPv6 only, or IPv4), bound to every address on a port the system
    // picks; nothing when it cannot be made, with the reason in `error`.
    static std::unique_ptr<UdpSocket> open(bool ipv6, std::string* error = nullptr);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // `ready` runs from the event loop whenever a datagram waits, until the socket or `context`
    // goes.
    void onReadable(QObject* context, std::function<void()> ready);
    // Whether a datagram waits to be read.
    bool hasPending() const;
    // The next waiting datagram into `buffer` (cut to its size) and who sent it: its size, or -1
    // when none waits.
    long receive(char* buffer, size_t size, ServerAddress& from);
    bool send(const ServerAddress& to, std::string_view data);
    // The port the system gave it.
    uint16_t localPort() const;
    // Asks for a receive buffer of `bytes`; what the system then reports (Linux counts twice
    // what it holds for data), or 0 when it says nothing.
    int requestReceiveBuffer(int bytes);

private:
    UdpSocket(int fd, bool ipv6);

    int m_fd;
    bool m_ipv6;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// A literal address ("1.2.3.4", "2001:db8::1") with the port; nothing for a host name.
std::optional<ServerAddress> AddressLiteral(const std::string& host, uint16_t port);

// A host name looked up on a thread of its own. `done` gets every address found, in the
// system's order (none when the lookup failed), from the event loop of the thread that asked,
// unless the lookup was cancelled or `context` went first. The returned id cancels it.
int LookUpHost(const std::string& host, uint16_t port, QObject* context,
               std::function<void(std::vector<ServerAddress>)> done);
void CancelLookup(int id);

} // namespace servers
