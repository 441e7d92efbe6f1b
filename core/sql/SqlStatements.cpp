#include "sql/SqlStatements.h"

namespace {

bool IsComment(SqlPieceKind kind)
{
    return kind == SqlPieceKind::LineComment || kind == SqlPieceKind::BlockComment;
}

// PostgreSQL takes every character beyond ASCII for a letter.
bool IsLetter(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x80 || u == u'_' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool IsWordChar(QChar c)
{
    return IsLetter(c) || c.isDigit() || c == u'$';
}

// What keeps a ";" of PostgreSQL's code from ending its statement: an open
// parenthesis, or the body of BEGIN ATOMIC ... END, inside which each CASE
// is closed by an END of its own. Only BEGIN right before ATOMIC opens a
// body: BEGIN alone starts a transaction, or names a function.
class CPgNesting
{
public:
    void Word(QStringView word)
    {
        if (m_bAfterBegin && Is(word, u"ATOMIC"))
            ++m_nBodies;
        else if (m_nBodies > 0 && Is(word, u"CASE"))
            ++m_nBodies;
        else if (m_nBodies > 0 && Is(word, u"END"))
            --m_nBodies;
        m_bAfterBegin = Is(word, u"BEGIN");
    }
    // Any other token: a sign, a number, a literal or a quoted name.
    void Other(QChar sign = {})
    {
        if (sign == u'(')
            ++m_nParens;
        else if (sign == u')' && m_nParens > 0)
            --m_nParens;
        m_bAfterBegin = false;
    }
    bool Open() const { return m_nParens > 0 || m_nBodies > 0; }

private:
    static bool Is(QStringView word, QStringView keyword)
    {
        return word.compare(keyword, Qt::CaseInsensitive) == 0;
    }

    int m_nParens = 0;
    int m_nBodies = 0; // BEGIN ATOMIC bodies and the CASEs inside them
    bool m_bAfterBegin = false;
};

} // namespace

QList<SqlStatement> CutLexedSql(QStringView sql, SqlDialect dialect, const QList<SqlPiece>& pieces)
{
    QList<SqlStatement> statements;
    const bool postgres = dialect == SqlDialect::PostgreSql;
    CPgNesting nesting;
    SqlStatement statement;
    const auto end = [&](qsizetype at) {
        statement.end = at;
        statements.append(statement);
        statement = {at + 1, at + 1, false};
    };
    for (const SqlPiece& piece : pieces) {
        if (piece.kind != SqlPieceKind::Code) {
            if (!IsComment(piece.kind)) {
                statement.holdsCode = true;
                nesting.Other();
            }
            continue;
        }
        qsizetype i = piece.begin;
        while (i < piece.end) {
            const QChar c = sql[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (c == u';' && !(postgres && nesting.Open())) {
                end(i++);
                continue;
            }
            statement.holdsCode = true;
            // Words and numbers whole, so that "1end" or "x_begin" is no keyword.
            qsizetype tokenEnd = i + 1;
            if (IsLetter(c) || c.isDigit())
                while (tokenEnd < piece.end && IsWordChar(sql[tokenEnd]))
                    ++tokenEnd;
            if (IsLetter(c))
                nesting.Word(sql.sliced(i, tokenEnd - i));
            else
                nesting.Other(c);
            i = tokenEnd;
        }
    }
    end(sql.size());
    return statements;
}

bool CutSqlStatements(QStringView sql, SqlDialect dialect, QList<SqlStatement>& statements, QString& error)
{
    QList<SqlPiece> pieces;
    if (!LexSql(sql, dialect, pieces, error))
        return false;
    statements = CutLexedSql(sql, dialect, pieces);
    return true;
}
