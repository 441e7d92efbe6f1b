#include "sql/SqlLexer.h"

#include "sql/SqlReader.h"

namespace {

// The reader's pieces listed, code joined into one piece between the others.
class CPieceList
{
public:
    explicit CPieceList(QList<SqlPiece>& pieces)
        : m_pieces(pieces)
    {
    }

    void Blanks(qsizetype, qsizetype) {}
    void Name(qsizetype, qsizetype) {}
    void Code(qsizetype, qsizetype) {}

    void Piece(const SqlPiece& piece, QStringView dollarMark, bool awaitsEscape)
    {
        AddCode(piece.begin);
        m_pieces.append(piece);
        if (!dollarMark.isEmpty())
            m_pieces.last().dollarMark = dollarMark.toString();
        if (awaitsEscape)
            m_unicodeChain.append(m_pieces.size() - 1);
        m_codeBegin = piece.end;
    }

    void UnicodeEscape(QChar escape)
    {
        for (const qsizetype index : std::as_const(m_unicodeChain))
            m_pieces[index].unicodeEscape = escape;
        m_unicodeChain.clear();
    }

    // The code after the last piece, up to the text's end.
    void Finish(qsizetype size) { AddCode(size); }

private:
    void AddCode(qsizetype end)
    {
        if (end > m_codeBegin)
            m_pieces.append({SqlPieceKind::Code, m_codeBegin, end, {}, {}, false});
    }

    QList<SqlPiece>& m_pieces;
    qsizetype m_codeBegin = 0;
    // The U&'...' literal and its continuations whose escape character a
    // UESCAPE clause may still name (indexes into m_pieces).
    QList<qsizetype> m_unicodeChain;
};

} // namespace

SqlDialect SqlDialectOf(const QString& dbType)
{
    if (dbType == u"2")
        return SqlDialect::Access;
    if (dbType == u"3")
        return SqlDialect::PostgreSql;
    return SqlDialect::SqlServer;
}

bool LexSql(QStringView sql, SqlDialect dialect, QList<SqlPiece>& pieces, QString& error)
{
    pieces.clear();
    CPieceList list(pieces);
    if (!CSqlReader(sql, dialect, list).Read(error))
        return false;
    list.Finish(sql.size());
    return true;
}

namespace {

// The words of SqlMayChangeLiteralReading, each alone.
constexpr QStringView LiteralReadingWords[] = {u"standard_conforming_strings", u"backslash_quote", u"client_encoding",
                                               u"set_config", u"reset", u"discard"};

bool ChangesLiteralReading(QStringView word)
{
    // Most words have none of their lengths, and are passed by at once.
    static constexpr quint64 lengths = [] {
        quint64 mask = 0;
        for (const QStringView setting : LiteralReadingWords)
            mask |= quint64(1) << setting.size();
        return mask;
    }();
    if (word.size() >= 64 || !((lengths >> word.size()) & 1))
        return false;
    for (const QStringView setting : LiteralReadingWords) {
        if (IsSqlKeyword(word, setting))
            return true;
    }
    return false;
}

// Letters, digits and "_" (Unicode's beyond ASCII), ASCII looked at inline:
// asked of every character of a template.
bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    return c.isLetterOrNumber();
}

} // namespace

bool SqlMayChangeLiteralReading(QStringView sql)
{
    // Words are runs of letters, digits and "_"; SET NAMES may have SESSION
    // or LOCAL and blanks between its words.
    QStringView before;      // the word before, with only blanks after it
    QStringView beforeThat;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (!IsWordChar(c)) {
            if (!c.isSpace())
                before = beforeThat = {};
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && IsWordChar(sql[end]))
            ++end;
        const QStringView word = sql.sliced(i, end - i);
        if (ChangesLiteralReading(word))
            return true;
        if (IsSqlKeyword(word, u"names")
            && (IsSqlKeyword(before, u"set")
                || ((IsSqlKeyword(before, u"session") || IsSqlKeyword(before, u"local")) && IsSqlKeyword(beforeThat, u"set"))))
            return true;
        beforeThat = before;
        before = word;
        i = end;
    }
    return false;
}
