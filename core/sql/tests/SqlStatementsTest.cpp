#include "sql/SqlStatements.h"
#include "sql/SqlTexts.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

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
        // SQLite's trigger: its body's statements end with the END after them.
        {"trigger", ACCESS,
         "CREATE TRIGGER t AFTER INSERT ON ord_line BEGIN INSERT INTO log VALUES(1); "
         "UPDATE stock SET qty=qty-1; END;UPDATE stock SET qty=9",
         {"CREATE TRIGGER t AFTER INSERT ON ord_line BEGIN INSERT INTO log VALUES(1); UPDATE stock SET qty=qty-1; END",
          "UPDATE stock SET qty=9"}},
        {"temporary trigger with CASE ... END inside", ACCESS,
         "create temporary trigger t before update on a begin\n  select case when new.x<0 then raise(abort,'no') end;"
         "\nend ;\nselect 1",
         {"create temporary trigger t before update on a begin\n  select case when new.x<0 then raise(abort,'no') end;"
          "\nend ",
          "\nselect 1"}},
        {"comments and a literal between the body's end and END", ACCESS,
         "EXPLAIN CREATE TEMP TRIGGER t DELETE ON a BEGIN DELETE FROM b; -- x;\n/* ; */ END;SELECT 'end;'",
         {"EXPLAIN CREATE TEMP TRIGGER t DELETE ON a BEGIN DELETE FROM b; -- x;\n/* ; */ END", "SELECT 'end;'"}},
        {"CREATE elsewhere, words that hold END", ACCESS,
         "CREATE TEMP TABLE t(a);SELECT 1 trigger;CREATE VIEW v AS SELECT end_0, \"end\";x",
         {"CREATE TEMP TABLE t(a)", "SELECT 1 trigger", "CREATE VIEW v AS SELECT end_0, \"end\"", "x"}},
        {"no trigger on PostgreSQL", PG, "CREATE TRIGGER t BEGIN SELECT 1; END;", {"CREATE TRIGGER t BEGIN SELECT 1", " END", "[]"}},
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

// SQLite's own word on where its statements end: a ";" ends one where
// sqlite3_complete() finds the text up to it whole and the text before it
// not. A ";" in front starts the oracle at a statement's start, as the cut
// starts, not in the state of a text of blanks only.
QList<qsizetype> SqliteEnds(const QString& script)
{
    QList<qsizetype> ends;
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script[i] != u';')
            continue;
        const QByteArray before = (u';' + script.left(i)).toUtf8();
        if (sqlite3_complete((before + ';').constData()) && !sqlite3_complete(before.constData()))
            ends.append(i);
    }
    return ends;
}

// The ends of the cut's statements that hold code, but for the rest after
// the last ";".
QList<qsizetype> CutEnds(const QString& script, const QList<SqlStatement>& statements)
{
    QList<qsizetype> ends;
    for (const SqlStatement& statement : statements) {
        if (statement.holdsCode && statement.end < script.size())
            ends.append(statement.end);
    }
    return ends;
}

// Kind 2 scripts made of the tokens where a statement's end is decided
// (the trigger's words in either case, ";", words that hold them, quoted
// ";" and END, comments, whole trigger heads and body ends) in random
// order, every literal, name and comment closed.
class CSqliteScriptMaker
{
public:
    QString Make()
    {
        static const QStringList fragments = {
            "CREATE", "create", "TEMP", "Temporary", "TRIGGER", "trigger", "END", "end", "EXPLAIN", "BEGIN",
            "CASE", "SELECT", "UPDATE t SET a=1", "x", "end_0", "1end", "$end", "结束", "(", ")", "=", "-",
            "/", "*", ",", ";", ";", ";", ";", "'a;b'", "'it''s;'", "''", "\"end\"", "\"a;\"", "[end;]",
            "`;`", "-- c;'\n", "/* ; end */", "CREATE TRIGGER t AFTER INSERT ON a BEGIN",
            "CREATE TEMP TRIGGER t DELETE ON a FOR EACH ROW BEGIN", "EXPLAIN QUERY PLAN CREATE TRIGGER t BEGIN",
            "; END;", ";END", "END;", "INSERT INTO b VALUES(1);",
        };
        static const QStringList blanks = {"", " ", "\n", "\t", "\r\n"};
        QString script;
        const int count = Below(40) + 1;
        for (int n = 0; n < count; ++n) {
            const QString& next = fragments[Below(int(fragments.size()))];
            QString blank = blanks[Below(int(blanks.size()))];
            // Two tokens must not make a comment mark where they meet.
            const bool marks = (script.endsWith(u'-') && next.startsWith(u'-'))
                || (script.endsWith(u'/') && next.startsWith(u'*'));
            if (blank.isEmpty() && marks)
                blank = " ";
            script += blank + next;
        }
        return script;
    }

private:
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    std::mt19937 m_random{20260212};
};

