/*
 * Reads dash command text in pieces, keeping a stack of frames: a command list at the bottom, then
 * quotes, ${...}, $((...)), backquotes, comments and here-document bodies as they open. Read drops
 * consumed text, appends the new text and runs Step on the top frame until the text runs out, the
 * reader is lost, or a step needs a character not yet given. A command-list frame builds each word
 * and hands it to its grammar when the word ends; other frames add to that word or mark it
 * expanded. Backquoted text goes to an inner reader sharing this ShellReading, and text a shell
 * reads again goes to readers that share only the closing-word list.
 */
#include "shell/ShellTemplateReader.h"

#include "shell/ShellTemplateFrames.h"

#include <cstdint>
#include <string_view>

namespace {

bool IsBlank(QChar c)
{
    // Only space and tab: a newline is an operator and is tested on its own by the callers.
    return c == u' ' || c == u'\t';
}

// Characters that begin an operator outside quotes (a newline is one too).
bool IsOperatorChar(QChar c)
{
    // Callers test '\n' beside this, so each of these seven characters, or a newline, ends a word
    // and starts an operator.
    switch (c.unicode()) {
    case u';':
    case u'&':
    case u'|':
    case u'(':
    case u')':
    case u'<':
    case u'>':
        return true;
    default:
        return false;
    }
}

// A set of ASCII characters, looked up by bit.
class CAsciiSet
{
public:
    // Each character c sets bit c & 63 of word c >> 6: '$' (36) sets bit 36 of the first word and
    // '}' (125) sets bit 61 of the second. Only characters below 128 may be given, since c >> 6
    // must pick one of the two words.
    constexpr explicit CAsciiSet(std::u16string_view characters)
    {
        for (const char16_t c : characters)
            m_bits[c >> 6] |= std::uint64_t(1) << (c & 63);
    }
    bool Contains(QChar c) const
    {
        const char16_t u = c.unicode();
        // A character of 128 or more is never a stop, so any non-ASCII text is always plain and
        // stays inside a run.
        return u < 128 && ((m_bits[u >> 6] >> (u & 63)) & 1) != 0;
    }

private:
    // Two 64-bit words cover the 128 ASCII characters.
    std::uint64_t m_bits[2] = {0, 0};
};

// The characters that end a run of plain text, by where it stands.
const CAsciiSet& Stops(TextRun run)
{
    // '#' is not a stop in a word: it starts a comment only where a word would start, so inside a
    // word it is plain. '*', '?' and '[' are plain too; Literal scans for them.
    static constexpr CAsciiSet word(u" \t\n;&|()<>'\"\\$`");
    static constexpr CAsciiSet doubleQuoted(u"\"\\$`");
    static constexpr CAsciiSet singleQuoted(u"'");
    static constexpr CAsciiSet comment(u"\n");
    static constexpr CAsciiSet parameter(u"}\"'\\$`");
    // Unlike the unquoted parameter set, this one has no apostrophe: inside double quotes an
    // apostrophe in the word is plain text and runs on.
    static constexpr CAsciiSet quotedParameter(u"}\"\\$`");
    // The newline stops a run so each line's start is compared again with the closing word.
    static constexpr CAsciiSet hereDocument(u"\n\\$`");
    switch (run) {
    case TextRun::Word:
        return word;
    case TextRun::DoubleQuoted:
        return doubleQuoted;
    case TextRun::SingleQuoted:
        return singleQuoted;
    case TextRun::Comment:
    // A here-document whose word was quoted expands nothing, so only the line break ends a run, as
    // in a comment.
    case TextRun::LiteralHereDocument:
        return comment;
    case TextRun::Parameter:
        return parameter;
    case TextRun::HereDocument:
        return hereDocument;
    case TextRun::QuotedParameter:
        break;
    }
    return quotedParameter;
}

bool IsNameStart(QChar c)
{
    // ASCII only: a non-ASCII letter after $ starts no name, so the $ stays a character.
    return c.unicode() < 128 && (c.isLetter() || c == u'_');
}

bool IsNameChar(QChar c)
{
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
}

// The one-character parameters: $@ $* $# $? $- $$ $! and $0 to $9.
bool IsSpecialParameter(QChar c)
{
    // '#' also counts here, so $# is a parameter; StepParameter tests '#' first where it means a
    // length.
    return (c.unicode() < 128 && c.isDigit()) || QStringView(u"@*#?-$!").contains(c);
}

// "<<" in a word's text, looked for in place: words are short, and most
// hold no "<" at all.
bool HoldsHereDocumentOperator(QStringView text)
{
    // Each '<' is compared with the one before it: "a<<b" is found at index 2, and a text of fewer
    // than two characters holds none.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'<' && text[i - 1] == u'<')
            return true;
    }
    return false;
}

