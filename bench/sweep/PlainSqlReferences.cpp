/*
 * Reference versions of three SQL routines, each driven by CPlainSqlScanner passes over the text.
 * PlainLexSql only counts the pieces. PlainCutSql walks the code pieces a character at a time,
 * ending a statement at each ";" it may, and on PostgreSQL it keeps counts of parentheses and of
 * BEGIN ATOMIC bodies. PlainFillSql replaces "{{name}}" tokens piece by piece through
 * ForEachToken, escaping each value for the piece that holds it, then scans its own output again,
 * plainly and in driver mode. Each of them gives up when the scanner reports a piece left open.
 */
#include "PlainSqlReferences.h"

#include "PlainSqlScanner.h"
#include "PlainTokens.h"

#include <vector>

namespace {

// Used by PlainCutSql: a comment leaves holdsCode and the BEGIN/ATOMIC pairing as they are, while
// literals and names count as code.
bool IsComment(SqlPieceKind kind)
{
    return kind == SqlPieceKind::LineComment || kind == SqlPieceKind::BlockComment;
}

// An optional sign, digits with at most one decimal point, blanks around;
// the number without the blanks, or nothing.
bool NumberOf(const QString& value, QString& number)
{
    // Example: " -3.5 " gives "-3.5" and true; "1.2.3" fails at the second point; "-" and "" end
    // with no digit and give false.
    const QString trimmed = value.trimmed();
    qsizetype i = trimmed.startsWith(u'-') || trimmed.startsWith(u'+') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < trimmed.size(); ++i) {
        if (trimmed[i] >= u'0' && trimmed[i] <= u'9')
            digits = true;
        else if (trimmed[i] == u'.' && !point)
            point = true;
        else
            return false;
    }
    number = trimmed;
    return digits;
}

// The values as the piece they stand in takes them; false where it takes none.
bool Escaped(const PlainSqlPiece& piece, const QStringList& values, QString& text)
{
    switch (piece.kind) {
    case SqlPieceKind::Code: {
        QStringList numbers;
        for (const QString& value : values) {
            QString number;
            // An empty value skips the number check and stays an empty entry, so the values "1",
            // "" and "3" join to "1,,3".
            if (!value.isEmpty() && !NumberOf(value, number))
                return false;
            numbers.append(number);
        }
        text = numbers.join(u',');
        return true;
    }
    case SqlPieceKind::Literal:
    case SqlPieceKind::EscapeLiteral:
        text = values.join(u',');
        if (piece.kind == SqlPieceKind::EscapeLiteral)
            text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'\'', QStringLiteral("''"));
        return true;
    // A dollar-quoted literal has no escapes, so a value holding its own $tag$ would end it early
    // and is refused.
    case SqlPieceKind::DollarLiteral:
        text = values.join(u',');
        return !text.contains(piece.dollarMark);
    // Any other kind, quoted names and comments among them, takes no value.
    default:
        return false;
    }
}

// The kinds of the text's pieces in order; false for one left open.
bool PieceKinds(QStringView sql, SqlDialect dialect, std::vector<SqlPieceKind>& kinds)
{
    CPlainSqlScanner scanner(sql, dialect);
    PlainSqlPiece piece;
    while (scanner.Next(piece))
        kinds.push_back(piece.kind);
    return !scanner.Failed();
}

// Whether the ODBC driver, reading backslashes as escapes in every literal,
// finds no "{", "}" or "?" in its code where the server reads a literal,
// name or comment: it would take them for its own escapes or a parameter.
bool DriverAgrees(QStringView sql, SqlDialect dialect)
{
    // The server scanner reads the text plainly, the driver one takes every '...' as escaping; the
    // server piece only moves forward, to the one covering i, since both walk the same positions
    // in order, and once the server scan has ended no check is made.
    CPlainSqlScanner server(sql, dialect);
    CPlainSqlScanner driver(sql, dialect, true);
    PlainSqlPiece serverPiece;
    PlainSqlPiece driverPiece;
    bool serverMore = server.Next(serverPiece);
    while (driver.Next(driverPiece)) {
        if (driverPiece.kind != SqlPieceKind::Code)
            continue;
        for (qsizetype i = driverPiece.begin; i < driverPiece.end; ++i) {
            while (serverMore && serverPiece.end <= i)
                serverMore = server.Next(serverPiece);
            const QChar c = sql[i];
            if (serverMore && serverPiece.kind != SqlPieceKind::Code && (c == u'{' || c == u'}' || c == u'?'))
                return false;
        }
    }
    // A driver scan that leaves a literal open, for instance one whose last backslash escapes its
    // closing quote, also counts as disagreement.
    return !driver.Failed();
}

} // namespace

qsizetype PlainLexSql(QStringView sql, SqlDialect dialect)
{
    std::vector<PlainSqlPiece> pieces;
    CPlainSqlScanner scanner(sql, dialect);
    PlainSqlPiece piece;
    while (scanner.Next(piece))
        pieces.push_back(piece);
    return scanner.Failed() ? -1 : qsizetype(pieces.size());
}

