#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The plain reference of the shell reader, written on its own: one walk
// over a command line for dash, a character at a time, with a stack of what
// the text stands in (a command list, '...', "...", ${...}, $((...)),
// $(...), backquotes, a # comment, a here-document's text). A command list
// keeps only what its word is (the command's name, its --, a here-document's
// word) and whether the command reads its words again (eval, trap, alias,
// sh -c and the like) or reads no options past its first operand (printf,
// echo). It does not look into text a shell reads again, nor into other
// programs' code, nor for pipelines that feed a shell.
class CPlainShellWalker
{
public:
    // Where a token stands.
    enum class Place { Word, DoubleQuoted, SingleQuoted, Arithmetic, QuotedHereDocument, Comment, ReadAgain, None };

    struct TokenPlace
    {
        Place place = Place::Word;
        bool unquotedArithmetic = false; // Arithmetic: the number needs quotes
        bool argumentStart = false;      // a "-" at its start makes an option
        QString closingWord;             // QuotedHereDocument: the line that ends it
        QString lineBefore;              // QuotedHereDocument: its line up to the token
    };

    explicit CPlainShellWalker(QStringView text);

    // Walks the text up to `end`.
    void WalkTo(qsizetype end);
    // Where a token that begins where the walk stands would be.
    TokenPlace Here() const;
    // Steps over a token of the text that ends at `end`, as the text a
    // value of that place puts there: a part of a word, or quoted text (and
    // the value itself in a quoted here-document, which it reads as lines).
    void StepOverToken(qsizetype end, const QString& hereDocumentText);

private:
    enum class Kind { List, Single, Double, Parameter, Arithmetic, Comment, HereDocument };
    enum class ListEnd { None, Paren, Backquote };
    enum class Command { Name, Plain, NoOptionsAfterOperand, ReadAgain };
    struct PendingDocument
    {
        QString word;
        bool quoted = false;
        bool dropTabs = false;
    };
    struct Context
    {
        Kind kind = Kind::List;
        // List
        ListEnd end = ListEnd::None;
        Command command = Command::Name;
        bool inWord = false;
        bool wordStartsArgument = false; // the word began where an option may stand
        bool wordPlain = true;   // no quote or expansion in the word
        QString word;            // its plain characters
        bool optionsEnded = false;
        bool hereWordNext = false;
        bool targetNext = false; // the next word is a redirection's file
        bool dropTabsNext = false;
        std::vector<PendingDocument> pending;
        // Arithmetic, Parameter: parentheses or braces open inside
        int depth = 0;
        bool quoted = false; // Arithmetic, Parameter: inside "..."
        // HereDocument
        PendingDocument document;
        QString line;
    };

    static Context Of(Kind kind);
    void Step();
    void StepList(Context& list, QChar c);
    void StartWord(Context& list);
    void EndWord(Context& list);
    void Operator(Context& list, QChar c);
    void StepHereDocument(Context& here, QChar c);
    // $ \ and ` inside a word, "..." or ${...}; true when it took c.
    bool Expansion(QChar c, bool quoted);
    void StartHereDocuments(Context& list);
    Context& InnermostList();
    const Context* ListOfToken() const;

    QStringView m_text;
    qsizetype m_pos = 0;
    std::vector<Context> m_stack;
};
