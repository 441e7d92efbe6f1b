/*
 * Turns an update script into the statements to run. SQL Server gets the trimmed script whole.
 * Every other dialect gets each code-holding piece that CutSqlStatements finds, sliced from the
 * script by its begin and end offsets.
 */
#include "ServiceScript.h"

#include "sql/SqlStatements.h"

bool SplitServiceScript(const QString& script, SqlDialect dialect, QStringList& statements, QString& error)
{
    // Cleared first, so a refused script leaves the list empty rather than holding an earlier
    // script's statements.
    statements.clear();
    if (dialect == SqlDialect::SqlServer) {
        const QString batch = script.trimmed();
        if (!batch.isEmpty())
            statements.append(batch);
        return true;
    }
    QList<SqlStatement> cut;
    if (!CutSqlStatements(script, dialect, cut, error))
        return false;
    for (const SqlStatement& statement : std::as_const(cut)) {
        if (statement.holdsCode)
            statements.append(QStringView(script).sliced(statement.begin, statement.end - statement.begin).trimmed().toString());
    }
    return true;
}
