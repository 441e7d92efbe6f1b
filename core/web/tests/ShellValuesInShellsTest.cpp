// Filled commands run through the real shells: dash (/bin/sh here) and
// bash, the shells a command line meets. Every place of a table of command
// shapes gets every value of a table of hostile ones; each run either gives
// the value byte for byte where the shape shows it, or the fill refused it
// for the reason that place has; and no run does anything of the value's.
#include "web/CommandRunner.h"

#include "TempFolder.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace {

// The filled commands of a shape, each run by one shell as the text of a
// command line of its own (eval reads it as sh -c does), in a subshell so
// that nothing one does reaches the next; a NUL byte ends each one's output.
// Both shells run side by side.
struct ShellRuns
{
    QString shell;
    QStringList commands;
    QStringList expected;
    std::unique_ptr<QProcess> process;
};

void Start(ShellRuns& runs, const QString& folder)
{
    runs.process = std::make_unique<QProcess>();
    runs.process->setWorkingDirectory(folder);
    runs.process->start(runs.shell, QStringList{"-c", "for c in \"$@\"; do (eval \"$c\"); printf '\\000'; done", "sh"}
                                        + runs.commands);
    runs.process->closeWriteChannel();
}

// The number a plain decimal value stands for in arithmetic, or nothing.
std::optional<qlonglong> DecimalOf(const QString& value)
{
    static const QRegularExpression decimal(QStringLiteral("\\A-?[0-9]{1,18}\\z"));
    if (!decimal.match(value).hasMatch())
        return std::nullopt;
    return value.toLongLong();
}

// A value holds a line equal to a quoted here-document's closing line,
// once the shape's text before and after it on its line is added.
bool EndsHereDocument(const QString& lineWithValue, const QString& closing, bool dropTabs)
{
    for (QString line : lineWithValue.split(u'\n')) {
        while (dropTabs && line.startsWith(u'\t'))
            line.remove(0, 1);
        if (line == closing)
            return true;
    }
    return false;
}

enum class Place {
    Text,       // any value goes in and comes out as it is
    Number,     // only a plain decimal number goes in
    Literal,    // a quoted here-document: no value that would end it
};

struct Shape
{
    QString form;
    bool bashOnly;
    Place place;
    // What the shape prints for a value (and its number, for Number).
    std::function<QString(const QString& value, qlonglong number)> prints;
    QString lineAround = QStringLiteral("%1"); // Literal: the value's line in the here-document
    QString closing = QStringLiteral("EOF");
    bool dropTabs = false;
};

// Texts for every place; arithmetic takes only the decimal ones among
// them and among the numbers below.
const QStringList hostile = {
    "", "plain", "a b *", "PATH=0", "a[$(echo INJECTED >&2)]", "x[1]=2", "$(echo INJECTED >&2)",
    "`echo INJECTED >&2`", "'; echo INJECTED >&2; '", "\"; echo INJECTED >&2; \"", "x)\"; echo INJECTED >&2; (\"",
    "x\ny", "line\n", "x\nEOF\necho INJECTED >&2\n", "EOF", "OF", "EOF\necho INJECTED >&2", "\tEOF\necho INJECTED >&2",
    "back\\slash\\", "it's \"q\"", "# no comment", "${HOME} $((1+1))", "中文 '引号'", "12",
};
const QStringList numbers = {
    "1+1", "0x10", "010", "007", "-5", "0", "-0", " 5", "5 ", "+5", "1.5", "--5", "99999999999999999999", "x\n12",
};

