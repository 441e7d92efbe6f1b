#include "sql/SqlStatements.h"

#include "sql/SqlCharClasses.h"
#include "sql/SqlReader.h"

namespace {

// The blanks of both scanners: ASCII only. PostgreSQL and SQLite take every
// character beyond ASCII for part of a name, an ideographic space included.
bool IsBlank(char16_t u)
{
    return SqlCharClasses::IsOf(u, SqlCharClasses::Blank);
}

bool IsLetter(char16_t u)
{
    return SqlCharClasses::IsOf(u, SqlCharClasses::Letter);
}

bool IsDigit(char16_t u)
{
    return u >= u'0' && u <= u'9';
}

// Letters, digits and "$".
bool IsWordChar(char16_t u)
{
    return SqlCharClasses::IsOf(u, SqlCharClasses::NameChar);
}

// The words where a statement's end is decided.
enum class Keyword { None, Begin, Atomic, Case, End, Create, Temp, Trigger, Explain };

// keyword is in lower case; a word's characters are letters, digits, "_",
// "$" or beyond ASCII, none of which OR 0x20 turns into another letter.
bool IsKeyword(const char16_t* word, const char* keyword, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if ((word[i] | 0x20) != char16_t(keyword[i]))
            return false;
    }
    return true;
}

Keyword KeywordOf(const char16_t* word, qsizetype length)
{
    switch (length) {
    case 3:
        return IsKeyword(word, "end", 3) ? Keyword::End : Keyword::None;
    case 4:
        if (IsKeyword(word, "case", 4))
            return Keyword::Case;
        return IsKeyword(word, "temp", 4) ? Keyword::Temp : Keyword::None;
    case 5:
        return IsKeyword(word, "begin", 5) ? Keyword::Begin : Keyword::None;
    case 6:
        if (IsKeyword(word, "atomic", 6))
            return Keyword::Atomic;
        return IsKeyword(word, "create", 6) ? Keyword::Create : Keyword::None;
    case 7:
        if (IsKeyword(word, "trigger", 7))
            return Keyword::Trigger;
        return IsKeyword(word, "explain", 7) ? Keyword::Explain : Keyword::None;
    case 9:
        return IsKeyword(word, "temporary", 9) ? Keyword::Temp : Keyword::None;
    default:
        return Keyword::None;
    }
}

// What keeps a ";" of PostgreSQL's code from ending its statement: an open
// parenthesis, or the body of BEGIN ATOMIC ... END, inside which each CASE
// is closed by an END of its own. Only BEGIN right before ATOMIC opens a
// body: BEGIN alone starts a transaction, or names a function.
class CPgNesting
{
public:
    void Word(Keyword word)
    {
        if (m_bAfterBegin && word == Keyword::Atomic)
            ++m_nBodies;
        else if (m_nBodies > 0 && word == Keyword::Case)
            ++m_nBodies;
        else if (m_nBodies > 0 && word == Keyword::End)
            --m_nBodies;
        m_bAfterBegin = word == Keyword::Begin;
    }
    // Any other token: a sign, a number, a literal or a quoted name.
    void Other(char16_t sign)
    {
        if (sign == u'(')
            ++m_nParens;
        else if (sign == u')' && m_nParens > 0)
            --m_nParens;
        m_bAfterBegin = false;
    }
    bool SemicolonEnds() const { return m_nParens == 0 && m_nBodies == 0; }

private:
    int m_nParens = 0;
    int m_nBodies = 0; // BEGIN ATOMIC bodies and the CASEs inside them
    bool m_bAfterBegin = false;
};

// SQLite ends a CREATE [TEMP] TRIGGER statement only at the ";" after the
// END that closes its body, which follows the ";" of the body's last
// statement; the states and moves are those by which sqlite3_complete()
// tells a statement whole. EXPLAIN (with any words after it) may stand
// before CREATE.
class CSqliteTrigger
{
public:
    void Word(Keyword word)
    {
        // PostgreSQL's words are names like any other to SQLite.
        if (word == Keyword::Begin || word == Keyword::Atomic || word == Keyword::Case)
            word = Keyword::None;
        switch (m_state) {
        case State::Start:
            m_state = word == Keyword::Explain ? State::Explain
                : word == Keyword::Create      ? State::Create
                                               : State::Normal;
            break;
        case State::Normal:
            break;
        case State::Explain:
            m_state = word == Keyword::Create ? State::Create
                : word == Keyword::None       ? State::Explain
                                              : State::Normal;
            break;
        case State::Create:
            m_state = word == Keyword::Temp ? State::Create
                : word == Keyword::Trigger  ? State::Trigger
                                            : State::Normal;
            break;
        case State::Trigger:
            break;
        case State::Semi:
            m_state = word == Keyword::End ? State::End : State::Trigger;
            break;
        case State::End:
            m_state = State::Trigger;
            break;
        }
    }
    void Other()
    {
        switch (m_state) {
        case State::Start:
        case State::Create:
            m_state = State::Normal;
            break;
        case State::Semi:
        case State::End:
            m_state = State::Trigger;
            break;
        default:
            break;
        }
    }
    // A ";" read: true when it ends the statement.
    bool Semicolon()
    {
        if (m_state == State::Trigger || m_state == State::Semi) {
            m_state = State::Semi;
            return false;
        }
        m_state = State::Start;
        return true;
    }

private:
    enum class State { Start, Normal, Explain, Create, Trigger, Semi, End };
    State m_state = State::Start;
};

