#include "shell/ShellTemplateReader.h"

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Characters that begin an operator outside quotes (a newline is one too).
bool IsOperatorChar(QChar c)
{
    return QStringView(u";&|()<>").contains(c);
}

bool IsNameStart(QChar c)
{
    return c.unicode() < 128 && (c.isLetter() || c == u'_');
}

bool IsNameChar(QChar c)
{
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
}

// The one-character parameters: $@ $* $# $? $- $$ $! and $0 to $9.
bool IsSpecialParameter(QChar c)
{
    return (c.unicode() < 128 && c.isDigit()) || QStringView(u"@*#?-$!").contains(c);
}

bool AllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c.unicode() >= 128 || !c.isDigit())
            return false;
    }
    return true;
}

} // namespace

enum class ParameterStage { Start, Name, Digits, Operator, Word };

struct CShellTemplateReader::Frame
{
    FrameKind kind = FrameKind::Commands;
    // The word this frame's text is part of; null in a here-document's text.
    ShellWord* word = nullptr;
    bool inName = false; // after $ and the first letter of a name

    // Commands: a command list with its grammar.
    std::unique_ptr<CShellCommandGrammar> grammar;
    bool inWord = false;
    ShellWord ownWord;
    ShellWordRole role = ShellWordRole::Plain;
    bool dropTabsNext = false; // the here-document whose word comes next drops tabs
    int hereCommand = -1;
    QList<int> herePipelines;
    QList<HereDocument> hereDocuments; // their text begins at the end of the line

    // Parameter: ${...}, inside double quotes or not.
    bool quoted = false;
    ParameterStage stage = ParameterStage::Start;
    bool length = false;  // ${#name}
    bool pattern = false; // the word of # ## % %%

    // Arithmetic: parentheses open inside $((...)).
    int depth = 0;

    // Backquote: the reader of its text.
    std::unique_ptr<CShellTemplateReader> inner;
    bool dquoted = false;

    // HereDocument: its text, compared with the closing word at each line's start.
    HereDocument document;
    bool feedsShell = false;
    bool lineStart = true;
    qsizetype matched = 0;
    QString line;
};

CShellTemplateReader::CShellTemplateReader()
    : m_ownReading(std::make_unique<ShellReading>())
    , m_reading(*m_ownReading)
{
    Push(FrameKind::Commands, nullptr).grammar = std::make_unique<CShellCommandGrammar>(m_reading, nullptr, false);
}

CShellTemplateReader::CShellTemplateReader(ShellReading& reading, const CShellCommandGrammar* parent,
                                           QList<int> pipelines, bool readAgain, bool arithmetic)
    : m_reading(reading)
    , m_parentPipelines(std::move(pipelines))
    , m_parentReadAgain(readAgain)
    , m_parentArithmetic(arithmetic)
{
    Push(FrameKind::Commands, nullptr).grammar = std::make_unique<CShellCommandGrammar>(m_reading, parent, false);
}

CShellTemplateReader::~CShellTemplateReader() = default;

void CShellTemplateReader::Read(QStringView text)
{
    m_text += text;
    Advance();
}

void CShellTemplateReader::Finish()
{
    m_finished = true;
    Advance();
    // The end of the text ends the word being read.
    Frame& top = Top();
    if (!m_lost && top.kind == FrameKind::Commands && top.inWord)
        EndWord(top, QChar());
}

void CShellTemplateReader::Advance()
{
    while (!m_lost && m_pos < m_text.size() && Step()) {
    }
}

std::optional<QChar> CShellTemplateReader::At(qsizetype k) const
{
    if (m_pos + k < m_text.size())
        return m_text[m_pos + k];
    if (m_boundary)
        return QChar(u'x');
    if (m_finished)
        return QChar();
    return std::nullopt;
}

bool CShellTemplateReader::Beyond(qsizetype k) const
{
    return m_pos + k >= m_text.size();
}

qsizetype CShellTemplateReader::Offset(qsizetype k) const
{
    const bool skip = EatsLineContinuation(*m_frames.back());
    qsizetype offset = 0;
    for (qsizetype step = 0; step < k; ++step) {
        ++offset;
        while (skip && m_pos + offset + 1 < m_text.size() && m_text[m_pos + offset] == u'\\'
               && m_text[m_pos + offset + 1] == u'\n')
            offset += 2;
        // A backslash at the end may begin a line continuation.
        if (skip && m_pos + offset + 1 == m_text.size() && m_text[m_pos + offset] == u'\\' && !m_finished
            && !m_boundary)
            return -1;
    }
    return offset;
}