std::vector<Shape> Shapes()
{
    const auto text = [](const QString& before, const QString& after) {
        return [=](const QString& value, qlonglong) { return before + value + after; };
    };
    const auto number = [](std::function<QString(qlonglong)> of) {
        return [=](const QString&, qlonglong n) { return of(n); };
    };
    // The result of an expression of the number, then "|".
    const auto result = [](std::function<qlonglong(qlonglong)> of) {
        return [=](const QString&, qlonglong n) { return QString("%1|").arg(of(n)); };
    };
    return {
        // Quoting contexts and substitutions.
        {"printf '%s|' {{v}}", false, Place::Text, text("", "|")},
        {"printf '%s|' 'x{{v}}y'", false, Place::Text, text("x", "y|")},
        {"printf '%s|' \"x{{v}}y\"", false, Place::Text, text("x", "y|")},
        {"printf '%s|' x{{v}}'y'\"z\"", false, Place::Text, text("x", "yz|")},
        {"printf '%s|' \"$(printf '%s.' {{v}})\"", false, Place::Text, text("", ".|")},
        {"printf '%s|' \"$(printf '%s.' \"$(printf '%s.' '{{v}}')\")\"", false, Place::Text, text("", "..|")},
        {"printf '%s|' \"`printf '%s.' {{v}}`\"", false, Place::Text, text("", ".|")},
        {"printf '%s|' \"${tembra_unset:-x{{v}}y}\" ${tembra_unset:-{{v}}}", false, Place::Text,
         [](const QString& v, qlonglong) { return "x" + v + "y|" + v + "|"; }},
        {"x={{v}}; printf '%s|' \"$x\"", false, Place::Text, text("", "|")},
        {"case {{v}} in *) printf '%s|' {{v}};; esac", false, Place::Text, text("", "|")},
        {"printf '%s|' a#b \"#\" {{v}}", false, Place::Text, text("a#b|#|", "|")},
        {"x=abcdef; printf '%s|' ${#x} \"$(( 1 + 2 ))\" {{v}}", false, Place::Text, text("6|3|", "|")},
        {"x=abcdef; printf '%s|' \"${x:1:2}\" {{v}}", true, Place::Text, text("bc|", "|")},
        {"let n=1+2; printf '%s|' \"$n\" {{v}}", true, Place::Text, text("3|", "|")},
        {"a=({{v}}); printf '%s|' \"${a[0]}\" \"${#a[@]}\"", true, Place::Text, text("", "|1|")},
        {"cat <<<{{v}}", true, Place::Text, text("", "\n")},
        {"for f in {{v}}; do printf '%s|' \"$f\"; done", false, Place::Text, text("", "|")},
        // Comments: their quotes open nothing.
        {"printf '%s|' x # it's \"odd\nprintf '%s|' {{v}}", false, Place::Text, text("x|", "|")},
        {"printf '%s|' x # 5\" disk\nprintf '%s|' {{v}} # {{v}} '", false, Place::Text, text("x|", "|")},
        {"printf '%s|' \"$(printf '%s.' {{v}} # a \"quote\n)\"", false, Place::Text, text("", ".|")},
        {"printf '%s|' \"`printf '%s.' {{v}} # it's`\"", false, Place::Text, text("", ".|")},
        // Here-documents: unquoted ones expand the value, quoted ones take it as it stands.
        {"cat <<EOF\nname=\"{{v}}\".\nEOF", false, Place::Text, text("name=\"", "\".\n")},
        {"cat <<-EOF\n\tname={{v}}.\n\tEOF", false, Place::Text, text("name=", ".\n")},
        {"printf '%s|' \"$(cat <<EOF\n{{v}}.\nEOF\n)\"", false, Place::Text, text("", ".|")},
        {"cat <<EOF; printf '%s|' {{v}}\n'{{v}}'\nEOF", false, Place::Text,
         [](const QString& v, qlonglong) { return "'" + v + "'\n" + v + "|"; }},
        {"cat <<'EOF'\n{{v}}\nEOF", false, Place::Literal, text("", "\n")},
        {"cat <<\"EOF\"\n$HOME {{v}}.\nEOF", false, Place::Literal, text("$HOME ", ".\n"), "$HOME %1."},
        // dash 0.5 drops a byte above 0x7f that follows the start of a
        // closing word at the start of a line.
        {"cat <<\\EOF\nE{{v}}\nEOF", true, Place::Literal, text("E", "\n"), "E%1"},
        {"cat <<-'EOF'\n\t{{v}}\n\tEOF", false, Place::Literal, text("", "\n"), "\t%1", "EOF", true},
        {"cat <<A; cat <<'B'\n{{v}}.\nA\n{{v}}\nB", false, Place::Literal,
         [](const QString& v, qlonglong) { return v + ".\n" + v + "\n"; }, "%1", "B"},
        // Arithmetic.
        {"printf '%s|' $(( {{v}} ))", false, Place::Number, result([](qlonglong n) { return n; })},
        {"printf '%s|' $((3-{{v}}))", false, Place::Number, result([](qlonglong n) { return 3 - n; })},
        // An external program after it finds its way: no value has set PATH.
        {"x=$(( {{v}} + 1 )); env printf '%s|' \"$x\"", false, Place::Number,
         result([](qlonglong n) { return n + 1; })},
        {"printf '%s|' $(( \"{{v}}\" * 2 ))", true, Place::Number,
         result([](qlonglong n) { return 2 * n; })},
        {"printf '%s|' \"$(( $(printf '%s' {{v}}) + 1 ))\"", false, Place::Number,
         result([](qlonglong n) { return n + 1; })},
        {"printf '%s|' \"$(( {{v}} ))\" {{v}}", false, Place::Number,
         [](const QString& v, qlonglong n) { return QString("%1|%2|").arg(n).arg(v); }},
        {"cat <<EOF\n$(( {{v}} + 1 ))\nEOF", false, Place::Number,
         number([](qlonglong n) { return QString("%1\n").arg(n + 1); })},
        {"(( x = {{v}} )); printf '%s|' \"$x\"", true, Place::Number,
         result([](qlonglong n) { return n; })},
        {"let x={{v}}; printf '%s|' \"$x\"", true, Place::Number, result([](qlonglong n) { return n; })},
        {"let \"x = 1 - {{v}}\"; printf '%s|' \"$x\"", true, Place::Number,
         result([](qlonglong n) { return 1 - n; })},
        {"printf '%s|' $[ {{v}} + 1 ]", true, Place::Number, result([](qlonglong n) { return n + 1; })},
        {"for (( i = {{v}}; i < {{v}} + 2; i++ )); do printf '%s|' \"$i\"; done", true, Place::Number,
         number([](qlonglong n) { return QString("%1|%2|").arg(n).arg(n + 1); })},
        {"[[ {{v}} -eq 12 ]] && printf 'twelve|' || printf 'other|'", true, Place::Number,
         number([](qlonglong n) { return QString(n == 12 ? "twelve|" : "other|"); })},
        {"a=(x y z); printf '%s|' \"${a[{{v}}]}\" 2>/dev/null", true, Place::Number, number([](qlonglong n) {
             const QString letters = "xyz";
             const qlonglong at = n < 0 ? 3 + n : n;
             return (at >= 0 && at < 3 ? QString(letters[at]) : QString()) + "|";
         })},
        // A subscript before the first element fails the line.
        {"b[{{v}}]=z 2>/dev/null; printf '%s|' \"${!b[@]}\"", true, Place::Number,
         number([](qlonglong n) { return n >= 0 ? QString::number(n) + "|" : QString(); })},
        {"x=abcdef; printf '%s|' \"${x:{{v}}:2}\"", true, Place::Number, number([](qlonglong n) {
             const qlonglong at = n < 0 ? 6 + n : n;
             return (at >= 0 && at < 6 ? QString("abcdef").mid(at, 2) : QString()) + "|";
         })},
    };
}

