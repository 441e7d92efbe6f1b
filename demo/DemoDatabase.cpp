/*
 * Builds the demo database from the text files of a source folder, into a new SQLite file or a
 * PostgreSQL database, and writes the settings that point the program at it. LoadDemoData does the
 * loading in a fixed order: the schema of the kind, then seed.sql, then the data/ scripts with
 * their type tokens filled in, then the zipped record files, then (on PostgreSQL) the key
 * sequences, and last the LZW-encoded forms. MakeDemoSqliteFile and LoadDemoIntoPostgreSql wrap
 * that load. The SQLite file is built beside its target and moved into place. On PostgreSQL the
 * database is made when missing, and the load runs in one transaction.
 */
#include "DemoDatabase.h"

#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "db/DbSchema.h"
#include "files/IniFile.h"
#include "files/ScrambledIniText.h"
#include "sql/SqlText.h"
#include "text/TextScramble.h"
#include "storedform/LzwEncode.h"
#include "ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The code width of the stored forms.
constexpr int kCodeWidth = 12;
const QString kAccessText =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=kpm.velanorbi.test;");
// Business tables and their rows, one file per demo in data/, use these
// tokens for the column types the kinds write differently.
const QList<std::pair<QString, QStringList>> kKindTypes = {
    {QStringLiteral("{{KEY}}"), {QStringLiteral("integer PRIMARY KEY AUTOINCREMENT"), QStringLiteral("serial PRIMARY KEY")}},
    {QStringLiteral("{{BLOB}}"), {QStringLiteral("blob"), QStringLiteral("bytea")}},
    {QStringLiteral("{{DATETIME}}"), {QStringLiteral("datetime"), QStringLiteral("timestamp")}},
};
// Rows were given their keys: the key sequences of PostgreSQL go on after
// the largest key of each table.
const QString kKeySequences = QStringLiteral(
    "SELECT table_name FROM information_schema.columns WHERE table_schema=current_schema() "
    "AND column_name='uid_0' AND column_default LIKE 'nextval%'");
// The false third argument makes the next nextval return the value given, so it returns max+1. For
// example, keys up to 7 give 8, and an empty table gives 1.
const QString kAdvanceSequence = QStringLiteral(
    "SELECT setval(pg_get_serial_sequence('%1','uid_0'), (SELECT COALESCE(max(uid_0),0)+1 FROM %1), false)");
// A PostgreSQL server's database of the name, made when missing, and
// whether it holds the demo (its users' table).
const QString kDatabaseFound = QStringLiteral("SELECT count(*) FROM pg_database WHERE datname=?");
// The name cannot be bound as a parameter here, so it is passed through QuotedName.
const QString kMakeDatabase = QStringLiteral("CREATE DATABASE %1");
// Reads 1 when c_user resolves on the search path and 0 otherwise. The caller compares the text
// "1".
const QString kDemoFound = QStringLiteral("SELECT CASE WHEN to_regclass('c_user') IS NULL THEN 0 ELSE 1 END");

