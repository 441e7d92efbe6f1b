#pragma once

#include "db/DbLink.h"

#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class QTimer;

// The open connections of one thread that no owner holds, each kept by its
// driver text: connecting to a server anew costs tens of milliseconds (a
// server process started, the driver's own queries), so an owner's Connect
// takes a kept connection that still answers, and its Close gives it back
// reset to a fresh session. A connection that cannot be reset (a
// transaction open on it, a server gone, a kind without a reset) is closed
// instead, and one that no longer answers is closed when it is taken, the
// owner then connecting anew: a server that restarted costs one new
// connection, never a failed statement. Kept ones close after the idle
// limit, at the latest when their thread ends; a thread that runs an event
// loop closes them on time, any other as it next takes or gives back one.
// Connections never pass between threads: each thread has a pool of its own.
class CDbConnectionPool
{
public:
    static constexpr std::chrono::milliseconds kIdleLimit{60000};

    // The pool of the calling thread; null once the thread is ending and
    // its pool is gone (what is given back then is closed).
    static CDbConnectionPool* OfThisThread();

    explicit CDbConnectionPool(std::chrono::milliseconds idleLimit = kIdleLimit);
    ~CDbConnectionPool();
    CDbConnectionPool(const CDbConnectionPool&) = delete;
    CDbConnectionPool& operator=(const CDbConnectionPool&) = delete;

    // A kept connection of the key that answers, the last one given back
    // first; null when there is none.
    std::unique_ptr<CDbLink> Take(const QString& key);
    // Keeps the connection, reset, or closes it when it cannot be reset.
    void Put(std::unique_ptr<CDbLink> link);
    // The connections kept now.
    int IdleCount() const { return int(m_idle.size()); }

private:
    struct Idle
    {
        std::unique_ptr<CDbLink> link;
        QDeadlineTimer closesAt;
    };

    void CloseExpired();
    void CloseOnTime();

    std::chrono::milliseconds m_idleLimit;
    // Oldest first.
    std::vector<Idle> m_idle;
    std::unique_ptr<QTimer> m_timer;
};
