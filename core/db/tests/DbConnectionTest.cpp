// CDbConnection against real databases: kind 2 (SQLite files) and kind 3
// (the PostgreSQL test server) through one fixture, kind 1 up to the driver.
#include "state/AppState.h"
#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "db/DbFetch.h"
#include "db/DbSchema.h"
#include "db/DbServerAttempts.h"
#include "db/tests/DbTestDatabase.h"
#include "db/tests/SilentServer.h"
#include "db/DbTexts.h"
#include "files/IniFile.h"
#include "files/ModuleFolder.h"
#include "sql/SqlTexts.h"
#include "text/TextScramble.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace
{
// Keeps the application's connection members of one test from the next.
class AppConnectionGuard
{
public:
    // Copies the whole application state when the owning fixture is built, before SetUp or the
    // test body can change any of it.
    AppConnectionGuard() : m_saved(theApp()) {}
    ~AppConnectionGuard()
    {
        // Puts the copied state back, then drops any replacement fetch function and any folder
        // override a test installed, so neither a fake web reply nor a temporary cfg.ini folder
        // reaches the next test.
        theApp() = m_saved;
        SetDbFetchFunction({});
        SetModuleFolderOverride(QString());
    }

private:
    // The snapshot that the destructor assigns back over theApp().
    AppState m_saved;
};

// Runs each case once per database kind: GetParam() is 2 for SQLite files and 3 for the PostgreSQL
// test server. Every test gets a new database holding the full schema and no rows.
class DbKindTest : public ::testing::TestWithParam<int>
{
protected:
    // Each step is a fatal assertion, so a kind whose database cannot be prepared stops in SetUp,
    // and its test body never runs.
    void SetUp() override
    {
        m_database = std::make_unique<DbTestDatabase>(GetParam());
        // An empty connect text means DbTestDatabase could not provide this kind; Problem()
        // carries the reason into the failure message.
        ASSERT_FALSE(m_database->ConnectText().isEmpty()) << m_database->Problem().toStdString();
        m_db.SetConnectString(m_database->ConnectText());
        ASSERT_TRUE(m_db.Connect()) << m_db.m_strErrorInfo.toStdString();
        // After Connect, the type text must be the parameter written as a number, "2" or "3", or
        // every later case would be testing the wrong driver.
        ASSERT_EQ(m_db.GetDbTypeText(), QString::number(GetParam()));
        // Builds the tables that SchemaHasEveryTable lists; the later cases insert into c_user,
        // c_app and c_menu_button_down without creating them.
        ASSERT_TRUE(m_db.ExecuteScript(DbSchemaScript(GetParam()))) << m_db.m_strErrorInfo.toStdString();
    }
    // Closes the connection before the members are destroyed in reverse order: m_db goes first,
    // then m_database, and m_guard last.
    void TearDown() override { m_db.Close(); }

    QString Value(const QString& sql)
    {
        QString value = "<none>";
        m_db.QueryValue(sql, value);
        return value;
    }
    // Ordering by uid_0 makes the list comparable with the order in which the rows were added. The
    // list is empty when the table has no rows.
    QStringList UserIds()
    {
        QStringList ids;
        m_db.QueryToList("SELECT id_0 FROM c_user ORDER BY uid_0", {"id_0"}, ids);
        return ids;
    }
    // Ids are zero-padded to two digits and names are not. For example, i=7 gives 'u07' and 'n7'.
    // Ordering by id_0 therefore follows the numbers, while ordering by name_0 is textual, as the
    // paging cases rely on.
    void AddUsers(int count)
    {
        // A fatal assertion inside this void helper returns only from AddUsers; the calling test
        // carries on with fewer rows.
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(m_db.ExecuteCommand(QStringLiteral("INSERT INTO c_user(id_0,name_0) VALUES('u%1','n%2')")
                                                .arg(i, 2, 10, QChar(u'0'))
                                                .arg(i)));
    }

    // Declared first, so it is built before the database and connection members and restores the
    // application state after both are gone.
    AppConnectionGuard m_guard;
    std::unique_ptr<DbTestDatabase> m_database;
    CDbConnection m_db;
};

// The lambda turns the parameter into the suffix of each test's name: kind 2 becomes Sqlite and
// kind 3 becomes PostgreSql.
INSTANTIATE_TEST_SUITE_P(Kinds, DbKindTest, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "Sqlite" : "PostgreSql"; });

TEST_P(DbKindTest, SchemaHasEveryTable)
{
    for (const char* table : {"c_app", "c_user", "view_c_user", "c_menu_dh", "c_menu_dh_down", "c_menu_button",
                              "c_menu_button_down", "c_menu_button_group", "log_dh_open", "log_client_login"})
        EXPECT_EQ(Value(QStringLiteral("SELECT count(uid_0) FROM ") + table), "0") << table;
}

TEST_P(DbKindTest, ExecuteRunsStatementByStatement)
{
    // The ';' inside the literal 'b;c' is not a split point; the second row keeps it whole.
    ASSERT_TRUE(m_db.Execute("INSERT INTO c_user(id_0) VALUES('a');INSERT INTO c_user(id_0) VALUES('b;c');"));
    EXPECT_EQ(UserIds(), QStringList({"a", "b;c"}));
    // A failing second statement: the detail names that statement alone.
    EXPECT_FALSE(m_db.Execute("INSERT INTO c_user(id_0) VALUES('d');INSERT INTO no_table VALUES(1)"));
    // m_strErrorInfo begins with the one statement that failed, not with the whole text given to
    // Execute.
    EXPECT_EQ(m_db.m_strError, DbText::kStatement);
    EXPECT_TRUE(m_db.m_strErrorInfo.startsWith("INSERT INTO no_table VALUES(1)"));
    EXPECT_FALSE(m_db.IsOpen());
}

TEST_P(DbKindTest, ScriptStopsAtFailureScriptAllRunsAll)
{
    const QString script = "INSERT INTO c_user(id_0) VALUES('1');INSERT INTO no_table VALUES(1);"
                           "INSERT INTO c_user(id_0) VALUES('3')";
    // ExecuteScript stops at the failing second statement, so only '1' is added and the third
    // statement never runs.
    EXPECT_FALSE(m_db.ExecuteScript(script));
    EXPECT_EQ(UserIds(), QStringList({"1"}));
    // ExecuteScriptAll runs every statement, and its result is that of the last one. Here that is
    // true, even though the middle statement failed again.
    EXPECT_TRUE(m_db.ExecuteScriptAll(script)); // the result of the third
    EXPECT_EQ(UserIds(), QStringList({"1", "1", "3"}));
    // The last statement fails, so the result is false, yet the earlier '4' is kept.
    EXPECT_FALSE(m_db.ExecuteScriptAll("INSERT INTO c_user(id_0) VALUES('4');INSERT INTO no_table VALUES(1)"));
    EXPECT_EQ(UserIds(), QStringList({"1", "1", "3", "4"}));
}

TEST_P(DbKindTest, ShortAndCommentPiecesAreSkipped)
{
    // An empty script has nothing to run and succeeds.
    EXPECT_TRUE(m_db.ExecuteScript(""));
    // Three pieces are skipped: the piece led by "-- note", so 'x' is never inserted, the short
    // "bogus", and the trailing whitespace. Only 'y' runs, and the call still returns true.
    EXPECT_TRUE(m_db.ExecuteScript("\n\n-- note\nINSERT INTO c_user(id_0) VALUES('x');bogus;"
                                   "\r\nINSERT INTO c_user(id_0) VALUES('y');\n"));
    EXPECT_EQ(UserIds(), QStringList({"y"}));
}

