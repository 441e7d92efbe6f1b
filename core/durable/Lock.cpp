#include "durable/Lock.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace durable {

namespace {

// The locked files whose last wait ran out, by device and inode.
std::mutex busyMutex;
std::set<std::pair<dev_t, ino_t>> busyFiles;

// The first retries come soon, as a holder at work lets go within
// milliseconds; later ones less often.
constexpr std::chrono::milliseconds kFirstRetry{1};
constexpr std::chrono::milliseconds kLongestRetry{25};

} // namespace

bool TakesNoLocks(int error)
{
    // NFS answers an exclusive lock on a file opened for reading only with
    // EBADF, as it locks with fcntl underneath.
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == EBADF;
}

int LockWithin(FileSystem& files, int fd, int operation)
{
    struct stat info;
    const bool identified = ::fstat(fd, &info) == 0;
    const auto identity = std::make_pair(info.st_dev, info.st_ino);
    bool busy = false;
    if (identified) {
        const std::lock_guard lock(busyMutex);
        busy = busyFiles.count(identity) != 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + (busy ? BusyLockWait : LockWait);
    std::chrono::milliseconds retry = kFirstRetry;
    for (;;) {
        const int error = files.Lock(fd, operation | LOCK_NB);
        if (error != EWOULDBLOCK) {
            if (!error && busy) {
                const std::lock_guard lock(busyMutex);
                busyFiles.erase(identity);
            }
            return error;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            break;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(retry, deadline - now));
        retry = std::min(retry * 2, kLongestRetry);
    }
    if (identified) {
        const std::lock_guard lock(busyMutex);
        busyFiles.insert(identity);
    }
    return ETIMEDOUT;
}

} // namespace durable
