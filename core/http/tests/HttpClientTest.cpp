/*
 * Drives the blocking calls of HttpClient.h against HttpTestServer, a local server each test gets
 * fresh from the fixture. A test sets what the server answers (SetReply, SetReplyFor per path,
 * SetRawReply for literal bytes, SetHang), makes calls, then checks the results, the message or
 * failure texts and the raw requests in Requests(). Sessions built with a timeout divisor keep
 * waits on a silent or TLS-less server short. Downloads go into TempFolder files or a SmallDisk
 * image, which are read back to show the old file survives failures.
 */
#include "text/Cp936.h"
#include "durable/DurableFile.h"
#include "durable/WholeFileGroup.h"
#include "http/HttpClient.h"
#include "http/HttpSession.h"
#include "http/tests/HttpTestServer.h"
#include "SmallDisk.h"
#include "TempFolder.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The text message must hold after a success, for HttpRequest and HttpRequestEx alike.
const QString kDone = QStringLiteral("提交成功完成！");

// Looks only before the blank line that ends the headers, compares names case-insensitively and
// trims the '\r' that splitting on '\n' leaves; "<missing>" makes an absent header show up plainly
// in the failed comparison.
QString HeaderValue(const QByteArray& request, const QByteArray& name)
{
    for (const QByteArray& line : request.left(request.indexOf("\r\n\r\n")).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return QString::fromLatin1(line.mid(colon + 1).trimmed());
    }
    return QStringLiteral("<missing>");
}

