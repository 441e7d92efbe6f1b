#pragma once

#include <QString>

#include <vector>

// A server port that never answers: it listens, but its queue of
// connections waiting to be taken is full and nothing takes them, so the
// system drops every new connection's first packet, as a firewall that
// drops packets does. Closed again with the object.
class SilentServer
{
public:
    // On the address (a number, "127.0.0.1" or another loopback address)
    // and port (0: one the system chooses).
    explicit SilentServer(const QString& address = QStringLiteral("127.0.0.1"), int port = 0);
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // False, with the reason, when the port could not be set up.
    bool IsSilent() const { return m_strProblem.isEmpty(); }
    QString Problem() const { return m_strProblem; }
    int Port() const { return m_nPort; }

private:
    int m_listener = -1;
    std::vector<int> m_waiting;
    int m_nPort = 0;
    QString m_strProblem;
};
