/*
 * Whole-file helpers over Qt. Reads go through QFile and raise FileException with Qt's error
 * string. Writes and appends go through the durable writers and raise FileException with the
 * Chinese reason for the error number. Text is converted to code page 936, after line feeds are
 * turned into CR LF where asked.
 */
#include "files/FileHelpers.h"

#include "text/Cp936.h"
#include "durable/DurableFile.h"

#include <QDir>
#include <QFile>

FileException::FileException(const QString& path, const QString& reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString())
    , m_strPath(path)
    , m_strReason(reason)
{
}

QString FileException::Path() const
{
    return m_strPath;
}

QString FileException::Reason() const
{
    return m_strReason;
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileException(path, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll reports no failure by itself, so the device's error state is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw FileException(path, file.errorString());
    return bytes;
}

void WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    int error = 0;
    // In place where the folder takes no new file: a log open to users in a
    // program folder closed to them.
    if (!WriteFileDurably(path, bytes, nullptr, DurableWrite::InPlaceWhenFolderIsClosed, &error))
        throw FileException(path, FileErrorReason(error));
}

bool ReadGb2312File(const QString& path, QString& text)
{
    const QByteArray bytes = ReadWholeFile(path);
    // A file of 0 or 1 bytes gives false and leaves text as it was.
    if (bytes.size() < 2)
        return false;
    text = FromCp936(bytes);
    return true;
}

void WriteGb2312File(const QString& path, const QString& text)
{
    WriteWholeFile(path, ToCp936(text));
}

namespace {

QString WithCrlf(const QString& text)
{
    QString crlf;
    // Reserves room for about one added carriage return per 16 characters.
    crlf.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "a\nb\r\n" becomes "a\r\nb\r\n"; the i == 0 test keeps a leading line feed from reading
        // before the text.
        if (text.at(i) == u'\n' && (i == 0 || text.at(i - 1) != u'\r'))
            crlf += u'\r';
        crlf += text.at(i);
    }
    return crlf;
}

} // namespace

void WriteTextFileCrlf(const QString& path, const QString& text)
{
    WriteGb2312File(path, WithCrlf(text));
}

void AppendTextFileCrlf(const QString& path, const QString& text)
{
    int error = 0;
    // The CR LF conversion comes before the encoding, so the appended bytes match what
    // WriteTextFileCrlf writes.
    if (!AppendFileDurably(path, ToCp936(WithCrlf(text)), nullptr, &error))
        throw FileException(path, FileErrorReason(error));
}

void CreateFolder(const QString& path)
{
    // Makes only the last folder of the path and ignores whether that worked.
    QDir().mkdir(path);
}
