/*
 * Sends one request on a session, waits for it in a local event loop, then sorts the finished
 * reply into an outcome. RunHttpExchange calls SendOnce once per attempt and repeats only while
 * the connection is refused and attempts remain. SendOnce bounds the wait with a single-shot
 * timer: it first allows the send phase, then restarts with the receive time-out on each sign of
 * progress. Certificate faults pass by the caller's CertificateChecks. The reply goes back unread,
 * so the caller reads the body after the exchange.
 */
#include "http/HttpExchange.h"

#include "http/HttpSession.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

namespace {

// Full lets none pass. IgnoreDateAndName lets only the expiry, not-yet-valid and host-name faults
// pass. IgnoreDateNameAndAuthority also lets the issuer and trust faults pass. Every other fault
// fails the handshake whatever the setting.
bool IsPassableCertificateError(QSslError::SslError error, CertificateChecks checks)
{
    switch (error) {
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid:
    case QSslError::HostNameMismatch:
        return checks != CertificateChecks::Full;
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return checks == CertificateChecks::IgnoreDateNameAndAuthority;
    default:
        return false;
    }
}

// Errors Qt raises for a reply that did arrive whole but carries a status
// outside 2xx; the status decides those, not the error.
bool IsStatusError(QNetworkReply::NetworkError error)
{
    // Relies on Qt's numbering, where the content errors (access denied through unknown content)
    // and the server errors each form one block. A 404 gives ContentNotFoundError, which falls in
    // the first block, so it still counts as a reply.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// One try's result: the reply it owns, and whether the timer rather than the network ended it.
struct Attempt
{
    std::unique_ptr<QNetworkReply> reply;
    bool timedOut = false;
};

Attempt SendOnce(HttpSession& session, const QNetworkRequest& request, const QByteArray& verb,
                 const QByteArray& body, CertificateChecks checks)
{
    Attempt attempt;
    // Owned at once, so a refused attempt dropped for a retry deletes its reply.
    attempt.reply.reset(session.Manager().sendCustomRequest(request, verb, body));
    QNetworkReply* reply = attempt.reply.get();

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    const int receiveMs = session.ReceivePhaseTimeoutMs();
    // Until the request is out the connect and send time-outs run; after that
    // each wait for more of the reply has the receive time-out.
    const auto progressed = [&timer, receiveMs] { timer.start(receiveMs); };
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::requestSent, &timer, progressed);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, progressed);
    QObject::connect(reply, &QNetworkReply::readyRead, &timer, progressed);
    // Abort finishes the reply with Qt's cancel error, so only the flag tells a time-out from
    // other ends.
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        attempt.timedOut = true;
        reply->abort();
    });
    // Ignoring is all or nothing: one fault that may not pass leaves the whole list unignored, and
    // the handshake fails.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, checks](const QList<QSslError>& errors) {
        for (const QSslError& error : errors) {
            if (!IsPassableCertificateError(error.error(), checks))
                return;
        }
        reply->ignoreSslErrors(errors);
    });
    timer.start(session.SendPhaseTimeoutMs());
    // A reply already finished would not emit finished again, and the loop would never quit.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    return attempt;
}

} // namespace

bool SplitHttpUrl(const QString& text, QUrl& url)
{
    if (!text.contains(QLatin1String("://")))
        return false;
    url = QUrl(text, QUrl::TolerantMode);
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

QNetworkRequest MakeHttpRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

HttpExchangeResult RunHttpExchange(HttpSession& session, const QNetworkRequest& request,
                                   const QByteArray& verb, const QByteArray& body,
                                   CertificateChecks checks)
{
    HttpExchangeResult result;
    // With ConnectAttempts() of 3 and a server that refuses each time, attempts 1 and 2 continue
    // and attempt 3 ends as ConnectFailed; any other error ends the loop on its first attempt.
    for (int attemptNo = 1;; ++attemptNo) {
        Attempt attempt = SendOnce(session, request, verb, body, checks);
        const QNetworkReply::NetworkError error = attempt.reply->error();
        // Qt does not tell when a connection is up, so a time-out counts as
        // a broken exchange and only a refused connection is tried again.
        const bool notConnected = error == QNetworkReply::ConnectionRefusedError;
        if (notConnected && attemptNo < session.ConnectAttempts())
            continue;

        const QVariant status = attempt.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Zero when no status line arrived, as with no connection or a time-out before the
        // headers.
        result.m_nStatus = status.isValid() ? status.toInt() : 0;
        // A time-out is reported as TimeoutError rather than the cancel error that abort leaves.
        result.m_nErrorCode = attempt.timedOut ? QNetworkReply::TimeoutError : error;
        if (error == QNetworkReply::HostNotFoundError)
            result.m_outcome = HttpOutcome::HostNotFound;
        else if (notConnected)
            result.m_outcome = HttpOutcome::ConnectFailed;
        else if (!attempt.timedOut && result.m_nStatus > 0
                 && (error == QNetworkReply::NoError || IsStatusError(error)))
            result.m_outcome = HttpOutcome::Replied;
        else
            result.m_outcome = HttpOutcome::Failed;
        result.m_reply = std::move(attempt.reply);
        return result;
    }
}
