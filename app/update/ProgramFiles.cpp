#include "ProgramFiles.h"

#include "ProgramImage.h"
#include "UpdateRecord.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

bool IsProgramImage(const QByteArray& bytes)
{
    return updater::IsProgramImage(bytes.toStdString());
}

bool IsProgramFile(const QString& path)
{
    return updater::IsProgramFile(QFile::encodeName(path).toStdString());
}

bool MakeExecutable(const QString& path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

QByteArray ProgramDigest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray FileDigest(const QString& path)
{
    QFile file(path);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file))
        return QByteArray();
    return digest.result().toHex();
}

UpdateMarker::UpdateMarker(const QString& programFolder)
    : m_strPath(programFolder + QString::fromUtf8(updater::kUpdateRecordName))
{
}

QList<QByteArray> UpdateMarker::Lines() const
{
    QFile file(m_strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().split('\n');
}

bool UpdateMarker::MayInstall(const QString& version, const QString& runningProgram) const
{
    const QList<QByteArray> lines = Lines();
    return lines.size() < 2 || QString::fromUtf8(lines[0]) != version
        || lines[1] != FileDigest(runningProgram);
}

bool UpdateMarker::DidNotStart(const QString& version, const QByteArray& programDigest) const
{
    const QList<QByteArray> lines = Lines();
    return lines.size() >= 3 && QString::fromUtf8(lines[0]) == version && lines[1] == programDigest
        && lines[2] == updater::kFailedStartLine;
}

void UpdateMarker::Note(const QString& version, const QString& handedOverProgram) const
{
    QSaveFile file(m_strPath);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(version.toUtf8() + '\n' + FileDigest(handedOverProgram));
        file.commit();
    }
}