bool AllDigits(const QString& text)
{
    // An empty word is no file-descriptor number, so it is never taken into a redirection.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c.unicode() >= 128 || !c.isDigit())
            return false;
    }
    return true;
}

} // namespace

// m_ownReading and m_ownClosingWords are declared before m_reading, so the reference binds to a
// reading already built, and the closing words land in this object's own list.
CShellTemplateReader::CShellTemplateReader(const ShellFunctionKnowledge& functions)
    : m_ownReading(std::make_unique<ShellReading>())
    , m_reading(*m_ownReading)
{
    m_reading.functions = functions;
    m_reading.closingWords = &m_ownClosingWords;
    Push<CommandsFrame>(m_reading, nullptr, false);
}

// A backquote's reader shares the parent's reading, so functions, calls, closing words and fed
// pipelines it finds go to the same place; the pipelines and the read-again and arithmetic flags
// are kept as they stood where the backquote opened.
CShellTemplateReader::CShellTemplateReader(ShellReading& reading, const CShellCommandGrammar* parent,
                                           QList<int> pipelines, bool readAgain, bool arithmetic)
    : m_reading(reading)
    , m_parentPipelines(std::move(pipelines))
    , m_parentReadAgain(readAgain)
    , m_parentArithmetic(arithmetic)
{
    Push<CommandsFrame>(m_reading, parent, false);
}

// A reading of its own, empty of function knowledge, whose closing words still go to the given
// list; through AgainReader every level of text read again appends to one list.
CShellTemplateReader::CShellTemplateReader(QStringList* closingWords)
    : m_ownReading(std::make_unique<ShellReading>())
    , m_reading(*m_ownReading)
{
    m_reading.closingWords = closingWords;
    Push<CommandsFrame>(m_reading, nullptr, false);
}

CShellTemplateReader::~CShellTemplateReader() = default;

std::unique_ptr<CShellTemplateReader> CShellTemplateReader::AgainReader() const
{
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<CShellTemplateReader>(new CShellTemplateReader(m_reading.closingWords));
}

void CShellTemplateReader::CollectClosingWords(const QString& text) const
{
    // The probe is thrown away: only the closing words it appends to the shared list outlast it.
    CShellTemplateReader probe(m_reading.closingWords);
    probe.Read(text);
    // The newline ends the text's last line, so every word after a << is ended and its closing
    // word recorded before Finish.
    probe.Read(u"\n");
    probe.Finish();
}

void CShellTemplateReader::Read(QStringView text)
{
    // A lost reading reads nothing more.
    if (m_lost)
        return;
    // Consumed text goes first, so m_text holds only what is still to be read plus what a
    // here-document may rewind over.
    ForgetReadText();
    m_text += text;
    Advance();
}

void CShellTemplateReader::ForgetReadText()
{
    // The text read is never looked at again, but for the characters a
    // here-document's line compared with its closing word: they are read
    // again when the comparison fails. Dropping them from the front moves
    // no characters.
    qsizetype keep = 0;
    if (Top().kind == FrameKind::HereDocument)
        keep = static_cast<const HereDocumentFrame&>(Top()).document.delimiter.size();
    // With closing word "EOF" and m_pos at 10, seven characters go and m_pos becomes 3; where
    // m_pos is below the kept length nothing is dropped.
    const qsizetype drop = m_pos - keep;
    if (drop > 0) {
        m_text.remove(0, drop);
        m_pos -= drop;
    }
}

