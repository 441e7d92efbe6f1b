/*
 * Lets Qt callers use durable::File. QString paths become the system's bytes through
 * QFile::encodeName, and byte views become string_views. Each CDurableFile step hands off to the
 * one durable::File, which keeps the first error number. Error texts are built only when asked
 * for, from that number and the path. ErrorText picks the folder-sync text once the bytes are
 * committed, and the not-written text otherwise. WriteFileDurably and AppendFileDurably answer
 * true or false and fill their optional out-pointers only on failure.
 */
#include "durable/DurableFile.h"

#include "durable/FileWriteTexts.h"

#include <QFile>
#include <QFileInfo>

#include <string_view>

namespace {

std::string_view Bytes(QByteArrayView bytes)
{
    // Borrows the same bytes without copying, so the view is good only while the caller's data
    // lives.
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

// False, with the failure given where it is asked for.
bool Failed(int error, const QString& text, QString* errorText, int* errorNumber)
{
    // Each out-pointer may be null, so a caller can ask for the text, the number, both or neither.
    if (errorText)
        *errorText = text;
    if (errorNumber)
        *errorNumber = error;
    // Always false, so it can close an "ok || Failed(...)" expression and give that expression's
    // result.
    return false;
}

} // namespace

std::string SystemPath(const QString& path)
{
    // Uses the encoding QFile itself uses for names, so a path with non-ASCII letters reaches the
    // system as Qt would send it.
    return QFile::encodeName(path).toStdString();
}

QString FileErrorReason(int errorNumber)
{
    // The loop does not stop at a match, so with duplicate entries the last one wins. With no
    // entry for the number, the other-cause text stays.
    const char* cause = FileWriteTexts::OtherCause;
    for (const FileWriteTexts::Cause& known : FileWriteTexts::Causes)
        if (known.error == errorNumber)
            cause = known.text;
    return FileWriteTexts::Reason.arg(QString::fromUtf8(cause)).arg(errorNumber);
}

QString FileNotWrittenText(const QString& path, int errorNumber)
{
    // The absolute path says where the file is, even when the caller gave a relative one.
    return FileWriteTexts::NotWritten.arg(QFileInfo(path).absoluteFilePath(), FileErrorReason(errorNumber));
}

QString FolderNotSyncedText(const QString& path, int errorNumber)
{
    return FileWriteTexts::FolderNotSynced.arg(QFileInfo(path).absoluteFilePath(), FileErrorReason(errorNumber));
}

CDurableFile::CDurableFile(const QString& path, durable::FileSystem& files, durable::FileFamily* family)
    : m_strPath(path), m_file(SystemPath(path), files, family)
{
}

CDurableFile::~CDurableFile() = default;

QString CDurableFile::NewFilePath() const
{
    // The reverse of SystemPath; empty while no new file exists.
    return QFile::decodeName(QByteArray::fromStdString(m_file.NewFilePath()));
}

QString CDurableFile::ErrorText() const
{
    // An error number of 0 means nothing failed, so the text is empty.
    if (!ErrorNumber())
        return QString();
    // Committed with an error means only the folder sync after the rename failed, so the text says
    // the file was written.
    return Committed() ? FolderNotSyncedText(m_strPath, ErrorNumber()) : FileNotWrittenText(m_strPath, ErrorNumber());
}

bool CDurableFile::Open()
{
    return m_file.Open();
}

bool CDurableFile::Write(QByteArrayView bytes)
{
    return m_file.Write(Bytes(bytes));
}

bool CDurableFile::CopyFrom(const QString& source)
{
    return m_file.CopyFrom(SystemPath(source));
}

bool CDurableFile::MakeProgram()
{
    // 0755 gives the owner read, write and execute, and everyone else read and execute.
    return m_file.SetMode(0755);
}

bool CDurableFile::Close()
{
    return m_file.Close();
}

bool CDurableFile::Commit()
{
    return m_file.Commit();
}

bool CDurableFile::PutInPlace()
{
    return m_file.PutInPlace();
}

bool CDurableFile::WriteWhole(QByteArrayView bytes, durable::WriteMode mode)
{
    // durable::WriteFile answers 0 on success and an error number otherwise.
    return durable::WriteFile(m_file, Bytes(bytes), mode) == 0;
}

void CDurableFile::Cancel()
{
    m_file.Cancel();
}

bool WriteFileDurably(const QString& path, QByteArrayView bytes, QString* errorText, DurableWrite mode,
                      int* errorNumber, durable::FileSystem& files)
{
    // The file is local: its destructor removes any new file that a failed write left.
    CDurableFile file(path, files);
    // The error text is built only on failure, while the file still holds its error number.
    return file.WriteWhole(bytes, mode) || Failed(file.ErrorNumber(), file.ErrorText(), errorText, errorNumber);
}

bool AppendFileDurably(const QString& path, QByteArrayView bytes, QString* errorText, int* errorNumber,
                       durable::FileSystem& files)
{
    // No new file or rename is involved, so a failure is always reported with the not-written
    // text.
    const int error = durable::AppendFile(SystemPath(path), Bytes(bytes), files);
    return !error || Failed(error, FileNotWrittenText(path, error), errorText, errorNumber);
}
