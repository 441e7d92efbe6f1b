/*
 * Follows shell text as it is fed and reports what kind of place the end of the text is in. A
 * stack of frames holds the nesting. List frames (the top level, $( ) and backquotes) each own a
 * CShellCommandGrammar that is told the words and operators; other frames stand for quotes, ${ },
 * $(( )), comments and here-document bodies. Read appends text, and Advance runs Step until the
 * text is used up, a step must wait for more text, or m_lost is set. Words are built in a List
 * frame's ownWord, which quote and expansion frames write into through their word pointer.
 */
#include "PlainShellScanner.h"

namespace {

// Only space and tab separate words; a newline is read as an operator.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool IsOperator(QChar c)
{
    return c == u';' || c == u'&' || c == u'|' || c == u'(' || c == u')' || c == u'<' || c == u'>';
}

bool IsNameStart(QChar c)
{
    return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9');
}

// $@ $* $# $? $- $$ $! and $0 to $9.
bool IsSpecialParameter(QChar c)
{
    return (c >= u'0' && c <= u'9') || QStringView(u"@*#?-$!").contains(c);
}

bool AllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

// The root list, ended by None, is never popped by any step, so m_frames always keeps a List frame
// at the bottom.
CPlainShellScanner::CPlainShellScanner()
{
    m_reading.closingWords = &m_closingWords;
    PushList(ListEnd::None);
}

CPlainShellScanner::Frame& CPlainShellScanner::Push(Kind kind, ShellWord* word)
{
    Frame& frame = m_frames.emplace_back();
    frame.kind = kind;
    frame.word = word;
    return frame;
}

// The new list's grammar is linked to the innermost enclosing one's (none for the root) and is
// told whether ')' ends it.
void CPlainShellScanner::PushList(ListEnd end)
{
    const CShellCommandGrammar* parent = m_frames.empty() ? nullptr : &*InnermostList().grammar;
    Frame& frame = Push(Kind::List, nullptr);
    frame.word = &frame.ownWord;
    frame.end = end;
    frame.grammar.emplace(m_reading, parent, end == ListEnd::Parenthesis);
}

CPlainShellScanner::Frame& CPlainShellScanner::InnermostList()
{
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
        if (frame->kind == Kind::List)
            return *frame;
    }
    return m_frames.front();
}

// Past the fed text this gives a null character after Finish. While Place steps to a boundary it
// gives a plain 'x', so a '&' there is taken as a single operator. Otherwise it gives nothing, and
// the step waits.
std::optional<QChar> CPlainShellScanner::At(qsizetype i) const
{
    if (m_pos + i < m_text.size())
        return m_text[m_pos + i];
    if (m_finished)
        return QChar();
    if (m_boundary)
        return QChar(u'x');
    return std::nullopt;
}

void CPlainShellScanner::Read(QStringView text)
{
    if (m_lost)
        return;
    m_text += text;
    Advance();
}

// The last word is ended with a null next character, so a trailing "2" is not taken as a
// redirection's number.
void CPlainShellScanner::Finish()
{
    m_finished = true;
    Advance();
    if (!m_lost && m_frames.back().kind == Kind::List && m_frames.back().inWord)
        EndWord(m_frames.back(), QChar());
}

void CPlainShellScanner::Advance()
{
    while (!m_lost && m_pos < m_text.size() && Step()) {
    }
}

