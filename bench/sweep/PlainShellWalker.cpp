/*
 * Tracks, character by character, what each part of a shell command line stands in, so that a
 * caller can ask what kind of place a token at a given offset would fall in. Step pushes and pops
 * a stack of contexts (command lists, '...', "...", ${...}, $((...)), comments and here-documents)
 * and acts on the top one; WalkTo repeats it up to an offset, Here reports the place there, and
 * StepOverToken jumps across a token the caller places. Each list context keeps the word being
 * read, without its quotes, and whether that word was plain. It also keeps a small command state
 * that decides whether the next word may begin an option argument or is read again by a shell.
 * Here-documents are queued at their << operator and read one after another from the next newline.
 */
#include "PlainShellWalker.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// Only ASCII letters, digits and underscore count, so a non-ASCII letter ends a $name.
bool IsNameCharacter(QChar c)
{
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
}

// The programs whose words a shell reads again, by the name the command
// gives them.
bool ReadsWordsAgain(const QString& name)
{
    static const QStringList names = {"eval", "trap", "alias", "sh", "dash", "bash", "ksh", "zsh", "su", "sudo", "ssh"};
    // Only the part after the last slash is compared, so /bin/sh and sh both match.
    return names.contains(name.mid(name.lastIndexOf(u'/') + 1));
}

} // namespace

// A default context with only its kind set.
CPlainShellWalker::Context CPlainShellWalker::Of(Kind kind)
{
    Context context;
    context.kind = kind;
    return context;
}

CPlainShellWalker::CPlainShellWalker(QStringView text)
    : m_text(text)
{
    // The bottom context stands for the whole command line and is what InnermostList falls back
    // to.
    m_stack.emplace_back();
}

// A step may move two or three characters, so the walk can stop past end but never short of it.
void CPlainShellWalker::WalkTo(qsizetype end)
{
    while (m_pos < end)
        Step();
}

CPlainShellWalker::Context& CPlainShellWalker::InnermostList()
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if (it->kind == Kind::List)
            return *it;
    }
    return m_stack.front();
}

// Finds the innermost list whose word a token here would join. Only quotes and ${...} may lie
// between; an arithmetic, comment or here-document context on the way gives null.
const CPlainShellWalker::Context* CPlainShellWalker::ListOfToken() const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if (it->kind == Kind::List)
            return &*it;
        if (it->kind != Kind::Single && it->kind != Kind::Double && it->kind != Kind::Parameter)
            return nullptr;
    }
    return nullptr;
}

void CPlainShellWalker::Step()
{
    const QChar c = m_text[m_pos];
    Context& top = m_stack.back();
    switch (top.kind) {
    case Kind::List:
        StepList(top, c);
        return;
    // Quoted text goes into the enclosing list's word without its quotes, and nothing in '...'
    // expands.
    case Kind::Single:
        if (c == u'\'') {
            m_stack.pop_back();
        } else {
            InnermostList().word += c;
        }
        ++m_pos;
        return;
    case Kind::Double:
        if (c == u'"') {
            m_stack.pop_back();
            ++m_pos;
        } else if (!Expansion(c, true)) {
            InnermostList().word += c;
            ++m_pos;
        }
        return;
    case Kind::Parameter:
        if (c == u'}' && top.depth == 0) {
            m_stack.pop_back();
            ++m_pos;
        } else if (c == u'"') {
            m_stack.push_back(Of(Kind::Double));
            ++m_pos;
        } else if (c == u'\'' && !top.quoted) {
            m_stack.push_back(Of(Kind::Single));
            ++m_pos;
        } else if (!Expansion(c, top.quoted)) {
            // In ${a:-{x}} the inner braces take depth to 1 and back, so only the last brace
            // closes it.
            top.depth += c == u'{' ? 1 : (c == u'}' ? -1 : 0);
            ++m_pos;
        }
        return;
    case Kind::Arithmetic:
        if (c == u')' && top.depth == 0) {
            m_stack.pop_back();
            // At depth 0 a ')' closes $((...)), and both closing parentheses are skipped at once.
            m_pos += 2;
        } else if (!Expansion(c, true)) {
            top.depth += c == u'(' ? 1 : (c == u')' ? -1 : 0);
            ++m_pos;
        }
        return;
    // The newline is left unread so the list below takes it as an operator and starts any pending
    // here-documents.
    case Kind::Comment:
        // The line's end is the list's.
        if (c == u'\n')
            m_stack.pop_back();
        else
            ++m_pos;
        return;
    case Kind::HereDocument:
        StepHereDocument(top, c);
        return;
    }
}

