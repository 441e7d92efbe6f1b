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
bool ChangesLiteralReading(QStringView word)
{
    for (const QStringView setting : {QStringView(u"standard_conforming_strings"), QStringView(u"backslash_quote"),
                                      QStringView(u"client_encoding"), QStringView(u"set_config"),
                                      QStringView(u"reset"), QStringView(u"discard")}) {
        if (word.size() == setting.size() && word.compare(setting, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsWord(QStringView word, QStringView keyword)
{
    return word.size() == keyword.size() && word.compare(keyword, Qt::CaseInsensitive) == 0;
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
        if (!(c.isLetterOrNumber() || c == u'_')) {
            if (!c.isSpace())
                before = beforeThat = {};
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == u'_'))
            ++end;
        const QStringView word = sql.sliced(i, end - i);
        if (ChangesLiteralReading(word))
            return true;
        if (IsWord(word, u"names")
            && (IsWord(before, u"set")
                || ((IsWord(before, u"session") || IsWord(before, u"local")) && IsWord(beforeThat, u"set"))))
            return true;
        beforeThat = before;
        before = word;
        i = end;
    }
    return false;
}
