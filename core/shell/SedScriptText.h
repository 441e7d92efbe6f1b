#pragma once

#include <QString>
#include <QStringView>

// Where text goes in a sed script, as GNU sed reads it: letters are its
// commands and flags (w writes a file, e runs a command), so a value may go
// only where sed reads text: a regular expression (an address's or s's), a
// replacement of s, the characters of y, the text of a, i and c, a label, a
// file name of r, R, w and W, a comment.
namespace SedScriptText {

// The value may go where a script that begins with `before` goes on: in
// such text, and holding nothing that would end it there (the delimiter of
// s, y or an address, a line break). U+FFFC in `before` stands for what an
// expansion of the command line put there, read as a plain character.
bool Takes(QStringView before, const QString& value);

} // namespace SedScriptText
