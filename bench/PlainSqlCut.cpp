/*
 * Splits a PostgreSQL script at top-level semicolons in one forward scan. It skips comments,
 * literals, quoted names and dollar-quoted bodies whole, so a semicolon inside them never cuts.
 * Small predicates classify UTF-16 code units. The scan keeps counts of open parentheses and BEGIN
 * ATOMIC bodies, plus flags about the last literal and name that later tokens read.
 */
#include "PlainSqlCut.h"

namespace {

bool IsBlank(char16_t c)
{
    // Space, or any code unit from tab through carriage return, which takes in line feed, vertical
    // tab and form feed.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsLetter(char16_t c)
{
    // Any code unit at or above 0x80 counts as a letter, so names in other scripts are read whole.
    return c >= 0x80 || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsNameChar(char16_t c)
{
    return IsLetter(c) || IsDigit(c) || c == u'$';
}

// The code unit is lowercased with 0x20 and compared to a lowercase word. It matches only when the
// word is exactly length long, so "ends" never matches "end".
bool IsWord(const char16_t* s, qsizetype length, const char* word)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (word[i] == 0 || (s[i] | 0x20) != word[i])
            return false;
    }
    return word[length] == 0;
}

} // namespace

bool PlainCutPostgreSql(QStringView sql, QList<SqlStatement>& statements)
{
    statements.clear();
    const char16_t* s = sql.utf16();
    const qsizetype n = sql.size();
    // Lookahead past the end yields 0, which matches no character tested, so no peek needs its own
    // bound check.
    const auto at = [s, n](qsizetype i) -> char16_t { return i < n ? s[i] : 0; };
    SqlStatement statement;
    int parens = 0;
    int bodies = 0;
    bool afterBegin = false;
    // A literal read, and nothing since but blanks and "--" comments.
    bool openLiteral = false;
    // Whether the open literal took backslash escapes, so that a continuation of it keeps the same
    // rule.
    bool openEscapes = false;
    bool lineBreak = false;
    // The span of the last name read; a quote that starts exactly at its end can see an E prefix.
    qsizetype nameBegin = -1;
    qsizetype nameEnd = -1;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = s[i];
        if (IsBlank(c)) {
            lineBreak = lineBreak || c == u'\n' || c == u'\r';
            ++i;
            continue;
        }
        // A "--" comment stops before its line break and leaves openLiteral set, so a literal can
        // continue on the next line.
        if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && s[i] != u'\n' && s[i] != u'\r')
                ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            int depth = 0;
            do {
                if (s[i] == u'/' && at(i + 1) == u'*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == u'*' && at(i + 1) == u'/') {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            } while (depth > 0 && i < n);
            if (depth > 0)
                return false;
            openLiteral = false;
            continue;
        }
        if (c == u';' && parens == 0 && bodies == 0) {
            statement.end = i;
            statements.append(statement);
            // The next statement starts right after the semicolon and holds no code until a token
            // other than blanks and comments appears.
            statement = {i + 1, i + 1, false};
            openLiteral = false;
            afterBegin = false;
            ++i;
            continue;
        }
        statement.holdsCode = true;
        if (c == u'\'') {
            // After a line break a literal continues the previous one and takes its escape rule.
            // Otherwise it takes escapes only when a one-letter name e or E ends right at the
            // quote, as in E'a\'b'.
            const bool escapes = openLiteral && lineBreak
                ? openEscapes
                : nameEnd == i && nameEnd - nameBegin == 1 && (s[nameBegin] | 0x20) == u'e';
            for (++i;; ++i) {
                if (i >= n)
                    return false;
                if (escapes && s[i] == u'\\')
                    ++i;
                else if (s[i] == u'\'' && at(i + 1) == u'\'')
                    ++i;
                else if (s[i] == u'\'')
                    break;
            }
            ++i;
            openLiteral = true;
            openEscapes = escapes;
            lineBreak = false;
            afterBegin = false;
            continue;
        }
        openLiteral = false;
        if (c == u'"') {
            for (++i;; ++i) {
                if (i >= n)
                    return false;
                if (s[i] == u'"' && at(i + 1) == u'"')
                    ++i;
                else if (s[i] == u'"')
                    break;
            }
            ++i;
            afterBegin = false;
            continue;
        }
        // Only $$ or $ followed by a letter can open a body. $1 goes on to the parameter branch,
        // and a $name with no closing $ falls through.
        if (c == u'$' && (at(i + 1) == u'$' || IsLetter(at(i + 1)))) {
            qsizetype tagEnd = i + 1;
            while (tagEnd < n && s[tagEnd] != u'$' && (IsLetter(s[tagEnd]) || IsDigit(s[tagEnd])))
                ++tagEnd;
            if (at(tagEnd) == u'$') {
                const QStringView tag = sql.sliced(i, tagEnd + 1 - i);
                // The body runs to the next occurrence of the same tag text, so $fn$ ... $x$ ...
                // $fn$ closes at the second $fn$.
                const qsizetype close = sql.indexOf(tag, tagEnd + 1);
                if (close < 0)
                    return false;
                i = close + tag.size();
                afterBegin = false;
                continue;
            }
        }
        if (IsLetter(c)) {
            const qsizetype begin = i;
            while (i < n && IsNameChar(s[i]))
                ++i;
            const qsizetype length = i - begin;
            nameBegin = begin;
            nameEnd = i;
            // For BEGIN ATOMIC SELECT CASE WHEN x THEN 1 END; END; ATOMIC opens a body (1), CASE
            // raises it to 2 and END lowers it to 1. The inner ";" then does not cut, and the last
            // END returns to 0, so the final ";" cuts.
            if (afterBegin && IsWord(s + begin, length, "atomic"))
                ++bodies;
            else if (bodies > 0 && IsWord(s + begin, length, "case"))
                ++bodies;
            else if (bodies > 0 && IsWord(s + begin, length, "end"))
                --bodies;
            afterBegin = IsWord(s + begin, length, "begin");
            continue;
        }
        afterBegin = false;
        if (IsDigit(c) || (c == u'$' && IsDigit(at(i + 1)))) {
            // A number or parameter whole: hexadecimal, octal and binary
            // digits, a decimal part, an exponent, and letters run on.
            const qsizetype begin = i;
            ++i;
            while (IsDigit(at(i)) || at(i) == u'_')
                ++i;
            // A 0 followed by x, o or b and then a digit, a hex letter or "_" is read as a
            // prefixed number. The loop then takes any hexadecimal digit and underscores.
            const char16_t radix = at(i) | 0x20;
            const bool hex = (at(i + 1) | 0x20) >= u'a' && (at(i + 1) | 0x20) <= u'f';
            if (c == u'0' && i == begin + 1 && (radix == u'x' || radix == u'o' || radix == u'b')
                && (IsDigit(at(i + 1)) || hex || at(i + 1) == u'_')) {
                for (i += 2; IsDigit(at(i)) || ((at(i) | 0x20) >= u'a' && (at(i) | 0x20) <= u'f') || at(i) == u'_';)
                    ++i;
            } else if (c != u'$') {
                // A dot followed by another dot is left alone, so "1..2" reads the 1 by itself.
                if (at(i) == u'.' && at(i + 1) != u'.') {
                    ++i;
                    while (IsDigit(at(i)) || at(i) == u'_')
                        ++i;
                }
                // The exponent is taken only when digits follow it. In "1e" the e is instead read
                // as run-on letters by the loop below.
                if ((at(i) | 0x20) == u'e') {
                    const qsizetype digits = at(i + 1) == u'+' || at(i + 1) == u'-' ? i + 2 : i + 1;
                    if (IsDigit(at(digits)))
                        for (i = digits; IsDigit(at(i)) || at(i) == u'_';)
                            ++i;
                }
            }
            if (IsLetter(at(i)))
                while (i < n && IsNameChar(s[i]))
                    ++i;
            continue;
        }
        if (c == u'(')
            ++parens;
        else if (c == u')' && parens > 0)
            --parens;
        ++i;
    }
    // The text after the last top-level semicolon is always appended, so an empty script gives one
    // statement. Earlier returns of false leave the statements cut so far in the list.
    statement.end = n;
    statements.append(statement);
    return true;
}
