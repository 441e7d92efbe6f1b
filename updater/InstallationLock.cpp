/*
 * Takes the installation lock in the constructor and holds it through the open folder descriptor
 * until the destructor closes it.
 */
#include "InstallationLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace updater {

InstallationLock::InstallationLock(const std::string& folder, LockCall lock)
{
    if (!lock)
        lock = ::flock;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    int result = 0;
    do {
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; only an
        // interrupted call is tried again.
        result = lock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        m_error = errno;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

InstallationLock::~InstallationLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool InstallationLock::Unsupported() const
{
    return !Held() && (m_error == ENOLCK || m_error == EOPNOTSUPP);
}

} // namespace updater
