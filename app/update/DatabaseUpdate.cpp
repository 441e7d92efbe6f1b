#include "DatabaseUpdate.h"

#include "ProgramFiles.h"
#include "UpdateSeams.h"
#include "UpdateTexts.h"
#include "durable/FolderUse.h"
#include "db/DbConnection.h"
#include "durable/DurableFile.h"


CDatabaseUpdate::CDatabaseUpdate(const UpdateInstallation& installation, UpdateSeams& seams)
    : m_installation(installation), m_seams(seams)
{
}

bool CDatabaseUpdate::UpdateFromDatabase()
{
    CDbConnection db;
    if (!m_installation.ConnectDatabase(db))
        return true;

    QStringList published;
    if (!db.QueryToList(UpdateTexts::SelectPublishedVersion, {QStringLiteral("ver_0")}, published)
        || published.isEmpty())
        return false;
    const QString version = published.first();
    if (CompareVersions(m_installation.runningVersion, version) >= 0)
        return false;
    const UpdateMarker marker(m_installation.programFolder);
    if (!marker.MayInstall(version, m_installation.programPath))
        return false;

    QList<QByteArray> buffers;
    QList<int> sizes;
    const bool read = db.ReadBlobs(UpdateTexts::SelectPublishedPrograms, {QStringLiteral("exe_0")}, buffers, sizes);
    db.Close();
    if (!read || buffers.isEmpty()) {
        m_seams.ShowMessage(UpdateTexts::MsgDownloadFailed);
        return false;
    }
    if (marker.DidNotStart(version, ProgramDigest(buffers.value(0))))
        return false;
    // Held until the updater is started, which holds it in turn.
    const auto use = m_installation.UseUpdateFolder(m_seams.Files());
    QString failure;
    if (!InstallPublished(buffers.value(0), buffers.value(1), failure)) {
        if (!failure.isEmpty())
            m_seams.ShowMessage(failure);
        return false;
    }
    QString noteFailure;
    if (!marker.Note(version, m_installation.UpdateFolder() + UpdateTexts::ProgramName, noteFailure)) {
        m_seams.ShowMessage(UpdateTexts::MsgRecordNotWritten.arg(noteFailure));
        return false;
    }
    m_seams.StartUpdater(m_installation.programFolder, UpdateTexts::UpdaterSwitch);
    return true;
}

// Only programs are written, each through a file that replaces the old one
// when complete; an empty or damaged published program installs nothing and
// starts no updater.
bool CDatabaseUpdate::InstallPublished(const QByteArray& program, const QByteArray& updater, QString& failure)
{
    if (!IsProgramImage(program))
        return false;
    if (IsProgramImage(updater)
        && !WriteProgram(m_installation.programFolder + UpdateTexts::UpdaterName, updater, failure))
        return false;
    return WriteProgram(m_installation.UpdateFolder() + UpdateTexts::ProgramName, program, failure);
}

// Writes the program's bytes over the file at path, as an executable put in
// place whole; false with what could not be written, where and why.
bool CDatabaseUpdate::WriteProgram(const QString& path, const QByteArray& bytes, QString& failure) const
{
    CDurableFile file(path, m_seams.Files());
    if (file.Open() && file.Write(bytes) && CommitProgram(file))
        return true;
    failure = file.ErrorText();
    return false;
}
