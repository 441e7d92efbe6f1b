#pragma once

#include <QString>

#include <functional>

// The inputs of the sweep are made of numbered units, so that a size counts
// characters, tokens, statements or levels as the entry says.

// The units 0, 1, ... joined until the text holds at least length characters.
QString TextOfLength(qsizetype length, const std::function<QString(int)>& unit);

// The units 0 to count - 1 joined.
QString Units(qsizetype count, const std::function<QString(int)>& unit);

// Conditions of a PostgreSQL WHERE clause, at least length characters:
// names, literals with a doubled quote, E'...' with an escaped one, numbers,
// block and line comments, as a user's template holds them.
QString SqlConditions(qsizetype length);

// A value a user may type into a memo, of exactly length characters:
// Chinese text with apostrophes, backslashes and line breaks.
QString MemoValue(qsizetype length);

// A form description of at least length characters: controls with their
// attributes and events holding SQL templates, as the form designer stores
// them.
QString FormDescription(qsizetype length);
