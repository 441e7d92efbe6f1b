/*
 * Publishes the running program and the updater beside it through the database for other
 * installations. PublishNewVersion connects and reads the published ver_0 of c_app row 1. It goes
 * on only when the running version is higher, the updater is a program file and the user answers
 * Yes. Then it reads both files whole and, in one transaction, writes the program to row 1's
 * exe_0, the updater to row 2's, and stores the version with the program time.
 */
#include "VersionPublisher.h"

#include "ProgramFiles.h"
#include "UpdateInstallation.h"
#include "UpdateSeams.h"
#include "UpdateTexts.h"
#include "db/DbConnection.h"
#include "files/FileHelpers.h"

namespace {

// The kind text GetDbTypeText gives for SQL Server, the only kind sent the getdate() statement.
const QString kDbSqlServer = QStringLiteral("1");

// Selects the c_app row by uid and writes the bytes into its exe_0, with their length as the size.
bool WriteProgram(CDbConnection& db, const QString& row, const QByteArray& bytes)
{
    return db.WriteBlobs(UpdateTexts::SelectPublishedRow.arg(row), {QStringLiteral("exe_0")}, {bytes},
                         {static_cast<int>(bytes.size())});
}

} // namespace

CVersionPublisher::CVersionPublisher(const QString& programFolder, const QString& programPath,
                                     const QString& runningVersion, const QString& programTime,
                                     const QString& connectText, UpdateSeams& seams)
    : m_strProgramFolder(programFolder),
      m_strProgramPath(programPath),
      m_strVersion(runningVersion),
      m_strProgramTime(programTime),
      m_strConnect(connectText),
      m_seams(seams)
{
}

bool CVersionPublisher::PublishNewVersion()
{
    CDbConnection db;
    db.SetConnectString(m_strConnect);
    if (!db.Connect())
        return false;
    QStringList published;
    if (!db.QueryToList(UpdateTexts::SelectPublishedVersion, {QStringLiteral("ver_0")}, published)
        || published.isEmpty())
        return false;
    if (CompareVersions(m_strVersion, published.first()) < 1) {
        m_seams.ShowMessage(UpdateTexts::MsgNoNewVersion);
        return true;
    }
    const QString updaterPath = m_strProgramFolder + UpdateTexts::UpdaterName;
    if (!IsProgramFile(updaterPath)) {
        m_seams.ShowMessage(UpdateTexts::MsgUpdaterMissing);
        return false;
    }
    if (!m_seams.AskYesNo(UpdateTexts::MsgPublishQuestion, UpdateTexts::MsgPublishCaption))
        return false;

    // Both files are read before the transaction begins, so a file that cannot be read changes
    // nothing in the database.
    QByteArray program, updater;
    try {
        program = ReadWholeFile(m_strProgramPath);
        updater = ReadWholeFile(updaterPath);
    } catch (const FileException&) {
        m_seams.ShowMessage(UpdateTexts::MsgPublishProgramFailed);
        return false;
    }
    // Both files and the version go in together: another installation must
    // never find the new version beside the old program, or half of a pair.
    try {
        db.BeginTrans();
        if (!WriteProgram(db, QStringLiteral("1"), program)) {
            db.RollbackTrans();
            m_seams.ShowMessage(UpdateTexts::MsgPublishProgramFailed);
            return false;
        }
        if (!WriteProgram(db, QStringLiteral("2"), updater)) {
            db.RollbackTrans();
            m_seams.ShowMessage(UpdateTexts::MsgPublishUpdaterFailed);
            return false;
        }
        const QString& store = db.GetDbTypeText() == kDbSqlServer ? UpdateTexts::StorePublishedVersion
                                                                   : UpdateTexts::StorePublishedVersionOther;
        if (db.Execute(store.arg(m_strVersion, m_strProgramTime))) {
            db.CommitTrans();
            m_seams.ShowMessage(UpdateTexts::MsgPublished);
        } else {
            db.RollbackTrans();
            m_seams.ShowMessage(UpdateTexts::MsgVersionNotStored);
        }
    } catch (const CDbException& error) {
        // A CDbException from any call in the transaction ends up here, and its own message is
        // shown.
        m_seams.ShowMessage(error.Message());
        return false;
    }
    return true;
}
