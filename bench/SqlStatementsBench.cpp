// The cut of PostgreSQL scripts into statements (CutSqlStatements: cut as
// the lexer reads the script), timed in rounds with a plain single-pass
// reader of the same rules that gives the same statements (PlainSqlCut).
//  - Scripts of 1, 10 and 50 MB of the statements an update script holds:
//    comments, inserts with literals and E'...' literals, names in quotes,
//    parentheses, dollar-quoted and BEGIN ATOMIC bodies.
//  - A script where an E'...' literal comes first and N comment lines and
//    N inserts follow (the lexer once looked back over the comments for
//    every later quote), at 5,000, 20,000 and 40,000 statements.
#include "PairedRounds.h"
#include "PlainSqlCut.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

// One block of five statements, numbered n.
QString Block(int n)
{
    return QStringLiteral(
               "-- 第%1条: 客户资料\n"
               "INSERT INTO c_menu_dh (uid_0, name_0, note_0) VALUES (%1, '菜单%1', E'it\\'s; %1');\n"
               "UPDATE \"c_app;x\" SET ver_1 = 'v;%1' WHERE uid_0 IN (1, 2, (SELECT max(uid_0) FROM c_app));\n"
               "/* 函数 /* 嵌套 */ %1 */ CREATE FUNCTION f_%1() RETURNS int LANGUAGE sql\n"
               "  BEGIN ATOMIC SELECT CASE WHEN %1 > 0 THEN 1 ELSE 0 END; END;\n"
               "DO $body$ BEGIN PERFORM %1; END $body$;\n")
        .arg(n);
}

QString ScriptOfMegabytes(int megabytes)
{
    const qsizetype characters = qsizetype(megabytes) * 1024 * 1024 / 2;
    QString script;
    script.reserve(characters + 1024);
    for (int n = 0; script.size() < characters; ++n)
        script += Block(n);
    return script;
}

QString ScriptAfterEscapeLiteral(int statements)
{
    QString script = QStringLiteral("SELECT E'x'\n");
    for (int n = 0; n < statements; ++n)
        script += QStringLiteral("-- 第%1条: 客户资料\n").arg(n);
    for (int n = 0; n < statements; ++n)
        script += QStringLiteral(";\nINSERT INTO c_menu_dh (uid_0, name_0) VALUES (%1, '菜单%1')").arg(n);
    return script;
}

// Both cuts must give the same statements; then they are timed in rounds
// (PairedRounds.h).
void CutBoth(benchmark::State& state, const QString& script)
{
    QList<SqlStatement> cut;
    QList<SqlStatement> plain;
    QString error;
    if (!CutSqlStatements(script, SqlDialect::PostgreSql, cut, error) || !PlainCutPostgreSql(script, plain)
        || cut != plain) {
        state.SkipWithError("the two cuts differ");
        return;
    }
    RunPairedRounds(
        state,
        [&] {
            QList<SqlStatement> statements;
            CutSqlStatements(script, SqlDialect::PostgreSql, statements, error);
            benchmark::DoNotOptimize(statements.data());
        },
        [&] {
            QList<SqlStatement> statements;
            PlainCutPostgreSql(script, statements);
            benchmark::DoNotOptimize(statements.data());
        });
}

void BM_CutScript(benchmark::State& state)
{
    CutBoth(state, ScriptOfMegabytes(int(state.range(0))));
}

void BM_CutAfterEscapeLiteral(benchmark::State& state)
{
    CutBoth(state, ScriptAfterEscapeLiteral(int(state.range(0))));
}

} // namespace

BENCHMARK(BM_CutScript)->ArgName("MB")->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutAfterEscapeLiteral)->ArgName("statements")->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
