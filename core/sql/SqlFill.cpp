#include "sql/SqlFill.h"

#include "sql/SqlStatements.h"
#include "sql/SqlText.h"
#include "sql/SqlTexts.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// "{{" and a control character no form description can hold (XML forbids
// it), so a template never holds a waiting token of its own making.
const QString WaitingOpening = QStringLiteral("{{\x01");
const QString WaitingClosing = QStringLiteral("}}");

enum class WaitingKind : char16_t { Value = u'v', List = u'l', RowLimit = u'r' };

struct Waiting
{
    WaitingKind kind = WaitingKind::Value;
    QString token;
    QStringList values;
};

// Hex digits stand in for the characters: nothing in them is a quote, a
// comment mark or a token's brace.
QString Hex(const QString& text)
{
    QString hex;
    hex.reserve(text.size() * 4);
    for (QChar c : text)
        hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    return hex;
}

std::optional<QString> FromHex(QStringView hex)
{
    if (hex.size() % 4 != 0)
        return std::nullopt;
    QString text;
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        const ushort code = hex.sliced(i, 4).toUShort(&ok, 16);
        if (!ok)
            return std::nullopt;
        text += QChar(code);
    }
    return text;
}

// The giver (what gave the value) rides along, unused until refusals name it.
QString WaitingToken(WaitingKind kind, const QString& token, const QStringList& values, const QString& giver = {})
{
    QStringList hexValues;
    for (const QString& value : values)
        hexValues.append(Hex(value));
    return WaitingOpening + QChar(char16_t(kind)) + Hex(token) + u'/' + Hex(giver) + u':' + hexValues.join(u'.')
        + WaitingClosing;
}

// The waiting token whose body (between the opening and the closing) is
// given; nothing for a text that only looks like one.
std::optional<Waiting> ReadWaiting(QStringView body)
{
    const qsizetype colon = body.indexOf(u':');
    const qsizetype slash = body.indexOf(u'/');
    if (body.isEmpty() || slash < 1 || colon < slash)
        return std::nullopt;
    Waiting waiting;
    waiting.kind = WaitingKind(body[0].unicode());
    if (waiting.kind != WaitingKind::Value && waiting.kind != WaitingKind::List
        && waiting.kind != WaitingKind::RowLimit)
        return std::nullopt;
    const std::optional<QString> token = FromHex(body.sliced(1, slash - 1));
    if (!token)
        return std::nullopt;
    waiting.token = *token;
    for (QStringView part : body.sliced(colon + 1).split(u'.')) {
        const std::optional<QString> value = FromHex(part);
        if (!value)
            return std::nullopt;
        waiting.values.append(*value);
    }
    return waiting;
}

bool PutWaiting(QString& sql, const QString& token, const QString& waiting, const QStringList& values)
{
    if (token.isEmpty() || !sql.contains(token))
        return true;
    if (std::any_of(values.cbegin(), values.cend(), [](const QString& v) { return v.contains(SqlTokenOpening); }))
        return false;
    sql.replace(token, waiting);
    return true;
}

// Two characters that would read as a comment mark if a number put them
// side by side ("5-{{p1}}" with -1 is 5- -1, not a comment).
bool WouldJoin(QChar first, QChar second)
{
    return (first == u'-' && second == u'-') || (first == u'/' && second == u'*') || (first == u'*' && second == u'/');
}

// Whether a sign put after the text would become part of an operator that
// ends it: PostgreSQL lets a run of operator characters end in "+" or "-"
// when it holds one of "~!@#%^&|`?" ("1!={{p1}}" with -1 would hold the
// operator "!=-").
bool SignWouldJoin(QStringView text)
{
    for (qsizetype i = text.size() - 1; i >= 0 && QStringView(u"+-*/<>=~!@#%^&|`?").contains(text[i]); --i) {
        if (QStringView(u"~!@#%^&|`?").contains(text[i]))
            return true;
    }
    return false;
}

