#include "SilentServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connection the system takes into the listener's queue within a moment;
// false when its first packet goes unanswered (the queue is full).
bool Queued(int socket)
{
    pollfd wait{socket, POLLOUT, 0};
    return poll(&wait, 1, 500) == 1;
}

} // namespace

SilentServer::SilentServer(const QString& address, int port)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(quint16(port));
    if (inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr) != 1) {
        m_strProblem = QStringLiteral("not an address: ") + address;
        return;
    }
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    socklen_t size = sizeof at;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&at), size) != 0 || listen(m_listener, 0) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        m_strProblem = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_nPort = ntohs(at.sin_port);
    // Connections the listener never takes fill its queue, until one is
    // left unanswered.
    for (int i = 0; i < 16; ++i) {
        const int waiting = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        m_waiting.push_back(waiting);
        if (connect(waiting, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 && errno != EINPROGRESS) {
            m_strProblem = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (!Queued(waiting))
            return;
    }
    m_strProblem = QStringLiteral("the port keeps answering");
}

SilentServer::~SilentServer()
{
    for (const int waiting : m_waiting)
        close(waiting);
    if (m_listener >= 0)
        close(m_listener);
}
