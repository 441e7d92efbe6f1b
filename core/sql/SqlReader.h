#pragma once

#include "sql/SqlCharClasses.h"
#include "sql/SqlLexer.h"
#include "sql/SqlTexts.h"

// The reader of SQL text behind LexSql and the statement cut. It hands what
// it reads to a handler as it reads it, so that the cut takes the pieces in
// the same walk over the text instead of from a list made first; a template,
// so that handing over a token costs no call. The handler has:
//   Blanks(begin, end)  a run of blanks in PostgreSQL's code;
//   Name(begin, end)    a name in PostgreSQL's code, whole: a letter, then
//                       letters, digits, "_" and "$" up to a character that
//                       is none of them;
//   Code(begin, end)    any other code: a token on PostgreSQL, elsewhere a
//                       run up to a character that may start a piece. Two
//                       calls with nothing between them read on from one to
//                       the other: a word may go on over both;
//   Piece(piece, dollarMark, awaitsEscape)
//                       a piece other than code, its dollarMark given as a
//                       view into the text (the piece's own left empty);
//                       awaitsEscape: a U&'...' literal whose escape
//                       character a UESCAPE clause may still name;
//   UnicodeEscape(escape)
//                       the escape character of the literals that awaited
//                       one.
// Each Read... call starts at the piece's first character and returns one
// past its last, or -1 when the text ends first. What PostgreSQL carries
// from one piece to the next (a literal that the next may continue, a
// U&'...' whose escape character a UESCAPE clause may still name) is kept as
// the text is read, never looked for again, so that reading takes time in
// step with the text's length.
template <class Handler>
class CSqlReader
{
public:
    CSqlReader(QStringView sql, SqlDialect dialect, Handler& handler)
        : m_sql(sql)
        , m_dialect(dialect)
        , m_handler(handler)
    {
    }

    // The text read to its end (true), or refused where LexSql refuses it
    // (false, error set).
    bool Read(QString& error)
    {
        qsizetype i = 0;
        while (i < m_sql.size()) {
            if (!MayStartPiece(m_sql[i])) {
                i = ReadCode(i);
                continue;
            }
            SqlPiece piece;
            QStringView dollarMark;
            if (!StartsPiece(i, piece, dollarMark)) {
                i = ReadCode(i);
                continue;
            }
            piece.begin = i;
            piece.end = ReadPiece(piece, dollarMark);
            if (piece.end == AmbiguousEnd) {
                error = SqlTexts::LoneReturnInComment.arg(i + 1);
                return false;
            }
            if (piece.end < 0) {
                error = UnterminatedText(piece.kind).arg(i + 1);
                return false;
            }
            i = piece.end;
            const bool awaitsEscape = PieceRead(piece);
            m_handler.Piece(piece, dollarMark, awaitsEscape);
        }
        if (m_uescape == Uescape::Word)
            CloseUnicodeChain(QChar());
        return true;
    }

private:
    // Where a piece ends is read differently by the database than it could
    // be here.
    static constexpr qsizetype AmbiguousEnd = -2;

    // Where a U&'...' literal (with the literals that continue it) stands
    // with its UESCAPE clause: none pending; the literal read, a UESCAPE
    // may follow; the word UESCAPE read, its literal must follow.
    enum class Uescape { None, Literal, Word };

    static bool IsOf(QChar c, SqlCharClasses::Class charClass) { return SqlCharClasses::IsOf(c.unicode(), charClass); }
    static bool IsPgLetter(QChar c) { return IsOf(c, SqlCharClasses::Letter); }
    static bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    // A dollar tag goes on with letters and digits, not "$".
    static bool IsPgTagChar(QChar c) { return IsPgLetter(c) || IsDigit(c); }
    static bool IsBlank(QChar c) { return IsOf(c, SqlCharClasses::Blank); }
    // Whether a piece other than code may start with the character: most
    // characters of code go by with this one test.
    static bool MayStartPiece(QChar c) { return IsOf(c, SqlCharClasses::PieceStart); }

    static bool IsHexDigit(QChar c)
    {
        const char16_t lower = c.unicode() | 0x20;
        return IsDigit(c) || (lower >= u'a' && lower <= u'f');
    }

    static bool IsLiteral(SqlPieceKind kind)
    {
        return kind == SqlPieceKind::Literal || kind == SqlPieceKind::EscapeLiteral
            || kind == SqlPieceKind::UnicodeLiteral;
    }

    // The one-letter name, in either case.
    static bool IsName(QStringView name, char16_t letter)
    {
        return name.size() == 1 && QChar(name[0]).toUpper() == QChar(letter);
    }

    QChar At(qsizetype i) const { return i >= 0 && i < m_sql.size() ? m_sql[i] : QChar(); }

