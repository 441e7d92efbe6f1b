#pragma once

#include "shell/ShellTemplateReader.h"

#include <QString>
#include <QStringView>

#include <vector>

// Where a token stands, as the plain reader tells it.
struct PlainShellPlace
{
    ShellPlace place = ShellPlace::Word;
    // Arithmetic: the place the number is written in (Word: it needs quotes).
    ShellPlace written = ShellPlace::Word;
    // LiteralHereDocument: its closing word.
    QString delimiter;
};

// The plain reference of the shell reader: one pass over a command line for
// dash, with a stack of what the text stands in: command lists ($(...),
// (...) and backquotes among them), '...', "...", ${...}, $((...)), #
// comments and here-documents (quoted or not, <<- too), a backslash taking
// the character after it. The first word of each command is read for the
// commands that run their arguments as a shell command (eval, sh, su, ...).
// It leaves out what the program's reader follows further: the options and
// arguments of those commands, pipelines that feed a shell, case patterns,
// aliases, expansions in a here-document's text or word.
class CPlainShellScanner
{
public:
    explicit CPlainShellScanner(QStringView text);

    // Reads on up to the position (not beyond).
    void ReadTo(qsizetype end);
    // Takes the text up to the position as a stretch of plain characters of
    // the place read to (a token the caller puts something else for).
    void SkipTo(qsizetype end);
    // Where a token at the position read to stands.
    PlainShellPlace Place() const;
    // Where the line of the position read to begins.
    qsizetype LineStart() const { return m_lineStart; }

private:
    enum class Kind { List, SingleQuote, DoubleQuote, Parameter, Arithmetic, Comment, HereDocument };
    enum class ListEnd { None, Parenthesis, Backquote };
    struct HereDocument
    {
        QString delimiter;
        bool literal = false;
        bool dropTabs = false;
    };
    struct Frame
    {
        Kind kind = Kind::List;
        ListEnd end = ListEnd::None;
        bool quoted = false; // Parameter, Arithmetic: inside "..."
        int depth = 0;       // Arithmetic: parentheses open
        // List: at the start of a word, of a command; the command's name so
        // far; whether a shell reads its arguments again.
        bool wordStart = true;
        bool commandStart = true;
        QString name;
        bool readAgain = false;
        HereDocument document; // HereDocument
    };

    void Step();
    void StepList(Frame& frame, QChar c);
    void StepHereDocument(Frame& frame);
    // A "$" in a place where it expands; false when it is a plain character.
    bool Dollar(bool quoted);
    void HereDocumentOperator();
    void EndWord(Frame& frame);
    void NewLine();
    QChar At(qsizetype i) const { return i < m_text.size() ? m_text[i] : QChar(); }
    void Push(Kind kind, bool quoted = false, ListEnd end = ListEnd::None);

    QStringView m_text;
    qsizetype m_pos = 0;
    qsizetype m_limit = 0; // the position read to
    qsizetype m_lineStart = 0;
    bool m_afterDollar = false;
    std::vector<Frame> m_frames;
    std::vector<HereDocument> m_pending; // here-documents whose text starts at the next line
};
