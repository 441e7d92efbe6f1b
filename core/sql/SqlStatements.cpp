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

// Whether the word is the keyword, in any case. Its length and first letter
// are tested together, so that most words go by with one branch. keyword
// is in lower case; a word's characters are letters, digits, "_", "$" or
// beyond ASCII, none of which OR 0x20 turns into another letter.
template <qsizetype N>
bool IsWord(const char16_t* word, qsizetype length, const char (&keyword)[N])
{
    if (!((length == N - 1) & ((word[0] | 0x20) == keyword[0])))
        return false;
    for (qsizetype i = 1; i < N - 1; ++i) {
        if ((word[i] | 0x20) != char16_t(keyword[i]))
            return false;
    }
    return true;
}

// The words where SQLite's end of a statement is decided.
enum class Keyword { None, End, Create, Temp, Trigger, Explain };

Keyword KeywordOf(const char16_t* word, qsizetype length)
{
    if (IsWord(word, length, "end"))
        return Keyword::End;
    if (IsWord(word, length, "create"))
        return Keyword::Create;
    if (IsWord(word, length, "temp") || IsWord(word, length, "temporary"))
        return Keyword::Temp;
    if (IsWord(word, length, "trigger"))
        return Keyword::Trigger;
    if (IsWord(word, length, "explain"))
        return Keyword::Explain;
    return Keyword::None;
}

// What keeps a ";" of PostgreSQL's code from ending its statement: an open
// parenthesis, or the body of BEGIN ATOMIC ... END, inside which each CASE
// is closed by an END of its own. Only BEGIN right before ATOMIC opens a
// body: BEGIN alone starts a transaction, or names a function.
class CPgNesting
{
public:
    // Each word is compared only with the keywords that would change
    // something where it stands.
    void Word(const char16_t* word, qsizetype length)
    {
        if (m_bAfterBegin && IsWord(word, length, "atomic"))
            ++m_nBodies;
        else if (m_nBodies > 0 && IsWord(word, length, "case"))
            ++m_nBodies;
        else if (m_nBodies > 0 && IsWord(word, length, "end"))
            --m_nBodies;
        m_bAfterBegin = IsWord(word, length, "begin");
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

    // The reader hands over a token every few characters: what the cut does
    // with most of them is inlined into the reader's loop.
    Q_ALWAYS_INLINE void Blanks(qsizetype, qsizetype)
    {
        if (m_wordBegin >= 0)
            EndWord();
    }

    Q_ALWAYS_INLINE void Name(qsizetype begin, qsizetype end)
    {
        if (m_wordBegin >= 0) {
            m_wordEnd = end;
            EndWord();
            return;
        }
        m_statement.holdsCode = true;
        Word(begin, end);
    }

    // Most tokens of PostgreSQL's code are one sign, taken here; numbers, a
    // word going on and the other dialects' runs of code by CodeRun.
    Q_ALWAYS_INLINE void Code(qsizetype i, qsizetype end)
    {
        const char16_t c = m_sql[i];
        if (end == i + 1 && m_wordBegin < 0 && !IsBlank(c) && !IsLetter(c) && !IsDigit(c))
            Sign(i, c);
        else
            CodeRun(i, end);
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
    // The code from i to end, a character at a time.
    void CodeRun(qsizetype i, qsizetype end)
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
            if (!IsLetter(c) && !IsDigit(c)) {
                Sign(i, c);
                ++i;
                continue;
            }
            m_statement.holdsCode = true;
            m_wordBegin = i;
            while (++i < end && IsWordChar(sql[i])) {
            }
            m_wordEnd = i;
            if (i == end)
                return;
            EndWord();
        }
    }

    // A character of code other than a blank, a letter or a digit.
    Q_ALWAYS_INLINE void Sign(qsizetype at, char16_t c)
    {
        if (c == u';') {
            if (SemicolonEnds())
                End(at);
            return;
        }
        m_statement.holdsCode = true;
        Other(c);
    }

    // The word held, if any, read: a keyword where it starts with a letter.
    void EndWord()
    {
        if (m_wordBegin < 0)
            return;
        if (IsLetter(m_sql[m_wordBegin]))
            Word(m_wordBegin, m_wordEnd);
        else
            Other(0);
        m_wordBegin = -1;
    }

    Q_ALWAYS_INLINE void Word(qsizetype begin, qsizetype end)
    {
        if (m_dialect == SqlDialect::PostgreSql)
            m_pg.Word(m_sql + begin, end - begin);
        else if (m_dialect == SqlDialect::Access)
            m_sqlite.Word(KeywordOf(m_sql + begin, end - begin));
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
