#include "sql/SqlLiteralRoles.h"

#include "sql/SqlWaitingToken.h"

#include <algorithm>
#include <initializer_list>

namespace SqlFilling {

namespace {

// The reader of ReadLiteralRoles: the level's words, signs and literals,
// each with the parentheses around it, and the roles read from them.
class CRoleReader
{
public:
    CRoleReader(QStringView text, SqlDialect dialect, const QList<SqlPiece>& pieces, qsizetype first, qsizetype last)
        : m_text(text)
        , m_dialect(dialect)
        , m_pieces(pieces)
        , m_first(first)
    {
        m_roles.fill(LiteralRole::Plain, last - first);
        if (dialect != SqlDialect::Access && HoldsWordThatReadsAgain(last))
            Tokenize(last);
    }

    QList<LiteralRole> Read()
    {
        if (m_dialect == SqlDialect::Access)
            return m_roles;
        for (qsizetype t = 0; t < m_tokens.size(); ++t) {
            const Token& token = m_tokens[t];
            if (token.type != TokenType::Word)
                continue;
            if (m_dialect == SqlDialect::PostgreSql) {
                if (Is(token, u"DO"))
                    ReadDo(t);
                else if (Is(token, u"AS"))
                    ReadFunctionBody(t);
                else if (Is(token, u"EXECUTE"))
                    ReadExecute(t, {u"USING", u"INTO", u"LOOP"});
            } else {
                if ((Is(token, u"EXEC") || Is(token, u"EXECUTE")) && IsSign(t + 1, u'('))
                    ReadExecParens(t + 1);
                else if (EndsWithWord(token, u"sp_executesql"))
                    ReadExecuteSql(t + 1);
            }
        }
        return m_roles;
    }

private:
    enum class TokenType : char { Word, Sign, Literal };
    struct Token
    {
        TokenType type;
        qsizetype begin;
        qsizetype end;
        int depth;             // parentheses around it
        qsizetype piece = -1;  // the literal's first piece
        qsizetype lastPiece = -1; // the literal's last piece (its continuations)
    };

    void Tokenize(qsizetype last)
    {
        if (last > m_first)
            m_tokens.reserve((m_pieces[last - 1].end - m_pieces[m_first].begin) / 4);
        int depth = 0;
        for (qsizetype p = m_first; p < last; ++p) {
            const SqlPiece& piece = m_pieces[p];
            if (IsLiteralKind(piece.kind)) {
                if (piece.continued && !m_tokens.isEmpty() && m_tokens.back().type == TokenType::Literal) {
                    m_tokens.back().lastPiece = p;
                    m_tokens.back().end = piece.end;
                    continue;
                }
                // The mark before the quote (E, N, B, X, U&) is part of the
                // literal.
                qsizetype begin = piece.begin;
                if (!m_tokens.isEmpty() && m_tokens.back().end == begin && m_tokens.back().type == TokenType::Sign
                    && m_text[m_tokens.back().begin] == u'&' && m_tokens.size() >= 2
                    && m_tokens[m_tokens.size() - 2].end == begin - 1 && Is(m_tokens[m_tokens.size() - 2], u"U")) {
                    m_tokens.removeLast();
                    begin = m_tokens.back().begin;
                    m_tokens.removeLast();
                } else if (!m_tokens.isEmpty() && m_tokens.back().end == begin
                           && m_tokens.back().type == TokenType::Word && m_tokens.back().end - m_tokens.back().begin == 1) {
                    begin = m_tokens.back().begin;
                    m_tokens.removeLast();
                }
                m_tokens.append({TokenType::Literal, begin, piece.end, depth, p, p});
                continue;
            }
            if (piece.kind == SqlPieceKind::QuotedName) {
                m_tokens.append({TokenType::Word, piece.begin + 1, piece.end - 1, depth});
                continue;
            }
            if (piece.kind != SqlPieceKind::Code)
                continue;
            qsizetype i = piece.begin;
            while (i < piece.end) {
                const QChar c = m_text[i];
                if (c.isSpace()) {
                    ++i;
                    continue;
                }
                // A value waiting to go in stands for a number here, its
                // text no word.
                if (c == u'{' && m_text.sliced(i).startsWith(WaitingOpening)) {
                    const qsizetype close = m_text.indexOf(WaitingClosing, i);
                    const qsizetype end = close < 0 || close >= piece.end ? piece.end : close + WaitingClosing.size();
                    m_tokens.append({TokenType::Sign, i, end, depth});
                    i = end;
                    continue;
                }
                if (IsWordChar(c)) {
                    qsizetype end = i + 1;
                    while (end < piece.end && IsWordChar(m_text[end]))
                        ++end;
                    m_tokens.append({TokenType::Word, i, end, depth});
                    i = end;
                    continue;
                }
                if (c == u')')
                    depth = std::max(0, depth - 1);
                m_tokens.append({TokenType::Sign, i, i + 1, depth});
                if (c == u'(')
                    ++depth;
                ++i;
            }
        }
    }