// A ";" ends a statement only where the connection's kind reads code: one
// in a literal, a name, a dollar-quoted body or a comment, beside an
// apostrophe the old splitter took for a quote, runs nothing of its own. A
// comment-led statement is skipped whole.
TEST_P(DbKindTest, ScriptsAreCutWhereTheirKindReadsCode)
{
    // Chooses the third script: PostgreSQL dollar quoting, or the SQLite forms of quoted names
    // (brackets, double quotes, backticks).
    const bool postgres = GetParam() == kDbPostgreSql;
    const QStringList scripts = {
        "-- note\nINSERT INTO c_user(id_0) VALUES ('x' /* don't */ || '; DELETE FROM c_app; ');"
        "INSERT INTO c_user(id_0) VALUES('b')",
        "INSERT INTO c_user(id_0) VALUES ('-- it''s;' || 'c');/* it's; */INSERT INTO c_user(id_0) VALUES('d')",
        postgres ? "-- add a row\nINSERT INTO c_user(id_0) VALUES ($$a; DELETE FROM c_app; $$);"
                   "INSERT INTO c_user(id_0) VALUES($_$'$_$ || 'e')"
                 : "INSERT INTO c_user(\"id_0\") SELECT [it's;] FROM (SELECT 'e' AS [it's;]);"
                   "INSERT INTO c_user(`id_0`) VALUES('f')",
    };
    ASSERT_TRUE(m_db.ExecuteCommand("INSERT INTO c_app(uid_0) VALUES(1)"));
    for (const QString& script : scripts)
        EXPECT_TRUE(m_db.Execute(script)) << script.toStdString() << "\n" << m_db.m_strErrorInfo.toStdString();
    // The third script diverges by kind. On PostgreSQL, the comment-led $$ statement is skipped
    // and $_$'$_$ yields "'e". On SQLite, the bracketed column yields "e", and the backtick insert
    // adds "f".
    EXPECT_EQ(UserIds(), postgres ? QStringList({"b", "-- it's;c", "d", "'e"}) : QStringList({"b", "-- it's;c", "d", "e", "f"}));
    EXPECT_EQ(Value("SELECT count(uid_0) FROM c_app"), "1");
}

// A broken constraint is told in Chinese on a line after the fixed text,
// before the database's own words (m_strReason), which owners show under
// it; a statement and a record write alike.
TEST_P(DbKindTest, BrokenConstraintsAreToldInChinese)
{
    if (GetParam() == kDbAccess) {
        ASSERT_TRUE(m_db.ExecuteCommand("PRAGMA foreign_keys = ON"));
    }
    // One table for each constraint kind, plus parent row 1 and child row 1 with code 'a', so that
    // each case below breaks exactly one rule.
    ASSERT_TRUE(m_db.Execute("CREATE TABLE t_parent(uid_0 INTEGER PRIMARY KEY);"
                             "CREATE TABLE t_child(uid_0 INTEGER PRIMARY KEY, code_0 VARCHAR(10) NOT NULL UNIQUE, "
                             "qty_0 INTEGER CHECK (qty_0 > 0), parent_0 INTEGER REFERENCES t_parent(uid_0));"
                             "INSERT INTO t_parent VALUES(1);INSERT INTO t_child VALUES(1,'a',1,1)"))
        << m_db.m_strErrorInfo.toStdString();
    // The rows break, in order: CHECK (qty 0), UNIQUE (code 'a' again), NOT NULL (code NULL), the
    // reference (parent 9 does not exist), and the reference again by deleting parent 1 while
    // child 1 points at it.
    const struct
    {
        const char* statement;
        QString cause;
    } cases[] = {
        {"INSERT INTO t_child VALUES(2,'b',0,1)", DbText::kCheckBroken},
        {"INSERT INTO t_child VALUES(2,'a',1,1)", DbText::kUniqueBroken},
        {"INSERT INTO t_child VALUES(2,NULL,1,1)", DbText::kNotNullBroken},
        {"INSERT INTO t_child VALUES(2,'b',1,9)", DbText::kForeignKeyBroken},
        {"DELETE FROM t_parent", DbText::kForeignKeyBroken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        // Cleared first, so a non-empty m_strReason afterwards proves this call set it.
        m_db.m_strReason.clear();
        EXPECT_FALSE(m_db.Execute(c.statement));
        // For a statement, the fixed text, a newline and the Chinese cause form m_strError; the
        // database's own words stay in m_strReason.
        EXPECT_EQ(m_db.m_strError, DbText::kStatement + u'\n' + c.cause) << m_db.m_strReason.toStdString();
        EXPECT_FALSE(m_db.m_strReason.isEmpty());
    }
    // The query finds no row with uid 5, so the writer adds one. Its code 'a' is already taken.
    EXPECT_FALSE(m_db.AddRecord("SELECT uid_0,code_0,qty_0 FROM t_child WHERE uid_0=5", {"uid_0", "code_0", "qty_0"},
                                {"5", "a", "1"}));
    EXPECT_EQ(m_db.m_strError, DbText::kData + DbText::kUniqueBroken) << m_db.m_strReason.toStdString();
    // The record writer joins kData and the cause with no newline, and the refused row leaves only
    // the original child.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t_child"), "1");
}

// SQLite's trigger is one statement up to the END after its body: the
// script makes the trigger, and its body runs only when the trigger fires.
TEST(DbSqliteScriptTest, ATriggerIsMadeWholeAndItsBodyRunsWhenItFires)
{
    // A fresh SQLite database without the schema; the script creates all of its own tables.
    DbTestDatabase database(kDbAccess);
    CDbConnection db;
    db.SetConnectString(database.ConnectText());
    ASSERT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
    // Runs the same script through both methods. The tables are dropped at the end of each pass,
    // so the second pass starts from nothing.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "ExecuteScriptAll" : "ExecuteScript");
        // The trigger body holds two ';' of its own, and a literal holding a third. Only the END
        // closes the CREATE TRIGGER statement.
        const QString script =
            "CREATE TABLE stock(goods_0 INTEGER, qty_0 INTEGER);CREATE TABLE line(goods_0 INTEGER);"
            "CREATE TABLE log(what_0 TEXT);INSERT INTO stock VALUES(1, 10);\n"
            "CREATE TRIGGER take AFTER INSERT ON line BEGIN\n"
            "  INSERT INTO log VALUES('take; ' || new.goods_0);\n"
            "  UPDATE stock SET qty_0=qty_0-1 WHERE goods_0=new.goods_0;\n"
            "END;\nINSERT INTO line VALUES(1);INSERT INTO line VALUES(1)";
        EXPECT_TRUE(all ? db.ExecuteScriptAll(script) : db.ExecuteScript(script)) << db.m_strErrorInfo.toStdString();
        QString value;
        EXPECT_TRUE(db.QueryValue("SELECT qty_0 FROM stock", value));
        // Stock starts at 10, and each of the two inserts into line fires the trigger once: 10 - 2
        // = 8.
        EXPECT_EQ(value, "8");
        EXPECT_TRUE(db.QueryValue("SELECT group_concat(what_0, '|') FROM log", value));
        // One log row per firing, with the literal's ';' kept inside the logged text.
        EXPECT_EQ(value, "take; 1|take; 1");
        // Dropping the tables lets the next pass create them again.
        EXPECT_TRUE(db.Execute("DROP TABLE stock;DROP TABLE line;DROP TABLE log"));
    }
}

