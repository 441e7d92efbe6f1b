#pragma once

#include "shell/ShellHereDocument.h"
#include "shell/ShellPrograms.h"

#include <QString>

#include <optional>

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

// A token in code that a program reads in a language of its own (sed's
// script, perl -e, tar --to-command, the program find -exec runs).
struct ShellCodePlace
{
    ShellPrograms::CodeLanguage language = ShellPrograms::CodeLanguage::Other;
    // The code before the token, from where that code begins (U+FFFC for
    // each expansion in it), where it is known.
    QString before;
    bool known = false;
};

struct ShellTokenPlace
{
    ShellPlace place = ShellPlace::Unsure;
    // Arithmetic: the place the number is written in (Word: it needs quotes).
    ShellPlace written = ShellPlace::Unsure;
    // Text put in as it stands would lengthen the $name right before it.
    bool afterName = false;
    // It begins an argument word that its program reads as an option when
    // it begins with "-" ("--" has not ended the options before it).
    bool option = false;
    // There the program reads a number that begins with "-" as a number,
    // not as an option (expr).
    bool numbersAreOperands = false;
    // In a here-document (of the text read again, for ReadAgain): the
    // reading of its lines where the token stands.
    std::optional<CShellHereDocumentLines> hereDocument;
    // ReadAgain: the text the other shell reads is followed exactly here
    // (its reading gave afterName and hereDocument).
    bool exact = true;
    // In code another program reads (at any depth of the text around it).
    std::optional<ShellCodePlace> code;
};
