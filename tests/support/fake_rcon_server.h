#pragma once

// A server's remote console on 127.0.0.1 inside a test, and waiting on the event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <functional>
#include <map>
#include <vector>

inline const QByteArray kOob("\xFF\xFF\xFF\xFF", 4);

// Runs the event loop until `done` holds; a bound far above any answer's keeps a fault from
// hanging the run.
inline bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

inline void runFor(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// A server's remote console: answers each command with its packets, refuses a wrong password
// as the engine does, and drops a command that comes sooner than `minimumGapMs` after the last
// it took, without an answer, as the engine's rate limit does.
class FakeRconServer {
public:
    FakeRconServer()
    {
        bound = m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] { read(); });
        m_sinceLast.start();
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_socket.localPort()); }

    bool bound = false;
    QByteArray password = "s3cret";
    std::map<QByteArray, std::vector<QByteArray>> answers; // a command's print texts
    bool silent = false;
    int minimumGapMs = 0;
    std::vector<QByteArray> received; // the commands taken, in order
    int dropped = 0;
    int packetsSeen = 0;
    std::vector<QByteArray> junkFirst; // sent from this socket before each answer
    QUdpSocket* answerFrom = nullptr;  // answers come from this socket instead

private:
    void read()
    {
        while (m_socket.hasPendingDatagrams()) {
            QNetworkDatagram datagram = m_socket.receiveDatagram();
            QByteArray data = datagram.data();
            ++packetsSeen;
            if (!data.startsWith(kOob + "rcon "))
                continue;
            QByteArray rest = data.mid(kOob.size() + 5);
            QByteArray given = rest.left(rest.indexOf(' '));
            QByteArray command = rest.mid(given.size() + 1);
            if (silent)
                continue;
            if (m_took && m_sinceLast.elapsed() < minimumGapMs) {
                ++dropped;
                continue;
            }
            m_took = true;
            m_sinceLast.restart();
            std::vector<QByteArray> texts{"Bad rconpassword.\n"};
            if (given == password) {
                received.push_back(command);
                auto found = answers.find(command);
                texts = found != answers.end() ? found->second
                                               : std::vector<QByteArray>{"ran " + command + "\n"};
            }
            QUdpSocket& from = answerFrom ? *answerFrom : m_socket;
            for (const QByteArray& junk : junkFirst)
                m_socket.writeDatagram(junk, datagram.senderAddress(), datagram.senderPort());
            for (const QByteArray& text : texts)
                from.writeDatagram(kOob + "print\n" + text, datagram.senderAddress(),
                                   datagram.senderPort());
        }
    }

    QUdpSocket m_socket;
    QElapsedTimer m_sinceLast;
    bool m_took = false;
};
