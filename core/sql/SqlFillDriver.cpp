/*
 * Finds where two ODBC drivers would rewrite a statement before the server reads it, returning the
 * positions of those characters. PsqlOdbcActions runs a state machine over code, literals,
 * dollar-quoted text, quoted names and line comments, with a counter for nested block comments.
 * FreeTdsActions walks the text, skipping quoted runs and comments. Both record positions only
 * while reading code.
 */
#include "sql/SqlFillDriver.h"

namespace {

// The two characters first, second at i.
bool At(QStringView sql, qsizetype i, char16_t first, char16_t second)
{
    // Callers keep i below the size. Only the second character is bounds-checked, so a mark cut
    // off by the end of the text does not match.
    return sql[i] == first && i + 1 < sql.size() && sql[i + 1] == second;
}

// The length of the dollar tag ("$tag$") at i as psqlODBC reads one, 0 for
// none.
qsizetype PsqlOdbcTag(QStringView sql, qsizetype i)
{
    // Returns the length of the tag with both dollars: "$ab$" gives 4 and "$$" gives 2. An ASCII
    // character that is not a letter or digit, or the end of the text, gives 0.
    for (qsizetype j = i + 1; j < sql.size(); ++j) {
        const char16_t c = sql[j].unicode();
        if (c == u'$')
            return j + 1 - i;
        const bool alphanumeric = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!alphanumeric && c < 0x80)
            return 0;
    }
    return 0;
}

} // namespace

QList<qsizetype> PsqlOdbcActions(QStringView sql, bool escapesInLiterals)
{
    QList<qsizetype> acts;
    enum class State { Code, Literal, Dollar, Name, Line };
    State state = State::Code;
    bool escapes = false;
    int comments = 0;
    QStringView tag;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (comments > 0) {
            if (At(sql, i, u'/', u'*')) {
                ++comments;
                ++i;
            } else if (At(sql, i, u'*', u'/')) {
                --comments;
                ++i;
            }
            continue;
        }
        switch (state) {
        case State::Literal:
            // For "'it''s'", the second apostrophe ends the literal and the third opens a new one
            // from code, with an apostrophe rather than "E" before it.
            if (escapes && c == u'\\')
                ++i;
            else if (c == u'\'')
                state = State::Code;
            continue;
        case State::Dollar:
            if (c == u'$' && sql.sliced(i).startsWith(tag)) {
                i += tag.size() - 1;
                state = State::Code;
            }
            continue;
        case State::Name:
            if (c == u'"')
                state = State::Code;
            continue;
        case State::Line:
            if (c == u'\n')
                state = State::Code;
            continue;
        case State::Code:
            break;
        }
        if (c == u'{' || c == u'}' || c == u'?') {
            acts.append(i);
        } else if (c == u'\'') {
            state = State::Literal;
            escapes = escapesInLiterals || (i > 0 && sql[i - 1] == u'E');
        } else if (c == u'"') {
            state = State::Name;
        } else if (c == u'$') {
            // A "$" that opens no tag stays in code and is not recorded.
            const qsizetype length = PsqlOdbcTag(sql, i);
            if (length > 0) {
                tag = sql.sliced(i, length);
                state = State::Dollar;
                i += length - 1;
            }
        } else if (At(sql, i, u'/', u'*')) {
            comments = 1;
            ++i;
        } else if (At(sql, i, u'-', u'-')) {
            state = State::Line;
            ++i;
        }
    }
    return acts;
}

QList<qsizetype> FreeTdsActions(QStringView sql)
{
    QList<qsizetype> acts;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < sql.size()) {
                if (sql[i] == close) {
                    if (i + 1 < sql.size() && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps past the closing character. A doubled close such as "''" was skipped inside
            // the loop and stays quoted.
            ++i;
            continue;
        }
        if (At(sql, i, u'-', u'-')) {
            while (i < sql.size() && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (At(sql, i, u'/', u'*')) {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            // A block comment with no close runs to the end of the text.
            i = end < 0 ? sql.size() : end + 2;
            continue;
        }
        if (c == u'{' || c == u'?')
            acts.append(i);
        ++i;
    }
    return acts;
}
