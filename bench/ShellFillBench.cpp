// The command filling of a template with a token every 20 words, at 1,000,
// 10,000 and 100,000 characters; timed in rounds with a plain filling that
// does the same work in one pass written plainly: it reads the line's quotes,
// escapes, comments and words, keeps each word's text, and puts each token's
// variable reference in, quoted for where it stands.
#include "PairedRounds.h"
#include "shell/CommandRunner.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

const QStringList Words = {QStringLiteral("ls"),       QStringLiteral("-la"),  QStringLiteral("'报表 2024'"),
                           QStringLiteral("\"$HOME\""), QStringLiteral("a.txt"), QStringLiteral("&&"),
                           QStringLiteral("printf"),   QStringLiteral("'%s\\n'"), QStringLiteral("\"x y\""),
                           QStringLiteral(";")};

// A command line of about `length` characters, a token every 20 words.
QString Template(qsizetype length)
{
    QString command;
    for (int word = 0; command.size() < length; ++word) {
        if (word % 20 == 19)
            command += QStringLiteral("\"{{p1}}\" ");
        else
            command += Words[word % Words.size()] + u' ';
    }
    return command;
}

const QList<ShellValue> Values = {{QStringLiteral("{{p1}}"), QStringLiteral("tembra_p1"), QStringLiteral("O'Brien")}};

// One pass: quotes, escapes, comments and words read as a shell reads them,
// each token replaced by its reference for the quotes it stands in.
[[gnu::noinline]] QString PlainFill(const QString& command, QStringList& words)
{
    const QString token = Values[0].token;
    const QString reference = QStringLiteral("${%1}").arg(Values[0].variable);
    const QString unquoted = u'"' + reference + u'"';
    const QString singleQuoted = QStringLiteral("'\"") + reference + QStringLiteral("\"'");
    QString filled;
    filled.reserve(command.size() * 2);
    QString word;
    QChar quote;
    bool comment = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (QStringView(command).sliced(i).startsWith(token)) {
            filled += quote.isNull() ? unquoted : (quote == u'"' ? reference : singleQuoted);
            i += token.size() - 1;
            continue;
        }
        filled += c;
        if (comment) {
            comment = c != u'\n';
        } else if (quote.isNull() && (c == u' ' || c == u'\t' || c == u'\n' || c == u';' || c == u'&')) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else if (quote.isNull() && c == u'#' && word.isEmpty()) {
            comment = true;
        } else if (c == u'\\' && quote != u'\'' && i + 1 < command.size()) {
            word += command[++i];
            filled += command[i];
        } else if ((c == u'\'' || c == u'"') && (quote.isNull() || quote == c)) {
            quote = quote.isNull() ? c : QChar();
        } else {
            word += c;
        }
    }
    return filled;
}

// Both fillings must give the same line; then they are timed in rounds
// (PairedRounds.h). The tables of programs are made at the first fill.
void BM_FillShellValues(benchmark::State& state)
{
    const QString command = Template(state.range(0));
    QStringList words;
    const ShellFill first = FillShellValues(command, Values);
    if (first.refusal != ShellRefusal::None || first.command != PlainFill(command, words)) {
        state.SkipWithError("the value was refused, or the two fillings differ");
        return;
    }
    RunPairedRounds(
        state,
        [&] {
            const ShellFill fill = FillShellValues(command, Values);
            benchmark::DoNotOptimize(fill.command.data());
        },
        [&] {
            QStringList plainWords;
            const QString filled = PlainFill(command, plainWords);
            benchmark::DoNotOptimize(filled.data());
            benchmark::DoNotOptimize(plainWords.data());
        });
}

} // namespace

BENCHMARK(BM_FillShellValues)->ArgName("chars")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
