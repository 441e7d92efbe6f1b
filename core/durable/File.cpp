#include "durable/File.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace durable {

namespace {

constexpr int kNewNameAttempts = 100;

std::string NewFileName(const std::string& target)
{
    // The letters need only differ between writers; O_EXCL keeps any two
    // apart. Each thread draws them from a generator seeded once.
    thread_local std::mt19937 letters(std::random_device{}());
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string name = target;
    name += NewFileMark;
    for (size_t i = 0; i < NewFileLetters; ++i)
        name += char(letter(letters));
    return name;
}

} // namespace

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolderOf(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string TargetOf(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string target = resolved;
        std::free(resolved);
        return target;
    }
    // A link to a file not made yet: the name it holds, beside the link when
    // it is relative.
    char named[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), named, sizeof named);
    if (length <= 0 || size_t(length) >= sizeof named)
        return path;
    const std::string target(named, size_t(length));
    return target.front() == '/' ? target : FolderOf(path) + '/' + target;
}

File::File(const std::string& path, FileSystem& files) : m_files(files), m_target(TargetOf(path))
{
}

File::~File()
{
    RemoveNewFile();
}

void File::RemoveNewFile()
{
    if (!m_newFile.empty())
        ::unlink(m_newFile.c_str());
    m_newFile.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool File::Fail(int error)
{
    if (!m_error)
        m_error = error;
    RemoveNewFile();
    return false;
}

bool File::Open()
{
    if (m_error || !m_newFile.empty())
        return !m_error;
    struct stat old;
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return Fail(EISDIR);
    // A file its owner made read-only is not replaced, as it could not be
    // written either.
    if (exists && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail(errno);
    for (int attempt = 0; attempt < kNewNameAttempts && m_fd < 0; ++attempt) {
        std::string name = NewFileName(m_target);
        m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_newFile = std::move(name);
        else if (errno != EEXIST)
            return Fail(errno);
    }
    if (m_fd < 0)
        return Fail(EEXIST);
    // Nobody else has the new file open yet, so the lock is free; a file
    // system without locks only leaves the file to the removal of leftovers.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    if (exists) {
        // The file stays the same file to its users: its owners where this
        // process may give them, and its mode (set-id bits only with the
        // owners they were given for).
        const bool sameOwners = ::fchown(m_fd, old.st_uid, old.st_gid) == 0;
        ::fchmod(m_fd, old.st_mode & (sameOwners ? 07777 : 0777));
    }
    return true;
}

bool File::Write(std::string_view bytes)
{
    if (m_fd < 0)
        return m_error ? false : Fail(EBADF);
    size_t written = 0;
    const int error = m_files.Write(m_fd, bytes.data(), bytes.size(), -1, written);
    return error ? Fail(error) : true;
}

bool File::SetMode(mode_t mode)
{
    if (m_fd < 0)
        return m_error ? false : Fail(EBADF);
    return ::fchmod(m_fd, mode) == 0 || Fail(errno);
}

bool File::Sync()
{
    if (m_fd < 0)
        return m_error ? false : Fail(EBADF);
    if (const int error = m_files.Sync(m_fd))
        return Fail(error);
    m_synced = true;
    return true;
}

bool File::Close()
{
    if (m_fd < 0)
        return !m_error && !m_newFile.empty();
    const int fd = m_fd;
    m_fd = -1;
    const int error = m_files.Close(fd);
    return error ? Fail(error) : true;
}

void File::Cancel()
{
    Fail(ECANCELED);
}

bool File::Rename()
{
    if (const int error = m_files.Rename(m_newFile.c_str(), m_target.c_str()))
        return Fail(error);
    m_newFile.clear();
    m_committed = true;
    return true;
}

bool File::PutInPlace()
{
    if (m_committed)
        return true;
    if (m_newFile.empty() || m_fd >= 0)
        return Fail(m_error ? m_error : EBADF);
    return Rename();
}

bool File::Commit()
{
    if (m_committed)
        return true;
    if (!Open())
        return false;
    if (m_fd < 0) {
        // Closed as a working file: opened again to be synced, and held
        // until it is in place.
        m_fd = ::open(m_newFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return Fail(errno);
        ::flock(m_fd, LOCK_EX | LOCK_NB);
        m_synced = false;
    }
    if (!m_synced && !Sync())
        return false;
    // The new file is renamed while it is still open and locked: a writer
    // that then opens the target waits for it, and no removal of leftovers
    // can take it first. Its bytes are on the disk, so the close that
    // follows cannot lose any.
    if (!Rename())
        return false;
    SyncFolderOf(m_target);
    m_files.Close(m_fd);
    m_fd = -1;
    return true;
}

} // namespace durable
