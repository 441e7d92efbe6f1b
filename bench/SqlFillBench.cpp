// The SQL filling (PutSqlValue/PutSqlValues, then FillSqlValues) on
// PostgreSQL along each dimension of its input, at three sizes ten times
// apart (the long value a hundred), timed in rounds with the plain filler of
// the scaling sweep, which does the same work: it reads the template once,
// puts each value in escaped for where it stands (a number in plain SQL),
// reads the filled text again to check that it has the template's literals,
// names and comments, and reads it as the ODBC driver does for a "{", "}" or
// "?" the driver would take inside a literal.
//  - one token at the end, or at the start, of a long script of statements;
//  - a token in every statement;
//  - one long value (a memo) into a literal;
//  - a list of keys ({{selected_uids_now}}) into IN (...).
#include "PairedRounds.h"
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

const QStringList OneValue = {QStringLiteral("O'Brien")};

// The template filled by ours and by the plain filler, in rounds
// (PairedRounds.h); both must give the same text before anything is timed.
void FillBoth(benchmark::State& state, const QString& sql, const QStringList& values, bool list)
{
    QString oursFilled;
    QString error;
    const auto fillOurs = [&] {
        oursFilled = sql;
        const bool put =
            list ? PutSqlValues(oursFilled, Token, values) : PutSqlValue(oursFilled, Token, values.value(0));
        return put && FillSqlValues(oursFilled, SqlDialect::PostgreSql, error);
    };
    QString plainFilled;
    const auto fillPlain = [&] { return PlainFillSql(sql, SqlDialect::PostgreSql, {{Token, values}}, plainFilled); };
    if (!fillOurs() || !fillPlain() || oursFilled != plainFilled) {
        state.SkipWithError("the two fillings differ, or one was refused");
        return;
    }
    RunPairedRounds(
        state,
        [&] {
            fillOurs();
            benchmark::DoNotOptimize(oursFilled.data());
        },
        [&] {
            fillPlain();
            benchmark::DoNotOptimize(plainFilled.data());
        });
}

void BM_TokenAtTheEnd(benchmark::State& state) { FillBoth(state, Script(state.range(0), false, false), OneValue, false); }
void BM_TokenAtTheStart(benchmark::State& state) { FillBoth(state, Script(state.range(0), true, false), OneValue, false); }
void BM_TokenInEachStatement(benchmark::State& state) { FillBoth(state, Script(state.range(0), false, true), OneValue, false); }

const QString MemoTemplate = QStringLiteral("UPDATE t SET note_0 = '{{p1}}' WHERE uid_0 = 5");
void BM_LongValue(benchmark::State& state) { FillBoth(state, MemoTemplate, {Memo(state.range(0))}, false); }

const QString UidsTemplate = QStringLiteral("SELECT name_0 FROM t WHERE uid_0 IN ({{p1}}) ORDER BY uid_0");
void BM_SelectedUids(benchmark::State& state) { FillBoth(state, UidsTemplate, Uids(int(state.range(0))), true); }

} // namespace

#define TEMPLATE_SIZES ArgName("characters")->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_TokenAtTheEnd)->TEMPLATE_SIZES;
BENCHMARK(BM_TokenAtTheStart)->TEMPLATE_SIZES;
BENCHMARK(BM_TokenInEachStatement)->TEMPLATE_SIZES;
#define VALUE_SIZES ArgName("characters")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_LongValue)->VALUE_SIZES;
#define UID_COUNTS ArgName("uids")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_SelectedUids)->UID_COUNTS;
BENCHMARK_MAIN();