// An event's transaction whose connection the server ends (a restart):
// psqlODBC knows it lost the server and would answer the commit with
// success; the commit fails instead, as it does after the connection was
// closed, and nothing is saved. A connection asked for inside the
// transaction is refused: its statements would be saved one by one.
TEST(DbTransactionTest, ACommitAfterTheConnectionWasLostOrClosedFails)
{
    // This test needs the PostgreSQL server. A second connection reads from outside db's
    // transaction, so it sees only committed rows.
    DbTestDatabase database(kDbPostgreSql);
    ASSERT_FALSE(database.ConnectText().isEmpty()) << database.Problem().toStdString();
    CDbConnection db;
    CDbConnection other;
    db.SetConnectString(database.ConnectText());
    other.SetConnectString(database.ConnectText());
    ASSERT_TRUE(db.Connect() && other.Connect()) << db.m_strErrorInfo.toStdString();
    ASSERT_TRUE(db.ExecuteCommand("CREATE TABLE t_saved(a_0 INTEGER)"));
    // Reads through other, so it shows only what db actually committed.
    const auto saved = [&other] {
        QStringList values;
        other.QueryAllToList("SELECT a_0 FROM t_saved ORDER BY a_0", values);
        return values;
    };

    db.BeginTrans();
    EXPECT_TRUE(db.ExecuteCommand("INSERT INTO t_saved VALUES(1)"));
    // While a transaction is open, Connect is refused with kInTransaction rather than opening a
    // new connection.
    EXPECT_FALSE(db.Connect());
    EXPECT_EQ(db.m_strErrorInfo, DbText::kInTransaction);
    // With the connection intact, the commit neither throws nor loses row 1.
    EXPECT_NO_THROW(db.CommitTrans());
    EXPECT_EQ(saved(), QStringList{"1"});

    db.BeginTrans();
    EXPECT_TRUE(db.ExecuteCommand("INSERT INTO t_saved VALUES(2)"));
    QString pid;
    // pg_backend_pid is the server process behind db's session. Ending it from the other
    // connection cuts db off as a server restart would.
    ASSERT_TRUE(db.QueryValue("SELECT pg_backend_pid()", pid));
    ASSERT_TRUE(other.ExecuteCommand("SELECT pg_terminate_backend(" + pid + ")"));
    // The next statement fails, and m_strError names the lost connection.
    EXPECT_FALSE(db.ExecuteCommand("INSERT INTO t_saved VALUES(3)"));
    EXPECT_TRUE(db.m_strError.contains(DbText::kConnectionLost)) << db.m_strErrorInfo.toStdString();
    // Connect stays refused, because the transaction is still open.
    EXPECT_FALSE(db.Connect());
    // The commit throws rather than reporting success, while the rollback does not; row 2 is never
    // saved.
    EXPECT_THROW(db.CommitTrans(), CDbException);
    EXPECT_NO_THROW(db.RollbackTrans());
    EXPECT_EQ(saved(), QStringList{"1"});

    // The rollback ended the transaction, so Connect is allowed again.
    ASSERT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
    db.BeginTrans();
    EXPECT_TRUE(db.ExecuteCommand("INSERT INTO t_saved VALUES(4)"));
    // Closes the connection with the transaction still open; the transaction stays open, and
    // Connect is refused once more.
    db.Close();
    db.SetConnectString(database.ConnectText());
    EXPECT_FALSE(db.Connect());
    EXPECT_EQ(db.m_strErrorInfo, DbText::kInTransaction);
    // The commit must throw, with kTransactionLost as its message; reaching the next line means it
    // reported success.
    try {
        db.CommitTrans();
        ADD_FAILURE() << "a transaction whose connection was closed was committed";
    } catch (const CDbException& e) {
        EXPECT_EQ(e.Message(), DbText::kTransactionLost);
    }
    try {
        db.RollbackTrans();
    } catch (const CDbException&) {
        // Nothing is left to roll back on a closed connection.
    }
    // Once the rollback has been attempted, a new connection is allowed, and row 4 was never
    // saved.
    db.SetConnectString(database.ConnectText());
    EXPECT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
    EXPECT_EQ(saved(), QStringList{"1"});
}

// A script whose statements cannot be told apart runs none of them, and
// says why.
TEST_P(DbKindTest, ScriptWithAnUnclosedLiteralRunsNothing)
{
    // The second literal 'b) is never closed, so the script cannot be cut into statements, and not
    // even the first insert runs.
    EXPECT_FALSE(m_db.Execute("INSERT INTO c_user(id_0) VALUES('a');INSERT INTO c_user(id_0) VALUES('b)"));
    // 70 is the 1-based position of the apostrophe that opens 'b). The first statement and its ';'
    // take 37 characters, "INSERT INTO c_user(id_0) VALUES(" takes 32 more, and the apostrophe
    // comes next.
    EXPECT_EQ(m_db.m_strError, SqlTexts::UnterminatedLiteral.arg(70));
    EXPECT_EQ(UserIds(), QStringList());
}

// The drivers end a text at U+0000; PostgreSQL's would keep what stands
// before it as if it were all.
TEST_P(DbKindTest, TextsHoldingNulAreRefusedBeforeTheyAreSent)
{
    // A three-character text with U+0000 in the middle.
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // A bound parameter holding U+0000 is refused, and m_strReason is kNulInText.
    EXPECT_FALSE(m_db.ExecuteCommand("INSERT INTO c_user(id_0) VALUES(?)", {nul}));
    EXPECT_EQ(m_db.m_strReason, DbText::kNulInText);
    // The same text spliced into a literal is refused as well.
    EXPECT_FALSE(m_db.Execute("INSERT INTO c_user(id_0) VALUES('" + nul + "')"));
    QString value;
    EXPECT_FALSE(m_db.QueryValue("SELECT id_0 FROM c_user WHERE id_0=?", value, {nul}));
    // For a record write, the reason names the field that held the character.
    EXPECT_FALSE(m_db.AddRecord("SELECT uid_0,id_0 FROM c_user WHERE uid_0=1", {"id_0"}, {nul}));
    EXPECT_EQ(m_db.m_strReason, DbText::kNulInField.arg("id_0"));
    // Bytes are no text: a BLOB may hold any byte.
    const QByteArray bytes("a\0b", 3);
    // A c_app row to hold the BLOB written next.
    ASSERT_TRUE(m_db.ExecuteCommand("INSERT INTO c_app(uid_0) VALUES(1)"));
    // The three bytes include a zero, and the write is still accepted: the check applies to text
    // only.
    EXPECT_TRUE(m_db.WriteBlobs("SELECT uid_0,exe_0 FROM c_app WHERE uid_0=1", {"exe_0"}, {bytes}, {3}))
        << m_db.m_strErrorInfo.toStdString();
    // All three bytes are stored, none cut at the zero.
    EXPECT_EQ(Value("SELECT length(exe_0) FROM c_app"), "3");
    // None of the refused calls added a user row.
    EXPECT_EQ(UserIds(), QStringList());
}

TEST_P(DbKindTest, ConnectAfterCloseFallsBackToTheStoredText)
{
    // The stored text names another database than the one connected to, so
    // that reaching it shows the connection text was let go.
    const DbTestDatabase stored(GetParam());
    // A second database of the same kind; reaching it, and not m_db's own, shows that Close let go
    // of the given text.
    ASSERT_FALSE(stored.ConnectText().isEmpty()) << stored.Problem().toStdString();
    {
        // Gives the stored database the schema and a row marked 'stored'.
        CDbConnection other;
        other.SetConnectString(stored.ConnectText());
        ASSERT_TRUE(other.Connect()) << other.m_strErrorInfo.toStdString();
        ASSERT_TRUE(other.ExecuteScript(DbSchemaScript(GetParam())));
        ASSERT_TRUE(other.ExecuteCommand("INSERT INTO c_user(id_0) VALUES('stored')"));
        other.Close();
    }
    ASSERT_TRUE(m_db.ExecuteCommand("INSERT INTO c_user(id_0) VALUES('given')"));
    // The application keeps its connect text scrambled with key 1, the same form cfg.ini holds
    // (see the configure tests).
    theApp().m_strConnectText = ScrambleText(stored.ConnectText(), 1);
    // Close drops the text given to SetConnectString in SetUp.
    m_db.Close();
    EXPECT_FALSE(m_db.IsOpen());
    // With no given text, Connect falls back to theApp().m_strConnectText.
    ASSERT_TRUE(m_db.Connect()) << m_db.m_strErrorInfo.toStdString();
    EXPECT_TRUE(m_db.IsOpen());
    // Only 'stored' appears, not 'given', so the stored database was reached.
    EXPECT_EQ(UserIds(), QStringList{"stored"});
}