// The cut made as a long text is read gives the statements of its pieces
// listed first and cut after (literals, names, comments, dollar-quoted
// bodies and statements of many thousand characters, a trigger), and a text
// that never closes its last literal is refused with the lexer's reason.
TEST(SqlStatements, ALongTextIsCutAsAWholeOne)
{
    std::mt19937 random(20260213);
    const auto below = [&random](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
    const QStringList common = {"SELECT a, 'x;y' FROM t;\n", "-- note; it's\n", "/* a; b */ UPDATE t SET a=1;",
                                "INSERT INTO t VALUES(1, \"q;\");", ";", "\r\n"};
    const QStringList postgres = {"SELECT E'\\';';", "DO $b$ BEGIN NULL; END $b$;", "SELECT (1; 2);",
                                  "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; END;",
                                  "SELECT 'a'\n'b;';"};
    const QStringList sqlite = {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET b=1; END;",
                                "SELECT [x;y], `z;`;"};
    for (const SqlDialect dialect : {MS, ACCESS, PG}) {
        SCOPED_TRACE(int(dialect));
        QStringList fragments = common;
        fragments += dialect == PG ? postgres : dialect == ACCESS ? sqlite : QStringList{"SELECT [x;y];"};
        QString script;
        while (script.size() < 400000) {
            script += fragments[below(int(fragments.size()))];
            // Now and then a piece of many thousand characters.
            if (below(400) == 0) {
                const QString body(70000 + below(70000), u';');
                script += below(2) ? "SELECT '" + body + "';" : "/*" + body + "*/";
            }
        }
        QList<SqlPiece> pieces;
        QString error;
        ASSERT_TRUE(LexSql(script, dialect, pieces, error)) << error.toStdString();
        QList<SqlStatement> statements;
        ASSERT_TRUE(CutSqlStatements(script, dialect, statements, error)) << error.toStdString();
        EXPECT_EQ(statements, CutLexedSql(script, dialect, pieces));

        QString whole;
        EXPECT_FALSE(LexSql(script + "SELECT 'never closed;", dialect, pieces, whole));
        EXPECT_FALSE(CutSqlStatements(script + "SELECT 'never closed;", dialect, statements, error));
        EXPECT_EQ(error, whole);
    }
}

// The reader hands the cut a word in parts where a piece may start inside
// it ("1$end" on PostgreSQL: a number, "$", a name; "a$end" or "x-end" on
// the others: runs of code up to each "$" or "-"): the cut takes such a word
// whole, as from the pieces listed, and a keyword only where one begins.
// Short generated scripts, in each dialect, the two cuts side by side.
TEST(SqlStatements, AWordHandedOverInPartsIsOneWord)
{
    static const QStringList fragments = {
        "1", "0x", "1.", "e5", "$", "$1", "1$end", "1$CASE", "end", "END", "case", "atomic", "BEGIN ATOMIC",
        "CREATE TRIGGER t BEGIN", "temp", "explain", "x", "_", "a1", "结束", "(", ")", ";", ";", "-", "/", "*",
        "&", "U", "E", "'s'", "'\\'", "\"n\"", "$$;$$", "$t$;$t$", "-- c\n", "/* c */", "\n", "UESCAPE", "'!'",
        "[a]", "`b`"};
    std::mt19937 random(20260214);
    const auto below = [&random](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
    int keywordsHeld = 0; // scripts whose cuts differ from one with every "$" a blank
    for (const SqlDialect dialect : {MS, ACCESS, PG}) {
        for (int n = 0; n < 4000; ++n) {
            QString script;
            for (int count = below(30) + 1; count > 0; --count)
                script += (below(2) ? "" : " ") + fragments[below(int(fragments.size()))];
            QList<SqlPiece> pieces;
            QString lexError;
            QList<SqlStatement> statements;
            QString error;
            const bool lexed = LexSql(script, dialect, pieces, lexError);
            ASSERT_EQ(CutSqlStatements(script, dialect, statements, error), lexed) << script.toStdString();
            if (!lexed) {
                EXPECT_EQ(error, lexError);
                continue;
            }
            ASSERT_EQ(statements, CutLexedSql(script, dialect, pieces))
                << int(dialect) << ": " << script.toStdString();
            QString apart = script;
            apart.replace(u'$', u' ');
            QList<SqlStatement> apartStatements;
            if (dialect != MS && CutSqlStatements(apart, dialect, apartStatements, error)
                && CutEnds(apart, apartStatements) != CutEnds(script, statements))
                ++keywordsHeld;
        }
    }
    // The scripts reach words whose parts would decide the cut if read
    // apart, not only words that decide nothing.
    EXPECT_GT(keywordsHeld, 100);
}

// The cut of kind 2 scripts against sqlite3_complete(), on generated
// scripts: each ";" that ends a statement for SQLite ends one for the cut,
// and no other.
TEST(SqlStatements, CutsKind2ScriptsWhereSqliteEndsTheirStatements)
{
    CSqliteScriptMaker maker;
    int triggers = 0;
    for (int n = 0; n < 3000; ++n) {
        const QString script = maker.Make();
        QList<SqlStatement> statements;
        QString error;
        ASSERT_TRUE(CutSqlStatements(script, ACCESS, statements, error)) << script.toStdString();
        const QList<qsizetype> expected = SqliteEnds(script);
        ASSERT_EQ(CutEnds(script, statements), expected) << script.toStdString();
        triggers += script.contains("TRIGGER t", Qt::CaseInsensitive) && script.contains("END;") ? 1 : 0;
    }
    // The scripts reach the trigger's states, not only plain statements.
    EXPECT_GT(triggers, 300);
}

} // namespace
