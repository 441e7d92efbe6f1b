#pragma once

#include "sql/SqlLexer.h"

#include <QString>
#include <QStringList>

// Filling SQL templates with values in two steps, so that each value is
// judged where it finally stands in the assembled statement:
//  1. PutSqlValue/PutSqlValues put a waiting token in place of a template
//     token; the waiting token carries the value and the token's name and
//     is neutral to the SQL around it. Fragments of SQL text (filters, the
//     menu entry's type) may still be put into the statement after it.
//  2. FillSqlValues reads the assembled text once with the SQL lexer, cuts
//     it into its statements (CutSqlStatements) and fills each on its own,
//     putting each waiting value in: escaped for the literal it stands in,
//     as a number (or a list of numbers) in plain SQL, and refused inside
//     a comment or a quoted name. A literal the database reads again as SQL
//     (the body of DO or of a function, the text of EXECUTE, EXEC(...) or
//     sp_executesql) is read as SQL of its own, at every depth, and the
//     value escaped for each level it passes through. No value makes or
//     moves the end of a statement, so the database layer, cutting the
//     filled text with the same lexer, runs the template's statements.
// The SQL is read, not its apostrophes counted: an apostrophe in a comment,
// a quoted name, E'...' or $$...$$ never makes a bare token look quoted (a
// hostile value would then run as SQL), and a filter's value is judged in
// the statement, not in its fragment alone.

// The opening of every template token ("{{p1}}", "{{user_id}}", ...).
inline const QString SqlTokenOpening = QStringLiteral("{{");

// False, with the text unchanged, for a value holding a token's opening:
// the fragments and tokens put in after it would take it for one of theirs.
// giver names what gave the value (a control by its label, a grid row), for
// the message of a refusal (SqlTexts::RefusedValueText); empty: the token
// alone is named.
bool PutSqlValue(QString& sql, const QString& token, const QString& value, const QString& giver = {});
// A list of values joined by "," (a list of numbers in plain SQL).
bool PutSqlValues(QString& sql, const QString& token, const QStringList& values, const QString& giver = {});
// The same for a list given as one text joined by "," (the uids of a grid's
// rows), without a string for each value.
bool PutSqlJoinedValues(QString& sql, const QString& token, const QString& joined, const QString& giver = {});

// A template token ("{{name}}", no brace in the name) and the values that go
// in its place, as PutSqlValues takes them.
struct SqlTokenValues
{
    QString token;
    QStringList values;
    QString giver;
};
// PutSqlValues of many tokens (a form's controls, a grid row's cells) in one
// pass over the template, as putting them one after the other would. -1
// when all went in; else, with the text unchanged, the index of the first
// put whose token stands in the text with a value holding a token's opening.
qsizetype PutSqlTokenValues(QString& sql, const QList<SqlTokenValues>& puts);

// The waiting token of {{TOP30}}/{{TOP100}}: "TOP n" on SQL Server where it
// stands, a LIMIT clause at the statement's end on the other kinds; without
// a limit (rows 0) nothing, judged like an empty value, so that its going
// away cannot join its neighbours into a comment mark or a literal's opening.
QString SqlRowLimitToken(int rows, const QString& token);

// Puts every waiting value of the statement in (step 2 above). False, with
// the statement unchanged and the reason in error (SqlTexts::
// RefusedValueText, naming the value's giver and token), when the statement
// cannot be read, a value does not fit where it stands (text in plain SQL,
// an empty value where a number stands), or the values would change what is
// literal, name, comment or code; also for a value holding U+0000 (the
// drivers end a text there), any value of a PostgreSQL template that can
// change how the server reads literals (SqlMayChangeLiteralReading), a value
// other than an inert word in text read again in a way the filling does not
// follow (another language, a text made of pieces), and a statement where
// the ODBC driver would act on a character the server reads inside a
// literal, a name or a comment (SqlFillDriver.h). On PostgreSQL, a '...'
// that holds a backslash in a statement with values is written E'...', so
// that no setting of standard_conforming_strings changes how it reads. When
// rowLimit is given, a
// row limit that would become a LIMIT clause is handed back in it instead
// (0 for none), for a caller whose statement becomes part of a paged query
// with a LIMIT of its own; "TOP n" on SQL Server stays where it stands.
bool FillSqlValues(QString& sql, SqlDialect dialect, QString& error, int* rowLimit = nullptr);

// What a user types as a number (optional sign, digits with at most one
// decimal point, blanks around), without the blanks; empty when the text is
// no number.
QString SqlNumberText(const QString& value);
