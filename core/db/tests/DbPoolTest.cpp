// Connections kept between owners: on the PostgreSQL test server and a
// server of the test's own that restarts, and on SQLite files.
#include "OwnPgServer.h"
#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "db/DbConnectionPool.h"
#include "db/DbServerAttempts.h"
#include "db/tests/DbTestDatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// An owner with a connection of its own, connected as it is made.
class Owner
{
public:
    explicit Owner(const QString& text)
    {
        m_db.SetConnectString(text);
        m_bConnected = m_db.Connect();
    }
    bool Connected() const { return m_bConnected; }
    CDbConnection& Db() { return m_db; }
    QString Value(const QString& sql)
    {
        QString value = QStringLiteral("<none>");
        m_db.QueryValue(sql, value);
        return value;
    }
    QStringList Rows(const QString& sql)
    {
        QStringList values;
        m_db.QueryAllToList(sql, values);
        return values;
    }

private:
    CDbConnection m_db;
    bool m_bConnected = false;
};

class DbPoolTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_database = std::make_unique<DbTestDatabase>(GetParam());
        ASSERT_FALSE(m_database->ConnectText().isEmpty()) << m_database->Problem().toStdString();
        Owner setUp(Text());
        ASSERT_TRUE(setUp.Connected()) << setUp.Db().m_strErrorInfo.toStdString();
        ASSERT_TRUE(setUp.Db().ExecuteCommand("CREATE TABLE t_kept(a_0 INTEGER)"));
    }

    QString Text() const { return m_database->ConnectText(); }

    std::unique_ptr<DbTestDatabase> m_database;
};

INSTANTIATE_TEST_SUITE_P(Kinds, DbPoolTest, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "Sqlite" : "PostgreSql"; });

// A connection given back with a transaction open (its owner's, or one a
// statement began) is closed, the transaction rolled back with it, and
// never reaches the next owner, who finds nothing of it and nothing locked.
TEST_P(DbPoolTest, AConnectionWithATransactionOpenIsNotKept)
{
    struct Case
    {
        const char* name;
        bool owners;
    };
    for (const Case c : {Case{"the owner's transaction", true}, Case{"one begun by a statement", false}}) {
        SCOPED_TRACE(c.name);
        {
            Owner first(Text());
            ASSERT_TRUE(first.Connected());
            if (c.owners)
                first.Db().BeginTrans();
            else
                ASSERT_TRUE(first.Db().ExecuteCommand("BEGIN"));
            ASSERT_TRUE(first.Db().ExecuteCommand("INSERT INTO t_kept VALUES(1)"));
            first.Db().Close();
        }
        Owner next(Text());
        ASSERT_TRUE(next.Connected()) << next.Db().m_strErrorInfo.toStdString();
        EXPECT_EQ(next.Value("SELECT count(*) FROM t_kept"), "0");
        EXPECT_TRUE(next.Db().ExecuteCommand("INSERT INTO t_kept VALUES(2)")) << next.Db().m_strErrorInfo.toStdString();
        EXPECT_TRUE(next.Db().ExecuteCommand("DELETE FROM t_kept"));
    }
}

// Two owners at once never share a connection; one given back serves the
// next owner, the last one given back first.
TEST(DbPoolPostgreSqlTest, OwnersAtOnceHaveConnectionsOfTheirOwnAndTheNextTakesAKeptOne)
{
    DbTestDatabase database(kDbPostgreSql);
    ASSERT_FALSE(database.ConnectText().isEmpty()) << database.Problem().toStdString();
    QString firstPid;
    QString secondPid;
    {
        Owner first(database.ConnectText());
        Owner second(database.ConnectText());
        ASSERT_TRUE(first.Connected() && second.Connected());
        firstPid = first.Value("SELECT pg_backend_pid()");
        secondPid = second.Value("SELECT pg_backend_pid()");
        EXPECT_NE(firstPid, secondPid);
        second.Db().Close();
    }
    Owner next(database.ConnectText());
    ASSERT_TRUE(next.Connected());
    EXPECT_EQ(next.Value("SELECT pg_backend_pid()"), firstPid);
}

