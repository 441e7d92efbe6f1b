/*
 * A loopback TCP proxy that sits between PostgreSQL clients and a server on serverPort. It counts
 * each client's simple-query ('Q') and sync ('S') messages, and at a chosen one runs a test action
 * instead of forwarding it. One background thread in Serve polls the listener and every Link. Pass
 * forwards server bytes unchanged, while client bytes go through Count, which splits them into
 * whole messages. StopAt arms the choice under m_mutex, and Close and Open ask that thread to drop
 * or rebuild the listener, waiting until it has.
 */
#include "PgRequestProxy.h"

#include <QByteArray>
#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The first word of the untyped messages that may come before the startup
// message proper: SSL and GSS encryption asked for.
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssRequest = 80877104;

int ConnectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(quint16(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Loops because send may take only part of the buffer; MSG_NOSIGNAL turns a peer that has gone
// into an error return instead of SIGPIPE ending the test process.
bool SendAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t sent = send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += sent;
    }
    return true;
}

} // namespace

// Every socket is closed on exec: the server the test's action starts must
// not hold a connection or the port open after the proxy lets it go.

// One client's connection and the proxy's own to the server, with what is
// known of the client's stream: whether it is still in its untyped startup
// messages, and the part of a message not yet complete.
struct PgRequestProxy::Link
{
    int client = -1;
    int server = -1;
    bool startup = true;
    // Bytes from the start of the first incomplete client message; Count appends each read and
    // removes what it forwards.
    QByteArray partial;
};

PgRequestProxy::PgRequestProxy(int serverPort)
    : m_nServerPort(serverPort)
{
    // Runs on the caller's thread, so a bind failure lands in m_strProblem and no thread is
    // started.
    Listen();
    if (m_strProblem.isEmpty())
        m_thread = std::thread([this] { Serve(); });
}

PgRequestProxy::~PgRequestProxy()
{
    // Serve checks this once per 20 ms poll, so join waits at most about that long plus any action
    // still running.
    m_bEnding = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
}

// The first call binds port 0 and reads back the system's choice with getsockname; later calls
// rebind that same port, with SO_REUSEADDR so connections just closed do not block it.
void PgRequestProxy::Listen()
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(quint16(m_nPort));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    socklen_t size = sizeof at;
    if (bind(listener, reinterpret_cast<sockaddr*>(&at), size) != 0 || listen(listener, 16) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        // Only the first time: the thread does not run yet.
        if (m_nPort == 0)
            m_strProblem = QString::fromLocal8Bit(std::strerror(errno));
        m_bListenFailed = true;
        close(listener);
        return;
    }
    m_nPort = ntohs(at.sin_port);
    m_listener = listener;
}

// With startingWith empty, at counts Q/S messages from 1 across all links, so at=3 stops the
// third; otherwise at is ignored and the first 'Q' whose text starts with startingWith is chosen.
// Resetting the count and m_bStopped re-arms it.
void PgRequestProxy::StopAt(int at, std::function<void()> action, const QByteArray& startingWith)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_nAt = at;
    m_startingWith = startingWith;
    m_action = std::move(action);
    m_nRequests = 0;
    m_bStopped = false;
}