std::optional<QChar> CShellTemplateReader::Ahead(qsizetype k) const
{
    const qsizetype offset = Offset(k);
    if (offset < 0)
        return std::nullopt;
    return At(offset);
}

void CShellTemplateReader::Consume(qsizetype length)
{
    m_pos += Offset(length - 1) + 1;
}

CShellTemplateReader::Frame& CShellTemplateReader::Push(FrameKind kind, ShellWord* word)
{
    m_frames.push_back(std::make_unique<Frame>());
    Frame& frame = *m_frames.back();
    frame.kind = kind;
    frame.word = kind == FrameKind::Commands ? &frame.ownWord : word;
    return frame;
}

void CShellTemplateReader::Pop()
{
    m_frames.pop_back();
}

CShellTemplateReader::Frame* CShellTemplateReader::CommandsFrame()
{
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        if ((*it)->kind == FrameKind::Commands)
            return it->get();
    }
    return nullptr;
}

void CShellTemplateReader::Literal(Frame& frame, QChar c, bool quoted)
{
    ShellWord* word = frame.word;
    if (!word)
        return;
    if (!quoted && !word->quoted && !word->expands)
        word->head += c;
    word->text += c;
    word->tail += c;
    if (!quoted && (c == u'*' || c == u'?' || c == u'['))
        word->pattern = true;
}

void CShellTemplateReader::Expands(Frame& frame)
{
    if (frame.word) {
        frame.word->expands = true;
        frame.word->tail.clear();
    }
}

bool CShellTemplateReader::QuotedContext(const Frame& frame)
{
    return frame.kind == FrameKind::DoubleQuote || frame.kind == FrameKind::HereDocument
        || (frame.kind == FrameKind::Parameter && frame.quoted);
}

bool CShellTemplateReader::EatsLineContinuation(const Frame& frame) const
{
    switch (frame.kind) {
    case FrameKind::SingleQuote:
    case FrameKind::Comment:
        return false;
    case FrameKind::HereDocument:
        // The closing word is compared with the line as it is written.
        return !frame.document.literal && !frame.lineStart;
    default:
        return true;
    }
}

bool CShellTemplateReader::Step()
{
    Frame& frame = Top();
    const QChar c = m_text[m_pos];
    if (c == u'\\' && EatsLineContinuation(frame)) {
        const std::optional<QChar> next = At(1);
        if (!next)
            return false;
        if (*next == u'\n') {
            m_pos += 2;
            return true;
        }
    }
    if (frame.inName) {
        if (IsNameChar(c)) {
            ++m_pos;
            return true;
        }
        frame.inName = false;
    }
    switch (frame.kind) {
    case FrameKind::Commands:
        return StepCommands(frame, c);
    case FrameKind::SingleQuote:
        if (c == u'\'')
            Pop();
        else
            Literal(frame, c, true);
        ++m_pos;
        return true;
    case FrameKind::DoubleQuote:
        return StepDoubleQuote(frame, c);
    case FrameKind::Parameter:
        return StepParameter(frame, c);
    case FrameKind::Arithmetic:
        return StepArithmetic(frame, c);
    case FrameKind::Backquote:
        return StepBackquote(frame, c);
    case FrameKind::Comment:
        if (c == u'\n')
            Pop();
        else
            ++m_pos;
        return true;
    case FrameKind::HereDocument:
        return StepHereDocument(frame, c);
    }
    return true;
}

bool CShellTemplateReader::StepCommands(Frame& frame, QChar c)
{
    if (frame.inWord)
        return StepCommandsWord(frame, c);
    if (IsBlank(c)) {
        ++m_pos;
        return true;
    }
    if (c == u'#') {
        Push(FrameKind::Comment, nullptr);
        ++m_pos;
        return true;
    }
    if (c == u'\n' || IsOperatorChar(c))
        return StepOperator(frame, c);
    StartWord(frame);
    return StepCommandsWord(frame, c);
}

void CShellTemplateReader::StartWord(Frame& frame)
{
    frame.inWord = true;
    frame.ownWord = ShellWord();
    frame.role = frame.grammar->NextWordRole();
}

