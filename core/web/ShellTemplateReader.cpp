/*
 * Walks a shell command template from its first character, keeping a stack of open parts (quotes,
 * substitutions, backquotes, arithmetic, subscripts, here-documents, comments) so a caller knows
 * what kind of place each position is. Read consumes one step at position i, returns its length
 * and updates the stack, so positions must be fed in order from 0 with no gaps. A part opened
 * inside arithmetic stays arithmetic. A "<<" redirection only queues its here-document, which
 * opens at the next newline read as command text.
 */
#include "web/ShellTemplateReader.h"

#include <QRegularExpression>

namespace {

QChar At(QStringView command, qsizetype i)
{
    // Lookahead past the end gives a null QChar, which EndsWord counts as the end of the command.
    return i < command.size() ? command[i] : QChar();
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Characters that end a word outside quotes (the null character: the end
// of the command).
bool EndsWord(QChar c)
{
    return c.isNull() || IsBlank(c) || c == u'\n' || QStringView(u";&|()<>").contains(c);
}

// A word begins at i, where # begins a comment and let, [[ and name[ are
// what they are.
bool BeginsWord(QStringView command, qsizetype i)
{
    // A backquote starts a new command, so the character after it begins a word.
    return i == 0 || EndsWord(command[i - 1]) || command[i - 1] == u'`';
}

// The letters, digits and underscores at i.
qsizetype NameLength(QStringView command, qsizetype i)
{
    qsizetype length = 0;
    // Only ASCII letters, digits and underscores make up a name.
    const auto inName = [](QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'); };
    while (inName(At(command, i + length)))
        ++length;
    return length;
}

// The [[ ... ]] beginning at i compares numbers: its words are arithmetic.
bool ComparesNumbers(QStringView command, qsizetype i)
{
    static const QRegularExpression numberOperator(QStringLiteral("\\s-(eq|ne|lt|le|gt|ge)\\s"));
    const qsizetype end = command.indexOf(u"]]", i);
    // Only the text up to the first "]]" is searched; "[[ $a -lt 3 ]]" matches because the
    // operator has blanks on both sides.
    return numberOperator.match(command.sliced(i, (end < 0 ? command.size() : end) - i).toString()).hasMatch();
}

} // namespace

bool CShellTemplateReader::InArithmetic() const
{
    // Inside a let command or a numeric [[ test, the command's words are arithmetic even though
    // the part itself is not.
    return m_parts.back().arithmetic || m_parts.back().words != Words::Text;
}

qsizetype CShellTemplateReader::Read(QStringView command, qsizetype i)
{
    const QChar c = command[i];
    const QChar next = At(command, i + 1);
    switch (Part()) {
    case ShellPart::SingleQuoted:
        if (c == u'\'')
            m_parts.pop_back();
        return 1;
    case ShellPart::LiteralHereDocument:
        // Only the closing line matters here, so $, quotes and backquotes in a quoted
        // here-document open nothing.
        if (const qsizetype closing = ReadClosingLine(command, i))
            return closing;
        return 1;
    case ShellPart::HereDocument:
        if (const qsizetype closing = ReadClosingLine(command, i))
            return closing;
        break;
    case ShellPart::Comment:
        // Inside `...` the closing backquote is found before the comment is.
        if (c == u'\n' || (c == u'`' && m_parts[m_parts.size() - 2].part == ShellPart::Backquoted)) {
            m_parts.pop_back();
            return Read(command, i);
        }
        return 1;
    default:
        break;
    }
    // An escaped character opens or closes nothing.
    if (c == u'\\' && !next.isNull())
        return 2;
    if (c == u'$') {
        // ReadDollar returns 0 for a $ not followed by (, [ or {, and then the $ is read as an
        // ordinary character.
        if (const qsizetype length = ReadDollar(command, i))
            return length;
    }
    if (c == u'`') {
        // Escaped backquotes are already consumed, so any backquote here either closes the open
        // `...` or opens one.
        if (Part() == ShellPart::Backquoted)
            m_parts.pop_back();
        else
            Open(ShellPart::Backquoted);
        return 1;
    }
    if (Part() == ShellPart::DoubleQuoted) {
        if (c == u'"')
            m_parts.pop_back();
        return 1;
    }
    // In an unquoted here-document, quotes are plain text; only $, backquotes and escapes act.
    if (Part() == ShellPart::HereDocument)
        return 1;
    if (c == u'\'' || c == u'"') {
        Open(c == u'\'' ? ShellPart::SingleQuoted : ShellPart::DoubleQuoted);
        return 1;
    }
    OpenPart& top = m_parts.back();
    if (top.part == ShellPart::Arithmetic) {
        if (c == u'(')
            ++top.depth;
        else if (c == u')')
            return top.depth == 0 && next == u')' ? Close(2) : Close(1);
        return 1;
    }
    if (top.part == ShellPart::Bracketed) {
        if (c == top.opener)
            ++top.depth;
        else if (c == top.closer)
            return Close(1);
        return 1;
    }
    return ReadCommand(command, i);
}

qsizetype CShellTemplateReader::ReadDollar(QStringView command, qsizetype i)
{
    const QChar next = At(command, i + 1);
    if (next == u'(') {
        const bool arithmetic = At(command, i + 2) == u'(';
        Open(arithmetic ? ShellPart::Arithmetic : ShellPart::Substitution);
        return arithmetic ? 3 : 2;
    }
    if (next == u'[') {
        // $[...] is the old arithmetic form; Open marks every Bracketed part as arithmetic.
        Open(ShellPart::Bracketed, u'[', u']');
        return 2;
    }
    if (next != u'{')
        return 0;
    qsizetype j = i + 2;
    // ${#name} and ${!name} carry one prefix character before the name.
    if (At(command, j) == u'#' || At(command, j) == u'!')
        ++j;
    j += NameLength(command, j);
    if (At(command, j) == u'[') {
        Open(ShellPart::Bracketed, u'[', u']');
        return j + 1 - i;
    }
    // ${name:-word} and its kin take a word; ${name:offset:length} numbers.
    if (At(command, j) == u':' && !QStringView(u"-=?+").contains(At(command, j + 1))) {
        Open(ShellPart::Bracketed, u'{', u'}');
        return j + 1 - i;
    }
    return j - i;
}

qsizetype CShellTemplateReader::ReadCommand(QStringView command, qsizetype i)
{
    OpenPart& top = m_parts.back();
    const QChar c = command[i];
    const QChar next = At(command, i + 1);
    switch (c.unicode()) {
    case u'(':
        // bash reads ((...)) as arithmetic; dash as two subshells, where
        // a number is as good as anything else.
        if (next == u'(') {
            Open(ShellPart::Arithmetic);
            return 2;
        }
        // Inside $(...) each plain "(" raises the depth, so its matching ")" does not close the
        // substitution.
        if (top.part == ShellPart::Substitution)
            ++top.depth;
        return 1;
    case u')':
        return top.part == ShellPart::Substitution ? Close(1) : 1;
    case u'\n':
        // A newline ends a let command and starts the body of the first queued here-document.
        if (top.words == Words::Let)
            top.words = Words::Text;
        OpenHereDocument();
        return 1;
    case u';':
    case u'&':
    case u'|':
        if (top.words == Words::Let)
            top.words = Words::Text;
        return 1;
    case u'<':
        return next == u'<' ? ReadRedirection(command, i) : 1;
    case u']':
        if (next == u']' && top.words == Words::NumberTest) {
            top.words = Words::Text;
            return 2;
        }
        return 1;
    default:
        break;
    }
    if (!BeginsWord(command, i))
        return 1;
    if (c == u'#') {
        Open(ShellPart::Comment);
        return 1;
    }
    const qsizetype name = NameLength(command, i);
    // After "let " the words up to the next newline, ;, & or | are arithmetic.
    if (name == 3 && command.sliced(i, 3) == u"let" && IsBlank(At(command, i + 3))) {
        top.words = Words::Let;
        return 3;
    }
    // name[ begins an array subscript, as in a[i+1]=2, whose index is arithmetic.
    if (name > 0 && At(command, i + name) == u'[') {
        Open(ShellPart::Bracketed, u'[', u']');
        return name + 1;
    }
    if (c == u'[' && next == u'[' && IsBlank(At(command, i + 2)) && ComparesNumbers(command, i + 2)) {
        top.words = Words::NumberTest;
        return 2;
    }
    return 1;
}

qsizetype CShellTemplateReader::ReadRedirection(QStringView command, qsizetype i)
{
    // A here-string: an ordinary word follows.
    if (At(command, i + 2) == u'<')
        return 3;
    OpenPart document;
    qsizetype j = i + 2;
    if (At(command, j) == u'-') {
        document.dropTabs = true;
        ++j;
    }
    while (IsBlank(At(command, j)))
        ++j;
    // Any quoting in the word makes the text literal; the closing line is
    // the word without its quotes.
    for (QChar c = At(command, j); !EndsWord(c); c = At(command, j)) {
        if (c == u'\'' || c == u'"') {
            document.literal = true;
            const qsizetype close = command.indexOf(c, j + 1);
            const qsizetype end = close < 0 ? command.size() : close;
            document.delimiter += command.sliced(j + 1, end - j - 1);
            j = end + 1;
        } else if (c == u'\\' && j + 1 < command.size()) {
            document.literal = true;
            document.delimiter += command[j + 1];
            j += 2;
        } else {
            document.delimiter += c;
            ++j;
        }
    }
    // OpenHereDocument takes queued documents first in, first out, so in "cat <<A <<B" A's body is
    // read before B's.
    m_pendingHereDocuments.append(document);
    // After an unterminated quote j is size + 1, so it is clamped to size.
    return qMin(j, command.size()) - i;
}

qsizetype CShellTemplateReader::ReadClosingLine(QStringView command, qsizetype i)
{
    if (i > 0 && command[i - 1] != u'\n')
        return 0;
    const qsizetype end = command.indexOf(u'\n', i);
    QStringView line = command.sliced(i, (end < 0 ? command.size() : end) - i);
    if (m_parts.back().dropTabs) {
        while (line.startsWith(u'\t'))
            line = line.sliced(1);
    }
    if (line != m_parts.back().delimiter)
        return 0;
    // Opening the next queued document right away lets consecutive here-documents follow one
    // another.
    m_parts.pop_back();
    OpenHereDocument();
    return (end < 0 ? command.size() : end + 1) - i;
}

void CShellTemplateReader::Open(ShellPart part, QChar opener, QChar closer)
{
    OpenPart open;
    open.part = part;
    // A value in a comment goes nowhere, whatever the comment stands in.
    open.arithmetic = part != ShellPart::Comment
        && (InArithmetic() || part == ShellPart::Arithmetic || part == ShellPart::Bracketed);
    open.opener = opener;
    open.closer = closer;
    m_parts.append(open);
}

void CShellTemplateReader::OpenHereDocument()
{
    if (m_pendingHereDocuments.isEmpty())
        return;
    OpenPart document = m_pendingHereDocuments.takeFirst();
    document.part = document.literal ? ShellPart::LiteralHereDocument : ShellPart::HereDocument;
    document.arithmetic = InArithmetic();
    m_parts.append(document);
}

qsizetype CShellTemplateReader::Close(qsizetype length)
{
    OpenPart& top = m_parts.back();
    // A nested opener is undone by lowering depth first. Close never pops the last part, so back()
    // stays valid.
    if (top.depth > 0)
        --top.depth;
    else if (m_parts.size() > 1)
        m_parts.pop_back();
    return length;
}
