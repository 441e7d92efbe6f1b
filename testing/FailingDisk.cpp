/*
 * Injects errors into one chosen step of the durable file system. Each override asks Failure
 * whether this call of the step fails, and otherwise forwards to the real durable::FileSystem.
 * Failure first lets PassFirst's calls through, then fails until the count runs out, running the
 * BeforeFailing hook just before each failure.
 */
#include "FailingDisk.h"

#include <algorithm>

FailingDisk::FailingDisk(Step step, int error, int times) : m_step(step), m_error(error), m_left(times)
{
}

// With times 2 and PassFirst(1), the first matching call passes, the next two return the error and
// every later one returns 0.
int FailingDisk::Failure(Step step)
{
    if (step != m_step || m_left <= 0)
        return 0;
    if (m_passing > 0) {
        --m_passing;
        return 0;
    }
    --m_left;
    ++m_failures;
    if (m_beforeFailing)
        m_beforeFailing();
    return m_error;
}

int FailingDisk::Open(const char* path, int flags, mode_t mode, int& fd)
{
    const int error = Failure(Step::Open);
    return error ? error : durable::FileSystem::Open(path, flags, mode, fd);
}

int FailingDisk::Lock(int fd, int operation)
{
    const int error = Failure(Step::Lock);
    return error ? error : durable::FileSystem::Lock(fd, operation);
}

int FailingDisk::Chown(int fd, uid_t owner, gid_t group)
{
    const int error = Failure(Step::Chown);
    return error ? error : durable::FileSystem::Chown(fd, owner, group);
}

int FailingDisk::Write(int fd, const char* data, size_t size, off_t offset, size_t& written)
{
    // Calls that won't fail still go through Failure so that PassFirst's count is used up by
    // writes as well.
    if (m_step != Step::Write || m_left <= 0 || m_passing > 0) {
        Failure(Step::Write);
        return durable::FileSystem::Write(fd, data, size, offset, written);
    }
    // A failing write first stores up to TakeBeforeFailing's bytes (0 by default), so the caller
    // sees a short write alongside the error.
    durable::FileSystem::Write(fd, data, std::min(size, m_bytesTaken), offset, written);
    return Failure(Step::Write);
}

int FailingDisk::Sync(int fd)
{
    const int error = Failure(Step::Sync);
    return error ? error : durable::FileSystem::Sync(fd);
}

int FailingDisk::SyncFolder(const char* folder)
{
    const int error = Failure(Step::SyncFolder);
    return error ? error : durable::FileSystem::SyncFolder(folder);
}

int FailingDisk::Close(int fd)
{
    const int error = Failure(Step::Close);
    // The descriptor goes whatever the answer, as on Linux.
    const int closed = durable::FileSystem::Close(fd);
    // The injected error is reported even though the descriptor was really closed.
    return error ? error : closed;
}

int FailingDisk::Truncate(int fd, off_t size)
{
    const int error = Failure(Step::Truncate);
    return error ? error : durable::FileSystem::Truncate(fd, size);
}

int FailingDisk::Rename(const char* from, const char* to)
{
    const int error = Failure(Step::Rename);
    return error ? error : durable::FileSystem::Rename(from, to);
}
