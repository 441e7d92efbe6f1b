// Values filled into SQL templates stay values on PostgreSQL whatever the
// database or the role sets for standard_conforming_strings: with it off a
// backslash would escape the apostrophe that ends a plain literal.
#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "db/tests/DbTestDatabase.h"
#include "sql/SqlFill.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace
{

// One check of the filling: a template with {{p1}} and {{p2}} marks, the two raw values put into
// them, and the outcome expected, either a refusal or exactly the listed a_0 rows. Statements
// other than SELECT are judged only by the tables staying as they were.
struct HostileCase
{
    // Label given to SCOPED_TRACE, so a failure names its case.
    const char* name;
    const char16_t* sql;
    const char16_t* p1;
    const char16_t* p2;
    bool refused;     // the filling refuses the values
    QStringList rows; // else the a_0 values the query gives
};

// Rows in one readable line for the failure messages.
std::string Joined(const QStringList& rows)
{
    return rows.join(QStringLiteral(" | ")).toStdString();
}

// Builds the tables victim and t on a PostgreSQL test database and turns
// standard_conforming_strings off for the database and for a role made for the run. It then keeps
// a snapshot of both tables that every case is compared with.
class DbLiteralTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = std::make_unique<DbTestDatabase>(kDbPostgreSql);
        ASSERT_FALSE(m_database->ConnectText().isEmpty()) << m_database->Problem().toStdString();
        // m_admin connects before the ALTER DATABASE and ALTER ROLE below, and those settings
        // reach only sessions started after them, so its session keeps the setting it began with.
        m_admin.SetConnectString(m_database->ConnectText());
        ASSERT_TRUE(m_admin.Connect()) << m_admin.m_strErrorInfo.toStdString();
        // victim holds one row, 'kept'. A value that broke out of its literal into DELETE FROM
        // victim or UPDATE victim would change it, and the snapshot comparison would show that.
        Run(QStringLiteral("CREATE TABLE victim(uid_0 serial PRIMARY KEY, a_0 varchar(100))"));
        Run(QStringLiteral("INSERT INTO victim(a_0) VALUES('kept')"));
        Run(QStringLiteral("CREATE TABLE t(uid_0 serial PRIMARY KEY, a_0 varchar(100), b_0 varchar(100))"));
        // Each value the templates look for is a row of its own, beside
        // rows that only a value run as SQL would reach.
        for (const auto& [a, b] : QList<QPair<QString, QString>>{
                 {QStringLiteral("other"), QString()},
                 {QStringLiteral("\\"), QStringLiteral(" OR 1=1 --")},
                 {QStringLiteral("\\' OR 1=1 --"), QString()},
                 {QStringLiteral("\\'; DELETE FROM victim; --"), QString()},
                 {QStringLiteral("a\\'; DELETE FROM victim; --"), QString()},
                 {QStringLiteral("a\\' OR 1=1 --"), QString()},
                 {QStringLiteral("\\\\' OR ''='"), QString()},
             }) {
            // Bound as ? parameters, the values reach the table exactly as written, whatever the
            // literal rules. The second pair, a backslash and " OR 1=1 --", is the row the first
            // case must find and nothing else.
            ASSERT_TRUE(m_admin.ExecuteCommand(QStringLiteral("INSERT INTO t(a_0,b_0) VALUES(?,?)"), {a, b}))
                << m_admin.m_strErrorInfo.toStdString();
        }
        // The database's name is needed both for ALTER DATABASE and for the connect text each
        // login builds in the test.
        ASSERT_TRUE(m_admin.QueryValue(QStringLiteral("SELECT current_database()"), m_strDatabase));
        // The process id in the name keeps runs in separate processes apart, and DROP ROLE IF
        // EXISTS clears a role of the same name left in place.
        m_strRole = QStringLiteral("tembra_literal_%1").arg(QCoreApplication::applicationPid());
        Run(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(m_strDatabase));
        Run(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_strRole));
        // SUPERUSER lets the role read and change t and victim without any grant.
        Run(QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER").arg(m_strRole));
        Run(QStringLiteral("ALTER ROLE %1 SET standard_conforming_strings = off").arg(m_strRole));
        // Taken last, after every row and setting is in place.
        m_tables = Tables();
    }
    void TearDown() override
    {
        // The role name is empty when SetUp stopped before naming it, and then there is nothing to
        // drop.
        if (!m_strRole.isEmpty())
            m_admin.ExecuteCommand(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_strRole));
        m_admin.Close();
    }

    void Run(const QString& sql) { ASSERT_TRUE(m_admin.ExecuteCommand(sql)) << m_admin.m_strErrorInfo.toStdString(); }

    // Every row of both tables, read on the connection opened before the
    // setting was turned off.
    QStringList Tables()
    {
        QStringList rows;
        // ORDER BY 1, 2 sorts by table name, then uid_0, so two snapshots compare equal only when
        // the rows are the same. The '' pads victim out to the four columns that UNION ALL needs.
        m_admin.QueryAllToList(QStringLiteral("SELECT 'victim', uid_0, a_0, '' FROM victim UNION ALL "
                                              "SELECT 't', uid_0, a_0, b_0 FROM t ORDER BY 1, 2"),
                               rows);
        return rows;
    }

    std::unique_ptr<DbTestDatabase> m_database;
    CDbConnection m_admin;
    QString m_strDatabase;
    QString m_strRole;
    QStringList m_tables;
};

