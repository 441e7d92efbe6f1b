// The parts of the database layer that work on text alone: connection
// texts, the value-to-text rule, paging SQL and the base table of a record
// query.
#include "db/DbConnectText.h"
#include "db/DbFetch.h"
#include "db/DbPaging.h"
#include "db/DbRecordWriter.h"
#include "db/tests/DbTestDatabase.h"
#include "db/DbValueText.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace
{
// Kind detection compares text case-sensitively. A SQL Server text written with upper-case SQL
// SERVER, and the empty text, both fall through to the PostgreSQL kind.
TEST(DbConnectTextTest, KindOfText)
{
    EXPECT_EQ(DbKindOfText(DbTestDatabase::SqlServerText("h", "1433", "d", "u", "p")), kDbSqlServer);
    EXPECT_EQ(DbKindOfText(DbTestDatabase::AccessText("/x/a.mdb")), kDbAccess);
    EXPECT_EQ(DbKindOfText(DbTestDatabase::PostgreSqlText("h", "5432", "d", "u", "p")), kDbPostgreSql);
    // Case-sensitive tests: anything else is kind 3.
    EXPECT_EQ(DbKindOfText("DRIVER={SQL SERVER};Server=h,1;"), kDbPostgreSql);
    EXPECT_EQ(DbKindOfText(""), kDbPostgreSql);
}

TEST(DbConnectTextTest, AccessPath)
{
    // The path is read from after Data Source= up to the next ";" or the end of the text, keeping
    // any blanks inside it. A text with no Data Source gives an empty path.
    EXPECT_EQ(DbAccessPathOf(DbTestDatabase::AccessText("/data/my db.mdb")), "/data/my db.mdb");
    EXPECT_EQ(DbAccessPathOf("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a.mdb;Jet OLEDB:Database Password=;"),
              "/a.mdb");
    EXPECT_EQ(DbAccessPathOf("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/b.mdb"), "/b.mdb");
    EXPECT_EQ(DbAccessPathOf("driver={SQL Server};Server=h,1;"), "");
}

TEST(DbConnectTextTest, TranslatesTheStoredForms)
{
    // The Access form becomes the QSQLITE driver with the file path as its database name. The
    // other two forms go through QODBC with a driver library and a connection string.
    const DbDriverSettings access = TranslateConnectText(DbTestDatabase::AccessText("/data/a.mdb"));
    EXPECT_EQ(access.driverName, "QSQLITE");
    EXPECT_EQ(access.databaseName, "/data/a.mdb");

    const DbDriverSettings sqlServer =
        TranslateConnectText(DbTestDatabase::SqlServerText("10.0.0.5", "1433", "erp", "sa", "p}w"));
    EXPECT_EQ(sqlServer.driverName, "QODBC");
    EXPECT_TRUE(sqlServer.databaseName.startsWith("DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;"));
    // FreeTDS gets the SQL Server password unbraced, so "p}w" appears as typed.
    EXPECT_TRUE(sqlServer.databaseName.contains("SERVER=10.0.0.5;PORT=1433;DATABASE=erp;UID=sa;PWD=p}w;"))
        << sqlServer.databaseName.toStdString();
    EXPECT_TRUE(sqlServer.options.contains("SQL_ATTR_LOGIN_TIMEOUT=10"));

    const DbDriverSettings pg =
        TranslateConnectText(DbTestDatabase::PostgreSqlText("db.local", "5433", "erp", "app", "se}cret"));
    EXPECT_EQ(pg.driverName, "QODBC");
    EXPECT_TRUE(pg.databaseName.startsWith("DRIVER=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;"));
    // psqlODBC gets the password in braces with each "}" doubled, so "se}cret" becomes {se}}cret}.
    // Host, port, database and user go single-quoted inside the pqopt braces.
    EXPECT_TRUE(pg.databaseName.contains("PWD={se}}cret};pqopt={host='db.local' port='5433' dbname='erp' user='app' "))
        << pg.databaseName.toStdString();
    EXPECT_TRUE(pg.databaseName.endsWith("};"));
    EXPECT_TRUE(pg.databaseName.contains("Protocol=7.4-2;"));
    EXPECT_TRUE(pg.databaseName.contains("CommLog=0;Debug=0;"));
}

// The stored texts read back as typed, whatever the values hold; values
// that need nothing are stored as they stand, as texts stored before hold
// them.
TEST(DbConnectTextTest, StoredTextsKeepEveryValue)
{
    const QStringList values = {"plain", "", " blanks ", "a;b", "{braced}", "}{", "\"quoted\"", "a\"b;c}}d", "密码"};
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        // The host and port are split back out of the stored Server=h,1433 field.
        const DbServerFields fields = SqlServerFieldsOf(SqlServerStoredText("h", "1433", value, "u", "p"));
        EXPECT_EQ(fields.database, value);
        EXPECT_EQ(fields.host, "h");
        EXPECT_EQ(fields.port, "1433");
        // psqlODBC's braces double "}".
        const QString odbc = TranslateConnectText(PostgreSqlStoredText("h", "5432", "d", "u", value)).databaseName;
        // For example, "}{" must appear as PWD={}}{};, and the empty value as PWD={};.
        EXPECT_TRUE(odbc.contains("PWD={" + QString(value).replace("}", "}}") + "};")) << odbc.toStdString();
    }
    // Values that need no quoting are written as they stand, in the same layout as texts stored
    // earlier, so old stored texts still compare equal.
    EXPECT_EQ(PostgreSqlStoredText("db", "5432", "erp", "u", "pw"),
              "Provider=MSDASQL.1;Password=pw;User Properties=\"DRIVER={PostgreSQL};DATABASE=erp;SERVER=db;\t\t\t\t "
              "PORT=5432;UID=u;PWD=pw;TextAsLongVarchar=0;ByteaAsLongVarBinary=1\"");
    EXPECT_EQ(SqlServerStoredText("db", "1433", "erp", "sa", "pw"),
              "driver={SQL Server};Server=db,1433;DATABASE=erp;UID=sa;PWD=pw;");
}