// Where the PostgreSQL ODBC driver, which reads each statement for escape
// clauses ("{fn ...}") and parameters ("?") before the server does, reads
// it otherwise than the server: inside a dollar-quoted body whose tag holds
// "_", and inside an E'...' literal's continuation, where a "\'" ends the
// literal to the driver. From there on it may take any text for code.
bool DriverMisreads(const SqlPiece& piece)
{
    return (piece.kind == SqlPieceKind::DollarLiteral && piece.dollarMark.contains(u'_'))
        || (piece.kind == SqlPieceKind::EscapeLiteral && piece.continued);
}

// The value as the literal it stands in reads it back; false when the
// literal cannot hold it.
bool EscapeForLiteral(const SqlPiece& piece, const QString& value, const QString& token, QString& escaped,
                      QString& error)
{
    escaped = value;
    switch (piece.kind) {
    case SqlPieceKind::EscapeLiteral:
        escaped.replace(u'\\', QStringLiteral("\\\\"));
        EscapeSqlText(escaped);
        return true;
    case SqlPieceKind::UnicodeLiteral:
        if (piece.unicodeEscape.isNull()) {
            error = SqlTexts::UnicodeEscapeUnknown.arg(token);
            return false;
        }
        escaped.replace(piece.unicodeEscape, QString(2, piece.unicodeEscape));
        EscapeSqlText(escaped);
        return true;
    case SqlPieceKind::DollarLiteral:
        if (!value.contains(piece.dollarMark))
            return true;
        error = SqlTexts::DollarMarkInValue.arg(value, piece.dollarMark, token);
        return false;
    default:
        EscapeSqlText(escaped);
        return true;
    }
}

// Reads the statement and puts the waiting values in. The text is cut into
// its statements first, and each is filled on its own: no value can make or
// move a statement's end, and the cut that runs the statements later
// (CutSqlStatements) finds the same ends in the filled text.
class CSqlFiller
{
public:
    CSqlFiller(const QString& sql, SqlDialect dialect)
        : m_sql(sql)
        , m_dialect(dialect)
    {
    }

    bool Fill(QString& filled, QString& error, int* rowLimit)
    {
        QList<SqlPiece> pieces;
        if (!LexSql(m_sql, m_dialect, pieces, error))
            return false;
        m_readingMayChange = m_dialect == SqlDialect::PostgreSql && SqlMayChangeLiteralReading(m_sql);
        QString out;
        out.reserve(m_sql.size());
        qsizetype first = 0; // the first piece not wholly before the statement
        const QList<SqlStatement> statements = CutLexedSql(m_sql, m_dialect, pieces);
        for (qsizetype s = 0; s < statements.size(); ++s) {
            const SqlStatement& statement = statements[s];
            while (first < pieces.size() && pieces[first].end <= statement.begin)
                ++first;
            QList<SqlPiece> own;
            for (qsizetype p = first; p < pieces.size() && pieces[p].begin < statement.end; ++p) {
                SqlPiece piece = pieces[p];
                piece.begin = std::max(piece.begin, statement.begin);
                piece.end = std::min(piece.end, statement.end);
                if (piece.end > piece.begin)
                    own.append(piece);
            }
            QString text;
            if (!FillStatement(own, text, error, rowLimit == nullptr))
                return false;
            if (s > 0)
                out += u';';
            out += text;
        }
        if (rowLimit)
            *rowLimit = m_handedLimit.value_or(0);
        filled = out;
        return true;
    }

private:
    // One statement's pieces into m_out; its row limit at its own end, or,
    // when not put in there, kept for the caller.
    bool FillStatement(const QList<SqlPiece>& pieces, QString& filled, QString& error, bool putLimit)
    {
        m_out.clear();
        m_rowLimit.reset();
        // Where each piece of the template stands in the filled statement.
        QList<SqlPiece> placed;
        for (const SqlPiece& piece : pieces) {
            const qsizetype begin = m_out.size();
            if (!FillPiece(piece, error))
                return false;
            if (m_out.size() > begin) {
                SqlPiece put = piece;
                put.begin = begin;
                put.end = m_out.size();
                placed.append(put);
            }
        }
        // The net under the judgements: read again, the filled statement
        // must have exactly those pieces, so no value (nor a value's absence)
        // has joined, ended or opened a literal, name or comment.
        QList<SqlPiece> after;
        QString unused;
        if (!LexSql(m_out, m_dialect, after, unused) || after != placed) {
            error = SqlTexts::StructureChanged;
            return false;
        }
        if (m_rowLimit && putLimit)
            m_out.insert(StatementEnd(after), SqlTexts::LimitRows.arg(*m_rowLimit));
        else if (m_rowLimit)
            m_handedLimit = std::min(*m_rowLimit, m_handedLimit.value_or(*m_rowLimit));
        filled = m_out;
        return true;
    }

