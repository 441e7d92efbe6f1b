#pragma once

#include "sql/SqlStatements.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The plain references of the SQL functions, each one pass of
// CPlainSqlScanner doing the work its function does.

// The pieces of the text (LexSql), kept in a plain array; -1 for a text
// that leaves a piece open.
qsizetype PlainLexSql(QStringView sql, SqlDialect dialect);

// The statements of the text (CutSqlStatements): a ";" in code ends one,
// except, on PostgreSQL, inside parentheses or a BEGIN ATOMIC body. False
// for a text that leaves a piece open.
bool PlainCutSql(QStringView sql, SqlDialect dialect, QList<SqlStatement>& statements);

// The template with every token of values put in where it stands (what
// PutSqlValues and FillSqlValues do together): in a literal escaped for it,
// in code a list of numbers; refused in a comment or a quoted name, for a
// value that is no number in code and for one holding a token's opening.
// Then the filled text is read again: it must hold the template's pieces,
// and the ODBC driver, reading backslashes as escapes in every literal, must
// find no "{", "}" or "?" in its code where the server reads no code.
bool PlainFillSql(const QString& sql, SqlDialect dialect, const QHash<QString, QStringList>& values,
                  QString& filled);
