#include "servers/udp_server_finder.h"

#include "servers/server_packets.h"
#include "servers/udp_socket.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <unordered_map>

namespace servers {

namespace {

// How often deadlines are looked at while a round runs.
constexpr int kTickMs = 20;
// Datagrams read in one go before the event loop gets a turn, so a flood cannot hold it.
constexpr int kMostDatagramsPerRead = 256;
// The receive buffer asked of the kernel for each socket (it grants at most net.core.rmem_max),
// and what one answer takes of it: the kernel counts a datagram's whole buffer, not its bytes.
constexpr int kWantedReceiveBuffer = 4 << 20;
constexpr int kBufferPerAnswer = 4096;
constexpr int kAnswersPerServer = 2; // infoResponse and statusResponse

// The map key of an address: family, address bytes and port.
std::string keyOf(const ServerAddress& address)
{
    std::string key(address.ipv6 ? 19 : 7, '\0');
    key[0] = address.ipv6 ? '6' : '4';
    std::memcpy(key.data() + 1, address.bytes.data(), address.ipv6 ? 16 : 4);
    key[key.size() - 2] = static_cast<char>(address.port >> 8);
    key[key.size() - 1] = static_cast<char>(address.port & 0xFF);
    return key;
}

class UdpServerFinder final : public ServerFinder {
public:
    explicit UdpServerFinder(const QuerySettings& settings) : m_settings(settings)
    {
        m_settings.maxInFlight = std::max(1, m_settings.maxInFlight);
        m_inFlight = m_settings.maxInFlight;
        m_settings.retries = std::clamp(m_settings.retries, 0, 10);
        m_settings.serverTimeoutMs = std::max(1, m_settings.serverTimeoutMs);
        m_settings.masterTimeoutMs = std::max(1, m_settings.masterTimeoutMs);
        m_clock.start();
        m_buffer.resize(kMaxPacketBytes + 1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { tick(); });
        m_timer.setInterval(kTickMs);
    }
    ~UdpServerFinder() override { reset(); }

    void setEvents(Events events) override { m_events = std::move(events); }

    void findServers(const std::vector<std::string>& masters, int protocol) override
    {
        reset();
        m_running = true;
        const unsigned round = m_round;
        QTimer::singleShot(0, &m_context, [this, round, masters, protocol] {
            if (round == m_round)
                beginMasters(masters, protocol);
        });
    }

    void queryServers(const std::vector<std::string>& addresses) override
    {
        reset();
        m_running = true;
        const unsigned round = m_round;
        QTimer::singleShot(0, &m_context, [this, round, addresses] {
            if (round == m_round)
                beginServers(addresses);
        });
    }

    void cancel() override { reset(); }
    bool running() const override { return m_running; }
    const std::vector<ServerRecord>& servers() const override { return m_records; }

private:
    struct Master {
        std::string name;
        HostPort where;
        ServerAddress address;
        int lookup = -1;
        enum class State { Resolving, Asking, Done } state = State::Resolving;
        int tries = 0;
        qint64 deadline = 0;
        size_t listed = 0;
        bool heard = false;     // a page of the IPv4 list came
        bool listDone = false;  // the IPv4 list is complete
        bool askedIpv6 = false; // the IPv6 list was asked for too
        bool heardIpv6 = false;
        bool ipv6Done = true;
        qint64 lastPage = 0;
        qint64 lastIpv6Page = 0;
    };
    struct Query {
        std::string challenge;
        qint64 sentAtNs = 0;
    };
    struct Probe {
        ServerAddress address;
        std::vector<size_t> records;
        enum class State { Queued, Asking, Done } state = State::Queued;
        int tries = 0;
        qint64 deadline = 0;
        std::vector<Query> infoQueries; // the tries' challenges, until the answer came
        std::vector<Query> statusQueries;
        std::optional<InfoPairs> info;
        std::optional<StatusAnswer> status;
        int pingMs = -1;
    };

    qint64 nowMs() const { return m_clock.elapsed(); }

    // Drops the round: its lookups, queries and records.
    void reset()
    {
        ++m_round;
        m_timer.stop();
        for (const Master& master : m_masters) {
            if (master.lookup >= 0)
                CancelLookup(master.lookup);
        }
        for (int lookup : m_serverLookups)
            CancelLookup(lookup);
        m_serverLookups.clear();
        m_masters.clear();
        m_masterByKey.clear();
        m_probes.clear();
        m_probeByKey.clear();
        m_queue.clear();
        m_asking.clear();
        m_records.clear();
        m_lookupsPending = 0;
        m_done = 0;
        m_starting = false;
        m_running = false;
    }

