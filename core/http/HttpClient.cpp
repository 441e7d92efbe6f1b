/*
 * Sends form data over HTTP with GET or POST, fetches pages as text and downloads bodies into
 * durable files. Form requests go through FormExchange, which adds the form header lines and
 * accepts any 2xx status. Fetches and downloads go through FetchWith200, which follows redirects,
 * needs exactly 200 and then hands the open reply to a reader callback. HttpRequestEx and the
 * group download use the caller's HttpSession, while the other functions make their own. The
 * response readers append to the caller's string rather than replacing it.
 */
#include "http/HttpClient.h"

#include "http/HttpExchange.h"
#include "http/HttpSession.h"
#include "http/UrlCoding.h"
#include "durable/DurableFile.h"
#include "durable/WholeFileGroup.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Added to every form-data request, in this order.
const char* const kFormHeaderLines[] = {
    "Content-Type: application/x-www-form-urlencoded",
    "Accept: */*",
    "Accept-Language: zh-CN",
    "User-Agent:Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)",
};

const QString kMsgDone = QStringLiteral("提交成功完成！");
const QString kMsgInvalidUrlSuffix = QStringLiteral("不是有效有网络地址！");
const QString kMsgNoConnection = QStringLiteral("对不起，连接服务器失败！");
const QString kMsgAddressNotFound = QStringLiteral("找不到网络地址");
const QString kMsgServerError = QStringLiteral("网站服务器错误");
const char* const kMsgPostFailed = "向服务器post失败！错误号：%1";
const char* const kMsgGetFailed = "向服务器get失败！错误号：%1";
const QString kMsgStatus = QStringLiteral("服务器返回状态 %1");

const QString kCharsetGb2312 = QStringLiteral("GB2312");

// The interactive time-outs of the caller's session.
constexpr int kExConnectMs = 5000;
constexpr int kExSendMs = 2000;
constexpr int kExReceiveMs = 7000;
constexpr int kExDataSendMs = 2000;
constexpr int kExDataReceiveMs = 7000;
constexpr int kExConnectRetries = 2;

constexpr qint64 kReadChunk = 1024;

// Opening a URL directly follows this many redirects.
constexpr int kMaxRedirects = 5;

// Each line is split at its first colon and the value is trimmed, so "User-Agent:" works without a
// blank. A header already on the request is kept, not replaced.
QNetworkRequest MakeFormRequest(const QUrl& url)
{
    QNetworkRequest request = MakeHttpRequest(url);
    for (const char* line : kFormHeaderLines) {
        const QByteArray text(line);
        const qsizetype colon = text.indexOf(':');
        const QByteArray name = text.left(colon);
        if (!request.hasRawHeader(name))
            request.setRawHeader(name, text.mid(colon + 1).trimmed());
    }
    return request;
}

// Why an exchange brought no reply; empty when it did.
QString ExchangeFailure(const QString& url, const HttpExchangeResult& result, bool post)
{
    // Only a Replied outcome gives an empty string; host-not-found names the URL, and Failed puts
    // the error code into the GET or POST message.
    switch (result.m_outcome) {
    case HttpOutcome::HostNotFound:
        return kMsgAddressNotFound + url;
    case HttpOutcome::ConnectFailed:
        return kMsgNoConnection;
    case HttpOutcome::Failed:
        return QString::fromUtf8(post ? kMsgPostFailed : kMsgGetFailed).arg(result.m_nErrorCode);
    case HttpOutcome::Replied:
        break;
    }
    return QString();
}

// The exchange both form-data requests share; the reply is read by the
// charset's reader.
bool FormExchange(HttpSession& session, const HttpConnection* connection, const QString& url,
                  const QString& data, QString& reply, QString& message, bool gb2312, bool post)
{
    // The success message is set first and stays unless a later step fails.
    message = kMsgDone;
    QUrl target;
    if (!SplitHttpUrl(url, target)) {
        message = url + kMsgInvalidUrlSuffix;
        return false;
    }
    // A given connection replaces the URL's host and port; the rest of the URL is kept.
    if (connection) {
        target.setHost(connection->m_strServer);
        target.setPort(connection->m_nPort);
    }
    const HttpExchangeResult result = RunHttpExchange(
        session, MakeFormRequest(target), post ? "POST" : "GET", WideToUtf8(data),
        CertificateChecks::IgnoreDateNameAndAuthority);
    if (result.m_outcome != HttpOutcome::Replied) {
        message = ExchangeFailure(url, result, post);
        return false;
    }
    // Any 2xx status counts as success here, unlike FetchWith200, which needs exactly 200.
    if (result.m_nStatus < 200 || result.m_nStatus > 299) {
        message = kMsgServerError + url;
        return false;
    }
    return gb2312 ? ReadResponseGb2312(*result.m_reply, reply) : ReadResponseUtf8(*result.m_reply, reply);
}

