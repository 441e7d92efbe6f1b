#pragma once

#include "durable/File.h"
#include "durable/FileWrites.h"

#include <QByteArrayView>
#include <QString>

#include <string>

// Files the program writes for keeps (cfg.ini, downloads, exported
// workbooks, attachments, pictures, the log, installed programs, backups)
// are replaced whole or not at all, by the writer the updater uses too
// (durable/File.h): beside the target, every write checked, synced, renamed
// over the target and the folder synced. Any failure leaves the target as it
// was, but for a folder whose sync fails after the rename; ErrorText() then
// says in Chinese what could not be written, where, and why.
//
// (Qt 6.4's QSaveFile::commit() answers true after a write the disk refused,
// and the target is then replaced by an empty file; nothing here uses it.)
class CDurableFile
{
public:
    // A file of a family is a working file of a group (WholeFileGroup.h).
    explicit CDurableFile(const QString& path, durable::FileSystem& files = durable::SystemFileSystem(),
                          durable::FileFamily* family = nullptr);
    // A file not put in place is removed; the target stays as it was.
    ~CDurableFile();
    CDurableFile(const CDurableFile&) = delete;
    CDurableFile& operator=(const CDurableFile&) = delete;

    // Creates the new file beside the target.
    bool Open();
    // Writes every byte or fails. After a failure every later step fails.
    bool Write(QByteArrayView bytes);
    // Writes every byte of the file at source (a copy of it).
    bool CopyFrom(const QString& source);
    // Makes the new file a program: executable by all, writable by its owner.
    bool MakeProgram();
    // Closes a working file of a group unsynced, checking that all of it
    // was taken.
    bool Close();
    // Syncs the new file, renames it over the target and syncs the folder.
    bool Commit();
    // Renames a closed working file over the target, without any sync.
    bool PutInPlace();
    // Writes the bytes whole as WriteFileDurably does.
    bool WriteWhole(QByteArrayView bytes, durable::WriteMode mode);
    // Drops the new file; the target stays as it was.
    void Cancel();

    // The target as given.
    const QString& Path() const { return m_strPath; }
    // The new file beside the target while there is one.
    QString NewFilePath() const;
    // The bytes are in place (also when the folder's sync then failed).
    bool Committed() const { return m_file.Committed(); }
    // The system's error number of the first failure; 0 while none.
    int ErrorNumber() const { return m_file.Error(); }
    // What could not be written, where and why; empty while nothing failed.
    QString ErrorText() const;

private:
    QString m_strPath;
    durable::File m_file;
};

// How WriteFileDurably may write: beside only, or in place where the folder
// takes no new file (durable/FileWrites.h).
using DurableWrite = durable::WriteMode;

// Writes the bytes as one file for keeps, as CDurableFile does. When it
// fails, errorText (when given) says what, where and why, and errorNumber
// (when given) gets the system's error number.
bool WriteFileDurably(const QString& path, QByteArrayView bytes, QString* errorText = nullptr,
                      DurableWrite mode = DurableWrite::BesideOnly, int* errorNumber = nullptr,
                      durable::FileSystem& files = durable::SystemFileSystem());

// Appends the bytes to the file (made when missing) and syncs it. When not
// all of them can be written, they are cut off again (and a file made for
// them removed); what another program appended meanwhile stays. Failures are
// given as above.
bool AppendFileDurably(const QString& path, QByteArrayView bytes, QString* errorText = nullptr,
                       int* errorNumber = nullptr, durable::FileSystem& files = durable::SystemFileSystem());

// The reason for a system error number, in Chinese with the number:
// "磁盘空间不足（错误号 28）".
QString FileErrorReason(int errorNumber);
// "无法写入文件(path)：reason".
QString FileNotWrittenText(const QString& path, int errorNumber);
// A file renamed into place whose folder could not be synced: "文件(path)已写入…".
QString FolderNotSyncedText(const QString& path, int errorNumber);

// The path as the system takes it.
std::string SystemPath(const QString& path);
