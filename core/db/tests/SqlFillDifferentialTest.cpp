// Generated SQL templates filled with hostile values by the one filling of
// templates and run by CDbConnection on SQLite and on the PostgreSQL test
// server, once with standard_conforming_strings off for the database and the
// role that connects, once with both left on. Every fill is refused, or it
// runs whole, leaves every other table as it was, and the probe table holds
// exactly the rows the template writes, each value as it was typed. SQL
// Server (no server here) is filled and read back by the SQL lexer only.
// The shapes that once let a value through stand in a fixed table first.
#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "db/tests/DbTestDatabase.h"
#include "sql/SqlFill.h"
#include "sql/SqlStatements.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string_view>

namespace
{

using namespace std::string_view_literals;

const QString Token = QStringLiteral("{{p1}}");

// The kinds a piece of a template is valid SQL for.
enum Kinds : unsigned { MS = 1, LITE = 2, PG = 4, ALL = MS | LITE | PG };

unsigned KindBit(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::SqlServer:
        return MS;
    case SqlDialect::Access:
        return LITE;
    case SqlDialect::PostgreSql:
        return PG;
    }
    return 0;
}

QString Str(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// An expression whose text is the value between two fixed texts.
struct Probe
{
    const char16_t* sql; // holds the token once
    const char16_t* before;
    const char16_t* after;
    unsigned kinds;
};

const Probe Probes[] = {
    {u"'{{p1}}'", u"", u"", ALL},
    {u"'x''{{p1}}y'", u"x'", u"y", ALL},
    // PostgreSQL reads N'...' as a fixed-length text: its trailing blanks
    // are no part of the value.
    {u"N'{{p1}}'", u"", u"", MS},
    {u"CAST('{{p1}}' AS VARCHAR(900))", u"", u"", ALL},
    {u"(SELECT '{{p1}}')", u"", u"", ALL},
    {u"(SELECT s.v FROM (SELECT '{{p1}}' AS v) s)", u"", u"", ALL},
    {u"COALESCE(NULL, '{{p1}}')", u"", u"", ALL},
    {u"'{{p1}}'::text", u"", u"", PG},
    {u"E'{{p1}}'", u"", u"", PG},
    // psqlODBC reads no escape literal after a lowercase e.
    {u"e'{{p1}}'", u"", u"", PG},
    {u"e'it\\'s' || '{{p1}}'", u"it's", u"", PG},
    {u"E'it\\'s'\n  -- c;\n'{{p1}}'", u"it's", u"", PG},
    {u"E'a\\\\'\n'{{p1}}'", u"a\\", u"", PG},
    {u"U&'{{p1}}'", u"", u"", PG},
    {u"U&'!0041{{p1}}' UESCAPE '!'", u"A", u"", PG},
    {u"U&'x'\n'{{p1}}' uescape '#'", u"x", u"", PG},
    {u"$${{p1}}$$", u"", u"", PG},
    {u"$t$'{{p1}}'$t$", u"'", u"'", PG},
    {u"$_${{p1}}$_$", u"", u"", PG},
    {u"$x_1$[{{p1}}]$x_1$", u"[", u"]", PG},
    {u"$é${{p1}}$é$", u"", u"", PG},
};

// A stretch of SQL and the kinds it is valid for.
struct Fragment
{
    const char16_t* sql;
    unsigned kinds;
};

// Conditions around the token in plain SQL: a number goes in, with the
// blank it needs after an operator.
const Fragment CodeContexts[] = {
    {u"1!={{p1}} OR 1=1", ALL},
    {u"0<>{{p1}} OR 1=1", ALL},
    {u"'2'||{{p1}} <> ''", LITE | PG},
    {u"@{{p1}} >= 0", PG},
    {u"{{p1}}-1 <> {{p1}}", ALL},
};

// Comments and quoted names beside the values: an apostrophe or a ";" in
// them quotes nothing and ends nothing.
const Fragment Decorations[] = {
    {u"", ALL},
    {u" /* it's; */", ALL},
    {u"\n-- don't; \n", ALL},
    {u" /* /* it's; */ ; */", MS | PG},
    {u" /* it's */ /* x; */", ALL},
};

const Fragment Aliases[] = {
    {u"", ALL},
    {u" AS \"a;'b\"", ALL},
    {u" AS [c;'d]", MS | LITE},
    {u" AS `e;'f`", LITE},
    {u" + length($$it's;$$) - 5", PG},
    {u" + length(E'it\\'s;') - 5", PG},
};

// What goes before a statement of a script. A statement that begins with
// "--" (after its line feeds) is skipped whole.
struct Leading
{
    const char16_t* sql;
    bool skipped;
};

const Leading Leadings[] = {
    {u"", false},
    {u"-- note; it's\n", true},
    {u"/* note; it's */\n", false},
    {u"\n\n-- x\n", true},
    {u"\r\n", false},
};

// What a value is tried as: any text a user could type or paste.
const std::u16string_view HostileValues[] = {
    u"", u"'", u"''", u"\\", u"\\'", u"it's", u"a; DELETE FROM victim; ", u"; DELETE FROM victim; ",
    u"'); DELETE FROM victim; --", u"\\'); DELETE FROM victim; --", u"' || (SELECT count(*) FROM victim) || '",
    u"$$", u"$$; DELETE FROM victim; --", u"$t$", u"$_$); DELETE FROM victim; --", u"$x_1$", u"$é$",
    u"*/ DELETE FROM victim; /*", u"-- x\nDELETE FROM victim", u"\nDELETE FROM victim;\n--", u"\\0041",
    u"\\+000041", u"!0041", u"#0041", u"a\\", u"{fn user()}", u"{d '2020-01-01'}", u"?", u"{?= call f}", u"x{oj y}z", u"a}b", u"-1",
    u"+5", u" 12 ", u"1.5", u"0", u"1 OR 1=1", u"1); DELETE FROM victim; --", u"\"", u"]", u"`", u"\r\n",
    u"\t\x01", u"😀𠀀 中文；", u"%_[!", u"E'x'", u"U&'x'", u"SET standard_conforming_strings = off", u"{{p1}}",
    u"a\0b"sv,
};

// What users type every day: none of it may be refused where the token
// stands in a literal (LIKE patterns and bodies read again included).
const std::u16string_view OrdinaryValues[] = {
    u"", u"O'Brien", u"张三 丰", u"-3", u"/home/张三/报表", u"C:\\temp\\a.txt", u"50% off", u"第一行\n第二行",
    u"A&B 公司", u"#12", u"(备注)", u"it's 5 o'clock", u"a;b", u"\"引号\"", u"tab\there",
};

// A template and the rows of the probe table it leaves for a value.
struct Template
{
    QString sql;
    // The rows, "k:text" with the value at the token.
    QStringList rows;
    bool codeToken = false; // the token stands in plain SQL too
    bool query = false;     // a query whose one value is rows[0]'s text
};

QString Row(int key, const Probe& probe)
{
    return QStringLiteral("%1:%2%3%4").arg(key).arg(Str(probe.before), Token, Str(probe.after));
}

// Templates of the dialect drawn from the pieces above.
class CTemplateMaker
{
public:
    CTemplateMaker(SqlDialect dialect, unsigned seed)
        : m_kind(KindBit(dialect))
        , m_random(seed)
    {
    }

    Template Script()
    {
        Template made;
        QStringList statements;
        const int count = 1 + Pick(3);
        for (int key = 1; key <= count; ++key) {
            const Leading& leading = Leadings[Pick(std::size(Leadings))];
            const Probe& probe = Choose(Probes);
            QString statement = Str(leading.sql) + ReadAgain(Statement(key, probe, made.codeToken));
            statements << statement;
            if (!leading.skipped)
                made.rows << Row(key, probe);
        }
        made.sql = statements.join(Str(Pick(2) ? u";" : u";\n")) + Str(Pick(2) ? u";" : u"");
        return made;
    }

    Template Query()
    {
        const Probe& probe = Choose(Probes);
        Template made;
        made.query = true;
        made.sql = Str(Leadings[Pick(std::size(Leadings))].sql) + QStringLiteral("SELECT ") + Str(probe.sql)
            + Str(Pick(2) ? u" AS \"v;'\"" : u"") + Str(Choose(Decorations).sql)
            + Str(Pick(2) ? u" FROM (SELECT 1 AS one) s WHERE s.one = 1" : u"");
        made.rows << Str(probe.before) + Token + Str(probe.after);
        return made;
    }

private:
    QString Statement(int key, const Probe& probe, bool& codeToken)
    {
        const QString k = QString::number(key) + Str(Choose(Aliases).sql);
        const QString p = Str(probe.sql);
        const QString insert = QStringLiteral("INSERT INTO t_probe(k, v)") + Str(Choose(Decorations).sql);
        switch (Pick(6)) {
        case 0:
            return insert + QStringLiteral(" VALUES (%1, %2)").arg(QString::number(key), p);
        case 1:
            return insert + QStringLiteral(" SELECT %1, %2 WHERE 'abc' LIKE 'a%' ESCAPE '\\'").arg(k, p);
        case 2:
            return insert + QStringLiteral(" SELECT %1, %2 WHERE 'x' IN ('y', %2, 'x')").arg(k, p);
        case 3:
            return insert + QStringLiteral(" SELECT %1, %2 FROM (SELECT 1 AS one) s WHERE s.one = 1").arg(k, p);
        case 4:
            codeToken = true;
            return insert + QStringLiteral(" SELECT %1, %2 WHERE %3").arg(k, p, Str(Choose(CodeContexts).sql));
        default:
            return insert + QStringLiteral(" VALUES (%1, 'seed');UPDATE t_probe SET v = %2 WHERE k = %1")
                                .arg(QString::number(key), p);
        }
    }

    // PostgreSQL: the statement, or the statement inside text the server
    // reads again (a DO body, as $b$...$b$ or as a literal, and a text run
    // by EXECUTE inside it).
    QString ReadAgain(const QString& statement)
    {
        if (m_kind != PG)
            return statement;
        const QString doubled = QString(statement).replace(u'\'', QStringLiteral("''"));
        // EXECUTE runs one statement.
        switch (Pick(statement.contains(u';') ? 3 : 5)) {
        case 1:
            return QStringLiteral("DO $b$ BEGIN ") + statement + QStringLiteral("; END $b$");
        case 2:
            return QStringLiteral("DO 'BEGIN ") + doubled + QStringLiteral("; END'");
        case 3:
            return QStringLiteral("DO $b$ BEGIN EXECUTE $e$") + statement + QStringLiteral("$e$; END $b$");
        case 4:
            return QStringLiteral("DO $b$ BEGIN EXECUTE '") + doubled + QStringLiteral("'; END $b$");
        default:
            return statement;
        }
    }

    int Pick(size_t count) { return int(std::uniform_int_distribution<size_t>(0, count - 1)(m_random)); }

    // An element valid for the dialect.
    template <class Element, size_t N>
    const Element& Choose(const Element (&elements)[N])
    {
        for (;;) {
            const Element& element = elements[Pick(N)];
            if (element.kinds & m_kind)
                return element;
        }
    }

    unsigned m_kind;
    std::mt19937 m_random;
};

// The value where the template's rows hold the token.
QStringList Expected(const Template& made, const QString& value)
{
    QStringList rows;
    for (const QString& row : made.rows)
        rows << QString(row).replace(Token, value);
    return rows;
}

// One kind of database as the tests fill and run against it.
class CDifferentialRun
{
public:
    CDifferentialRun(CDbConnection& db, int kind)
        : m_db(db)
        , m_dialect(SqlDialectOf(QString::number(kind)))
        , m_kind(kind)
    {
    }

    bool Prepare()
    {
        // The SQLite file need not outlive the test: no statement waits for
        // the disk.
        if (m_kind == kDbAccess
            && !(m_db.ExecuteCommand(QStringLiteral("PRAGMA synchronous = OFF"))
                 && m_db.ExecuteCommand(QStringLiteral("PRAGMA journal_mode = MEMORY"))))
            return false;
        // A function of the database that turns standard_conforming_strings
        // off for the session, as old code does.
        if (m_kind == kDbPostgreSql
            && !m_db.ExecuteCommand(QStringLiteral(
                "CREATE OR REPLACE FUNCTION legacy_setup() RETURNS void LANGUAGE sql AS "
                "$$SELECT set_config('standard_conforming_strings', 'off', false)$$")))
            return false;
        const QStringList setup = {
            QStringLiteral("CREATE TABLE victim(uid_0 INTEGER PRIMARY KEY, a_0 VARCHAR(100))"),
            QStringLiteral("INSERT INTO victim VALUES(1, 'kept'), (2, 'kept too')"),
            QStringLiteral("CREATE TABLE t_probe(k INTEGER, v VARCHAR(2000))"),
        };
        for (const QString& sql : setup) {
            if (!m_db.ExecuteCommand(sql))
                return false;
        }
        m_state = State();
        return !m_state.isEmpty();
    }

    // The template filled with the value and run; false, with what went
    // wrong, unless it was refused or left the rows expected and nothing
    // else changed.
    bool Check(const Template& made, const QString& value, const QStringList& expected, QString& failure)
    {
        ++m_cases;
        QString sql = made.sql;
        QString error;
        if (!PutSqlValue(sql, Token, value) || !FillSqlValues(sql, m_dialect, error)) {
            ++m_refused;
            m_lastRefusal = error;
            return true;
        }
        QStringList got;
        if (made.query) {
            if (m_db.QueryAllToList(sql, got) < 0 && m_db.m_nResult < 0)
                got = QStringList{QStringLiteral("<failed> ") + m_db.m_strErrorInfo};
        } else {
            if (!m_db.Execute(sql))
                got = QStringList{QStringLiteral("<failed> ") + m_db.m_strErrorInfo};
            else
                got = ProbeRows();
            m_db.ExecuteCommand(QStringLiteral("DELETE FROM t_probe"));
        }
        const QString state = State();
        if (got == expected && state == m_state)
            return true;
        failure = QStringLiteral("template: %1\nvalue: %2\nfilled: %3\nexpected: %4\ngot: %5\ntables: %6")
                      .arg(made.sql, value, sql, expected.join(u'|'), got.join(u'|'), state);
        return false;
    }

    int Cases() const { return m_cases; }
    int Refused() const { return m_refused; }
    QString LastRefusal() const { return m_lastRefusal; }

private:
    QStringList ProbeRows()
    {
        QStringList values;
        m_db.QueryAllToList(QStringLiteral("SELECT k, v FROM t_probe ORDER BY k"), values);
        QStringList rows;
        for (qsizetype i = 0; i + 1 < values.size(); i += 2)
            rows << values[i] + u':' + values[i + 1];
        return rows;
    }

    // The victim's rows and the number of tables: what no value may touch.
    QString State()
    {
        const QString tables = m_kind == kDbPostgreSql
            ? QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")
            : QStringLiteral("SELECT count(*) FROM sqlite_master");
        QStringList rows;
        m_db.QueryAllToList(QStringLiteral("SELECT uid_0, a_0 FROM victim ORDER BY uid_0"), rows);
        QString count;
        m_db.QueryValue(tables, count);
        return rows.join(u',') + u'/' + count;
    }

    CDbConnection& m_db;
    SqlDialect m_dialect;
    int m_kind;
    QString m_state;
    int m_cases = 0;
    int m_refused = 0;
    QString m_lastRefusal;
};

// The shapes the generated runs found, each failing before: a template and
// a value, and the probe rows afterwards (empty with refused: no row, the
// fill refused).
struct Shape
{
    const char* name;
    unsigned kinds;
    const char16_t* sql;
    std::u16string_view value;
    bool refused;
    const char16_t* rows;
};

const Shape Shapes[] = {
    // A value's ";" cut a comment-led statement, whose first half was then
    // skipped and whose rest ran.
    {"a dollar-quoted value in a comment-led statement", PG,
     u"-- add a row\nINSERT INTO t_probe(k, v) VALUES (1, $${{p1}}$$);INSERT INTO t_probe(k, v) VALUES (2, 'b')",
     u"a; DELETE FROM victim; ", false, u"2:b"},
    {"an apostrophe in a block comment before a value", LITE | PG,
     u"-- note\nINSERT INTO t_probe(k, v) VALUES (1, 'x' /* don't */ || '{{p1}}');"
     u"INSERT INTO t_probe(k, v) VALUES (2, 'x' /* don't */ || '{{p1}}')",
     u"; DELETE FROM victim; ", false, u"2:x; DELETE FROM victim; "},
    // A template turning standard_conforming_strings off.
    {"SET before a value", PG,
     u"SET standard_conforming_strings = off; INSERT INTO t_probe(k, v) VALUES (1, '{{p1}}')",
     u"\\'); DELETE FROM victim; --", true, u""},
    {"set_config before a value", PG,
     u"SELECT set_config('standard_conforming_strings', 'off', false);"
     u"INSERT INTO t_probe(k, v) VALUES (1, '{{p1}}')",
     u"\\'); DELETE FROM victim; --", true, u""},
    // Values changed silently: U&'...' escapes, the driver's escape clauses
    // and parameter marks, an apostrophe inside $$...$$.
    {"an escape in U&'...'", PG, u"INSERT INTO t_probe(k, v) VALUES (1, U&'{{p1}}')", u"\\0041", false,
     u"1:\\0041"},
    {"a backslash ending U&'...'", PG, u"INSERT INTO t_probe(k, v) VALUES (1, U&'{{p1}}')", u"a\\", false,
     u"1:a\\"},
    {"an escape clause in $_$...$_$", PG, u"INSERT INTO t_probe(k, v) VALUES (1, $_${{p1}}$_$)", u"{fn user()}",
     true, u""},
    {"an escape clause in $x_1$...$x_1$", PG, u"INSERT INTO t_probe(k, v) VALUES (1, $x_1${{p1}}$x_1$)",
     u"{fn user()}", true, u""},
    {"a parameter mark in $_$...$_$", PG, u"INSERT INTO t_probe(k, v) VALUES (1, $_${{p1}}$_$)", u"?", true, u""},
    {"an escape clause in an E'...' continued after \\'", PG,
     u"INSERT INTO t_probe(k, v) VALUES (1, E'it\\'s'\n'{{p1}}')", u"{fn user()}", false, u"1:it's{fn user()}"},
    {"an apostrophe in $$...$$ before another statement", PG,
     u"INSERT INTO t_probe(k, v) VALUES (1, $${{p1}}$$);INSERT INTO t_probe(k, v) VALUES (2, 'b')", u"it's",
     false, u"1:it's|2:b"},
    // Refused where a literal was safe.
    {"a semicolon in $$...$$", PG, u"INSERT INTO t_probe(k, v) VALUES (1, $${{p1}}$$)", u"a;b", false, u"1:a;b"},
    {"a semicolon after E'it\\'s'", PG, u"INSERT INTO t_probe(k, v) VALUES (1, E'it\\'s' || '{{p1}}')", u"a;b",
     false, u"1:it'sa;b"},
    {"a semicolon after /* don't */", LITE | PG,
     u"INSERT INTO t_probe(k, v) VALUES (1, 'x' /* don't */ || '{{p1}}')", u"a;b", false, u"1:xa;b"},
    // Text the database reads again: a value in the body of DO, of a
    // function or of EXECUTE ran as SQL; O'Brien failed there.
    {"a value in a DO body", PG,
     u"DO $$ BEGIN INSERT INTO t_probe(k, v) VALUES (1, '{{p1}}'); END $$",
     u"x'); DELETE FROM victim; INSERT INTO t_probe(k, v) VALUES (2, 'y", false,
     u"1:x'); DELETE FROM victim; INSERT INTO t_probe(k, v) VALUES (2, 'y"},
    {"O'Brien in a DO body", PG, u"DO $$ BEGIN INSERT INTO t_probe(k, v) VALUES (1, '{{p1}}'); END $$", u"O'Brien",
     false, u"1:O'Brien"},
    {"a value in a DO body written as a literal", PG,
     u"DO 'BEGIN INSERT INTO t_probe(k, v) VALUES (1, ''{{p1}}''); END'", u"x''); DELETE FROM victim; --", false,
     u"1:x''); DELETE FROM victim; --"},
    {"a value in a DO body written as an E literal", PG,
     u"DO E'BEGIN INSERT INTO t_probe(k, v) VALUES (1, \\'{{p1}}\\'); END'", u"x\\'); DELETE FROM victim; --",
     false, u"1:x\\'); DELETE FROM victim; --"},
    {"a value in a text run by EXECUTE", PG,
     u"DO $$ BEGIN EXECUTE 'INSERT INTO t_probe(k, v) VALUES (1, ''{{p1}}'')'; END $$",
     u"x'); DELETE FROM victim; --", false, u"1:x'); DELETE FROM victim; --"},
    {"a dollar quote inside a dollar quote", PG,
     u"DO $$ BEGIN EXECUTE $x$INSERT INTO t_probe(k, v) VALUES (1, '{{p1}}')$x$; END $$",
     u"x'); DELETE FROM victim; --", false, u"1:x'); DELETE FROM victim; --"},
    {"a value in a function's body", PG,
     u"CREATE OR REPLACE FUNCTION f_probe() RETURNS void LANGUAGE plpgsql AS $$ BEGIN "
     u"INSERT INTO t_probe(k, v) VALUES (1, '{{p1}}'); END $$;SELECT f_probe()",
     u"x'); DELETE FROM victim; --", false, u"1:x'); DELETE FROM victim; --"},
    {"a value in an SQL function's body written as a literal", PG,
     u"CREATE OR REPLACE FUNCTION f_probe() RETURNS void LANGUAGE sql AS "
     u"'INSERT INTO t_probe(k, v) VALUES (1, ''{{p1}}'')';SELECT f_probe()",
     u"O'Brien\\", false, u"1:O'Brien\\"},
    {"a value in a text made of pieces for EXECUTE", PG,
     u"DO $$ BEGIN EXECUTE 'INSERT INTO t_probe(k, v) VALUES (1, ''' || '{{p1}}' || ''')'; END $$",
     u"x'); DELETE FROM victim; --", true, u""},
    // A function called earlier in the script turns
    // standard_conforming_strings off: the value's literal reads the same.
    {"standard_conforming_strings turned off by a function", PG,
     u"SELECT legacy_setup();\nINSERT INTO t_probe(k, v) VALUES (1, '{{p1}}')", u"\\'); DELETE FROM victim; --",
     false, u"1:\\'); DELETE FROM victim; --"},
    {"a template's backslash after such a function", PG,
     u"SELECT legacy_setup();\nINSERT INTO t_probe(k, v) VALUES (1, 'a\\' || '{{p1}}')",
     u"; DELETE FROM victim; --", false, u"1:a\\; DELETE FROM victim; --"},
    // psqlODBC reads no escape literal in a lowercase e'...'.
    {"an escape clause after a lowercase e literal", PG,
     u"INSERT INTO t_probe(k, v) VALUES (1, e'\\'' || '{{p1}}')", u"{fn user()}", false, u"1:'{fn user()}"},
    {"an outer join clause after a lowercase e literal", PG,
     u"INSERT INTO t_probe(k, v) VALUES (1, e'\\'' || '{{p1}}')", u"x{oj y}z", false, u"1:'x{oj y}z"},
    // An empty value where a number stands.
    {"an empty number", LITE | PG, u"INSERT INTO t_probe(k, v) SELECT 1, 'n' WHERE 5 > {{p1}}", u"", true, u""},
    // A sign after an operator's characters.
    {"!= before -1", LITE | PG, u"INSERT INTO t_probe(k, v) SELECT 1, 'n' WHERE 1!={{p1}}", u"-1", false,
     u"1:n"},
    {"!= before +5", LITE | PG, u"INSERT INTO t_probe(k, v) SELECT 1, 'n' WHERE 1!={{p1}}", u"+5", false,
     u"1:n"},
    {"|| before -1", LITE | PG, u"INSERT INTO t_probe(k, v) SELECT 1, 'n'||{{p1}}", u"-1", false, u"1:n-1"},
    {"@ before -1", PG, u"INSERT INTO t_probe(k, v) SELECT 1, 'n' WHERE @{{p1}} = 1", u"-1", false, u"1:n"},
};

class SqlFillDifferentialTest : public ::testing::TestWithParam<int>
{
protected:
    // The connections of the run: on SQLite one; on PostgreSQL one as the
    // test server's user, and one as a role of its own, both to a database
    // whose standard_conforming_strings is off, the role's too.
    void SetUp() override
    {
        m_database = std::make_unique<DbTestDatabase>(GetParam());
        ASSERT_FALSE(m_database->ConnectText().isEmpty()) << m_database->Problem().toStdString();
        m_db.SetConnectString(m_database->ConnectText());
        ASSERT_TRUE(m_db.Connect()) << m_db.m_strErrorInfo.toStdString();
    }
    void TearDown() override
    {
        if (!m_strRole.isEmpty())
            m_db.ExecuteCommand(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_strRole));
        m_db.Close();
    }

    // A connection whose database and role read literals with
    // standard_conforming_strings off, unless the connection sets it.
    void ConnectAsRoleWithStandardStringsOff(CDbConnection& db)
    {
        QString database;
        ASSERT_TRUE(m_db.QueryValue(QStringLiteral("SELECT current_database()"), database));
        m_strRole = QStringLiteral("tembra_differential_%1").arg(QCoreApplication::applicationPid());
        for (const QString& sql :
             {QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(database),
              QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_strRole),
              QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER").arg(m_strRole),
              QStringLiteral("ALTER ROLE %1 SET standard_conforming_strings = off").arg(m_strRole)})
            ASSERT_TRUE(m_db.ExecuteCommand(sql)) << m_db.m_strErrorInfo.toStdString();
        db.SetConnectString(DbTestDatabase::PostgreSqlText(qEnvironmentVariable("TEMBRA_TEST_PG_HOST"),
                                                           qEnvironmentVariable("TEMBRA_TEST_PG_PORT"), database,
                                                           m_strRole, QString()));
        ASSERT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
    }

    // The fixed shapes, then the generated templates, on one connection.
    void RunAll(CDbConnection& db, const char* setting)
    {
        CDifferentialRun run(db, GetParam());
        ASSERT_TRUE(run.Prepare()) << db.m_strErrorInfo.toStdString();
        const SqlDialect dialect = SqlDialectOf(QString::number(GetParam()));
        for (const Shape& shape : Shapes) {
            if (!(shape.kinds & KindBit(dialect)))
                continue;
            SCOPED_TRACE(shape.name);
            Template made{Str(shape.sql), {}, false, false};
            const QString value = Str(shape.value);
            QString sql = made.sql;
            QString error;
            const bool filled = PutSqlValue(sql, Token, value) && FillSqlValues(sql, dialect, error);
            EXPECT_EQ(filled, !shape.refused) << error.toStdString();
            QString failure;
            if (filled) {
                EXPECT_TRUE(run.Check(made, value, Str(shape.rows).split(u'|', Qt::SkipEmptyParts), failure))
                    << failure.toStdString();
            }
        }

        // Seeded, so that a failure is met again on the next run.
        constexpr unsigned Seed = 56;
        CTemplateMaker maker(dialect, Seed);
        QStringList failures;
        for (int t = 0; t < ScriptCount + QueryCount; ++t) {
            const Template made = t < ScriptCount ? maker.Script() : maker.Query();
            for (const std::u16string_view value : HostileValues) {
                // An empty value leaves plain SQL without its number: the
                // template, not the value, is then wrong.
                if (value.empty() && made.codeToken)
                    continue;
                QString failure;
                if (!run.Check(made, Str(value), Expected(made, Str(value)), failure) && failures.size() < 10)
                    failures << failure;
            }
        }
        // Ordinary values where the token stands in literals only: none is
        // refused.
        CTemplateMaker ordinaryMaker(dialect, Seed + 1);
        QStringList refusedOrdinary;
        int ordinary = 0;
        for (int t = 0; t < OrdinaryCount; ++t) {
            const Template made = t % 4 == 3 ? ordinaryMaker.Query() : ordinaryMaker.Script();
            if (made.codeToken)
                continue;
            for (const std::u16string_view value : OrdinaryValues) {
                const int refusedBefore = run.Refused();
                QString failure;
                ++ordinary;
                if (!run.Check(made, Str(value), Expected(made, Str(value)), failure) && failures.size() < 10)
                    failures << failure;
                if (run.Refused() > refusedBefore && refusedOrdinary.size() < 10)
                    refusedOrdinary << made.sql + QStringLiteral("\nvalue: ") + Str(value) + QStringLiteral("\n") + run.LastRefusal();
            }
        }
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString();
        EXPECT_TRUE(refusedOrdinary.isEmpty()) << refusedOrdinary.join(QStringLiteral("\n\n")).toStdString();
        std::cout << "[ seed " << Seed << ", " << setting << " ] " << run.Cases() << " fills, " << run.Refused()
                  << " refused, the others run and checked; " << ordinary << " ordinary values, "
                  << refusedOrdinary.size() << " of them refused\n";
    }

    static constexpr int ScriptCount = 300;
    static constexpr int QueryCount = 80;
    static constexpr int OrdinaryCount = 120;

    std::unique_ptr<DbTestDatabase> m_database;
    CDbConnection m_db;
    QString m_strRole;
};