TEST_F(DbLiteralTest, ValuesStayValuesWithStandardStringsOffForTheDatabaseAndTheRole)
{
    // With the setting off, the first case would read as a_0='\' AND b_0=' OR 1=1 --': the
    // backslash escapes the apostrophe and leaves OR 1=1 as SQL. Filled correctly, it matches only
    // the row whose a_0 is one backslash. The last two cases must be refused: a value holding the
    // $$ mark of its own literal, and text where a number stands.
    const HostileCase cases[] = {
        {"a backslash before the closing apostrophe", u"SELECT a_0 FROM t WHERE a_0='{{p1}}' AND b_0='{{p2}}'",
         u"\\", u" OR 1=1 --", false, {QStringLiteral("\\")}},
        {"a backslash and an apostrophe", u"SELECT a_0 FROM t WHERE a_0='{{p1}}'", u"\\' OR 1=1 --", u"", false,
         {QStringLiteral("\\' OR 1=1 --")}},
        {"two backslashes and apostrophes", u"SELECT a_0 FROM t WHERE a_0='{{p1}}'", u"\\\\' OR ''='", u"", false,
         {QStringLiteral("\\\\' OR ''='")}},
        {"an N literal", u"SELECT a_0 FROM t WHERE a_0=N'{{p1}}'", u"\\' OR 1=1 --", u"", false,
         {QStringLiteral("\\' OR 1=1 --")}},
        {"an E literal", u"SELECT a_0 FROM t WHERE a_0=E'{{p1}}'", u"\\'; DELETE FROM victim; --", u"", false,
         {QStringLiteral("\\'; DELETE FROM victim; --")}},
        {"an E literal continued on the next line", u"SELECT a_0 FROM t WHERE a_0=E'a'\n'{{p1}}'",
         u"\\'; DELETE FROM victim; --", u"", false, {QStringLiteral("a\\'; DELETE FROM victim; --")}},
        {"an E literal continued after a comment", u"SELECT a_0 FROM t WHERE a_0=E'a' -- x\n  '{{p1}}'",
         u"\\'; DELETE FROM victim; --", u"", false, {QStringLiteral("a\\'; DELETE FROM victim; --")}},
        {"a plain literal continued on the next line", u"SELECT a_0 FROM t WHERE a_0='a'\n'{{p1}}'",
         u"\\' OR 1=1 --", u"", false, {QStringLiteral("a\\' OR 1=1 --")}},
        {"a delete whose values match no row", u"DELETE FROM t WHERE a_0='{{p1}}' AND b_0='{{p2}}'", u"\\",
         u" OR uid_0>0 --", false, {}},
        {"an update whose values match no row", u"UPDATE victim SET a_0='x' WHERE a_0='{{p1}}' AND a_0='{{p2}}'",
         u"\\", u" OR 1=1 --", false, {}},
        {"a dollar literal holding its mark", u"SELECT a_0 FROM t WHERE a_0=$$x{{p1}}$$",
         u"$$; DELETE FROM victim; --", u"", true, {}},
        {"a number that is none", u"SELECT a_0 FROM t WHERE uid_0={{p1}}", u"0; DELETE FROM victim", u"", true,
         {}},
    };
    // The same server as the fixture's database, reached with an empty password.
    const QString host = qEnvironmentVariable("TEMBRA_TEST_PG_HOST");
    const QString port = qEnvironmentVariable("TEMBRA_TEST_PG_PORT");
    const QString user = qEnvironmentVariable("TEMBRA_TEST_PG_USER");
    // The first login gets the database's setting, and the role gets both the database's and its
    // own. Both must behave alike.
    const QStringList users = {user, m_strRole};
    for (const QString& login : users) {
        SCOPED_TRACE(login.toStdString());
        CDbConnection db;
        db.SetConnectString(DbTestDatabase::PostgreSqlText(host, port, m_strDatabase, login, QString()));
        ASSERT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
        QString setting;
        ASSERT_TRUE(db.QueryValue(QStringLiteral("SHOW standard_conforming_strings"), setting));
        // Expected on whatever the database and the role set, since the session takes the setting
        // the connection gives.
        EXPECT_EQ(setting.toStdString(), "on");
        for (const HostileCase& c : cases) {
            SCOPED_TRACE(c.name);
            QString sql = QString::fromUtf16(c.sql);
            QString error;
            // PutSqlValue puts the raw values at the marks, then FillSqlValues makes them literals
            // for the PostgreSQL dialect or refuses, with its reason in error. The && chain stops
            // at the first refusal.
            const bool filled = PutSqlValue(sql, QStringLiteral("{{p1}}"), QString::fromUtf16(c.p1))
                && PutSqlValue(sql, QStringLiteral("{{p2}}"), QString::fromUtf16(c.p2))
                && FillSqlValues(sql, SqlDialect::PostgreSql, error);
            EXPECT_EQ(filled, !c.refused) << error.toStdString();
            // Only a SELECT gives rows. The UPDATE and DELETE cases are run and judged solely by
            // the snapshot check below, which passes only if their values matched no row.
            if (filled && sql.startsWith(u"SELECT")) {
                QStringList rows;
                db.QueryAllToList(sql, rows);
                EXPECT_EQ(Joined(rows), Joined(c.rows))
                    << sql.toStdString() << "\n"
                    << db.m_strErrorInfo.toStdString();
            } else if (filled) {
                EXPECT_TRUE(db.Execute(sql)) << db.m_strErrorInfo.toStdString();
            }
            // Checked after every case, refused ones too: nothing in either table changed.
            EXPECT_EQ(Joined(Tables()), Joined(m_tables));
        }
        // The driver reads the statement as the server does: the literal
        // ends at the apostrophe after the backslash and the mark after it
        // takes the value.
        QStringList rows;
        db.QueryAllToList(QStringLiteral("SELECT a_0 FROM t WHERE a_0 <> '\\' AND a_0 = ?"), rows,
                          {QStringLiteral("\\' OR 1=1 --")});
        EXPECT_EQ(Joined(rows), "\\' OR 1=1 --") << db.m_strErrorInfo.toStdString();
        db.Close();
    }
}

} // namespace

