#include "db/DbConnectionPool.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <algorithm>

namespace
{
// Set as the thread's pool is destroyed: owners that close their
// connections after it (objects destroyed later at the thread's or the
// program's end) close them for good.
thread_local bool t_poolEnded = false;

struct ThreadPool
{
    CDbConnectionPool pool;
    ~ThreadPool() { t_poolEnded = true; }
};
} // namespace

CDbConnectionPool* CDbConnectionPool::OfThisThread()
{
    if (t_poolEnded)
        return nullptr;
    thread_local ThreadPool owner;
    return &owner.pool;
}

CDbConnectionPool::CDbConnectionPool(std::chrono::milliseconds idleLimit)
    : m_idleLimit(idleLimit)
{
}

CDbConnectionPool::~CDbConnectionPool() = default;

std::unique_ptr<CDbLink> CDbConnectionPool::Take(const QString& key)
{
    CloseExpired();
    for (std::size_t i = m_idle.size(); i-- > 0;) {
        if (m_idle[i].link->Key() != key)
            continue;
        std::unique_ptr<CDbLink> link = std::move(m_idle[i].link);
        m_idle.erase(m_idle.begin() + qsizetype(i));
        if (link->Answers())
            return link;
        // Gone (a server restarted, a file moved away): closed, and the
        // next kept one of the key is tried.
    }
    return nullptr;
}

void CDbConnectionPool::Put(std::unique_ptr<CDbLink> link)
{
    CloseExpired();
    if (!link->Reset())
        return;
    m_idle.push_back({std::move(link), QDeadlineTimer(m_idleLimit)});
    CloseOnTime();
}

void CDbConnectionPool::CloseExpired()
{
    const auto expired = std::find_if(m_idle.begin(), m_idle.end(),
                                      [](const Idle& idle) { return !idle.closesAt.hasExpired(); });
    m_idle.erase(m_idle.begin(), expired);
}

// The timer wakes when the oldest kept connection is due; a thread without
// an event loop has none, and closes them as it takes and gives back.
void CDbConnectionPool::CloseOnTime()
{
    if (m_idle.empty() || !QAbstractEventDispatcher::instance())
        return;
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
            CloseExpired();
            CloseOnTime();
        });
    }
    if (!m_timer->isActive())
        m_timer->start(std::chrono::milliseconds(m_idle.front().closesAt.remainingTime()));
}