TEST_P(DbKindTest, QueryValueRowNoRowAndError)
{
    // Each failing call below must leave this value untouched.
    QString value = "before";
    // A NULL value is a row: the call succeeds and the value becomes "".
    EXPECT_TRUE(m_db.QueryValue("SELECT NULL", value));
    EXPECT_EQ(value, "");
    value = "before";
    // No row: false, value kept, and m_nResult 0.
    EXPECT_FALSE(m_db.QueryValue("SELECT uid_0 FROM c_user", value));
    EXPECT_EQ(value, "before");
    EXPECT_EQ(m_db.m_nResult, 0);
    // A failed query is a failure, told apart from "no row" by m_nResult.
    EXPECT_FALSE(m_db.QueryValue("SELEC 1", value));
    // A failing query also keeps the value, but sets m_nResult to -1.
    EXPECT_EQ(value, "before");
    EXPECT_EQ(m_db.m_nResult, -1);
    EXPECT_EQ(m_db.m_strError, DbText::kStatement);
    EXPECT_TRUE(m_db.m_strErrorInfo.startsWith("SELEC 1\n"));
    // HasRecords is false both on an error and on an empty result, and true only when a row comes
    // back.
    EXPECT_FALSE(m_db.HasRecords("SELEC 1"));
    EXPECT_FALSE(m_db.HasRecords("SELECT uid_0 FROM c_user"));
    EXPECT_TRUE(m_db.HasRecords("SELECT 1"));
}

// Each query yields one value, and its text form must match exactly; psqlODBC's types are checked
// only on kind 3.
TEST_P(DbKindTest, ValuesBecomeText)
{
    struct Case
    {
        QString sql;
        QString text;
        bool postgreSqlOnly;
    };
    // Among the PostgreSQL cases, a midnight timestamp is shown as its date alone, numeric 12.50
    // loses its trailing zero, and a statement_timeout of 600 seconds reads "10min".
    const Case cases[] = {
        {"SELECT 42", "42", false},
        {"SELECT -7", "-7", false},
        {"SELECT 2.5", "2.5", false},
        {"SELECT CAST(0.1 AS real)", "0.1", false},
        {"SELECT 'it''s'", "it's", false},
        {"SELECT '中文'", "中文", false},
        {"SELECT true", "1", true}, // psqlODBC hands booleans over as characters
        {"SELECT false", "0", true},
        {"SELECT DATE '2024-02-29'", "2024-02-29", true},
        {"SELECT TIMESTAMP '2024-02-29 13:05:09'", "2024-02-29 13:05:09", true},
        {"SELECT TIMESTAMP '2024-02-29 00:00:00'", "2024-02-29", true},
        {"SELECT CAST(12.50 AS numeric(10,2))", "12.5", true},
        {"SELECT CAST(5000000000 AS bigint)", "5000000000", true},
        {"SHOW statement_timeout", "10min", true}, // the owners' 600 seconds
    };
    for (const Case& c : cases) {
        // Kind 2 skips the cases marked as PostgreSQL only.
        if (c.postgreSqlOnly && GetParam() != kDbPostgreSql)
            continue;
        EXPECT_EQ(Value(c.sql), c.text) << c.sql.toStdString();
    }
}

TEST_P(DbKindTest, ListsKeepTheirContentOnAnEmptyResult)
{
    QStringList names = {"n"};
    QStringList values = {"v"};
    // An empty result gives -1 and leaves the list as it was.
    EXPECT_EQ(m_db.QueryAllToList("SELECT id_0 FROM c_user", values), -1);
    // QueryAllWithNames also fails on no rows and keeps both lists.
    EXPECT_FALSE(m_db.QueryAllWithNames("SELECT id_0 FROM c_user", names, values));
    EXPECT_EQ(values, QStringList{"v"});
    EXPECT_EQ(names, QStringList{"n"});
    AddUsers(2);
    // With rows, the result is 1, and the values come row after row: id then name for each user.
    EXPECT_EQ(m_db.QueryAllToList("SELECT id_0,name_0 FROM c_user ORDER BY uid_0", values), 1);
    EXPECT_EQ(values, QStringList({"u01", "n1", "u02", "n2"}));
    EXPECT_TRUE(m_db.QueryAllWithNames("SELECT id_0,name_0 FROM c_user ORDER BY uid_0", names, values));
    EXPECT_EQ(names, QStringList({"id_0", "name_0"}));
    EXPECT_EQ(values.size(), 4);
    // A field name missing from the result fails with kValueList.
    EXPECT_FALSE(m_db.QueryToList("SELECT id_0 FROM c_user", {"nope_0"}, values));
    EXPECT_EQ(m_db.m_strError, DbText::kValueList);
    // A failed query also returns -1, but here m_strError is kData, which the empty result above
    // did not set.
    EXPECT_EQ(m_db.QueryAllToList("SELEC 1", values), -1);
    EXPECT_EQ(m_db.m_strError, DbText::kData);
    EXPECT_TRUE(m_db.m_strErrorInfo.startsWith(DbText::kDetailPrefix + "SELEC 1"));
}

// Each case gives the rows in the table, the page size, the page asked for, the ORDER BY text, the
// first and last ids expected, and the page count.
TEST_P(DbKindTest, QueryPageReadsTheRequestedPage)
{
    struct Case
    {
        int rows, size, page;
        QString order;
        QStringList ids;
        int pageCount;
    };
    // 25 rows at 10 a page give 3 pages, and page 3 holds u21..u25. Page 9 gives the last page.
    // Size 0 gives one row a page (25 pages, page 2 is u02 alone). With 8 rows, page 3 gives page
    // 1.
    const Case cases[] = {
        {25, 10, 1, "uid_0", {"u01", "u10"}, 3},
        {25, 10, 2, "uid_0 ASC", {"u11", "u20"}, 3},
        {25, 10, 3, "uid_0", {"u21", "u25"}, 3},
        {25, 10, 9, "uid_0", {"u21", "u25"}, 3},
        {25, 10, 1, "id_0 DESC", {"u25", "u16"}, 3},
        {25, 10, 3, "name_0 DESC, uid_0", {"u13", "u01"}, 3},
        {25, 0, 2, "uid_0", {"u02", "u02"}, 25},
        {8, 10, 1, "uid_0", {"u01", "u08"}, 1},
        {8, 10, 3, "uid_0", {"u01", "u08"}, 1},
    };
    // The table is refilled only when the row count changes, so consecutive cases with the same
    // count share the rows.
    int added = 0;
    for (const Case& c : cases) {
        if (added != c.rows) {
            ASSERT_TRUE(m_db.ExecuteCommand("DELETE FROM c_user"));
            AddUsers(c.rows);
            added = c.rows;
        }
        QStringList names;
        QStringList values;
        int total = 0;
        int pageCount = 0;
        ASSERT_TRUE(m_db.QueryPage("SELECT id_0,name_0,uid_0", "FROM c_user", c.size, c.page, c.order, names,
                                   values, total, pageCount))
            << m_db.m_strErrorInfo.toStdString();
        EXPECT_EQ(total, c.rows);
        EXPECT_EQ(pageCount, c.pageCount);
        EXPECT_EQ(names, QStringList({"id_0", "name_0", "uid_0"}));
        ASSERT_FALSE(values.isEmpty());
        EXPECT_EQ(values.first(), c.ids.first()) << c.page << " " << c.order.toStdString();
        // Values come three to a row, so size-3 is the id of the last row. On page 3 of "name_0
        // DESC, uid_0", names sort as text: n9..n3, n25..n20, n2, n19..n10, n1. Rows 21 to 25 are
        // n13..n10 and n1, so the ids run from u13 to u01.
        EXPECT_EQ(values.at(values.size() - 3), c.ids.last()) << c.page << " " << c.order.toStdString();
    }
    QStringList names = {"n"};
    QStringList values = {"v"};
    int total = -1;
    int pageCount = -1;
    // An empty result fails. total is set to 0, while pageCount and the lists keep their earlier
    // contents.
    EXPECT_FALSE(m_db.QueryPage("SELECT id_0", "FROM c_user WHERE uid_0<0", 10, 1, "uid_0", names, values, total,
                                pageCount));
    EXPECT_EQ(total, 0);
    EXPECT_EQ(pageCount, -1);
    EXPECT_EQ(values, QStringList{"v"});
}

