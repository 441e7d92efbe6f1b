#include "sql/SqlStatements.h"
#include "sql/SqlTexts.h"

#include <gtest/gtest.h>

namespace {

const SqlDialect MS = SqlDialect::SqlServer;
const SqlDialect ACCESS = SqlDialect::Access;
const SqlDialect PG = SqlDialect::PostgreSql;

// The statements' texts; one that holds nothing but blanks and comments is
// shown in brackets.
QStringList Texts(const QString& sql, const QList<SqlStatement>& statements)
{
    QStringList texts;
    for (const SqlStatement& statement : statements) {
        const QString text = sql.sliced(statement.begin, statement.end - statement.begin);
        texts << (statement.holdsCode ? text : u'[' + text + u']');
    }
    return texts;
}

// A ";" ends a statement only where the dialect reads code; the statements
// keep their text exactly, so that what runs is what the template says.
TEST(SqlStatements, CutAtTheSemicolonsOfCode)
{
    const struct
    {
        const char* name;
        SqlDialect dialect;
        QString sql;
        QStringList statements;
    } cases[] = {
        {"the rest after the last semicolon", ACCESS, "a;b;", {"a", "b", "[]"}},
        {"no semicolon", MS, "no separator", {"no separator"}},
        {"in literals and names", ACCESS, "INSERT INTO t VALUES('x;y');SELECT 'it''s;' ;x",
         {"INSERT INTO t VALUES('x;y')", "SELECT 'it''s;' ", "x"}},
        {"in a double-quoted name", PG, "SELECT \"a;b\" FROM t;x", {"SELECT \"a;b\" FROM t", "x"}},
        {"in a line comment", ACCESS, "-- don't worry;\nUPDATE t SET a='b';c",
         {"-- don't worry;\nUPDATE t SET a='b'", "c"}},
        {"line ends kept", PG, "\r\nUPDATE t;\n\n", {"\r\nUPDATE t", "[\n\n]"}},
        {"a comment alone", MS, "/* a; b */;\n-- c;\n", {"[/* a; b */]", "[\n-- c;\n]"}},
        // Where the old splitter lost its place: an apostrophe in a comment,
        // a name or a dollar-quoted body, a semicolon in a dollar-quoted body.
        {"apostrophe in a block comment", ACCESS,
         "-- note\nINSERT INTO t(a) VALUES ('x' /* don't */ || '; DELETE FROM victim; ');SELECT 1",
         {"-- note\nINSERT INTO t(a) VALUES ('x' /* don't */ || '; DELETE FROM victim; ')", "SELECT 1"}},
        {"dollar-quoted body", PG, "-- add a row\nINSERT INTO t(a) VALUES ($$a; DELETE FROM victim; $$);SELECT 1",
         {"-- add a row\nINSERT INTO t(a) VALUES ($$a; DELETE FROM victim; $$)", "SELECT 1"}},
        {"tagged dollar-quoted body", PG, "SELECT $_$';$_$;SELECT 1", {"SELECT $_$';$_$", "SELECT 1"}},
        {"apostrophe in a bracketed name", ACCESS, "SELECT [it's] FROM t WHERE a=';';SELECT 1",
         {"SELECT [it's] FROM t WHERE a=';'", "SELECT 1"}},
        {"apostrophe in a backquoted name", ACCESS, "SELECT `it's` FROM t WHERE a=';';SELECT 1",
         {"SELECT `it's` FROM t WHERE a=';'", "SELECT 1"}},
        {"E literal", PG, "SELECT E'\\';';SELECT 1", {"SELECT E'\\';'", "SELECT 1"}},
        {"E literal continued", PG, "SELECT E'a'\n'\\';';SELECT 1", {"SELECT E'a'\n'\\';'", "SELECT 1"}},
        {"nested block comment", PG, "SELECT 1 /* /* */ ; ' */;SELECT 2", {"SELECT 1 /* /* */ ; ' */", "SELECT 2"}},
        {"parentheses on PostgreSQL", PG, "CREATE RULE r AS ON INSERT TO a DO (DELETE FROM b; DELETE FROM c);SELECT 1",
         {"CREATE RULE r AS ON INSERT TO a DO (DELETE FROM b; DELETE FROM c)", "SELECT 1"}},
        {"parentheses elsewhere", MS, "SELECT (1;2)", {"SELECT (1", "2)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<SqlStatement> statements;
        QString error;
        ASSERT_TRUE(CutSqlStatements(c.sql, c.dialect, statements, error)) << error.toStdString();
        EXPECT_EQ(Texts(c.sql, statements), c.statements);
    }
}

TEST(SqlStatements, RefusesATextWhoseStatementsCannotBeToldApart)
{
    QList<SqlStatement> statements;
    QString error;
    EXPECT_FALSE(CutSqlStatements(u"UPDATE a SET x='1;\nUPDATE b SET y=2;", ACCESS, statements, error));
    EXPECT_EQ(SqlTexts::UnterminatedLiteral.arg(16), error);
}

} // namespace
