#include "durable/WritersLock.h"

#include "durable/File.h"
#include "durable/FileSteps.h"
#include "durable/Lock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace durable {

namespace {

// A file that keeps being replaced by other writers while this one waits
// for its lock is not waited for without end.
constexpr int kLockAttempts = 100;

// Read and write for exactly those whom the mode lets write.
mode_t WritersOnly(mode_t mode)
{
    const mode_t write = mode & 0222;
    return write | (write << 1);
}

// The mode a new file gets: 0666 less the umask, read from the process's
// status rather than set and put back, which would race with other threads.
mode_t NewFileMode()
{
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &value) == 1)
                mask = mode_t(value);
        std::fclose(status);
    }
    return 0666 & ~mask;
}

} // namespace

WritersLock::WritersLock(std::string path, FileSystem& files)
    : m_files(files), m_path(TargetOf(path)), m_lockPath(m_path + std::string(LockFileSuffix))
{
}

WritersLock::~WritersLock()
{
    Release();
}

void WritersLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_onLockFile = false;
}

// Opens the lock file for writing, making it when it is missing.
int WritersLock::OpenLockFile()
{
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int error = m_files.Open(m_lockPath.c_str(), O_RDWR | O_CLOEXEC, 0, m_fd);
        if (error != ENOENT)
            return error;
        const int made = MakeLockFile();
        if (made != EEXIST)
            return made;
    }
    return EEXIST;
}

// Makes the lock file with its owners and mode before it has a name, so
// that no writer ever finds it closed to it for a moment; EEXIST when
// another writer made it first.
int WritersLock::MakeLockFile()
{
    const int error = m_files.Open(FolderOf(m_lockPath).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600, m_fd);
    if (MakesNoUnnamedFiles(error)) {
        // Without unnamed files it is made under its name: the moment before
        // its mode is set is the only one in which another writer finds it
        // closed to it.
        if (const int named = m_files.Open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600, m_fd))
            return named;
        m_onLockFile = true;
        FollowFile();
        return 0;
    }
    if (error)
        return error;
    m_onLockFile = true;
    FollowFile();
    const int linked = NameUnnamedFile(m_fd, m_lockPath);
    if (linked)
        Release();
    return linked;
}

int WritersLock::LockTheFileItself()
{
    // Replaced by a writer while this one waited, the file at the path is
    // locked anew.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (m_files.Open(m_path.c_str(), O_RDWR | O_CLOEXEC, 0, m_fd) != 0) {
            m_fd = -1;
            return 0;
        }
        const int error = LockWithin(m_files, m_fd, LOCK_EX);
        if (error == ETIMEDOUT || TakesNoLocks(error)) {
            Release();
            return error == ETIMEDOUT ? error : 0;
        }
        if (!error && IsFileAt(m_fd, m_path))
            return 0;
        Release();
    }
    return 0;
}

int WritersLock::TakeForUpdate()
{
    Release();
    if (const int error = OpenLockFile()) {
        m_fd = -1;
        // A lock file there that this writer may not open was given to
        // another user by hand: locking the file itself would not keep this
        // writer apart from those who hold the lock file.
        if (::access(m_lockPath.c_str(), F_OK) == 0)
            return error;
        return LockTheFileItself();
    }
    return LockTheLockFile(LOCK_EX);
}

int WritersLock::TakeForRead()
{
    Release();
    if (m_files.Open(m_lockPath.c_str(), O_RDONLY | O_CLOEXEC, 0, m_fd) != 0) {
        m_fd = -1;
        return 0;
    }
    return LockTheLockFile(LOCK_SH);
}

// Locks the lock file open at m_fd: 0, also where the file system takes no
// locks (none is held then), or ETIMEDOUT.
int WritersLock::LockTheLockFile(int operation)
{
    m_onLockFile = true;
    const int error = LockWithin(m_files, m_fd, operation);
    if (error)
        Release();
    return error == ETIMEDOUT ? error : 0;
}

void WritersLock::FollowFile()
{
    struct stat lock;
    if (!m_onLockFile || ::fstat(m_fd, &lock) != 0)
        return;
    // Only its owner or root may set them; anybody else leaves them as they are.
    if (lock.st_uid != ::geteuid() && ::geteuid() != 0)
        return;
    struct stat file;
    if (::stat(m_path.c_str(), &file) != 0) {
        // No file yet: those who may make it in the folder may lock it, as
        // the mode of a new file (0666 less the umask) will let them write it.
        file.st_mode = NewFileMode();
        file.st_uid = lock.st_uid;
        file.st_gid = lock.st_gid;
    }
    if (lock.st_uid != file.st_uid || lock.st_gid != file.st_gid)
        m_files.Chown(m_fd, file.st_uid, file.st_gid);
    if ((lock.st_mode & 07777) != WritersOnly(file.st_mode))
        ::fchmod(m_fd, WritersOnly(file.st_mode));
}

} // namespace durable
