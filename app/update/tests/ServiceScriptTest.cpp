/*
 * Tests how SplitServiceScript cuts a service script into statements for each SqlDialect. It
 * returns false with an error text when a literal or comment never ends. Otherwise it fills the
 * list with the statements to run.
 */
#include "ServiceScript.h"

#include <gtest/gtest.h>

namespace {

// A ";" splits only where the dialect reads code; what is left of a statement
// after its blanks and comments decides whether it runs at all.
TEST(ServiceScript, SplitsAtTheSemicolonsOfCode)
{
    // In the expected lists, each statement is trimmed and loses its ending ";", and a part with
    // nothing but blanks or comments is dropped. Under SqlServer the whole trimmed script stays
    // one entry, its last ";" included.
    const struct
    {
        const char* name;
        SqlDialect dialect;
        QString script;
        QStringList statements;
    } cases[] = {
        {"plain statements", SqlDialect::PostgreSql, "UPDATE a SET x=1;\r\nUPDATE b SET y=2;\r\n",
         {"UPDATE a SET x=1", "UPDATE b SET y=2"}},
        {"no final semicolon", SqlDialect::Access, "UPDATE a SET x=1;UPDATE b SET y=2",
         {"UPDATE a SET x=1", "UPDATE b SET y=2"}},
        {"literal and quoted name", SqlDialect::PostgreSql,
         "UPDATE \"a;b\" SET x='1;2', y=E'3\\';4';DELETE FROM c",
         {"UPDATE \"a;b\" SET x='1;2', y=E'3\\';4'", "DELETE FROM c"}},
        {"dollar-quoted body", SqlDialect::PostgreSql,
         "DO $body$ BEGIN UPDATE a SET x=1; UPDATE b SET y=2; END $body$;\nUPDATE c SET z=3;",
         {"DO $body$ BEGIN UPDATE a SET x=1; UPDATE b SET y=2; END $body$", "UPDATE c SET z=3"}},
        {"bracketed name", SqlDialect::Access, "UPDATE [a;b] SET x=1;UPDATE c SET y=2",
         {"UPDATE [a;b] SET x=1", "UPDATE c SET y=2"}},
        // A comment before a statement goes with it; one that stands alone runs nothing.
        {"comments", SqlDialect::Access,
         "-- first; then the second\nUPDATE a SET x=1;/* a; b */;\n-- the end;\n",
         {"-- first; then the second\nUPDATE a SET x=1"}},
        {"blanks and empty statements", SqlDialect::PostgreSql, " ;\r\n;;\t", {}},
        {"empty script", SqlDialect::Access, "", {}},

        // SQL Server: the whole script is one batch, so that T-SQL blocks and
        // variables reach the server as written.
        {"T-SQL block", SqlDialect::SqlServer,
         "IF NOT EXISTS (SELECT 1 FROM sys.columns WHERE name='x_0')\r\nBEGIN\r\n"
         "  ALTER TABLE c_app ADD x_0 int;\r\n  UPDATE c_app SET x_0=1;\r\nEND\r\n",
         {"IF NOT EXISTS (SELECT 1 FROM sys.columns WHERE name='x_0')\r\nBEGIN\r\n"
          "  ALTER TABLE c_app ADD x_0 int;\r\n  UPDATE c_app SET x_0=1;\r\nEND"}},
        {"T-SQL variable", SqlDialect::SqlServer, "DECLARE @v int; SET @v = 3; UPDATE c_app SET x_0=@v;",
         {"DECLARE @v int; SET @v = 3; UPDATE c_app SET x_0=@v;"}},
        {"blank T-SQL script", SqlDialect::SqlServer, " \r\n\t", {}},

        // PostgreSQL: a ";" inside a body of standard SQL or inside
        // parentheses does not end the statement.
        {"BEGIN ATOMIC body", SqlDialect::PostgreSql,
         "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT 2; END;\nSELECT f();",
         {"CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT 2; END", "SELECT f()"}},
        {"CASE inside the body", SqlDialect::PostgreSql,
         "CREATE OR REPLACE PROCEDURE p(x int) LANGUAGE sql begin atomic "
         "UPDATE a SET y=CASE WHEN x>0 THEN 1 ELSE 2 END; UPDATE b SET z=(CASE x WHEN 1 THEN 3 END); end;CALL p(1)",
         {"CREATE OR REPLACE PROCEDURE p(x int) LANGUAGE sql begin atomic "
          "UPDATE a SET y=CASE WHEN x>0 THEN 1 ELSE 2 END; UPDATE b SET z=(CASE x WHEN 1 THEN 3 END); end",
          "CALL p(1)"}},
        {"comment between BEGIN and ATOMIC", SqlDialect::PostgreSql,
         "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN -- a;\n/* b; */ ATOMIC SELECT 1; END;SELECT 2",
         {"CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN -- a;\n/* b; */ ATOMIC SELECT 1; END", "SELECT 2"}},
        {"BEGIN of a transaction", SqlDialect::PostgreSql, "BEGIN; UPDATE a SET x=1; END;",
         {"BEGIN", "UPDATE a SET x=1", "END"}},
        {"BEGIN as a name", SqlDialect::PostgreSql,
         "CREATE FUNCTION begin() RETURNS int LANGUAGE sql RETURN 1; SELECT begin(), 'atomic'; SELECT 2",
         {"CREATE FUNCTION begin() RETURNS int LANGUAGE sql RETURN 1", "SELECT begin(), 'atomic'", "SELECT 2"}},
        {"keywords inside longer words", SqlDialect::PostgreSql,
         "SELECT begin_0 atomic FROM a; SELECT end_0 FROM b",
         {"SELECT begin_0 atomic FROM a", "SELECT end_0 FROM b"}},
        {"rule actions in parentheses", SqlDialect::PostgreSql,
         "CREATE RULE r AS ON INSERT TO a DO ALSO (INSERT INTO b VALUES (1); INSERT INTO c VALUES (2));"
         "INSERT INTO a VALUES (3)",
         {"CREATE RULE r AS ON INSERT TO a DO ALSO (INSERT INTO b VALUES (1); INSERT INTO c VALUES (2))",
          "INSERT INTO a VALUES (3)"}},
        {"a closing parenthesis too many", SqlDialect::PostgreSql, "SELECT 1);SELECT (2)", {"SELECT 1)", "SELECT (2)"}},
        {"parentheses on SQLite", SqlDialect::Access, "SELECT (1;2)", {"SELECT (1", "2)"}},
        // SQLite: a trigger's body ends with the END after its last ";".
        {"trigger on SQLite", SqlDialect::Access,
         "CREATE TRIGGER t AFTER INSERT ON c_menu_dh BEGIN\r\n  INSERT INTO c_log VALUES(new.uid_0);\r\n"
         "  UPDATE c_app SET ver_1=ver_1||';';\r\nEND;\r\nUPDATE c_app SET ver_1='x';",
         {"CREATE TRIGGER t AFTER INSERT ON c_menu_dh BEGIN\r\n  INSERT INTO c_log VALUES(new.uid_0);\r\n"
          "  UPDATE c_app SET ver_1=ver_1||';';\r\nEND",
          "UPDATE c_app SET ver_1='x'"}},
    };
    // Each case runs separately, and SCOPED_TRACE names the case in any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with an entry, so the test proves the function replaces the list rather
        // than appending to it; empty results must come back as {}.
        QStringList statements{"left over"};
        QString error;
        // The error text is printed only if the split fails.
        EXPECT_TRUE(SplitServiceScript(c.script, c.dialect, statements, error)) << error.toStdString();
        EXPECT_EQ(statements, c.statements);
    }
}

// Where a literal never ends, the statements after it cannot be told apart.
TEST(ServiceScript, RefusesAScriptWithAnUnclosedLiteral)
{
    // Each script leaves something open: a quoted literal, a dollar-quoted body whose END; never
    // reaches a closing $$, and a block comment.
    for (const QString script : {"UPDATE a SET x='1;\nUPDATE b SET y=2;", "DO $$ BEGIN NULL; END;",
                                 "UPDATE a SET x=1; /* UPDATE b SET y=2;"}) {
        QStringList statements;
        QString error;
        EXPECT_FALSE(SplitServiceScript(script, SqlDialect::PostgreSql, statements, error))
            << script.toStdString();
        // A refusal must always come with a reason.
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