// The whole body of a plain fetch that answered 200 in the end. When it
// fails, failure says why.
template<typename Reader>
bool FetchWith200(HttpSession& session, const QString& url, CertificateChecks checks, Reader read,
                  QString& failure)
{
    QUrl target;
    if (!SplitHttpUrl(url, target)) {
        failure = url + kMsgInvalidUrlSuffix;
        return false;
    }
    // As the system's URL opening does, redirects are followed as long as
    // they keep the scheme or go from http to https.
    QNetworkRequest request = MakeHttpRequest(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    const HttpExchangeResult result = RunHttpExchange(session, request, "GET", QByteArray(), checks);
    if (result.m_outcome != HttpOutcome::Replied) {
        failure = ExchangeFailure(url, result, false);
        return false;
    }
    // A redirect that was not followed, or any other status such as 204, fails with the status in
    // the message.
    if (result.m_nStatus != 200) {
        failure = kMsgStatus.arg(result.m_nStatus);
        return false;
    }
    // The reader runs only after a 200, so a download opens its file only when a body is there to
    // write.
    return read(*result.m_reply, failure);
}

// Writes the rest of the response into the new file; false, with the file's
// failure, when any of it could not be written.
bool WriteResponse(QIODevice& response, CDurableFile& file)
{
    if (!file.Open())
        return false;
    // Copies in 64 KiB pieces until read gives no more bytes; the first failed Write ends the copy
    // with false.
    char buffer[64 * 1024];
    qint64 count;
    while ((count = response.read(buffer, sizeof buffer)) > 0) {
        if (!file.Write(QByteArrayView(buffer, count)))
            return false;
    }
    return true;
}

// A download's body into the file; false with the reason in failure.
template<typename Writer>
bool Download(HttpSession& session, const QString& url, Writer write, QString* failure)
{
    QString why;
    const bool done = FetchWith200(session, url, CertificateChecks::Full, write, why);
    // failure may be null, and it is written only when the download fails.
    if (!done && failure)
        *failure = why;
    return done;
}

QByteArray ReadWholeResponse(QIODevice& response)
{
    QByteArray bytes;
    char buffer[kReadChunk];
    qint64 count;
    while ((count = response.read(buffer, kReadChunk)) > 0)
        bytes.append(buffer, count);
    return bytes;
}

} // namespace

bool HttpRequest(const QString& url, const QString& data, QString& reply, QString& message,
                 bool post)
{
    HttpSession session;
    return FormExchange(session, nullptr, url, data, reply, message, false, post);
}

bool HttpRequestEx(HttpSession& session, const HttpConnection* connection, const QString& url,
                   const QString& data, QString& reply, QString& message,
                   const QString& charset, bool post, bool keepConnection)
{
    // The time-outs are set on every call, in the order connect, send, receive, data send, data
    // receive, then the connect retry count.
    session.SetTimeouts(kExConnectMs, kExSendMs, kExReceiveMs, kExDataSendMs, kExDataReceiveMs,
                        kExConnectRetries);
    // The charset is compared exactly, so "GB2312" selects the GB2312 reader, while "gb2312" or
    // any other text reads UTF-8.
    const bool ok = FormExchange(session, connection, url, data, reply, message,
                                 charset == kCharsetGb2312, post);
    // A connection opened here is never handed back, so only the caller's
    // own connection may stay open.
    if (!keepConnection || !connection)
        session.CloseConnections();
    return ok;
}

QString HttpGetString(const QString& url)
{
    QString text;
    QString unused;
    HttpSession session;
    // The failure text is dropped, so an empty result may mean a failed fetch or an empty body.
    FetchWith200(
        session, url, CertificateChecks::IgnoreDateAndName,
        [&text](QIODevice& response, QString&) { return ReadResponseUtf8(response, text); }, unused);
    return text;
}

bool DownloadToFile(const QString& url, const QString& path, QString* failure)
{
    CDurableFile file(path);
    // Commit is called only after a whole 200 body was written; a failed download returns before
    // it.
    if (!DownloadToFile(url, file, failure))
        return false;
    if (file.Commit())
        return true;
    // A failed Commit reports the file's error text.
    if (failure)
        *failure = file.ErrorText();
    return false;
}

bool DownloadToFile(const QString& url, CDurableFile& file, QString* failure)
{
    HttpSession session;
    // Leaves committing the file to the caller.
    return Download(
        session, url,
        [&file](QIODevice& response, QString& problem) {
            if (WriteResponse(response, file))
                return true;
            problem = file.ErrorText();
            return false;
        },
        failure);
}

bool DownloadToFile(HttpSession& session, const QString& url, CWholeFileGroup& files, const QString& path,
                    QString* failure)
{
    return Download(
        session, url,
        [&files, &path](QIODevice& response, QString& problem) {
            // The file joins the group only after a 200 reply and is closed but not committed
            // here.
            CDurableFile& file = files.Add(path);
            if (WriteResponse(response, file) && file.Close())
                return true;
            problem = file.ErrorText();
            return false;
        },
        failure);
}

bool ReadResponseUtf8(QIODevice& response, QString& text)
{
    // Always returns true; the decoded body is added after whatever text already held.
    text += Utf8ToString(ReadWholeResponse(response));
    return true;
}

bool ReadResponseGb2312(QIODevice& response, QString& text)
{
    QString converted;
    // Converted into a local string first, then appended, so text keeps what it held.
    Gb2312ToString(ReadWholeResponse(response), converted);
    text += converted;
    return true;
}