void CShellTemplateReader::Finish()
{
    // With m_finished set, At gives a null character past the end instead of nullopt, so steps
    // waiting on a next character now settle.
    m_finished = true;
    Advance();
    // The end of the text ends the word being read, and the commands of
    // every list still open.
    if (!m_lost && Top().kind == FrameKind::Commands) {
        auto& top = static_cast<CommandsFrame&>(Top());
        if (top.inWord)
            EndWord(top, QChar());
    }
    // Frames are ended from the bottom up, so the outermost list's grammar ends first.
    for (const auto& frame : m_frames) {
        if (frame->kind == FrameKind::Commands)
            static_cast<CommandsFrame&>(*frame).grammar.End();
    }
}

void CShellTemplateReader::Advance()
{
    // Step returns false when it needs a character not yet read; the loop then stops with m_pos on
    // that character until Read or Finish comes.
    while (!m_lost && m_pos < m_text.size() && Step()) {
    }
}

// For text ";" at m_pos with more to come, At(1) is nullopt and StepOperator waits to tell ";"
// from ";;"; once finished it is null and ";" is taken.
std::optional<QChar> CShellTemplateReader::At(qsizetype k) const
{
    if (m_pos + k < m_text.size())
        return m_text[m_pos + k];
    // While settling at a boundary any character past the text reads as a letter, since the token
    // to come begins a word.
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

// Counts k characters ahead, skipping each backslash-newline pair met after a step; one at m_pos
// itself was already eaten by Step. The top frame decides whether pairs are skipped at all.
qsizetype CShellTemplateReader::Offset(qsizetype k) const
{
    qsizetype offset = 0;
    for (qsizetype step = 0; step < k; ++step) {
        ++offset;
        // Only a backslash begins a line continuation.
        if (m_pos + offset >= m_text.size() || m_text[m_pos + offset] != u'\\'
            || !EatsLineContinuation(*m_frames.back()))
            continue;
        // For ";\", newline, ";" at m_pos, Offset(1) steps to the backslash, skips the pair and
        // returns 3, so Ahead(1) is ';' and the two are read as ";;".
        while (m_pos + offset + 1 < m_text.size() && m_text[m_pos + offset] == u'\\'
               && m_text[m_pos + offset + 1] == u'\n')
            offset += 2;
        // A backslash at the end may begin a line continuation.
        if (m_pos + offset + 1 == m_text.size() && m_text[m_pos + offset] == u'\\' && !m_finished && !m_boundary)
            return -1;
    }
    return offset;
}

std::optional<QChar> CShellTemplateReader::Ahead(qsizetype k) const
{
    // A -1 from Offset turns into nullopt, the same wait as text not yet read.
    const qsizetype offset = Offset(k);
    if (offset < 0)
        return std::nullopt;
    return At(offset);
}

void CShellTemplateReader::Consume(qsizetype length)
{
    // Moves past length characters and every continuation between them. Each caller has first had
    // a character from Ahead(length - 1), so Offset is not -1 here.
    m_pos += Offset(length - 1) + 1;
}

void CShellTemplateReader::Push(FrameKind kind, ShellWord* word)
{
    m_frames.push_back(std::make_unique<Frame>(kind, word));
}

template <typename KindFrame, typename... Arguments>
KindFrame& CShellTemplateReader::Push(Arguments&&... arguments)
{
    // The reference is taken before the pointer moves into the vector; the frame itself stays
    // where it was built.
    auto frame = std::make_unique<KindFrame>(std::forward<Arguments>(arguments)...);
    KindFrame& pushed = *frame;
    m_frames.push_back(std::move(frame));
    return pushed;
}

void CShellTemplateReader::Pop()
{
    // The popped frame is destroyed: every caller finishes with it (an inner Finish, a grammar's
    // End) before this and afterwards only moves m_pos or uses the new top.
    m_frames.pop_back();
}

const CShellTemplateReader::CommandsFrame& CShellTemplateReader::InnermostCommands() const
{
    // The bottom frame is always a command list.
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        if ((*it)->kind == FrameKind::Commands)
            return static_cast<const CommandsFrame&>(**it);
    }
    return static_cast<const CommandsFrame&>(*m_frames.front());
}