TEST(ShellValuesInShellsTest, EveryValueStaysTextOrIsRefused)
{
    TempFolder folder;
    // A file for a pattern to find, were a value read as one.
    QFile(folder.path() + "file1").open(QIODevice::WriteOnly);
    const std::vector<Shape> shapes = Shapes();
    std::vector<std::array<ShellRuns, 2>> runsOfShapes;
    for (const Shape& shape : shapes) {
        std::array<ShellRuns, 2> runs{ShellRuns{"/bin/sh", {}, {}, nullptr}, ShellRuns{"/bin/bash", {}, {}, nullptr}};
        for (const QString& value : shape.place == Place::Number ? hostile + numbers : hostile) {
            SCOPED_TRACE(("shape: " + shape.form + "\nvalue: " + value).toStdString());
            const ShellFill fill = FillShellValues(shape.form, {{"{{v}}", value}});
            const std::optional<qlonglong> number = DecimalOf(value);
            if (shape.place == Place::Number && !number) {
                EXPECT_EQ(fill.refusal, ShellRefusal::NotANumber);
                EXPECT_EQ(fill.value, 0);
                EXPECT_TRUE(fill.command.isEmpty());
                continue;
            }
            if (shape.place == Place::Literal
                && EndsHereDocument(shape.lineAround.arg(value), shape.closing, shape.dropTabs)) {
                EXPECT_EQ(fill.refusal, ShellRefusal::ClosingLine);
                EXPECT_EQ(fill.closingLine, shape.closing);
                continue;
            }
            ASSERT_EQ(fill.refusal, ShellRefusal::None);
            for (ShellRuns& run : runs) {
                run.commands << fill.command;
                run.expected << shape.prints(value, number.value_or(0));
            }
        }
        for (ShellRuns& run : runs) {
            if (!(shape.bashOnly && run.shell == "/bin/sh"))
                Start(run, folder.path());
        }
        runsOfShapes.push_back(std::move(runs));
    }
    for (size_t s = 0; s < shapes.size(); ++s) {
        SCOPED_TRACE(("shape: " + shapes[s].form).toStdString());
        for (ShellRuns& run : runsOfShapes[s]) {
            if (!run.process)
                continue;
            SCOPED_TRACE(run.shell.toStdString());
            ASSERT_TRUE(run.process->waitForFinished(120000));
            const QList<QByteArray> outputs = run.process->readAllStandardOutput().split('\0');
            ASSERT_EQ(outputs.size(), run.commands.size() + 1);
            for (qsizetype i = 0; i < run.commands.size(); ++i)
                EXPECT_EQ(QString::fromUtf8(outputs[i]), run.expected[i]) << run.commands[i].toStdString();
            const QByteArray errors = run.process->readAllStandardError();
            EXPECT_FALSE(errors.contains("INJECTED")) << errors.toStdString();
        }
    }
}

