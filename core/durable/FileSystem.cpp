/*
 * Each virtual step makes one POSIX call and answers 0 or errno, so a test subclass can fail any
 * single step, and SystemFileSystem hands out one shared instance.
 */
#include "durable/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace durable {

FileSystem::~FileSystem() = default;

int FileSystem::Open(const char* path, int flags, mode_t mode, int& fd)
{
    // A call that a signal interrupted (EINTR) is made again rather than reported as a failure.
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

int FileSystem::Lock(int fd, int operation)
{
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int FileSystem::Chown(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group) == 0 ? 0 : errno;
}

int FileSystem::Write(int fd, const char* data, size_t size, off_t offset, size_t& written)
{
    written = 0;
    while (written < size) {
        // A negative offset writes at the file position; otherwise each retry goes to offset plus
        // what was taken: offset 100 with 40 of 64 bytes taken writes the last 24 at 140.
        const ssize_t count = offset < 0 ? ::write(fd, data + written, size - written)
                                         : ::pwrite(fd, data + written, size - written, offset + off_t(written));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A disk that takes nothing without saying why is a failing one.
        if (count == 0)
            return EIO;
        written += size_t(count);
    }
    return 0;
}

int FileSystem::Sync(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

int FileSystem::SyncFolder(const char* folder)
{
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The sync's error is taken before close, so the close cannot change it.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int FileSystem::Close(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

int FileSystem::Truncate(int fd, off_t size)
{
    return ::ftruncate(fd, size) == 0 ? 0 : errno;
}

int FileSystem::Rename(const char* from, const char* to)
{
    return ::rename(from, to) == 0 ? 0 : errno;
}

FileSystem& SystemFileSystem()
{
    static FileSystem system;
    return system;
}

} // namespace durable