    // Answers that arrive while the buffer is full are dropped by the kernel and cost a whole
    // timeout before the retry: a burst of hundreds of answers on a fast network overflows a
    // default buffer. So the buffer is enlarged, and the servers asked at once are as many as
    // the buffer the kernel granted can hold the answers of.
    void fitInFlightToBuffer(UdpSocket& socket)
    {
        const int granted = socket.requestReceiveBuffer(kWantedReceiveBuffer);
        if (granted <= 0)
            return;
        const int fits = std::max(8, granted / (kBufferPerAnswer * kAnswersPerServer));
        m_inFlight = std::min(m_inFlight, fits);
    }

    bool openSockets()
    {
        if (!m_ipv4) {
            std::string error;
            std::unique_ptr<UdpSocket> socket = UdpSocket::open(false, &error);
            if (!socket) {
                problem("", "Cannot open a UDP socket: " + error);
                return false;
            }
            UdpSocket* raw = socket.get();
            raw->onReadable(&m_context, [this, raw] { read(*raw); });
            fitInFlightToBuffer(*raw);
            m_ipv4 = std::move(socket);
        }
        if (!m_ipv6 && !m_ipv6Failed) {
            if (std::unique_ptr<UdpSocket> socket = UdpSocket::open(true)) {
                UdpSocket* raw = socket.get();
                raw->onReadable(&m_context, [this, raw] { read(*raw); });
                fitInFlightToBuffer(*raw);
                m_ipv6 = std::move(socket);
            } else {
                m_ipv6Failed = true; // no IPv6 here: its servers are left out
            }
        }
        return true;
    }

    UdpSocket* socketFor(const ServerAddress& address) const
    {
        return address.ipv6 ? m_ipv6.get() : m_ipv4.get();
    }

    void send(const ServerAddress& address, const std::string& packet)
    {
        if (UdpSocket* socket = socketFor(address))
            socket->send(address, packet);
    }

    std::string newChallenge()
    {
        static constexpr char kLetters[] =
            "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
        std::string challenge(12, '0');
        for (char& c : challenge)
            c = kLetters[pick(m_random)];
        return challenge;
    }

    // The first usable address of a lookup: IPv4 first, IPv6 where there is a socket for it.
    std::optional<ServerAddress> usable(const std::vector<ServerAddress>& found) const
    {
        std::optional<ServerAddress> ipv6;
        for (const ServerAddress& address : found) {
            if (!address.ipv6)
                return address;
            if (m_ipv6 && !ipv6)
                ipv6 = address;
        }
        return ipv6;
    }

    // Resolves `host`: at once for an address, else through a lookup whose answer comes to
    // `done` later (nothing when it failed). Returns the lookup's id, or -1 when it was done now.
    template <class Done> int resolve(const std::string& host, uint16_t port, Done done)
    {
        if (std::optional<ServerAddress> literal = AddressLiteral(host, port)) {
            if (literal->ipv6 && !m_ipv6)
                done(std::optional<ServerAddress>());
            else
                done(literal);
            return -1;
        }
        const unsigned round = m_round;
        return LookUpHost(host, port, &m_context,
                          [this, round, done](const std::vector<ServerAddress>& found) {
                              if (round == m_round)
                                  done(usable(found));
                          });
    }

    void beginMasters(const std::vector<std::string>& masters, int protocol)
    {
        m_protocol = protocol;
        if (!openSockets()) {
            finish();
            return;
        }
        m_timer.start();
        m_starting = true;
        m_masters.reserve(masters.size());
        for (const std::string& name : masters) {
            Master master;
            master.name = name;
            auto where = SplitHostPort(name, kDefaultMasterPort);
            if (!where) {
                master.state = Master::State::Done;
                m_masters.push_back(std::move(master));
                if (!problem(name, "Not a master server's address."))
                    return; // a new round began; its own start set m_starting again
                continue;
            }
            master.where = *where;
            m_masters.push_back(std::move(master));
        }
        const unsigned round = m_round;
        for (size_t i = 0; i < m_masters.size() && round == m_round; ++i) {
            if (m_masters[i].state == Master::State::Done)
                continue;
            int lookup = resolve(m_masters[i].where.host, m_masters[i].where.port,
                                 [this, i](std::optional<ServerAddress> address) {
                                     m_masters[i].lookup = -1;
                                     masterResolved(i, address);
                                 });
            if (round == m_round && lookup >= 0)
                m_masters[i].lookup = lookup;
        }
        if (round != m_round)
            return;
        m_starting = false;
        checkFinished();
    }

