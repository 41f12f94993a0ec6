#pragma once

// A server's address between Qt Network's form and the protocol layer's, for the UDP transports
// (the finder and the remote console).

#include "servers/server_packets.h"

#include <QHostAddress>

#include <cstring>

namespace servers {

inline ServerAddress AddressOf(const QHostAddress& host, quint16 port)
{
    ServerAddress address;
    address.port = port;
    bool isIpv4 = false;
    quint32 ipv4 = host.toIPv4Address(&isIpv4);
    if (isIpv4) {
        address.bytes[0] = static_cast<uint8_t>(ipv4 >> 24);
        address.bytes[1] = static_cast<uint8_t>(ipv4 >> 16);
        address.bytes[2] = static_cast<uint8_t>(ipv4 >> 8);
        address.bytes[3] = static_cast<uint8_t>(ipv4);
    } else {
        address.ipv6 = true;
        Q_IPV6ADDR ipv6 = host.toIPv6Address();
        std::memcpy(address.bytes.data(), ipv6.c, 16);
    }
    return address;
}

inline QHostAddress HostOf(const ServerAddress& address)
{
    if (!address.ipv6)
        return QHostAddress(quint32(address.bytes[0]) << 24 | quint32(address.bytes[1]) << 16 |
                            quint32(address.bytes[2]) << 8 | quint32(address.bytes[3]));
    return QHostAddress(address.bytes.data());
}

} // namespace servers
