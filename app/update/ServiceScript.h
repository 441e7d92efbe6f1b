#pragma once

#include "sql/SqlLexer.h"

#include <QString>
#include <QStringList>

// What one of the update service's SQL scripts sends to the database, in
// order. SQL Server takes the whole script as one batch: the service writes
// T-SQL, whose blocks and variables span its ";" (IF ... BEGIN ...; ...; END,
// DECLARE @v ...; SET @v ...), and a script of nothing but blanks sends
// nothing. The other kinds take it statement by statement, cut where
// CutSqlStatements cuts (the one cut of every script), so that one that
// fails leaves the next to run. Statements come back without the blanks
// around them; those that hold nothing but blanks and comments are left
// out. A literal, name or comment that the script never closes refuses the
// whole script (false, error set): where its statements end would be a
// guess.
bool SplitServiceScript(const QString& script, SqlDialect dialect, QStringList& statements, QString& error);
