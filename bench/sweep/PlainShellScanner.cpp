#include "PlainShellScanner.h"

#include <QSet>

namespace {

bool IsNameStart(QChar c)
{
    return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9');
}

bool IsOperator(QChar c)
{
    return c == u';' || c == u'&' || c == u'|' || c == u'(' || c == u')' || c == u'<' || c == u'>';
}

bool RunsShell(const QString& name)
{
    static const QSet<QString> commands = {
        QStringLiteral("eval"), QStringLiteral("trap"), QStringLiteral("alias"), QStringLiteral("sh"),
        QStringLiteral("dash"), QStringLiteral("bash"), QStringLiteral("su"),    QStringLiteral("sudo"),
        QStringLiteral("ssh"),  QStringLiteral("watch"), QStringLiteral("."),    QStringLiteral("source"),
        QStringLiteral("xargs"), QStringLiteral("env"),  QStringLiteral("nohup"), QStringLiteral("exec"),
        QStringLiteral("timeout"), QStringLiteral("time"), QStringLiteral("nice"), QStringLiteral("command"),
    };
    return commands.contains(name);
}

} // namespace

CPlainShellScanner::CPlainShellScanner(QStringView text)
    : m_text(text)
{
    Push(Kind::List);
}

void CPlainShellScanner::Push(Kind kind, bool quoted, ListEnd end)
{
    Frame frame;
    frame.kind = kind;
    frame.quoted = quoted;
    frame.end = end;
    m_frames.push_back(std::move(frame));
}

void CPlainShellScanner::ReadTo(qsizetype end)
{
    m_limit = end;
    m_afterDollar = false;
    while (m_pos < end)
        Step();
}

void CPlainShellScanner::SkipTo(qsizetype end)
{
    Frame& frame = m_frames.back();
    if (frame.kind == Kind::List) {
        frame.wordStart = false;
        // A command named by a token: none of the names above.
        if (frame.commandStart)
            frame.name += u'\x01';
    }
    m_pos = end;
    m_afterDollar = false;
}

PlainShellPlace CPlainShellScanner::Place() const
{
    if (m_afterDollar)
        return {ShellPlace::NoValue, ShellPlace::NoValue, {}};
    PlainShellPlace place;
    const Frame& top = m_frames.back();
    switch (top.kind) {
    case Kind::SingleQuote:
        place.written = ShellPlace::SingleQuoted;
        break;
    case Kind::DoubleQuote:
        place.written = ShellPlace::DoubleQuoted;
        break;
    case Kind::Parameter:
        place.written = top.quoted ? ShellPlace::DoubleQuoted : ShellPlace::Word;
        break;
    case Kind::Arithmetic:
        place.written = ShellPlace::Arithmetic;
        break;
    case Kind::Comment:
        place.written = ShellPlace::Comment;
        break;
    case Kind::HereDocument:
        place.written = top.document.literal ? ShellPlace::LiteralHereDocument : ShellPlace::DoubleQuoted;
        place.delimiter = top.document.delimiter;
        break;
    case Kind::List:
        place.written = ShellPlace::Word;
        break;
    }
    place.place = place.written;
    for (const Frame& frame : m_frames) {
        if (frame.kind == Kind::Arithmetic)
            place.place = ShellPlace::Arithmetic;
        else if (frame.kind == Kind::List && frame.readAgain && place.place != ShellPlace::Arithmetic)
            place.place = ShellPlace::ReadAgain;
    }
    return place;
}

void CPlainShellScanner::Step()
{
    Frame& frame = m_frames.back();
    const QChar c = m_text[m_pos];
    switch (frame.kind) {
    case Kind::List:
        StepList(frame, c);
        return;
    case Kind::SingleQuote:
        if (c == u'\'')
            m_frames.pop_back();
        ++m_pos;
        return;
    case Kind::DoubleQuote:
        if (c == u'"') {
            m_frames.pop_back();
        } else if (c == u'\\') {
            ++m_pos;
        } else if (c == u'`') {
            Push(Kind::List, false, ListEnd::Backquote);
        } else if (c == u'$' && Dollar(true)) {
            return;
        }
        ++m_pos;
        return;
    case Kind::Parameter:
        if (c == u'}') {
            m_frames.pop_back();
        } else if (c == u'\\') {
            ++m_pos;
        } else if (c == u'\'' && !frame.quoted) {
            Push(Kind::SingleQuote);
        } else if (c == u'"') {
            Push(Kind::DoubleQuote);
        } else if (c == u'$' && Dollar(frame.quoted)) {
            return;
        }
        ++m_pos;
        return;
    case Kind::Arithmetic:
        if (c == u'(') {
            ++frame.depth;
        } else if (c == u')' && frame.depth == 0 && At(m_pos + 1) == u')') {
            m_frames.pop_back();
            ++m_pos;
        } else if (c == u')') {
            --frame.depth;
        } else if (c == u'$' && Dollar(true)) {
            return;
        }
        ++m_pos;
        return;
    case Kind::Comment:
        if (c == u'\n')
            m_frames.pop_back(); // the line's end is read by the list
        else
            ++m_pos;
        return;
    case Kind::HereDocument:
        StepHereDocument(frame);
        return;
    }
}