// A kept PostgreSQL session is given to the next owner as a fresh one:
// every setting as a new connection starts it (the server's, the
// database's and the role's own defaults notwithstanding), no temporary
// table, prepared statement, held cursor, advisory lock or listen of the
// owner before.
TEST(DbPoolPostgreSqlTest, TheNextOwnerGetsAFreshSession)
{
    DbTestDatabase database(kDbPostgreSql);
    ASSERT_FALSE(database.ConnectText().isEmpty()) << database.Problem().toStdString();
    {
        Owner admin(database.ConnectText());
        ASSERT_TRUE(admin.Connected());
        const QString name = admin.Value("SELECT current_database()");
        for (const char* setting : {"DateStyle='SQL, DMY'", "standard_conforming_strings=off",
                                    "statement_timeout='5s'", "extra_float_digits=0", "TimeZone='Asia/Tokyo'"})
            ASSERT_TRUE(admin.Db().ExecuteCommand(QStringLiteral("ALTER DATABASE %1 SET %2").arg(name, setting)));
    }
    // The database's defaults apply to sessions started after them: the
    // kept one of before is held, so that a new one starts.
    Owner before(database.ConnectText());
    Owner brandNew(database.ConnectText());
    ASSERT_TRUE(before.Connected() && brandNew.Connected());
    const QString settings = QStringLiteral("SELECT name, setting FROM pg_settings ORDER BY name");
    const QStringList freshSettings = brandNew.Rows(settings);
    ASSERT_FALSE(freshSettings.isEmpty());
    brandNew.Db().Close();

    Owner used(database.ConnectText());
    ASSERT_TRUE(used.Connected());
    const QString pid = used.Value("SELECT pg_backend_pid()");
    for (const char* sql : {"SET search_path TO pg_catalog", "SET TimeZone='UTC'", "SET datestyle='German'",
                            "CREATE TEMP TABLE t_temp(a_0 INTEGER)", "PREPARE p_kept AS SELECT 1",
                            "SELECT pg_advisory_lock(42)", "LISTEN kept_channel",
                            "DECLARE c_kept CURSOR WITH HOLD FOR SELECT 1"})
        ASSERT_TRUE(used.Db().ExecuteCommand(sql)) << sql << used.Db().m_strErrorInfo.toStdString();
    used.Db().Close();

    Owner next(database.ConnectText());
    ASSERT_TRUE(next.Connected());
    ASSERT_EQ(next.Value("SELECT pg_backend_pid()"), pid) << "the connection was not kept";
    EXPECT_EQ(next.Rows(settings), freshSettings);
    EXPECT_EQ(next.Value("SHOW statement_timeout"), "10min");
    EXPECT_EQ(next.Value("SHOW standard_conforming_strings"), "on");
    EXPECT_EQ(next.Value("SELECT DATE '2024-02-29'"), "2024-02-29");
    EXPECT_EQ(next.Value("SELECT count(*) FROM pg_class WHERE relname='t_temp'"), "0");
    EXPECT_EQ(next.Value("SELECT count(*) FROM pg_prepared_statements"), "0");
    EXPECT_EQ(next.Value("SELECT count(*) FROM pg_cursors"), "0");
    EXPECT_EQ(next.Value("SELECT count(*) FROM pg_listening_channels()"), "0");
    EXPECT_EQ(before.Value("SELECT pg_try_advisory_lock(42)"), "1");
}

// A server that restarted while its connection was kept: the next owner
// connects anew, once, and works; nothing of it shows.
TEST(DbPoolPostgreSqlTest, ARestartedServerCostsOneNewConnection)
{
    OwnPgServer server;
    ASSERT_TRUE(server.Problem().isEmpty()) << server.Problem().toStdString();
    const QString text = PostgreSqlStoredText(server.Host(), server.Port(), "postgres", server.User(), "");
    QString pid;
    {
        Owner first(text);
        ASSERT_TRUE(first.Connected()) << first.Db().m_strErrorInfo.toStdString();
        pid = first.Value("SELECT pg_backend_pid()");
    }
    ASSERT_TRUE(server.Stop());
    ASSERT_TRUE(server.Start()) << server.Problem().toStdString();
    Owner next(text);
    ASSERT_TRUE(next.Connected()) << next.Db().m_strErrorInfo.toStdString();
    EXPECT_TRUE(next.Db().m_strErrorInfo.isEmpty()) << next.Db().m_strErrorInfo.toStdString();
    const QString newPid = next.Value("SELECT pg_backend_pid()");
    EXPECT_NE(newPid, pid);
    EXPECT_NE(newPid, "<none>");

    // With the server down, the kept connection is let go and the
    // connection is refused as a new one is.
    next.Db().Close();
    ASSERT_TRUE(server.Stop());
    Owner refused(text);
    EXPECT_FALSE(refused.Connected());
    EXPECT_TRUE(refused.Db().m_strErrorInfo.contains("Connection refused")) << refused.Db().m_strErrorInfo.toStdString();
}