// The refusal names the value that could not go in, the first met.
TEST(ShellValuesInShellsTest, RefusalNamesTheValue)
{
    const QList<QPair<QString, QString>> values{{"{{a}}", "text"}, {"{{b}}", "3"}, {"{{c}}", "x\nEND"}};
    const struct {
        QString form;
        qsizetype value;
        ShellRefusal refusal;
    } cases[] = {
        {"echo {{a}} $(( {{b}} + {{a}} ))", 0, ShellRefusal::NotANumber},
        {"echo {{a}} $(( {{b}} )) {{c}}", -1, ShellRefusal::None},
        {"let x={{b}} {{c}}", 2, ShellRefusal::NotANumber},
        {"let x={{b}} # {{c}}", -1, ShellRefusal::None},
        {"cat <<'END'\n{{a}} {{b}}\n{{c}}\nEND", 2, ShellRefusal::ClosingLine},
        {"cat <<'END'\n{{c}}.\nEND", -1, ShellRefusal::None},
        {"cat <<END\n{{c}}\nEND", -1, ShellRefusal::None},
    };
    for (const auto& c : cases) {
        const ShellFill fill = FillShellValues(c.form, values);
        EXPECT_EQ(fill.value, c.value) << c.form.toStdString();
        EXPECT_EQ(fill.refusal, c.refusal) << c.form.toStdString();
        EXPECT_EQ(fill.command.isEmpty(), c.refusal != ShellRefusal::None) << c.form.toStdString();
    }
}

} // namespace
