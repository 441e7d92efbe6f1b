// The cut of a PostgreSQL script into statements by the SQL lexer, where an
// E'...' literal comes first and N comment lines and N inserts follow (the
// lexer once looked back over the comments for every later quote), at 5,000,
// 20,000 and 40,000 statements; beside it the same script cut at every ";"
// with QString::split, which reads nothing else.
#include "sql/SqlStatements.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

QString Script(int statements)
{
    QString script = QStringLiteral("SELECT E'x'\n");
    for (int n = 0; n < statements; ++n)
        script += QStringLiteral("-- 第%1条: 客户资料\n").arg(n);
    for (int n = 0; n < statements; ++n)
        script += QStringLiteral(";\nINSERT INTO c_menu_dh (uid_0, name_0) VALUES (%1, '菜单%1')").arg(n);
    return script;
}

void BM_CutAfterEscapeLiteral(benchmark::State& state)
{
    const int statements = int(state.range(0));
    const QString script = Script(statements);
    for (auto _ : state) {
        QList<SqlStatement> cut;
        QString error;
        if (!CutSqlStatements(script, SqlDialect::PostgreSql, cut, error) || cut.size() != statements + 1) {
            state.SkipWithError("the script was not cut into its statements");
            return;
        }
        benchmark::DoNotOptimize(cut.data());
    }
    state.SetItemsProcessed(state.iterations() * statements);
}

void BM_PlainSplitAtSemicolons(benchmark::State& state)
{
    const QString script = Script(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(script.split(u';').data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_CutAfterEscapeLiteral)->ArgName("statements")->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSplitAtSemicolons)->ArgName("statements")->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