// Consumes a backslash escape, a backquote or a $ expansion at m_pos and returns true; any other
// character is left to the caller. Lists, ${...} and $((...)) get a context pushed, while a $name
// or special parameter is only skipped.
bool CPlainShellWalker::Expansion(QChar c, bool quoted)
{
    const QChar next = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : QChar();
    if (c == u'\\') {
        m_pos += 2;
        return true;
    }
    if (c == u'`') {
        Context list;
        list.end = ListEnd::Backquote;
        m_stack.push_back(std::move(list));
        ++m_pos;
        return true;
    }
    if (c != u'$')
        return false;
    if (next == u'{') {
        Context parameter = Of(Kind::Parameter);
        parameter.quoted = quoted;
        m_stack.push_back(std::move(parameter));
        m_pos += 2;
    } else if (next == u'(' && m_pos + 2 < m_text.size() && m_text[m_pos + 2] == u'(') {
        Context arithmetic = Of(Kind::Arithmetic);
        arithmetic.quoted = quoted;
        m_stack.push_back(std::move(arithmetic));
        m_pos += 3;
    } else if (next == u'(') {
        Context list;
        list.end = ListEnd::Paren;
        m_stack.push_back(std::move(list));
        m_pos += 2;
    } else if (IsNameCharacter(next)) {
        m_pos += 2;
        // For "$HOME/x" this skips $HOME and stops at the slash.
        while (m_pos < m_text.size() && IsNameCharacter(m_text[m_pos]))
            ++m_pos;
    } else {
        // A special parameter such as $? takes two characters; a $ before anything else stands
        // alone.
        m_pos += QStringView(u"@*#?-$!").contains(next) ? 2 : 1;
    }
    return true;
}

void CPlainShellWalker::StepList(Context& list, QChar c)
{
    if (list.end == ListEnd::Backquote && c == u'`') {
        EndWord(list);
        m_stack.pop_back();
        ++m_pos;
        return;
    }
    // A ')' closes $(...) only when no parenthesis counted by Operator is still open.
    if (list.end == ListEnd::Paren && c == u')' && list.depth == 0) {
        EndWord(list);
        m_stack.pop_back();
        ++m_pos;
        return;
    }
    if (c == u' ' || c == u'\t') {
        EndWord(list);
        ++m_pos;
        return;
    }
    // # begins a comment only where no word is being read, so a#b stays one word.
    if (c == u'#' && !list.inWord) {
        m_stack.push_back(Of(Kind::Comment));
        ++m_pos;
        return;
    }
    if (QStringView(u"\n;&|()<>").contains(c)) {
        Operator(list, c);
        return;
    }
    if (!list.inWord)
        StartWord(list);
    // Any quote or expansion makes the word not plain, which later makes a command name read again
    // or a here-document delimiter quoted.
    if (c == u'\'' || c == u'"') {
        list.wordPlain = false;
        m_stack.push_back(Of(c == u'\'' ? Kind::Single : Kind::Double));
        ++m_pos;
    } else if (Expansion(c, false)) {
        list.wordPlain = false;
    } else {
        list.word += c;
        ++m_pos;
    }
}