bool CPlainShellScanner::Step()
{
    Frame& frame = m_frames.back();
    const QChar c = m_text[m_pos];
    // After $name the name's characters are passed over without entering the word: "a$x/b" gives
    // the text "a/b".
    if (frame.inName) {
        if (IsNameChar(c)) {
            ++m_pos;
            return true;
        }
        frame.inName = false;
    }
    switch (frame.kind) {
    case Kind::List:
        return StepList(frame, c);
    case Kind::SingleQuote: {
        // Nothing is special before the closing apostrophe: the run is taken whole.
        const qsizetype close = m_text.indexOf(u'\'', m_pos);
        // With no closing apostrophe fed yet, the rest of the text is taken and the frame stays
        // open. The run bypasses Text, so it changes neither headLength nor pattern.
        const qsizetype end = close < 0 ? m_text.size() : close;
        if (frame.word)
            frame.word->text += QStringView(m_text).sliced(m_pos, end - m_pos);
        m_pos = end;
        if (close >= 0) {
            m_frames.pop_back();
            ++m_pos;
        }
        return true;
    }
    case Kind::DoubleQuote:
        if (c == u'"') {
            m_frames.pop_back();
            ++m_pos;
            return true;
        }
        return StepExpansion(frame, c, u"$`\"\\", true);
    case Kind::Parameter:
        return StepParameter(frame, c);
    case Kind::Arithmetic:
        return StepArithmetic(frame, c);
    case Kind::Comment:
        if (c == u'\n')
            m_frames.pop_back(); // the line's end is read by the list
        else
            ++m_pos;
        return true;
    case Kind::HereDocument:
        return StepHereDocument(frame, c);
    }
    return true;
}

bool CPlainShellScanner::StepList(Frame& frame, QChar c)
{
    // A '#' inside a word goes to StepWord as text, so "a#b" is one word.
    if (frame.inWord)
        return StepWord(frame, c);
    if (IsBlank(c)) {
        ++m_pos;
        return true;
    }
    if (c == u'#') {
        Push(Kind::Comment, nullptr);
        ++m_pos;
        return true;
    }
    if (c == u'\n' || IsOperator(c))
        return StepOperator(frame, c);
    if (c == u'`' && frame.end == ListEnd::Backquote) {
        m_frames.pop_back();
        ++m_pos;
        return true;
    }
    if (c == u'\\') {
        // A line continuation between words begins none.
        const std::optional<QChar> next = At(1);
        if (!next)
            return false;
        if (*next == u'\n') {
            m_pos += 2;
            return true;
        }
    }
    StartWord(frame);
    return StepWord(frame, c);
}

bool CPlainShellScanner::StepWord(Frame& frame, QChar c)
{
    // The ending character is left unread, for the list to read next outside a word.
    if (IsBlank(c) || c == u'\n' || IsOperator(c) || (c == u'`' && frame.end == ListEnd::Backquote)) {
        EndWord(frame, c);
        return true;
    }
    if (c == u'\'' || c == u'"') {
        frame.ownWord.quoted = true;
        Push(c == u'\'' ? Kind::SingleQuote : Kind::DoubleQuote, &frame.ownWord);
        ++m_pos;
        return true;
    }
    return StepExpansion(frame, c, {}, false);
}

// An empty escapable set lets a backslash escape any character. Otherwise it escapes only those
// listed, so "\a" in double quotes keeps both characters.
bool CPlainShellScanner::StepExpansion(Frame& frame, QChar c, QStringView escapable, bool quoted)
{
    switch (c.unicode()) {
    case u'\\': {
        // Without a next character the step waits, even at a boundary, so a trailing backslash
        // stays for Place to call Unsure. After Finish the backslash is kept as text.
        if (m_pos + 1 >= m_text.size() && !m_finished)
            return false;
        const std::optional<QChar> next = At(1);
        if (*next == u'\n') {
            m_pos += 2;
            return true;
        }
        // An escaped character makes the word quoted and enters as quoted text, so it sets no
        // pattern.
        if (frame.word)
            frame.word->quoted = true;
        if (!next->isNull() && (escapable.isEmpty() || escapable.contains(*next))) {
            Text(frame, *next, true);
            m_pos += 2;
        } else {
            Text(frame, u'\\', true);
            ++m_pos;
        }
        return true;
    }
    case u'$':
        return Dollar(frame, quoted);
    case u'`':
        Expands(frame);
        PushList(ListEnd::Backquote);
        ++m_pos;
        return true;
    default:
        Text(frame, c, quoted);
        ++m_pos;
        return true;
    }
}