namespace
{

// A statement that turns standard_conforming_strings off keeps it off for
// its own script only: the values filled into the next are read as the
// filling wrote them, with the setting on.
TEST_F(DbLiteralTest, AnEarlierStatementTurningStandardStringsOffLeavesTheNextAsWritten)
{
    // If the backslash escaped the apostrophe, '); would close both the literal and VALUES(,
    // leaving the DELETE to run.
    const QString value = QStringLiteral("\\'); DELETE FROM victim; --");
    // RESET ALL goes back to what the session started with, which the
    // connection gives: literals read as written, whatever the database and
    // the role set.
    const QList<QPair<QString, const char*>> changes = {
        {QStringLiteral("SET standard_conforming_strings = off"), "off"},
        {QStringLiteral("SELECT set_config('standard_conforming_strings', 'off', false)"), "off"},
        {QStringLiteral("RESET ALL"), "on"},
    };
    // Each change gets a fresh connection, so none of them carries into the next pass.
    for (const auto& [change, within] : changes) {
        SCOPED_TRACE(change.toStdString());
        CDbConnection db;
        db.SetConnectString(m_database->ConnectText());
        ASSERT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
        // Within its own script the change holds.
        ASSERT_TRUE(db.Execute(change + QStringLiteral(";INSERT INTO t(a_0,b_0) "
                                                       "SELECT 'setting', current_setting('standard_conforming_strings')")))
            << db.m_strErrorInfo.toStdString();
        QString setting;
        // The row written inside the script shows the setting as the change left it there: off
        // after SET and set_config, on after RESET ALL.
        ASSERT_TRUE(db.QueryValue(QStringLiteral("SELECT b_0 FROM t WHERE a_0='setting'"), setting));
        EXPECT_EQ(setting.toStdString(), within);
        ASSERT_TRUE(db.QueryValue(QStringLiteral("SHOW standard_conforming_strings"), setting));
        EXPECT_EQ(setting.toStdString(), "on");
        QString sql = QStringLiteral("INSERT INTO t(a_0) VALUES('{{p1}}')");
        QString error;
        ASSERT_TRUE(PutSqlValue(sql, QStringLiteral("{{p1}}"), value));
        // The filling is run while the session reads literals with the setting on, as SHOW just
        // reported.
        ASSERT_TRUE(FillSqlValues(sql, SqlDialect::PostgreSql, error)) << error.toStdString();
        EXPECT_TRUE(db.Execute(sql)) << db.m_strErrorInfo.toStdString();
        QStringList rows;
        // LIKE '%''%' picks the rows holding an apostrophe: the five seeded ones and value, in
        // uid_0 order. Value appears whole only if the filled literal ended where the filling
        // meant it to.
        db.QueryAllToList(QStringLiteral("SELECT a_0 FROM t WHERE a_0 LIKE '%''%' ORDER BY uid_0"), rows);
        EXPECT_EQ(Joined(rows), Joined({QStringLiteral("\\' OR 1=1 --"), QStringLiteral("\\'; DELETE FROM victim; --"),
                                        QStringLiteral("a\\'; DELETE FROM victim; --"), QStringLiteral("a\\' OR 1=1 --"),
                                        QStringLiteral("\\\\' OR ''='"), value}));
        QString victims;
        ASSERT_TRUE(db.QueryValue(QStringLiteral("SELECT count(*) FROM victim"), victims));
        // victim still holds its one row.
        EXPECT_EQ(victims.toStdString(), "1");
        // Removes this pass's setting row and value, so the next pass finds one of each.
        db.ExecuteCommand(QStringLiteral("DELETE FROM t WHERE a_0 IN ('setting', ?)"), {value});
        db.Close();
    }
}

} // namespace
