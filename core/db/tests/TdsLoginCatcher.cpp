/*
 * Runs a loopback TCP listener on a kernel-chosen port and, on its own thread, plays the server
 * side of a TDS exchange just far enough to capture login texts. Serve accepts one connection at a
 * time and hands it to Answer. Answer replies to pre-login packets and records the first LOGIN7
 * packet it receives before dropping the connection. The captured login and a count are shared
 * with callers under m_mutex. If setup fails, the reason is kept in m_strProblem and no thread is
 * started.
 */
#include "TdsLoginCatcher.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// TDS packet types.
constexpr char kPreLogin = 0x12;
constexpr char kLogin7 = 0x10;
constexpr char kReply = 0x04;

// Loops because recv may return fewer bytes than asked; 0 (peer closed) or an error both end the
// read with false.
bool ReadExactly(int connection, char* buffer, int size)
{
    for (int done = 0; done < size;) {
        const ssize_t got = recv(connection, buffer + done, size_t(size - done), 0);
        if (got <= 0)
            return false;
        done += int(got);
    }
    return true;
}

// One packet: its type and its data after the 8 bytes of its header.
bool ReadPacket(int connection, char& type, QByteArray& data)
{
    char header[8];
    if (!ReadExactly(connection, header, 8))
        return false;
    type = header[0];
    // The length is big-endian and includes the 8-byte header, so anything shorter is malformed.
    const int length = (quint8(header[2]) << 8) | quint8(header[3]);
    if (length < 8)
        return false;
    data.resize(length - 8);
    return ReadExactly(connection, data.data(), int(data.size()));
}

quint16 Little16(const QByteArray& data, int at)
{
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    return quint16(quint8(data[at]) | (quint8(data[at + 1]) << 8));
}

// A text of the login packet: its offset and length in characters stand at
// `field`; the characters are UTF-16.
QString LoginText(const QByteArray& data, int field, bool password)
{
    const int offset = Little16(data, field);
    const int length = Little16(data, field + 2);
    // A bad offset or length gives a marker text instead of reading past the data.
    if (offset + 2 * length > data.size())
        return QStringLiteral("<outside the packet>");
    QByteArray bytes = data.mid(offset, 2 * length);
    // A password's bytes are XORed with 0xA5 and their halves swapped.
    if (password) {
        for (char& b : bytes) {
            // Example: 0xB3 ^ 0xA5 = 0x16, and swapping halves gives 0x61, 'a'.
            const quint8 x = quint8(b) ^ 0xA5;
            b = char(quint8((x >> 4) | (x << 4)));
        }
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), length);
}

} // namespace

TdsLoginCatcher::TdsLoginCatcher()
{
    // Port stays 0 from the zeroing, so bind picks a free port and getsockname reads it back.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    socklen_t size = sizeof at;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&at), size) != 0 || listen(m_listener, 8) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        m_strProblem = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_nPort = ntohs(at.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

TdsLoginCatcher::~TdsLoginCatcher()
{
    // Serve's 50 ms poll timeout lets it see this flag and return so join can finish.
    m_bStopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
}

TdsLoginCatcher::Login TdsLoginCatcher::LastLogin()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_last;
}

int TdsLoginCatcher::Logins()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_nLogins;
}

void TdsLoginCatcher::Serve()
{
    while (!m_bStopping) {
        pollfd wait{m_listener, POLLIN, 0};
        if (poll(&wait, 1, 50) != 1)
            continue;
        const int connection = accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        Answer(connection);
        close(connection);
    }
}

void TdsLoginCatcher::Answer(int connection)
{
    char type = 0;
    QByteArray data;
    while (ReadPacket(connection, type, data)) {
        if (type == kPreLogin) {
            // VERSION (6 bytes at 11) and ENCRYPTION (1 byte at 17: not
            // supported), then the data.
            static const char options[] = {0x00, 0, 11, 0, 6, 0x01, 0, 17, 0, 1, char(0xFF),
                                           0x0F, 0, 0x07, char(0xD0), 0, 0, 0x02};
            // Header in the same layout ReadPacket parses: reply type, status 0x01, and a
            // big-endian length of 8 + 18 = 26.
            const QByteArray reply = QByteArray(1, kReply) + QByteArray(1, 0x01)
                + QByteArray(1, 0) + QByteArray(1, char(8 + sizeof options)) + QByteArray("\0\0\1\0", 4)
                + QByteArray(options, sizeof options);
            if (send(connection, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL) != reply.size())
                return;
            continue;
        }
        // 94 bytes ensures the fields at 40 through 71 can be read.
        if (type == kLogin7 && data.size() >= 94) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_last = {LoginText(data, 40, false), LoginText(data, 44, true), LoginText(data, 68, false)};
            ++m_nLogins;
        }
        // Any other packet, or the end of a login, closes the connection.
        return;
    }
}