bool CShellTemplateReader::StepCommandsWord(Frame& frame, QChar c)
{
    if (IsBlank(c) || c == u'\n' || IsOperatorChar(c)) {
        EndWord(frame, c);
        return true;
    }
    switch (c.unicode()) {
    case u'\'':
    case u'"':
        frame.ownWord.quoted = true;
        Push(c == u'\'' ? FrameKind::SingleQuote : FrameKind::DoubleQuote, &frame.ownWord);
        ++m_pos;
        return true;
    default:
        return StepExpansions(frame, c, {}, false);
    }
}

bool CShellTemplateReader::StepExpansions(Frame& frame, QChar c, QStringView escapable, bool quoted)
{
    switch (c.unicode()) {
    case u'\\':
        return StepEscape(frame, escapable);
    case u'$':
        return StepDollar(frame);
    case u'`':
        StartBackquote(frame, quoted);
        ++m_pos;
        return true;
    default:
        Literal(frame, c, quoted);
        ++m_pos;
        return true;
    }
}

void CShellTemplateReader::EndWord(Frame& frame, QChar next)
{
    frame.inWord = false;
    const ShellWord& word = frame.ownWord;
    if (frame.role == ShellWordRole::HereWord) {
        // An expansion in the word would make the closing line something
        // else than the word as written.
        if (word.expands) {
            Lose();
            return;
        }
        frame.hereDocuments.append(
            HereDocument{word.text, word.quoted, frame.dropTabsNext, frame.hereCommand, frame.herePipelines});
    } else if ((next == u'<' || next == u'>') && !word.quoted && !word.expands && AllDigits(word.text)) {
        // 2>file: the number belongs to the redirection.
        return;
    }
    frame.grammar->Word(word);
    if (frame.grammar->Lost())
        Lose();
}