    // Whether a word of the level (a run of word characters in code, or a
    // quoted name) is one that Read() starts from. Most statements hold
    // none, and their literals are all plain without reading their tokens.
    // The runs are the words Tokenize() finds, and more (the text of the
    // values waiting in code), so no word Read() would act on is missed.
    bool HoldsWordThatReadsAgain(qsizetype last) const
    {
        for (qsizetype p = m_first; p < last; ++p) {
            const SqlPiece& piece = m_pieces[p];
            if (piece.kind == SqlPieceKind::QuotedName) {
                if (ReadsAgain(m_text.sliced(piece.begin + 1, piece.end - piece.begin - 2)))
                    return true;
                continue;
            }
            if (piece.kind != SqlPieceKind::Code)
                continue;
            for (qsizetype i = piece.begin; i < piece.end;) {
                if (!IsWordChar(m_text[i])) {
                    ++i;
                    continue;
                }
                qsizetype end = i + 1;
                while (end < piece.end && IsWordChar(m_text[end]))
                    ++end;
                if (ReadsAgain(m_text.sliced(i, end - i)))
                    return true;
                i = end;
            }
        }
        return false;
    }

    // The words Read() starts from, on the level's dialect.
    bool ReadsAgain(QStringView word) const
    {
        if (m_dialect == SqlDialect::PostgreSql)
            return IsSqlKeyword(word, u"DO") || IsSqlKeyword(word, u"AS") || IsSqlKeyword(word, u"EXECUTE");
        return IsSqlKeyword(word, u"EXEC") || IsSqlKeyword(word, u"EXECUTE")
            || IsSqlKeyword(word.sliced(word.lastIndexOf(u'.') + 1), u"sp_executesql");
    }

    bool IsWordChar(QChar c) const
    {
        if (m_dialect == SqlDialect::PostgreSql)
            return IsPgNameChar(c);
        return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$' || c == u'.';
    }

    QStringView Text(const Token& token) const { return m_text.sliced(token.begin, token.end - token.begin); }

    bool Is(const Token& token, QStringView word) const
    {
        return token.type == TokenType::Word && IsSqlKeyword(Text(token), word);
    }

    bool Is(qsizetype t, QStringView word) const { return t < m_tokens.size() && Is(m_tokens[t], word); }

    bool EndsWithWord(const Token& token, QStringView word) const
    {
        if (token.type != TokenType::Word)
            return false;
        QStringView text = Text(token);
        const qsizetype dot = text.lastIndexOf(u'.');
        return IsSqlKeyword(text.sliced(dot + 1), word);
    }

    bool IsSign(qsizetype t, QChar sign) const
    {
        return t < m_tokens.size() && m_tokens[t].type == TokenType::Sign && m_text[m_tokens[t].begin] == sign;
    }

    bool IsLiteral(qsizetype t) const { return t < m_tokens.size() && m_tokens[t].type == TokenType::Literal; }

    // SQL Server's N'...': the N is a word right before the quote.
    bool IsNationalMark(qsizetype t) const
    {
        return m_dialect == SqlDialect::SqlServer && Is(t, u"N") && IsLiteral(t + 1)
            && m_tokens[t + 1].begin == m_tokens[t].end;
    }

    void Mark(const Token& literal, LiteralRole role)
    {
        for (qsizetype p = literal.piece; p <= literal.lastPiece; ++p) {
            if (IsLiteralKind(m_pieces[p].kind))
                m_roles[p - m_first] = role;
        }
    }

