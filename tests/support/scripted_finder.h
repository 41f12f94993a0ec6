#pragma once

#include "servers/server_finder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A ServerFinder for window tests: it sends nothing, records what it was asked, and answers
// when the test says so, through the same events the UDP finder raises. The factory of a
// FinderScript makes one each time a window asks for a finder; the script sees the last one.
class ScriptedFinder : public servers::ServerFinder {
public:
    struct Find {
        std::vector<std::string> masters;
        int protocol = 0;
    };
    struct Log {
        std::vector<Find> finds;
        std::vector<std::vector<std::string>> queries;
        int cancels = 0;
        ScriptedFinder* current = nullptr; // the finder made last, while it lives
        // Run after each findServers or queryServers call, with the finder.
        std::function<void(ScriptedFinder&)> onFind;
        std::function<void(ScriptedFinder&)> onQuery;
    };

    explicit ScriptedFinder(std::shared_ptr<Log> log) : m_log(std::move(log))
    {
        m_log->current = this;
    }
    ~ScriptedFinder() override
    {
        if (m_log->current == this)
            m_log->current = nullptr;
    }

    void setEvents(Events events) override { m_events = std::move(events); }
    void findServers(const std::vector<std::string>& masters, int protocol) override
    {
        m_records.clear();
        m_running = true;
        m_log->finds.push_back({masters, protocol});
        if (m_log->onFind)
            m_log->onFind(*this);
    }
    void queryServers(const std::vector<std::string>& addresses) override
    {
        m_records.clear();
        m_running = true;
        m_log->queries.push_back(addresses);
        for (const std::string& address : addresses) {
            servers::ServerRecord record;
            record.address = address;
            record.requestedAs = address;
            m_records.push_back(record);
        }
        if (m_log->onQuery)
            m_log->onQuery(*this);
    }
    void cancel() override
    {
        ++m_log->cancels;
        m_running = false;
    }
    bool running() const override { return m_running; }
    const std::vector<servers::ServerRecord>& servers() const override { return m_records; }

    // A record added, or the one of the same requested address (else address) replaced.
    void answer(const servers::ServerRecord& record)
    {
        for (size_t i = 0; i < m_records.size(); ++i) {
            const std::string& key =
                m_records[i].requestedAs.empty() ? m_records[i].address : m_records[i].requestedAs;
            if (key == (record.requestedAs.empty() ? record.address : record.requestedAs)) {
                m_records[i] = record;
                if (m_events.changed)
                    m_events.changed(i);
                return;
            }
        }
        m_records.push_back(record);
        if (m_events.changed)
            m_events.changed(m_records.size() - 1);
    }
    void progress(size_t done, size_t total)
    {
        if (m_events.progress)
            m_events.progress(done, total);
    }
    void problem(const std::string& master, const std::string& text)
    {
        if (m_events.problem)
            m_events.problem(master, text);
    }
    void finish()
    {
        m_running = false;
        if (m_events.finished)
            m_events.finished();
    }

private:
    std::shared_ptr<Log> m_log;
    Events m_events;
    std::vector<servers::ServerRecord> m_records;
    bool m_running = false;
};

// The factory a window takes, and what its finders were asked.
struct FinderScript {
    std::shared_ptr<ScriptedFinder::Log> log = std::make_shared<ScriptedFinder::Log>();
    std::function<std::unique_ptr<servers::ServerFinder>()> factory()
    {
        return [log = log] { return std::make_unique<ScriptedFinder>(log); };
    }
    ScriptedFinder* current() const { return log->current; }
};

// An answered server as a fake master's list would give it.
inline servers::ServerRecord AnsweredServer(std::string address, std::string hostname,
                                            std::string map, int players, int maxPlayers, int ping,
                                            std::string mod = {}, int bots = 0,
                                            bool password = false)
{
    servers::ServerRecord record;
    record.address = address;
    record.requestedAs = std::move(address);
    record.state = servers::ServerRecord::State::Answered;
    record.pingMs = ping;
    record.summary.hostname = std::move(hostname);
    record.summary.map = std::move(map);
    record.summary.gameType = 0;
    record.summary.gameName = std::move(mod);
    record.summary.players = players;
    record.summary.bots = bots;
    record.summary.maxPlayers = maxPlayers;
    record.summary.needsPassword = password;
    return record;
}