void CPlainShellWalker::StartWord(Context& list)
{
    list.inWord = true;
    list.wordPlain = true;
    list.word.clear();
    // A word starts an argument only after the command name, before the options end, and when it
    // is neither a here-document delimiter nor a redirection target.
    list.wordStartsArgument =
        list.command != Command::Name && !list.optionsEnded && !list.hereWordNext && !list.targetNext;
}

// Applies a finished word to the list's state: a redirection target is dropped, a here-document
// delimiter is queued, and any other word moves the command state on.
void CPlainShellWalker::EndWord(Context& list)
{
    if (!list.inWord)
        return;
    list.inWord = false;
    if (std::exchange(list.targetNext, false))
        return;
    if (list.hereWordNext) {
        // The delimiter counts as quoted when any quote or expansion appeared in it, as in
        // <<'EOF'.
        list.pending.push_back({list.word, !list.wordPlain, list.dropTabsNext});
        list.hereWordNext = false;
        return;
    }
    switch (list.command) {
    case Command::Name:
        // A name built with quotes or expansions, or one of ReadsWordsAgain's programs, marks the
        // command as read again. A word with = leaves the state at Name, so in FOO=1 ls the name
        // is ls.
        if (!list.wordPlain || ReadsWordsAgain(list.word))
            list.command = Command::ReadAgain;
        else if (list.word.contains(u'='))
            break; // an assignment before the name
        else if (list.word == u"printf" || list.word == u"echo")
            list.command = Command::NoOptionsAfterOperand;
        else
            list.command = Command::Plain;
        // For [ and test, options count as ended from the start, so none of their words is taken
        // as an option start.
        list.optionsEnded = list.word == u"[" || list.word == u"test";
        break;
    case Command::NoOptionsAfterOperand:
        // For printf and echo the first word not starting with - ends the options: in "echo -n hi
        // -e", -e is no option start.
        list.optionsEnded = list.optionsEnded || !list.word.startsWith(u'-');
        break;
    case Command::Plain:
        // Only an unquoted -- ends the options; a quoted "--" is not plain and does not.
        list.optionsEnded = list.optionsEnded || (list.wordPlain && list.word == u"--");
        break;
    case Command::ReadAgain:
        break;
    }
}

void CPlainShellWalker::Operator(Context& list, QChar c)
{
    const QChar next = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : QChar();
    // 2>file: the number is the redirection's.
    const bool number = list.inWord && list.wordPlain && !list.word.isEmpty()
        && std::all_of(list.word.begin(), list.word.end(), [](QChar d) { return d.isDigit(); });
    // A word of digits just before < or > is its file descriptor: in 2>err, clearing inWord makes
    // EndWord skip the 2.
    if ((c == u'<' || c == u'>') && number)
        list.inWord = false;
    EndWord(list);
    // << and <<- make the next word a here-document delimiter; the dash strips leading tabs from
    // the document's lines.
    if (c == u'<' && next == u'<') {
        list.hereWordNext = true;
        list.dropTabsNext = m_pos + 2 < m_text.size() && m_text[m_pos + 2] == u'-';
        m_pos += list.dropTabsNext ? 3 : 2;
        return;
    }
    if (c == u'<' || c == u'>') {
        // The file name that follows is no argument of the command.
        list.targetNext = true;
        // Two-character forms such as >>, >& and >| are skipped whole.
        m_pos += QStringView(u">&|").contains(next) ? 2 : 1;
        return;
    }
    if (c == u'(') {
        ++list.depth;
    } else if (c == u')') {
        --list.depth;
    }
    // Any other operator starts a new command, whose next word is its name again.
    list.command = Command::Name;
    list.optionsEnded = false;
    m_pos += (c == u';' || c == u'&' || c == u'|') && next == c ? 2 : 1;
    if (c == u'\n')
        StartHereDocuments(list);
}

// Starts only the first pending here-document; the next starts when this one closes, so they are
// read in the order of their operators.
void CPlainShellWalker::StartHereDocuments(Context& list)
{
    if (list.pending.empty())
        return;
    Context here = Of(Kind::HereDocument);
    here.document = list.pending.front();
    list.pending.erase(list.pending.begin());
    m_stack.push_back(std::move(here));
}