bool CShellTemplateReader::StepOperator(Frame& frame, QChar c)
{
    switch (c.unicode()) {
    case u'\n':
        Operator(frame, ShellOperator::Newline, 1);
        if (!m_lost && !frame.hereDocuments.isEmpty())
            StartHereDocument(frame);
        return true;
    case u'(':
        Operator(frame, ShellOperator::OpenParen, 1);
        return true;
    case u')':
        if (frame.grammar->CloseParenEndsList()) {
            // A here-document still waiting for its text would be cut off.
            if (!frame.hereDocuments.isEmpty())
                Lose();
            Pop();
            ++m_pos;
        } else {
            Operator(frame, ShellOperator::CloseParen, 1);
        }
        return true;
    default:
        break;
    }
    const std::optional<QChar> next = Ahead(1);
    if (!next)
        return false;
    switch (c.unicode()) {
    case u';':
        if (*next == u';')
            Operator(frame, ShellOperator::CaseEnd, 2);
        else
            Operator(frame, ShellOperator::Semicolon, 1);
        return true;
    case u'&':
        if (*next == u'&')
            Operator(frame, ShellOperator::And, 2);
        else
            Operator(frame, ShellOperator::Ampersand, 1);
        return true;
    case u'|':
        if (*next == u'|')
            Operator(frame, ShellOperator::Or, 2);
        else
            Operator(frame, ShellOperator::Pipe, 1);
        return true;
    case u'<':
        if (*next == u'<') {
            const std::optional<QChar> third = Ahead(2);
            if (!third)
                return false;
            if (*third == u'<')
                Lose(); // no here-strings in dash
            else
                HereDocumentOperator(frame, *third == u'-', *third == u'-' ? 3 : 2);
        } else {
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

void CShellTemplateReader::Operator(Frame& frame, ShellOperator op, qsizetype length)
{
    frame.grammar->Operator(op);
    Consume(length);
    if (frame.grammar->Lost())
        Lose();
}

void CShellTemplateReader::HereDocumentOperator(Frame& frame, bool dropTabs, qsizetype length)
{
    frame.hereCommand = frame.grammar->HereDocumentCommand();
    frame.herePipelines = Pipelines();
    frame.dropTabsNext = dropTabs;
    Operator(frame, ShellOperator::HereDocument, length);
}

void CShellTemplateReader::StartHereDocument(Frame& frame)
{
    if (frame.hereDocuments.isEmpty())
        return;
    const HereDocument document = frame.hereDocuments.takeFirst();
    Frame& text = Push(FrameKind::HereDocument, nullptr);
    text.document = document;
    text.feedsShell = m_reading.commandsStartShells.value(document.command);
}

bool CShellTemplateReader::StepHereDocument(Frame& frame, QChar c)
{
    if (frame.lineStart) {
        const QString& delimiter = frame.document.delimiter;
        if (frame.document.dropTabs && frame.matched == 0 && c == u'\t') {
            frame.line += c;
            ++m_pos;
            return true;
        }
        if (frame.matched < delimiter.size() && c == delimiter[frame.matched]) {
            ++frame.matched;
            frame.line += c;
            ++m_pos;
            return true;
        }
        if (frame.matched == delimiter.size() && c == u'\n') {
            ++m_pos;
            Pop();
            StartHereDocument(Top());
            return true;
        }
        // Not the closing line: what was compared is plain text (the word of
        // a here-document whose text expands holds nothing special), and
        // this character is read as text.
        frame.lineStart = false;
        return true;
    }
    if (c == u'\n') {
        frame.lineStart = true;
        frame.matched = 0;
        frame.line.clear();
        ++m_pos;
        return true;
    }
    frame.line += c;
    if (frame.document.literal) {
        ++m_pos;
        return true;
    }
    return StepExpansions(frame, c, u"$`\\", true);
}

bool CShellTemplateReader::StepEscape(Frame& frame, QStringView escapable)
{
    const std::optional<QChar> next = At(1);
    if (!next || (m_boundary && Beyond(1)))
        return false;
    if (!next->isNull() && (escapable.isEmpty() || escapable.contains(*next))) {
        if (frame.word)
            frame.word->quoted = true;
        Literal(frame, *next, true);
        m_pos += 2;
    } else {
        // A backslash before anything else stays; the character after it
        // is read as usual.
        Literal(frame, u'\\', true);
        ++m_pos;
    }
    return true;
}

bool CShellTemplateReader::StepDollar(Frame& frame)
{
    // A token right after $ is left to wait: nothing can go there.
    const std::optional<QChar> next = Ahead(1);
    if (!next || (m_boundary && Beyond(1)))
        return false;
    if (*next == u'{') {
        Expands(frame);
        const bool quoted = QuotedContext(frame);
        Push(FrameKind::Parameter, frame.word).quoted = quoted;
        Consume(2);
        return true;
    }
    if (*next == u'(') {
        const std::optional<QChar> third = Ahead(2);
        if (!third)
            return false;
        Expands(frame);
        if (*third == u'(') {
            Push(FrameKind::Arithmetic, frame.word);
            Consume(3);
        } else {
            OpenSubstitution();
            Consume(2);
        }
        return true;
    }
    if (IsNameStart(*next)) {
        Expands(frame);
        frame.inName = true;
        Consume(1);
        return true;
    }
    if (IsSpecialParameter(*next)) {
        Expands(frame);
        Consume(2);
        return true;
    }
    // $ before anything else ($', $", a blank) is the character itself.
    Literal(frame, u'$', true);
    ++m_pos;
    return true;
}

void CShellTemplateReader::OpenSubstitution()
{
    const CShellCommandGrammar* parent = CommandsFrame()->grammar.get();
    Frame& list = Push(FrameKind::Commands, nullptr);
    list.grammar = std::make_unique<CShellCommandGrammar>(m_reading, parent, true);
}

void CShellTemplateReader::StartBackquote(Frame& frame, bool dquoted)
{
    Expands(frame);
    const CShellCommandGrammar* parent = CommandsFrame()->grammar.get();
    const QList<int> pipelines = Pipelines();
    const bool readAgain = ReadAgain();
    const bool arithmetic = Arithmetic();
    Frame& quoted = Push(FrameKind::Backquote, frame.word);
    quoted.dquoted = dquoted;
    quoted.inner.reset(new CShellTemplateReader(m_reading, parent, pipelines, readAgain, arithmetic));
}

bool CShellTemplateReader::StepBackquote(Frame& frame, QChar c)
{
    if (c == u'`') {
        frame.inner->Finish();
        Pop();
        ++m_pos;
        return true;
    }
    if (c != u'\\') {
        frame.inner->Read(QStringView(&c, 1));
        ++m_pos;
        return true;
    }
    // The text is collected first, a backslash dropped before \ ` $ (and "
    // inside double quotes); then it is read as a command line of its own.
    const std::optional<QChar> next = At(1);
    if (!next || (m_boundary && Beyond(1)))
        return false;
    if (next->isNull()) {
        ++m_pos;
        return true;
    }
    const QChar escaped = *next;
    if (escaped == u'\\' || escaped == u'`' || escaped == u'$' || (frame.dquoted && escaped == u'"'))
        frame.inner->Read(QStringView(&escaped, 1));
    else
        frame.inner->Read(QString{u'\\', escaped});
    m_pos += 2;
    return true;
}

bool CShellTemplateReader::StepDoubleQuote(Frame& frame, QChar c)
{
    switch (c.unicode()) {
    case u'"':
        Pop();
        ++m_pos;
        return true;
    default:
        return StepExpansions(frame, c, u"$`\"\\", true);
    }
}

bool CShellTemplateReader::StepParameter(Frame& frame, QChar c)
{
    switch (frame.stage) {
    case ParameterStage::Start:
        if (c == u'#' && !frame.length) {
            frame.length = true;
        } else if (c == u'}' && frame.length) {
            Pop(); // ${#}
        } else if (IsNameStart(c)) {
            frame.stage = ParameterStage::Name;
        } else if (c.unicode() < 128 && c.isDigit()) {
            frame.stage = ParameterStage::Digits;
        } else if (IsSpecialParameter(c)) {
            frame.stage = ParameterStage::Operator;
        } else {
            Lose();
        }
        ++m_pos;
        return true;
    case ParameterStage::Name:
    case ParameterStage::Digits:
        if (frame.stage == ParameterStage::Name ? IsNameChar(c) : (c.unicode() < 128 && c.isDigit())) {
            ++m_pos;
            return true;
        }
        frame.stage = ParameterStage::Operator;
        return true;
    case ParameterStage::Operator: {
        if (c == u'}') {
            Pop();
            ++m_pos;
            return true;
        }
        if (frame.length) {
            Lose();
            return true;
        }
        const std::optional<QChar> next = Ahead(1);
        if (!next)
            return false;
        if (c == u':') {
            if (m_boundary && Beyond(1))
                return false;
            if (!QStringView(u"-=?+").contains(*next)) {
                Lose();
                return true;
            }
            Consume(2);
        } else if (QStringView(u"-=?+").contains(c)) {
            Consume(1);
        } else if (c == u'#' || c == u'%') {
            frame.pattern = true;
            Consume(*next == c ? 2 : 1);
        } else {
            Lose();
            return true;
        }
        frame.stage = ParameterStage::Word;
        return true;
    }
    case ParameterStage::Word:
        break;
    }
    switch (c.unicode()) {
    case u'}':
        Pop();
        ++m_pos;
        return true;
    case u'"':
        Push(FrameKind::DoubleQuote, frame.word);
        ++m_pos;
        return true;
    case u'\'':
        // Inside double quotes an apostrophe in the word is itself.
        if (frame.quoted)
            break;
        Push(FrameKind::SingleQuote, frame.word);
        ++m_pos;
        return true;
    default:
        break;
    }
    return StepExpansions(frame, c, frame.quoted ? QStringView(u"$`\"\\}") : QStringView(), frame.quoted);
}

bool CShellTemplateReader::StepArithmetic(Frame& frame, QChar c)
{
    switch (c.unicode()) {
    case u'(':
        ++frame.depth;
        ++m_pos;
        return true;
    case u')': {
        if (frame.depth > 0) {
            --frame.depth;
            ++m_pos;
            return true;
        }
        const std::optional<QChar> next = Ahead(1);
        if (!next)
            return false;
        if (*next == u')') {
            Pop();
            Consume(2);
        } else {
            Lose();
        }
        return true;
    }
    case u'$':
        return StepDollar(frame);
    case u'`':
        StartBackquote(frame, false);
        ++m_pos;
        return true;
    case u'\\':
    case u'\'':
    case u'"':
        // dash reads no quotes in arithmetic; where it stops is not followed.
        Lose();
        return true;
    default:
        ++m_pos;
        return true;
    }
}

QList<int> CShellTemplateReader::Pipelines() const
{
    if (m_frames.back()->kind == FrameKind::Backquote)
        return m_frames.back()->inner->Pipelines();
    QList<int> ids = m_parentPipelines;
    for (const auto& frame : m_frames) {
        if (frame->kind == FrameKind::Commands)
            ids += frame->grammar->Pipelines();
        else if (frame->kind == FrameKind::HereDocument)
            ids = frame->document.pipelines; // the pipelines of its operator's line, all levels
    }
    return ids;
}

bool CShellTemplateReader::Arithmetic() const
{
    for (const auto& frame : m_frames) {
        if (frame->kind == FrameKind::Arithmetic)
            return true;
    }
    return m_parentArithmetic;
}

bool CShellTemplateReader::ReadAgain() const
{
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const Frame& frame = *m_frames[i];
        const bool top = i + 1 == m_frames.size();
        if (frame.kind == FrameKind::HereDocument && frame.feedsShell)
            return true;
        // A list below the top is inside one of its words, unless a
        // here-document's text is what lies above it.
        if (frame.kind == FrameKind::Commands && (frame.inWord || top)) {
            const ShellWordRole role = frame.inWord ? frame.role : frame.grammar->NextWordRole();
            if (role == ShellWordRole::ReadAgain)
                return true;
        }
    }
    return m_parentReadAgain;
}

ShellTokenPlace CShellTemplateReader::TokenPlace()
{
    const auto only = [](ShellPlace where) {
        ShellTokenPlace place;
        place.place = where;
        return place;
    };
    // What waits for its next character is settled as before the first
    // character of a word, as far as that can be told.
    m_boundary = true;
    Advance();
    m_boundary = false;
    if (m_lost)
        return only(ShellPlace::Unsure);
    const QStringView rest = QStringView(m_text).sliced(m_pos);
    // A backslash escapes what follows it.
    if (rest.startsWith(u'\\'))
        return only(ShellPlace::Unsure);
    // Right after $, or after ${name: a name or an operator would follow.
    if (rest == u"$" || (Top().kind == FrameKind::Parameter && Top().stage != ParameterStage::Word))
        return only(ShellPlace::NoValue);
    return FramePlace();
}

ShellTokenPlace CShellTemplateReader::FramePlace()
{
    const Frame& top = *m_frames.back();
    ShellTokenPlace place;
    place.afterName = top.inName;
    ShellPlace where = ShellPlace::Word;
    switch (top.kind) {
    case FrameKind::Commands:
        if ((top.inWord ? top.role : top.grammar->NextWordRole()) == ShellWordRole::HereWord)
            where = ShellPlace::NoValue;
        break;
    case FrameKind::SingleQuote:
        where = ShellPlace::SingleQuoted;
        break;
    case FrameKind::DoubleQuote:
        where = ShellPlace::DoubleQuoted;
        break;
    case FrameKind::Parameter:
        // A pattern inside double quotes is still a pattern: the value goes
        // in quoted again.
        if (top.stage != ParameterStage::Word)
            where = ShellPlace::NoValue;
        else if (top.quoted && !top.pattern)
            where = ShellPlace::DoubleQuoted;
        break;
    case FrameKind::Arithmetic:
        where = ShellPlace::Arithmetic;
        break;
    case FrameKind::Backquote: {
        ShellTokenPlace inner = top.inner->TokenPlace();
        // Its text passes the backquotes' own backslash rules as it stands.
        if (inner.place == ShellPlace::LiteralHereDocument)
            inner.place = ShellPlace::Unsure;
        return inner;
    }
    case FrameKind::Comment:
        where = ShellPlace::Comment;
        break;
    case FrameKind::HereDocument:
        if (top.document.literal) {
            where = ShellPlace::LiteralHereDocument;
            place.delimiter = top.document.delimiter;
            place.dropTabs = top.document.dropTabs;
            place.lineBefore = top.line;
        } else {
            where = ShellPlace::DoubleQuoted;
        }
        break;
    }
    if (where == ShellPlace::NoValue) {
        place.place = ShellPlace::NoValue;
    } else if (Arithmetic()) {
        place.place = ShellPlace::Arithmetic;
        place.written = where;
    } else if (ReadAgain()) {
        place.place = ShellPlace::ReadAgain;
    } else {
        place.place = where;
    }
    return place;
}
