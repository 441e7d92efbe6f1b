// Random templates and values through the SQL filling: whenever a fill
// succeeds, the filled statement, read again, has the template's pieces in
// the same order, each value standing in one literal (reading back as the
// value) or as numbers in plain SQL, and no value in a comment or a name.
// On PostgreSQL a '...' may come back as E'...' (an "E" before it), and a
// literal the database reads again as SQL holds the value escaped for that
// reading: there only the pieces are compared. Each template is also cut
// into statements as it is read, beside the cut of its pieces listed first.
#include "sql/SqlFill.h"
#include "sql/SqlStatements.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include <cstddef>
#include <cstdint>

namespace {

const QString P1 = QStringLiteral("{{p1}}");
const QString P2 = QStringLiteral("{{p2}}");
// Stand-ins for the tokens that no literal's quoting touches.
const QString Mark1 = QString(QChar(2));
const QString Mark2 = QString(QChar(3));

// The text a literal stands for: quotes undoubled, in E'...' the character
// after each backslash taken as it is, in U&'...' a doubled escape character
// taken once (its other escapes are left as written on both sides).
QString Unquote(QStringView piece, const SqlPiece& kind)
{
    if (kind.kind == SqlPieceKind::DollarLiteral)
        return piece.sliced(kind.dollarMark.size(), piece.size() - 2 * kind.dollarMark.size()).toString();
    const QStringView body = piece.sliced(1, piece.size() - 2);
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (kind.kind == SqlPieceKind::EscapeLiteral && body[i] == u'\\' && i + 3 < body.size()
            && body[i + 1] == u'0' && body[i + 2] == u'4' && body[i + 3] == u'7') {
            text += u'\''; // the filling's apostrophe by its number
            i += 3;
            continue;
        }
        if (kind.kind == SqlPieceKind::EscapeLiteral && body[i] == u'\\' && i + 1 < body.size())
            ++i;
        else if (kind.kind == SqlPieceKind::UnicodeLiteral && body[i] == kind.unicodeEscape && i + 1 < body.size()
                 && body[i + 1] == kind.unicodeEscape)
            ++i;
        else if (body[i] == u'\'')
            ++i;
        text += body[i];
    }
    return text;
}

QString Numbers(const QStringList& values)
{
    QStringList numbers;
    for (const QString& value : values)
        numbers << SqlNumberText(value);
    return numbers.join(u',');
}

// Code as the filling should leave it, blanks it may add aside.
QString PutNumbers(QStringView code, const QString& value1, const QStringList& values2)
{
    return code.toString()
        .replace(P1, Mark1)
        .replace(P2, Mark2)
        .replace(Mark1, Numbers({value1}))
        .replace(Mark2, Numbers(values2));
}

