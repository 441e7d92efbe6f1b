#pragma once

#include "shell/ShellCommandGrammar.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

// Where a token stands in a command line, as far as what may go in there
// depends on it.
enum class ShellPlace {
    Word,                // unquoted text of a command
    DoubleQuoted,        // inside "...", or the text of a here-document whose word is not quoted
    SingleQuoted,        // inside '...'
    LiteralHereDocument, // the text of a here-document whose word is quoted
    Comment,             // a # comment
    Arithmetic,          // inside $((...)), where the shell evaluates what it finds
    ReadAgain,           // text that a shell reads again as a command
    Unsure,              // a place the reader does not follow, or right after a backslash
    NoValue,             // right after $, in the name of ${...}, in the word of a here-document
};

struct ShellTokenPlace
{
    ShellPlace place = ShellPlace::Unsure;
    // Arithmetic: the place the number is written in (Word: it needs quotes).
    ShellPlace written = ShellPlace::Unsure;
    // Text put in as it stands would lengthen the $name right before it.
    bool afterName = false;
    // LiteralHereDocument: its closing line, whether tabs at the start of a
    // line are dropped, and the text of its current line so far.
    QString delimiter;
    bool dropTabs = false;
    QString lineBefore;
};

// Reads a command line for dash one character after the other, exactly as
// dash reads it, as far as where a value can go depends on it: words,
// quotes, escapes and line continuations, $name, ${...} with its words and
// patterns, $(...) and $((...)) at any depth, backquotes with their own
// backslash rules (their text read by a reader of its own), # comments,
// here-documents (quoted or not, with <<-, several on a line, inside
// substitutions) and the commands they stand in (CShellCommandGrammar).
// It is given the text the shell will get, the filled values included, so
// it never loses its place over what a value holds. Whatever it does not
// follow exactly (quotes in arithmetic, an expansion in a here-document's
// word, a here-document left open where its list ends, an alias, ...)
// makes it lost: from there on every place is Unsure.
class CShellTemplateReader
{
public:
    CShellTemplateReader();
    ~CShellTemplateReader();
    CShellTemplateReader(const CShellTemplateReader&) = delete;
    CShellTemplateReader& operator=(const CShellTemplateReader&) = delete;

    // More of the command line; read as far as it can be told what it is.
    void Read(QStringView text);
    // The end of the command line.
    void Finish();
    // Where a token that begins here stands. An operator that waits for its
    // next character is settled first: a token begins a word.
    ShellTokenPlace TokenPlace();
    // The pipelines the text here belongs to, at every level of grouping.
    QList<int> Pipelines() const;
    // Pipelines one of whose later commands is a shell (or may be one): what
    // their earlier commands print, a shell reads as commands.
    const QSet<int>& FedPipelines() const { return m_reading.fedPipelines; }

private:
    enum class FrameKind {
        Commands,
        SingleQuote,
        DoubleQuote,
        Parameter,
        Arithmetic,
        Backquote,
        Comment,
        HereDocument,
    };
    struct Frame;
    struct CommandsFrame;
    struct ParameterFrame;
    struct ArithmeticFrame;
    struct BackquoteFrame;
    struct HereDocumentFrame;
    struct HereDocument
    {
        QString delimiter;
        bool literal = false;
        bool dropTabs = false;
        int command = -1;
        QList<int> pipelines;
    };

    // The reader of the text of a backquoted command.
    CShellTemplateReader(ShellReading& reading, const CShellCommandGrammar* parent, QList<int> pipelines,
                         bool readAgain, bool arithmetic);

    void Advance();
    bool Step();
    // The character k places ahead: null past the end of a finished text,
    // nullopt while more may come.
    std::optional<QChar> At(qsizetype k) const;
    // Past the text read so far.
    bool Beyond(qsizetype k) const;
    // The raw distance to the character k places ahead where line
    // continuations are dropped in between (-1 while that cannot be told),
    // that character, and a step past so many.
    qsizetype Offset(qsizetype k) const;
    std::optional<QChar> Ahead(qsizetype k) const;
    void Consume(qsizetype length);

    bool StepCommands(CommandsFrame& frame, QChar c);
    bool StepCommandsWord(CommandsFrame& frame, QChar c);
    bool StepOperator(CommandsFrame& frame, QChar c);
    bool StepDoubleQuote(Frame& frame, QChar c);
    bool StepParameter(ParameterFrame& frame, QChar c);
    bool StepArithmetic(ArithmeticFrame& frame, QChar c);
    bool StepBackquote(BackquoteFrame& frame, QChar c);
    bool StepHereDocument(HereDocumentFrame& frame, QChar c);
    // \ $ and ` as a word, "...", the word of ${...} and the text of a
    // here-document read them; anything else is a character of the text.
    bool StepExpansions(Frame& frame, QChar c, QStringView escapable, bool quoted);
    bool StepDollar(Frame& frame);
    bool StepEscape(Frame& frame, QStringView escapable);
    void StartBackquote(Frame& frame, bool dquoted);
    void OpenSubstitution();

    void StartWord(CommandsFrame& frame);
    void EndWord(CommandsFrame& frame, QChar next);
    void Operator(CommandsFrame& frame, ShellOperator op, qsizetype length);
    void HereDocumentOperator(CommandsFrame& frame, bool dropTabs, qsizetype length);
    void StartHereDocument(CommandsFrame& frame);
    // A frame of a kind without state of its own: quotes and comments.
    void Push(FrameKind kind, ShellWord* word);
    template <typename KindFrame, typename... Arguments>
    KindFrame& Push(Arguments&&... arguments);
    void Pop();
    Frame& Top() { return *m_frames.back(); }
    CommandsFrame& InnermostCommands();
    static void Literal(Frame& frame, QChar c, bool quoted);
    static void Expands(Frame& frame);
    bool EatsLineContinuation(const Frame& frame) const;
    ShellTokenPlace FramePlace();
    static bool QuotedContext(const Frame& frame);
    bool Arithmetic() const;
    bool ReadAgain() const;
    void Lose() { m_lost = true; }

    std::unique_ptr<ShellReading> m_ownReading;
    ShellReading& m_reading;
    QList<int> m_parentPipelines;
    bool m_parentReadAgain = false;
    bool m_parentArithmetic = false;
    QString m_text;
    qsizetype m_pos = 0;
    bool m_finished = false;
    bool m_boundary = false; // settling operators before a token: the next character begins a word
    bool m_lost = false;
    std::vector<std::unique_ptr<Frame>> m_frames;
};
