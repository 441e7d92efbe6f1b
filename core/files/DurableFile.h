#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

// Files the program writes for keeps (cfg.ini, downloads, exported
// workbooks, attachments, pictures, the log, installed programs) are
// replaced whole or not at all.
//
// The bytes go into a new file beside the target, in the target's folder, so
// that putting it in place is a rename within one file system. Every write
// and the close are checked (Qt 6.4's QSaveFile::commit() answers true after
// a write the disk refused, and the target is then replaced by an empty
// file), the bytes are synced to the disk, and only then is the new file
// renamed over the target and the folder synced: after a crash or a cut
// power the target is the old file or the new one. Any failure removes the
// new file and leaves the target as it was; ErrorText() then says in Chinese
// what could not be written, where, and why.
//
// An existing target's permissions carry over to the new file; a new target
// gets those of any new file (0666 less the umask). A target that is a
// symbolic link keeps its link: the file it names is replaced.
class CDurableFile
{
public:
    explicit CDurableFile(const QString& path);
    // A file not committed is removed; the target stays as it was.
    ~CDurableFile();
    CDurableFile(const CDurableFile&) = delete;
    CDurableFile& operator=(const CDurableFile&) = delete;

    // Creates the new file beside the target.
    bool Open();
    // Writes every byte or fails. After a failure every later step fails.
    bool Write(QByteArrayView bytes);
    // Closes the new file, checking that all of it was taken. Commit closes
    // it too; a file of a group is closed once written, so that hundreds of
    // them do not hold as many descriptors.
    bool Close();
    // Syncs the new file, renames it over the target and syncs the folder.
    bool Commit();
    // Drops the new file; the target stays as it was.
    void Cancel();

    // The target as given.
    const QString& Path() const { return m_strPath; }
    // The system's error number of the first failure; 0 while none.
    int ErrorNumber() const { return m_nError; }
    // What could not be written, where and why; empty while nothing failed.
    QString ErrorText() const;

private:
    friend class CWholeFileGroup;

    bool Fail(int error);
    // Renames the closed new file over the target.
    bool PutInPlace();
    void RemoveNewFile();

    QString m_strPath;
    QByteArray m_target;  // the file replaced: the path, or the file a link names
    QByteArray m_newFile; // beside the target; empty while none exists
    int m_fd = -1;
    int m_nError = 0;
    bool m_bCommitted = false;
};

// How WriteFileDurably may write.
enum class DurableWrite
{
    BesideOnly,
    // When the folder takes no new file but the target may be written (a
    // program folder closed to users, with cfg.ini open to them), the target
    // is written in place and synced; should that fail, its old bytes are
    // written back and it is cut to its old length.
    InPlaceWhenFolderIsClosed,
};

// Writes the bytes as one file for keeps, as CDurableFile does. When it
// fails, errorText (when given) says what, where and why, and errorNumber
// (when given) gets the system's error number.
bool WriteFileDurably(const QString& path, QByteArrayView bytes, QString* errorText = nullptr,
                      DurableWrite mode = DurableWrite::BesideOnly, int* errorNumber = nullptr);

// Appends the bytes to the file (made when missing) and syncs it. When not
// all of them can be written the file is cut back to where it ended, and a
// file made for them is removed. Failures are given as above.
bool AppendFileDurably(const QString& path, QByteArrayView bytes, QString* errorText = nullptr,
                       int* errorNumber = nullptr);

// Working files that go in place together, each whole: the downloads of one
// menu merge, read back in the same run and removed after it. Each is
// written beside its target as CDurableFile writes and renamed over it at
// Commit, so that no target ever holds part of a file; until then no target
// is touched, and a group given up (a failed download, a failed write, the
// program ended) leaves every target as it was and, unless the program was
// killed, no new file behind. They are not synced: what has to outlast a
// cut power is what the run stores from them, under the database's own
// commit, and bytes forced onto the disk would only be freed again when the
// files are removed (on a file system mounted with discard, each removal
// then waits for the disk).
class CWholeFileGroup
{
public:
    CWholeFileGroup();
    ~CWholeFileGroup();
    CWholeFileGroup(const CWholeFileGroup&) = delete;
    CWholeFileGroup& operator=(const CWholeFileGroup&) = delete;

    // A file of the group for the target, opened for writing (its
    // ErrorText says why when that failed); it lives as long as the group.
    CDurableFile& Add(const QString& path);
    // Puts every file in place; false, and nothing in place, when any of
    // them failed or could not be closed. Renames that fail after others
    // were done leave those whole new files in place.
    bool Commit();
    // The first failure's text; empty while nothing failed.
    QString ErrorText() const;

private:
    std::vector<std::unique_ptr<CDurableFile>> m_files;
    QString m_strError;
};

// The reason for a system error number, in Chinese with the number:
// "磁盘空间不足（错误号 28）".
QString FileErrorReason(int errorNumber);
// "无法写入文件(path)：reason".
QString FileNotWrittenText(const QString& path, int errorNumber);

// The steps a test may make fail, as a failing disk makes them fail.
enum class DurableFileStep
{
    Write,
    Sync,
    Close,
};
// The next time any file is at the step, it fails with the error number.
void FailDurableFileStepForTests(DurableFileStep step, int errorNumber);