// ${ opens a Parameter frame, $(( an Arithmetic frame and $( a nested list; $name or a special
// parameter is passed over. Each of these marks the word as expanding. Anything else leaves '$' as
// quoted text. A "$" left at the end of the text stays unread even at a boundary, for Place to
// call NoValue.
bool CPlainShellScanner::Dollar(Frame& frame, bool quoted)
{
    // A token right after $ is left to wait: nothing can go there.
    if (m_pos + 1 >= m_text.size() && !m_finished)
        return false;
    const QChar next = *At(1);
    if (next == u'{') {
        Expands(frame);
        Frame& parameter = Push(Kind::Parameter, frame.word);
        parameter.quoted = quoted;
        m_pos += 2;
    } else if (next == u'(') {
        const std::optional<QChar> third = At(2);
        if (!third)
            return false;
        Expands(frame);
        if (*third == u'(') {
            Push(Kind::Arithmetic, frame.word);
            m_pos += 3;
        } else {
            PushList(ListEnd::Parenthesis);
            m_pos += 2;
        }
    } else if (IsNameStart(next)) {
        Expands(frame);
        frame.inName = true;
        m_pos += 2;
    } else if (IsSpecialParameter(next)) {
        Expands(frame);
        m_pos += 2;
    } else {
        Text(frame, u'$', true);
        ++m_pos;
    }
    return true;
}

// headLength follows each unquoted character until the word is quoted or expands, so in ab"c"d it
// stays 2. An unquoted '*' or '?', or a ']' after an unquoted '[', makes the word a pattern.
void CPlainShellScanner::Text(Frame& frame, QChar c, bool quoted)
{
    ShellWord* word = frame.word;
    if (!word)
        return;
    word->text += c;
    if (quoted)
        return;
    if (!word->quoted && !word->expands)
        word->headLength = word->text.size();
    if (c == u'*' || c == u'?' || (c == u']' && word->bracket))
        word->pattern = true;
    else if (c == u'[')
        word->bracket = true;
}

// tailStart moves to the word's end at each expansion, so it marks where the text after the last
// expansion begins: 1 in "a$x/b".
void CPlainShellScanner::Expands(Frame& frame)
{
    if (frame.word) {
        frame.word->expands = true;
        frame.word->tailStart = frame.word->text.size();
    }
}

void CPlainShellScanner::StartWord(Frame& frame)
{
    frame.inWord = true;
    frame.ownWord = ShellWord();
    frame.role = frame.grammar->NextWordRole();
    frame.mayBeOption = frame.grammar->NextWordMayBeOption();
}

void CPlainShellScanner::EndWord(Frame& frame, QChar next)
{
    frame.inWord = false;
    const ShellWord& word = frame.ownWord;
    // A here-document's word must not expand, or the scanner is lost. Its text becomes a pending
    // document's delimiter and is also added to the closing words.
    if (frame.role == ShellWordRole::HereWord) {
        if (word.expands) {
            m_lost = true;
            return;
        }
        frame.pending.append(HereDocument{word.text, word.quoted, frame.dropTabsNext, frame.herePipelines,
                                           frame.hereCommand});
        m_closingWords.append(word.text);
    } else if ((next == u'<' || next == u'>') && !word.quoted && !word.expands && AllDigits(word.text)) {
        return; // 2>file: the number belongs to the redirection
    }
    // A data word a shell may still be fed: the closing words it would hold.
    if (frame.role != ShellWordRole::ReadAgain && word.text.contains(u"<<")) {
        // A fresh scanner reads the word as a line of its own and gives back the closing words of
        // any here-documents the word declares.
        CPlainShellScanner probe;
        probe.Read(word.text);
        probe.Read(u"\n");
        probe.Finish();
        m_closingWords += probe.ClosingWords();
    }
    // A literal command word naming a defined function is logged as a call, with the pipelines
    // taken before the grammar reads the word.
    if (frame.grammar->ExpectsCommand() && word.Literal() && m_reading.functions.defined.contains(word.text)) {
        QList<int> pipelines;
        AppendPipelines(pipelines);
        frame.grammar->Word(word);
        m_reading.calls.append(ShellCommandCall{word.text, pipelines});
    } else {
        frame.grammar->Word(word);
    }
    if (frame.grammar->Lost())
        m_lost = true;
}

