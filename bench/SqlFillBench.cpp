// The SQL filling (PutSqlValue/PutSqlValues, then FillSqlValues) on
// PostgreSQL along each dimension of its input, at three sizes ten times
// apart (the long value a hundred), beside a plain filler that does the same
// work: it reads the template once, puts each value in escaped for where it
// stands (a number in plain SQL), reads the filled text again to check that
// it has the template's literals, names and comments, and reads it as the
// ODBC driver does (twice: with and without backslash escapes) for a "{",
// "}" or "?" the driver would take inside a literal.
//  - one token at the end, or at the start, of a long script of statements;
//  - a token in every statement;
//  - one long value (a memo) into a literal;
//  - a list of keys ({{selected_uids_now}}) into IN (...).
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

// The plain filler: PostgreSQL's literals, dollar quotes, quoted names and
// comments read by one loop.
class CPlainFiller
{
public:
    enum class Kind : char { Code, Literal, Dollar, Name, Comment };

    // The template with the token put in: values joined in a literal
    // (apostrophes doubled), numbers in code; false when a value does not
    // fit or the result does not read as the template does.
    static bool Fill(const QString& sql, const QStringList& values, QString& out)
    {
        out.clear();
        out.reserve(sql.size() + values.size() * 8);
        QList<Kind> expected;
        Kind kind = Kind::Code;
        qsizetype i = 0;
        QString tag;
        int depth = 0;
        while (i < sql.size()) {
            if (kind == Kind::Code && QStringView(sql).sliced(i).startsWith(Token)) {
                QStringList numbers;
                for (const QString& value : values) {
                    if (SqlNumberText(value).isEmpty())
                        return false;
                    numbers.append(SqlNumberText(value));
                }
                out += numbers.join(u',');
                i += Token.size();
                continue;
            }
            if (kind == Kind::Literal && QStringView(sql).sliced(i).startsWith(Token)) {
                for (const QString& value : values) {
                    if (value.contains(u'\\'))
                        return false;
                    for (const QChar c : value) {
                        out += c;
                        if (c == u'\'')
                            out += c;
                    }
                }
                i += Token.size();
                continue;
            }
            const qsizetype next = Step(sql, i, kind, tag, depth, expected);
            out += QStringView(sql).sliced(i, next - i);
            i = next;
        }
        // Read again: the same pieces, then as the driver reads it.
        QList<Kind> found;
        kind = Kind::Code;
        depth = 0;
        for (i = 0; i < out.size();)
            i = Step(out, i, kind, tag, depth, found);
        return found == expected && DriverAgrees(out, false) && DriverAgrees(out, true);
    }

private:
    // One character (or mark) at i read in the state kind; a piece that
    // opens is noted in pieces.
    static qsizetype Step(const QString& sql, qsizetype i, Kind& kind, QString& tag, int& depth, QList<Kind>& pieces)
    {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        switch (kind) {
        case Kind::Code:
            if (c == u'\'') {
                kind = Kind::Literal;
            } else if (c == u'"') {
                kind = Kind::Name;
            } else if (c == u'-' && next == u'-') {
                kind = Kind::Comment;
                depth = 0;
            } else if (c == u'/' && next == u'*') {
                kind = Kind::Comment;
                depth = 1;
                pieces.append(kind);
                return i + 2;
            } else if (c == u'$') {
                const qsizetype close = sql.indexOf(u'$', i + 1);
                if (close < 0)
                    return i + 1;
                tag = sql.sliced(i, close + 1 - i);
                kind = Kind::Dollar;
                pieces.append(kind);
                return close + 1;
            } else {
                return i + 1;
            }
            pieces.append(kind);
            return i + 1;
        case Kind::Literal:
            if (c == u'\'' && next == u'\'')
                return i + 2;
            if (c == u'\'')
                kind = Kind::Code;
            return i + 1;
        case Kind::Name:
            if (c == u'"')
                kind = Kind::Code;
            return i + 1;
        case Kind::Dollar:
            if (c == u'$' && QStringView(sql).sliced(i).startsWith(tag)) {
                kind = Kind::Code;
                return i + tag.size();
            }
            return i + 1;
        case Kind::Comment:
            if (depth == 0 && c == u'\n')
                kind = Kind::Code;
            else if (depth > 0 && c == u'*' && next == u'/' && --depth == 0)
                kind = Kind::Code;
            return depth > 0 && c == u'*' ? i + 2 : i + 1;
        }
        return i + 1;
    }

    // No "{", "}" or "?" that the driver reads as code stands where the
    // server reads something else.
    static bool DriverAgrees(const QString& sql, bool escapes)
    {
        Kind server = Kind::Code;
        Kind driver = Kind::Code;
        QString serverTag;
        QString driverTag;
        int serverDepth = 0;
        int driverDepth = 0;
        QList<Kind> unused;
        qsizetype s = 0;
        for (qsizetype i = 0; i < sql.size();) {
            while (s <= i && s < sql.size())
                s = Step(sql, s, server, serverTag, serverDepth, unused);
            const QChar c = sql[i];
            if (driver == Kind::Code && server != Kind::Code && (c == u'{' || c == u'}' || c == u'?'))
                return false;
            if (driver == Kind::Literal && escapes && c == u'\\') {
                i += 2;
                continue;
            }
            i = Step(sql, i, driver, driverTag, driverDepth, unused);
        }
        return true;
    }
};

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
        Check(state, CPlainFiller::Fill(sql, values, filled));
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