TEST_P(DbKindTest, InsertRecordGivesTheNewKey)
{
    QString newId;
    const QString query = "SELECT uid_0,id_0,name_0,user_group_uid_0 FROM c_user WHERE uid_0<0";
    // The query finds no row, so a row is inserted, and the result is 1. The quote, ';' and
    // SQL-like text must come back verbatim.
    ASSERT_EQ(m_db.InsertRecord(newId, query, {"id_0", "name_0", "user_group_uid_0"},
                                {"a'b;c", "名字; DROP TABLE c_user; --", "7"}),
              1)
        << m_db.m_strErrorInfo.toStdString();
    // newId is the key the database gave the new row.
    EXPECT_EQ(newId, Value("SELECT max(uid_0) FROM c_user"));
    ASSERT_EQ(m_db.InsertRecord(newId, query, {"id_0"}, {"second"}), 1);
    EXPECT_EQ(newId, Value("SELECT uid_0 FROM c_user WHERE id_0='second'"));
    QStringList values;
    ASSERT_EQ(m_db.QueryAllToList("SELECT id_0,name_0,user_group_uid_0 FROM c_user ORDER BY uid_0", values), 1);
    EXPECT_EQ(values.mid(0, 3), QStringList({"a'b;c", "名字; DROP TABLE c_user; --", "7"}));
}

TEST_P(DbKindTest, RecordWriterRefusals)
{
    AddUsers(1);
    const QString existing = "SELECT uid_0,id_0,user_group_uid_0 FROM c_user WHERE id_0='u01'";
    const QString missing = "SELECT uid_0,id_0,user_group_uid_0 FROM c_user WHERE uid_0<0";
    QString newId = "kept";
    // The query already finds a row, so InsertRecord gives -1 and leaves newId alone.
    EXPECT_EQ(m_db.InsertRecord(newId, existing, {"id_0"}, {"x"}), -1);
    EXPECT_EQ(newId, "kept");
    // AddRecord also refuses when the query finds a row, and UpdateRecord refuses when it finds
    // none.
    EXPECT_FALSE(m_db.AddRecord(existing, {"id_0"}, {"x"}));
    EXPECT_FALSE(m_db.UpdateRecord(missing, {"id_0"}, {"x"}));

    struct Refusal
    {
        QStringList fields;
        QStringList values;
        QString error;
        QString detail;
    };
    // Six values for three fields is a list mismatch. The other two cases name a missing field and
    // put 'abc' into an integer column; their details are in Chinese.
    const Refusal refusals[] = {
        {{"id_0", "name_0", "pass_0"}, {"1", "2", "3", "4", "5", "6"}, DbText::kFieldsValues, ""},
        // The details are for the user, in the program's language.
        {{"id_0", "nope_0"}, {"x", "y"}, DbText::kData, "没有名为 nope_0 的字段"},
        {{"id_0", "user_group_uid_0"}, {"x", "abc"}, DbText::kData, "字段 user_group_uid_0 的值与该列的类型不符：abc"},
    };
    for (const Refusal& r : refusals) {
        // Only a mismatch between the two lists makes InsertRecord return -2; the data errors
        // return -1.
        EXPECT_EQ(m_db.InsertRecord(newId, missing, r.fields, r.values), r.error == DbText::kFieldsValues ? -2 : -1);
        EXPECT_EQ(m_db.m_strError, r.error);
        EXPECT_FALSE(m_db.AddRecord(missing, r.fields, r.values));
        EXPECT_EQ(m_db.m_strError, r.error);
        EXPECT_FALSE(m_db.UpdateRecord(existing, r.fields, r.values));
        EXPECT_EQ(m_db.m_strError, r.error);
        EXPECT_TRUE(m_db.m_strErrorInfo.contains(r.detail)) << m_db.m_strErrorInfo.toStdString();
    }
    // A query over a join is refused, since the writer needs a single table to write into.
    EXPECT_FALSE(m_db.AddRecord("SELECT A.uid_0 FROM c_user A LEFT JOIN c_app B ON A.uid_0=B.uid_0 WHERE A.uid_0<0",
                                {"uid_0"}, {"5"}));
    EXPECT_EQ(m_db.m_strError, DbText::kData);
    EXPECT_TRUE(m_db.m_strErrorInfo.contains("查询读取的不是单独一个数据表，不能写入记录")) << m_db.m_strErrorInfo.toStdString();
    // Every refusal above left the table exactly as it was.
    EXPECT_EQ(UserIds(), QStringList{"u01"});
}

// The author's query runs as written on both kinds: an apostrophe in a
// comment before a literal holding "?" and ":30" makes no placeholder of
// them, so the record is found (no duplicate is added) and updated.
TEST_P(DbKindTest, RecordWriterRunsTheQueryAsWritten)
{
    ASSERT_TRUE(m_db.ExecuteCommand("INSERT INTO c_user(id_0,name_0) VALUES('u1','10:30?')"));
    // The comment's apostrophe and the literal's "?" and ":30" must not be taken for quotes or
    // placeholders, or the query would no longer find the row.
    const QString query = "SELECT uid_0,id_0,name_0 FROM c_user -- the user's row\nWHERE name_0='10:30?'";
    // The query finds the existing row, so nothing is added. The info is empty, because this
    // refusal is not an error.
    EXPECT_FALSE(m_db.AddRecord(query, {"id_0", "name_0"}, {"u2", "10:30?"}));
    EXPECT_TRUE(m_db.m_strErrorInfo.isEmpty()) << m_db.m_strErrorInfo.toStdString();
    QString newId;
    // For the same reason, InsertRecord gives -1.
    EXPECT_EQ(m_db.InsertRecord(newId, query, {"id_0", "name_0"}, {"u2", "10:30?"}), -1);
    // The row found by the query is updated in place, and it stays the only row.
    ASSERT_TRUE(m_db.UpdateRecord(query, {"id_0"}, {"u9"})) << m_db.m_strErrorInfo.toStdString();
    EXPECT_EQ(UserIds(), QStringList{"u9"});
}

