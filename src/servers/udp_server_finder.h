#pragma once

#include "servers/server_finder.h"

#include <memory>

// The finder over UDP (Qt Network): one IPv4 socket and, where the system has IPv6, one IPv6
// socket, on the caller's event loop. Host names are resolved without blocking.
std::unique_ptr<servers::ServerFinder> MakeUdpServerFinder(const servers::QuerySettings& = {});

namespace servers {
using ::MakeUdpServerFinder;
}
