/*
 * Checks that bytes or files are whole executables before they replace a program, and puts a
 * written program in place only when it passes that check. It also computes hex SHA-256 digests
 * and keeps the update record. UpdateMarker reads that record on each query, compares its version
 * and digest with the offered version and a program's digest, and Note writes a new record whose
 * mark is derived from the old one.
 */
#include "ProgramFiles.h"

#include "ProgramImage.h"
#include "UpdateRecord.h"

#include "durable/DurableFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <optional>

bool IsProgramImage(const QByteArray& bytes)
{
    return updater::IsProgramImage(bytes.toStdString());
}

bool IsProgramFile(const QString& path)
{
    return updater::IsProgramFile(QFile::encodeName(path).toStdString());
}

bool CommitProgram(CDurableFile& file)
{
    // The check reads the new file beside its target, so a cut-off image is cancelled before
    // MakeProgram or Commit can touch the target.
    if (!IsProgramFile(file.NewFilePath())) {
        file.Cancel();
        return false;
    }
    return file.MakeProgram() && file.Commit();
}

QByteArray ProgramDigest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray FileDigest(const QString& path)
{
    QFile file(path);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // A file that cannot be opened or read gives an empty digest.
    if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file))
        return QByteArray();
    return digest.result().toHex();
}

namespace {

std::optional<updater::UpdateRecord> ReadRecord(const QString& path)
{
    QFile file(path);
    // A missing record and an unreadable one both count as no record.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return updater::ParseUpdateRecord(file.readAll().toStdString());
}

} // namespace

UpdateMarker::UpdateMarker(const QString& programFolder)
    : m_strPath(programFolder + QString::fromUtf8(updater::kUpdateRecordName))
{
}

bool UpdateMarker::MayInstall(const QString& version, const QString& runningProgram) const
{
    const auto record = ReadRecord(m_strPath);
    // Installing is allowed with no record, a different version, or a running program whose digest
    // differs from the recorded one, as when the user declined the offer in `up`.
    return !record || QString::fromStdString(record->version) != version
        || QByteArray::fromStdString(record->digest) != FileDigest(runningProgram);
}

bool UpdateMarker::DidNotStart(const QString& version, const QByteArray& programDigest) const
{
    const auto record = ReadRecord(m_strPath);
    // Installing is blocked only when the version, the digest and the Failed mark all match.
    return record && QString::fromStdString(record->version) == version
        && QByteArray::fromStdString(record->digest) == programDigest && record->mark == updater::StartMark::Failed;
}

bool UpdateMarker::Note(const QString& version, const QString& handedOverProgram, QString& errorText) const
{
    // The digest is read from the handed-over file on disk, so the record describes the program as
    // it was written.
    updater::UpdateRecord note{version.toStdString(), FileDigest(handedOverProgram).toStdString()};
    note.mark = updater::MarkForHandOver(ReadRecord(m_strPath), note.version, note.digest);
    return WriteFileDurably(m_strPath, QByteArray::fromStdString(updater::FormatUpdateRecord(note)), &errorText);
}