void CShellTemplateReader::Literal(Frame& frame, QStringView text, bool quoted)
{
    // Frames without a word, such as a comment, take the text nowhere.
    ShellWord* word = frame.word;
    if (!word)
        return;
    word->text += text;
    if (word->keepsCode)
        word->codeText += text;
    // The text read again gets the characters as they stand after unquoting: an escaped '$'
    // arrives as '$'.
    if (word->again)
        word->again->Read(text);
    if (quoted)
        return;
    // headLength follows the word while nothing in it was quoted or expanded, so it ends up as the
    // length of its plain leading part.
    if (!word->quoted && !word->expands)
        word->headLength = word->text.size();
    // A [ without a ] after it is itself: [ is the test command.
    for (const QChar c : text) {
        // Quoted text never reaches this scan, so a quoted '*' is plain. For "[x]", '[' sets
        // bracket and the later ']' marks a pattern; a ']' before any '[' marks nothing.
        if (c == u'*' || c == u'?' || (c == u']' && word->bracket))
            word->pattern = true;
        else if (c == u'[')
            word->bracket = true;
    }
}

void CShellTemplateReader::Expands(Frame& frame)
{
    if (frame.word) {
        // expansionStart is set at the first expansion only, while tailStart moves to each one:
        // for a$x-b the text is "a-b" with both at 1, since a name's characters are skipped, not
        // added.
        if (!frame.word->expands)
            frame.word->expansionStart = frame.word->text.size();
        frame.word->expands = true;
        frame.word->tailStart = frame.word->text.size();
        if (frame.word->keepsCode)
            frame.word->codeText += QChar(0xFFFC);
        // What the expansion gives is not known: the text read again is not
        // followed from here.
        if (frame.word->again)
            frame.word->again->Lose();
    }
}

qsizetype CShellTemplateReader::PlainRun(TextRun run) const
{
    const CAsciiSet& stops = Stops(run);
    qsizetype end = m_pos;
    while (end < m_text.size() && !stops.Contains(m_text[end]))
        ++end;
    return end - m_pos;
}

bool CShellTemplateReader::QuotedContext(const Frame& frame)
{
    // Tells a ${...} opened here whether its word is inside quotes, which changes how its quotes
    // and escapes are read.
    return frame.kind == FrameKind::DoubleQuote || frame.kind == FrameKind::HereDocument
        || (frame.kind == FrameKind::Parameter && static_cast<const ParameterFrame&>(frame).quoted);
}

bool CShellTemplateReader::EatsLineContinuation(const Frame& frame) const
{
    switch (frame.kind) {
    // In single quotes a backslash is itself, and in a comment a backslash-newline ends the
    // comment at the newline.
    case FrameKind::SingleQuote:
    case FrameKind::Comment:
        return false;
    case FrameKind::HereDocument: {
        // The closing word is compared with the line as it is written.
        const auto& here = static_cast<const HereDocumentFrame&>(frame);
        return !here.document.literal && !here.lines.Comparing();
    }
    default:
        return true;
    }
}

bool CShellTemplateReader::Step()
{
    Frame& frame = Top();
    const QChar c = m_text[m_pos];
    // Continuations are removed before anything else looks at the character, so $a, backslash,
    // newline, b reads as the name ab.
    if (c == u'\\' && EatsLineContinuation(frame)) {
        const std::optional<QChar> next = At(1);
        // The character after the backslash is not here yet: wait.
        if (!next)
            return false;
        if (*next == u'\n') {
            m_pos += 2;
            return true;
        }
    }
    // inName is set by StepDollar and the name's characters are skipped, not added to the word; it
    // stays set across a Read that cuts the name.
    if (frame.inName) {
        // The rest of the name at once.
        if (IsNameChar(c)) {
            do
                ++m_pos;
            while (m_pos < m_text.size() && IsNameChar(m_text[m_pos]));
            return true;
        }
        // The first character past the name is then read by the frame as usual.
        frame.inName = false;
    }
    switch (frame.kind) {
    case FrameKind::Commands:
        return StepCommands(static_cast<CommandsFrame&>(frame), c);
    case FrameKind::SingleQuote:
        // The closing quote pops the frame; everything else up to it is quoted text.
        if (c == u'\'') {
            Pop();
            ++m_pos;
        } else {
            const qsizetype run = PlainRun(TextRun::SingleQuoted);
            Literal(frame, QStringView(m_text).sliced(m_pos, run), true);
            m_pos += run;
        }
        return true;
    case FrameKind::DoubleQuote:
        return StepDoubleQuote(frame, c);
    case FrameKind::Parameter:
        return StepParameter(static_cast<ParameterFrame&>(frame), c);
    case FrameKind::Arithmetic:
        return StepArithmetic(static_cast<ArithmeticFrame&>(frame), c);
    case FrameKind::Backquote:
        return StepBackquote(static_cast<BackquoteFrame&>(frame), c);
    case FrameKind::Comment:
        // The newline is left unread, so the command list below reads it as an operator.
        if (c == u'\n')
            Pop();
        else
            m_pos += PlainRun(TextRun::Comment);
        return true;
    case FrameKind::HereDocument:
        return StepHereDocument(static_cast<HereDocumentFrame&>(frame), c);
    }
    return true;
}

