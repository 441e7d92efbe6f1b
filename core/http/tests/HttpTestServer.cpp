#include "http/tests/HttpTestServer.h"

#include <QTcpSocket>

namespace {

// The length of a complete request in the buffer, or -1 while it is partial.
qsizetype CompleteRequestLength(const QByteArray& buffer)
{
    // Headers end at the first blank line, and end + 4 skips "\r\n\r\n". For "GET /
    // HTTP/1.1\r\nHost: x\r\n\r\n", end is 23 and total is 27, the buffer's whole size.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return -1;
    qsizetype bodyLength = 0;
    for (const QByteArray& line : buffer.left(end).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // The header name is matched case-insensitively, and mid(15) skips "content-length:". A
        // later header overrides an earlier one, and an unreadable number gives a body length of
        // 0.
        if (trimmed.toLower().startsWith("content-length:"))
            bodyLength = trimmed.mid(15).trimmed().toLongLong();
    }
    const qsizetype total = end + 4 + bodyLength;
    return buffer.size() >= total ? total : -1;
}

QByteArray MakeReply(int status, const QByteArray& reason, const QByteArray& body,
                     const QByteArray& extraHeaders)
{
    // Each line in extraHeaders must end with its own "\r\n". Content-Length and Connection: close
    // are always appended after them.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + extraHeaders
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
        + body;
}

// The path of a request line "VERB /path HTTP/1.1".
QByteArray RequestPath(const QByteArray& request)
{
    // A request line without a space gives an empty path. The path keeps its query, matching
    // SetReplyFor's keys.
    return request.left(request.indexOf("\r\n")).split(' ').value(1);
}

} // namespace

HttpTestServer::HttpTestServer()
{
    // With no port given, the system picks a free one, which Port reads back.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::OnNewConnection);
    // Until a test sets a reply, every request gets 200 OK with an empty body.
    SetReply(200, "OK", "");
}

quint16 HttpTestServer::Port() const
{
    return m_server.serverPort();
}

QString HttpTestServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}

void HttpTestServer::SetRawReply(const QByteArray& bytes)
{
    m_reply = bytes;
}

void HttpTestServer::SetReply(int status, const QByteArray& reason, const QByteArray& body,
                              const QByteArray& extraHeaders)
{
    m_reply = MakeReply(status, reason, body, extraHeaders);
}

void HttpTestServer::SetReplyFor(const QByteArray& path, int status, const QByteArray& reason,
                                 const QByteArray& body, const QByteArray& extraHeaders)
{
    m_pathReplies.insert(path, MakeReply(status, reason, body, extraHeaders));
}

void HttpTestServer::SetHang(bool hang)
{
    m_hang = hang;
}

const QList<QByteArray>& HttpTestServer::Requests() const
{
    return m_requests;
}

quint16 HttpTestServer::UnusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when probe goes
}

void HttpTestServer::OnNewConnection()
{
    // One newConnection signal can stand for several connections, so all pending ones are drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Parenting deletes sockets that never disconnect together with the server.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::OnReadyRead(QTcpSocket* socket)
{
    // Partial reads are kept in the socket's "buffer" property, so a request split over several
    // readyRead signals is put back together.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    // A plain request line starts with a verb, so its first byte is a letter.
    const bool looksLikeHttp = !buffer.isEmpty() && QChar::isLetter(uchar(buffer[0]));
    if (!looksLikeHttp) {
        // Not a plain request (a TLS hello, say): keep it and hang up.
        m_requests.append(buffer);
        socket->disconnectFromHost();
        return;
    }
    const qsizetype length = CompleteRequestLength(buffer);
    if (length < 0)
        return;
    m_requests.append(buffer.left(length));
    socket->setProperty("buffer", buffer.mid(length));
    // The socket stays open, so the client waits until its own timeout.
    if (m_hang)
        return;
    socket->write(m_pathReplies.value(RequestPath(m_requests.last()), m_reply));
    socket->disconnectFromHost();
}
