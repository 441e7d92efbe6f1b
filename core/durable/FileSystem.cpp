#include "durable/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace durable {

namespace {

FileSystem systemFiles;
std::atomic<FileSystem*> currentFiles{&systemFiles};

} // namespace

FileSystem::~FileSystem() = default;

int FileSystem::Write(int fd, const char* data, size_t size, off_t offset, size_t& written)
{
    written = 0;
    while (written < size) {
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

FileSystem& CurrentFileSystem()
{
    return *currentFiles.load();
}

UseFileSystem::UseFileSystem(FileSystem& files) : m_previous(currentFiles.exchange(&files))
{
}

UseFileSystem::~UseFileSystem()
{
    currentFiles.store(m_previous);
}

} // namespace durable
