/*
 * Makes a database for one program start and lets the test query it. The constructor names a Qt
 * SQL connection, then either copies the demo file into the program folder and opens it through
 * SQLite, or creates a fresh database on the PostgreSQL test server, loads the demo data and opens
 * it through ODBC. Settings() gives the cfg.ini text pointing the program at that same database.
 * The destructor closes the connection and drops any server database it created.
 */
#include "TestDatabase.h"

#include "DemoDatabase.h"
#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "files/IniFile.h"
#include "files/ScrambledIniText.h"
#include "text/TextScramble.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The program's connection text for the copied file; %1 becomes its path.
const QString kAccessText = QStringLiteral(
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=kpm.velanorbi.test;");
// The settings dialog's form, tabs before PORT included.
const QString kPostgreSqlText = QStringLiteral(
    "Provider=MSDASQL.1;Password=;User Properties=\"DRIVER={PostgreSQL};DATABASE=%1;SERVER=%2;\t\t\t\t PORT=%3;"
    "UID=%4;PWD=;TextAsLongVarchar=0;ByteaAsLongVarBinary=1\"");

// An unset variable gives an empty string, which MakePostgreSql turns into its problem text.
QString Env(const char* name)
{
    return qEnvironmentVariable(name);
}

} // namespace

PgServer PgServer::FromEnvironment()
{
    return {Env("TEMBRA_TEST_PG_HOST"), Env("TEMBRA_TEST_PG_PORT"), Env("TEMBRA_TEST_PG_USER")};
}

TestDatabase::TestDatabase(int kind, const QString& folder, const PgServer& server)
    : m_nKind(kind)
{
    static QAtomicInteger<int> counter;
    // A per-process counter keeps connection names apart (e2e_0, e2e_1, …), so two instances never
    // replace each other's connection.
    m_strConnection = QStringLiteral("e2e_%1").arg(counter.fetchAndAddRelaxed(1));
    // Only kind 2 takes the file copy; any other kind uses the server. Failures land in
    // m_strProblem, not in a return value.
    if (kind == 2)
        MakeSqliteCopy(folder);
    else
        MakePostgreSql(server);
}

TestDatabase::~TestDatabase()
{
    QSqlDatabase::database(m_strConnection, false).close();
    QSqlDatabase::removeDatabase(m_strConnection);
    // Only a server database this object created is dropped; WITH (FORCE) ends sessions still
    // connected to it, such as the program's.
    if (m_strPgDatabase.isEmpty())
        return;
    CDbConnection admin;
    admin.SetConnectString(m_strPgAdminText);
    if (admin.Connect())
        admin.ExecuteCommand(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_strPgDatabase));
    admin.Close();
}

bool TestDatabase::MakeSqliteCopy(const QString& folder)
{
    const QString path = folder + QStringLiteral("demo.mdb");
    if (!QFile::copy(QStringLiteral(TEMBRA_E2E_DEMO_DATABASE), path)) {
        m_strProblem = QStringLiteral("cannot copy the demo database " TEMBRA_E2E_DEMO_DATABASE);
        return false;
    }
    // The copy is made writable by its owner, so the program and the test can both change it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    m_strProgramText = kAccessText.arg(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
    db.setDatabaseName(path);
    if (!db.open()) {
        m_strProblem = db.lastError().text();
        return false;
    }
    return true;
}