    void masterResolved(size_t index, std::optional<ServerAddress> address)
    {
        Master& master = m_masters[index];
        if (!address) {
            master.state = Master::State::Done;
            if (problem(master.name, "Cannot find the master server's address."))
                checkFinished();
            return;
        }
        master.address = *address;
        if (!m_masterByKey.emplace(keyOf(*address), index).second) {
            master.state = Master::State::Done; // the same master under another name
            checkFinished();
            return;
        }
        master.state = Master::State::Asking;
        askMaster(master);
    }

    void askMaster(Master& master)
    {
        ++master.tries;
        master.deadline = nowMs() + m_settings.masterTimeoutMs;
        // The IPv6 list first: a master answers in order, so its pages come before the end of
        // the IPv4 list, which is what a master that does not offer it is judged by.
        if (m_ipv6 && !master.heardIpv6) {
            master.askedIpv6 = true;
            master.ipv6Done = false;
            send(master.address, MasterQueryIpv6(m_protocol));
        }
        send(master.address, MasterQuery(m_protocol));
    }

    void beginServers(const std::vector<std::string>& addresses)
    {
        if (!openSockets()) {
            finish();
            return;
        }
        m_timer.start();
        m_starting = true;
        const unsigned round = m_round;
        std::unordered_map<std::string, size_t> byText;
        for (const std::string& text : addresses) {
            auto where = SplitHostPort(text, kDefaultServerPort);
            std::string normal = where ? where->host + ":" + std::to_string(where->port) : text;
            if (byText.count(normal))
                continue; // asked once, shown once
            size_t record = m_records.size();
            byText[normal] = record;
            ServerRecord added;
            added.address = text;
            added.requestedAs = text;
            if (!where) {
                added.state = ServerRecord::State::Unresolved;
                ++m_done;
            }
            m_records.push_back(std::move(added));
            if (!where)
                continue;
            ++m_lookupsPending;
            int lookup = resolve(where->host, where->port,
                                 [this, record](std::optional<ServerAddress> found) {
                                     --m_lookupsPending;
                                     serverResolved(record, found);
                                 });
            if (round != m_round)
                return;
            if (lookup >= 0)
                m_serverLookups.push_back(lookup);
        }
        m_starting = false;
        for (size_t i = 0; i < m_records.size(); ++i) {
            if (!changed(i))
                return;
        }
        if (progress())
            pump();
    }

    void serverResolved(size_t record, std::optional<ServerAddress> address)
    {
        if (!address) {
            m_records[record].state = ServerRecord::State::Unresolved;
            ++m_done;
            if (changed(record) && progress())
                checkFinished();
            return;
        }
        m_records[record].address = AddressText(*address);
        std::string key = keyOf(*address);
        auto known = m_probeByKey.find(key);
        if (known == m_probeByKey.end()) {
            addProbe(*address, record);
        } else {
            Probe& probe = m_probes[known->second];
            probe.records.push_back(record);
            if (probe.state == Probe::State::Done) {
                fill(probe, record);
                ++m_done;
            }
        }
        if (changed(record) && progress())
            pump();
    }

    void addProbe(const ServerAddress& address, size_t record)
    {
        Probe probe;
        probe.address = address;
        probe.records.push_back(record);
        m_probeByKey.emplace(keyOf(address), m_probes.size());
        m_queue.push_back(m_probes.size());
        m_probes.push_back(std::move(probe));
    }

    // Takes a master's page: its new addresses become records and are asked in turn.
    void takePage(size_t index, const MasterPage& page)
    {
        Master& master = m_masters[index];
        qint64 now = nowMs();
        if (page.extended) {
            master.heardIpv6 = true;
            master.lastIpv6Page = now;
            if (page.last)
                master.ipv6Done = true;
        } else {
            master.heard = true;
            master.lastPage = now;
            if (page.last) {
                master.listDone = true;
                // A master that said nothing of the IPv6 list by the end of the other offers none.
                if (!master.heardIpv6)
                    master.ipv6Done = true;
            }
        }
        size_t first = m_records.size();
        for (const ServerAddress& address : page.addresses) {
            if (master.listed >= kMaxListedPerMaster)
                break;
            ++master.listed;
            if (m_probeByKey.count(keyOf(address)) || (address.ipv6 && !m_ipv6))
                continue;
            ServerRecord record;
            record.address = AddressText(address);
            record.requestedAs = record.address;
            m_records.push_back(std::move(record));
            addProbe(address, m_records.size() - 1);
        }
        updateMaster(master, now);
        for (size_t i = first; i < m_records.size(); ++i) {
            if (!changed(i))
                return;
        }
        if (progress())
            pump();
    }

