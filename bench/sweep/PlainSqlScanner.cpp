/*
 * A forward-only SQL scanner: Next starts a piece at m_pos and asks Opens whether a literal,
 * quoted name, comment or dollar-quoted literal begins there, then finds its end with the finder
 * for that kind; otherwise the piece runs to the next position where Opens answers true. The
 * dialect and the driver flag are fixed at construction and only change which characters open or
 * close pieces. A piece that never closes sets m_failed, after which Next keeps returning false.
 */
#include "PlainSqlScanner.h"

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool CPlainSqlScanner::IsLetter(QChar c)
{
    const char16_t u = c.unicode();
    // Every UTF-16 unit from 0x80 up counts, surrogate halves included, so any non-ASCII character
    // reads as a letter.
    return u >= 0x80 || u == u'_' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool CPlainSqlScanner::IsNameChar(QChar c)
{
    return IsLetter(c) || IsDigit(c) || c == u'$';
}

CPlainSqlScanner::CPlainSqlScanner(QStringView sql, SqlDialect dialect, bool everyLiteralEscapes)
    : m_sql(sql)
    , m_dialect(dialect)
    , m_everyLiteralEscapes(everyLiteralEscapes)
{
}

bool CPlainSqlScanner::Next(PlainSqlPiece& piece)
{
    if (m_pos >= m_sql.size() || m_failed)
        return false;
    piece = {SqlPieceKind::Code, m_pos, m_pos, {}};
    if (!Opens(piece)) {
        // Code up to the next piece that opens.
        PlainSqlPiece next;
        // Opens reads m_pos, so the loop moves m_pos itself and probes each position with a
        // throwaway piece; the piece is at least one character long.
        for (++m_pos; m_pos < m_sql.size() && !Opens(next); ++m_pos) {
        }
        piece.end = m_pos;
        return true;
    }
    const qsizetype i = m_pos;
    switch (piece.kind) {
    case SqlPieceKind::Literal:
        piece.end = QuotedEnd(i + 1, u'\'', false);
        break;
    case SqlPieceKind::EscapeLiteral:
        piece.end = QuotedEnd(i + 1, u'\'', true);
        break;
    case SqlPieceKind::QuotedName:
        piece.end = QuotedEnd(i + 1, m_sql[i] == u'[' ? u']' : m_sql[i], false);
        break;
    case SqlPieceKind::LineComment: {
        const bool postgres = m_dialect == SqlDialect::PostgreSql;
        qsizetype end = i + 2;
        while (end < m_sql.size() && m_sql[end] != u'\n' && !(postgres && m_sql[end] == u'\r'))
            ++end;
        piece.end = end;
        break;
    }
    case SqlPieceKind::BlockComment:
        piece.end = BlockCommentEnd(i);
        break;
    case SqlPieceKind::DollarLiteral: {
        // Example: for $a$ hi $a$ the mark is $a$, the search starts at 3, finds it at 7, and the
        // piece ends at 10.
        const qsizetype close = m_sql.indexOf(piece.dollarMark, i + piece.dollarMark.size());
        piece.end = close < 0 ? -1 : close + piece.dollarMark.size();
        break;
    }
    default:
        break;
    }
    if (piece.end < 0) {
        m_failed = true;
        return false;
    }
    m_pos = piece.end;
    return true;
}

bool CPlainSqlScanner::Opens(PlainSqlPiece& piece) const
{
    const QChar c = m_sql[m_pos];
    const QChar next = m_pos + 1 < m_sql.size() ? m_sql[m_pos + 1] : QChar();
    const bool postgres = m_dialect == SqlDialect::PostgreSql;
    if (c == u'\'') {
        // E'...' where the E is a word of its own.
        const bool escape = m_everyLiteralEscapes
            || (postgres && m_pos > 0 && (m_sql[m_pos - 1] == u'E' || m_sql[m_pos - 1] == u'e')
            && !NameCharAt(m_pos - 2));
        // E'x' at the start escapes, since NameCharAt(-1) is false; in TABLE'x' the E follows an L
        // and the literal stays plain.
        piece.kind = escape ? SqlPieceKind::EscapeLiteral : SqlPieceKind::Literal;
    } else if (c == u'"' || (c == u'[' && !postgres) || (c == u'`' && m_dialect == SqlDialect::Access)) {
        piece.kind = SqlPieceKind::QuotedName;
    } else if (c == u'-' && next == u'-') {
        piece.kind = SqlPieceKind::LineComment;
    } else if (c == u'/' && next == u'*') {
        piece.kind = SqlPieceKind::BlockComment;
    } else if (c == u'$' && postgres && !NameCharAt(m_pos - 1)) {
        piece.dollarMark = DollarMarkAt(m_pos);
        piece.kind = SqlPieceKind::DollarLiteral;
        // An empty mark, as for $1, means no piece opens here and the scan goes on as for code.
        return !piece.dollarMark.isEmpty();
    } else {
        return false;
    }
    return true;
}

qsizetype CPlainSqlScanner::QuotedEnd(qsizetype i, QChar close, bool backslashes) const
{
    for (; i < m_sql.size(); ++i) {
        const QChar c = m_sql[i];
        if (backslashes && c == u'\\') {
            ++i;
        } else if (c == close) {
            // A doubled closing character stands for itself: from 1 in 'a''b' the pair at 2 is
            // passed over and 6 is returned.
            if (i + 1 >= m_sql.size() || m_sql[i + 1] != close)
                return i + 1;
            ++i;
        }
    }
    return -1;
}

qsizetype CPlainSqlScanner::BlockCommentEnd(qsizetype i) const
{
    const bool nested = m_dialect != SqlDialect::Access;
    int depth = 0;
    while (i + 1 < m_sql.size()) {
        if (m_sql[i] == u'/' && m_sql[i + 1] == u'*' && (nested || depth == 0)) {
            ++depth;
            i += 2;
        } else if (m_sql[i] == u'*' && m_sql[i + 1] == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return -1;
}

QStringView CPlainSqlScanner::DollarMarkAt(qsizetype i) const
{
    qsizetype j = i + 1;
    // A tag is a letter and then letters or digits, or nothing: $$ and $tag$ give marks, $1$ gives
    // none.
    if (j < m_sql.size() && IsLetter(m_sql[j])) {
        while (j < m_sql.size() && (IsLetter(m_sql[j]) || IsDigit(m_sql[j])))
            ++j;
    }
    if (j >= m_sql.size() || m_sql[j] != u'$')
        return {};
    return m_sql.sliced(i, j + 1 - i);
}

// A name, number or parameter goes on over letters, digits and "$": a "$"
// inside one opens no dollar quote, nor is an E at its end a literal's.
bool CPlainSqlScanner::NameCharAt(qsizetype i) const
{
    return i >= 0 && IsNameChar(m_sql[i]);
}
