#include "web/CommandRunner.h"

#include "web/ShellTemplateReader.h"

#include <QRegularExpression>

#include <limits>

namespace {

// The reference to a value's variable, for where its token stands: the
// shell expands it to the value and reads nothing of the value itself.
QString VariableReference(ShellPart part, const QString& name)
{
    switch (part) {
    case ShellPart::SingleQuoted:
        return QStringLiteral("'\"${%1}\"'").arg(name);
    case ShellPart::DoubleQuoted:
    case ShellPart::HereDocument:
    case ShellPart::Arithmetic:
    case ShellPart::Bracketed:
        return QStringLiteral("${%1}").arg(name);
    default:
        return QStringLiteral("\"${%1}\"").arg(name);
    }
}

// A plain decimal number written so that the shell's arithmetic reads the
// same number: without leading zeros (which make it octal), a negative one
// in parentheses (so that a minus before it does not make "--"). Empty for
// any other value and for numbers outside the shell's 64 bits.
QString ArithmeticNumber(const QString& value)
{
    static const QRegularExpression decimal(QStringLiteral("\\A-?[0-9]+\\z"));
    bool ok = false;
    const qlonglong number = decimal.match(value).hasMatch() ? value.toLongLong(&ok, 10) : 0;
    if (!ok || number == std::numeric_limits<qlonglong>::min())
        return {};
    return number < 0 ? QStringLiteral("(%1)").arg(number) : QString::number(number);
}

// The quoted here-document being read would end at a line that the text
// makes: the line it goes into, from its start in what is filled so far to
// its end in the template, is cut at the text's line breaks. A later value
// on the same line is checked with this one already in.
bool EndsHereDocument(QStringView lineBefore, const QString& text, QStringView lineAfter,
                      const CShellTemplateReader& reader)
{
    const QString lines = lineBefore.toString() + text + lineAfter.toString();
    for (QStringView line : QStringView(lines).split(u'\n')) {
        if (reader.DropsLeadingTabs()) {
            while (line.startsWith(u'\t'))
                line = line.sliced(1);
        }
        if (line == reader.Delimiter())
            return true;
    }
    return false;
}

// The value whose token stands at i of the command, or -1.
qsizetype TokenAt(const QString& command, qsizetype i, const QList<QPair<QString, QString>>& values)
{
    for (qsizetype v = 0; v < values.size(); ++v) {
        const QString& token = values[v].first;
        if (!token.isEmpty() && QStringView(command).sliced(i).startsWith(token))
            return v;
    }
    return -1;
}

} // namespace

ShellFill FillShellValues(const QString& command, const QList<QPair<QString, QString>>& values)
{
    // The variables of each value, made when its token is first met: one
    // for the value as text, one for it as a number in arithmetic.
    QList<QString> textNames(values.size());
    QList<QString> numberNames(values.size());
    QString assignments;
    QString filled;
    CShellTemplateReader reader;
    for (qsizetype i = 0; i < command.size();) {
        const qsizetype matched = TokenAt(command, i, values);
        if (matched < 0) {
            const qsizetype length = reader.Read(command, i);
            filled += QStringView(command).sliced(i, length);
            i += length;
            continue;
        }
        i += values[matched].first.size();
        QString text = values[matched].second;
        QString* name = &textNames[matched];
        QString namePrefix = QStringLiteral("tembra_value_");
        if (reader.InArithmetic()) {
            text = ArithmeticNumber(text);
            if (text.isEmpty())
                return {QString(), matched, ShellRefusal::NotANumber, QString()};
            name = &numberNames[matched];
            namePrefix = QStringLiteral("tembra_number_");
        }
        if (reader.Part() == ShellPart::LiteralHereDocument) {
            const qsizetype lineEnd = command.indexOf(u'\n', i);
            const QStringView lineAfter = QStringView(command).sliced(i, (lineEnd < 0 ? command.size() : lineEnd) - i);
            if (EndsHereDocument(QStringView(filled).sliced(filled.lastIndexOf(u'\n') + 1), text, lineAfter, reader))
                return {QString(), matched, ShellRefusal::ClosingLine, reader.Delimiter()};
            filled += text;
            continue;
        }
        if (name->isEmpty()) {
            *name = namePrefix + QString::number(matched + 1);
            assignments += *name + QStringLiteral("='") + QString(text).replace(u'\'', QStringLiteral("'\\''"))
                + QStringLiteral("'\n");
        }
        filled += VariableReference(reader.Part(), *name);
    }
    ShellFill fill;
    fill.command = assignments + filled;
    return fill;
}

QString ShowShellValues(const QString& command, const QList<QPair<QString, QString>>& values)
{
    QString shown;
    for (qsizetype i = 0; i < command.size();) {
        const qsizetype matched = TokenAt(command, i, values);
        if (matched >= 0) {
            shown += values[matched].second;
            i += values[matched].first.size();
        } else {
            shown += command[i++];
        }
    }
    return shown;
}