// Connections stay on their thread: one kept by a thread that ended is
// closed with it, never handed to another thread.
TEST(DbPoolPostgreSqlTest, AThreadsKeptConnectionsCloseWithIt)
{
    DbTestDatabase database(kDbPostgreSql);
    ASSERT_FALSE(database.ConnectText().isEmpty()) << database.Problem().toStdString();
    QString workerPid;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        Owner owner(database.ConnectText());
        workerPid = owner.Value("SELECT pg_backend_pid()");
    }));
    worker->start();
    worker->wait();
    ASSERT_NE(workerPid, "<none>");
    Owner here(database.ConnectText());
    ASSERT_TRUE(here.Connected());
    EXPECT_NE(here.Value("SELECT pg_backend_pid()"), workerPid);
    // The server learns of the close a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(here.Value("SELECT count(*) FROM pg_stat_activity WHERE pid=" + workerPid),
                              QStringLiteral("0"), 30000);
}

// Kept connections close after the idle limit, on the thread's event loop,
// without an owner coming by.
TEST(DbPoolPostgreSqlTest, KeptConnectionsCloseAfterTheIdleLimit)
{
    DbTestDatabase database(kDbPostgreSql);
    ASSERT_FALSE(database.ConnectText().isEmpty()) << database.Problem().toStdString();
    const DbDriverSettings settings = TranslateConnectText(database.ConnectText());
    CDbConnectionPool pool(std::chrono::milliseconds(200));
    auto link = std::make_unique<CDbLink>(settings);
    ASSERT_TRUE(link->Open(DbServerAddresses(settings.host)));
    QSqlQuery query(link->Database());
    ASSERT_TRUE(query.exec("SELECT pg_backend_pid()") && query.next());
    const QString pid = query.value(0).toString();
    query = QSqlQuery();
    pool.Put(std::move(link));
    ASSERT_EQ(pool.IdleCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(pool.IdleCount(), 0, 30000);
    Owner watcher(database.ConnectText());
    QTRY_COMPARE_WITH_TIMEOUT(watcher.Value("SELECT count(*) FROM pg_stat_activity WHERE pid=" + pid),
                              QStringLiteral("0"), 30000);
}

// An SQLite file's kept connection serves only the file it opened: a file
// put in its place is opened anew, and one moved away is missing as before.
// A session that made temporary tables is not kept.
TEST(DbPoolSqliteTest, AKeptConnectionServesTheFileItOpenedOnly)
{
    DbTestDatabase database(kDbAccess);
    ASSERT_FALSE(database.ConnectText().isEmpty()) << database.Problem().toStdString();
    const QString path = database.Folder() + QStringLiteral("test.mdb");
    {
        Owner first(database.ConnectText());
        ASSERT_TRUE(first.Connected());
        ASSERT_TRUE(first.Db().ExecuteCommand("CREATE TABLE t_which(a_0 TEXT)"));
        ASSERT_TRUE(first.Db().ExecuteCommand("INSERT INTO t_which VALUES('old')"));
    }
    ASSERT_TRUE(QFile::rename(path, path + ".away"));
    {
        Owner missing(database.ConnectText());
        EXPECT_FALSE(missing.Connected());
        EXPECT_TRUE(missing.Db().m_strErrorInfo.contains(path)) << missing.Db().m_strErrorInfo.toStdString();
    }
    ASSERT_TRUE(QFile::copy(path + ".away", path));
    {
        Owner replaced(database.ConnectText());
        ASSERT_TRUE(replaced.Connected());
        ASSERT_TRUE(replaced.Db().ExecuteCommand("UPDATE t_which SET a_0='new'"));
        ASSERT_TRUE(replaced.Db().ExecuteCommand("CREATE TEMP TABLE t_temp(a_0 INTEGER)"));
    }
    Owner next(database.ConnectText());
    ASSERT_TRUE(next.Connected());
    EXPECT_EQ(next.Value("SELECT a_0 FROM t_which"), "new");
    EXPECT_EQ(next.Value("SELECT count(*) FROM temp.sqlite_master"), "0");
    Owner away(DbTestDatabase::AccessText(path + ".away"));
    EXPECT_EQ(away.Value("SELECT a_0 FROM t_which"), "old");
}
} // namespace
