#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The SQL of each database kind, as far as it decides where a value may go.
enum class SqlDialect { SqlServer = 1, Access = 2, PostgreSql = 3 };

// The dialect of a database kind text ("1", "2", "3"); any other text reads
// as SQL Server, the kind a configuration without one means.
SqlDialect SqlDialectOf(const QString& dbType);

// What a stretch of SQL text is. Literal covers '...' and N'...' (the N
// stays code); EscapeLiteral is PostgreSQL's E'...', where a backslash
// escapes; UnicodeLiteral is PostgreSQL's U&'...', where an escape character
// (a backslash unless a UESCAPE clause after it names another) followed by
// hexadecimal digits stands for a character; DollarLiteral is PostgreSQL's
// $tag$...$tag$.
enum class SqlPieceKind { Code, Literal, EscapeLiteral, DollarLiteral, QuotedName, LineComment, BlockComment, UnicodeLiteral };

// One stretch of SQL text, its quotes or comment marks included (the E and
// U& before a literal stay code).
struct SqlPiece
{
    SqlPieceKind kind = SqlPieceKind::Code;
    qsizetype begin = 0;
    qsizetype end = 0;   // one past the last character
    QString dollarMark;  // "$tag$" of a DollarLiteral
    // The escape character of a UnicodeLiteral; null when the UESCAPE
    // clause after it cannot be read.
    QChar unicodeEscape;
    // A literal that goes on with the one before it: PostgreSQL joins
    // '...' literals apart by nothing but blanks and "--" comments, a line
    // break among them, into one, read as the first was read.
    bool continued = false;

    bool operator==(const SqlPiece&) const = default;
};
// Moved as bytes when a list of pieces grows: a script of many statements
// is read without copying each piece again and again.
Q_DECLARE_TYPEINFO(SqlPiece, Q_RELOCATABLE_TYPE);

// Whether pieces of the kind are literals: '...', E'...', U&'...' and
// $tag$...$tag$. Inline, as the readers of pieces ask it of each piece.
inline bool IsLiteralKind(SqlPieceKind kind)
{
    return kind == SqlPieceKind::Literal || kind == SqlPieceKind::EscapeLiteral
        || kind == SqlPieceKind::UnicodeLiteral || kind == SqlPieceKind::DollarLiteral;
}

// Whether the word is the keyword in any case, as Qt's case-insensitive
// comparison finds it (which folds characters beyond ASCII too), with ASCII
// compared inline: the readers of SQL text ask it of every word.
inline bool IsSqlKeyword(QStringView word, QStringView keyword)
{
    if (word.size() != keyword.size())
        return false;
    const auto lower = [](char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u; };
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t w = word[i].unicode();
        const char16_t k = keyword[i].unicode();
        if (w >= 0x80 || k >= 0x80)
            return word.compare(keyword, Qt::CaseInsensitive) == 0;
        if (lower(w) != lower(k))
            return false;
    }
    return true;
}

// Whether a PostgreSQL name goes on with the character: letters, digits, "_"
// and "$" ("a$b$" is one name), every character beyond ASCII counting as a
// letter. Inline, as the readers of SQL text ask it of each character.
constexpr bool IsPgNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x80 || u == u'_' || u == u'$' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
        || (u >= u'0' && u <= u'9');
}

// Splits SQL text into pieces that cover it end to end, each as the
// dialect reads it: [...] names on SQL Server and Access (SQLite), `...`
// names on Access (SQLite), E'...', U&'...' (with the character of a
// UESCAPE clause after it), continued literals and $tag$...$tag$ on
// PostgreSQL (a tag of letters, digits and "_", any character beyond ASCII
// counting as a letter; a "$" inside a name opens none, one right after a
// number or a parameter such as $1 does), nested block comments on SQL
// Server and PostgreSQL, "--" comments ending at a carriage return or a
// line feed on PostgreSQL and at a line feed elsewhere. A literal, name or
// block comment that the text never closes is refused (false, error set):
// what follows it would be guessed, not read; so is a "--" comment holding
// a lone carriage return on SQL Server. The time taken grows in step with
// the text's length.
bool LexSql(QStringView sql, SqlDialect dialect, QList<SqlPiece>& pieces, QString& error);

// Whether the text names a PostgreSQL setting or command that can change
// how the server reads the literals after it ('...' with or without
// backslash escapes, the bytes a backslash may belong to): the setting
// standard_conforming_strings, backslash_quote or client_encoding,
// set_config, SET NAMES, RESET or DISCARD, as words in any case and
// anywhere (a function body or a literal may carry them too).
bool SqlMayChangeLiteralReading(QStringView sql);