bool TestDatabase::MakePostgreSql(const PgServer& server)
{
    const QString& host = server.host;
    const QString& port = server.port;
    const QString& user = server.user;
    if (host.isEmpty() || port.isEmpty() || user.isEmpty()) {
        m_strProblem = QStringLiteral("TEMBRA_TEST_PG_HOST, TEMBRA_TEST_PG_PORT and TEMBRA_TEST_PG_USER must name "
                                      "the PostgreSQL test server (scripts/pg-test-server.sh starts one)");
        return false;
    }
    static QAtomicInteger<int> databases;
    // The process id and a counter keep names apart across processes and instances: pid 4242's
    // third database is tembra_e2e_4242_2.
    const QString database = QStringLiteral("tembra_e2e_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(databases.fetchAndAddRelaxed(1));
    // The admin connection uses the postgres database, since the new one does not exist yet.
    m_strPgAdminText = kPostgreSqlText.arg(QStringLiteral("postgres"), host, port, user);
    CDbConnection admin;
    admin.SetConnectString(m_strPgAdminText);
    if (!admin.Connect() || !admin.ExecuteCommand(QStringLiteral("CREATE DATABASE ") + database)) {
        m_strProblem = QStringLiteral("cannot make the database on the PostgreSQL test server: ") + admin.m_strErrorInfo;
        return false;
    }
    admin.Close();
    // Set only after CREATE succeeds, yet before loading, so the destructor drops it even when the
    // load fails.
    m_strPgDatabase = database;
    m_strProgramText = kPostgreSqlText.arg(database, host, port, user);
    CDbConnection loader;
    loader.SetConnectString(m_strProgramText);
    if (!loader.Connect() || !LoadDemoData(loader, 3, DemoSourceFolder(), m_strProblem)) {
        // LoadDemoData may fill the problem itself; otherwise the loader's own error is kept.
        if (m_strProblem.isEmpty())
            m_strProblem = loader.m_strErrorInfo;
        return false;
    }
    loader.Close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_strConnection);
    // The program's own driver text: drivers are named by their libraries.
    db.setDatabaseName(TranslateConnectText(m_strProgramText).databaseName);
    if (!db.open()) {
        m_strProblem = db.lastError().text();
        return false;
    }
    return true;
}

// Two SERVER values: DTYPE, the kind, and NAME, the program's connection text scrambled.
QByteArray TestDatabase::Settings() const
{
    QByteArray bytes = WriteIniValue(QByteArray(), QStringLiteral("SERVER"), QStringLiteral("DTYPE"),
                                     QString::number(m_nKind));
    return WriteIniValue(bytes, QStringLiteral("SERVER"), QStringLiteral("NAME"),
                         IniValueOfScrambled(ScrambleText(m_strProgramText, 1)));
}

bool TestDatabase::Execute(const QString& sql) const
{
    QSqlQuery query(QSqlDatabase::database(m_strConnection));
    return query.exec(sql);
}

bool TestDatabase::Reopen() const
{
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    db.close();
    // False when opening again fails; the connection stays registered under its name.
    return db.open();
}

QList<QStringList> TestDatabase::Rows(const QString& sql) const
{
    QList<QStringList> rows;
    QSqlQuery query(QSqlDatabase::database(m_strConnection));
    if (!query.exec(sql))
        return {{QStringLiteral("<query failed: %1>").arg(query.lastError().text())}};
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i).toString();
        rows << row;
    }
    return rows;
}

QString TestDatabase::Value(const QString& sql) const
{
    const QList<QStringList> rows = Rows(sql);
    // No rows or no columns gives an empty string, and Count then 0.
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}

int TestDatabase::Count(const QString& sql) const
{
    return Value(sql).toInt();
}

// Counts, across every table, rows whose string-typed column equals the text exactly; the text is
// bound, so quotes in it need no escaping. A row matching in two columns is counted twice, and a
// failed query adds nothing.
int TestDatabase::RowsHolding(const QString& text) const
{
    const QSqlDatabase db = QSqlDatabase::database(m_strConnection);
    int rows = 0;
    for (const QString& table : db.tables()) {
        const QSqlRecord columns = db.record(table);
        for (int i = 0; i < columns.count(); ++i) {
            if (columns.field(i).metaType().id() != QMetaType::QString)
                continue;
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(table, columns.fieldName(i)));
            query.addBindValue(text);
            if (query.exec() && query.next())
                rows += query.value(0).toInt();
        }
    }
    return rows;
}
