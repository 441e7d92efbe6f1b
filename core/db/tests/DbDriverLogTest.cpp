// A PostgreSQL session of a whole process leaves no driver log, even where
// the driver manager's settings turn every log on: the real psqlODBC and
// unixODBC, a process of its own, and isql beside it to show that those
// settings do make the driver write.
#include "TempFolder.h"
#include "db/DbConnectText.h"
#include "db/tests/DbTestDatabase.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{
// Settings that turn on psqlODBC's logs (into logs, as Debian's entry does
// into /tmp) and the driver manager's trace.
QByteArray LoggingSettings(const QString& logs)
{
    QByteArray settings;
    for (const char* driver : {"PostgreSQL Unicode", "PostgreSQL ANSI"})
        settings += QByteArray("[") + driver + "]\nDebug=1\nCommLog=1\nLogdir=" + logs.toUtf8() + "\n";
    return settings + "[ODBC]\nTrace=Yes\nTraceFile=" + logs.toUtf8() + "trace.log\n";
}

QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The logs psqlODBC writes, without a folder of its own, into /tmp.
QStringList TmpLogsOf(qint64 pid)
{
    return QDir(QStringLiteral("/tmp"))
        .entryList({QStringLiteral("psqlodbc_*%1.log").arg(pid), QStringLiteral("mylog_*%1.log").arg(pid)},
                   QDir::Files);
}

TEST(DbDriverLogTest, APostgreSqlSessionLeavesNoDriverLog)
{
    DbTestDatabase database(3);
    ASSERT_FALSE(database.ConnectText().isEmpty()) << database.Problem().toStdString();
    TempFolder settings;
    TempFolder logs;
    settings.writeBytes(QStringLiteral("odbcinst.ini"), LoggingSettings(logs.path()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ODBCSYSINI"), settings.path());
    environment.insert(QStringLiteral("TMPDIR"), logs.path());

    QProcess session;
    session.setProcessEnvironment(environment);
    session.start(QStringLiteral(TEMBRA_DB_SESSION_PROGRAM), {database.ConnectText()});
    ASSERT_TRUE(session.waitForStarted());
    const qint64 pid = session.processId();
    ASSERT_TRUE(session.waitForFinished(120000));
    ASSERT_EQ(session.exitCode(), 0) << session.readAllStandardError().toStdString();
    // The value read, and the environment given back as it came for the
    // programs the program starts.
    EXPECT_EQ(QString::fromUtf8(session.readAllStandardOutput()), QStringLiteral("1\n") + settings.path() + u'\n');
    EXPECT_EQ(Files(logs.path()), QStringList());
    EXPECT_EQ(TmpLogsOf(pid), QStringList());

    QProcess isql;
    isql.setProcessEnvironment(environment);
    isql.start(QStringLiteral("isql"), {QStringLiteral("-b"), QStringLiteral("-k"),
                                        TranslateConnectText(database.ConnectText()).databaseName});
    ASSERT_TRUE(isql.waitForStarted()) << "isql (package unixodbc) is missing";
    isql.write("SELECT 1\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(120000));
    EXPECT_FALSE(Files(logs.path()).isEmpty()) << "these settings make no driver log: the test cannot tell";
}
} // namespace
