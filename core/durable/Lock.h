#pragma once

#include "durable/FileSystem.h"

#include <chrono>

namespace durable {

// How long a program waits for a lock another program holds before it takes
// the file for busy: a holder at work lets go within milliseconds, one that
// is stopped (a debugger, SIGSTOP) or hung never does, and the user is told
// rather than kept waiting.
inline constexpr std::chrono::milliseconds LockWait{3000};
// Once a wait for a lock ran out, the waits for the same lock are this short
// until it is had again: a stopped holder costs one full wait, not one for
// every setting read or written meanwhile.
inline constexpr std::chrono::milliseconds BusyLockWait{200};

// Takes the flock lock (LOCK_SH or LOCK_EX) on fd, waiting at most as above.
// 0 when it is had; ETIMEDOUT when another holder kept it; else the error
// number (ENOLCK or EOPNOTSUPP where the file system takes no locks).
int LockWithin(FileSystem& files, int fd, int operation);

// The file system takes no locks (an NFS mount without its lock service):
// the work goes on without them, as it did before there were any.
bool TakesNoLocks(int error);

} // namespace durable