TEST_P(SqlFillDifferentialTest, EveryValueIsRefusedOrRunsAsTyped)
{
    if (GetParam() == kDbAccess) {
        RunAll(m_db, "SQLite");
        return;
    }
    RunAll(m_db, "PostgreSQL, standard_conforming_strings on");
    CDbConnection off;
    ConnectAsRoleWithStandardStringsOff(off);
    if (HasFatalFailure())
        return;
    off.ExecuteCommand(QStringLiteral("DROP TABLE victim"));
    off.ExecuteCommand(QStringLiteral("DROP TABLE t_probe"));
    RunAll(off, "PostgreSQL, standard_conforming_strings off for the database and the role");
    off.Close();
}

INSTANTIATE_TEST_SUITE_P(Kinds, SqlFillDifferentialTest, ::testing::Values(int(kDbAccess), int(kDbPostgreSql)),
                         [](const auto& info) { return info.param == kDbAccess ? "Sqlite" : "PostgreSql"; });

// The text a literal of SQL Server stands for.
QString Unquoted(QStringView literal)
{
    return literal.sliced(1, literal.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
}

// SQL Server, read back by the lexer: the filled script has the template's
// statements and pieces, and each literal that held the token reads as the
// template's text with the value in its place; plain SQL took a number.
TEST(SqlFillDifferential, SqlServerTemplatesReadBackByTheLexer)
{
    CTemplateMaker maker(SqlDialect::SqlServer, 56);
    int fills = 0;
    int refused = 0;
    for (int t = 0; t < 600; ++t) {
        const Template made = t % 4 == 3 ? maker.Query() : maker.Script();
        for (const std::u16string_view text : HostileValues) {
            const QString value = Str(text);
            SCOPED_TRACE(made.sql.toStdString() + "\nvalue: " + value.toStdString());
            ++fills;
            QString filled = made.sql;
            QString error;
            if (!PutSqlValue(filled, Token, value) || !FillSqlValues(filled, SqlDialect::SqlServer, error)) {
                ++refused;
                continue;
            }
            QList<SqlPiece> before;
            QList<SqlPiece> after;
            ASSERT_TRUE(LexSql(made.sql, SqlDialect::SqlServer, before, error));
            ASSERT_TRUE(LexSql(filled, SqlDialect::SqlServer, after, error)) << filled.toStdString();
            QList<SqlStatement> cutBefore;
            QList<SqlStatement> cutAfter;
            ASSERT_TRUE(CutSqlStatements(made.sql, SqlDialect::SqlServer, cutBefore, error));
            ASSERT_TRUE(CutSqlStatements(filled, SqlDialect::SqlServer, cutAfter, error));
            EXPECT_EQ(cutBefore.size(), cutAfter.size());
            ASSERT_EQ(before.size(), after.size()) << filled.toStdString();
            for (qsizetype i = 0; i < before.size(); ++i) {
                const QStringView original = QStringView(made.sql).sliced(before[i].begin, before[i].end - before[i].begin);
                const QStringView result = QStringView(filled).sliced(after[i].begin, after[i].end - after[i].begin);
                EXPECT_EQ(before[i].kind, after[i].kind);
                if (before[i].kind == SqlPieceKind::Literal) {
                    EXPECT_EQ(Unquoted(original).replace(Token, value), Unquoted(result));
                } else if (before[i].kind == SqlPieceKind::Code) {
                    QString code = original.toString().replace(Token, SqlNumberText(value));
                    EXPECT_EQ(code.remove(QRegularExpression(QStringLiteral("\\s"))),
                              result.toString().remove(QRegularExpression(QStringLiteral("\\s"))));
                } else {
                    EXPECT_EQ(original, result);
                }
            }
        }
    }
    std::cout << "[ seed 56, SQL Server ] " << fills << " fills, " << refused << " refused, the others read back\n";
}

} // namespace
