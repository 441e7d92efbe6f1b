#pragma once

#include "sql/SqlStatements.h"

#include <QList>
#include <QStringView>

// The reference of the statement cut: one plain pass over a PostgreSQL
// script by the rules the cut follows (blanks, "--" comments to a line
// end, nested block comments, '...', E'...' with backslashes, literals
// continued after a line break, "..." names, $tag$ bodies, names, numbers
// and parameters read whole, parentheses, BEGIN ATOMIC ... END with its
// CASEs), giving the same statements. False for a literal, name or comment
// that the script never closes.
bool PlainCutPostgreSql(QStringView sql, QList<SqlStatement>& statements);