void CPlainShellScanner::Operator(Frame& frame, ShellOperator op, qsizetype length)
{
    frame.grammar->Operator(op);
    m_pos += length;
    if (frame.grammar->Lost())
        m_lost = true;
}

bool CPlainShellScanner::StepOperator(Frame& frame, QChar c)
{
    switch (c.unicode()) {
    case u'\n': {
        Operator(frame, ShellOperator::Newline, 1);
        // Here-documents read their text from the next line on, the first on top.
        const QList<HereDocument> pending = std::move(frame.pending);
        frame.pending.clear();
        for (qsizetype d = pending.size() - 1; d >= 0 && !m_lost; --d) {
            HereDocument& document = Push(Kind::HereDocument, nullptr).document;
            document = pending[d];
            // Whether a document feeds a shell is looked up by the command saved when its "<<" was
            // read.
            document.feedsShell = m_reading.commandsStartShells.value(document.command);
        }
        return true;
    }
    case u'(':
        Operator(frame, ShellOperator::OpenParen, 1);
        return true;
    case u')':
        // Pending here-documents whose lines have not begun make the scanner lost when ')' closes
        // their list.
        if (frame.end == ListEnd::Parenthesis && frame.grammar->CloseParenEndsList()) {
            if (!frame.pending.isEmpty())
                m_lost = true;
            m_frames.pop_back();
            ++m_pos;
        } else {
            Operator(frame, ShellOperator::CloseParen, 1);
        }
        return true;
    default:
        break;
    }
    // Each remaining operator may take two characters, so the step waits for the next one.
    const std::optional<QChar> next = At(1);
    if (!next)
        return false;
    switch (c.unicode()) {
    case u';':
        Operator(frame, *next == u';' ? ShellOperator::CaseEnd : ShellOperator::Semicolon, *next == u';' ? 2 : 1);
        return true;
    case u'&':
        Operator(frame, *next == u'&' ? ShellOperator::And : ShellOperator::Ampersand, *next == u'&' ? 2 : 1);
        return true;
    case u'|':
        Operator(frame, *next == u'|' ? ShellOperator::Or : ShellOperator::Pipe, *next == u'|' ? 2 : 1);
        return true;
    case u'<':
        if (*next == u'<') {
            const std::optional<QChar> third = At(2);
            if (!third)
                return false;
            if (*third == u'<') {
                m_lost = true; // no here-strings in dash
                return true;
            }
            // The pipelines and the command around the "<<" are saved for its document, which is
            // read after the next newline.
            frame.dropTabsNext = *third == u'-';
            frame.herePipelines.clear();
            AppendPipelines(frame.herePipelines);
            frame.hereCommand = frame.grammar->HereDocumentCommand();
            Operator(frame, ShellOperator::HereDocument, frame.dropTabsNext ? 3 : 2);
        } else {
            // "<&" and "<>" take two characters, and ">&", ">|" and ">>" below do too.
            Operator(frame, ShellOperator::Redirect, *next == u'&' || *next == u'>' ? 2 : 1);
        }
        return true;
    case u'>':
        Operator(frame, ShellOperator::Redirect, QStringView(u">&|").contains(*next) ? 2 : 1);
        return true;
    default:
        return true;
    }
}