    // A body read again: in the filling's reading only when it is one
    // literal without continuations and its language is SQL or PL/pgSQL.
    void MarkBody(const Token& literal, bool followed)
    {
        Mark(literal, followed && literal.piece == literal.lastPiece ? LiteralRole::Body : LiteralRole::Unsure);
    }

    // The language named by "LANGUAGE name" in tokens [from, to); empty
    // when none.
    QString LanguageIn(qsizetype from, qsizetype to) const
    {
        for (qsizetype t = from; t + 1 < to; ++t) {
            if (!Is(t, u"LANGUAGE"))
                continue;
            const Token& name = m_tokens[t + 1];
            if (name.type == TokenType::Word)
                return Text(name).toString().toLower();
            if (name.type == TokenType::Literal) {
                const SqlPiece& piece = m_pieces[name.piece];
                if (piece.kind == SqlPieceKind::Literal && name.piece == name.lastPiece)
                    return m_text.sliced(piece.begin + 1, piece.end - piece.begin - 2).toString().toLower();
                return QStringLiteral("?");
            }
        }
        return {};
    }

    static bool Followed(const QString& language)
    {
        return language == u"sql" || language == u"plpgsql";
    }

    // The end of the statement (the ";" at the depth of t, or the end).
    qsizetype SegmentEnd(qsizetype t) const
    {
        const int depth = m_tokens[t].depth;
        for (qsizetype u = t; u < m_tokens.size(); ++u) {
            if (m_tokens[u].depth < depth || (m_tokens[u].depth == depth && IsSign(u, u';')))
                return u;
        }
        return m_tokens.size();
    }

    qsizetype SegmentBegin(qsizetype t) const
    {
        const int depth = m_tokens[t].depth;
        for (qsizetype u = t; u > 0; --u) {
            if (m_tokens[u - 1].depth < depth || (m_tokens[u - 1].depth == depth && IsSign(u - 1, u';')))
                return u;
        }
        return 0;
    }

    // DO [LANGUAGE name] body [LANGUAGE name]: PL/pgSQL unless named.
    void ReadDo(qsizetype t)
    {
        qsizetype body = t + 1;
        if (Is(body, u"LANGUAGE"))
            body += 2;
        if (!IsLiteral(body))
            return;
        QString language = LanguageIn(t + 1, SegmentEnd(t));
        if (language.isEmpty())
            language = QStringLiteral("plpgsql");
        MarkBody(m_tokens[body], Followed(language));
    }

    // CREATE [OR REPLACE] FUNCTION|PROCEDURE ... AS body [, link symbol].
    void ReadFunctionBody(qsizetype t)
    {
        if (!IsLiteral(t + 1))
            return;
        const qsizetype begin = SegmentBegin(t);
        const qsizetype end = SegmentEnd(t);
        if (!Is(begin, u"CREATE"))
            return;
        bool function = false;
        for (qsizetype u = begin + 1; u < t && !function; ++u)
            function = Is(u, u"FUNCTION") || Is(u, u"PROCEDURE");
        if (!function)
            return;
        const QString language = LanguageIn(begin, end);
        MarkBody(m_tokens[t + 1], language.isEmpty() || Followed(language));
        // A second text after a comma (the link symbol of a C function) is
        // read by no SQL reader either.
        if (IsSign(t + 2, u',') && IsLiteral(t + 3))
            Mark(m_tokens[t + 3], LiteralRole::Unsure);
    }

    // EXECUTE text [USING ...|INTO ...|LOOP]: one literal is read as SQL; an
    // expression (pieces joined, format(...)) is read in a way not followed.
    void ReadExecute(qsizetype t, std::initializer_list<QStringView> ends)
    {
        const int depth = m_tokens[t].depth;
        const auto ending = [&](qsizetype u) {
            if (u >= m_tokens.size() || m_tokens[u].depth < depth)
                return true;
            if (m_tokens[u].depth > depth)
                return false;
            if (IsSign(u, u';') || IsSign(u, u')'))
                return true;
            return std::any_of(ends.begin(), ends.end(), [&](QStringView word) { return Is(u, word); });
        };
        if (IsLiteral(t + 1) && ending(t + 2)) {
            MarkBody(m_tokens[t + 1], true);
            return;
        }
        for (qsizetype u = t + 1; !ending(u); ++u) {
            if (IsLiteral(u))
                Mark(m_tokens[u], LiteralRole::Unsure);
        }
    }

