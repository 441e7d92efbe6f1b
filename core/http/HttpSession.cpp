#include "http/HttpSession.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <algorithm>

namespace {

// The platform's defaults for a session nobody configured.
constexpr int kDefaultConnectMs = 60000;
constexpr int kDefaultTransferMs = 30000;

// The system's proxy configuration (on Linux the proxy variables of the
// environment), as a session set up for the system's proxy uses it. It is
// asked once per server of the session: asking it costs about as much as a
// request to a server nearby, and a session lives for one task.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString server = query.url().scheme() + u'|' + query.peerHostName() + u'|'
            + QString::number(query.peerPort()) + u'|' + QString::number(int(query.queryType()));
        const auto known = m_answers.constFind(server);
        if (known != m_answers.constEnd())
            return *known;
        return m_answers[server] = systemProxyForQuery(query);
    }

private:
    QHash<QString, QList<QNetworkProxy>> m_answers;
};

} // namespace

HttpSession::HttpSession(int timeoutDivisor)
    : m_connectTimeoutMs(kDefaultConnectMs)
    , m_sendTimeoutMs(kDefaultTransferMs)
    , m_receiveTimeoutMs(kDefaultTransferMs)
    , m_dataSendTimeoutMs(kDefaultTransferMs)
    , m_dataReceiveTimeoutMs(kDefaultTransferMs)
    , m_connectRetries(1)
    , m_timeoutDivisor(std::max(1, timeoutDivisor))
{
}

HttpSession::~HttpSession() = default;

void HttpSession::SetTimeouts(int connectMs, int sendMs, int receiveMs,
                              int dataSendMs, int dataReceiveMs, int connectRetries)
{
    m_connectTimeoutMs = connectMs;
    m_sendTimeoutMs = sendMs;
    m_receiveTimeoutMs = receiveMs;
    m_dataSendTimeoutMs = dataSendMs;
    m_dataReceiveTimeoutMs = dataReceiveMs;
    m_connectRetries = connectRetries;
}

int HttpSession::SendPhaseTimeoutMs() const
{
    return std::max(1, (m_connectTimeoutMs + std::max(m_sendTimeoutMs, m_dataSendTimeoutMs))
                           / m_timeoutDivisor);
}

int HttpSession::ReceivePhaseTimeoutMs() const
{
    return std::max(1, std::max(m_receiveTimeoutMs, m_dataReceiveTimeoutMs) / m_timeoutDivisor);
}

int HttpSession::ConnectAttempts() const
{
    return std::max(1, m_connectRetries);
}

QNetworkAccessManager& HttpSession::Manager()
{
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setProxyFactory(new SystemProxyFactory);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *m_manager;
}

void HttpSession::CloseConnections()
{
    if (m_manager)
        m_manager->clearConnectionCache();
}