// A name as PostgreSQL reads it whatever it holds.
QString QuotedName(const QString& name)
{
    // Doubles every embedded quote and wraps the whole name, so a"b becomes "a""b".
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Decodes the file as UTF-8. On an open error it fills failure and leaves text untouched.
bool ReadText(const QString& path, QString& text, QString& failure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    return true;
}

bool StoreForm(CDbConnection& db, int uid, const QString& form, QString& failure)
{
    // The form's UTF-16 code units are taken as raw bytes in host order, two per unit, so "ab"
    // gives 4 bytes.
    const QByteArray utf16(reinterpret_cast<const char*>(form.utf16()), form.size() * 2);
    const QByteArray stored = LzwEncode(utf16, kCodeWidth);
    // WriteBlobs gets a query for the key and the blob column, and writes into the row with that
    // uid.
    const QString sql = QStringLiteral("SELECT uid_0,form_0 FROM c_menu_dh WHERE uid_0=%1").arg(uid);
    if (db.WriteBlobs(sql, {QStringLiteral("form_0")}, {stored}, {int(stored.size())}))
        return true;
    failure = QStringLiteral("form of entry %1: %2").arg(uid).arg(db.m_strErrorInfo);
    return false;
}

// Files the demo keeps in records are zips of text parts (templates of
// the spreadsheet export): zipped/<table>/<name>/ goes into file_0 of the
// rows of <table> whose file_name_0 is <name>.
bool StoreZippedFiles(CDbConnection& db, const QString& sourceFolder, QString& failure)
{
    // A missing zipped folder lists nothing, so nothing is stored and the function returns true.
    const QDir zipped(sourceFolder + QStringLiteral("/zipped"));
    for (const QString& table : zipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir tableFolder(zipped.filePath(table));
        for (const QString& name : tableFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir parts(tableFolder.filePath(name));
            CZipArchive zip;
            // Each record folder gets its own fresh archive.
            zip.Create();
            // Hidden files too: a workbook's package relations are in _rels/.rels.
            QDirIterator it(parts.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile part(path);
                if (!part.open(QIODevice::ReadOnly)) {
                    failure = QStringLiteral("cannot read %1: %2").arg(path, part.errorString());
                    return false;
                }
                // Entry names are relative to the record folder: zipped/t/n/_rels/.rels is stored
                // as _rels/.rels.
                zip.Put(parts.relativeFilePath(path), part.readAll());
            }
            QByteArray bytes;
            QString literal = name;
            // Only the file name is escaped as a literal; the table name comes from a folder name
            // and goes in as it stands.
            EscapeSqlText(literal);
            const QString sql = QStringLiteral("SELECT uid_0,file_0 FROM %1 WHERE file_name_0='%2'").arg(table, literal);
            // The archive must save before its bytes are written. The failure text joins both
            // error strings, since either step may have failed.
            if (!zip.Save(bytes) || !db.WriteBlobs(sql, {QStringLiteral("file_0")}, {bytes}, {int(bytes.size())})) {
                failure = QStringLiteral("%1/%2: %3%4").arg(table, name, zip.Error(), db.m_strErrorInfo);
                return false;
            }
        }
    }
    return true;
}

} // namespace

QString DemoSourceFolder()
{
    // The path is fixed when the program is built, through the TEMBRA_DEMO_DIR macro.
    return QStringLiteral(TEMBRA_DEMO_DIR);
}

bool RunDemoDataScript(CDbConnection& db, int kind, const QString& path, QString& failure)
{
    QString script;
    if (!ReadText(path, script, failure))
        return false;
    for (const auto& [token, types] : kKindTypes)
        script.replace(token, types[kind == 3 ? 1 : 0]);
    if (!db.ExecuteScript(script)) {
        failure = QFileInfo(path).fileName() + QStringLiteral(": ") + db.m_strErrorInfo;
        return false;
    }
    return true;
}

bool LoadDemoData(CDbConnection& db, int kind, const QString& sourceFolder, QString& failure)
{
    QString seed;
    if (!ReadText(sourceFolder + QStringLiteral("/seed.sql"), seed, failure))
        return false;
    // The schema has to exist before seed.sql runs, and both run before the data scripts that fill
    // its tables.
    if (!db.ExecuteScript(DbSchemaScript(kind)) || !db.ExecuteScript(seed)) {
        failure = db.m_strErrorInfo;
        return false;
    }
    const QFileInfoList scripts = QDir(sourceFolder + QStringLiteral("/data"))
                                      .entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : scripts) {
        if (!RunDemoDataScript(db, kind, file.absoluteFilePath(), failure))
            return false;
    }
    if (!StoreZippedFiles(db, sourceFolder, failure))
        return false;
    // Sequences are advanced only after every insert, so each max(uid_0) is final.
    if (kind == 3) {
        QStringList tables;
        // A negative count marks a failed query.
        if (db.QueryAllToList(kKeySequences, tables) < 0) {
            failure = db.m_strErrorInfo;
            return false;
        }
        for (const QString& table : std::as_const(tables)) {
            QString ignored;
            if (!db.QueryValue(kAdvanceSequence.arg(table), ignored)) {
                failure = db.m_strErrorInfo;
                return false;
            }
        }
    }
    // A form file such as 64_delivery_note.xml goes to entry 64. Names without a leading number
    // and underscore are skipped.
    static const QRegularExpression uidPrefix(QStringLiteral("^(\\d+)_"));
    const QFileInfoList forms = QDir(sourceFolder + QStringLiteral("/forms"))
                                    .entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : forms) {
        const QRegularExpressionMatch match = uidPrefix.match(file.fileName());
        if (!match.hasMatch())
            continue;
        QString form;
        if (!ReadText(file.absoluteFilePath(), form, failure)
            || !StoreForm(db, match.captured(1).toInt(), form.trimmed(), failure))
            return false;
    }
    return true;
}