    // One past the code that starts at i and that no piece interrupts: a
    // token or a run of blanks on PostgreSQL, which carries what they open
    // or close to the next piece; elsewhere the run up to the next character
    // that may start a piece.
    Q_ALWAYS_INLINE qsizetype ReadCode(qsizetype i)
    {
        if (m_dialect != SqlDialect::PostgreSql) {
            qsizetype end = i + 1;
            while (end < m_sql.size() && !MayStartPiece(m_sql[end]))
                ++end;
            m_handler.Code(i, end);
            return end;
        }
        // Blanks keep a literal open for continuation (a line break making
        // it continuable) and leave a UESCAPE pending.
        if (IsBlank(m_sql[i])) {
            bool lineBreak = m_lineBreak; // kept apart from the member, which the loop would reload
            qsizetype end = i;
            for (; end < m_sql.size() && IsBlank(m_sql[end]); ++end)
                lineBreak = lineBreak || m_sql[end] == u'\n' || m_sql[end] == u'\r';
            m_lineBreak = lineBreak;
            m_handler.Blanks(i, end);
            return end;
        }
        if (IsPgLetter(m_sql[i])) {
            const qsizetype end = NameEnd(i);
            m_lastName = m_sql.sliced(i, end - i);
            m_lastNameEnd = end;
            CodeRead(i, end);
            m_handler.Name(i, end);
            return end;
        }
        const qsizetype end = CodeTokenEnd(i);
        CodeRead(i, end);
        m_handler.Code(i, end);
        return end;
    }

    // A token of code other than blanks read: it ends a literal's
    // continuation and a pending UESCAPE, or is the word UESCAPE.
    void CodeRead(qsizetype begin, qsizetype end)
    {
        m_openLiteral = false;
        if (m_uescape == Uescape::None)
            return;
        const QStringView token = m_sql.sliced(begin, end - begin);
        if (m_uescape == Uescape::Literal && token.size() == 7
            && token.compare(u"UESCAPE", Qt::CaseInsensitive) == 0)
            m_uescape = Uescape::Word;
        else if (m_uescape == Uescape::Word && IsName(token, u'E') && At(end) == u'\'')
            return; // the clause's literal may be an E'...'
        else
            CloseUnicodeChain(m_uescape == Uescape::Literal ? QChar(u'\\') : QChar());
    }

    // A piece other than code read: what it opens or closes. True when it
    // is a U&'...' literal whose escape character a UESCAPE clause after it
    // may name.
    bool PieceRead(const SqlPiece& piece)
    {
        if (m_dialect != SqlDialect::PostgreSql)
            return false;
        // Comments are blanks between a literal and its UESCAPE clause; a
        // literal goes on over "--" comments only.
        if (piece.kind == SqlPieceKind::LineComment)
            return false;
        if (piece.kind == SqlPieceKind::BlockComment) {
            m_openLiteral = false;
            return false;
        }
        const bool literal = IsLiteral(piece.kind);
        bool awaitsEscape = false;
        if (m_uescape == Uescape::Word) {
            // The literal after UESCAPE: one character that cannot be read
            // as part of an escape.
            const QStringView body = m_sql.sliced(piece.begin + 1, piece.end - piece.begin - 2);
            const bool readable = literal && !piece.continued && body.size() == 1 && !IsHexDigit(body[0])
                && body[0] != u'+' && body[0] != u'"' && !IsBlank(body[0]);
            CloseUnicodeChain(readable ? body[0] : QChar());
        } else if (piece.kind == SqlPieceKind::UnicodeLiteral) {
            awaitsEscape = true;
            m_uescape = Uescape::Literal;
        } else if (m_uescape == Uescape::Literal) {
            CloseUnicodeChain(u'\\');
        }
        m_openLiteral = literal;
        m_openKind = piece.kind;
        m_lineBreak = false;
        return awaitsEscape;
    }

    void CloseUnicodeChain(QChar escape)
    {
        m_handler.UnicodeEscape(escape);
        m_uescape = Uescape::None;
    }

    // One past the PostgreSQL token of code other than a name that starts
    // at i. Names (ReadCode), numbers and parameters are read whole, as its
    // scanner reads them, for a "$" inside one of them ("a$$", "x1$", "$1")
    // opens no dollar quote, while one right after a number or parameter
    // does ("1$$", "$1$$"). The other kinds have no quote that such a token
    // could hide.
    qsizetype CodeTokenEnd(qsizetype i) const
    {
        const QChar c = m_sql[i];
        qsizetype end = i + 1;
        if (IsDigit(c) || (c == u'$' && IsDigit(At(i + 1)))) {
            end = i + 1;
            while (IsDigit(At(end)) || At(end) == u'_')
                ++end;
            if (c != u'$')
                end = NumberTail(i, end);
            // Letters right after a number or parameter are one token with
            // it (a syntax error), and take any "$" that follows them.
            if (IsPgLetter(At(end)))
                end = NameEnd(end);
        }
        return end;
    }