    bool FillPiece(const SqlPiece& piece, QString& error)
    {
        m_driverMisreads = m_driverMisreads || (m_dialect == SqlDialect::PostgreSql && DriverMisreads(piece));
        qsizetype i = piece.begin;
        while (i < piece.end) {
            const qsizetype open = m_sql.indexOf(WaitingOpening, i);
            const qsizetype close = open < 0 ? -1 : m_sql.indexOf(WaitingClosing, open + WaitingOpening.size());
            const std::optional<Waiting> waiting =
                close < 0 || close >= piece.end
                    ? std::nullopt
                    : ReadWaiting(QStringView(m_sql).sliced(open + WaitingOpening.size(),
                                                            close - open - WaitingOpening.size()));
            if (!waiting) {
                const qsizetype stop = open < 0 || open >= piece.end ? piece.end : open + 1;
                m_out += QStringView(m_sql).sliced(i, stop - i);
                i = stop;
                continue;
            }
            m_out += QStringView(m_sql).sliced(i, open - i);
            i = close + WaitingClosing.size();
            QString put;
            if (!Judge(piece, *waiting, put, error))
                return false;
            if (EndsInEscape(piece)) {
                // An escape character of the template would take the value's
                // first characters with it: in E'...' the value's first
                // character could then end the literal, in U&'...' its
                // first digits would stand for another character.
                error = SqlTexts::StructureChanged;
                return false;
            }
            Append(piece, put, i);
        }
        return true;
    }

    // The text a waiting value becomes where it stands.
    bool Judge(const SqlPiece& piece, const Waiting& waiting, QString& put, QString& error)
    {
        if (waiting.kind == WaitingKind::RowLimit) {
            const int rows = waiting.values.value(0).toInt();
            if (rows <= 0)
                return true;
            if (piece.kind == SqlPieceKind::Code && m_dialect != SqlDialect::SqlServer)
                m_rowLimit = std::min(rows, m_rowLimit.value_or(rows));
            else
                put = SqlTexts::TopRows.arg(rows);
            return true;
        }
        // Literals after such a statement would be read otherwise than the
        // filling reads them.
        if (m_readingMayChange) {
            error = SqlTexts::LiteralReadingChanges;
            return false;
        }
        const QString joined = waiting.values.join(u',');
        // The drivers end the statement's text at the first U+0000: the rest
        // of the value, and of the statement, would be lost.
        if (joined.contains(QChar(0))) {
            error = SqlTexts::NulInValue.arg(waiting.token);
            return false;
        }
        switch (piece.kind) {
        case SqlPieceKind::Code: {
            QStringList numbers;
            for (const QString& value : waiting.values) {
                const QString number = SqlNumberText(value);
                if (number.isEmpty() && !value.isEmpty()) {
                    error = SqlTexts::NotANumber.arg(joined, waiting.token);
                    return false;
                }
                numbers.append(number);
            }
            put = numbers.join(u',');
            return true;
        }
        case SqlPieceKind::QuotedName:
            error = SqlTexts::TokenInName.arg(waiting.token);
            return false;
        case SqlPieceKind::LineComment:
        case SqlPieceKind::BlockComment:
            error = SqlTexts::TokenInComment.arg(waiting.token);
            return false;
        default:
            if (m_driverMisreads && (joined.contains(u'{') || joined.contains(u'?'))) {
                error = SqlTexts::DriverReadsValue.arg(joined, waiting.token);
                return false;
            }
            return EscapeForLiteral(piece, joined, waiting.token, put, error);
        }
    }