QString WithoutBlanks(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// Whether the template may hold text the database reads again, whose
// literals are filled as SQL of their own.
bool MayReadAgain(const QString& sql)
{
    static const QRegularExpression words(QStringLiteral("\\b(do|as|execute|exec|sp_executesql)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(sql).hasMatch();
}

// The filled pieces without the "E" the filling wrote before a '...' it
// made E'...' (PostgreSQL), and with the other E's of E'...' in capitals.
void DropAddedEscapeMarks(QList<SqlPiece>& after, const QList<SqlPiece>& before, const QString& filled)
{
    for (qsizetype i = 0, j = 0; i < after.size() && j < before.size(); ++i, ++j) {
        if (after[i].kind == SqlPieceKind::Code && before[j].kind != SqlPieceKind::Code) {
            // A piece of its own: only the E (and a blank) before the literal.
            after.removeAt(i--);
            --j;
            continue;
        }
        const bool converted = i + 1 < after.size() && j + 1 < before.size()
            && after[i + 1].kind == SqlPieceKind::EscapeLiteral && before[j + 1].kind == SqlPieceKind::Literal;
        if (after[i].kind == SqlPieceKind::Code && converted) {
            after[i].end -= 1;
            if (after[i].end > after[i].begin && filled[after[i].end - 1] == u' ')
                after[i].end -= 1;
        }
    }
}

// Whether the filled code is the expected code, blanks aside; where an N
// ends the code before a '...' made E'...', the N is written NCHAR, the type
// the server reads N'...' as.
bool SameCode(const QString& expected, const QString& filled, bool beforeConvertedLiteral)
{
    const QString want = WithoutBlanks(expected);
    const QString got = WithoutBlanks(filled);
    if (want.compare(got, Qt::CaseInsensitive) == 0)
        return true;
    return beforeConvertedLiteral && want.endsWith(u'N', Qt::CaseInsensitive)
        && (want + QStringLiteral("CHAR")).compare(got, Qt::CaseInsensitive) == 0;
}

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The cut made as the text is read gives the statements of its pieces
// listed and cut after, and refuses what the lexer refuses, for its reason.
void RequireSameCuts(const QString& sql, SqlDialect dialect)
{
    QList<SqlPiece> pieces;
    QString lexError;
    QList<SqlStatement> statements;
    QString error;
    const bool lexed = LexSql(sql, dialect, pieces, lexError);
    Require(CutSqlStatements(sql, dialect, statements, error) == lexed);
    Require(lexed ? statements == CutLexedSql(sql, dialect, pieces) : error == lexError);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const SqlDialect dialect = SqlDialect(1 + data[0] % 3);
    const QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split(QChar(0x1f));
    const QString sql = parts.value(0);
    const QString value1 = parts.value(1);
    const QStringList values2 = parts.value(2).split(u',');
    // The list given joined goes in as its parts do.
    QString asParts = sql;
    QString asJoined = sql;
    Require(PutSqlValues(asParts, P2, values2) == PutSqlJoinedValues(asJoined, P2, parts.value(2)));
    Require(asParts == asJoined);
    // Templates come from XML, which cannot hold control characters; the
    // stand-ins, or a brace in a value (which could make a token with the
    // template's text), would confuse the expectation below, not the filling.
    const auto confusing = [](const QString& text, QStringView chars) {
        return std::any_of(chars.begin(), chars.end(), [&](QChar c) { return text.contains(c); });
    };
    if (confusing(sql, u"\x01\x02\x03") || confusing(parts.value(1) + parts.value(2), u"{}\x02\x03"))
        return 0;

    RequireSameCuts(sql, dialect);
    QString filled = sql;
    if (!PutSqlValue(filled, P1, value1) || !PutSqlValues(filled, P2, values2))
        return 0;
    QString error;
    if (!FillSqlValues(filled, dialect, error))
        return 0;
    if (!sql.contains(P1) && !sql.contains(P2)) {
        Require(filled == sql);
        return 0;
    }

    QList<SqlPiece> before;
    QList<SqlPiece> after;
    Require(LexSql(sql, dialect, before, error));
    Require(LexSql(filled, dialect, after, error));
    const bool readAgain = MayReadAgain(sql);
    // A stretch of code that was only tokens with empty values is gone.
    before.removeIf([&](const SqlPiece& piece) {
        return piece.kind == SqlPieceKind::Code
            && PutNumbers(QStringView(sql).sliced(piece.begin, piece.end - piece.begin), value1, values2).isEmpty();
    });
    if (dialect == SqlDialect::PostgreSql)
        DropAddedEscapeMarks(after, before, filled);
    Require(before.size() == after.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const SqlPiece& b = before[i];
        const SqlPiece& a = after[i];
        const bool converted = a.kind == SqlPieceKind::EscapeLiteral && b.kind == SqlPieceKind::Literal;
        Require((a.kind == b.kind || converted) && a.dollarMark == b.dollarMark && a.unicodeEscape == b.unicodeEscape);
        const QStringView original = QStringView(sql).sliced(b.begin, b.end - b.begin);
        const QStringView result = QStringView(filled).sliced(a.begin, a.end - a.begin);
        switch (b.kind) {
        case SqlPieceKind::Code:
            Require(SameCode(PutNumbers(original, value1, values2), result.toString(),
                             i + 1 < before.size() && before[i + 1].kind == SqlPieceKind::Literal
                                 && after[i + 1].kind == SqlPieceKind::EscapeLiteral));
            break;
        case SqlPieceKind::Literal:
        case SqlPieceKind::EscapeLiteral:
        case SqlPieceKind::UnicodeLiteral:
        case SqlPieceKind::DollarLiteral:
            // Tokens are found in the template's text as written, not in
            // the text its literal stands for.
            if (readAgain)
                break;
            Require(Unquote(original.toString().replace(P1, Mark1).replace(P2, Mark2), b)
                        .replace(Mark1, value1)
                        .replace(Mark2, values2.join(u','))
                    == Unquote(result, after[i]));
            break;
        default:
            Require(!original.contains(P1) && !original.contains(P2) && original == result);
            break;
        }
    }
    return 0;
}
