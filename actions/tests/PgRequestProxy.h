#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A loopback port in front of a PostgreSQL server that passes every byte
// both ways and counts the client's requests (each simple query and each
// sync that ends an extended query), so that a test can take the server
// away at any request of a piece of work: when the request chosen arrives,
// the proxy holds it back and runs the test's action (which stops the
// server, perhaps starts it again) on its own thread; the client then gets
// what the server's end sent (its farewell) and a closed connection, as it
// would from the server itself. While the proxy is closed, connections to
// its port are refused.
class PgRequestProxy
{
public:
    explicit PgRequestProxy(int serverPort);
    ~PgRequestProxy();
    PgRequestProxy(const PgRequestProxy&) = delete;
    PgRequestProxy& operator=(const PgRequestProxy&) = delete;

    QString Problem() const { return m_strProblem; }
    int Port() const { return m_nPort; }

    // Counts the requests from 0 again; at request `at` (from 1; 0: none),
    // or with startingWith given at the first simple query whose text starts
    // with it, the action runs.
    void StopAt(int at, std::function<void()> action, const QByteArray& startingWith = {});
    // The requests counted since StopAt, and whether the action ran.
    int Requests() const { return m_nRequests; }
    bool Stopped() const { return m_bStopped; }
    // Refuses connections (no one listens on the port) or takes them again.
    void Close();
    bool Open();

private:
    struct Link;
    void Serve();
    bool Pass(Link& link, bool fromClient);
    // The requests in the client's new bytes; true when the one chosen is
    // among them, with the bytes before it in `before`.
    bool Count(Link& link, const QByteArray& bytes, QByteArray& before);
    void Listen();

    int m_nServerPort;
    int m_nPort = 0;
    std::atomic<int> m_listener{-1};
    QString m_strProblem;
    std::mutex m_mutex;
    std::function<void()> m_action;
    int m_nAt = 0;
    QByteArray m_startingWith;
    std::atomic<int> m_nRequests{0};
    std::atomic<bool> m_bStopped{false};
    std::atomic<bool> m_bEnding{false};
    std::atomic<bool> m_bListening{true};
    std::atomic<bool> m_bListenFailed{false};
    std::thread m_thread;
};