    void updateMaster(Master& master, qint64 now)
    {
        if (master.state != Master::State::Asking)
            return;
        // A list without its end counts as complete after a quiet time; the IPv4 list is not
        // waited for longer than the other when only that one came.
        qint64 quiet = now - std::max(master.heard ? master.lastPage : 0,
                                      master.heardIpv6 ? master.lastIpv6Page : 0);
        if (!master.listDone && (master.heard || master.heardIpv6) &&
            quiet >= m_settings.masterTimeoutMs)
            master.listDone = true;
        if (!master.ipv6Done &&
            (master.heardIpv6 ? now - master.lastIpv6Page >= m_settings.masterTimeoutMs
                              : master.listDone))
            master.ipv6Done = true;
        if (master.listDone && master.ipv6Done)
            master.state = Master::State::Done;
    }

    // Sends the queries of the next servers while fewer than the most are being asked; then
    // looks whether the round is over.
    void pump()
    {
        while (!m_queue.empty() && m_asking.size() < static_cast<size_t>(m_inFlight)) {
            size_t index = m_queue.front();
            m_queue.pop_front();
            m_probes[index].state = Probe::State::Asking;
            m_asking.push_back(index);
            ask(m_probes[index]);
        }
        checkFinished();
    }

    void ask(Probe& probe)
    {
        ++probe.tries;
        qint64 now = m_clock.nsecsElapsed();
        probe.deadline = nowMs() + m_settings.serverTimeoutMs;
        if (!probe.info) {
            probe.infoQueries.push_back({newChallenge(), now});
            send(probe.address, InfoQuery(probe.infoQueries.back().challenge));
        }
        if (!probe.status) {
            probe.statusQueries.push_back({newChallenge(), now});
            send(probe.address, StatusQuery(probe.statusQueries.back().challenge));
        }
    }

    void read(UdpSocket& socket)
    {
        const unsigned round = m_round;
        for (int count = 0;; ++count) {
            if (count == kMostDatagramsPerRead) {
                if (socket.hasPending())
                    QTimer::singleShot(0, &m_context, [this, &socket] { read(socket); });
                return;
            }
            ServerAddress from;
            long size = socket.receive(m_buffer.data(), m_buffer.size(), from);
            if (size < 0)
                return;
            if (!m_running)
                continue; // between rounds every packet is dropped
            take(std::string_view(m_buffer.data(), static_cast<size_t>(size)), from);
            if (round != m_round)
                return;
        }
    }

    // One packet: only the master or the server it comes from may have sent it.
    void take(std::string_view packet, const ServerAddress& from)
    {
        std::string key = keyOf(from);
        if (auto master = m_masterByKey.find(key); master != m_masterByKey.end()) {
            if (auto page = ParseMasterResponse(packet, kMaxListedPerMaster))
                takePage(master->second, *page);
            return;
        }
        auto probe = m_probeByKey.find(key);
        if (probe == m_probeByKey.end() || m_probes[probe->second].state != Probe::State::Asking)
            return;
        Probe& asked = m_probes[probe->second];
        bool news = false;
        if (!asked.info && !asked.infoQueries.empty()) {
            if (auto info = ParseInfoResponse(packet)) {
                if (const Query* query = matching(asked.infoQueries, *info)) {
                    answered(asked, *query);
                    asked.info = std::move(*info);
                    asked.infoQueries.clear();
                    news = true;
                }
            }
        }
        if (!news && !asked.status && !asked.statusQueries.empty()) {
            if (auto status = ParseStatusResponse(packet)) {
                if (const Query* query = matching(asked.statusQueries, status->pairs)) {
                    answered(asked, *query);
                    asked.status = std::move(*status);
                    asked.statusQueries.clear();
                    news = true;
                }
            }
        }
        if (!news)
            return;
        if (asked.info && asked.status)
            complete(probe->second);
        else
            show(asked);
    }

    // The query whose challenge the answer echoes.
    static const Query* matching(const std::vector<Query>& queries, const InfoPairs& pairs)
    {
        auto echoed = InfoValue(pairs, "challenge");
        if (!echoed)
            return nullptr;
        for (const Query& query : queries) {
            if (query.challenge == *echoed)
                return &query;
        }
        return nullptr;
    }

    void answered(Probe& probe, const Query& query)
    {
        if (probe.pingMs < 0)
            probe.pingMs = static_cast<int>((m_clock.nsecsElapsed() - query.sentAtNs) / 1000000);
    }