// The cut itself, the reader's handler: fed as the text is read
// (CutSqlStatements) or from the pieces listed (CutLexedSql). Only the
// dialect's own rules look at words: SQL Server ends a statement at every
// ";" of code. Words and numbers are taken whole, so that "1end" or
// "x_begin" is no keyword, also where the reader hands one over in parts
// ("1$end": a number, a sign and a name, one word): a word that runs up to
// the end of the code handed over is held until what comes next ends it.
class CStatementCut
{
public:
    CStatementCut(QStringView sql, SqlDialect dialect)
        : m_sql(sql.utf16())
        , m_dialect(dialect)
    {
    }

    void Blanks(qsizetype, qsizetype) { EndWord(); }

    void Name(qsizetype begin, qsizetype end)
    {
        if (m_wordBegin >= 0) {
            m_wordEnd = end;
            EndWord();
            return;
        }
        m_statement.holdsCode = true;
        Word(KeywordOf(m_sql + begin, end - begin));
    }

    void Code(qsizetype i, qsizetype end)
    {
        // Held apart from the member, which each store to the statement
        // would make the loop read again.
        const char16_t* const sql = m_sql;
        if (m_wordBegin >= 0) {
            while (i < end && IsWordChar(sql[i]))
                ++i;
            m_wordEnd = i;
            if (i == end)
                return;
            EndWord();
        }
        while (i < end) {
            const char16_t c = sql[i];
            if (IsBlank(c)) {
                ++i;
                continue;
            }
            if (c == u';') {
                if (SemicolonEnds())
                    End(i);
                ++i;
                continue;
            }
            m_statement.holdsCode = true;
            if (!IsLetter(c) && !IsDigit(c)) {
                Other(c);
                ++i;
                continue;
            }
            m_wordBegin = i;
            while (++i < end && IsWordChar(sql[i])) {
            }
            m_wordEnd = i;
            if (i == end)
                return;
            EndWord();
        }
    }

    void Piece(const SqlPiece& piece, QStringView, bool)
    {
        EndWord();
        if (piece.kind != SqlPieceKind::LineComment && piece.kind != SqlPieceKind::BlockComment) {
            m_statement.holdsCode = true;
            Other(0);
        }
    }

    void UnicodeEscape(QChar) {}

    QList<SqlStatement> Finish(qsizetype size)
    {
        EndWord();
        End(size);
        return std::move(m_statements);
    }

private:
    // The word held, if any, read: a keyword where it starts with a letter.
    void EndWord()
    {
        if (m_wordBegin < 0)
            return;
        if (IsLetter(m_sql[m_wordBegin]))
            Word(KeywordOf(m_sql + m_wordBegin, m_wordEnd - m_wordBegin));
        else
            Other(0);
        m_wordBegin = -1;
    }

    void Word(Keyword word)
    {
        if (m_dialect == SqlDialect::PostgreSql)
            m_pg.Word(word);
        else if (m_dialect == SqlDialect::Access)
            m_sqlite.Word(word);
    }

    void Other(char16_t sign)
    {
        if (m_dialect == SqlDialect::PostgreSql)
            m_pg.Other(sign);
        else if (m_dialect == SqlDialect::Access)
            m_sqlite.Other();
    }

    bool SemicolonEnds()
    {
        if (m_dialect == SqlDialect::PostgreSql)
            return m_pg.SemicolonEnds();
        if (m_dialect == SqlDialect::Access)
            return m_sqlite.Semicolon();
        return true;
    }

    void End(qsizetype at)
    {
        m_statement.end = at;
        m_statements.append(m_statement);
        m_statement = {at + 1, at + 1, false};
    }

    const char16_t* m_sql;
    SqlDialect m_dialect;
    CPgNesting m_pg;
    CSqliteTrigger m_sqlite;
    SqlStatement m_statement;
    QList<SqlStatement> m_statements;
    // The word that ran up to the end of the code handed over last, from
    // m_wordBegin to m_wordEnd; none while m_wordBegin is -1.
    qsizetype m_wordBegin = -1;
    qsizetype m_wordEnd = -1;
};

} // namespace

QList<SqlStatement> CutLexedSql(QStringView sql, SqlDialect dialect, const QList<SqlPiece>& pieces)
{
    CStatementCut cut(sql, dialect);
    for (const SqlPiece& piece : pieces) {
        if (piece.kind == SqlPieceKind::Code)
            cut.Code(piece.begin, piece.end);
        else
            cut.Piece(piece, {}, false);
    }
    return cut.Finish(sql.size());
}

// Cut as the text is read: no list of its pieces is made.
bool CutSqlStatements(QStringView sql, SqlDialect dialect, QList<SqlStatement>& statements, QString& error)
{
    statements.clear();
    CStatementCut cut(sql, dialect);
    if (!CSqlReader(sql, dialect, cut).Read(error))
        return false;
    statements = cut.Finish(sql.size());
    return true;
}
