#include "ShellThreads.h"

#include "state/HeapPolicy.h"

#include <QAtomicInt>
#include <QThread>

namespace {
QAtomicInt runningThreads;
} // namespace

void StartShellThread(QThread* thread)
{
    runningThreads.ref();
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        runningThreads.deref();
        thread->deleteLater();
        // What its work freed (a menu merge, a user list) goes back to the system.
        HandBackFreedMemoryLater();
    });
    thread->start();
}

bool ShellThreadsRunning()
{
    return runningThreads.loadAcquire() > 0;
}
