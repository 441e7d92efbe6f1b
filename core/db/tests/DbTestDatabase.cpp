/*
 * Gives tests a database to run against. Kind 2 gets a temporary file in an Access-form connection
 * text, and any other kind gets a new PostgreSQL database on the test server. That database is
 * dropped again when the object is destroyed. When setup fails, the connection text stays empty
 * and the reason is kept instead. The static text builders forward to the stored-text functions,
 * so tests use the same text the settings dialog stores.
 */
#include "db/tests/DbTestDatabase.h"

#include "db/DbConnectText.h"
#include "db/DbConnection.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>

DbTestDatabase::DbTestDatabase(int kind)
{
    if (kind == 2) {
        m_folder = std::make_unique<TempFolder>();
        const QString path = m_folder->file(QStringLiteral("test.mdb"));
        // The Access-form text is translated to the QSQLITE driver, so an empty file is enough;
        // SQLite treats a zero-byte file as an empty database.
        m_folder->writeBytes(QStringLiteral("test.mdb"), QByteArray()); // an empty SQLite file
        m_strConnectText = AccessText(path);
    } else {
        CreatePostgreSql();
    }
}

DbTestDatabase::~DbTestDatabase()
{
    // m_strDatabase is set only after CREATE DATABASE succeeded, so a failed setup or an
    // Access-form object never drops anything.
    if (m_strDatabase.isEmpty())
        return;
    CDbConnection admin;
    admin.SetConnectString(m_strAdminText);
    if (admin.Connect())
        admin.ExecuteCommand(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_strDatabase));
    admin.Close();
}

void DbTestDatabase::CreatePostgreSql()
{
    const QString host = qEnvironmentVariable("TEMBRA_TEST_PG_HOST");
    const QString port = qEnvironmentVariable("TEMBRA_TEST_PG_PORT");
    const QString user = qEnvironmentVariable("TEMBRA_TEST_PG_USER");
    if (host.isEmpty() || port.isEmpty() || user.isEmpty()) {
        m_strProblem = QStringLiteral(
            "TEMBRA_TEST_PG_HOST, TEMBRA_TEST_PG_PORT and TEMBRA_TEST_PG_USER must name the PostgreSQL "
            "test server (start it with scripts/pg-test-server.sh)");
        return;
    }
    // The static counter is shared by every object in the process and the pid differs between
    // processes, so names never collide. For example, pid 4242's third object gets
    // tembra_test_4242_2. The name holds only lowercase letters, digits and underscores, so it
    // goes into CREATE DATABASE unquoted.
    static QAtomicInteger<int> counter;
    const QString database = QStringLiteral("tembra_test_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(counter.fetchAndAddRelaxed(1));
    // The admin text connects to the server's postgres database with an empty password.
    m_strAdminText = PostgreSqlText(host, port, QStringLiteral("postgres"), user, QString());
    CDbConnection admin;
    admin.SetConnectString(m_strAdminText);
    if (!admin.Connect()) {
        m_strProblem = QStringLiteral("cannot reach the PostgreSQL test server: ") + admin.m_strErrorInfo;
        return;
    }
    if (!admin.ExecuteCommand(QStringLiteral("CREATE DATABASE ") + database)) {
        m_strProblem = admin.m_strErrorInfo;
        return;
    }
    admin.Close();
    // This is set only after creation succeeded, which is the condition the destructor relies on.
    m_strDatabase = database;
    m_strConnectText = PostgreSqlText(host, port, database, user, QString());
}

QString DbTestDatabase::AccessText(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
        + QStringLiteral(";Jet OLEDB:Database Password=kpm.velanorbi.test;");
}

QString DbTestDatabase::PostgreSqlText(const QString& host, const QString& port, const QString& database,
                                       const QString& user, const QString& password)
{
    return PostgreSqlStoredText(host, port, database, user, password);
}

QString DbTestDatabase::SqlServerText(const QString& host, const QString& port, const QString& database,
                                      const QString& user, const QString& password)
{
    return SqlServerStoredText(host, port, database, user, password);
}
