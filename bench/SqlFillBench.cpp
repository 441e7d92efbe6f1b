// The SQL filling (PutSqlValue/PutSqlValues, then FillSqlValues) on
// PostgreSQL along each dimension of its input, at three sizes ten times
// apart (the long value a hundred), beside the plain filler of the scaling
// sweep, which does the same work: it reads the template once, puts each
// value in escaped for where it stands (a number in plain SQL), reads the
// filled text again to check that it has the template's literals, names and
// comments, and reads it as the ODBC driver does for a "{", "}" or "?" the
// driver would take inside a literal.
//  - one token at the end, or at the start, of a long script of statements;
//  - a token in every statement;
//  - one long value (a memo) into a literal;
//  - a list of keys ({{selected_uids_now}}) into IN (...).
#include "PlainSqlReferences.h"
#include "sql/SqlFill.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

const QString Token = QStringLiteral("{{p1}}");

// A script of about `length` characters: statements with a literal, a
// quoted name, a comment and a number each.
QString Script(qsizetype length, bool tokenFirst, bool tokenInEach)
{
    const QString statement = QStringLiteral("INSERT INTO \"t\" (a, b) VALUES ('客户 %1', 12) -- 备注\n;");
    const QString withToken = QStringLiteral("INSERT INTO \"t\" (a, b) VALUES ('{{p1}}', 12) -- 备注\n;");
    QString script;
    script.reserve(length + 100);
    if (tokenFirst)
        script += withToken;
    while (script.size() < length)
        script += tokenInEach ? withToken : statement;
    if (!tokenFirst && !tokenInEach)
        script += withToken;
    return script;
}

QString Memo(qsizetype length)
{
    const QString piece = QStringLiteral("O'Brien 的备注，第一行\n");
    QString memo;
    memo.reserve(length + piece.size());
    while (memo.size() < length)
        memo += piece;
    memo.truncate(length);
    return memo;
}

QStringList Uids(int count)
{
    QStringList uids;
    uids.reserve(count);
    for (int i = 0; i < count; ++i)
        uids.append(QString::number(100000 + i));
    return uids;
}

void Check(benchmark::State& state, bool filled)
{
    if (!filled)
        state.SkipWithError("the template was not filled");
}

void FillOurs(benchmark::State& state, const QString& sql, const QStringList& values, bool list)
{
    for (auto _ : state) {
        QString filled = sql;
        QString error;
        const bool put = list ? PutSqlValues(filled, Token, values) : PutSqlValue(filled, Token, values.value(0));
        Check(state, put && FillSqlValues(filled, SqlDialect::PostgreSql, error));
        benchmark::DoNotOptimize(filled.data());
    }
    state.SetBytesProcessed(state.iterations() * sql.size() * 2);
}

void FillPlain(benchmark::State& state, const QString& sql, const QStringList& values)
{
    for (auto _ : state) {
        QString filled;
        Check(state, PlainFillSql(sql, SqlDialect::PostgreSql, {{Token, values}}, filled));
        benchmark::DoNotOptimize(filled.data());
    }
    state.SetBytesProcessed(state.iterations() * sql.size() * 2);
}

const QStringList OneValue = {QStringLiteral("O'Brien")};

void BM_TokenAtTheEnd(benchmark::State& state) { FillOurs(state, Script(state.range(0), false, false), OneValue, false); }
void BM_PlainTokenAtTheEnd(benchmark::State& state) { FillPlain(state, Script(state.range(0), false, false), OneValue); }
void BM_TokenAtTheStart(benchmark::State& state) { FillOurs(state, Script(state.range(0), true, false), OneValue, false); }
void BM_PlainTokenAtTheStart(benchmark::State& state) { FillPlain(state, Script(state.range(0), true, false), OneValue); }
void BM_TokenInEachStatement(benchmark::State& state) { FillOurs(state, Script(state.range(0), false, true), OneValue, false); }
void BM_PlainTokenInEachStatement(benchmark::State& state) { FillPlain(state, Script(state.range(0), false, true), OneValue); }

const QString MemoTemplate = QStringLiteral("UPDATE t SET note_0 = '{{p1}}' WHERE uid_0 = 5");
void BM_LongValue(benchmark::State& state) { FillOurs(state, MemoTemplate, {Memo(state.range(0))}, false); }
void BM_PlainLongValue(benchmark::State& state) { FillPlain(state, MemoTemplate, {Memo(state.range(0))}); }

const QString UidsTemplate = QStringLiteral("SELECT name_0 FROM t WHERE uid_0 IN ({{p1}}) ORDER BY uid_0");
void BM_SelectedUids(benchmark::State& state) { FillOurs(state, UidsTemplate, Uids(int(state.range(0))), true); }
void BM_PlainSelectedUids(benchmark::State& state) { FillPlain(state, UidsTemplate, Uids(int(state.range(0)))); }

} // namespace

#define TEMPLATE_SIZES ArgName("characters")->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_TokenAtTheEnd)->TEMPLATE_SIZES;
BENCHMARK(BM_PlainTokenAtTheEnd)->TEMPLATE_SIZES;
BENCHMARK(BM_TokenAtTheStart)->TEMPLATE_SIZES;
BENCHMARK(BM_PlainTokenAtTheStart)->TEMPLATE_SIZES;
BENCHMARK(BM_TokenInEachStatement)->TEMPLATE_SIZES;
BENCHMARK(BM_PlainTokenInEachStatement)->TEMPLATE_SIZES;
#define VALUE_SIZES ArgName("characters")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_LongValue)->VALUE_SIZES;
BENCHMARK(BM_PlainLongValue)->VALUE_SIZES;
#define UID_COUNTS ArgName("uids")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_SelectedUids)->UID_COUNTS;
BENCHMARK(BM_PlainSelectedUids)->UID_COUNTS;
BENCHMARK_MAIN();
