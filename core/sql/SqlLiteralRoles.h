#pragma once

#include "sql/SqlLexer.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Which literals of a statement the database reads again as SQL, and the
// text such a literal stands for. Parts of the filling (SqlFill.h), not for
// use elsewhere.
namespace SqlFilling {

// How the database reads a literal of the template.
enum class LiteralRole : char {
    Plain,  // a value of the statement
    Body,   // SQL text read again, in the language the filling reads
    Unsure, // text read again in a way the filling does not follow
};

// The roles of a level's literals, read from its words: the body of DO and
// of CREATE FUNCTION/PROCEDURE ... AS (PostgreSQL), the text after EXECUTE
// (PL/pgSQL), the text of EXEC(...) and the statement of sp_executesql (SQL
// Server). Indexes as in the pieces.
QList<LiteralRole> ReadLiteralRoles(QStringView text, SqlDialect dialect, const QList<SqlPiece>& pieces);

// The text a body literal stands for, read as the database reads it
// (standard_conforming_strings on); nothing where that reading is not
// followed (escapes by number in E'...', U&'...').
std::optional<QString> DecodeBody(QStringView piece, const SqlPiece& kind);

} // namespace SqlFilling
