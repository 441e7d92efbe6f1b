#include "durable/File.h"

#include "durable/FileSteps.h"
#include "durable/FileFamily.h"
#include "durable/Lock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace durable {

namespace {

constexpr int kNewNameAttempts = 100;

std::string RandomLetters()
{
    // The letters need only differ between writers; an exclusive creation
    // keeps any two apart. Each thread draws them from a generator seeded once.
    thread_local std::mt19937 letters(std::random_device{}());
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string drawn;
    for (size_t i = 0; i < NewFileLetters; ++i)
        drawn += char(letter(letters));
    return drawn;
}

// A folder that cannot be synced at all (a file system that does not, a
// folder this process may not open): the renamed file is there all the same.
bool CannotSyncFolder(int error)
{
    return error == EINVAL || error == EOPNOTSUPP || error == EROFS || error == EACCES || error == EPERM
        || error == EBADF;
}

// Writes the bytes over the file itself; on a failure its old bytes go back
// and it is cut to its old length. 0 when written; else the error number.
int Overwrite(int fd, std::string_view bytes, FileSystem& files)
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

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int SyncFolderOf(const std::string& path, FileSystem& files)
{
    const int error = files.SyncFolder(FolderOf(path).c_str());
    return CannotSyncFolder(error) ? 0 : error;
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

File::File(const std::string& path, FileSystem& files, FileFamily* family)
    : m_files(files), m_family(family), m_target(TargetOf(path))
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
    if (const int error = Create())
        return Fail(error);
    if (exists)
        KeepTargetsOwners(old);
    return true;
}

// The new file is made without a name, locked, and only then named: no other
// program ever finds it unlocked while this writer is at work.
int File::Create()
{
    int fd = -1;
    const int error = m_files.Open(FolderOf(m_target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666, fd);
    // Where no unnamed file can be made, it is made under its name and locked
    // at once.
    if (MakesNoUnnamedFiles(error))
        return CreateNamed();
    if (error)
        return error;
    m_fd = fd;
    // Nobody else can reach the file yet, so the lock is free; a file system
    // without locks only leaves the file to the removal of leftovers.
    m_files.Lock(m_fd, LOCK_EX | LOCK_NB);
    const int linked = LinkNamed(fd);
    if (linked != ENOENT || ::access(FolderOf(m_target).c_str(), F_OK) != 0)
        return linked;
    // No /proc to name the file through: made under its name instead.
    ::close(m_fd);
    m_fd = -1;
    return CreateNamed();
}

// The letters of a family's new files in the target's folder, whose mark
// there is held from now on; a file of no family draws its own.
int File::FamilyLetters(std::string& letters)
{
    return m_family ? m_family->LettersIn(FolderOf(m_target), letters) : 0;
}

int File::LinkNamed(int fd)
{
    return TakeName([fd](const std::string& name) { return NameUnnamedFile(fd, name); });
}

int File::CreateNamed()
{
    return TakeName([this](const std::string& name) {
        const int error = m_files.Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666, m_fd);
        if (error) {
            m_fd = -1;
            return error;
        }
        // The moment between the creation and the lock is the only one in
        // which a removal of leftovers could take the file; such a write
        // then fails and says so.
        m_files.Lock(m_fd, LOCK_EX | LOCK_NB);
        return 0;
    });
}

// Gives the new file the first name of the target's, NewFileMark and six
// letters that make (0, EEXIST for a name taken, or the error) can take.
int File::TakeName(const std::function<int(const std::string&)>& make)
{
    std::string letters;
    if (const int error = FamilyLetters(letters))
        return error;
    for (int attempt = 0; attempt < kNewNameAttempts; ++attempt) {
        std::string name = m_target;
        name.append(NewFileMark).append(m_family ? letters : RandomLetters());
        const int error = make(name);
        if (!error) {
            m_newFile = std::move(name);
            return 0;
        }
        // A family's letters are its own: another file of that name is no
        // file of this writer's to take another name beside.
        if (error != EEXIST || m_family)
            return error;
    }
    return EEXIST;
}

// The file stays the same file to its users: its owners where this process
// may give them, and its mode (set-id bits only with the owners they were
// given for).
void File::KeepTargetsOwners(const struct stat& old)
{
    const bool sameOwners = m_files.Chown(m_fd, old.st_uid, old.st_gid) == 0;
    ::fchmod(m_fd, old.st_mode & (sameOwners ? 07777 : 0777));
}

bool File::Write(std::string_view bytes)
{
    if (m_fd < 0)
        return m_error ? false : Fail(EBADF);
    size_t written = 0;
    const int error = m_files.Write(m_fd, bytes.data(), bytes.size(), -1, written);
    return error ? Fail(error) : true;
}

bool File::CopyFrom(const std::string& source)
{
    if (m_fd < 0)
        return m_error ? false : Fail(EBADF);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Fail(errno);
    char buffer[64 * 1024];
    bool copied = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            copied = Fail(errno);
        if (got <= 0 || !Write(std::string_view(buffer, size_t(got))))
            break;
    }
    ::close(in);
    return copied && !m_error;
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
    if (const int error = m_files.Rename(m_newFile.c_str(), m_target.c_str())) {
        // The folder is there but the new file is not: another program
        // removed it, which is what the user is to be told.
        struct stat info;
        const bool removed = error == ENOENT && ::lstat(m_newFile.c_str(), &info) != 0
            && ::stat(FolderOf(m_target).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        return Fail(removed ? NewFileRemoved : error);
    }
    m_newFile.clear();
    m_committed = true;
    return true;
}

bool File::PutInPlace()
{
    if (m_committed)
        return !m_error;
    if (m_newFile.empty() || m_fd >= 0)
        return Fail(m_error ? m_error : EBADF);
    return Rename();
}

bool File::Commit()
{
    if (m_committed)
        return !m_error;
    if (!Open())
        return false;
    if (m_fd < 0) {
        // Closed as a working file: opened again to be synced, and held
        // until it is in place.
        if (const int error = m_files.Open(m_newFile.c_str(), O_RDONLY | O_CLOEXEC, 0, m_fd)) {
            m_fd = -1;
            return Fail(error == ENOENT ? NewFileRemoved : error);
        }
        m_files.Lock(m_fd, LOCK_EX | LOCK_NB);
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
    const int folderSync = SyncFolderOf(m_target, m_files);
    m_files.Close(m_fd);
    m_fd = -1;
    if (folderSync) {
        m_error = folderSync;
        return false;
    }
    return true;
}

bool File::WriteInPlace(std::string_view bytes, int lockedTarget)
{
    int fd = lockedTarget;
    // A target that cannot be written either keeps the reason the new file
    // could not be made.
    if (fd < 0)
        if (const int error = m_files.Open(m_target.c_str(), O_RDWR | O_CLOEXEC, 0, fd))
            return Fail(error);
    m_error = 0;
    int error = 0;
    if (lockedTarget < 0) {
        error = LockWithin(m_files, fd, LOCK_EX);
        if (TakesNoLocks(error))
            error = 0;
    }
    if (!error)
        error = Overwrite(fd, bytes, m_files);
    if (lockedTarget < 0) {
        const int closed = m_files.Close(fd);
        if (!error)
            error = closed;
    }
    if (error)
        return Fail(error);
    m_committed = true;
    return true;
}

} // namespace durable
