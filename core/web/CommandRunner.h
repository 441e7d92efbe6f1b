#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Why a value could not go into a command line.
enum class ShellRefusal {
    None,
    NotANumber,    // it stands where the shell evaluates arithmetic, and is not a plain decimal number
    ClosingLine,   // it stands in a quoted here-document and would end it with a line of its own
};

// A filled command line, or the value that could not go in.
struct ShellFill
{
    QString command;       // empty when refused
    qsizetype value = -1;  // the refused value's index
    ShellRefusal refusal = ShellRefusal::None;
    QString closingLine;   // ClosingLine: the here-document's closing line
};

// Puts values into a command line for /bin/sh at their tokens so that the
// shell never reads a value as part of the command: each value goes into a
// shell variable of its own, set in single quotes at the start of the line
// (where nothing inside them is special), and each token becomes a quoted
// reference to that variable, in the form of where it stands: outside
// quotes, inside '...' or "...", in a here-document, and at any depth inside
// $(...) and `...`, whose text the shell reads again as a command of its
// own. The shell puts an expanded value in as text and reads no quotes,
// substitutions or command separators in it, so a value stays one piece of
// text whatever it holds. Two places cannot take any text: where the shell
// evaluates arithmetic (which reads names, assignments and, in bash,
// substitutions in the value), only a plain decimal number goes in; in a
// here-document with a quoted word, where no reference is expanded, the
// value goes in as it stands and must hold no line equal to the closing
// one. Tokens are found in one pass over the command, so a value is never
// searched for tokens itself.
ShellFill FillShellValues(const QString& command, const QList<QPair<QString, QString>>& values);

// The command line as a person reads it: each token replaced by its value
// as it stands, found in the same one pass. For the busy window and the
// messages about a command only; never run it.
QString ShowShellValues(const QString& command, const QList<QPair<QString, QString>>& values);
