#include "shell/InertText.h"

#include "shell/SedScriptText.h"

#include <QSet>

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

// Word characters with at most one of the separators between two of them.
bool IsWordsWithSeparators(QStringView text, QStringView separators)
{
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
        else if (afterWord && c < 128 && separators.contains(QChar(char16_t(c))))
            afterWord = false;
        else
            return false;
    }
    return afterWord;
}

bool IsIdentifierCharacter(QChar c)
{
    return c == u'_' || IsWordCharacter(c.unicode()) || c.isSurrogate();
}

// perl's q qq qw qx qr m s tr y take any punctuation as their delimiter: a
// word of the code (the identifier before the value joined to it) that is
// one of them, followed by . - @ or by the template's text after the value.
bool MakesPerlQuote(QStringView before, const QString& value)
{
    static const QSet<QString> quotes = {"q", "qq", "qw", "qx", "qr", "m", "s", "tr", "y"};
    qsizetype start = before.size();
    while (start > 0 && IsIdentifierCharacter(before[start - 1]))
        --start;
    const QString code = before.sliced(start).toString() + value;
    for (qsizetype i = 0; i < code.size();) {
        qsizetype end = i;
        while (end < code.size() && IsIdentifierCharacter(code[end]))
            ++end;
        if (end > i && quotes.contains(code.sliced(i, end - i)))
            return true;
        i = end + 1;
    }
    return false;
}

} // namespace

bool IsInertShellText(const QString& text)
{
    // An absolute path: no shell gives a "/" at the start a meaning.
    if (text.startsWith(u'/'))
        return text.size() == 1 || (text[1] != u'/' && IsInertShellText(text.mid(1)));
    return !ShellPrograms::IsAnyShellsReservedWord(text) && IsWordsWithSeparators(text, u".:@%+/-");
}

bool IsInertCodeText(const QString& text)
{
    return IsWordsWithSeparators(text, u"._-@");
}

bool CodeTakes(const ShellCodePlace& code, const QString& value)
{
    if (!IsInertCodeText(value))
        return false;
    switch (code.language) {
    case ShellPrograms::CodeLanguage::Sed:
        return code.known && SedScriptText::Takes(code.before, value);
    case ShellPrograms::CodeLanguage::Perl:
        return !MakesPerlQuote(code.known ? QStringView(code.before) : QStringView(), value);
    case ShellPrograms::CodeLanguage::Other:
        break;
    }
    return true;
}