void CPlainShellWalker::StepHereDocument(Context& here, QChar c)
{
    if (c == u'\n') {
        QStringView line = here.line;
        // With <<-, leading tabs are dropped before comparing, so a tab-indented EOF closes the
        // document.
        while (here.document.dropTabs && line.startsWith(u'\t'))
            line = line.sliced(1);
        const bool closes = line == here.document.word;
        here.line.clear();
        ++m_pos;
        if (closes) {
            m_stack.pop_back();
            // After the pop, InnermostList finds the list below, whose next pending document then
            // starts.
            StartHereDocuments(InnermostList());
        }
        return;
    }
    here.line += c;
    if (here.document.quoted || !Expansion(c, true))
        ++m_pos;
}

// Reports where a token placed at m_pos would stand. Being read again outranks everything, then
// arithmetic, then the kind of the top context.
CPlainShellWalker::TokenPlace CPlainShellWalker::Here() const
{
    TokenPlace place;
    const Context& top = m_stack.back();
    const Context* list = ListOfToken();
    bool arithmetic = false;
    bool readAgain = false;
    for (const Context& context : m_stack) {
        arithmetic = arithmetic || context.kind == Kind::Arithmetic;
        // A read-again command counts only while one of its words is being read or while its list
        // is on top, between words.
        readAgain = readAgain || (context.kind == Kind::List && context.command == Command::ReadAgain
                                  && (context.inWord || &context == &top));
    }
    if (readAgain) {
        place.place = Place::ReadAgain;
        return place;
    }
    switch (top.kind) {
    case Kind::List:
        // Right after << the token would be the delimiter itself.
        if (top.hereWordNext) {
            place.place = Place::None;
            return place;
        }
        break;
    case Kind::Single:
        place.place = Place::SingleQuoted;
        break;
    case Kind::Double:
        place.place = Place::DoubleQuoted;
        break;
    case Kind::Parameter:
        place.place = top.quoted ? Place::DoubleQuoted : Place::Word;
        break;
    case Kind::Arithmetic:
        break;
    case Kind::Comment:
        place.place = Place::Comment;
        break;
    case Kind::HereDocument:
        place.place = top.document.quoted ? Place::QuotedHereDocument : Place::DoubleQuoted;
        place.closingWord = top.document.word;
        place.lineBefore = top.line;
        break;
    }
    if (arithmetic) {
        // This is set only when the top context is not a list, such as $((...)) itself, and not
        // inside a $(...) nested in it.
        place.unquotedArithmetic = top.kind != Kind::List;
        place.place = Place::Arithmetic;
        return place;
    }
    // Inside a word, a token starts an argument only if nothing has been added to the word yet, as
    // right after an opening quote. Between words the test matches StartWord's.
    if (list)
        place.argumentStart = list->inWord ? list->word.isEmpty() && list->wordStartsArgument
                                           : list->command != Command::Name && !list->optionsEnded
                && !list->hereWordNext && !list->targetNext;
    return place;
}

// Moves from m_pos to end without reading the characters between. hereDocumentText is used only in
// a quoted here-document.
void CPlainShellWalker::StepOverToken(qsizetype end, const QString& hereDocumentText)
{
    Context& top = m_stack.back();
    if (top.kind == Kind::List && !top.inWord)
        StartWord(top);
    // The token's text is not added to the word, and the word is marked not plain as if it held an
    // expansion.
    if (top.kind == Kind::List)
        top.wordPlain = false;
    if (top.kind == Kind::HereDocument && top.document.quoted) {
        // Only the text after the last newline belongs to the line that may close the document.
        const qsizetype lineBreak = hereDocumentText.lastIndexOf(u'\n');
        if (lineBreak >= 0)
            top.line = hereDocumentText.mid(lineBreak + 1);
        else
            top.line += hereDocumentText;
    }
    m_pos = end;
}
