#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// What the shell reads at a place of a command line.
enum class ShellPart {
    Command,             // the top level
    Substitution,        // inside $(...): a command of its own
    Backquoted,          // inside `...`: a command of its own
    Arithmetic,          // inside $((...)) or ((...))
    Bracketed,           // an array subscript, $[...] or the offset and length of ${name:...}
    SingleQuoted,        // inside '...'
    DoubleQuoted,        // inside "..."
    Comment,             // from a # that begins a word to the line's end
    HereDocument,        // the text of <<WORD, where only $, ` and \ are special
    LiteralHereDocument, // the text of <<'WORD', taken as it stands up to its closing line
};

// Follows a command line for /bin/sh or bash one character at a time, as
// far as the way a value can be put in at a place depends on it: quotes,
// substitutions, comments, here-documents and the places the shell reads
// as an arithmetic expression. Not a parser of the whole language: a place
// it cannot tell for sure counts as arithmetic, where only numbers go in.
class CShellTemplateReader
{
public:
    ShellPart Part() const { return m_parts.back().part; }

    // The shell evaluates the text here, once expanded, as an arithmetic
    // expression, in which bash runs the substitutions of array subscripts
    // and assigns variables: inside $((...)), ((...)), $[...], subscripts
    // and ${name:offset:length}, the words of let and of a [[ ... ]] that
    // compares numbers, and everything nested in them.
    bool InArithmetic() const;

    // The closing line of the quoted here-document whose text is being
    // read, and whether tabs at the start of a line are dropped before it
    // is compared (<<-).
    QString Delimiter() const { return m_parts.back().delimiter; }
    bool DropsLeadingTabs() const { return m_parts.back().dropTabs; }

    // The characters at i that the shell reads as one piece (an escape and
    // what it escapes, "$((", a here-document's operator and word, its
    // closing line, ...); updates where the reading stands.
    qsizetype Read(QStringView command, qsizetype i);

private:
    // Words of a command that the shell evaluates as numbers.
    enum class Words { Text, Let, NumberTest };

    struct OpenPart
    {
        ShellPart part = ShellPart::Command;
        bool arithmetic = false;
        Words words = Words::Text;
        int depth = 0; // brackets opened inside it and not closed yet
        QChar opener, closer;
        QString delimiter; // here-documents
        bool dropTabs = false;
        bool literal = false;
    };

    qsizetype ReadDollar(QStringView command, qsizetype i);
    qsizetype ReadCommand(QStringView command, qsizetype i);
    qsizetype ReadRedirection(QStringView command, qsizetype i);
    qsizetype ReadClosingLine(QStringView command, qsizetype i);
    void Open(ShellPart part, QChar opener = {}, QChar closer = {});
    void OpenHereDocument();
    qsizetype Close(qsizetype length);

    QList<OpenPart> m_parts{OpenPart{}};
    QList<OpenPart> m_pendingHereDocuments; // read on their lines, their text begins at the line's end
};