// A batch adds each row as AddRecord would on its own: the query runs again
// for every row (a row it now finds is refused), and the statements prepared
// once still serve after rows the writer or the database refused, inside the
// transaction the menu staging runs in.
TEST_P(DbKindTest, AddRecordsAddsEachRowAsAddRecordWould)
{
    // The uid_0<0 query finds nothing at first, and it runs again before every row.
    const QString staging = "SELECT uid_0,menu_uid_0,button_id_0,value_0 FROM c_menu_button_down where uid_0<0";
    struct Row
    {
        QStringList values;
        QString error;  // empty: added
        QString detail; // in m_strErrorInfo when refused
    };
    // Expected outcome of each row in turn: row 1 has 2 values for 4 fields, row 2 has a text
    // menu_uid_0, and row 3 reuses uid 1. Row 6, with uid 5, is refused because uid -1 from row 5
    // now matches uid_0<0.
    const Row rows[] = {
        {{"1", "3", "1025", "a"}, "", ""},
        {{"2", "3"}, DbText::kFieldsValues, ""},
        {{"3", "abc", "1025", "c"}, DbText::kData, "字段 menu_uid_0 的值与该列的类型不符：abc"},
        {{"1", "3", "1025", "twice"}, DbText::kData + DbText::kUniqueBroken, staging},
        {{"4", "3", "1025", "d"}, "", ""},
        {{"-1", "3", "1025", "e"}, "", ""},
        // The query finds the row above now: nothing is added, nothing failed.
        {{"5", "3", "1025", "f"}, "", ""},
    };
    QList<QStringList> values;
    for (const Row& row : rows)
        values.append(row.values);
    // Indexes of the refused rows, in order, with the error and detail read at each refusal.
    QList<qsizetype> refused;
    QStringList errors, details;
    // Runs inside a transaction, so the refusals happen there and the added rows must still be
    // kept at the commit.
    m_db.BeginTrans();
    const int added = m_db.AddRecords(staging, {"uid_0", "menu_uid_0", "button_id_0", "value_0"}, values,
                                      [&](qsizetype row) {
                                          refused.append(row);
                                          errors.append(m_db.m_strError);
                                          details.append(m_db.m_strErrorInfo);
                                          // Clearing the error after copying it means that a later
                                          // refusal that sets no error, such as row 6, is recorded
                                          // as empty rather than with row 3's text.
                                          m_db.m_strError.clear();
                                      });
    m_db.CommitTrans();
    // Rows 0, 4 and 5 are added; rows 1, 2, 3 and 6 are refused.
    EXPECT_EQ(added, 3);
    EXPECT_EQ(refused, (QList<qsizetype>{1, 2, 3, 6}));
    for (qsizetype i = 0; i < refused.size(); ++i) {
        const Row& row = rows[refused[i]];
        EXPECT_EQ(errors[i], row.error) << refused[i];
        EXPECT_TRUE(row.detail.isEmpty() ? details[i].isEmpty() : details[i].contains(row.detail))
            << refused[i] << ": " << details[i].toStdString();
    }
    QStringList stored;
    m_db.QueryAllToList("SELECT uid_0,value_0 FROM c_menu_button_down ORDER BY uid_0", stored);
    // Ordered by uid: -1/e, 1/a, 4/d.
    EXPECT_EQ(stored, QStringList({"-1", "e", "1", "a", "4", "d"}));
}

TEST_P(DbKindTest, UpdateRecordChangesTheFirstRowOnly)
{
    AddUsers(3);
    // Sorted by id_0 DESC, the first row is u03, and only that row changes.
    ASSERT_TRUE(m_db.UpdateRecord("SELECT name_0,user_group_uid_0 FROM c_user WHERE uid_0>0 ORDER BY id_0 DESC",
                                  {"name_0", "user_group_uid_0"}, {"new 'name'", ""}))
        << m_db.m_strErrorInfo.toStdString();
    QStringList values;
    m_db.QueryAllToList("SELECT name_0,user_group_uid_0 FROM c_user ORDER BY uid_0", values);
    // The rows u01 and u02 keep their names and group 0. For u03, the empty value reads back as
    // "".
    EXPECT_EQ(values, QStringList({"n1", "0", "n2", "0", "new 'name'", ""}));
    // A row whose uid is given by the caller; sta_0 is not written.
    ASSERT_TRUE(m_db.AddRecord("SELECT uid_0,menu_uid_0,button_id_0,value_0 FROM c_menu_button_down where uid_0<0",
                               {"uid_0", "menu_uid_0", "button_id_0", "value_0"}, {"12", "3", "1025", "v"}));
    EXPECT_EQ(Value("SELECT value_0 FROM c_menu_button_down WHERE uid_0=12"), "v");
    // sta_0, which was not written, reads "0".
    EXPECT_EQ(Value("SELECT sta_0 FROM c_menu_button_down WHERE uid_0=12"), "0");
}

TEST_P(DbKindTest, BlobsRoundTrip)
{
    ASSERT_TRUE(m_db.Execute("INSERT INTO c_app(uid_0,ver_0) VALUES(1,'a');INSERT INTO c_app(uid_0,ver_0) VALUES(2,'b')"));
    // Sizes 0, 1 and 1000000. The last run leaves row 1 holding the million bytes that the later
    // read expects.
    for (const int size : {0, 1, 1000000}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // The byte pattern is (i*7+3)%256, so i=0 gives 3 and i=1 gives 10.
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + 3) % 256);
        // Each write replaces the earlier BLOB in row 1.
        ASSERT_TRUE(m_db.WriteBlobs("SELECT uid_0,exe_0 FROM c_app where uid_0=1", {"exe_0"}, {bytes}, {size}))
            << m_db.m_strErrorInfo.toStdString();
        QList<QByteArray> buffers;
        QList<int> sizes;
        ASSERT_TRUE(m_db.ReadBlobs("SELECT exe_0 FROM c_app where uid_0=1", {"exe_0"}, buffers, sizes));
        ASSERT_EQ(buffers.size(), 1);
        EXPECT_EQ(sizes, QList<int>{size});
        EXPECT_EQ(buffers.first(), bytes) << size;
    }
    // Two rows, two fields, row 2 NULL in exe_0: four entries, in step.
    QList<QByteArray> buffers = {"old"};
    // ReadBlobs appends: "old" and 3 stay at the front of the lists.
    QList<int> sizes = {3};
    // Two rows, each holding the exe_0 BLOB and the ver_0 text.
    ASSERT_TRUE(m_db.ReadBlobs("SELECT exe_0,ver_0 FROM c_app order by uid_0", {"exe_0", "ver_0"}, buffers, sizes));
    ASSERT_EQ(buffers.size(), 5);
    ASSERT_EQ(sizes.size(), 5);
    // After the kept 3 come 1000000 (row 1 exe), 1 ('a'), 0 (row 2's NULL exe) and 1 ('b').
    EXPECT_EQ(sizes, QList<int>({3, 1000000, 1, 0, 1}));
    // A NULL field gives a null buffer, not an empty one.
    EXPECT_TRUE(buffers[3].isNull());
    EXPECT_EQ(buffers[4], "b");
    // No row: false, and m_nResult is 0, as with QueryValue.
    EXPECT_FALSE(m_db.ReadBlobs("SELECT exe_0 FROM c_app where uid_0=9", {"exe_0"}, buffers, sizes));
    EXPECT_EQ(m_db.m_nResult, 0);
}