    // EXEC(...) on SQL Server: one literal (N'...' too) is read as T-SQL;
    // pieces joined by "+" are read in a way not followed.
    void ReadExecParens(qsizetype open)
    {
        const int depth = m_tokens[open].depth;
        qsizetype close = open + 1;
        while (close < m_tokens.size() && !(m_tokens[close].depth == depth && IsSign(close, u')')))
            ++close;
        qsizetype first = open + 1;
        if (IsNationalMark(first))
            ++first;
        if (first + 1 == close && IsLiteral(first)) {
            MarkBody(m_tokens[first], true);
            return;
        }
        for (qsizetype u = open + 1; u < close; ++u) {
            if (IsLiteral(u))
                Mark(m_tokens[u], LiteralRole::Unsure);
        }
    }

    // sp_executesql [@stmt =] statement, [@params =] definitions, values...:
    // the statement is read as T-SQL, the definitions as declarations (not
    // followed), the values are values.
    void ReadExecuteSql(qsizetype t)
    {
        int argument = 0;
        const int depth = t < m_tokens.size() ? m_tokens[t].depth : 0;
        qsizetype u = t;
        while (u < m_tokens.size() && m_tokens[u].depth >= depth && !IsSign(u, u';')) {
            // One argument: to the next comma at this depth.
            qsizetype end = u;
            while (end < m_tokens.size() && m_tokens[end].depth >= depth && !IsSign(end, u';')
                   && !(m_tokens[end].depth == depth && IsSign(end, u',')))
                ++end;
            qsizetype first = u;
            int role = argument;
            if (first + 1 < end && m_tokens[first].type == TokenType::Word && Text(m_tokens[first]).startsWith(u'@')
                && IsSign(first + 1, u'=')) {
                role = Is(first, u"@stmt") ? 0 : Is(first, u"@params") ? 1 : 2;
                first += 2;
            }
            if (IsNationalMark(first))
                ++first;
            if (role == 0 && first + 1 == end && IsLiteral(first)) {
                MarkBody(m_tokens[first], true);
            } else if (role <= 1) {
                for (qsizetype v = u; v < end; ++v) {
                    if (IsLiteral(v))
                        Mark(m_tokens[v], LiteralRole::Unsure);
                }
            }
            ++argument;
            u = end < m_tokens.size() && IsSign(end, u',') ? end + 1 : end;
            if (u == end)
                break;
        }
    }

    QStringView m_text;
    SqlDialect m_dialect;
    const QList<SqlPiece>& m_pieces;
    qsizetype m_first;
    QList<Token> m_tokens;
    QList<LiteralRole> m_roles;
};

} // namespace

QList<LiteralRole> ReadLiteralRoles(QStringView text, SqlDialect dialect, const QList<SqlPiece>& pieces)
{
    return CRoleReader(text, dialect, pieces, 0, pieces.size()).Read();
}

std::optional<QString> DecodeBody(QStringView piece, const SqlPiece& kind)
{
    switch (kind.kind) {
    case SqlPieceKind::DollarLiteral:
        return piece.sliced(kind.dollarMark.size(), piece.size() - 2 * kind.dollarMark.size()).toString();
    case SqlPieceKind::Literal:
        return piece.sliced(1, piece.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
    case SqlPieceKind::EscapeLiteral: {
        const QStringView body = piece.sliced(1, piece.size() - 2);
        QString text;
        text.reserve(body.size());
        for (qsizetype i = 0; i < body.size(); ++i) {
            const QChar c = body[i];
            if (c == u'\'') {
                text += c; // the second of a doubled apostrophe
                ++i;
                continue;
            }
            if (c != u'\\') {
                text += c;
                continue;
            }
            const QChar next = ++i < body.size() ? body[i] : QChar();
            switch (next.unicode()) {
            case u'b': text += u'\b'; break;
            case u'f': text += u'\f'; break;
            case u'n': text += u'\n'; break;
            case u'r': text += u'\r'; break;
            case u't': text += u'\t'; break;
            default:
                // Escapes by number are bytes of the text's encoding.
                if ((next >= u'0' && next <= u'7') || next == u'x' || next == u'u' || next == u'U')
                    return std::nullopt;
                text += next;
            }
        }
        return text;
    }
    default:
        return std::nullopt;
    }
}

} // namespace SqlFilling
