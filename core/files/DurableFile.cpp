#include "files/DurableFile.h"

#include "files/FileWriteTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNewNameLetters = 6;
constexpr int kNewNameAttempts = 100;

// The failures tests ask for, one per step; 0 when none is pending.
std::atomic<int> pendingFailures[3] = {0, 0, 0};

// The error number a test asked this step to fail with, once; 0 otherwise.
int TestFailure(DurableFileStep step)
{
    return pendingFailures[static_cast<int>(step)].exchange(0);
}

// The file that writing the path replaces: the path itself, or the file a
// symbolic link there names (also one not made yet).
QByteArray TargetOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return QFile::encodeName(path);
    const QString canonical = info.canonicalFilePath();
    return QFile::encodeName(canonical.isEmpty() ? info.symLinkTarget() : canonical);
}

QByteArray FolderOfTarget(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : target.left(slash);
}

QByteArray NewFileName(const QByteArray& target)
{
    QByteArray name = target + FileWriteTexts::NewFileMark.toUtf8();
    for (int i = 0; i < kNewNameLetters; ++i)
        name += char('a' + QRandomGenerator::global()->bounded(26));
    return name;
}

// 0 when every byte was written (at offset, or at the file's position when
// offset is negative); else the error number.
int WriteAll(int fd, QByteArrayView bytes, off_t offset = -1)
{
    if (const int failure = TestFailure(DurableFileStep::Write))
        return failure;
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = offset < 0 ? ::write(fd, data, size_t(left)) : ::pwrite(fd, data, size_t(left), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
        if (offset >= 0)
            offset += written;
    }
    return 0;
}

int SyncData(int fd)
{
    if (const int failure = TestFailure(DurableFileStep::Sync))
        return failure;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int CloseFile(int fd)
{
    const int failure = TestFailure(DurableFileStep::Close);
    // Linux releases the descriptor whatever close answers.
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return failure ? failure : closed;
}

// The rename is what the folder must keep; a folder that cannot be synced
// (a file system without it) still holds the whole new file, so it is not
// reported as a failed write.
void SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// 0 when the whole file was read into bytes; else the error number.
int ReadAll(int fd, QByteArray& bytes)
{
    char buffer[64 * 1024];
    off_t offset = 0;
    for (;;) {
        const ssize_t count = ::pread(fd, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? errno : 0;
        bytes.append(buffer, count);
        offset += count;
    }
}

// Writes the bytes over the target itself; on a failure its old bytes go
// back and it is cut to its old length. 0 when written; -1 when the target
// cannot be opened for it; else the error number.
int WriteInPlace(const QByteArray& target, QByteArrayView bytes)
{
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Old bytes that cannot all be read could not be given back.
    QByteArray old;
    if (const int error = ReadAll(fd, old)) {
        ::close(fd);
        return error;
    }
    int error = WriteAll(fd, bytes, 0);
    if (!error && ::ftruncate(fd, off_t(bytes.size())) != 0)
        error = errno;
    if (!error)
        error = SyncData(fd);
    if (error) {
        // Writing over bytes the file holds takes no new room on the disk.
        WriteAll(fd, old, 0);
        ::ftruncate(fd, off_t(old.size()));
        ::fsync(fd);
    }
    const int closed = CloseFile(fd);
    return error ? error : closed;
}

// False, with the failure given where it is asked for.
bool Failed(const QString& path, int error, QString* errorText, int* errorNumber)
{
    if (errorText)
        *errorText = FileNotWrittenText(path, error);
    if (errorNumber)
        *errorNumber = error;
    return false;
}

} // namespace

QString FileErrorReason(int errorNumber)
{
    const char* cause = FileWriteTexts::OtherCause;
    for (const FileWriteTexts::Cause& known : FileWriteTexts::Causes)
        if (known.error == errorNumber)
            cause = known.text;
    return FileWriteTexts::Reason.arg(QString::fromUtf8(cause)).arg(errorNumber);
}

QString FileNotWrittenText(const QString& path, int errorNumber)
{
    return FileWriteTexts::NotWritten.arg(QFileInfo(path).absoluteFilePath(), FileErrorReason(errorNumber));
}

void FailDurableFileStepForTests(DurableFileStep step, int errorNumber)
{
    pendingFailures[static_cast<int>(step)] = errorNumber;
}

CDurableFile::CDurableFile(const QString& path) : m_strPath(path), m_target(TargetOf(path))
{
}

CDurableFile::~CDurableFile()
{
    RemoveNewFile();
}

void CDurableFile::RemoveNewFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_newFile.isEmpty())
        ::unlink(m_newFile.constData());
    m_newFile.clear();
}

bool CDurableFile::Fail(int error)
{
    if (!m_nError)
        m_nError = error;
    RemoveNewFile();
    return false;
}

QString CDurableFile::ErrorText() const
{
    return m_nError ? FileNotWrittenText(m_strPath, m_nError) : QString();
}