QByteArray Body(const QByteArray& request)
{
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

class HttpClientTest : public ::testing::Test
{
protected:
    HttpTestServer m_server;
};

struct StatusCase
{
    int status;
    bool ok;
    QByteArray body;
};

TEST_F(HttpClientTest, RequestSucceedsOnlyFor2xxStatus)
{
    // A 204 is sent with no body, and the 302 carries a Location so the client could follow it if
    // it followed redirects.
    const StatusCase cases[] = {
        {200, true, "答复"}, {201, true, "made"}, {204, true, ""},
        {302, false, ""}, {404, false, "missing"}, {500, false, "oops"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.status);
        m_server.SetReply(c.status, "X", c.status == 204 ? QByteArray() : c.body,
                          c.status == 302 ? "Location: /elsewhere\r\n" : "");
        // The prefilled prefix shows the body is appended on success and reply left untouched on
        // failure.
        QString reply = QStringLiteral("前:");
        QString message;
        const QString url = m_server.Url("/form");
        EXPECT_EQ(HttpRequest(url, "a=1", reply, message, true), c.ok);
        if (c.ok) {
            EXPECT_EQ(message, kDone);
            EXPECT_EQ(reply, QStringLiteral("前:") + QString::fromUtf8(c.body));
        } else {
            // A non-2xx status gives the fixed server-error text followed by the URL itself.
            EXPECT_EQ(message, QStringLiteral("网站服务器错误") + url);
            EXPECT_EQ(reply, QStringLiteral("前:"));
        }
    }
    // One request per case: had the 302 been followed, /elsewhere would have made a seventh.
    EXPECT_EQ(m_server.Requests().size(), 6); // the 302 was not followed
}

TEST_F(HttpClientTest, FormRequestCarriesTheFourHeadersAndTheBody)
{
    QString reply, message;
    ASSERT_TRUE(HttpRequest(m_server.Url("/p?x=1"), QStringLiteral("name=张"), reply, message, true));
    ASSERT_EQ(m_server.Requests().size(), 1);
    const QByteArray request = m_server.Requests()[0];
    EXPECT_TRUE(request.startsWith("POST /p?x=1 HTTP/1.1\r\n")) << request.constData();
    EXPECT_EQ(HeaderValue(request, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(HeaderValue(request, "Accept"), "*/*");
    EXPECT_EQ(HeaderValue(request, "Accept-Language"), "zh-CN");
    EXPECT_EQ(HeaderValue(request, "User-Agent"),
              "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)");
    // The data goes out as its UTF-8 bytes, not percent-coded.
    EXPECT_EQ(Body(request), QStringLiteral("name=张").toUtf8());
}

TEST_F(HttpClientTest, GetSendsNonEmptyDataAsBodyAndEmptyDataAsNone)
{
    QString reply, message;
    ASSERT_TRUE(HttpRequest(m_server.Url("/g"), "q=1", reply, message, false));
    ASSERT_TRUE(HttpRequest(m_server.Url("/g"), "", reply, message, false));
    ASSERT_EQ(m_server.Requests().size(), 2);
    EXPECT_TRUE(m_server.Requests()[0].startsWith("GET /g "));
    EXPECT_EQ(Body(m_server.Requests()[0]), "q=1");
    EXPECT_TRUE(Body(m_server.Requests()[1]).isEmpty());
}

TEST_F(HttpClientTest, FailureMessages)
{
    QString reply, message;
    // Both are refused before connecting: the first lacks "://", the second names a scheme other
    // than http or https; Requests() staying empty shows nothing was sent.
    EXPECT_FALSE(HttpRequest("127.0.0.1/x", "", reply, message, true));
    EXPECT_EQ(message, QStringLiteral("127.0.0.1/x不是有效有网络地址！"));
    EXPECT_FALSE(HttpRequest("ftp://127.0.0.1/x", "", reply, message, true));
    EXPECT_EQ(message, QStringLiteral("ftp://127.0.0.1/x不是有效有网络地址！"));
    EXPECT_TRUE(m_server.Requests().isEmpty());

    const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::UnusedPort());
    EXPECT_FALSE(HttpRequest(closed, "", reply, message, false));
    EXPECT_EQ(message, QStringLiteral("对不起，连接服务器失败！"));

    // The server hangs up in the middle of the body.
    m_server.SetRawReply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf");
    // Content-Length 100 with 4 bytes and then a close ends as a failure whose text names the verb
    // in lower case, followed by the error number.
    EXPECT_FALSE(HttpRequest(m_server.Url("/"), "", reply, message, true));
    EXPECT_TRUE(message.startsWith(QStringLiteral("向服务器post失败！错误号："))) << message.toStdString();
    EXPECT_FALSE(HttpRequest(m_server.Url("/"), "", reply, message, false));
    EXPECT_TRUE(message.startsWith(QStringLiteral("向服务器get失败！错误号："))) << message.toStdString();
    // reply has seen only failures since it was declared, so nothing may have been appended to it.
    EXPECT_TRUE(reply.isEmpty());
}

TEST_F(HttpClientTest, CapitalHttpsSchemeIsNeverSentInClear)
{
    // Divisor 20 cuts the send phase to (60000 + 30000) / 20 = 4500 ms and each receive wait to
    // 1500 ms, so the failed handshake with a plain-HTTP server ends quickly.
    HttpSession session(20);
    QString reply, message;
    const QString url = QStringLiteral("HTTPS://127.0.0.1:%1/secret").arg(m_server.Port());
    EXPECT_FALSE(HttpRequestEx(session, nullptr, url, "pw=1", reply, message, "UTF-8", true, false));
    // Neither the path nor the body may appear in anything the server received: the upper-case
    // scheme, lowered by QUrl, must still choose TLS.
    for (const QByteArray& request : m_server.Requests())
        EXPECT_FALSE(request.contains("pw=1") || request.contains("/secret"));

    // The plain scheme in capitals is plain HTTP.
    EXPECT_TRUE(HttpRequest(QStringLiteral("HTTP://127.0.0.1:%1/").arg(m_server.Port()), "", reply,
                            message, false));
}

TEST_F(HttpClientTest, RequestExReadsTheReplyInTheNamedCharset)
{
    const QString text = QStringLiteral("中文回复");
    m_server.SetReply(200, "OK", ToCp936(text));
    HttpSession session;
    QString reply, message;
    // The first call keeps the session's connections open; the later calls close them after their
    // exchange.
    ASSERT_TRUE(HttpRequestEx(session, nullptr, m_server.Url("/"), "", reply, message, "GB2312", false, true));
    EXPECT_EQ(reply, text);

    reply.clear();
    ASSERT_TRUE(HttpRequestEx(session, nullptr, m_server.Url("/"), "", reply, message, "gb2312", false, false));
    // Lower-case "gb2312" reads the code page 936 bytes as UTF-8, so the text comes out different.
    EXPECT_NE(reply, text); // anything but "GB2312" is read as UTF-8

    m_server.SetReply(200, "OK", text.toUtf8());
    reply.clear();
    ASSERT_TRUE(HttpRequestEx(session, nullptr, m_server.Url("/"), "", reply, message, "UTF-8", true, false));
    EXPECT_EQ(reply, text);
    EXPECT_EQ(message, kDone);
}

TEST_F(HttpClientTest, RequestExGoesToTheGivenConnectionsServer)
{
    HttpSession session;
    HttpConnection connection{QStringLiteral("127.0.0.1"), m_server.Port()};
    QString reply, message;
    // A name under .invalid can never resolve, so success shows the connection's server and port
    // were used, while path and query come from the URL.
    ASSERT_TRUE(HttpRequestEx(session, &connection, "http://elsewhere.invalid/api?id=3", "k=v",
                              reply, message, "UTF-8", true, true));
    ASSERT_EQ(m_server.Requests().size(), 1);
    EXPECT_TRUE(m_server.Requests()[0].startsWith("POST /api?id=3 "));
}

TEST_F(HttpClientTest, RequestExGivesUpWhenTheServerDoesNotAnswer)
{
    m_server.SetHang(true);
    // Divisor 50 gives a send phase of 1800 ms and receive waits of 600 ms.
    HttpSession session(50);
    QString reply, message;
    EXPECT_FALSE(HttpRequestEx(session, nullptr, m_server.Url("/slow"), "", reply, message, "UTF-8",
                               false, false));
    EXPECT_TRUE(message.startsWith(QStringLiteral("向服务器get失败！错误号："))) << message.toStdString();
    EXPECT_EQ(m_server.Requests().size(), 1); // sent once; only connecting is retried
}

TEST_F(HttpClientTest, GetStringGivesTheBodyOnlyFor200)
{
    m_server.SetReply(200, "OK", QStringLiteral("Server=db1;").toUtf8());
    EXPECT_EQ(HttpGetString(m_server.Url("/cs/")), QStringLiteral("Server=db1;"));
    EXPECT_TRUE(m_server.Requests()[0].startsWith("GET /cs/ "));
    // 201 and 204 succeed for HttpRequest but not here: only 200 gives a body.
    for (int status : {201, 204, 404}) {
        m_server.SetReply(status, "X", status == 204 ? "" : "body");
        EXPECT_TRUE(HttpGetString(m_server.Url("/")).isEmpty()) << status;
    }
    EXPECT_TRUE(HttpGetString("no-scheme").isEmpty());
    EXPECT_TRUE(HttpGetString(QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::UnusedPort())).isEmpty());
}

TEST_F(HttpClientTest, GetStringAndDownloadFollowUpToFiveRedirects)
{
    // /r1 → /r2 → … → /r6 → /end, by every redirect status, one Location absolute.
    const int statuses[] = {301, 302, 303, 307, 308, 302};
    for (int i = 1; i <= 6; ++i) {
        const QByteArray next = i == 6 ? "/end" : "/r" + QByteArray::number(i + 1);
        // The third hop's Location is an absolute URL; the others are paths on the same server.
        const QByteArray location = i == 3 ? m_server.Url(QString::fromLatin1(next)).toLatin1() : next;
        m_server.SetReplyFor("/r" + QByteArray::number(i), statuses[i - 1], "Moved", "moved",
                             "Location: " + location + "\r\n");
    }
    m_server.SetReplyFor("/end", 200, "OK", "Server=db2;");
    const QByteArray secure = "https://127.0.0.1:" + QByteArray::number(m_server.Port()) + "/end";
    // /tls redirects from http to https on the same plain server, and /ftp to a scheme that is
    // never followed.
    m_server.SetReplyFor("/tls", 302, "Found", "", "Location: " + secure + "\r\n");
    m_server.SetReplyFor("/ftp", 302, "Found", "", "Location: ftp://127.0.0.1/end\r\n");

    // What reached the server, by path; a request that is not plain HTTP (a
    // TLS hello) as "tls". The client may send a request again on a fresh
    // connection, so paths are compared as a set.
    const auto pathsSince = [this](qsizetype first) {
        QSet<QByteArray> paths;
        for (qsizetype i = first; i < m_server.Requests().size(); ++i) {
            const QByteArray& request = m_server.Requests()[i];
            // A method name starts with a letter; a TLS hello does not.
            const bool http = !request.isEmpty() && QChar::isLetter(uchar(request[0]));
            // The second word of the request line is the target path.
            paths.insert(http ? request.left(request.indexOf("\r\n")).split(' ').value(1) : "tls");
        }
        return paths;
    };
    // From /r2, five redirects reach /end and succeed; from /r1 six are needed, so /r6 is fetched,
    // its redirect dropped, and the result is empty.
    const struct
    {
        const char* path;
        QString text;
        QSet<QByteArray> paths;
    } cases[] = {
        {"/r2", QStringLiteral("Server=db2;"), {"/r2", "/r3", "/r4", "/r5", "/r6", "/end"}}, // five redirects
        {"/r1", QString(), {"/r1", "/r2", "/r3", "/r4", "/r5", "/r6"}}, // the sixth is not followed
        {"/tls", QString(), {"/tls", "tls"}},                            // followed to https (no TLS here)
        {"/ftp", QString(), {"/ftp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const qsizetype before = m_server.Requests().size();
        EXPECT_EQ(HttpGetString(m_server.Url(c.path)), c.text);
        EXPECT_EQ(pathsSince(before), c.paths);
    }

    TempFolder folder;
    folder.writeBytes("up", "old");
    // Downloads keep the same limit: from /r1 the sixth redirect fails and the old bytes stay.
    EXPECT_FALSE(DownloadToFile(m_server.Url("/r1"), folder.file("up")));
    EXPECT_EQ(folder.readBytes("up"), "old");
    EXPECT_TRUE(DownloadToFile(m_server.Url("/r2"), folder.file("up")));
    EXPECT_EQ(folder.readBytes("up"), "Server=db2;");
}

TEST_F(HttpClientTest, DownloadReplacesTheFileOnlyWhenComplete)
{
    TempFolder folder;
    const QString path = folder.file("up");
    folder.writeBytes("up", "old contents");

    // A body that delivers 400 of its announced 1000 bytes and then closes must not replace the
    // file.
    m_server.SetRawReply("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(400, 'n'));
    EXPECT_FALSE(DownloadToFile(m_server.Url("/dl"), path));
    EXPECT_EQ(folder.readBytes("up"), "old contents");

    // Each failure says why, for the caller's log.
    QString failure;
    m_server.SetReply(404, "Not Found", "nothing here");
    EXPECT_FALSE(DownloadToFile(m_server.Url("/dl"), path, &failure));
    // Failures carry their own texts: the server's status, the same connect text HttpRequest uses,
    // and for a missing folder the path and the error number.
    EXPECT_EQ(failure, "服务器返回状态 404");
    EXPECT_FALSE(DownloadToFile(QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::UnusedPort()), path,
                                &failure));
    EXPECT_EQ(failure, "对不起，连接服务器失败！");
    EXPECT_EQ(folder.readBytes("up"), "old contents");
    m_server.SetReply(200, "OK", "new");
    EXPECT_FALSE(DownloadToFile(m_server.Url("/dl"), folder.file("no such folder/up"), &failure));
    EXPECT_EQ(failure, "无法写入文件(" + folder.file("no such folder/up") + ")：找不到文件夹（错误号 2）");

    QByteArray binary(200000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);
    m_server.SetReply(200, "OK", binary);
    EXPECT_TRUE(DownloadToFile(m_server.Url("/dl"), path));
    EXPECT_EQ(folder.readBytes("up"), binary);

    m_server.SetReply(200, "OK", "");
    // An empty 200 body empties the file, and the folder then holds only that file, so no working
    // file is left behind.
    EXPECT_TRUE(DownloadToFile(m_server.Url("/dl"), path));
    EXPECT_TRUE(folder.readBytes("up").isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1); // no temporary file left over
}

// A download onto a full disk keeps the file there was and says why.
TEST_F(HttpClientTest, AFullDiskKeepsTheOldFile)
{
    // 128 KiB is 131072 bytes, too little for the 200000-byte reply once Fill has used the rest;
    // where no such disk can be made, the test is skipped.
    SmallDisk disk(128 * 1024);
    if (!disk.Problem().isEmpty())
        GTEST_SKIP() << disk.Problem().toStdString();
    const QString path = disk.file("up");
    ASSERT_TRUE(WriteFileDurably(path, "the old program"));
    ASSERT_TRUE(disk.Fill());
    m_server.SetReply(200, "OK", QByteArray(200000, 'p'));
    QString failure;
    EXPECT_FALSE(DownloadToFile(m_server.Url("/dl"), path, &failure));
    // The text names the target path and the error number the write failed with.
    EXPECT_EQ(failure, "无法写入文件(" + path + ")：磁盘空间不足（错误号 28）");
    EXPECT_EQ(disk.file("up"), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the old program"));
    // Hidden files count too, so a hidden working file left by the failed download would make
    // three.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // the program and the fill
}

// Many downloads on one session into one group: none is in place before the
// group is committed, and a group given up after a failed one leaves none.
TEST_F(HttpClientTest, DownloadsOfAGroupGoInPlaceTogether)
{
    TempFolder folder;
    folder.writeBytes("1_form.dll", "installed");
    HttpSession session;
    {
        // The group goes out of scope uncommitted after one success and one 404, which must leave
        // neither form in place and no working file.
        CWholeFileGroup files;
        m_server.SetReplyFor("/1", 200, "OK", "form 1");
        m_server.SetReplyFor("/2", 404, "Not Found", "");
        QString failure;
        EXPECT_TRUE(DownloadToFile(session, m_server.Url("/1"), files, folder.file("1_form.dll"), &failure));
        EXPECT_FALSE(DownloadToFile(session, m_server.Url("/2"), files, folder.file("2_form.dll"), &failure));
        EXPECT_EQ(failure, "服务器返回状态 404");
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"1_form.dll"});
    EXPECT_EQ(folder.readBytes("1_form.dll"), "installed");

    CWholeFileGroup files;
    m_server.SetReplyFor("/2", 200, "OK", "form 2");
    for (const char* uid : {"1", "2"})
        ASSERT_TRUE(DownloadToFile(session, m_server.Url(QString("/") + uid), files,
                                   folder.file(QString(uid) + "_form.dll")));
    // Downloaded but not committed, the first form still holds its installed bytes.
    EXPECT_EQ(folder.readBytes("1_form.dll"), "installed");
    // Only Commit puts both forms in place together.
    ASSERT_TRUE(files.Commit()) << files.ErrorText().toStdString();
    EXPECT_EQ(folder.readBytes("1_form.dll"), "form 1");
    EXPECT_EQ(folder.readBytes("2_form.dll"), "form 2");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"1_form.dll", "2_form.dll"}));
}

