// Command filling and the shell reader along each dimension of a command
// line: its length, where a token stands, how many tokens and values, one
// value's length, a here-document's length, nesting depth.
#include "PlainShellWalker.h"
#include "PlainTokens.h"
#include "Sweep.h"
#include "SweepTexts.h"

#include "shell/CommandRunner.h"
#include "shell/ShellTemplateReader.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Text handed to AddSweep with each FillShellValues entry below, describing what the plain run
// does.
const QString FillReference = QStringLiteral(
    "a plain walk of its own (CPlainShellWalker) over the template, once, each token looked up in a hash and put "
    "in as the reference to its variable quoted for its place, the line shown to the user beside it; it does not "
    "look into text a shell reads again or into other programs' code");
const QString ReaderReference = QStringLiteral(
    "a plain walk of its own (CPlainShellWalker): one pass a character at a time with a stack of command lists, "
    "quotes, ${...}, $((...)), substitutions, comments and here-documents, each list keeping only its word and "
    "what its command is; it does not read again the text a shell reads again");

using Place = CPlainShellWalker::Place;

// A value a plain writer lets a shell read again: letters and digits, at
// most one of . : @ % + / - between two of them.
bool Inert(const QString& value)
{
    // Anchored at both ends: a.b-c and 值1 match, while a..b, -a, a- and the empty string do not.
    static const QRegularExpression inert(QStringLiteral("\\A[\\p{L}\\p{N}]+([.:@%+/-][\\p{L}\\p{N}]+)*\\z"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return inert.match(value).hasMatch();
}

// A decimal number for the shell's arithmetic, negative ones in parentheses.
bool ArithmeticNumber(const QString& value, QString& number)
{
    // Only an optional minus and ASCII digits pass; toLongLong leaves ok false on overflow, so
    // 99999999999999999999 is refused. The number is rewritten from n: 007 gives 7, and -5 gives
    // (-5).
    static const QRegularExpression decimal(QStringLiteral("\\A-?[0-9]+\\z"));
    bool ok = false;
    const qlonglong n = decimal.match(value).hasMatch() ? value.toLongLong(&ok) : 0;
    number = n < 0 ? QStringLiteral("(%1)").arg(n) : QString::number(n);
    return ok;
}

// A quoted here-document takes the value as it stands unless one of the
// lines it makes with the text around it is the closing word.
bool FitsHereDocument(const QString& lineBefore, const QString& value, QStringView lineAfter, const QString& closing)
{
    // With lineBefore "a ", value "x\nEND", an empty lineAfter and closing END, the second line is
    // END and the value is refused.
    QString lines = lineBefore + value;
    lines += lineAfter;
    for (QStringView line : QStringView(lines).split(u'\n')) {
        if (line == closing)
            return false;
    }
    return true;
}

// The value's text where it stands (what the shell gets) and as shown;
// false where it cannot go.
bool Insertion(const CPlainShellWalker::TokenPlace& place, const ShellValue& value, QStringView lineAfter,
               QString& text, QString& shown)
{
    // shown keeps the raw value; only the arithmetic case below replaces it with the rewritten
    // number.
    const QString reference = QStringLiteral("${") + value.variable + u'}';
    shown = value.value;
    // Where an argument begins, a value that begins with "-" is an option.
    if (place.argumentStart && value.value.startsWith(u'-')
        && (place.place == Place::Word || place.place == Place::DoubleQuoted || place.place == Place::SingleQuoted))
        return false;
    switch (place.place) {
    case Place::Word:
    case Place::Comment:
        // Word and Comment both get the reference in double quotes, so the shell takes the value
        // as one word without splitting or globbing it.
        text = u'"' + reference + u'"';
        return true;
    case Place::DoubleQuoted:
        text = reference;
        return true;
    case Place::SingleQuoted:
        // The single quote is closed, the reference put in double quotes and the quote reopened:
        // '%s {{v}}' becomes '%s '"${tembra_v}"''.
        text = QStringLiteral("'\"") + reference + QStringLiteral("\"'");
        return true;
    case Place::Arithmetic:
        if (!ArithmeticNumber(value.value, shown))
            return false;
        // The number itself goes in, not a reference: bare when unquotedArithmetic is set, else in
        // double quotes.
        text = place.unquotedArithmetic ? shown : u'"' + shown + u'"';
        return true;
    case Place::QuotedHereDocument:
        // The value goes in as it stands, since a shell expands nothing in a quoted here-document;
        // only its lines are checked against the closing word.
        text = value.value;
        return FitsHereDocument(place.lineBefore, value.value, lineAfter, place.closingWord);
    case Place::ReadAgain:
        // Text the shell reads again gets the raw value, allowed only when Inert.
        text = value.value;
        return Inert(value.value);
    // None falls through to the refusal.
    case Place::None:
        break;
    }
    return false;
}

// What FillShellValues does, plainly: the filled command and the shown
// one; its figure is the filled command's length, -1 on a refusal.
qsizetype PlainFillShell(const QString& command, const QHash<QString, ShellValue>& values)
{
    // A NUL character in any value refuses the whole fill before walking.
    for (const ShellValue& value : values) {
        if (value.value.contains(QChar(0)))
            return -1;
    }
    // The walker only moves forward: ForEachToken hands over tokens in text order, and each WalkTo
    // starts where the previous StepOverToken left off.
    CPlainShellWalker walker(command);
    QString filled;
    QString shown;
    filled.reserve(command.size());
    shown.reserve(command.size());
    qsizetype plain = 0;
    const bool put = ForEachToken(command, 0, values, [&](qsizetype open, qsizetype end, const ShellValue& value) {
        walker.WalkTo(open);
        const QStringView before = QStringView(command).sliced(plain, open - plain);
        filled += before;
        shown += before;
        const CPlainShellWalker::TokenPlace place = walker.Here();
        QStringView lineAfter;
        if (place.place == Place::QuotedHereDocument) {
            // lineAfter comes from the template, so a later token on the same line is seen
            // unfilled.
            const qsizetype lineEnd = command.indexOf(u'\n', end);
            lineAfter = QStringView(command).sliced(end, (lineEnd < 0 ? command.size() : lineEnd) - end);
        }
        QString text;
        QString shownText;
        if (!Insertion(place, value, lineAfter, text, shownText))
            return false;
        filled += text;
        shown += shownText;
        // Only a quoted here-document passes the value on, for the walker to read as lines; other
        // places pass an empty text.
        walker.StepOverToken(end, place.place == Place::QuotedHereDocument ? value.value : QString());
        plain = end;
        return true;
    });
    if (!put)
        return -1;
    const QStringView rest = QStringView(command).sliced(plain);
    filled += rest;
    shown += rest;
    return filled.size();
}

// The figure of a place, the same for the program's reader and the walk:
// its number in a list of the places both tell, 0 for any other.
template <typename Kind, size_t Count>
qsizetype Figure(Kind place, const std::array<Kind, Count>& places)
{
    // Example: Arithmetic stands fourth in both lists and gives 4; a place in neither, such as
    // Place::None, gives 0.
    const auto found = std::find(places.begin(), places.end(), place);
    return found == places.end() ? 0 : qsizetype(found - places.begin()) + 1;
}

// Paired with WalkPlaces entry for entry; both must keep the same order for the figures to
// compare.
constexpr std::array ReaderPlaces{ShellPlace::Word,       ShellPlace::DoubleQuoted,        ShellPlace::SingleQuoted,
                                  ShellPlace::Arithmetic, ShellPlace::LiteralHereDocument, ShellPlace::Comment,
                                  ShellPlace::ReadAgain};
constexpr std::array WalkPlaces{Place::Word,       Place::DoubleQuoted,       Place::SingleQuoted, Place::Arithmetic,
                                Place::QuotedHereDocument, Place::Comment, Place::ReadAgain};

SweepRuns FillRuns(const QString& command, const QList<ShellValue>& values)
{
    // The command and values are copied once into shared storage held by both lambdas, so every
    // run reads the same inputs without rebuilding them.
    const auto kept = std::make_shared<std::pair<QString, QList<ShellValue>>>(command, values);
    QHash<QString, ShellValue> byToken;
    for (const ShellValue& value : values)
        byToken.insert(value.token, value);
    const auto tokens = std::make_shared<QHash<QString, ShellValue>>(byToken);
    return {[kept] {
                // The program's run reports the filled length, or -1 on any refusal, matching
                // PlainFillShell's figure.
                const ShellFill fill = FillShellValues(kept->first, kept->second);
                return fill.refusal == ShellRefusal::None ? fill.command.size() : qsizetype(-1);
            },
            [kept, tokens] { return PlainFillShell(kept->first, *tokens); }};
}

// The place at the end of the text, as the program's reader and the plain
// one tell it.
SweepRuns ReaderRuns(const QString& text)
{
    const auto kept = std::make_shared<QString>(text);
    return {[kept] {
                CShellTemplateReader reader;
                reader.Read(*kept);
                return Figure(reader.TokenPlace().place, ReaderPlaces);
            },
            [kept] {
                CPlainShellWalker walker(*kept);
                walker.WalkTo(kept->size());
                return Figure(walker.Here().place, WalkPlaces);
            }};
}

// Twenty words of a command line: a pipeline with quotes, a substitution,
// a parameter with a default, arithmetic and a redirection.
QString Commands(int n)
{
    // %1 stands in three places and takes n each time; %s and %Y are no argument markers and stay
    // for printf and date. Each unit ends in "; " so units follow one another as separate
    // commands.
    return QStringLiteral("printf '%s 第%1行\\n' \"客户 $HOME\" $(date +%Y) ${NAME:-无名} $((%1 + 1)) | grep -v x "
                          ">> /tmp/out%1.txt; ")
        .arg(n);
}

// Text's value holds an apostrophe and Chinese characters and is no decimal, so arithmetic places
// refuse it; Number supplies the arithmetic token.
const ShellValue Text{QStringLiteral("{{v}}"), QStringLiteral("tembra_v"), QStringLiteral("张三's 值")};
const ShellValue Number{QStringLiteral("{{n}}"), QStringLiteral("tembra_n"), QStringLiteral("12")};

// The array exists so that each AddSweep call runs while the file's statics are initialized.
[[maybe_unused]] const bool fillEntries[] = {
    AddSweep({QStringLiteral("FillShellValues"), QStringLiteral("token_at_end"),
              QStringLiteral("one token at the end of a long command line"), QStringLiteral("characters"),
              {1000, 10000, 100000}, FillReference,
              [](qint64 size) { return FillRuns(TextOfLength(size, Commands) + QStringLiteral("echo {{v}}"), {Text}); }}),
    AddSweep({QStringLiteral("FillShellValues"), QStringLiteral("token_every_20_words"),
              QStringLiteral("one token every 20 words of one line: in words, quotes and arithmetic"),
              QStringLiteral("characters"), {10000, 100000, 1000000}, FillReference,
              [](qint64 size) {
                  // Each unit puts {{v}} in a single-quoted string, a double-quoted string and a
                  // bare word, and {{n}} in arithmetic, hence Number passed along with Text.
                  return FillRuns(TextOfLength(size,
                                               [](int n) {
                                                   return QStringLiteral("printf '%s {{v}}' \"客户 {{v}}\" $(date +%Y) "
                                                                         "{{v}} $((%1 + {{n}})) | grep -v x >> "
                                                                         "/tmp/out%1.txt; ")
                                                       .arg(n);
                                               }),
                                  {Text, Number});
              }}),
    AddSweep({QStringLiteral("FillShellValues"), QStringLiteral("distinct_values"),
              QStringLiteral("distinct values, each with its token, one every 20 words"), QStringLiteral("values"),
              {10, 100, 1000}, FillReference,
              [](qint64 size) {
                  QList<ShellValue> values;
                  // The lambda appends one value for each unit it writes, so the token list grows
                  // with the command and every token is distinct.
                  const QString command = Units(size, [&values](int n) {
                      values.append({QStringLiteral("{{v%1}}").arg(n), QStringLiteral("tembra_v%1").arg(n),
                                     QStringLiteral("张三's 值%1").arg(n)});
                      return Commands(n) + QStringLiteral("echo {{v%1}}; ").arg(n);
                  });
                  return FillRuns(command, values);
              }}),
    AddSweep({QStringLiteral("FillShellValues"), QStringLiteral("one_long_value"),
              QStringLiteral("one value (a memo) into a word"), QStringLiteral("characters"), {10000, 100000, 1000000},
              FillReference,
              [](qint64 size) {
                  // The long value lands in a bare word after printf's format, reusing Text's
                  // token and variable.
                  return FillRuns(QStringLiteral("printf '%s\\n' {{v}} | tee /tmp/memo.txt"),
                                  {{Text.token, Text.variable, MemoValue(size)}});
              }}),
    AddSweep({QStringLiteral("FillShellValues"), QStringLiteral("here_document"),
              QStringLiteral("a quoted here-document with a token on every line"), QStringLiteral("lines"),
              {100, 1000, 10000}, FillReference,
              [](qint64 size) {
                  // The document closes only at the END line after the last unit; Text's value has
                  // no newline, so no filled line can equal END.
                  return FillRuns(QStringLiteral("cat > /tmp/letter.txt <<'END'\n")
                                      + Units(size, [](int n) { return QStringLiteral("第%1行: {{v}} 收\n").arg(n); })
                                      + QStringLiteral("END\necho done"),
                                  {Text});
              }}),
    AddSweep({QStringLiteral("FillShellValues"), QStringLiteral("substitution_depth"),
              QStringLiteral("a token inside command substitutions nested in one another"), QStringLiteral("levels"),
              {100, 1000, 10000}, FillReference,
              [](qint64 size) {
                  // The token sits size levels deep, after size openings of echo "$(printf %s and
                  // before as many )" closers.
                  return FillRuns(Units(size, [](int) { return QStringLiteral("echo \"$(printf %s "); })
                                      + QStringLiteral("{{v}}") + Units(size, [](int) { return QStringLiteral(")\""); }),
                                  {Text});
              }}),
};

[[maybe_unused]] const bool readerEntries[] = {
    AddSweep({QStringLiteral("CShellTemplateReader"), QStringLiteral("length"),
              QStringLiteral("a long command line, read to its end"), QStringLiteral("characters"),
              {10000, 100000, 1000000}, ReaderReference,
              [](qint64 size) { return ReaderRuns(TextOfLength(size, Commands) + QStringLiteral("echo \"")); }}),
    AddSweep({QStringLiteral("CShellTemplateReader"), QStringLiteral("substitution_depth"),
              QStringLiteral("command substitutions nested in one another"), QStringLiteral("levels"),
              {100, 1000, 10000}, ReaderReference,
              [](qint64 size) {
                  // After the nesting, a lone apostrophe leaves the end inside an open single
                  // quote.
                  return ReaderRuns(Units(size, [](int) { return QStringLiteral("echo \"$(printf %s "); })
                                    + QStringLiteral("'"));
              }}),
    AddSweep({QStringLiteral("CShellTemplateReader"), QStringLiteral("here_document"),
              QStringLiteral("the lines of a here-document"), QStringLiteral("lines"), {1000, 10000, 100000},
              ReaderReference,
              [](qint64 size) {
                  // No END line follows, so the end of the text lies inside the here-document's
                  // text.
                  return ReaderRuns(QStringLiteral("cat > /tmp/letter.txt <<'END'\n")
                                    + Units(size, [](int n) { return QStringLiteral("第%1行: 客户 $HOME 收\n").arg(n); }));
              }}),
    AddSweep({QStringLiteral("CShellTemplateReader"), QStringLiteral("one_long_word"),
              QStringLiteral("one single-quoted word"), QStringLiteral("characters"), {10000, 100000, 1000000},
              ReaderReference,
              [](qint64 size) {
                  QString memo = MemoValue(size);
                  // Apostrophes in the memo would close the quote early, so they become double
                  // quotes, plain text inside '...'; the trailing "$HOME leaves the end inside a
                  // double quote.
                  memo.replace(u'\'', u'"');
                  return ReaderRuns(QStringLiteral("printf '%s\\n' '") + memo + QStringLiteral("' \"$HOME"));
              }}),
};

} // namespace