// Before the operand the name is checked one character at a time. In "${x:-a}" x is the name, ':'
// is skipped and '-' starts the operand, which is read as text until '}'. Anything else, such as
// the space in "${x y}", makes the scanner lost.
bool CPlainShellScanner::StepParameter(Frame& frame, QChar c)
{
    if (!frame.operand) {
        if (c == u'}') {
            m_frames.pop_back();
        } else if (IsNameChar(c) || (!frame.named && IsSpecialParameter(c))) {
            frame.named = true; // ${#name} too: its # first
        } else if (frame.named && c == u':') {
            // :- := :? :+ follow
        } else if (frame.named && QStringView(u"-=?+#%").contains(c)) {
            frame.operand = true;
            frame.pattern = c == u'#' || c == u'%';
        } else {
            m_lost = true;
        }
        ++m_pos;
        return true;
    }
    if (c == u'}') {
        m_frames.pop_back();
        ++m_pos;
        return true;
    }
    // In the operand of a quoted parameter an apostrophe is plain text.
    if (c == u'"' || (c == u'\'' && !frame.quoted)) {
        Push(c == u'"' ? Kind::DoubleQuote : Kind::SingleQuote, frame.word);
        ++m_pos;
        return true;
    }
    return StepExpansion(frame, c, frame.quoted ? QStringView(u"$`\"\\}") : QStringView(), frame.quoted);
}

// Nested parentheses are counted, so "))" ends the expansion only at depth 0, where a lone ')'
// makes the scanner lost. Plain characters are passed over without entering the word.
bool CPlainShellScanner::StepArithmetic(Frame& frame, QChar c)
{
    switch (c.unicode()) {
    case u'(':
        ++frame.depth;
        break;
    case u')': {
        if (frame.depth > 0) {
            --frame.depth;
            break;
        }
        const std::optional<QChar> next = At(1);
        if (!next)
            return false;
        if (*next == u')') {
            m_frames.pop_back();
            m_pos += 2;
        } else {
            m_lost = true;
        }
        return true;
    }
    case u'$':
        return Dollar(frame, false);
    case u'`':
        PushList(ListEnd::Backquote);
        break;
    case u'\\':
    case u'\'':
    case u'"':
        m_lost = true; // dash reads no quotes in arithmetic
        return true;
    default:
        break;
    }
    ++m_pos;
    return true;
}

bool CPlainShellScanner::StepHereDocument(Frame& frame, QChar c)
{
    // A line's first character waits until the line's newline is fed, or until Finish, before the
    // delimiter test. With <<- leading tabs are dropped first, and a match consumes the line and
    // its newline.
    if (frame.lineStart) {
        // The whole line is compared with the closing word, once it is known.
        const qsizetype end = m_text.indexOf(u'\n', m_pos);
        if (end < 0 && !m_finished && !m_boundary)
            return false;
        if (end >= 0 || m_finished) {
            const qsizetype lineEnd = end < 0 ? m_text.size() : end;
            QStringView line = QStringView(m_text).sliced(m_pos, lineEnd - m_pos);
            while (frame.document.dropTabs && line.startsWith(u'\t'))
                line = line.sliced(1);
            if (line == frame.document.delimiter) {
                m_pos = end < 0 ? m_text.size() : end + 1;
                m_frames.pop_back();
                return true;
            }
        }
        frame.lineStart = false;
    }
    if (c == u'\n') {
        frame.lineStart = true;
        ++m_pos;
        return true;
    }
    if (frame.document.literal) {
        ++m_pos;
        return true;
    }
    return StepExpansion(frame, c, u"$`\\", true);
}

// True when the innermost list's grammar is in a fed function, or when any here-document on the
// stack feeds a shell. It is also true when a list with a word in progress, or the top frame
// before its next word, has the role ReadAgain or a word the grammar says splits within.
bool CPlainShellScanner::ReadAgain() const
{
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
        if (frame->kind == Kind::List) {
            if (frame->grammar->InFedFunction())
                return true;
            break;
        }
    }
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const Frame& frame = m_frames[i];
        if (frame.kind == Kind::HereDocument && frame.document.feedsShell)
            return true;
        if (frame.kind == Kind::List && (frame.inWord || i + 1 == m_frames.size())) {
            const ShellWordRole role = frame.inWord ? frame.role : frame.grammar->NextWordRole();
            if (role == ShellWordRole::ReadAgain || frame.grammar->SplitsWithin(frame.inWord ? frame.ownWord : ShellWord()))
                return true;
        }
    }
    return false;
}