// Aimed at one address: PostgreSQL keeps the server's name and is told the
// address beside it; SQL Server's server becomes the address, and nothing
// else of the text changes (a password that holds the same text included).
TEST(DbConnectTextTest, AimsAtOneAddress)
{
    const DbDriverSettings pg =
        TranslateConnectText(DbTestDatabase::PostgreSqlText("db.local", "5433", "erp", "app", "pqopt={x}"));
    EXPECT_EQ(pg.host, "db.local");
    // The address is inserted as hostaddr before host, so the driver connects to that address
    // while still using the name. The login timeout is replaced by the given number of seconds.
    const DbDriverSettings pgAimed = AtServerAddress(pg, "::1", 4);
    EXPECT_EQ(pgAimed.databaseName, QString(pg.databaseName).replace("pqopt={host=", "pqopt={hostaddr='::1' host="));
    // The password "pqopt={x}" checks that only the real pqopt field is changed.
    EXPECT_TRUE(pgAimed.databaseName.contains("PWD={pqopt={x}}};")) << pgAimed.databaseName.toStdString();
    EXPECT_EQ(pgAimed.options, "SQL_ATTR_LOGIN_TIMEOUT=4");

    const DbDriverSettings sqlServer =
        TranslateConnectText(DbTestDatabase::SqlServerText("erp.local", "1433", "erp", "sa", "SERVER=erp.local"));
    EXPECT_EQ(sqlServer.host, "erp.local");
    // For SQL Server only the SERVER=...;PORT field takes the address. The password holding the
    // same SERVER= text stays as it was.
    const DbDriverSettings sqlAimed = AtServerAddress(sqlServer, "10.0.0.5", 7);
    EXPECT_EQ(sqlAimed.databaseName,
              QString(sqlServer.databaseName).replace("SERVER=erp.local;PORT", "SERVER=10.0.0.5;PORT"));
    EXPECT_TRUE(sqlAimed.databaseName.contains("PWD=SERVER=erp.local;")) << sqlAimed.databaseName.toStdString();
    EXPECT_EQ(sqlAimed.options, "SQL_ATTR_LOGIN_TIMEOUT=7");

    const DbDriverSettings access = TranslateConnectText(DbTestDatabase::AccessText("/data/a.mdb"));
    EXPECT_TRUE(access.host.isEmpty());
    // An Access-form text has no host, so aiming it at an address leaves the file path unchanged.
    EXPECT_EQ(AtServerAddress(access, "10.0.0.5", 3).databaseName, "/data/a.mdb");
}

class DbHostSpliceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every fetch the code under test makes goes to this fake: it records the URL and answers
        // with m_reply, which stays empty unless a test sets it.
        SetDbFetchFunction([this](const QString& url) {
            m_urls.append(url);
            return m_reply;
        });
    }
    // Resetting to an empty function keeps the fake from reaching tests that run later.
    void TearDown() override { SetDbFetchFunction({}); }

    QString m_reply;
    QStringList m_urls;
};

