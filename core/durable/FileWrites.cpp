#include "durable/FileWrites.h"

#include "durable/File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace durable {

namespace {

// A file that keeps being found made by another writer and gone by the time
// it is opened is a link to a link not made: it is not tried for ever.
constexpr int kMakeAttempts = 100;

// Waits for the lock. Where the file system takes none the work goes on
// without it, as it did before there were locks.
void Lock(int fd, int operation)
{
    while (::flock(fd, operation) != 0 && errno == EINTR) {
    }
}

// The descriptor is still the file at the path: no writer replaced or
// removed it while this one waited for its lock.
bool IsFileAt(int fd, const std::string& path)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

// 0 when the whole file was read into bytes; else the error number. A
// regular file is read to the size it has (under the readers' or writers'
// lock, the size it keeps); a file without a size, to its end.
int ReadAll(int fd, std::string& bytes)
{
    struct stat info;
    const bool sized = ::fstat(fd, &info) == 0 && info.st_size > 0;
    bytes.resize(sized ? size_t(info.st_size) : 0);
    size_t done = 0;
    char piece[4096];
    for (;;) {
        if (sized && done == bytes.size())
            return 0;
        const ssize_t count = sized ? ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done))
                                    : ::pread(fd, piece, sizeof piece, off_t(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            bytes.resize(done);
            return count < 0 ? errno : 0;
        }
        if (!sized)
            bytes.append(piece, size_t(count));
        done += size_t(count);
    }
}

// Writes the bytes over the file itself; on a failure its old bytes go back
// and it is cut to its old length. 0 when written; else the error number.
int WriteInPlace(int fd, std::string_view bytes, FileSystem& files)
{
    // Old bytes that cannot all be read could not be given back.
    std::string old;
    if (const int error = ReadAll(fd, old))
        return error;
    size_t written = 0;
    int error = files.Write(fd, bytes.data(), bytes.size(), 0, written);
    if (!error)
        error = files.Truncate(fd, off_t(bytes.size()));
    if (!error)
        error = files.Sync(fd);
    if (error) {
        // Writing over bytes the file holds takes no new room on the disk.
        files.Write(fd, old.data(), old.size(), 0, written);
        files.Truncate(fd, off_t(old.size()));
        files.Sync(fd);
    }
    return error;
}

} // namespace

int WriteFile(const std::string& path, std::string_view bytes, WriteMode mode, FileSystem& files)
{
    File file(path, files);
    if (file.Open())
        return file.Write(bytes) && file.Commit() ? 0 : file.Error();
    if (mode != WriteMode::InPlaceWhenFolderIsClosed || (file.Error() != EACCES && file.Error() != EPERM))
        return file.Error();
    const int fd = ::open(file.Target().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return file.Error();
    Lock(fd, LOCK_EX);
    const int error = WriteInPlace(fd, bytes, files);
    const int closed = files.Close(fd);
    return error ? error : closed;
}

FileUpdate::FileUpdate(std::string path, WriteMode mode, FileSystem& files)
    : m_files(files), m_path(std::move(path)), m_mode(mode)
{
}

FileUpdate::~FileUpdate()
{
    Release();
}

void FileUpdate::Release()
{
    if (m_fd < 0)
        return;
    // Still locked: a writer that opened the made file meanwhile finds it
    // gone once it has the lock, and makes it anew.
    if (m_made && !m_written && IsFileAt(m_fd, m_path))
        ::unlink(TargetOf(m_path).c_str());
    ::close(m_fd);
    m_fd = -1;
}

int FileUpdate::Begin()
{
    Release();
    // A writer that replaced the file while this one waited for its lock
    // leaves the lock on a file no longer there: the file at the path is
    // locked anew, for as long as writers keep replacing it.
    for (int makeAttempt = 0; makeAttempt < kMakeAttempts;) {
        m_made = false;
        m_writable = true;
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0 && (errno == EACCES || errno == EROFS)) {
            // Locked all the same: the write says why it cannot be made.
            m_writable = false;
            m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (m_fd < 0 && errno == ENOENT) {
            m_fd = ::open(TargetOf(m_path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno == EEXIST) {
                ++makeAttempt;
                continue;
            }
            // A folder that takes no new file: there is nothing to read or
            // lock, and the write says why it cannot be made.
            if (m_fd < 0)
                return 0;
            m_made = true;
        }
        if (m_fd < 0)
            return errno;
        Lock(m_fd, LOCK_EX);
        if (IsFileAt(m_fd, m_path))
            return 0;
        ::close(m_fd);
        m_fd = -1;
    }
    return EAGAIN;
}

int FileUpdate::Read(std::string& bytes)
{
    if (m_fd < 0) {
        bytes.clear();
        return 0;
    }
    return ReadAll(m_fd, bytes);
}

int FileUpdate::Write(std::string_view bytes)
{
    File file(m_path, m_files);
    if (file.Open()) {
        if (!file.Write(bytes) || !file.Commit())
            return file.Error();
        m_written = true;
        return 0;
    }
    if (m_mode != WriteMode::InPlaceWhenFolderIsClosed || (file.Error() != EACCES && file.Error() != EPERM)
        || m_fd < 0 || !m_writable)
        return file.Error();
    if (const int error = WriteInPlace(m_fd, bytes, m_files))
        return error;
    m_written = true;
    return 0;
}

int AppendFile(const std::string& path, std::string_view bytes, FileSystem& files)
{
    const std::string target = TargetOf(path);
    int fd = -1;
    bool made = false;
    for (int makeAttempt = 0; makeAttempt < kMakeAttempts && fd < 0;) {
        made = false;
        fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) {
                ++makeAttempt;
                continue;
            }
            made = fd >= 0;
        }
        if (fd < 0)
            return errno;
        // Other appenders wait, so that bytes cut off after a failure are
        // this append's own; a file removed meanwhile is made anew.
        Lock(fd, LOCK_EX);
        if (!IsFileAt(fd, target)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return EAGAIN;
    struct stat before;
    if (::fstat(fd, &before) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    size_t written = 0;
    int error = files.Write(fd, bytes.data(), bytes.size(), -1, written);
    if (!error)
        error = files.Sync(fd);
    if (!error) {
        // The bytes are on the disk: the close cannot lose any.
        files.Close(fd);
        return 0;
    }
    // The bytes of this append are cut off only where they end the file,
    // right after where it ended before: a program that appended meanwhile
    // without the lock keeps its bytes.
    const off_t end = written > 0 ? ::lseek(fd, 0, SEEK_CUR) : before.st_size;
    struct stat now;
    const bool onlyOwnAfterOld = ::fstat(fd, &now) == 0 && now.st_size == end
        && end == before.st_size + off_t(written);
    if (onlyOwnAfterOld && made && before.st_size == 0) {
        ::unlink(target.c_str());
    } else if (onlyOwnAfterOld && written > 0) {
        files.Truncate(fd, before.st_size);
        files.Sync(fd);
    }
    files.Close(fd);
    return error;
}

int ReadFile(const std::string& path, std::string& bytes, struct stat* identity)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    Lock(fd, LOCK_SH);
    int error = ReadAll(fd, bytes);
    if (!error && identity && ::fstat(fd, identity) != 0)
        error = errno;
    ::close(fd);
    return error;
}

int MakeFolders(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (::mkdir(folder.c_str(), 0777) == 0)
        return 0;
    if (errno == EEXIST) {
        struct stat info;
        return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT)
        return errno;
    const std::string parent = FolderOf(folder);
    if (parent == folder || parent == "." || parent == "/")
        return ENOENT;
    if (const int error = MakeFolders(parent))
        return error;
    return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

} // namespace durable