    qsizetype NameEnd(qsizetype i) const
    {
        while (i < m_sql.size() && IsOf(m_sql[i], SqlCharClasses::NameChar))
            ++i;
        return i;
    }

    // The rest of a number that starts at begin, after its first digits at
    // i: hexadecimal, octal and binary digits after "0x", "0o", "0b", a
    // decimal part, an exponent.
    qsizetype NumberTail(qsizetype begin, qsizetype i) const
    {
        // ASCII letters only: OR 0x20 lowers them and leaves every other
        // character apart from them.
        const char16_t radix = At(i).unicode() | 0x20;
        if (i == begin + 1 && m_sql[begin] == u'0' && (radix == u'x' || radix == u'o' || radix == u'b')
            && (IsHexDigit(At(i + 1)) || At(i + 1) == u'_')) {
            i += 2;
            while (IsHexDigit(At(i)) || At(i) == u'_')
                ++i;
            return i;
        }
        if (At(i) == u'.' && At(i + 1) != u'.') {
            ++i;
            while (IsDigit(At(i)) || At(i) == u'_')
                ++i;
        }
        const QChar e = At(i);
        if (e == u'e' || e == u'E') {
            const qsizetype digits = At(i + 1) == u'+' || At(i + 1) == u'-' ? i + 2 : i + 1;
            if (IsDigit(At(digits))) {
                i = digits;
                while (IsDigit(At(i)) || At(i) == u'_')
                    ++i;
            }
        }
        return i;
    }

    // Whether a piece other than code starts at i, and which.
    bool StartsPiece(qsizetype i, SqlPiece& piece, QStringView& dollarMark) const
    {
        const QChar c = m_sql[i];
        const bool postgres = m_dialect == SqlDialect::PostgreSql;
        if (c == u'\'') {
            piece.kind = SqlPieceKind::Literal;
            if (!postgres)
                return true;
            // A literal that goes on with the one before is read as that one
            // was; E'...' and U&'...' only where the E or U is a name of its
            // own right before the quote or the "&".
            if (m_openLiteral && m_lineBreak) {
                piece.kind = m_openKind;
                piece.continued = true;
            } else if (m_lastNameEnd == i && IsName(m_lastName, u'E')) {
                piece.kind = SqlPieceKind::EscapeLiteral;
            } else if (m_lastNameEnd == i - 1 && At(i - 1) == u'&' && IsName(m_lastName, u'U')) {
                piece.kind = SqlPieceKind::UnicodeLiteral;
                piece.unicodeEscape = u'\\';
            }
            return true;
        }
        if (c == u'"' || (c == u'[' && !postgres) || (c == u'`' && m_dialect == SqlDialect::Access)) {
            piece.kind = SqlPieceKind::QuotedName;
            return true;
        }
        if (c == u'-' && At(i + 1) == u'-') {
            piece.kind = SqlPieceKind::LineComment;
            return true;
        }
        if (c == u'/' && At(i + 1) == u'*') {
            piece.kind = SqlPieceKind::BlockComment;
            return true;
        }
        // Only at the start of a token: names, numbers and parameters are
        // read whole, so a "$" inside one never comes here.
        if (c == u'$' && postgres) {
            dollarMark = DollarMarkAt(i);
            piece.kind = SqlPieceKind::DollarLiteral;
            return !dollarMark.isEmpty();
        }
        return false;
    }

    // "$$" or "$tag$" at i, else empty: a tag is letters (any character
    // beyond ASCII among them), digits and "_", and starts with no digit.
    QStringView DollarMarkAt(qsizetype i) const
    {
        qsizetype j = i + 1;
        if (At(j) != u'$') {
            if (!IsPgLetter(At(j)))
                return {};
            while (j < m_sql.size() && IsPgTagChar(m_sql[j]))
                ++j;
            if (At(j) != u'$')
                return {};
        }
        return m_sql.sliced(i, j + 1 - i);
    }

    qsizetype ReadPiece(const SqlPiece& piece, QStringView dollarMark) const
    {
        const qsizetype i = piece.begin;
        switch (piece.kind) {
        case SqlPieceKind::Literal:
            return ReadQuoted(i + 1, u'\'', false);
        case SqlPieceKind::EscapeLiteral:
            return ReadQuoted(i + 1, u'\'', true);
        case SqlPieceKind::UnicodeLiteral:
            return ReadQuoted(i + 1, u'\'', false);
        case SqlPieceKind::QuotedName:
            return ReadQuoted(i + 1, m_sql[i] == u'[' ? u']' : m_sql[i], false);
        case SqlPieceKind::DollarLiteral:
            return ReadDollarLiteral(i + dollarMark.size(), dollarMark);
        case SqlPieceKind::LineComment:
            return LineCommentEnd(i);
        case SqlPieceKind::BlockComment:
            return ReadBlockComment(i);
        case SqlPieceKind::Code:
            break;
        }
        return -1;
    }