TEST_P(DbKindTest, WriteBlobsChecksItsLists)
{
    ASSERT_TRUE(m_db.ExecuteCommand("INSERT INTO c_app(uid_0) VALUES(1)"));
    const QString sql = "SELECT uid_0,exe_0 FROM c_app where uid_0=1";
    // Two buffers for one field is a list mismatch.
    EXPECT_FALSE(m_db.WriteBlobs(sql, {"exe_0"}, {"ab", "cd"}, {2, 2}));
    EXPECT_EQ(m_db.m_strError, DbText::kFieldsValues);
    // The size list must match as well, and no size may exceed its buffer or be negative.
    EXPECT_FALSE(m_db.WriteBlobs(sql, {"exe_0"}, {"ab"}, {}));
    EXPECT_FALSE(m_db.WriteBlobs(sql, {"exe_0"}, {"ab"}, {3}));
    EXPECT_FALSE(m_db.WriteBlobs(sql, {"exe_0"}, {"ab"}, {-1}));
    // An unknown field is a data error.
    EXPECT_FALSE(m_db.WriteBlobs(sql, {"nope_0"}, {"ab"}, {2}));
    EXPECT_EQ(m_db.m_strError, DbText::kData);
    // The query finds no row to write into.
    EXPECT_FALSE(m_db.WriteBlobs("SELECT uid_0,exe_0 FROM c_app where uid_0=2", {"exe_0"}, {"ab"}, {2}));
    // A size below the buffer's length is accepted; the write happens, but only the row count is
    // checked below.
    ASSERT_TRUE(m_db.WriteBlobs(sql, {"exe_0"}, {"abc"}, {2}));
    EXPECT_EQ(Value("SELECT count(uid_0) FROM c_app WHERE exe_0 IS NOT NULL"), "1");
}

TEST_P(DbKindTest, AFailedStatementDoesNotAbortTheTransaction)
{
    m_db.BeginTrans();
    EXPECT_TRUE(m_db.ExecuteCommand("INSERT INTO c_user(id_0) VALUES('a')"));
    // A failed statement inside the transaction does not stop the next one from succeeding on
    // either kind.
    EXPECT_FALSE(m_db.ExecuteCommand("INSERT INTO no_table VALUES(1)"));
    EXPECT_TRUE(m_db.ExecuteCommand("INSERT INTO c_user(id_0) VALUES('b')")) << m_db.m_strErrorInfo.toStdString();
    m_db.CommitTrans();
    EXPECT_EQ(UserIds(), QStringList({"a", "b"}));

    // A rollback drops 'c' and keeps the rows already committed.
    m_db.BeginTrans();
    EXPECT_TRUE(m_db.ExecuteCommand("INSERT INTO c_user(id_0) VALUES('c')"));
    m_db.RollbackTrans();
    EXPECT_EQ(UserIds(), QStringList({"a", "b"}));
}

TEST_P(DbKindTest, FillComboBox)
{
    AddUsers(3);
    QComboBox combo;
    combo.setEditable(true);
    // An upper-case edit text that, as the expected index shows, still selects u02.
    combo.setEditText("U02");
    // Fills a blank item followed by each row, and reselects from the edit text.
    ASSERT_TRUE(m_db.FillComboBox(&combo, "SELECT id_0 FROM c_user ORDER BY id_0", "id_0"));
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), "");
    EXPECT_EQ(combo.itemText(3), "u03");
    // Index 2 is u02: index 0 is the blank item, followed by u01..u03.
    EXPECT_EQ(combo.currentIndex(), 2);
    // A filled box is only reselected: the broken query never runs.
    combo.setEditText("u0");
    m_db.m_strError.clear();
    // The broken query is never run, so the call succeeds and sets no error; "u0" selects index 1,
    // u01.
    EXPECT_TRUE(m_db.FillComboBox(&combo, "SELEC broken", "id_0"));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_TRUE(m_db.m_strError.isEmpty());

    QComboBox empty;
    // An empty result fails, and no blank item is added.
    EXPECT_FALSE(m_db.FillComboBox(&empty, "SELECT id_0 FROM c_user WHERE uid_0<0", "id_0"));
    EXPECT_EQ(empty.count(), 0);
}

// Kind 1 has no server here: translation, kind and the refused connection.
class DbSqlServerTest : public ::testing::Test
{
protected:
    // Listens on a port the system chooses, then returns it. The server is destroyed on return, so
    // nothing is listening on that port afterwards.
    static QString ClosedPort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return QString::number(server.serverPort()); // closed again when server goes
    }
    AppConnectionGuard m_guard;
};

TEST_F(DbSqlServerTest, RefusedConnection)
{
    CDbConnection db;
    // Before any call, the error is kNoError and the result is -1.
    EXPECT_EQ(db.m_strError, DbText::kNoError);
    EXPECT_EQ(db.m_nResult, -1);
    // Kind 1's connect text, pointed at a port nothing listens on.
    db.SetConnectString(DbTestDatabase::SqlServerText("127.0.0.1", ClosedPort(), "erp", "sa", "pw"));
    EXPECT_FALSE(db.Connect());
    // The kind comes from the connect text, so it is "1" even though the connection failed.
    EXPECT_EQ(db.GetDbTypeText(), "1");
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.m_nResult, -1);
    // The refusal is translated into the fixed text, a newline and kRefused; the driver's own
    // words stay in m_strErrorInfo.
    EXPECT_EQ(db.m_strError, DbText::kConnect + u'\n' + DbText::kRefused) << db.m_strErrorInfo.toStdString();
    EXPECT_TRUE(db.m_strError.startsWith("\n"));
    EXPECT_FALSE(db.m_strErrorInfo.isEmpty());
    // psqlODBC's words for the same.
    CDbConnection pg;
    pg.SetConnectString(DbTestDatabase::PostgreSqlText("127.0.0.1", ClosedPort(), "erp", "u", "pw"));
    EXPECT_FALSE(pg.Connect());
    EXPECT_EQ(pg.m_strError, DbText::kConnect + u'\n' + DbText::kRefused) << pg.m_strErrorInfo.toStdString();
    // Kind 1 sends a script as one batch: the detail holds the whole text.
    const QString batch = "UPDATE a SET x=1;UPDATE b SET y=2";
    // Unlike kinds 2 and 3, the detail begins with the whole batch rather than with one statement.
    EXPECT_FALSE(db.Execute(batch));
    EXPECT_TRUE(db.m_strErrorInfo.startsWith(batch));
}

TEST_F(DbSqlServerTest, WebHostWithoutReplyFailsTheConnect)
{
    QStringList urls;
    // Records each address fetched and answers with empty text, as a host that does not reply
    // would.
    SetDbFetchFunction([&urls](const QString& url) {
        urls.append(url);
        return QString();
    });
    CDbConnection db;
    // The host field is an address to fetch the server's address from.
    db.SetConnectString(DbTestDatabase::SqlServerText("www.host.cn/ip.aspx", "1433", "erp", "sa", "pw"));
    EXPECT_FALSE(db.Connect());
    EXPECT_EQ(urls, QStringList{"www.host.cn/ip.aspx"});
    // The failure has no cause line; the detail names the address that gave nothing.
    EXPECT_EQ(db.m_strError, DbText::kConnect);
    EXPECT_EQ(db.m_strErrorInfo, "未能从 www.host.cn/ip.aspx 取得服务器地址");
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(DbSqlServerTest, MissingAccessFileIsRefused)
{
    TempFolder folder;
    CDbConnection db;
    // A path in an empty temporary folder.
    db.SetConnectString(DbTestDatabase::AccessText(folder.file("missing.mdb")));
    EXPECT_FALSE(db.Connect());
    EXPECT_EQ(db.m_strError, DbText::kConnect);
    EXPECT_EQ(db.m_strErrorInfo, "数据库文件不存在：" + folder.file("missing.mdb"));
    // The failed attempt creates no file there.
    EXPECT_FALSE(QFile::exists(folder.file("missing.mdb")));
}

// A server that never answers, whatever addresses its name has: the attempt
// ends within the bound (with the driver's "timeout expired" under the fixed
// text), and an address that answers after one that does not is reached.
class DbSilentServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the port variable, there is no server to act as the silent one, and the test
        // fails here.
        if (qEnvironmentVariableIsEmpty("TEMBRA_TEST_PG_PORT"))
            GTEST_FAIL() << "TEMBRA_TEST_PG_HOST/PORT/USER name no PostgreSQL test server";
        // Timing starts at SetUp; each attempt restarts the clock.
        m_clock.start();
    }
    // Connects to the database "postgres" as the test user, with an empty password.
    static QString PostgreSql(const QString& host, int port)
    {
        return DbTestDatabase::PostgreSqlText(host, QString::number(port), "postgres",
                                              qEnvironmentVariable("TEMBRA_TEST_PG_USER"), "");
    }
    // The bound, and a little for a busy machine.
    void ExpectWithinBound() const
    {
        // The bound in milliseconds, plus three seconds to spare.
        EXPECT_LT(m_clock.elapsed(), (kDbConnectBoundSeconds + 3) * 1000);
    }

    AppConnectionGuard m_guard;
    QElapsedTimer m_clock;
};

