#pragma once

#include "shell/InertText.h"

#include <QList>
#include <QPair>
#include <QString>

// A form value for a command line: the token that stands for it in the
// template, and the shell variable that carries it.
struct ShellValue
{
    QString token;
    QString variable;
    QString value;
};

// Why a value could not go into a command line.
enum class ShellRefusal {
    None,
    NotANumber,  // where the shell evaluates arithmetic, and not a plain decimal number
    ClosingLine, // in a here-document (or text that may hold one), a line of it would end the here-document
    Altered,     // in a here-document, the shell would change it: tabs at a line's start under <<-, or
                 // the character after the start of the closing word, which dash cuts when it is not ASCII
    ReadAgain,   // in text that a shell reads again as a command, and not inert
    Unsure,      // where the filling does not follow the command line, and not inert
    NoPlace,     // where no value can go: right after $ or a $name, in the name of ${...}, in a here-document's word
    Option,      // it begins an argument before "--" and begins with "-" (a number too, but where the program reads
                 // numbers there): the program would read an option
    ProgramCode, // in code another program reads (sed's script, perl -e, tar --to-command, the program find -exec
                 // runs, a here-document python3 reads, ...), and not inert there
    Unpassable,  // it holds a null character, which no command can be given
};

// A filled command line, or the value that could not go in.
struct ShellFill
{
    QString command; // the text dash runs; empty when refused
    // The command line as its user reads it: each value in its place as it
    // goes in (a number in arithmetic as the shell gets it).
    QString shown;
    // The variables that carry the values (all of them, whether their token
    // is in the command or not), for the command's environment.
    QList<QPair<QString, QString>> environment;
    qsizetype value = -1; // the refused value's index
    ShellRefusal refusal = ShellRefusal::None;
    QString closingLine; // ClosingLine: the here-document's closing line
};

// Puts values into a command line for dash (the one shell commands run with)
// so that the shell never reads a value's characters as anything but text.
// Each value travels in an exported variable of its own, given to the
// command in its environment, and its token becomes a reference to that
// variable, quoted for the place where the token stands, which
// CShellTemplateReader finds, reading the line as dash does:
// - in a command's words, inside '...' or "...", in ${...} words and
//   patterns, in here-documents whose word is not quoted, in comments, at
//   any depth of $(...) and backquotes: the reference; the value goes in as
//   one piece of text, and in a pattern as the characters themselves;
// - inside $((...)) and anything within it: only a plain decimal number,
//   written in as the number the shell reads;
// - at the start of a program's argument before "--": no value that begins
//   with "-", which the program would read as an option (a number goes in
//   where the program reads numbers there: expr);
// - in a word that another program reads as code of its own language (by
//   the rules of ShellPrograms.h), at any depth of the text around it, and
//   in what such a program reads as its code from its input (a
//   here-document, a pipeline into it): only a value that code takes
//   (CodeTakes), besides what its place in the command line asks;
// - in a here-document whose word is quoted: the value as it stands, unless
//   dash's reading of the here-document would change (CShellHereDocumentLines);
// - in text that a shell reads again as a command (by the rules of
//   ShellPrograms.h: eval, trap, alias, a shell's command text, the words
//   after a shell's name, a function's body whose output a shell reads, a
//   here-document or a pipeline a shell reads, ...), where the reader does
//   not follow the line (after an alias, in something it does not read
//   exactly) and right after a backslash: only an inert value
//   (IsInertShellText), as it stands; where dash reads the text again, only
//   where dash's reading of that text stays as it is (read by the same
//   reader, at any depth), elsewhere no part of a closing word of any
//   here-document the line holds;
// - right after $, in the name of ${...}, in a here-document's word: none.
// Tokens are looked for in the template only, never in a value, so a value
// holding a token stays as it is.
ShellFill FillShellValues(const QString& command, const QList<ShellValue>& values);
