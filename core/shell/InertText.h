#pragma once

#include "shell/ShellTokenPlace.h"

#include <QString>

// Values that go in as they stand where a shell, or another program, reads
// the text they are put into as code: words, with a few separators between
// their letters, that open, close or run nothing there.

// A value that no shell reads as anything but its own characters, wherever
// it stands, short of naming something where the command names things: one
// or more letters, digits or other characters beyond ASCII that are not
// spaces or controls, with at most one of . : @ % + / - between two of them
// (none at either end, but one "/" at the start of an absolute path), and
// not a reserved word of a shell (if, esac, ...).
// Out of it: "_" (a value could name the variables that carry the others,
// whose text bash's arithmetic would read), "=", "," and "..", which make
// assignments and brace expansions, and every quote, blank, escape,
// expansion and pattern character.
bool IsInertShellText(const QString& text);

// A value that the code of the languages programs read (sed, awk, perl,
// python, ruby, node, php, lua, SQL, a shell) reads as a word of its own,
// short of naming something where the code names things: one or more
// letters, digits or other characters beyond ASCII that are not spaces or
// controls, with at most one of . _ - @ between two of them. No quote,
// blank, escape, bracket, operator or line break opens or ends anything.
bool IsInertCodeText(const QString& text);

// The value may go where a program reads it as its code: an inert one, and
// in a sed script only where sed reads text (SedScriptText), in perl's code
// none that makes one of its quote operators with a punctuation delimiter
// (qx.cmd. runs a command).
bool CodeTakes(const ShellCodePlace& code, const QString& value);
