#include "state/HeapPolicy.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <malloc.h>

#include <atomic>
#include <climits>

namespace {

std::atomic<bool> handBackPosted{false};

} // namespace

void KeepFreedMemory()
{
    // By default glibc maps a block of more than 128 KiB on its own and
    // unmaps it when it is freed, and gives the heap's top back once 128 KiB
    // of it are free (at most 32 MiB and 64 MiB once it adapts). The next
    // call then maps the memory again page by page: a long template filled,
    // a script cut, a large stored form decoded and parsed or a large grid
    // made paid page faults on every call, which on a virtual machine cost
    // more than the work, and its time grew faster than its input (a stored
    // form of 20 MB took five times as long as with its memory kept, even
    // under those ceilings). So nothing is mapped apart and nothing given
    // back by the heap itself: the memory goes back when the work that took
    // it has ended (HandBackFreedMemory).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    // One heap for every thread: a thread's own heap keeps its top even
    // through malloc_trim, so six workers that freed 24 MiB each held 147 MiB
    // after they ended. The program's threads allocate little beside the GUI
    // thread, and small blocks stay in each thread's own cache.
    mallopt(M_ARENA_MAX, 1);
}

void HandBackFreedMemory()
{
    malloc_trim(0);
}

void HandBackFreedMemoryLater()
{
    QCoreApplication* const app = QCoreApplication::instance();
    if (!app) {
        HandBackFreedMemory();
        return;
    }
    if (handBackPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            handBackPosted = false;
            HandBackFreedMemory();
        },
        Qt::QueuedConnection);
}
