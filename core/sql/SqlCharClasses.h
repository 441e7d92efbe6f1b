#pragma once

#include "sql/SqlLexer.h"

#include <array>

// The classes of characters that the readers of SQL text ask of every
// character of a script, looked up in one step for ASCII. PostgreSQL and
// SQLite read a statement as the server holds it (UTF-8, or another encoding
// whose multibyte characters are all bytes of 0x80 and above): every
// character beyond ASCII is a letter to them, whatever Unicode says of it
// ("。" starts a name and a dollar tag), and no blank.
namespace SqlCharClasses {

enum Class : unsigned char { Blank = 1, Letter = 2, NameChar = 4, PieceStart = 8 };

constexpr bool IsAsciiBlank(char16_t u)
{
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

constexpr bool IsAsciiLetter(char16_t u)
{
    return u == u'_' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// The first characters of pieces other than code, on any dialect.
constexpr bool MayStartAsciiPiece(char16_t u)
{
    return u == u'\'' || u == u'"' || u == u'-' || u == u'/' || u == u'$' || u == u'[' || u == u'`';
}

// The classes of each ASCII character, then of every character beyond.
inline constexpr std::array<unsigned char, 0x81> kClasses = [] {
    std::array<unsigned char, 0x81> classes{};
    for (char16_t u = 0; u < 0x80; ++u) {
        classes[u] = (IsAsciiBlank(u) ? Blank : 0) | (IsAsciiLetter(u) ? Letter : 0)
            | (IsPgNameChar(QChar(u)) ? NameChar : 0) | (MayStartAsciiPiece(u) ? PieceStart : 0);
    }
    classes[0x80] = Letter | NameChar;
    return classes;
}();

// Letters, "_", digits and "$" go on with a name (IsPgNameChar).
inline bool IsOf(char16_t u, Class charClass)
{
    return (kClasses[u < 0x80 ? u : 0x80] & charClass) != 0;
}

} // namespace SqlCharClasses
