#pragma once

#include "shell/ShellCommandGrammar.h"
#include "shell/ShellTokenPlace.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <deque>
#include <optional>

// Where a token stands, as the plain reader tells it.
struct PlainShellPlace
{
    ShellPlace place = ShellPlace::Word;
    // Arithmetic: the place the number is written in (Word: it needs quotes).
    ShellPlace written = ShellPlace::Word;
    // It begins an argument its program may read as an option.
    bool option = false;
    // LiteralHereDocument: its closing word.
    QString delimiter;
};

// The plain reference of the shell reader: one pass over a command line for
// dash, given in pieces, with a stack of frames of what the text stands in:
// command lists ($(...) and backquotes among them), '...', "...", ${...},
// $((...)), # comments and here-documents (quoted or not, <<- too, with $
// and backslashes in an unquoted one's text). Each command list keeps the
// word being read, its text without quotes and escapes, and hands every
// word and operator to a grammar of its own (CShellCommandGrammar, shared
// with the program's reader: the rules of which commands read their
// arguments again); here-documents are collected at their operator and
// their closing words kept. It does not follow the text that a shell reads
// again (such a place takes only inert values), line continuations inside
// operators, or quotes in arithmetic.
class CPlainShellScanner
{
public:
    CPlainShellScanner();
    CPlainShellScanner(const CPlainShellScanner&) = delete;
    CPlainShellScanner& operator=(const CPlainShellScanner&) = delete;

    // More of the command line, read as far as it can be told what it is.
    void Read(QStringView text);
    // The end of the command line.
    void Finish();
    // Where a token that begins here stands.
    PlainShellPlace Place();
    // The pipelines the text here belongs to, at every level of grouping.
    void AppendPipelines(QList<int>& ids) const;
    const QStringList& ClosingWords() const { return m_closingWords; }

private:
    enum class Kind { List, SingleQuote, DoubleQuote, Parameter, Arithmetic, Comment, HereDocument };
    enum class ListEnd { None, Parenthesis, Backquote };
    struct HereDocument
    {
        QString delimiter;
        bool literal = false;
        bool dropTabs = false;
        QList<int> pipelines; // those of its operator's line
        int command = -1;     // the command it feeds
        bool feedsShell = false;
    };
    struct Frame
    {
        Kind kind = Kind::List;
        ShellWord* word = nullptr; // the word this frame's text goes to, if any
        bool inName = false;       // after $ and the first character of a name
        // List
        ListEnd end = ListEnd::None;
        std::optional<CShellCommandGrammar> grammar;
        bool inWord = false;
        ShellWord ownWord;
        ShellWordRole role = ShellWordRole::Plain;
        bool mayBeOption = false;
        bool dropTabsNext = false;
        int hereCommand = -1;
        QList<int> herePipelines;
        QList<HereDocument> pending; // here-documents whose text starts at the next line
        // Parameter, Arithmetic
        bool quoted = false; // inside "..."
        bool named = false;  // Parameter: its name (or #) read
        bool operand = false; // Parameter: past its operator, in its word
        bool pattern = false; // Parameter: the word of # ## % %%
        int depth = 0;        // Arithmetic: parentheses open
        // HereDocument
        HereDocument document;
        bool lineStart = true;
    };

    void Advance();
    bool Step();
    bool StepList(Frame& frame, QChar c);
    bool StepWord(Frame& frame, QChar c);
    bool StepOperator(Frame& frame, QChar c);
    bool StepParameter(Frame& frame, QChar c);
    bool StepArithmetic(Frame& frame, QChar c);
    bool StepHereDocument(Frame& frame, QChar c);
    // \ $ and ` where they expand; false while what follows is not known.
    bool StepExpansion(Frame& frame, QChar c, QStringView escapable, bool quoted);
    bool Dollar(Frame& frame, bool quoted);
    void Text(Frame& frame, QChar c, bool quoted);
    static void Expands(Frame& frame);
    void StartWord(Frame& frame);
    void EndWord(Frame& frame, QChar next);
    void Operator(Frame& frame, ShellOperator op, qsizetype length);
    void PushList(ListEnd end);
    Frame& Push(Kind kind, ShellWord* word);
    Frame& InnermostList();
    // The character i places ahead, null past the end of a finished text, a
    // word's character past the end where a token begins; nullopt while
    // more may come.
    std::optional<QChar> At(qsizetype i) const;
    bool ReadAgain() const;
    bool BeginsArgument() const;

    QString m_text;
    qsizetype m_pos = 0;
    bool m_finished = false;
    bool m_boundary = false;
    bool m_lost = false;
    ShellReading m_reading;
    QStringList m_closingWords;
    std::deque<Frame> m_frames; // a deque: frames point to the words of those below
};
