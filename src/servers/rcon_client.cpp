#include "servers/rcon_client.h"

#include "servers/udp_socket.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>

namespace servers {

namespace {

// How often deadlines are looked at while a command is on its way.
constexpr int kTickMs = 20;
// Datagrams read in one go before the event loop gets a turn, so a flood cannot hold it.
constexpr int kMostDatagramsPerRead = 1024;

struct Request {
    uint64_t id = 0;
    std::string command;
    bool background = false;
    int tries = 0;
};

} // namespace

struct RconClient::State {
    RconTimings timings;
    Events events;
    QObject context; // the receiver of every connection: deleted, it ends them
    QTimer timer;
    QElapsedTimer clock;
    std::unique_ptr<UdpSocket> socket;
    std::optional<ServerAddress> server;
    int lookup = -1;
    unsigned generation = 0; // a new server drops what the old one's lookup would bring
    std::string password;
    std::deque<Request> queue;
    uint64_t nextId = 1;
    bool inFlight = false; // the first of the queue was sent and its answer is awaited
    bool collecting = false;
    bool held = false;
    qint64 lastSent = std::numeric_limits<qint64>::min() / 2;
    qint64 deadline = 0;
    qint64 lastPacket = 0;
    std::string text;
    size_t packets = 0;
    std::vector<char> buffer = std::vector<char>(kMaxPacketBytes + 1);

    qint64 now() const { return clock.elapsed(); }

    void wake()
    {
        if (!timer.isActive())
            timer.start();
    }

    void resetAnswer()
    {
        inFlight = collecting = false;
        text.clear();
        packets = 0;
    }

    bool openSocket()
    {
        socket.reset();
        std::unique_ptr<UdpSocket> fresh = UdpSocket::open(server->ipv6);
        if (!fresh)
            return false;
        fresh->onReadable(&context, [this] { read(); });
        socket = std::move(fresh);
        return true;
    }

    void resolved(std::optional<ServerAddress> address, const std::string& problem)
    {
        lookup = -1;
        server = address;
        if (server && !openSocket()) {
            server.reset();
            if (events.resolved)
                events.resolved(nullptr, "Cannot open a UDP socket.");
            return;
        }
        if (server)
            wake();
        if (events.resolved)
            events.resolved(server ? &*server : nullptr, problem);
    }

    void transmit(Request& request)
    {
        std::string packet = RconPacket(password, request.command);
        socket->send(*server, packet);
        ++request.tries;
        lastSent = now();
        deadline = lastSent + timings.answerTimeoutMs;
        inFlight = true;
    }

    void read()
    {
        for (int n = 0; n < kMostDatagramsPerRead && socket; ++n) {
            ServerAddress from;
            long size = socket->receive(buffer.data(), buffer.size(), from);
            if (size < 0)
                break;
            if (!server || !inFlight || from != *server)
                continue;
            std::optional<std::string> print =
                ParseRconPrint(std::string_view(buffer.data(), static_cast<size_t>(size)));
            if (!print || packets >= kMaxRconAnswerPackets)
                continue;
            ++packets;
            collecting = true;
            lastPacket = now();
            text.append(*print, 0,
                        kMaxRconAnswerBytes - std::min(text.size(), kMaxRconAnswerBytes));
        }
        if (socket && socket->hasPending())
            QTimer::singleShot(0, &context, [this] { read(); });
    }

    // One step of the queue. The events come last, as a handler may close the console.
    void tick()
    {
        if (!server || held || (!inFlight && queue.empty())) {
            timer.stop();
            return;
        }
        const qint64 t = now();
        if (inFlight && collecting &&
            (t - lastPacket >= timings.quietMs || packets >= kMaxRconAnswerPackets)) {
            Reply reply{queue.front().id, queue.front().command, std::move(text),
                        queue.front().background};
            resetAnswer();
            RconRefusal refusal = RefusalOf(reply.text);
            if (refusal != RconRefusal::None) {
                held = true;
                queue.front().tries = 0;
                if (events.refused)
                    events.refused(reply, refusal);
                return;
            }
            queue.pop_front();
            if (events.answered)
                events.answered(reply);
            return;
        }
        if (inFlight && !collecting && t >= deadline) {
            if (queue.front().tries > timings.retries) {
                Reply reply{queue.front().id, queue.front().command, {}, queue.front().background};
                resetAnswer();
                queue.pop_front();
                if (events.unanswered)
                    events.unanswered(reply);
                return;
            }
            inFlight = false; // sent again below, once the spacing allows
        }
        if (!inFlight && !queue.empty() && t - lastSent >= timings.spacingMs)
            transmit(queue.front());
    }
};

RconClient::RconClient(const RconTimings& timings) : m(std::make_unique<State>())
{
    m->timings = timings;
    m->timings.spacingMs = std::max(0, m->timings.spacingMs);
    m->timings.quietMs = std::max(1, m->timings.quietMs);
    m->timings.answerTimeoutMs = std::max(1, m->timings.answerTimeoutMs);
    m->timings.retries = std::clamp(m->timings.retries, 0, 10);
    m->clock.start();
    m->timer.setInterval(kTickMs);
    QObject::connect(&m->timer, &QTimer::timeout, &m->context, [this] { m->tick(); });
}

RconClient::~RconClient()
{
    if (m->lookup >= 0)
        CancelLookup(m->lookup);
}

void RconClient::setEvents(Events events)
{
    m->events = std::move(events);
}

void RconClient::setServer(const std::string& address)
{
    if (m->lookup >= 0)
        CancelLookup(m->lookup);
    m->lookup = -1;
    m->server.reset();
    m->socket.reset();
    m->resetAnswer();
    const unsigned generation = ++m->generation;
    std::optional<HostPort> where = SplitHostPort(address, kDefaultServerPort);
    if (!where) {
        QTimer::singleShot(0, &m->context,
                           [this] { m->resolved(std::nullopt, "Not a server address."); });
        return;
    }
    const uint16_t port = where->port;
    if (std::optional<ServerAddress> known = AddressLiteral(where->host, port)) {
        QTimer::singleShot(0, &m->context, [this, generation, known] {
            if (generation == m->generation)
                m->resolved(known, {});
        });
        return;
    }
    m->lookup = LookUpHost(where->host, port, &m->context,
                           [this, generation](const std::vector<ServerAddress>& addresses) {
                               if (generation != m->generation)
                                   return;
                               std::optional<ServerAddress> found;
                               for (const ServerAddress& candidate : addresses) {
                                   if (!found || (found->ipv6 && !candidate.ipv6))
                                       found = candidate;
                               }
                               m->resolved(found, found ? std::string()
                                                        : "Cannot find the server's address.");
                           });
}

void RconClient::setPassword(const std::string& password)
{
    m->password = password;
    if (m->held) {
        m->held = false;
        m->wake();
    }
}

uint64_t RconClient::send(const std::string& command, bool background)
{
    if (background && std::any_of(m->queue.begin(), m->queue.end(),
                                  [](const Request& request) { return request.background; }))
        return 0;
    const uint64_t id = m->nextId++;
    m->queue.push_back({id, command, background, 0});
    m->wake();
    return id;
}

void RconClient::clear()
{
    m->queue.clear();
    m->resetAnswer();
    m->held = false;
}

size_t RconClient::pending() const
{
    return m->queue.size();
}

bool RconClient::heldByRefusal() const
{
    return m->held;
}

} // namespace servers
