#include "durable/FileWrites.h"

#include "durable/File.h"
#include "durable/FileSteps.h"
#include "durable/Lock.h"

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
// A file read without the writers' lock is read again while it changes
// under the read, this often at most.
constexpr int kUnlockedReads = 10;

// Takes the lock, waiting at most the bounded wait; a file system without
// locks is worked on without them.
int Lock(FileSystem& files, int fd, int operation)
{
    const int error = LockWithin(files, fd, operation);
    return TakesNoLocks(error) ? 0 : error;
}

bool SameContent(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec
        && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Reads the open file whole; without the writers' lock, again while a write
// in place changes it under the read.
int ReadOpenFile(int fd, std::string& bytes, struct stat& identity, bool locked)
{
    for (int attempt = 0;; ++attempt) {
        struct stat before;
        if (::fstat(fd, &before) != 0)
            return errno;
        if (const int error = ReadAll(fd, bytes))
            return error;
        if (::fstat(fd, &identity) != 0)
            return errno;
        if (locked || SameContent(before, identity) || attempt + 1 == kUnlockedReads)
            return 0;
    }
}

} // namespace

int WriteFile(File& file, std::string_view bytes, WriteMode mode, int lockedTarget)
{
    if (file.Open())
        return file.Write(bytes) && file.Commit() ? 0 : file.Error();
    if (mode != WriteMode::InPlaceWhenFolderIsClosed || (file.Error() != EACCES && file.Error() != EPERM))
        return file.Error();
    return file.WriteInPlace(bytes, lockedTarget) ? 0 : file.Error();
}

int WriteFile(const std::string& path, std::string_view bytes, WriteMode mode, FileSystem& files)
{
    File file(path, files);
    return WriteFile(file, bytes, mode);
}

FileUpdate::FileUpdate(std::string path, WriteMode mode, FileSystem& files)
    : m_files(files), m_path(std::move(path)), m_mode(mode), m_lock(m_path, files)
{
}

int FileUpdate::Begin()
{
    return m_lock.TakeForUpdate();
}

int FileUpdate::Read(std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    const int error = ReadAll(fd, bytes);
    ::close(fd);
    return error;
}

int FileUpdate::Write(std::string_view bytes)
{
    File file(m_path, m_files);
    const int error = WriteFile(file, bytes, m_mode, m_lock.LockedFile());
    m_inPlace = file.Committed();
    if (m_inPlace)
        m_lock.FollowFile();
    return error;
}

int ReadUpdatedFile(const std::string& path, std::string& bytes, struct stat* identity, bool& busy,
                    FileSystem& files)
{
    bytes.clear();
    WritersLock lock(path, files);
    busy = lock.TakeForRead() == ETIMEDOUT;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat read;
    const int error = ReadOpenFile(fd, bytes, read, lock.Held());
    ::close(fd);
    if (!error && identity)
        *identity = read;
    return error;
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
        if (const int error = Lock(files, fd, LOCK_EX)) {
            ::close(fd);
            return error;
        }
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
    // A writer that keeps its lock past the wait (a stopped one) leaves the
    // file to be read as it is.
    struct stat read;
    const int error = ReadOpenFile(fd, bytes, read, Lock(SystemFileSystem(), fd, LOCK_SH) == 0);
    ::close(fd);
    if (!error && identity)
        *identity = read;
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