// A session asks the system for its proxy once per server and keeps using
// the answer: every request of the session goes through it.
TEST_F(HttpClientTest, ASessionGoesThroughTheSystemsProxyEveryTime)
{
    const QByteArray before = qgetenv("http_proxy");
    const QByteArray noProxy = qgetenv("no_proxy");
    // Every http request of the session should reach the test server as its proxy; no_proxy is
    // unset so that no host is exempted.
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(m_server.Port()).toUtf8());
    qunsetenv("no_proxy");
    m_server.SetReply(200, "OK", "via the proxy");
    HttpSession session;
    for (int i = 0; i < 2; ++i) {
        QString reply, message;
        // An empty charset reads the reply as UTF-8, as any name other than "GB2312" does.
        EXPECT_TRUE(HttpRequestEx(session, nullptr, QStringLiteral("http://tembra.invalid/page%1").arg(i), QString(),
                                  reply, message, QString(), false, true))
            << message.toStdString();
        EXPECT_EQ(reply, "via the proxy");
    }
    // The environment is restored before the assertions, which could otherwise leave the test
    // early with the proxy still set.
    before.isNull() ? qunsetenv("http_proxy") : qputenv("http_proxy", before);
    if (!noProxy.isNull())
        qputenv("no_proxy", noProxy);
    ASSERT_EQ(m_server.Requests().size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(m_server.Requests()[i].startsWith("GET http://tembra.invalid/page" + QByteArray::number(i) + " "))
            << m_server.Requests()[i].left(60).toStdString();
}

} // namespace