    // Puts what the server said into one of its records.
    void fill(const Probe& probe, size_t record)
    {
        ServerRecord& shown = m_records[record];
        if (probe.info || probe.status) {
            shown.state = ServerRecord::State::Answered;
            shown.pingMs = probe.pingMs;
            shown.summary = Summarize(probe.info ? &*probe.info : nullptr,
                                      probe.status ? &*probe.status : nullptr);
        } else if (probe.state == Probe::State::Done) {
            shown.state = ServerRecord::State::NoAnswer;
        }
    }

    // Shows the probe's news in its records; false when an event handler started a new round.
    bool show(const Probe& probe)
    {
        const std::vector<size_t> records = probe.records;
        for (size_t record : records) {
            fill(probe, record);
            if (!changed(record))
                return false;
        }
        return true;
    }

    // The server is done with, answered or not: its place goes to the next.
    void complete(size_t index)
    {
        Probe& probe = m_probes[index];
        probe.state = Probe::State::Done;
        probe.infoQueries.clear();
        probe.statusQueries.clear();
        m_asking.erase(std::find(m_asking.begin(), m_asking.end(), index));
        m_done += probe.records.size();
        if (show(m_probes[index]) && progress())
            pump();
    }

    void tick()
    {
        const unsigned round = m_round;
        qint64 now = nowMs();
        for (Master& master : m_masters) {
            if (master.state != Master::State::Asking)
                continue;
            if (!master.heard && !master.heardIpv6 && now >= master.deadline) {
                if (master.tries <= m_settings.retries) {
                    askMaster(master);
                } else {
                    master.state = Master::State::Done;
                    if (!problem(master.name, "No answer from the master server."))
                        return;
                }
            } else {
                updateMaster(master, now);
            }
        }
        // Copied: completing a server changes the list.
        const std::vector<size_t> asking = m_asking;
        for (size_t index : asking) {
            Probe& probe = m_probes[index];
            if (probe.state != Probe::State::Asking || now < probe.deadline)
                continue;
            if (probe.tries <= m_settings.retries)
                ask(probe);
            else
                complete(index);
            if (round != m_round)
                return;
        }
        pump();
    }

    void checkFinished()
    {
        if (!m_running || m_starting || !m_queue.empty() || !m_asking.empty() ||
            m_lookupsPending > 0)
            return;
        for (const Master& master : m_masters) {
            if (master.state != Master::State::Done)
                return;
        }
        finish();
    }

    void finish()
    {
        m_running = false;
        m_timer.stop();
        if (m_events.finished)
            m_events.finished();
    }

    // The events; each returns false when its handler started a new round or cancelled this one.
    bool changed(size_t record)
    {
        const unsigned round = m_round;
        if (m_events.changed)
            m_events.changed(record);
        return round == m_round;
    }
    bool progress()
    {
        const unsigned round = m_round;
        if (m_events.progress)
            m_events.progress(m_done, m_records.size());
        return round == m_round;
    }
    bool problem(const std::string& master, const std::string& text)
    {
        const unsigned round = m_round;
        if (m_events.problem)
            m_events.problem(master, text);
        return round == m_round;
    }

    QuerySettings m_settings;
    Events m_events;
    QObject m_context; // the receiver of every connection: deleted, it ends them
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::mt19937_64 m_random{std::random_device{}()};
    std::unique_ptr<UdpSocket> m_ipv4;
    std::unique_ptr<UdpSocket> m_ipv6;
    bool m_ipv6Failed = false;
    std::vector<char> m_buffer;

    unsigned m_round = 0;
    bool m_running = false;
    int m_protocol = 68;
    std::vector<Master> m_masters;
    std::unordered_map<std::string, size_t> m_masterByKey;
    std::vector<Probe> m_probes;
    std::unordered_map<std::string, size_t> m_probeByKey;
    std::deque<size_t> m_queue;   // servers waiting for a place
    std::vector<size_t> m_asking; // servers being asked, at most m_inFlight
    int m_inFlight = 1;           // maxInFlight, or fewer where the receive buffer is small
    std::vector<int> m_serverLookups;
    int m_lookupsPending = 0;
    size_t m_done = 0;       // records done with: answered, given up or not found
    bool m_starting = false; // the round's first queries are being set up
    std::vector<ServerRecord> m_records;
};

} // namespace

} // namespace servers

std::unique_ptr<servers::ServerFinder> MakeUdpServerFinder(const servers::QuerySettings& settings)
{
    return std::make_unique<servers::UdpServerFinder>(settings);
}