void CPlainShellScanner::StepList(Frame& frame, QChar c)
{
    if (c == u' ' || c == u'\t') {
        EndWord(frame);
        ++m_pos;
        return;
    }
    if (c == u'\n') {
        EndWord(frame);
        frame.commandStart = true;
        frame.readAgain = false;
        ++m_pos;
        NewLine();
        return;
    }
    if (c == u'#' && frame.wordStart) {
        Push(Kind::Comment);
        ++m_pos;
        return;
    }
    if (IsOperator(c)) {
        EndWord(frame);
        if (c == u')' && frame.end == ListEnd::Parenthesis) {
            m_frames.pop_back();
            ++m_pos;
            return;
        }
        if (c == u'<' && At(m_pos + 1) == u'<' && At(m_pos + 2) != u'<') {
            HereDocumentOperator();
            return;
        }
        if (c == u'(') {
            Push(Kind::List, false, ListEnd::Parenthesis);
        } else if (c != u'<' && c != u'>') {
            frame.commandStart = true;
            frame.readAgain = false;
        }
        ++m_pos;
        return;
    }
    if (c == u'`' && frame.end == ListEnd::Backquote) {
        EndWord(frame);
        m_frames.pop_back();
        ++m_pos;
        return;
    }
    const bool first = frame.wordStart && frame.commandStart;
    if (frame.wordStart)
        frame.name.clear();
    frame.wordStart = false;
    switch (c.unicode()) {
    case u'\'':
        frame.name += u'\x01';
        Push(Kind::SingleQuote);
        break;
    case u'"':
        frame.name += u'\x01';
        Push(Kind::DoubleQuote);
        break;
    case u'\\':
        frame.name += u'\x01';
        ++m_pos;
        break;
    case u'`':
        frame.name += u'\x01';
        Push(Kind::List, false, ListEnd::Backquote);
        break;
    case u'$':
        frame.name += u'\x01';
        if (Dollar(false))
            return;
        break;
    default:
        if (frame.commandStart && (first || !frame.name.isEmpty()))
            frame.name += c;
        break;
    }
    ++m_pos;
}

bool CPlainShellScanner::Dollar(bool quoted)
{
    const QChar next = At(m_pos + 1);
    if (m_pos + 1 == m_limit) {
        m_afterDollar = true;
        ++m_pos;
        return true;
    }
    if (next == u'(' && At(m_pos + 2) == u'(') {
        Push(Kind::Arithmetic, quoted);
        m_pos += 3;
    } else if (next == u'(') {
        Push(Kind::List, false, ListEnd::Parenthesis);
        m_pos += 2;
    } else if (next == u'{') {
        Push(Kind::Parameter, quoted);
        m_pos += 2;
    } else if (IsNameStart(next)) {
        m_pos += 2;
        while (m_pos < m_limit && IsNameChar(At(m_pos)))
            ++m_pos;
    } else {
        return false;
    }
    return true;
}

void CPlainShellScanner::HereDocumentOperator()
{
    m_pos += 2;
    HereDocument document;
    if (At(m_pos) == u'-') {
        document.dropTabs = true;
        ++m_pos;
    }
    while (At(m_pos) == u' ' || At(m_pos) == u'\t')
        ++m_pos;
    QChar quote;
    for (; m_pos < m_text.size(); ++m_pos) {
        const QChar c = m_text[m_pos];
        if (quote.isNull() && (c == u' ' || c == u'\t' || c == u'\n' || IsOperator(c)))
            break;
        if (c == u'\'' || c == u'"' || c == u'\\') {
            document.literal = true;
            if (c != u'\\')
                quote = quote.isNull() ? c : (quote == c ? QChar() : quote);
        } else {
            document.delimiter += c;
        }
    }
    m_pending.push_back(std::move(document));
}

void CPlainShellScanner::EndWord(Frame& frame)
{
    if (!frame.wordStart && frame.commandStart) {
        frame.readAgain = RunsShell(frame.name);
        frame.commandStart = false;
    }
    frame.wordStart = true;
}

void CPlainShellScanner::NewLine()
{
    m_lineStart = m_pos;
    // Here-documents read their text from this line on, the first on top.
    for (auto document = m_pending.rbegin(); document != m_pending.rend(); ++document) {
        Push(Kind::HereDocument);
        m_frames.back().document = std::move(*document);
    }
    m_pending.clear();
}

void CPlainShellScanner::StepHereDocument(Frame& frame)
{
    if (m_pos == m_lineStart) {
        qsizetype end = m_text.indexOf(u'\n', m_pos);
        if (end < 0)
            end = m_text.size();
        QStringView line = m_text.sliced(m_pos, end - m_pos);
        while (frame.document.dropTabs && line.startsWith(u'\t'))
            line = line.sliced(1);
        if (line == frame.document.delimiter && end <= m_limit) {
            m_frames.pop_back();
            m_pos = std::min(end + 1, m_text.size());
            m_lineStart = m_pos;
            return;
        }
    }
    if (m_text[m_pos] == u'\n')
        m_lineStart = m_pos + 1;
    ++m_pos;
}
