#include "shell/CommandRunner.h"

#include "shell/ShellTemplateReader.h"
#include "shell/ShellTexts.h"

#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace {

// Letters, digits and characters beyond ASCII that no shell gives a
// meaning: not spaces, controls, unpaired surrogates or private marks.
bool IsWordCharacter(char32_t c)
{
    if (c < 128)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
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

// The closing words of every here-document the command could hold, also
// inside text that another shell reads, with every quote and backslash
// taken out: where the reader cannot see a here-document, a value must not
// be able to make a line that ends one.
QStringList HereDocumentWords(const QString& command)
{
    QStringList words;
    for (qsizetype at = command.indexOf(QStringLiteral("<<")); at >= 0;
         at = command.indexOf(QStringLiteral("<<"), at + 2)) {
        qsizetype i = at + 2;
        if (i < command.size() && command[i] == u'<') {
            at = i; // a here-string: <<< is not one
            continue;
        }
        while (i < command.size() && (command[i] == u'-' || command[i] == u' ' || command[i] == u'\t'))
            ++i;
        QString word;
        QChar quote;
        for (; i < command.size(); ++i) {
            const QChar c = command[i];
            if (quote.isNull() && (c == u' ' || c == u'\t' || c == u'\n' || QStringView(u";&|()<>").contains(c)))
                break;
            if (c == u'\'' || c == u'"')
                quote = quote.isNull() ? c : (quote == c ? QChar() : quote);
            else if (c != u'\\')
                word += c;
        }
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

// Text put in as it stands right here would be read with what is before it:
// a $name or ${name that it lengthens, or the word of a here-document.
bool JoinsTextBefore(const QString& filled)
{
    static const QRegularExpression before(QStringLiteral("(\\$\\{?[A-Za-z0-9_]*|<<-?[ \\t]*)\\z"));
    return before.match(filled).hasMatch();
}

// The value whose token stands at i of the command, or -1.
qsizetype TokenAt(const QString& command, qsizetype i, const QList<ShellValue>& values)
{
    for (qsizetype v = 0; v < values.size(); ++v) {
        const QString& token = values[v].token;
        if (!token.isEmpty() && QStringView(command).sliced(i).startsWith(token))
            return v;
    }
    return -1;
}

// What goes in for one token, or why nothing can.
struct Insertion
{
    QString text;  // what the shell gets
    QString shown; // what its user sees
    ShellRefusal refusal = ShellRefusal::None;
    QString closingLine;
};

Insertion Inserted(const QString& text, const QString& shown)
{
    return Insertion{text, shown, ShellRefusal::None, QString()};
}

Insertion Refused(ShellRefusal refusal, const QString& closingLine = QString())
{
    return Insertion{QString(), QString(), refusal, closingLine};
}

// The filling of one command line, in passes over the template: tokens in
// a pipeline that feeds a shell are known only once the whole line is read,
// so another pass fills them as text read again, until no more are found.
class CShellValueFiller
{
public:
    CShellValueFiller(const QString& command, const QList<ShellValue>& values)
        : m_command(command)
        , m_values(values)
        , m_hereWords(HereDocumentWords(command))
    {
    }

    ShellFill Fill()
    {
        for (qsizetype v = 0; v < m_values.size(); ++v) {
            if (m_values[v].value.contains(QChar(0))) {
                ShellFill refused;
                refused.value = v;
                refused.refusal = ShellRefusal::Unpassable;
                return refused;
            }
        }
        QSet<int> readAgain;
        for (;;) {
            const ShellFill fill = Pass(readAgain);
            const QSet<int> before = readAgain;
            for (qsizetype k = 0; k < m_tokenPipelines.size(); ++k) {
                for (int pipeline : m_tokenPipelines[k]) {
                    if (m_fed.contains(pipeline))
                        readAgain.insert(int(k));
                }
            }
            if (readAgain == before)
                return fill;
        }
    }

private:
    ShellFill Pass(const QSet<int>& readAgain)
    {
        CShellTemplateReader reader;
        ShellFill fill;
        QString filled;
        QString shown;
        m_tokenPipelines.clear();
        qsizetype plain = 0; // the start of the template text not read yet
        for (qsizetype i = 0; i < m_command.size();) {
            const qsizetype matched = TokenAt(m_command, i, m_values);
            if (matched < 0) {
                ++i;
                continue;
            }
            const QStringView before = QStringView(m_command).sliced(plain, i - plain);
            reader.Read(before);
            filled += before;
            shown += before;
            i += m_values[matched].token.size();
            plain = i;
            ShellTokenPlace place = reader.TokenPlace();
            if (readAgain.contains(int(m_tokenPipelines.size())) && place.place != ShellPlace::NoValue
                && place.place != ShellPlace::Arithmetic)
                place.place = ShellPlace::ReadAgain;
            m_tokenPipelines.append(reader.Pipelines());
            const qsizetype lineEnd = m_command.indexOf(u'\n', i);
            const qsizetype lineAfterLength = (lineEnd < 0 ? m_command.size() : lineEnd) - i;
            const QStringView lineAfter = QStringView(m_command).sliced(i, lineAfterLength);
            const Insertion insertion = Insert(place, m_values[matched], filled, lineAfter);
            if (insertion.refusal != ShellRefusal::None && fill.refusal == ShellRefusal::None) {
                fill.value = matched;
                fill.refusal = insertion.refusal;
                fill.closingLine = insertion.closingLine;
            }
            // After a refusal the line is still read to its end, for the
            // pipelines it holds; a plain word keeps its words apart.
            const QString text = insertion.refusal == ShellRefusal::None ? insertion.text : QStringLiteral("0");
            reader.Read(text);
            filled += text;
            shown += insertion.shown;
        }
        const QStringView rest = QStringView(m_command).sliced(plain);
        reader.Read(rest);
        reader.Finish();
        m_fed = reader.FedPipelines();
        if (fill.refusal != ShellRefusal::None)
            return fill;
        fill.command = filled + rest.toString();
        fill.shown = shown + rest.toString();
        for (const ShellValue& value : m_values)
            fill.environment.append({value.variable, value.value});
        return fill;
    }

    Insertion Insert(const ShellTokenPlace& place, const ShellValue& value, const QString& filled,
                     QStringView lineAfter) const
    {
        const QString reference = QStringLiteral("${%1}").arg(value.variable);
        switch (place.place) {
        case ShellPlace::Word:
        case ShellPlace::Comment:
            return Inserted(u'"' + reference + u'"', value.value);
        case ShellPlace::DoubleQuoted:
            return Inserted(reference, value.value);
        case ShellPlace::SingleQuoted:
            return Inserted(QStringLiteral("'\"%1\"'").arg(reference), value.value);
        case ShellPlace::Arithmetic: {
            const QString number = ArithmeticNumber(value.value);
            if (number.isEmpty())
                return Refused(ShellRefusal::NotANumber);
            if (place.written == ShellPlace::LiteralHereDocument) {
                ShellTokenPlace text = place;
                text.place = ShellPlace::LiteralHereDocument;
                return Insert(text, ShellValue{value.token, value.variable, number}, filled, lineAfter);
            }
            return Inserted(place.written == ShellPlace::Word ? u'"' + number + u'"' : number, number);
        }
        case ShellPlace::LiteralHereDocument:
            return InsertInHereDocument(place, value.value, lineAfter);
        case ShellPlace::ReadAgain:
        case ShellPlace::Unsure:
            return InsertInert(place, value.value, filled);
        case ShellPlace::NoValue:
            break;
        }
        return Refused(ShellRefusal::NoPlace);
    }

    // The text of a quoted here-document takes the value as it stands, as
    // long as the lines it makes, from the start of its line to the end of
    // the template's, neither end the here-document nor get changed.
    static Insertion InsertInHereDocument(const ShellTokenPlace& place, const QString& text, QStringView lineAfter)
    {
        const QString lines = place.lineBefore + text + lineAfter.toString();
        const qsizetype textStart = place.lineBefore.size();
        const qsizetype textEnd = textStart + text.size();
        qsizetype start = 0;
        for (QStringView line : QStringView(lines).split(u'\n')) {
            qsizetype tabs = 0;
            while (place.dropTabs && tabs < line.size() && line[tabs] == u'\t')
                ++tabs;
            const QStringView rest = line.sliced(tabs);
            if (rest == place.delimiter)
                return Refused(ShellRefusal::ClosingLine, place.delimiter);
            if (tabs > 0 && start + tabs > textStart && start < textEnd)
                return Refused(ShellRefusal::Altered);
            qsizetype same = 0;
            while (same < rest.size() && same < place.delimiter.size() && rest[same] == place.delimiter[same])
                ++same;
            const qsizetype cut = start + tabs + same;
            if (same > 0 && same < rest.size() && rest[same].unicode() >= 128 && cut >= textStart && cut < textEnd)
                return Refused(ShellRefusal::Altered);
            start += line.size() + 1;
        }
        return Inserted(text, text);
    }

    Insertion InsertInert(const ShellTokenPlace& place, const QString& text, const QString& filled) const
    {
        if (!IsInertShellText(text))
            return Refused(place.place == ShellPlace::ReadAgain ? ShellRefusal::ReadAgain : ShellRefusal::Unsure);
        if (place.afterName || JoinsTextBefore(filled))
            return Refused(ShellRefusal::NoPlace);
        for (const QString& word : m_hereWords) {
            if (word.contains(text))
                return Refused(ShellRefusal::ClosingLine, word);
        }
        // dash cuts a character beyond ASCII that follows the start of a
        // closing word at the start of a line.
        for (qsizetype j = 0; j < text.size(); ++j) {
            const QChar previous = j > 0 ? text[j - 1] : (filled.isEmpty() ? QChar() : filled.back());
            if (text[j].unicode() < 128 || previous.isNull())
                continue;
            for (const QString& word : m_hereWords) {
                if (word.contains(previous))
                    return Refused(ShellRefusal::Altered);
            }
        }
        return Inserted(text, text);
    }

    const QString& m_command;
    const QList<ShellValue>& m_values;
    const QStringList m_hereWords;
    QList<QList<int>> m_tokenPipelines;
    QSet<int> m_fed;
};

} // namespace

bool IsInertShellText(const QString& text)
{
    if (ShellTexts::ReservedWords.contains(text) || ShellTexts::OtherReservedWords.contains(text))
        return false;
    bool afterWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A lone surrogate stays one, of a category that is not a word's.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (IsWordCharacter(c))
            afterWord = true;
        else if (afterWord && c < 128 && QStringView(u".:@%+/-").contains(QChar(char16_t(c))))
            afterWord = false;
        else
            return false;
    }
    return afterWord;
}

ShellFill FillShellValues(const QString& command, const QList<ShellValue>& values)
{
    return CShellValueFiller(command, values).Fill();
}
