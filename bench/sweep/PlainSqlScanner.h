#pragma once

#include "sql/SqlLexer.h"

#include <QString>
#include <QStringView>

// The plain reference of the SQL readers: one pass over the text, a piece at
// a time, by the rules that decide where a statement ends and what a value
// stands in: '...' (a doubled quote stands for itself), E'...' with
// backslash escapes and $tag$...$tag$ on PostgreSQL, "..." names, [...]
// names on SQL Server and Access, `...` on Access, "--" comments to the
// line's end, block comments (nested but on Access). It leaves out what
// only rare texts hold: U&'...' with its UESCAPE clause and literals
// continued over a line break.
struct PlainSqlPiece
{
    SqlPieceKind kind = SqlPieceKind::Code;
    qsizetype begin = 0;
    qsizetype end = 0;
    // The "$tag$" of a dollar-quoted literal.
    QStringView dollarMark;
};

class CPlainSqlScanner
{
public:
    // With everyLiteralEscapes, every '...' is read as E'...' (backslashes
    // escape): how the ODBC driver may read a text the server reads plainly.
    CPlainSqlScanner(QStringView sql, SqlDialect dialect, bool everyLiteralEscapes = false);

    // The next piece; false at the end of the text, or at a literal, name
    // or comment it never closes (Failed() then).
    bool Next(PlainSqlPiece& piece);
    bool Failed() const { return m_failed; }

    // PostgreSQL's letters (every character beyond ASCII among them), and
    // what goes on in a name, number or parameter: letters, digits, "$".
    static bool IsLetter(QChar c);
    static bool IsNameChar(QChar c);

private:
    // Whether a piece other than code opens at m_pos.
    bool Opens(PlainSqlPiece& piece) const;
    qsizetype QuotedEnd(qsizetype i, QChar close, bool backslashes) const;
    qsizetype BlockCommentEnd(qsizetype i) const;
    QStringView DollarMarkAt(qsizetype i) const;
    bool NameCharAt(qsizetype i) const;

    QStringView m_sql;
    SqlDialect m_dialect;
    bool m_everyLiteralEscapes;
    qsizetype m_pos = 0;
    bool m_failed = false;
};