bool CDurableFile::Open()
{
    if (m_nError || !m_newFile.isEmpty())
        return !m_nError;
    struct stat old;
    const bool exists = ::stat(m_target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return Fail(EISDIR);
    // A file its owner made read-only is not replaced, as it could not be
    // written either.
    if (exists && ::faccessat(AT_FDCWD, m_target.constData(), W_OK, AT_EACCESS) != 0)
        return Fail(errno);
    for (int attempt = 0; attempt < kNewNameAttempts && m_fd < 0; ++attempt) {
        const QByteArray name = NewFileName(m_target);
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_newFile = name;
        else if (errno != EEXIST)
            return Fail(errno);
    }
    if (m_fd < 0)
        return Fail(EEXIST);
    if (exists) {
        // The file stays the same file to its users: its owners where this
        // process may give them, and its mode (set-id bits only with the
        // owners they were given for).
        const bool sameOwners = ::fchown(m_fd, old.st_uid, old.st_gid) == 0;
        ::fchmod(m_fd, old.st_mode & (sameOwners ? 07777 : 0777));
    }
    return true;
}

bool CDurableFile::Write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return m_nError ? false : Fail(EBADF);
    const int error = WriteAll(m_fd, bytes);
    return error ? Fail(error) : true;
}

bool CDurableFile::Close()
{
    if (m_fd < 0)
        return !m_nError && !m_newFile.isEmpty();
    const int fd = m_fd;
    m_fd = -1;
    const int error = CloseFile(fd);
    return error ? Fail(error) : true;
}

void CDurableFile::Cancel()
{
    Fail(ECANCELED);
}

bool CDurableFile::PutInPlace()
{
    if (::rename(m_newFile.constData(), m_target.constData()) != 0)
        return Fail(errno);
    m_newFile.clear();
    m_bCommitted = true;
    return true;
}

bool CDurableFile::Commit()
{
    if (m_bCommitted)
        return true;
    if (!Open())
        return false;
    if (m_fd >= 0) {
        if (const int error = SyncData(m_fd))
            return Fail(error);
        if (!Close())
            return false;
    } else {
        const int fd = ::open(m_newFile.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Fail(errno);
        const int error = SyncData(fd);
        ::close(fd);
        if (error)
            return Fail(error);
    }
    if (!PutInPlace())
        return false;
    SyncFolder(FolderOfTarget(m_target));
    return true;
}

bool WriteFileDurably(const QString& path, QByteArrayView bytes, QString* errorText, DurableWrite mode,
                      int* errorNumber)
{
    CDurableFile file(path);
    if (file.Open()) {
        if (file.Write(bytes) && file.Commit())
            return true;
    } else if (mode == DurableWrite::InPlaceWhenFolderIsClosed
               && (file.ErrorNumber() == EACCES || file.ErrorNumber() == EPERM)) {
        const int error = WriteInPlace(TargetOf(path), bytes);
        if (error == 0)
            return true;
        if (error > 0)
            return Failed(path, error, errorText, errorNumber);
    }
    return Failed(path, file.ErrorNumber(), errorText, errorNumber);
}

bool AppendFileDurably(const QString& path, QByteArrayView bytes, QString* errorText, int* errorNumber)
{
    const QByteArray target = TargetOf(path);
    bool made = false;
    int fd = ::open(target.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(target.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        made = fd >= 0;
    }
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        struct stat before;
        error = ::fstat(fd, &before) == 0 ? 0 : errno;
        if (!error)
            error = WriteAll(fd, bytes);
        if (!error)
            error = SyncData(fd);
        if (error && !made) {
            ::ftruncate(fd, before.st_size);
            ::fsync(fd);
        }
        const int closed = CloseFile(fd);
        if (!error)
            error = closed;
        if (error && made)
            ::unlink(target.constData());
    }
    return error ? Failed(path, error, errorText, errorNumber) : true;
}

CWholeFileGroup::CWholeFileGroup() = default;

CWholeFileGroup::~CWholeFileGroup() = default;

CDurableFile& CWholeFileGroup::Add(const QString& path)
{
    m_files.push_back(std::make_unique<CDurableFile>(path));
    m_files.back()->Open();
    return *m_files.back();
}

QString CWholeFileGroup::ErrorText() const
{
    return m_strError;
}

bool CWholeFileGroup::Commit()
{
    const auto giveUp = [this](const QString& error) {
        if (m_strError.isEmpty())
            m_strError = error;
        for (const auto& file : m_files)
            if (!file->m_bCommitted)
                file->Cancel();
        return false;
    };
    for (const auto& file : m_files)
        if (!file->m_bCommitted && !file->Close())
            return giveUp(file->ErrorText());
    for (const auto& file : m_files)
        if (!file->m_bCommitted && !file->PutInPlace())
            return giveUp(file->ErrorText());
    return true;
}
