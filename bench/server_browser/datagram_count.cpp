#include "datagram_count.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <string_view>
#include <sys/socket.h>
#include <unordered_map>

namespace {

struct Counts {
    bool on = false;
    std::unordered_map<uint16_t, int> open; // port -> questions not answered yet
    size_t inFlight = 0;                    // ports with an open question
    size_t peak = 0;
    size_t sent = 0;
    size_t read = 0;
};

// Only the thread that started the count, so the event loop's own datagrams are the ones seen.
thread_local Counts t_counts;

constexpr std::string_view kOutOfBand = "\xff\xff\xff\xff";

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

uint16_t portOf(const void* address, socklen_t length)
{
    if (address == nullptr || length < socklen_t(sizeof(sa_family_t)))
        return 0;
    const auto* any = static_cast<const sockaddr*>(address);
    if (any->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in)))
        return ntohs(static_cast<const sockaddr_in*>(address)->sin_port);
    if (any->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6)))
        return ntohs(static_cast<const sockaddr_in6*>(address)->sin6_port);
    return 0;
}

void sawSent(std::string_view packet, uint16_t port)
{
    Counts& counts = t_counts;
    if (!counts.on || port == 0 || !startsWith(packet, kOutOfBand))
        return;
    packet.remove_prefix(4);
    if (!startsWith(packet, "getinfo") && !startsWith(packet, "getstatus"))
        return;
    ++counts.sent;
    if (counts.open[port]++ == 0 && ++counts.inFlight > counts.peak)
        counts.peak = counts.inFlight;
}

void sawRead(std::string_view packet, uint16_t port)
{
    Counts& counts = t_counts;
    if (!counts.on || port == 0 || !startsWith(packet, kOutOfBand))
        return;
    packet.remove_prefix(4);
    if (!startsWith(packet, "infoResponse") && !startsWith(packet, "statusResponse"))
        return;
    ++counts.read;
    auto open = counts.open.find(port);
    if (open != counts.open.end() && open->second > 0 && --open->second == 0)
        --counts.inFlight;
}

std::string_view firstPiece(const msghdr* message, size_t bytes)
{
    if (message == nullptr || message->msg_iovlen == 0 || message->msg_iov == nullptr)
        return {};
    const iovec& piece = message->msg_iov[0];
    return {static_cast<const char*>(piece.iov_base), std::min(piece.iov_len, bytes)};
}

template <class Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

namespace datagram_count {

void Start()
{
    t_counts = Counts{};
    t_counts.on = true;
}
void Stop()
{
    t_counts.on = false;
}
size_t PeakServersInFlight()
{
    return t_counts.peak;
}
size_t QuestionsSent()
{
    return t_counts.sent;
}
size_t AnswersRead()
{
    return t_counts.read;
}

} // namespace datagram_count

// The C library's own functions, passed on to; defined here, they are the ones Qt's network
// library calls too.
extern "C" {

ssize_t sendmsg(int fd, const msghdr* message, int flags)
{
    static auto real = next<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
    ssize_t sent = real(fd, message, flags);
    if (sent >= 0 && message != nullptr)
        sawSent(firstPiece(message, size_t(sent)), portOf(message->msg_name, message->msg_namelen));
    return sent;
}

ssize_t sendto(int fd, const void* data, size_t size, int flags, const sockaddr* to,
               socklen_t length)
{
    static auto real =
        next<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
    ssize_t sent = real(fd, data, size, flags, to, length);
    if (sent >= 0)
        sawSent({static_cast<const char*>(data), size_t(sent)}, portOf(to, length));
    return sent;
}

ssize_t recvmsg(int fd, msghdr* message, int flags)
{
    static auto real = next<ssize_t (*)(int, msghdr*, int)>("recvmsg");
    ssize_t got = real(fd, message, flags);
    if (got >= 0 && message != nullptr && (flags & MSG_PEEK) == 0)
        sawRead(firstPiece(message, size_t(got)), portOf(message->msg_name, message->msg_namelen));
    return got;
}

ssize_t recvfrom(int fd, void* data, size_t size, int flags, sockaddr* from, socklen_t* length)
{
    static auto real =
        next<ssize_t (*)(int, void*, size_t, int, sockaddr*, socklen_t*)>("recvfrom");
    ssize_t got = real(fd, data, size, flags, from, length);
    if (got >= 0 && (flags & MSG_PEEK) == 0)
        sawRead({static_cast<const char*>(data), std::min(size, size_t(got))},
                portOf(from, length ? *length : 0));
    return got;
}

} // extern "C"
