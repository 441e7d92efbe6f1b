// The split of an update service script into statements, each after a "--"
// comment, with its lines ended by LF, CR LF or CR alone (PostgreSQL, which
// ends a comment at either), at 1,000, 10,000 and 100,000 statements; timed
// in rounds with the same split made by a plain single-pass reader of the same rules
// (PlainSqlCut), each statement then copied without its blanks.
#include "PairedRounds.h"
#include "PlainSqlCut.h"
#include "ServiceScript.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

const char16_t* const kLineEnds[] = {u"\n", u"\r\n", u"\r"};

QString Script(int statements, const char16_t* lineEnd)
{
    QString script;
    for (int n = 0; n < statements; ++n) {
        script += QStringLiteral("-- 第%1条: 客户资料").arg(n);
        script += QStringView(lineEnd);
        script += QStringLiteral("INSERT INTO c_menu_dh (uid_0, name_0) VALUES (%1, '菜单%1');").arg(n);
        script += QStringView(lineEnd);
    }
    return script;
}

// The plain reader's split: each statement with code, without its blanks.
bool PlainSplit(const QString& script, QStringList& split)
{
    QList<SqlStatement> cut;
    if (!PlainCutPostgreSql(script, cut))
        return false;
    for (const SqlStatement& statement : std::as_const(cut)) {
        if (statement.holdsCode)
            split.append(QStringView(script).sliced(statement.begin, statement.end - statement.begin).trimmed().toString());
    }
    return true;
}

// Both splits must give the same statements; then they are timed in rounds
// (PairedRounds.h).
void BM_SplitServiceScript(benchmark::State& state)
{
    const int statements = int(state.range(1));
    const QString script = Script(statements, kLineEnds[state.range(0)]);
    QStringList split;
    QStringList plain;
    QString error;
    if (!SplitServiceScript(script, SqlDialect::PostgreSql, split, error) || !PlainSplit(script, plain)
        || split.size() != statements || split != plain) {
        state.SkipWithError("the script was not split into its statements");
        return;
    }
    RunPairedRounds(
        state,
        [&] {
            QStringList made;
            SplitServiceScript(script, SqlDialect::PostgreSql, made, error);
            benchmark::DoNotOptimize(made.data());
        },
        [&] {
            QStringList made;
            PlainSplit(script, made);
            benchmark::DoNotOptimize(made.data());
        });
}

// Line ends: 0 LF, 1 CR LF, 2 CR.
void LineEndsAndSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"line_ends", "statements"});
    for (const int statements : {1000, 10000, 100000})
        for (int lineEnds = 0; lineEnds < 3; ++lineEnds)
            benchmark->Args({lineEnds, statements});
}

} // namespace

BENCHMARK(BM_SplitServiceScript)->Apply(LineEndsAndSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