    // PostgreSQL ends a line comment at a carriage return or a line feed,
    // SQLite at a line feed only. What SQL Server does with a lone carriage
    // return could not be settled, and a comment that one reader ends where
    // the other goes on would let the text after it be read two ways: on
    // SQL Server a line comment holding one is refused. The search stops at
    // the comment's end whatever the line ends are, so that a script of many
    // comments is read in time linear in its length.
    qsizetype LineCommentEnd(qsizetype i) const
    {
        const bool postgres = m_dialect == SqlDialect::PostgreSql;
        qsizetype carriageReturn = -1;
        qsizetype end = i;
        for (; end < m_sql.size() && m_sql[end] != u'\n'; ++end) {
            if (m_sql[end] != u'\r' || carriageReturn >= 0)
                continue;
            if (postgres)
                return end;
            carriageReturn = end;
        }
        const bool loneReturn = carriageReturn >= 0 && carriageReturn + 1 < end;
        return m_dialect == SqlDialect::SqlServer && loneReturn ? AmbiguousEnd : end;
    }

    // The closing quote is doubled to stand for itself; with backslashes on,
    // a backslash takes the character after it too. Without them, a long
    // run between quotes (a memo, a value carried to be filled in) is gone
    // through by the vectorised search; a short one is read here, where
    // calling the search would cost more than it saves.
    qsizetype ReadQuoted(qsizetype i, QChar close, bool backslashes) const
    {
        if (backslashes)
            return ReadQuotedWithBackslashes(i, close);
        constexpr qsizetype ShortRun = 64;
        const qsizetype size = m_sql.size();
        for (;;) {
            const qsizetype near = std::min(size, i + ShortRun);
            while (i < near && m_sql[i] != close)
                ++i;
            if (i == near)
                i = near < size ? m_sql.indexOf(close, near) : -1;
            if (i < 0)
                return -1;
            if (At(i + 1) != close)
                return i + 1;
            i += 2;
        }
    }

    qsizetype ReadQuotedWithBackslashes(qsizetype i, QChar close) const
    {
        while (i < m_sql.size()) {
            const QChar c = m_sql[i];
            if (c == u'\\') {
                i += 2;
                continue;
            }
            if (c == close) {
                if (At(i + 1) != close)
                    return i + 1;
                ++i;
            }
            ++i;
        }
        return -1;
    }

    // The mark is compared only where a "$" stands: a mark has "$" at its
    // ends only, so a partial match of it holds no other "$" to restart
    // from, and the time taken stays in step with the body's length.
    qsizetype ReadDollarLiteral(qsizetype i, QStringView mark) const
    {
        for (; i + mark.size() <= m_sql.size(); ++i) {
            if (m_sql[i] == u'$' && m_sql.sliced(i, mark.size()) == mark)
                return i + mark.size();
        }
        return -1;
    }

    // SQL Server and PostgreSQL count the comment marks inside a comment;
    // SQLite ends it at the first "*/".
    qsizetype ReadBlockComment(qsizetype i) const
    {
        const bool nested = m_dialect != SqlDialect::Access;
        int depth = 0;
        while (i < m_sql.size()) {
            const QChar c = m_sql[i];
            if (c == u'/' && At(i + 1) == u'*' && (nested || depth == 0)) {
                ++depth;
                i += 2;
            } else if (c == u'*' && At(i + 1) == u'/') {
                i += 2;
                if (--depth == 0)
                    return i;
            } else {
                ++i;
            }
        }
        return -1;
    }

    static const QString& UnterminatedText(SqlPieceKind kind)
    {
        switch (kind) {
        case SqlPieceKind::QuotedName:
            return SqlTexts::UnterminatedName;
        case SqlPieceKind::BlockComment:
            return SqlTexts::UnterminatedComment;
        default:
            return SqlTexts::UnterminatedLiteral;
        }
    }

    QStringView m_sql;
    SqlDialect m_dialect;
    Handler& m_handler;
    // The last name read in code, and one past its end.
    QStringView m_lastName;
    qsizetype m_lastNameEnd = -1;
    // The last piece read was a literal of m_openKind, and nothing since
    // but blanks and "--" comments; m_lineBreak: a line break among them.
    bool m_openLiteral = false;
    SqlPieceKind m_openKind = SqlPieceKind::Literal;
    bool m_lineBreak = false;
    Uescape m_uescape = Uescape::None;
};
