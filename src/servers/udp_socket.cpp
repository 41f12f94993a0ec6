#include "servers/udp_socket.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace servers {

namespace {

ServerAddress addressOf(const sockaddr_storage& from)
{
    ServerAddress address;
    if (from.ss_family == AF_INET6) {
        const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(from);
        address.ipv6 = true;
        std::memcpy(address.bytes.data(), &ipv6.sin6_addr, 16);
        address.port = ntohs(ipv6.sin6_port);
    } else if (from.ss_family == AF_INET) {
        const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(from);
        std::memcpy(address.bytes.data(), &ipv4.sin_addr, 4);
        address.port = ntohs(ipv4.sin_port);
    }
    return address;
}

socklen_t socketAddressOf(const ServerAddress& address, sockaddr_storage& to)
{
    std::memset(&to, 0, sizeof to);
    if (address.ipv6) {
        auto& ipv6 = reinterpret_cast<sockaddr_in6&>(to);
        ipv6.sin6_family = AF_INET6;
        std::memcpy(&ipv6.sin6_addr, address.bytes.data(), 16);
        ipv6.sin6_port = htons(address.port);
        return sizeof ipv6;
    }
    auto& ipv4 = reinterpret_cast<sockaddr_in&>(to);
    ipv4.sin_family = AF_INET;
    std::memcpy(&ipv4.sin_addr, address.bytes.data(), 4);
    ipv4.sin_port = htons(address.port);
    return sizeof ipv4;
}

} // namespace

UdpSocket::UdpSocket(int fd, bool ipv6) : m_fd(fd), m_ipv6(ipv6) {}

UdpSocket::~UdpSocket()
{
    m_notifier.reset(); // before the descriptor it watches goes
    ::close(m_fd);
}

std::unique_ptr<UdpSocket> UdpSocket::open(bool ipv6, std::string* error)
{
    const int family = ipv6 ? AF_INET6 : AF_INET;
    int fd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    auto fail = [&](int opened) {
        if (error)
            *error = std::strerror(errno);
        if (opened >= 0)
            ::close(opened);
        return nullptr;
    };
    if (fd < 0)
        return fail(fd);
    sockaddr_storage any{};
    socklen_t length;
    if (ipv6) {
        int only = 1;
        if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) != 0)
            return fail(fd);
        auto& address = reinterpret_cast<sockaddr_in6&>(any);
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        length = sizeof address;
    } else {
        auto& address = reinterpret_cast<sockaddr_in&>(any);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        length = sizeof address;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), length) != 0)
        return fail(fd);
    return std::unique_ptr<UdpSocket>(new UdpSocket(fd, ipv6));
}

void UdpSocket::onReadable(QObject* context, std::function<void()> ready)
{
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, context,
                     [ready = std::move(ready)] { ready(); });
}

bool UdpSocket::hasPending() const
{
    char byte;
    return ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
}

long UdpSocket::receive(char* buffer, size_t size, ServerAddress& from)
{
    for (;;) {
        sockaddr_storage sender{};
        socklen_t length = sizeof sender;
        ssize_t got = ::recvfrom(m_fd, buffer, size, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&sender), &length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        from = addressOf(sender);
        return long(got);
    }
}

bool UdpSocket::send(const ServerAddress& to, std::string_view data)
{
    if (to.ipv6 != m_ipv6)
        return false;
    sockaddr_storage address;
    socklen_t length = socketAddressOf(to, address);
    ssize_t sent;
    do
        sent = ::sendto(m_fd, data.data(), data.size(), MSG_DONTWAIT,
                        reinterpret_cast<const sockaddr*>(&address), length);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(data.size());
}

uint16_t UdpSocket::localPort() const
{
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return 0;
    return addressOf(bound).port;
}

int UdpSocket::requestReceiveBuffer(int bytes)
{
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0)
        return 0;
    return granted;
}

std::optional<ServerAddress> AddressLiteral(const std::string& host, uint16_t port)
{
    ServerAddress address;
    address.port = port;
    if (::inet_pton(AF_INET, host.c_str(), address.bytes.data()) == 1)
        return address;
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    if (::inet_pton(AF_INET6, bare.c_str(), address.bytes.data()) == 1) {
        address.ipv6 = true;
        return address;
    }
    return std::nullopt;
}

namespace {

struct Lookup {
    QPointer<QObject> context; // looked at on the asking thread only
    std::function<void(std::vector<ServerAddress>)> done;
};

// The lookups still to answer, by id; on the asking thread only. A cancelled one is dropped.
std::unordered_map<int, std::shared_ptr<Lookup>>& lookups()
{
    static std::unordered_map<int, std::shared_ptr<Lookup>> kept;
    return kept;
}

// Where the lookups' threads hand their answers in: an object of the asking thread that lives
// as long as the process, so a late answer never reaches an object that is gone.
QObject* answerDesk()
{
    static QObject* desk = new QObject;
    return desk;
}

std::vector<ServerAddress> resolveNow(const std::string& host, uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    std::vector<ServerAddress> addresses;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
            continue;
        sockaddr_storage storage{};
        std::memcpy(&storage, entry->ai_addr, std::min<size_t>(entry->ai_addrlen, sizeof storage));
        ServerAddress address = addressOf(storage);
        address.port = port;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

} // namespace

int LookUpHost(const std::string& host, uint16_t port, QObject* context,
               std::function<void(std::vector<ServerAddress>)> done)
{
    static int nextId = 0;
    const int id = ++nextId;
    auto lookup = std::make_shared<Lookup>();
    lookup->context = context;
    lookup->done = std::move(done);
    lookups()[id] = lookup;
    QObject* desk = answerDesk();
    auto answer = [id](std::vector<ServerAddress> addresses) {
        auto kept = lookups().find(id);
        if (kept == lookups().end())
            return;
        std::shared_ptr<Lookup> asked = kept->second;
        lookups().erase(kept);
        if (asked->context)
            asked->done(std::move(addresses));
    };
    try {
        std::thread([host, port, desk, answer] {
            std::vector<ServerAddress> addresses = resolveNow(host, port);
            QMetaObject::invokeMethod(
                desk, [answer, addresses = std::move(addresses)]() mutable { answer(addresses); },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the answer, nothing found, still comes from the event loop.
        QMetaObject::invokeMethod(
            desk, [answer] { answer({}); }, Qt::QueuedConnection);
    }
    return id;
}

void CancelLookup(int id)
{
    lookups().erase(id); // its answer, when it comes, finds nothing to go to
}

} // namespace servers
