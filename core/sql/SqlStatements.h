#pragma once

#include "sql/SqlLexer.h"

#include <QList>
#include <QStringView>

// One statement of an SQL text: where it stands, the ";" that ends it left
// out.
struct SqlStatement
{
    qsizetype begin = 0;
    qsizetype end = 0; // one past its last character
    // It holds more than blanks and comments.
    bool holdsCode = false;

    bool operator==(const SqlStatement&) const = default;
};

// Cuts SQL text into its statements, read by the SQL lexer of the dialect:
// a ";" ends a statement only where the dialect reads code, never inside a
// literal, a quoted name, a dollar-quoted body or a comment, on
// PostgreSQL never inside parentheses (the actions of a rule, DO (...; ...))
// or the body of a function or procedure written as BEGIN ATOMIC ... END,
// and on SQLite (kind 2) never inside the body of CREATE [TEMP] TRIGGER:
// the trigger ends at the ";" after the END that follows its body's last
// ";", where sqlite3_complete() finds it whole.
// The statements cover the text but for their ";": the rest after the last
// ";" is one too, so a text without one is one statement. A literal, name
// or comment that the text never closes refuses the whole text (false,
// error set): where its statements end would be a guess. The time taken
// grows in step with the text's length.
bool CutSqlStatements(QStringView sql, SqlDialect dialect, QList<SqlStatement>& statements, QString& error);

// The same for a text whose pieces the lexer has given already.
QList<SqlStatement> CutLexedSql(QStringView sql, SqlDialect dialect, const QList<SqlPiece>& pieces);
