/*
 * Qt-facing wrappers over the durable library. QString paths become the system's file name
 * encoding and QByteArrayView becomes std::string_view. CDurableFile's steps go to the durable
 * file in m_file, and error numbers become Chinese texts taken from FileWriteTexts.
 */
#include "files/DurableFile.h"

#include "files/FileWriteTexts.h"

#include <QFile>
#include <QFileInfo>

#include <string_view>

namespace {

std::string_view Bytes(QByteArrayView bytes)
{
    // A view without a copy: it is valid only while the caller's bytes live.
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

// False, with the failure given where it is asked for; true for 0.
bool Answer(const QString& path, int error, QString* errorText, int* errorNumber)
{
    // Callers that ask for neither pointer get only the bool.
    if (!error)
        return true;
    if (errorText)
        *errorText = FileNotWrittenText(path, error);
    if (errorNumber)
        *errorNumber = error;
    return false;
}

} // namespace

std::string SystemPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString FileErrorReason(int errorNumber)
{
    // Numbers not in Causes fall back to OtherCause; the number itself is always put into the
    // text.
    const char* cause = FileWriteTexts::OtherCause;
    for (const FileWriteTexts::Cause& known : FileWriteTexts::Causes)
        if (known.error == errorNumber)
            cause = known.text;
    return FileWriteTexts::Reason.arg(QString::fromUtf8(cause)).arg(errorNumber);
}

QString FileNotWrittenText(const QString& path, int errorNumber)
{
    // The absolute path makes the message say where the file is even when it was given relative.
    return FileWriteTexts::NotWritten.arg(QFileInfo(path).absoluteFilePath(), FileErrorReason(errorNumber));
}

CDurableFile::CDurableFile(const QString& path) : m_strPath(path), m_file(SystemPath(path))
{
}

CDurableFile::~CDurableFile() = default;

QString CDurableFile::ErrorText() const
{
    return ErrorNumber() ? FileNotWrittenText(m_strPath, ErrorNumber()) : QString();
}

bool CDurableFile::Open()
{
    return m_file.Open();
}

bool CDurableFile::Write(QByteArrayView bytes)
{
    return m_file.Write(Bytes(bytes));
}

bool CDurableFile::Close()
{
    return m_file.Close();
}

bool CDurableFile::Commit()
{
    return m_file.Commit();
}

void CDurableFile::Cancel()
{
    m_file.Cancel();
}

bool WriteFileDurably(const QString& path, QByteArrayView bytes, QString* errorText, DurableWrite mode,
                      int* errorNumber)
{
    // durable::WriteFile answers 0 or an error number, which Answer turns into the bool and the
    // optional outputs.
    return Answer(path, durable::WriteFile(SystemPath(path), Bytes(bytes), mode), errorText, errorNumber);
}

bool AppendFileDurably(const QString& path, QByteArrayView bytes, QString* errorText, int* errorNumber)
{
    return Answer(path, durable::AppendFile(SystemPath(path), Bytes(bytes)), errorText, errorNumber);
}