bool CShellTemplateReader::StepCommands(CommandsFrame& frame, QChar c)
{
    if (frame.inWord)
        return StepCommandsWord(frame, c);
    if (IsBlank(c)) {
        ++m_pos;
        return true;
    }
    // Only where a word would start does '#' open a comment.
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

void CShellTemplateReader::StartWord(CommandsFrame& frame)
{
    frame.inWord = true;
    // The text keeps its buffer from word to word; while the grammar holds
    // the last one (a command's name), the other buffer takes its place.
    QString text = std::move(frame.ownWord.text);
    if (!text.isDetached())
        std::swap(text, frame.spareText);
    text.resize(0);
    frame.ownWord = ShellWord();
    frame.ownWord.text = std::move(text);
    // The grammar decides, before the word is read, its role, whether it may be an option and
    // whether its code text is kept.
    frame.role = frame.grammar.NextWordRole();
    frame.mayBeOption = frame.grammar.NextWordMayBeOption();
    frame.ownWord.keepsCode = frame.grammar.NextWordKeepsCode();
    // A read-again word keeps the previous again reader only while the grammar joins such words
    // into one text; it gets a fresh one otherwise, and every other role drops it.
    if (frame.role != ShellWordRole::ReadAgain)
        frame.again.reset();
    else if (!frame.again || !frame.grammar.JoinsWordsReadAgain())
        frame.again = AgainReader();
    frame.dashReadsAgain = frame.grammar.DashReadsAgain();
    frame.ownWord.again = frame.again.get();
}

bool CShellTemplateReader::StepCommandsWord(CommandsFrame& frame, QChar c)
{
    // The character that ends the word is not consumed: StepCommands reads it next, skipping a
    // blank or reading the operator.
    if (IsBlank(c) || c == u'\n' || IsOperatorChar(c)) {
        EndWord(frame, c);
        return true;
    }
    switch (c.unicode()) {
    case u'\'':
    case u'"':
        // Any quote, even an empty pair, makes the word quoted.
        frame.ownWord.quoted = true;
        Push(c == u'\'' ? FrameKind::SingleQuote : FrameKind::DoubleQuote, &frame.ownWord);
        ++m_pos;
        return true;
    default:
        return StepExpansions(frame, c, {}, false, TextRun::Word);
    }
}

bool CShellTemplateReader::StepExpansions(Frame& frame, QChar c, QStringView escapable, bool quoted, TextRun run)
{
    switch (c.unicode()) {
    case u'\\':
        // escapable empty means any character may be escaped, as outside quotes.
        return StepEscape(frame, escapable);
    case u'$':
        return StepDollar(frame);
    case u'`':
        StartBackquote(frame, quoted);
        ++m_pos;
        return true;
    default: {
        // The plain characters up to the next one that means something here.
        const qsizetype length = PlainRun(run);
        Literal(frame, QStringView(m_text).sliced(m_pos, length), quoted);
        m_pos += length;
        return true;
    }
    }
}

void CShellTemplateReader::EndWord(CommandsFrame& frame, QChar next)
{
    frame.inWord = false;
    const ShellWord& word = frame.ownWord;
    // The word after << is the closing word; it is queued with the tab rule, command and pipelines
    // saved at the operator, and literal when quoted.
    if (frame.role == ShellWordRole::HereWord) {
        // An expansion in the word would make the closing line something
        // else than the word as written.
        if (word.expands) {
            Lose();
            return;
        }
        frame.hereDocuments.append(
            HereDocument{word.text, word.quoted, frame.dropTabsNext, frame.hereCommand, frame.herePipelines});
        m_reading.closingWords->append(word.text);
    } else if ((next == u'<' || next == u'>') && !word.quoted && !word.expands && AllDigits(word.text)) {
        // 2>file: the number belongs to the redirection.
        return;
    }
    // eval and the like join their words with blanks.
    if (frame.again)
        frame.again->Read(u" ");
    // A data word may still reach a shell (printed into a pipeline that
    // feeds one): the here-documents it would hold are known.
    if (frame.role != ShellWordRole::ReadAgain && HoldsHereDocumentOperator(word.text))
        CollectClosingWords(word.text);
    // A function called where a shell reads what it prints: its body is
    // text read again; so is it when a pipeline that feeds a shell calls it.
    if (frame.grammar.ExpectsCommand() && word.Literal() && m_reading.functions.defined.contains(word.text)) {
        frame.inWord = true;
        if (ReadAgain())
            m_reading.functions.fed.insert(word.text);
        frame.inWord = false;
        frame.grammar.Word(word);
        // Each call of a known function is recorded with the pipelines it stands in.
        m_reading.calls.append(ShellCommandCall{word.text, Pipelines()});
    } else {
        frame.grammar.Word(word);
    }
    if (frame.grammar.Lost())
        Lose();
}

bool CShellTemplateReader::StepOperator(CommandsFrame& frame, QChar c)
{
    switch (c.unicode()) {
    // A newline, '(' and ')' need no character after them; the others wait on Ahead(1).
    case u'\n':
        Operator(frame, ShellOperator::Newline, 1);
        // The bodies of here-documents queued on this line start right after its newline, the
        // first queued first.
        if (!m_lost && !frame.hereDocuments.isEmpty())
            StartHereDocument(frame);
        return true;
    case u'(':
        Operator(frame, ShellOperator::OpenParen, 1);
        return true;
    case u')':
        // The ')' of a $(...) ends its list: the substitution's frame goes and the reader goes
        // back to the frame below.
        if (frame.grammar.CloseParenEndsList()) {
            // A here-document still waiting for its text would be cut off.
            if (!frame.hereDocuments.isEmpty())
                Lose();
            frame.grammar.End();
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
            // The third character is needed to tell "<<", "<<-" and "<<<" apart.
            const std::optional<QChar> third = Ahead(2);
            if (!third)
                return false;
            if (*third == u'<')
                Lose(); // no here-strings in dash
            else
                HereDocumentOperator(frame, *third == u'-', *third == u'-' ? 3 : 2);
        } else {
            // "<&" and "<>" are two characters; any other '<' is one.
            Operator(frame, ShellOperator::Redirect, *next == u'&' || *next == u'>' ? 2 : 1);
        }
        return true;
    case u'>':
        // ">&", ">>" and ">|" are two characters; any other '>' is one.
        Operator(frame, ShellOperator::Redirect, QStringView(u">&|").contains(*next) ? 2 : 1);
        return true;
    default:
        return true;
    }
}

void CShellTemplateReader::Operator(CommandsFrame& frame, ShellOperator op, qsizetype length)
{
    // A redirection or << leaves the command going on, so joined read-again text goes on after it.
    if (op != ShellOperator::Redirect && op != ShellOperator::HereDocument)
        frame.again.reset();
    frame.grammar.Operator(op);
    Consume(length);
    if (frame.grammar.Lost())
        Lose();
}

void CShellTemplateReader::HereDocumentOperator(CommandsFrame& frame, bool dropTabs, qsizetype length)
{
    // The command and pipelines are taken at the operator, since the closing word and the body
    // come later, when they may have changed.
    frame.hereCommand = frame.grammar.HereDocumentCommand();
    frame.herePipelines = Pipelines();
    frame.dropTabsNext = dropTabs;
    Operator(frame, ShellOperator::HereDocument, length);
}

void CShellTemplateReader::StartHereDocument(CommandsFrame& frame)
{
    if (frame.hereDocuments.isEmpty())
        return;
    // Bodies follow in the order their operators stood on the line.
    HereDocument document = frame.hereDocuments.takeFirst();
    const bool feedsShell = m_reading.commandsStartShells.value(document.command);
    const auto code = m_reading.commandsReadingCode.constFind(document.command);
    // The body of a command that starts a shell gets a reader of its own, so its text is read as
    // commands; a command known to read code gets its language.
    Push<HereDocumentFrame>(std::move(document), feedsShell ? AgainReader() : nullptr,
                            code == m_reading.commandsReadingCode.cend()
                                ? std::nullopt
                                : std::optional<ShellPrograms::CodeLanguage>(*code));
}

bool CShellTemplateReader::StepHereDocument(HereDocumentFrame& frame, QChar c)
{
    qsizetype back = 0;
    bool cut = false;
    // lines decides, character by character, whether the character belongs to a line's comparison
    // with the closing word or is text.
    switch (frame.lines.Next(c, back, cut)) {
    case CShellHereDocumentLines::Step::Dropped:
    case CShellHereDocumentLines::Step::Compared:
        ++m_pos;
        return true;
    case CShellHereDocumentLines::Step::Closes:
        ++m_pos;
        Pop();
        // Below a here-document's text lies the command list of its line.
        StartHereDocument(static_cast<CommandsFrame&>(Top()));
        return true;
    case CShellHereDocumentLines::Step::ReadAgain:
        // What was compared is read again as text, as dash does.
        m_pos -= back;
        return true;
    case CShellHereDocumentLines::Step::Text:
        break;
    }
    // Past a line's start, the rest of the line up to its break is text,
    // whatever a run of it holds.
    if (c == u'\n' || frame.document.literal) {
        // A newline is taken alone, so the next line's start is compared again.
        const qsizetype length = c == u'\n' ? 1 : PlainRun(TextRun::LiteralHereDocument);
        if (frame.again)
            frame.again->Read(QStringView(m_text).sliced(m_pos, length));
        m_pos += length;
        return true;
    }
    return StepExpansions(frame, c, u"$`\\", true, TextRun::HereDocument);
}

bool CShellTemplateReader::StepEscape(Frame& frame, QStringView escapable)
{
    const std::optional<QChar> next = At(1);
    if (!next || (m_boundary && Beyond(1)))
        return false;
    // A null next is the end of finished text, where the backslash stays. In double quotes "\a"
    // keeps both characters, while "\$" gives "$" and marks the word quoted.
    if (!next->isNull() && (escapable.isEmpty() || escapable.contains(*next))) {
        if (frame.word)
            frame.word->quoted = true;
        const QChar escaped = *next;
        Literal(frame, QStringView(&escaped, 1), true);
        m_pos += 2;
    } else {
        // A backslash before anything else stays; the character after it
        // is read as usual.
        Literal(frame, u"\\", true);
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
        Push<ParameterFrame>(frame.word, QuotedContext(frame));
        Consume(2);
        return true;
    }
    if (*next == u'(') {
        const std::optional<QChar> third = Ahead(2);
        if (!third)
            return false;
        Expands(frame);
        // "$(( " opens arithmetic, while "$( (" with a blank after the first '(' is a substitution
        // holding a subshell.
        if (*third == u'(') {
            Push<ArithmeticFrame>(frame.word);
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
        // Only the '$' is consumed; the name is skipped in Step while inName holds.
        Consume(1);
        return true;
    }
    if (IsSpecialParameter(*next)) {
        Expands(frame);
        Consume(2);
        return true;
    }
    // $ before anything else ($', $", a blank) is the character itself.
    Literal(frame, u"$", true);
    ++m_pos;
    return true;
}

void CShellTemplateReader::OpenSubstitution()
{
    // The new list takes the grammar of the innermost list around it as its parent; its ')' pops
    // it through CloseParenEndsList.
    const CShellCommandGrammar* parent = &InnermostCommands().grammar;
    Push<CommandsFrame>(m_reading, parent, true);
}

void CShellTemplateReader::StartBackquote(Frame& frame, bool dquoted)
{
    Expands(frame);
    const CShellCommandGrammar* parent = &InnermostCommands().grammar;
    // The inner reader is made before the backquote frame is pushed, so it takes the pipelines,
    // read-again and arithmetic state of where the backquote stands.
    std::unique_ptr<CShellTemplateReader> inner(
        new CShellTemplateReader(m_reading, parent, Pipelines(), ReadAgain(), Arithmetic()));
    Push<BackquoteFrame>(frame.word, dquoted, std::move(inner));
}

bool CShellTemplateReader::StepBackquote(BackquoteFrame& frame, QChar c)
{
    if (c == u'`') {
        // The inner reader is finished before Pop destroys it with its frame.
        frame.inner->Finish();
        Pop();
        ++m_pos;
        return true;
    }
    if (c != u'\\') {
        // Continuations never reach here: Step removed them before this frame saw the character.
        frame.inner->Read(QStringView(&c, 1));
        ++m_pos;
        return true;
    }
    // The text is collected first, a backslash dropped before \ ` $ (and "
    // inside double quotes); then it is read as a command line of its own.
    const std::optional<QChar> next = At(1);
    if (!next || (m_boundary && Beyond(1)))
        return false;
    // A backslash at the end of finished text is dropped.
    if (next->isNull()) {
        ++m_pos;
        return true;
    }
    const QChar escaped = *next;
    // For `echo \$x` the inner reader gets "echo $x"; a backslash before anything else is passed
    // on with it.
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
        // In double quotes a backslash escapes only $ ` " and \.
        return StepExpansions(frame, c, u"$`\"\\", true, TextRun::DoubleQuoted);
    }
}

bool CShellTemplateReader::StepParameter(ParameterFrame& frame, QChar c)
{
    switch (frame.stage) {
    case ParameterStage::Start:
        // A first '#' means a length: ${#x}. ${#} alone is the parameter #; '#' followed by an
        // operator, like ${#-}, gets to the Operator stage with length set.
        if (c == u'#' && !frame.length) {
            frame.length = true;
        } else if (c == u'}' && frame.length) {
            Pop(); // ${#}
        } else if (IsNameStart(c)) {
            frame.stage = ParameterStage::Name;
        } else if (c.unicode() < 128 && c.isDigit()) {
            // Digits after the first form one positional parameter, as in ${10}.
            frame.stage = ParameterStage::Digits;
        } else if (IsSpecialParameter(c)) {
            frame.stage = ParameterStage::Operator;
        } else {
            Lose();
        }
        ++m_pos;
        return true;
    case ParameterStage::Name:
    case ParameterStage::Digits: {
        // The rest of the name or number at once.
        const auto inStage = [&frame](QChar next) {
            return frame.stage == ParameterStage::Name ? IsNameChar(next) : (next.unicode() < 128 && next.isDigit());
        };
        if (inStage(c)) {
            do
                ++m_pos;
            while (m_pos < m_text.size() && inStage(m_text[m_pos]));
            return true;
        }
        // The character past the name is read again in the Operator stage.
        frame.stage = ParameterStage::Operator;
        return true;
    }
    case ParameterStage::Operator: {
        if (c == u'}') {
            Pop();
            ++m_pos;
            return true;
        }
        // A length takes no operator: ${#x-y} is lost.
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
            // After ':' only one of - = ? + may come; ${x:1} is lost.
            if (!QStringView(u"-=?+").contains(*next)) {
                Lose();
                return true;
            }
            Consume(2);
        } else if (QStringView(u"-=?+").contains(c)) {
            Consume(1);
        } else if (c == u'#' || c == u'%') {
            frame.pattern = true;
            // A doubled operator is one: ${x%%.*} consumes "%%", marks a pattern and reads ".*" as
            // its word.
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
    return StepExpansions(frame, c, frame.quoted ? QStringView(u"$`\"\\}") : QStringView(), frame.quoted,
                          frame.quoted ? TextRun::QuotedParameter : TextRun::Parameter);
}

bool CShellTemplateReader::StepArithmetic(ArithmeticFrame& frame, QChar c)
{
    switch (c.unicode()) {
    case u'(':
        // depth counts open parentheses inside, so in $((a*(b))) the ')' after b closes depth 1
        // and the next two close the expansion.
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
        // A single ')' at depth 0 with no second one after it is lost.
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
        // Any other character is skipped without being added to the word.
        ++m_pos;
        return true;
    }
}