bool PlainCutSql(QStringView sql, SqlDialect dialect, QList<SqlStatement>& statements)
{
    statements.clear();
    const bool postgres = dialect == SqlDialect::PostgreSql;
    int parentheses = 0;
    int bodies = 0; // BEGIN ATOMIC bodies and the CASEs inside them
    bool afterBegin = false;
    SqlStatement statement;
    CPlainSqlScanner scanner(sql, dialect);
    PlainSqlPiece piece;
    while (scanner.Next(piece)) {
        if (piece.kind != SqlPieceKind::Code) {
            if (!IsComment(piece.kind)) {
                statement.holdsCode = true;
                afterBegin = false;
            }
            continue;
        }
        for (qsizetype i = piece.begin; i < piece.end;) {
            const QChar c = sql[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == u';' && !(postgres && (parentheses > 0 || bodies > 0))) {
                // Outside PostgreSQL every ";" in code ends a statement, even inside parentheses.
                statement.end = i;
                statements.append(statement);
                // The next statement begins right after the ";"; for "a;" the last one runs from 2
                // to 2, holds no code, and is still appended after the loop.
                statement = {i + 1, i + 1, false};
                ++i;
            } else if (CPlainSqlScanner::IsLetter(c) || c.isDigit()) {
                qsizetype end = i + 1;
                while (end < piece.end && CPlainSqlScanner::IsNameChar(sql[end]))
                    ++end;
                const QStringView word = sql.sliced(i, end - i);
                const auto is = [word](QStringView keyword) { return word.compare(keyword, Qt::CaseInsensitive) == 0; };
                // Trace on PostgreSQL: in BEGIN ATOMIC SELECT CASE WHEN x THEN 1 END; END; bodies
                // is 1 at ATOMIC, 2 at CASE and 1 at the first END, so its ";" is passed over,
                // then 0 at the second END, so the last ";" ends the statement.
                if (afterBegin && is(u"ATOMIC"))
                    ++bodies;
                else if (bodies > 0 && is(u"CASE"))
                    ++bodies;
                else if (bodies > 0 && is(u"END"))
                    --bodies;
                // Set after the checks, so in BEGIN BEGIN ATOMIC the second BEGIN still pairs with
                // ATOMIC.
                afterBegin = is(u"BEGIN");
                statement.holdsCode = true;
                i = end;
            } else {
                if (c == u'(')
                    ++parentheses;
                else if (c == u')' && parentheses > 0)
                    --parentheses;
                afterBegin = false;
                statement.holdsCode = true;
                ++i;
            }
        }
    }
    statement.end = sql.size();
    statements.append(statement);
    return !scanner.Failed();
}

bool PlainFillSql(const QString& sql, SqlDialect dialect, const QHash<QString, QStringList>& values, QString& filled)
{
    for (const QStringList& list : values) {
        for (const QString& value : list) {
            if (value.contains(QStringLiteral("{{")))
                return false;
        }
    }
    filled.clear();
    filled.reserve(sql.size());
    CPlainSqlScanner scanner(sql, dialect);
    PlainSqlPiece piece;
    QString literal;
    std::vector<SqlPieceKind> expected;
    while (scanner.Next(piece)) {
        expected.push_back(piece.kind);
        // Tokens are looked for in the piece alone. A PostgreSQL '...' that
        // ends up holding a backslash is written E'...', its backslashes
        // doubled and its apostrophes by number, whatever the server's
        // setting.
        const bool mayBecomeEscape = dialect == SqlDialect::PostgreSql && piece.kind == SqlPieceKind::Literal;
        QString& out = mayBecomeEscape ? literal : filled;
        literal.clear();
        qsizetype plain = piece.begin;
        // The search starts at piece.begin and is cut at piece.end, so a token is replaced only
        // when it lies wholly inside one piece; plain marks where the template text not yet copied
        // begins.
        const bool put = ForEachToken(QStringView(sql).first(piece.end), piece.begin, values,
                                      [&](qsizetype open, qsizetype end, const QStringList& list) {
                                          QString text;
                                          if (!Escaped(piece, list, text))
                                              return false;
                                          out += QStringView(sql).sliced(plain, open - plain);
                                          out += text;
                                          plain = end;
                                          return true;
                                      });
        if (!put)
            return false;
        out += QStringView(sql).sliced(plain, piece.end - plain);
        if (!mayBecomeEscape)
            continue;
        if (!literal.contains(u'\\')) {
            filled += literal;
            continue;
        }
        // Trace: '{{p}}' with value a\b'c becomes 'a\b''c' in literal, whose content a\b'c is
        // written as E'a\\b\047c'. The expected kind changes so the rescan, reading the E as a
        // prefix, still matches; were a name character right before the quote, the rescan would
        // read the E as part of that name and the kinds would differ.
        expected.back() = SqlPieceKind::EscapeLiteral;
        filled += QStringLiteral("E'");
        const QString content = literal.sliced(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        for (const QChar c : content)
            filled += c == u'\\' ? QStringView(u"\\\\") : c == u'\'' ? QStringView(u"\\047") : QStringView(&c, 1);
        filled += u'\'';
    }
    if (scanner.Failed())
        return false;
    // Read the filled text again: the template's pieces, then as the driver
    // reads it.
    std::vector<SqlPieceKind> found;
    found.reserve(expected.size());
    // The && order means DriverAgrees only runs on text that scans back to the template's kinds.
    return PieceKinds(filled, dialect, found) && found == expected && DriverAgrees(filled, dialect);
}
