#pragma once

#include <QString>

// Scrambled texts (the connection text under SERVER/NAME) on a cfg.ini line.
// Scrambling can turn a character into a NUL, a line break, or a blank at an
// end of the text, none of which a line gives back. Such a text is written
// escaped: U+0001, then the text with every control character and blank as
// U+0001 and four hex digits. Every other text is written as it stands, as it
// always was. No text written as it stands begins with U+0001: the program
// scrambles texts that begin with a printable character, and scrambling
// lowers a character by 19 at most, which leaves it at U+000D or above.

// The value to write under the key for a scrambled text.
QString IniValueOfScrambled(const QString& scrambled);

// The scrambled text of a value read from the line; a value written as it
// stands comes back as it is.
QString ScrambledOfIniValue(const QString& value);

// ReadIniString and WriteIniString for a scrambled text.
QString ReadScrambledIniString(const QString& file, const QString& section, const QString& key);
bool WriteScrambledIniString(const QString& file, const QString& section, const QString& key,
                             const QString& scrambled, QString* failure = nullptr);