// Looks through quotes and parameters to the nearest list: true when its word may be an option and
// is still empty, or, between words, when the next word may be one. Any other frame gives false.
bool CPlainShellScanner::BeginsArgument() const
{
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
        switch (frame->kind) {
        case Kind::SingleQuote:
        case Kind::DoubleQuote:
        case Kind::Parameter:
            continue;
        case Kind::List:
            return frame->inWord ? frame->mayBeOption && frame->ownWord.text.isEmpty()
                                 : frame->grammar->NextWordMayBeOption();
        default:
            return false;
        }
    }
    return false;
}

// Each list's grammar appends its pipelines, outermost first. A here-document frame drops those
// appended in this call and puts in the ones saved at its "<<"; lists above it then append theirs.
void CPlainShellScanner::AppendPipelines(QList<int>& ids) const
{
    const qsizetype start = ids.size();
    for (const Frame& frame : m_frames) {
        if (frame.kind == Kind::List) {
            frame.grammar->AppendPipelines(ids);
        } else if (frame.kind == Kind::HereDocument) {
            ids.resize(start);
            ids += frame.document.pipelines;
        }
    }
}

PlainShellPlace CPlainShellScanner::Place()
{
    // Waiting steps see a plain character after the end, so in "a|" the '|' becomes a pipe. A
    // trailing '$' or backslash still waits and is checked below.
    m_boundary = true;
    Advance();
    m_boundary = false;
    PlainShellPlace place;
    if (m_lost) {
        place.place = ShellPlace::Unsure;
        return place;
    }
    const QStringView rest = QStringView(m_text).sliced(m_pos);
    if (rest.startsWith(u'\\')) {
        place.place = ShellPlace::Unsure;
        return place;
    }
    if (rest == u"$") {
        place.place = ShellPlace::NoValue;
        return place;
    }
    const Frame& top = m_frames.back();
    ShellPlace where = ShellPlace::Word;
    switch (top.kind) {
    case Kind::List:
        if ((top.inWord ? top.role : top.grammar->NextWordRole()) == ShellWordRole::HereWord)
            where = ShellPlace::NoValue;
        break;
    case Kind::SingleQuote:
        where = ShellPlace::SingleQuoted;
        break;
    case Kind::DoubleQuote:
        where = ShellPlace::DoubleQuoted;
        break;
    case Kind::Parameter:
        // Before the operand, the end of the text lies in the parameter's name, which gives
        // NoValue. A quoted operand that is no pattern counts as double-quoted, and any other
        // operand as a word.
        if (!top.operand)
            where = ShellPlace::NoValue;
        else if (top.quoted && !top.pattern)
            where = ShellPlace::DoubleQuoted;
        break;
    case Kind::Arithmetic:
        where = ShellPlace::Arithmetic;
        break;
    case Kind::Comment:
        where = ShellPlace::Comment;
        break;
    case Kind::HereDocument:
        where = top.document.literal ? ShellPlace::LiteralHereDocument : ShellPlace::DoubleQuoted;
        place.delimiter = top.document.delimiter;
        break;
    }
    if (where == ShellPlace::NoValue) {
        place.place = ShellPlace::NoValue;
        return place;
    }
    // written keeps the top frame's place. place is overridden by an Arithmetic frame anywhere on
    // the stack, and then by ReadAgain.
    place.option = BeginsArgument();
    place.written = where;
    bool arithmetic = false;
    for (const Frame& frame : m_frames)
        arithmetic = arithmetic || frame.kind == Kind::Arithmetic;
    if (arithmetic)
        place.place = ShellPlace::Arithmetic;
    else if (ReadAgain())
        place.place = ShellPlace::ReadAgain;
    else
        place.place = where;
    return place;
}
