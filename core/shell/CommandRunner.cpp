#include "shell/CommandRunner.h"

#include "shell/ShellTemplateReader.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// A plain decimal number written so that the shell's arithmetic reads the
// same number: without leading zeros (which make it octal), a negative one
// in parentheses (so that a minus before it does not make "--"). Empty for
// any other value and for numbers outside the shell's 64 bits.
QString ArithmeticNumber(const QString& value)
{
    // Digits after an optional minus, told without a regular expression,
    // which would check the whole of a long value's text first.
    const qsizetype first = value.startsWith(u'-') ? 1 : 0;
    const bool decimal = value.size() > first
        && std::all_of(value.begin() + first, value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const qlonglong number = decimal ? value.toLongLong(&ok, 10) : 0;
    if (!ok || number == std::numeric_limits<qlonglong>::min())
        return {};
    return number < 0 ? QStringLiteral("(%1)").arg(number) : QString::number(number);
}

// Finds the tokens of the values in a command in one pass over it: at each
// character only the tokens that begin with it are compared, each length
// once, through a hash of the tokens.
class CTokenFinder
{
public:
    explicit CTokenFinder(const QList<ShellValue>& values)
    {
        for (qsizetype v = 0; v < values.size(); ++v) {
            const QString& token = values[v].token;
            if (token.isEmpty())
                continue;
            // The first of equal tokens is the one that is filled.
            m_tokens.emplace(View(token), v);
            const char16_t first = token[0].unicode();
            m_firsts[first >> 6] |= std::uint64_t(1) << (first & 63);
            std::vector<qsizetype>& lengths = m_lengths[first];
            if (std::find(lengths.begin(), lengths.end(), token.size()) == lengths.end())
                lengths.push_back(token.size());
        }
    }

    // The first position from i on whose character begins a token, or the
    // text's end: most characters begin none, which a bit tells without a
    // lookup.
    qsizetype NextCandidate(QStringView text, qsizetype i) const
    {
        const char16_t* characters = text.utf16();
        while (i < text.size() && ((m_firsts[characters[i] >> 6] >> (characters[i] & 63)) & 1) == 0)
            ++i;
        return i;
    }

    // The value whose token stands at i of the text, the first of the list
    // where tokens of several lengths do, or -1.
    qsizetype At(QStringView text, qsizetype i) const
    {
        const auto lengths = m_lengths.find(text[i].unicode());
        if (lengths == m_lengths.end())
            return -1;
        qsizetype found = -1;
        for (const qsizetype length : lengths->second) {
            if (i + length > text.size())
                continue;
            const auto token = m_tokens.find(View(text.sliced(i, length)));
            if (token != m_tokens.end() && (found < 0 || token->second < found))
                found = token->second;
        }
        return found;
    }

private:
    static std::u16string_view View(QStringView text) { return {text.utf16(), size_t(text.size())}; }

    std::unordered_map<std::u16string_view, qsizetype> m_tokens;
    std::unordered_map<char16_t, std::vector<qsizetype>> m_lengths;
    std::array<std::uint64_t, 1024> m_firsts{}; // a bit for each first character of a token
};

// A value that a program reads as an option where it begins an argument: it
// begins with "-"; where the program reads numbers as operands there (expr),
// a number (-3, -12.5) is none. (Most programs read -3 as an option: tail -3
// prints three lines.)
bool IsOption(const QString& value, bool numbersAreOperands)
{
    static const QRegularExpression number(QStringLiteral("\\A-[0-9]+(\\.[0-9]+)?\\z"));
    return value.startsWith(u'-') && !(numbersAreOperands && number.match(value).hasMatch());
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
        , m_tokens(values)
    {
        m_texts.reserve(values.size());
        for (const ShellValue& value : values)
            m_texts.push_back({{}, {}, {}, ArithmeticNumber(value.value)});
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
        QSet<int> inCode;
        ShellFunctionKnowledge functions;
        for (;;) {
            const ShellFill fill = Pass(readAgain, inCode, functions);
            const QSet<int> before = readAgain;
            const QSet<int> codeBefore = inCode;
            qsizetype first = 0;
            for (size_t k = 0; k < m_tokenPipelineEnds.size(); ++k) {
                for (qsizetype p = first; p < m_tokenPipelineEnds[k]; ++p) {
                    if (m_fed.contains(m_tokenPipelines[p]))
                        readAgain.insert(int(k));
                    if (m_codeFed.contains(m_tokenPipelines[p]))
                        inCode.insert(int(k));
                }
                first = m_tokenPipelineEnds[k];
            }
            // A function called in a pipeline that feeds a shell prints
            // text that shell reads.
            ShellFunctionKnowledge learnt = m_functions;
            for (const ShellCommandCall& call : m_calls) {
                for (int pipeline : call.pipelines) {
                    if (m_fed.contains(pipeline))
                        learnt.fed.insert(call.name);
                }
            }
            // A closing word met after a value that went into text not
            // followed exactly: that value is judged again.
            const bool lateWords = m_inexact && m_newClosingWords;
            if (readAgain == before && inCode == codeBefore && learnt == functions && !lateWords)
                return fill;
            functions = learnt;
        }
    }

private:
    // readAgain, inCode: the tokens (by their order in the line) that stand
    // in a pipeline that feeds a shell, or a program's code.
    ShellFill Pass(const QSet<int>& readAgain, const QSet<int>& inCode, const ShellFunctionKnowledge& functions)
    {
        m_inexact = false;
        CShellTemplateReader reader(functions);
        ShellFill fill;
        QString filled;
        QString shown;
        filled.reserve(m_command.size());
        shown.reserve(m_command.size());
        m_tokenPipelineEnds.clear();
        m_tokenPipelines.clear();
        qsizetype plain = 0; // the start of the template text not read yet
        for (qsizetype i = 0; i < m_command.size();) {
            i = m_tokens.NextCandidate(m_command, i);
            if (i == m_command.size())
                break;
            const qsizetype matched = m_tokens.At(m_command, i);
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
            // What a pipeline prints into a shell is not followed exactly.
            if (readAgain.contains(int(m_tokenPipelineEnds.size())) && place.place != ShellPlace::NoValue
                && place.place != ShellPlace::Arithmetic) {
                place.place = ShellPlace::ReadAgain;
                place.exact = false;
                place.hereDocument.reset();
            }
            // What a pipeline prints into a program's code is that code.
            if (inCode.contains(int(m_tokenPipelineEnds.size())) && !place.code)
                place.code = ShellCodePlace{};
            reader.AppendPipelines(m_tokenPipelines);
            m_tokenPipelineEnds.push_back(m_tokenPipelines.size());
            const Insertion insertion = Insert(place, matched, filled, i, reader.ClosingWords());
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
        m_codeFed = reader.CodeFedPipelines();
        m_functions = reader.Functions();
        m_calls = reader.Calls();
        m_newClosingWords = false;
        for (const QString& word : reader.ClosingWords()) {
            if (!m_closingWords.contains(word)) {
                m_closingWords.append(word);
                m_newClosingWords = true;
            }
        }
        if (fill.refusal != ShellRefusal::None)
            return fill;
        filled += rest;
        shown += rest;
        fill.command = std::move(filled);
        fill.shown = std::move(shown);
        for (const ShellValue& value : m_values)
            fill.environment.append({value.variable, value.value});
        return fill;
    }

    Insertion Insert(const ShellTokenPlace& place, qsizetype v, const QString& filled, qsizetype after,
                     const QStringList& closingWords)
    {
        const ShellValue& value = m_values[v];
        ValueTexts& texts = m_texts[size_t(v)];
        if (place.option && IsOption(value.value, place.numbersAreOperands)
            && (place.place == ShellPlace::Word || place.place == ShellPlace::DoubleQuoted
                || place.place == ShellPlace::SingleQuoted))
            return Refused(ShellRefusal::Option);
        if (place.code && place.place != ShellPlace::NoValue && !CodeTakes(*place.code, value.value))
            return Refused(ShellRefusal::ProgramCode);
        switch (place.place) {
        case ShellPlace::Word:
        case ShellPlace::Comment:
            return Inserted(Reference(texts.word, u"\"", value.variable, u"\""), value.value);
        case ShellPlace::DoubleQuoted:
            return Inserted(Reference(texts.reference, u"", value.variable, u""), value.value);
        case ShellPlace::SingleQuoted:
            return Inserted(Reference(texts.singleQuoted, u"'\"", value.variable, u"\"'"), value.value);
        case ShellPlace::Arithmetic: {
            const QString& number = texts.number;
            if (number.isEmpty())
                return Refused(ShellRefusal::NotANumber);
            // In the text of a quoted here-document the number goes in as
            // any other text there.
            if (place.written == ShellPlace::LiteralHereDocument)
                return InsertInHereDocument(*place.hereDocument, number, QStringView(m_command).sliced(after));
            return Inserted(place.written == ShellPlace::Word ? u'"' + number + u'"' : number, number);
        }
        case ShellPlace::LiteralHereDocument:
            return InsertInHereDocument(*place.hereDocument, value.value, QStringView(m_command).sliced(after));
        case ShellPlace::ReadAgain:
        case ShellPlace::Unsure:
            return InsertInert(place, value.value, filled, after, closingWords);
        case ShellPlace::NoValue:
            break;
        }
        return Refused(ShellRefusal::NoPlace);
    }

    // The text of a quoted here-document takes the value as it stands, as
    // long as dash's reading of the here-document stays as it is: no line it
    // makes with the template's text after it ends the here-document, and
    // none of its characters is dropped or cut.
    static Insertion InsertInHereDocument(const CShellHereDocumentLines& lines, const QString& text,
                                          QStringView after)
    {
        switch (lines.Takes(text, after)) {
        case CShellHereDocumentLines::Fit::Fits:
            break;
        case CShellHereDocumentLines::Fit::Closes:
            return Refused(ShellRefusal::ClosingLine, lines.Closing());
        case CShellHereDocumentLines::Fit::Altered:
            return Refused(ShellRefusal::Altered);
        }
        return Inserted(text, text);
    }

    // Text read again, or a place not followed: an inert value, as it
    // stands, where the reading of that text keeps its shape; where the
    // text is not followed exactly, no part of a closing word of any
    // here-document the line holds, at any depth.
    Insertion InsertInert(const ShellTokenPlace& place, const QString& text, const QString& filled,
                          qsizetype after, const QStringList& closingWords)
    {
        if (!IsInertShellText(text))
            return Refused(place.place == ShellPlace::ReadAgain ? ShellRefusal::ReadAgain : ShellRefusal::Unsure);
        if (place.afterName)
            return Refused(ShellRefusal::NoPlace);
        if (place.hereDocument) {
            const Insertion inHereDocument =
                InsertInHereDocument(*place.hereDocument, text, QStringView(m_command).sliced(after));
            if (inHereDocument.refusal != ShellRefusal::None)
                return inHereDocument;
        }
        if (place.place == ShellPlace::ReadAgain && place.exact)
            return Inserted(text, text);
        m_inexact = true;
        const QStringList words = closingWords + m_closingWords;
        for (const QString& word : words) {
            if (word.contains(text))
                return Refused(ShellRefusal::ClosingLine, word);
        }
        // dash cuts a character beyond ASCII that follows the start of a
        // closing word at the start of a line.
        for (qsizetype j = 0; j < text.size(); ++j) {
            const QChar previous = j > 0 ? text[j - 1] : (filled.isEmpty() ? QChar() : filled.back());
            if (text[j].unicode() < 128 || previous.isNull())
                continue;
            for (const QString& word : words) {
                if (word.contains(previous))
                    return Refused(ShellRefusal::Altered);
            }
        }
        return Inserted(text, text);
    }

    // The reference to a variable, between the quotes its place needs:
    // made the first time a token of its value stands there, and kept.
    static const QString& Reference(QString& kept, QStringView open, const QString& variable, QStringView close)
    {
        if (kept.isEmpty()) {
            kept.reserve(open.size() + variable.size() + 3 + close.size());
            kept += open;
            kept += u"${";
            kept += variable;
            kept += u'}';
            kept += close;
        }
        return kept;
    }

    // What a value's token becomes where the shell reads the reference to
    // its variable: as a word, inside "...", inside '...' (each made when
    // first needed); and the number it is in arithmetic (empty for a value
    // that is none).
    struct ValueTexts
    {
        QString word;
        QString reference;
        QString singleQuoted;
        QString number;
    };

    const QString& m_command;
    const QList<ShellValue>& m_values;
    const CTokenFinder m_tokens;
    std::vector<ValueTexts> m_texts; // one for each value
    // The closing words the last reading met, and whether a value went into
    // text not followed exactly, where they count.
    QStringList m_closingWords;
    bool m_inexact = false;
    // The pipelines each token of the last reading stands in, all in one
    // list: those of token k end at m_tokenPipelineEnds[k].
    QList<int> m_tokenPipelines;
    std::vector<qsizetype> m_tokenPipelineEnds;
    QSet<int> m_fed;
    QSet<int> m_codeFed;
    ShellFunctionKnowledge m_functions;
    QList<ShellCommandCall> m_calls;
    bool m_newClosingWords = false;
};

} // namespace

ShellFill FillShellValues(const QString& command, const QList<ShellValue>& values)
{
    return CShellValueFiller(command, values).Fill();
}