void PgRequestProxy::Close()
{
    m_bListening = false;
    // The test's action runs on the proxy's own thread.
    if (std::this_thread::get_id() == m_thread.get_id()) {
        close(m_listener);
        m_listener = -1;
        return;
    }
    while (m_listener >= 0 && !m_bEnding)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool PgRequestProxy::Open()
{
    // Cleared first so a failure from an earlier Listen is not read as this one's.
    m_bListenFailed = false;
    m_bListening = true;
    while (m_listener < 0 && !m_bListenFailed)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !m_bListenFailed;
}

// During startup a message is a 4-byte length counting itself, then a 4-byte code; an SSL or GSS
// request keeps startup on. Afterwards each is a type byte plus a length excluding it, so 'Q' with
// length 10 spans 11 bytes. On true, before holds the whole messages preceding the chosen one, and
// the chosen message and the rest of this read are dropped.
bool PgRequestProxy::Count(Link& link, const QByteArray& bytes, QByteArray& before)
{
    link.partial += bytes;
    qsizetype at = 0;
    while (true) {
        const qsizetype header = link.startup ? 8 : 5;
        if (link.partial.size() - at < header)
            break;
        const char* message = link.partial.constData() + at;
        const quint32 length = qFromBigEndian<quint32>(message + (link.startup ? 0 : 1));
        const qsizetype size = link.startup ? qsizetype(length) : qsizetype(length) + 1;
        if (link.partial.size() - at < size)
            break;
        if (link.startup) {
            const quint32 code = qFromBigEndian<quint32>(message + 4);
            link.startup = code == kSslRequest || code == kGssRequest;
        } else if (message[0] == 'Q' || message[0] == 'S') {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_nRequests;
            const bool chosen = m_startingWith.isEmpty()
                ? m_nRequests == m_nAt
                : message[0] == 'Q' && QByteArray::fromRawData(message + 5, size - 5).startsWith(m_startingWith);
            if (chosen && !m_bStopped) {
                before = link.partial.left(at);
                link.partial.clear();
                return true;
            }
        }
        at += size;
    }
    // Only whole messages go on; an unfinished tail waits in partial for the next read.
    before = link.partial.left(at);
    link.partial.remove(0, at);
    return false;
}

// False tells Serve to close both sockets: on end of stream, a failed send, or after the chosen
// request.
bool PgRequestProxy::Pass(Link& link, bool fromClient)
{
    char buffer[65536];
    const ssize_t got = recv(fromClient ? link.client : link.server, buffer, sizeof buffer, 0);
    if (got <= 0)
        return false;
    if (!fromClient)
        return SendAll(link.client, QByteArray(buffer, got));
    QByteArray before;
    if (!Count(link, QByteArray(buffer, got), before))
        return SendAll(link.server, before);
    // The request chosen: the server goes away before it arrives.
    SendAll(link.server, before);
    std::function<void()> action;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        action = m_action;
        m_bStopped = true;
    }
    if (action)
        action();
    // What the server's end sent (its farewell) reaches the client.
    pollfd wait{link.server, POLLIN, 0};
    while (poll(&wait, 1, 200) == 1) {
        const ssize_t left = recv(link.server, buffer, sizeof buffer, 0);
        if (left <= 0 || !SendAll(link.client, QByteArray(buffer, left)))
            break;
    }
    return false;
}

void PgRequestProxy::Serve()
{
    std::list<Link> links;
    while (!m_bEnding) {
        if (!m_bListening && m_listener >= 0) {
            close(m_listener);
            m_listener = -1;
        } else if (m_bListening && m_listener < 0) {
            Listen();
        }
        std::vector<pollfd> waits;
        if (m_listener >= 0)
            waits.push_back({m_listener, POLLIN, 0});
        for (const Link& link : links) {
            waits.push_back({link.client, POLLIN, 0});
            waits.push_back({link.server, POLLIN, 0});
        }
        if (poll(waits.data(), waits.size(), 20) <= 0)
            continue;
        // The waits hold the listener first, then client and server for each link in list order; a
        // link accepted this round has no entries, and the w bound stops before it.
        std::size_t w = 0;
        if (m_listener >= 0 && (waits[w++].revents & POLLIN)) {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? ConnectTo(m_nServerPort) : -1;
            if (server >= 0)
                links.push_back({client, server, true, {}});
            else if (client >= 0)
                close(client);
        }
        for (auto link = links.begin(); link != links.end() && w < waits.size(); w += 2) {
            // Hang-up and error count as readable so recv returns 0 or -1 and the link is closed.
            const bool fromClient = waits[w].revents & (POLLIN | POLLHUP | POLLERR);
            const bool fromServer = waits[w + 1].revents & (POLLIN | POLLHUP | POLLERR);
            if ((fromClient && !Pass(*link, true)) || (fromServer && !Pass(*link, false))) {
                close(link->client);
                close(link->server);
                link = links.erase(link);
            } else {
                ++link;
            }
        }
    }
    // The listener itself is closed by the destructor after the join.
    for (const Link& link : links) {
        close(link.client);
        close(link.server);
    }
}