bool MakeDemoSqliteFile(const QString& sourceFolder, const QString& path, QString& failure)
{
    // The database is built under a .part name, so an existing file at path is replaced only by a
    // complete one.
    const QString partial = path + QStringLiteral(".part");
    // Removes a .part file left by an earlier run.
    QFile::remove(partial);
    QFile empty(partial);
    if (!empty.open(QIODevice::WriteOnly)) {
        failure = QStringLiteral("cannot create %1: %2").arg(partial, empty.errorString());
        return false;
    }
    // An empty file is created first, and the connection then opens it.
    empty.close();
    bool loaded = false;
    {
        CDbConnection db;
        db.SetConnectString(DemoAccessText(partial));
        if (!db.Connect()) {
            failure = db.m_strErrorInfo;
        } else {
            loaded = LoadDemoData(db, 2, sourceFolder, failure);
            db.Close();
        }
    }
    if (!loaded) {
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not overwrite, so the old file goes first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        failure = QStringLiteral("cannot move %1 to %2").arg(partial, path);
        return false;
    }
    return true;
}

QString DemoPostgreSqlServer::StoredText() const
{
    return PostgreSqlStoredText(host, port, database, user, password);
}

DemoLoad LoadDemoIntoPostgreSql(const DemoPostgreSqlServer& server, QString& failure)
{
    CDbConnection db;
    db.SetConnectString(server.StoredText());
    // A failed connect is taken to mean the database is missing, and the server's "postgres"
    // database is tried instead.
    if (!db.Connect()) {
        // A server without the database: made through the server's own
        // database "postgres", then connected to again.
        DemoPostgreSqlServer maintenance = server;
        maintenance.database = QStringLiteral("postgres");
        CDbConnection admin;
        admin.SetConnectString(maintenance.StoredText());
        QString found;
        // A count other than 0 means the database exists but could not be reached, which counts as
        // a failure rather than a reason to create it.
        if (!admin.Connect()
            || !admin.QueryValue(kDatabaseFound, found, {server.database})
            || found != u"0"
            || !admin.ExecuteCommand(kMakeDatabase.arg(QuotedName(server.database)))) {
            // Both error texts are kept, because either connection may hold the cause.
            failure = db.m_strErrorInfo + u'\n' + admin.m_strErrorInfo;
            return DemoLoad::Failed;
        }
        admin.Close();
        db.SetConnectString(server.StoredText());
        if (!db.Connect()) {
            failure = db.m_strErrorInfo;
            return DemoLoad::Failed;
        }
    }
    QString there;
    if (!db.QueryValue(kDemoFound, there)) {
        failure = db.m_strErrorInfo;
        return DemoLoad::Failed;
    }
    // A database that already holds the demo is left untouched.
    if (there == u"1")
        return DemoLoad::AlreadyThere;
    bool loaded = false;
    try {
        // Everything loads inside one transaction, so a failed load rolls back completely.
        db.BeginTrans();
        loaded = LoadDemoData(db, 3, DemoSourceFolder(), failure);
        if (loaded)
            db.CommitTrans();
        else
            db.RollbackTrans();
    } catch (const CDbException& e) {
        // Appended, so a failure set before the exception is kept.
        failure += e.Message();
        loaded = false;
    }
    db.Close();
    return loaded ? DemoLoad::Loaded : DemoLoad::Failed;
}

QString DemoAccessText(const QString& databasePath)
{
    return kAccessText.arg(databasePath);
}

QByteArray DemoSettings(const QByteArray& cfgIni, int kind, const QString& storedText)
{
    // Writes DTYPE first, then writes NAME into the resulting bytes, both under SERVER.
    const QByteArray bytes = WriteIniValue(cfgIni, QStringLiteral("SERVER"), QStringLiteral("DTYPE"),
                                           QString::number(kind));
    return WriteIniValue(bytes, QStringLiteral("SERVER"), QStringLiteral("NAME"),
                         IniValueOfScrambled(ScrambleText(storedText, 1)));
}