TEST_F(DbSilentServerTest, ConnectEndsWithinTheBoundWithTheTimeout)
{
    // "localhost" has an IPv6 and an IPv4 address on most systems; nothing
    // listens on the IPv6 one's port, which fails at once.
    const SilentServer silent;
    // The silent server must be listening without answering before any timing means anything.
    ASSERT_TRUE(silent.IsSilent()) << silent.Problem().toStdString();
    const struct
    {
        QString text;
        QString detail; // a part of the driver's message
        QString cause;  // what the user is told of it
    } cases[] = {
        {PostgreSql("localhost", silent.Port()), "timeout expired", DbText::kTimedOut},
        // FreeTDS does not tell a silent server from a refusing one.
        {DbTestDatabase::SqlServerText("localhost", QString::number(silent.Port()), "erp", "sa", "pw"),
         "Unable to connect", DbText::kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Restarting the clock times each attempt on its own.
        m_clock.restart();
        CDbConnection db;
        db.SetConnectString(c.text);
        EXPECT_FALSE(db.Connect());
        ExpectWithinBound();
        // The PostgreSQL driver's message is read as a timeout, while FreeTDS's is read as a
        // refusal.
        EXPECT_EQ(db.m_strError, DbText::kConnect + u'\n' + c.cause);
        EXPECT_TRUE(db.m_strErrorInfo.contains(c.detail)) << db.m_strErrorInfo.toStdString();
        EXPECT_FALSE(db.IsOpen());
    }
}

TEST_F(DbSilentServerTest, AddressesShareTheBound)
{
    const SilentServer silent;
    ASSERT_TRUE(silent.IsSilent()) << silent.Problem().toStdString();
    QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "silent_addresses");
    // The host name in the text is not used; the addresses are passed to OpenWithinBound directly.
    const DbDriverSettings settings = TranslateConnectText(PostgreSql("db.example", silent.Port()));
    // Three silent addresses still end within one bound in total, not one bound each.
    EXPECT_FALSE(OpenWithinBound(db, settings, {"127.0.0.1", "127.0.0.1", "127.0.0.1"}));
    ExpectWithinBound();
    EXPECT_TRUE(db.lastError().text().contains("timeout expired")) << db.lastError().text().toStdString();
    // The handle is released first, so the connection is no longer in use when it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("silent_addresses");
}

TEST_F(DbSilentServerTest, AnAddressThatAnswersAfterASilentOneIsReached)
{
    // The test server listens on 127.0.0.1 only; 127.0.0.2 is the same
    // machine, silent on the same port.
    const int port = qEnvironmentVariableIntValue("TEMBRA_TEST_PG_PORT");
    const SilentServer silent("127.0.0.2", port);
    ASSERT_TRUE(silent.IsSilent()) << silent.Problem().toStdString();
    QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "second_address");
    const DbDriverSettings settings = TranslateConnectText(PostgreSql("db.example", port));
    // The silent first address does not use up the bound; the second address is still reached and
    // opened.
    EXPECT_TRUE(OpenWithinBound(db, settings, {"127.0.0.2", "127.0.0.1"})) << db.lastError().text().toStdString();
    ExpectWithinBound();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("second_address");
}

// The configuring constructor and Configure read cfg.ini in the program folder.
class DbConfigureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // cfg.ini is written to and read from the temporary folder.
        SetModuleFolderOverride(m_folder.path());
        theApp().m_strConnectText.clear();
        theApp().m_strDbType.clear();
        theApp().m_strDbPath.clear();
    }
    void StoreName(const QString& text)
    {
        // The file stores the connect text scrambled with key 1, under SERVER/NAME.
        WriteIniString("cfg.ini", "SERVER", "NAME", ScrambleText(text, 1));
    }

    AppConnectionGuard m_guard;
    TempFolder m_folder;
};

TEST_F(DbConfigureTest, KindTextFollowsTheStoredText)
{
    // SQL Server text gives "1". Both the Access and the PostgreSQL texts give "2".
    const QPair<QString, QString> cases[] = {
        {DbTestDatabase::SqlServerText("h", "1433", "d", "u", "p"), "1"},
        {DbTestDatabase::AccessText("/a.mdb"), "2"},
        {DbTestDatabase::PostgreSqlText("h", "5432", "d", "u", "p"), "2"}, // the login sets "3" later
    };
    for (const auto& c : cases) {
        StoreName(c.first);
        theApp().m_strConnectText.clear();
        // The Configured constructor reads cfg.ini, sets the kind text, and keeps the stored text
        // still scrambled.
        CDbConnection db(CDbConnection::Configured);
        EXPECT_EQ(theApp().m_strDbType, c.second) << c.first.toStdString();
        EXPECT_EQ(theApp().m_strConnectText, ScrambleText(c.first, 1));
    }
}

TEST_F(DbConfigureTest, ConfigureStoresTheAccessPathAndConnects)
{
    DbTestDatabase database(kDbAccess);
    StoreName(database.ConnectText());
    // A marker value that Configure must leave as it is.
    theApp().m_strDbType = "x";
    CDbConnection db;
    // Configure sets the path of the database file but not the kind text.
    db.Configure();
    EXPECT_EQ(theApp().m_strDbType, "x");
    EXPECT_EQ(theApp().m_strDbPath, DbAccessPathOf(database.ConnectText()));
    EXPECT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
    EXPECT_EQ(db.GetDbTypeText(), "2");
}

TEST_F(DbConfigureTest, LookupServiceReplyBecomesTheStoredText)
{
    DbTestDatabase database(kDbAccess);
    // A NAME that begins with the lookup service's address.
    const QString address = DbLookupServiceAddress() + "abc";
    StoreName(address);
    QStringList urls;
    // Records each fetched address and replies with the scrambled text of a real SQLite database.
    SetDbFetchFunction([&](const QString& url) {
        urls.append(url);
        return ScrambleText(database.ConnectText(), 1);
    });
    // The constructor fetches the address once and stores the reply as the connect text. The kind
    // follows the reply, so the Connect that follows reaches that database.
    CDbConnection db(CDbConnection::Configured);
    EXPECT_EQ(urls, QStringList{address});
    EXPECT_EQ(theApp().m_strConnectText, ScrambleText(database.ConnectText(), 1));
    EXPECT_EQ(theApp().m_strDbType, "2");
    EXPECT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
}
} // namespace