TEST_F(DbHostSpliceTest, ReplacesOnlyTheServerFieldOfAWebHost)
{
    m_reply = "10.1.2.3\r\n";
    QString text = DbTestDatabase::SqlServerText("www.host.cn/ip.aspx", "1433", "www.host.cn/ip.aspx", "u", "p");
    QString failure;
    // A host containing "/" is treated as a web address and fetched. The reply's trailing "\r\n"
    // is trimmed, and only the Server field takes the result; the database field holding the same
    // text stays as it was.
    ASSERT_TRUE(SpliceSqlServerHost(text, failure));
    EXPECT_EQ(m_urls, QStringList{"www.host.cn/ip.aspx"});
    EXPECT_EQ(text, DbTestDatabase::SqlServerText("10.1.2.3", "1433", "www.host.cn/ip.aspx", "u", "p"));
}

TEST_F(DbHostSpliceTest, LeavesPlainHostsAndOtherKindsAlone)
{
    // A plain address, a host starting with "/" and an Access-form text all pass through
    // unchanged, and none of them is fetched.
    for (const QString& original : {DbTestDatabase::SqlServerText("10.0.0.1", "1433", "d/x", "u", "p"),
                                    DbTestDatabase::SqlServerText("/abs", "1433", "d", "u", "p"),
                                    DbTestDatabase::AccessText("/a/b.mdb")}) {
        QString text = original;
        QString failure;
        EXPECT_TRUE(SpliceSqlServerHost(text, failure));
        EXPECT_EQ(text, original);
    }
    EXPECT_TRUE(m_urls.isEmpty());
}

TEST_F(DbHostSpliceTest, EmptyReplyFails)
{
    const QString original = DbTestDatabase::SqlServerText("h.cn/ip", "1433", "d", "u", "p");
    QString text = original;
    QString failure;
    // With the default empty reply the splice fails, leaves the text as it was, and names the URL
    // in the failure text.
    EXPECT_FALSE(SpliceSqlServerHost(text, failure));
    EXPECT_EQ(text, original);
    EXPECT_TRUE(failure.contains("h.cn/ip"));
}

TEST(DbValueTextTest, OneRuleForEveryValue)
{
    struct Case
    {
        QVariant value;
        QString text;
    };
    // True becomes -1 and false becomes 0. A null value of any type becomes empty. Whole doubles
    // lose their fraction, and 1e20 is written out in full. An integer beyond 2^53 keeps every
    // digit. A date-time at midnight is written as its date alone.
    const Case cases[] = {
        {QVariant(), ""},
        {QVariant(QMetaType(QMetaType::Int)), ""},
        {QVariant(QMetaType(QMetaType::QString)), ""},
        {QString("文本 'a'"), "文本 'a'"},
        {-42, "-42"},
        {qlonglong(9007199254740993LL), "9007199254740993"},
        {0.1, "0.1"},
        {1234567.5, "1234567.5"},
        {-2.0, "-2"},
        {1e20, "100000000000000000000"},
        {true, "-1"},
        {false, "0"},
        {QDate(2024, 2, 29), "2024-02-29"},
        {QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)), "2024-02-29 13:05:09"},
        {QDateTime(QDate(2024, 2, 29), QTime(0, 0)), "2024-02-29"},
        {QTime(7, 8, 9), "07:08:09"},
        {QByteArray("abc"), "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbValueToText(c.value), c.text) << c.value.typeName() << " " << c.text.toStdString();
}

TEST(DbPagingTest, PagesAreClampedAndCounted)
{
    struct Case
    {
        int total, size, number;
        int page, rows, outer, count;
    };
    // The page count is total/size rounded up, with a size below 1 treated as 1. The page is
    // clamped to 1 through the page count. outer is min(page*size, total), and rows is outer minus
    // (page-1)*size. For example, 25/10/3 gives 3 pages, outer 25 and rows 5. With 8/-3/2 the size
    // becomes 1, giving 8 pages, page 2, outer 2 and rows 1.
    const Case cases[] = {
        {25, 10, 1, 1, 10, 10, 3},
        {25, 10, 2, 2, 10, 20, 3},
        {25, 10, 3, 3, 5, 25, 3},
        {25, 10, 4, 3, 5, 25, 3},  // past the last page: the last
        {25, 10, 0, 1, 10, 10, 3}, // before the first: the first
        {25, 10, -7, 1, 10, 10, 3},
        {8, 10, 1, 1, 8, 8, 1},
        {8, 10, 5, 1, 8, 8, 1},
        {8, 0, 1, 1, 1, 1, 8},     // page size below 1 counts as 1
        {8, -3, 2, 2, 1, 2, 8},
        {20, 10, 2, 2, 10, 20, 2},
    };
    for (const Case& c : cases) {
        const DbPage page = DbPageOf(c.total, c.size, c.number);
        EXPECT_EQ(page.page, c.page) << c.total << "/" << c.size << "/" << c.number;
        EXPECT_EQ(page.rows, c.rows) << c.total << "/" << c.size << "/" << c.number;
        EXPECT_EQ(page.outer, c.outer) << c.total << "/" << c.size << "/" << c.number;
        EXPECT_EQ(page.pageCount, c.count) << c.total << "/" << c.size << "/" << c.number;
    }
}

