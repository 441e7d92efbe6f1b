#pragma once

#include <QList>
#include <QStringView>

// How the ODBC drivers read a statement before the server does. Both look
// for ODBC escape clauses ("{fn ...}", "{oj ...}", "{d '...'}", "{call
// ...}") and parameter marks ("?") in what they take for code, and rewrite
// them; psqlODBC also drops a "}" there. Each reads literals, quoted names
// and comments by rules of its own, which differ from the server's: where
// the driver takes for code a character the server reads inside a literal,
// a quoted name or a comment, the text that arrives is not the text sent.
// The filling (FillSqlValues) refuses a statement where that happens.

// The positions of the characters psqlODBC (13.x) acts on: "{", "}" and "?"
// where it reads code. Its reading, taken from its statement scanner and
// checked by a differential test through the real driver
// (core/db/tests/SqlFillDriverTest.cpp):
//  - '...' is a literal; a backslash escapes the character after it when
//    the driver holds standard_conforming_strings off for the connection
//    (escapesInLiterals), or when the character right before the opening
//    quote is a capital "E" (a lowercase "e'...'" is no escape literal to
//    it). A doubled apostrophe ends the literal and opens a new one, read
//    anew by the same rule (the "E" is then no longer before it).
//  - $tag$...$tag$ with a tag of ASCII letters and digits or characters
//    beyond ASCII ("_" is none, so "$_$" opens nothing), at any "$" of
//    code, also one inside a name.
//  - "..." a quoted name; "--" to a line feed (not a carriage return);
//    nested /* ... */.
QList<qsizetype> PsqlOdbcActions(QStringView sql, bool escapesInLiterals);

// The same for FreeTDS (1.3), from its documented scanner: "{" and "?" in
// code; '...', "..." and [...] with the closing character doubled to stand
// for itself; "--" to a line feed; "/*" to the first "*/" (SQL Server nests
// block comments, FreeTDS does not).
QList<qsizetype> FreeTdsActions(QStringView sql);
