/*
 * Writes files so that a reader sees either the old content or the new one. FileBeside's Open,
 * Write, Finish and PutInPlace run in that order, each refusing to go on after an earlier failure
 * and keeping the first error number. ReplaceFile chains them for a whole byte string.
 */
#include "FileBeside.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace updater {

namespace {

constexpr const char* kNewFileSuffix = ".new-XXXXXX";
constexpr mode_t kNewFileMode = 0644;

} // namespace

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void SyncFolderOf(const std::string& path)
{
    // The folder keeps its trailing slash, so "/opt/app/prog" gives "/opt/app/"; a bare name has
    // no slash, rfind's npos plus one is 0, and the current folder is synced.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

FileBeside::FileBeside(std::string target) : m_target(std::move(target)) {}

FileBeside::~FileBeside()
{
    Discard();
}

bool FileBeside::Open()
{
    // A second Open drops the file of the first, and the new attempt starts without the earlier
    // error.
    Discard();
    m_error = 0;
    std::string path = m_target + kNewFileSuffix;
    m_fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (m_fd < 0)
        return Fail(errno);
    m_path = std::move(path);
    return true;
}

bool FileBeside::Write(const char* data, size_t size)
{
    if (m_fd < 0)
        return Fail(m_error != 0 ? m_error : EBADF);
    return WriteAll(m_fd, data, size) || Fail(errno);
}

bool FileBeside::Finish(mode_t mode)
{
    if (m_fd < 0)
        return Fail(m_error != 0 ? m_error : EBADF);
    int error = 0;
    if (::fchmod(m_fd, mode) != 0)
        error = errno;
    if (error == 0 && ::fsync(m_fd) != 0)
        error = errno;
    // A file system may say only at the close that the bytes did not fit.
    if (::close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    return error == 0 || Fail(error);
}

bool FileBeside::PutInPlace()
{
    if (m_path.empty() || m_fd >= 0)
        return Fail(m_error != 0 ? m_error : EBADF);
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
        return Fail(errno);
    // Cleared once the rename is done, so that a later Discard does not unlink the name the target
    // now holds.
    m_path.clear();
    SyncFolderOf(m_target);
    return true;
}

void FileBeside::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
}

bool FileBeside::Fail(int error)
{
    // Only the first failure is kept: a Write after a failed Open reports the Open's error, not
    // EBADF.
    if (m_error == 0)
        m_error = error;
    return false;
}

int ReadWholeFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A read of 0 is the end of the file and gives 0; bytes then holds everything read,
            // and on an error what came before it.
            const int error = got < 0 ? errno : 0;
            ::close(fd);
            return error;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

int ReplaceFile(const std::string& path, const std::string& bytes)
{
    struct stat existing;
    // Only the permission bits are kept (07777 masks off the file type); a path that cannot be
    // stat'ed gets 0644.
    const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : kNewFileMode;
    FileBeside file(path);
    if (file.Open() && file.Write(bytes.data(), bytes.size()) && file.Finish(mode) && file.PutInPlace())
        return 0;
    return file.Error();
}

} // namespace updater