    // The filled text so far ends in an escape character of the literal
    // that is not itself escaped.
    bool EndsInEscape(const SqlPiece& piece) const
    {
        QChar escape;
        if (piece.kind == SqlPieceKind::EscapeLiteral)
            escape = u'\\';
        else if (piece.kind == SqlPieceKind::UnicodeLiteral)
            escape = piece.unicodeEscape;
        else
            return false;
        qsizetype escapes = 0;
        for (qsizetype i = m_out.size() - 1; i >= 0 && m_out[i] == escape; --i)
            ++escapes;
        return escapes % 2 == 1;
    }

    // Outside literals a blank keeps the value from making a comment mark
    // or a longer operator with its neighbours; inside them the value goes
    // in as escaped.
    void Append(const SqlPiece& piece, QString put, qsizetype next)
    {
        if (piece.kind == SqlPieceKind::Code) {
            const QChar before = m_out.isEmpty() ? QChar() : m_out.back();
            const QChar after = next < m_sql.size() ? m_sql[next] : QChar();
            if (put.isEmpty()) {
                if (WouldJoin(before, after))
                    put = QStringLiteral(" ");
            } else {
                const bool sign = put.front() == u'-' || put.front() == u'+';
                if (WouldJoin(before, put.front()) || (sign && SignWouldJoin(m_out)))
                    put.prepend(u' ');
                if (WouldJoin(put.back(), after))
                    put.append(u' ');
            }
        }
        m_out += put;
    }

    // Where a LIMIT clause goes: behind the last literal, name or code that
    // is more than blanks and ";", so that trailing comments and the
    // statement's ";" stay behind it.
    qsizetype StatementEnd(const QList<SqlPiece>& pieces) const
    {
        for (qsizetype p = pieces.size() - 1; p >= 0; --p) {
            const SqlPiece& piece = pieces[p];
            if (piece.kind == SqlPieceKind::LineComment || piece.kind == SqlPieceKind::BlockComment)
                continue;
            if (piece.kind != SqlPieceKind::Code)
                return piece.end;
            for (qsizetype i = piece.end - 1; i >= piece.begin; --i) {
                if (!m_out[i].isSpace() && m_out[i] != u';')
                    return i + 1;
            }
        }
        return m_out.size();
    }

    const QString& m_sql;
    SqlDialect m_dialect;
    // The statement being filled, and its row limit.
    QString m_out;
    std::optional<int> m_rowLimit;
    // The smallest row limit of the statements, when the caller takes it.
    std::optional<int> m_handedLimit;
    // The text may change how PostgreSQL reads its literals: no value goes in.
    bool m_readingMayChange = false;
    // A piece the driver misreads came before: values from here on hold
    // nothing it would rewrite.
    bool m_driverMisreads = false;
};

} // namespace

QString SqlNumberText(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString trimmed = value.trimmed();
    return number.match(trimmed).hasMatch() ? trimmed : QString();
}

bool PutSqlValue(QString& sql, const QString& token, const QString& value, const QString& giver)
{
    return PutWaiting(sql, token, WaitingToken(WaitingKind::Value, token, {value}, giver), {value});
}

bool PutSqlValues(QString& sql, const QString& token, const QStringList& values, const QString& giver)
{
    return PutWaiting(sql, token, WaitingToken(WaitingKind::List, token, values, giver), values);
}

QString SqlRowLimitToken(int rows, const QString& token)
{
    return WaitingToken(WaitingKind::RowLimit, token, {QString::number(rows)});
}

bool FillSqlValues(QString& sql, SqlDialect dialect, QString& error, int* rowLimit)
{
    if (rowLimit)
        *rowLimit = 0;
    if (!sql.contains(WaitingOpening))
        return true;
    return CSqlFiller(sql, dialect).Fill(sql, error, rowLimit);
}