TEST(DbPagingTest, ReversesOrderByItsTokens)
{
    // Each comma-separated item flips ASC and DESC, or gets DESC when it has neither. Only whole
    // words count, so ASCENT_0 and name_ASC_0 stay as they are. A comma inside parentheses
    // separates nothing, a lowercase desc is read too, and a trailing blank stays after the added
    // word.
    const QPair<QString, QString> cases[] = {
        {"a DESC, b ASC", "a ASC, b DESC"},
        {"a", "a DESC"},
        {"a desc,b", "a ASC,b DESC"},
        {"a, b ", "a DESC, b DESC "},
        {"ASCENT_0 DESC,DESCR_0", "ASCENT_0 ASC,DESCR_0 DESC"},
        {"name_ASC_0, coalesce(x, y) DESC", "name_ASC_0 DESC, coalesce(x, y) ASC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReverseOrderText(c.first), c.second) << c.first.toStdString();
}

TEST(DbPagingTest, QueryTextPerKind)
{
    // The select and the from parts are wrapped in parentheses under the alias TABLE_A. The "%1"
    // inside the LIKE text is left as it stands.
    const QString source = DbPageSource("SELECT *", "FROM t WHERE n LIKE '%1%'");
    EXPECT_EQ(source, "(SELECT * FROM t WHERE n LIKE '%1%') AS TABLE_A");
    EXPECT_EQ(DbPageCountQuery(source), "SELECT count(1) as qv_counts FROM " + source);
    const DbPage page = DbPageOf(25, 10, 3);
    // SQL Server nests TOP clauses. The inner one takes outer rows (25) in key order, the middle
    // one takes rows (5) in reverse order, and the outer query restores the order.
    EXPECT_EQ(DbPageQuery(kDbSqlServer, source, "uid_0", page),
              "SELECT * FROM ( SELECT Top 5 * FROM (SELECT Top 25 * FROM " + source
                  + " ORDER By uid_0 ) DERIVEDTBL Order By uid_0 DESC ) DERIVEDTBL Order By uid_0");
    // For the SQLite file the query uses LIMIT rows with OFFSET (page-1)*size, which here is 20.
    EXPECT_EQ(DbPageQuery(kDbAccess, source, "uid_0", page),
              "SELECT * FROM " + source + " ORDER BY uid_0 LIMIT 5 OFFSET 20");
    // With an empty key no ORDER BY is written at all.
    EXPECT_EQ(DbPageQuery(kDbPostgreSql, source, "", DbPageOf(8, 10, 1)),
              "SELECT * FROM " + source + " LIMIT 8 OFFSET 0");
}

TEST(DbRecordWriterTest, BaseTableOfAQuery)
{
    struct Case
    {
        QString sql;
        bool ok;
        QString table;
    };
    // Only a query whose FROM names a single table, with or without an alias, succeeds. A subquery
    // in WHERE does not matter, and comments are skipped, along with any apostrophes and commas
    // inside them. A comma list, any JOIN, a subquery in FROM or a missing FROM all fail.
    const Case cases[] = {
        {"SELECT uid_0,name_0 FROM c_user WHERE uid_0=5", true, "c_user"},
        {"select * from c_menu_dh_down where uid_0<0", true, "c_menu_dh_down"},
        {"SELECT a.x FROM c_app AS a WHERE a.uid_0=(SELECT max(uid_0) FROM c_user)", true, "c_app"},
        {"SELECT TOP 1 exe_0 FROM c_app a ORDER BY uid_0", true, "c_app"},
        {"SELECT uid_0 FROM c_user -- it's, a, b\nWHERE name_0='x'", true, "c_user"},
        {"SELECT uid_0 FROM /* (a, b) */ c_user", true, "c_user"},
        {"SELECT * FROM a, b WHERE a.x=b.x", false, ""},
        {"SELECT * FROM a JOIN b ON a.x=b.x", false, ""},
        {"SELECT * FROM a LEFT JOIN b ON a.x=b.x", false, ""},
        {"SELECT * FROM (SELECT * FROM a) s", false, ""},
        {"SELECT 1", false, ""},
    };
    for (const Case& c : cases) {
        QString table;
        QString tail;
        EXPECT_EQ(DbBaseTableOf(c.sql, SqlDialect::Access, table, tail), c.ok) << c.sql.toStdString();
        // The table name is compared only when the lookup succeeded.
        if (c.ok) {
            EXPECT_EQ(table, c.table) << c.sql.toStdString();
        }
    }
}
} // namespace
