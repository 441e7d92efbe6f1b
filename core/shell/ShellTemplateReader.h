#pragma once

#include "shell/ShellCommandGrammar.h"
#include "shell/ShellTokenPlace.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

// Where a run of plain characters stands, for the characters that end it.
enum class TextRun {
    Word,
    DoubleQuoted,
    SingleQuoted,
    Comment,
    Parameter,
    QuotedParameter,
    HereDocument,        // the text of a here-document, past a line's start
    LiteralHereDocument, // the same, of a here-document whose word is quoted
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
    // What an earlier reading of the same line learnt of its functions.
    explicit CShellTemplateReader(const ShellFunctionKnowledge& functions = {});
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
    // The same, added to the end of a list.
    void AppendPipelines(QList<int>& ids) const;
    // Pipelines one of whose later commands is a shell (or may be one): what
    // their earlier commands print, a shell reads as commands.
    const QSet<int>& FedPipelines() const { return m_reading.fedPipelines; }
    // Pipelines one of whose later commands reads its input as code of its
    // own language (python3 with no script): what their earlier commands
    // print is that code.
    const QSet<int>& CodeFedPipelines() const { return m_reading.codeFedPipelines; }
    // What this reading learnt of the line's functions, and the commands it
    // called by name.
    const ShellFunctionKnowledge& Functions() const { return m_reading.functions; }
    const QList<ShellCommandCall>& Calls() const { return m_reading.calls; }
    // The closing words of every here-document met, in the line and in every
    // text read again (also in words that are only data, which a shell may
    // still be fed).
    const QStringList& ClosingWords() const { return *m_reading.closingWords; }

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
    // The reader of text that another shell reads: a reading of its own,
    // whose closing words go to the given list.
    explicit CShellTemplateReader(QStringList* closingWords);
    std::unique_ptr<CShellTemplateReader> AgainReader() const;
    // The reader of the text read again where a token stands, if any; a
    // token that begins a word that starts such a text is at its start.
    CShellTemplateReader* InnermostAgainReader(bool& atStart, bool& dash) const;
    // Collects the closing words of the here-documents a data word's text
    // would hold as commands.
    void CollectClosingWords(const QString& text) const;

    void ForgetReadText();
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
    // run: where the text stands, for the characters that end a run of
    // plain ones there.
    bool StepExpansions(Frame& frame, QChar c, QStringView escapable, bool quoted, TextRun run);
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
    const CommandsFrame& InnermostCommands() const;
    static void Literal(Frame& frame, QStringView text, bool quoted);
    // The number of plain characters from here, where a run of this kind
    // stands (at least one).
    qsizetype PlainRun(TextRun run) const;
    static void Expands(Frame& frame);
    bool EatsLineContinuation(const Frame& frame) const;
    ShellTokenPlace FramePlace();
    static bool QuotedContext(const Frame& frame);
    bool BeginsArgument() const;
    // For a token in text read again: what the reading of that text says.
    void AgainPlace(ShellTokenPlace& place) const;
    // For a token in a word that a program reads as code, in this reading.
    void CodePlace(ShellTokenPlace& place) const;
    // The command list whose word a token here is directly part of: nothing
    // but its quotes and ${...} above it; null where something else is.
    const CommandsFrame* DirectList() const;
    bool Arithmetic() const;
    bool ReadAgain() const;
    void Lose() { m_lost = true; }

    std::unique_ptr<ShellReading> m_ownReading;
    QStringList m_ownClosingWords;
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
