/*
 * Finds the one base table of an author's query by splitting the query into tokens with the SQL
 * lexer and scanning its top-level FROM list, then writes one record of that table using bound
 * parameters. Open must come first: it runs the query to learn the column names, their types and
 * whether a row exists, and until then every named field is unknown. ConvertTexts, Insert and
 * UpdateFirst all work from that record. UpdateFirst reads the first row's key again through the
 * query's FROM tail. Run reuses the statement it prepared last while the SQL text stays the same,
 * and every failure leaves its reason through Fail.
 */
#include "db/DbRecordWriter.h"

#include "db/DbConnectText.h"
#include "db/DbTexts.h"
#include "db/DbValueText.h"
#include "sql/SqlLexer.h"
#include "text/DateText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QTime>

namespace
{
// pos is the token's offset in the query text. depth counts the parentheses open before the token,
// so a closing parenthesis carries the same depth as its opening one.
struct SqlToken
{
    QString text;
    qsizetype pos;
    int depth;
};

bool IsWordChar(QChar c)
{
    // Dots and these marks join a word, so a qualified name such as schema.table stays one token.
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'#' || c == u'@';
}

// Words, quoted texts and single punctuation characters, each with the
// parenthesis depth it stands at, read by the SQL lexer of the kind: a
// quote in a comment opens nothing, and comments are left out. Empty when
// the text cannot be read.
QList<SqlToken> Tokenize(const QString& sql, SqlDialect dialect)
{
    QList<SqlToken> tokens;
    QList<SqlPiece> pieces;
    QString error;
    if (!LexSql(sql, dialect, pieces, error))
        return tokens;
    int depth = 0;
    for (const SqlPiece& piece : std::as_const(pieces)) {
        if (piece.kind == SqlPieceKind::LineComment || piece.kind == SqlPieceKind::BlockComment)
            continue;
        // A quoted piece becomes one whole token at the current depth, so nothing inside it is
        // split or changes the depth.
        if (piece.kind != SqlPieceKind::Code) {
            tokens.append({sql.mid(piece.begin, piece.end - piece.begin), piece.begin, depth});
            continue;
        }
        qsizetype i = piece.begin;
        while (i < piece.end) {
            const QChar c = sql.at(i);
            const qsizetype start = i;
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (IsWordChar(c)) {
                while (i < piece.end && IsWordChar(sql.at(i)))
                    ++i;
            } else {
                // Any other character is a token of its own.
                ++i;
            }
            // The depth is clamped at zero, so a stray closing parenthesis cannot make it
            // negative.
            if (c == u')')
                depth = std::max(0, depth - 1);
            tokens.append({sql.mid(start, i - start), start, depth});
            if (c == u'(')
                ++depth;
        }
    }
    return tokens;
}

bool IsWord(const SqlToken& token, const char* word)
{
    return token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Keywords that end the table list of a FROM clause.
bool EndsFromList(const SqlToken& token)
{
    for (const char* word : {"WHERE", "ORDER", "GROUP", "HAVING", "LIMIT", "OFFSET", "UNION",
                             "EXCEPT", "INTERSECT", "FETCH", "FOR", "WINDOW"}) {
        if (IsWord(token, word))
            return true;
    }
    return false;
}

QVariant NullOf(QMetaType::Type type)
{
    return QVariant(QMetaType(type));
}

bool ParseBool(const QString& text, bool& value)
{
    // Case and surrounding space are ignored, and "-1" also counts as true. For example "TRUE "
    // gives true, while "yes" fits neither set and fails.
    const QString t = text.trimmed().toLower();
    if (t == u"-1" || t == u"1" || t == u"true") {
        value = true;
        return true;
    }
    if (t == u"0" || t == u"false") {
        value = false;
        return true;
    }
    return false;
}

// The text as a value of the column's type; invalid when it does not fit.
QVariant ConvertText(const QString& text, QMetaType::Type type)
{
    bool ok = false;
    switch (type) {
    case QMetaType::QString:
        return text;
    case QMetaType::QByteArray:
        return text.toUtf8();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        // Every integer type is read as a 64-bit number.
        const qlonglong value = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // The C locale makes "1.5" parse whatever the system locale is, and "1,5" fail.
        const double value = QLocale::c().toDouble(text.trimmed(), &ok);
        return ok ? QVariant(value) : QVariant();
    }
    case QMetaType::Bool: {
        bool value = false;
        return ParseBool(text, value) ? QVariant(value) : QVariant();
    }
    case QMetaType::QDate: {
        // Only the date part of the parsed date and time is kept.
        const QDate value = ParseDateTimeText(text).date();
        return value.isValid() ? QVariant(value) : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDateTime value = ParseDateTimeText(text);
        return value.isValid() ? QVariant(value) : QVariant();
    }
    case QMetaType::QTime: {
        const QTime value = QTime::fromString(text.trimmed(), Qt::ISODate);
        return value.isValid() ? QVariant(value) : QVariant();
    }
    // Any other column type receives the text unchanged.
    default:
        return text;
    }
}

// For example, a count of 3 gives "?,?,?" and 0 gives an empty text.
QString Placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(u',');
}
} // namespace

bool DbBaseTableOf(const QString& sql, SqlDialect dialect, QString& table, QString& fromTail)
{
    const QList<SqlToken> tokens = Tokenize(sql, dialect);
    qsizetype from = 0;
    // Only a FROM at depth zero counts, so a FROM inside a sub-select in the column list is passed
    // over.
    while (from < tokens.size() && !(tokens[from].depth == 0 && IsWord(tokens[from], "FROM")))
        ++from;
    if (from >= tokens.size())
        return false;
    QList<SqlToken> list;
    for (qsizetype i = from + 1; i < tokens.size(); ++i) {
        const SqlToken& token = tokens[i];
        if (token.depth == 0 && EndsFromList(token))
            break;
        if (token.text == u";")
            break;
        list.append(token);
    }
    // The list may be just the table, the table and an alias, or the table, AS and an alias. For
    // example, "SELECT uid_0 FROM c_user WHERE uid_0=5" gives the list [c_user], which stops at
    // WHERE.
    if (list.isEmpty() || list.size() > 3)
        return false;
    for (const SqlToken& token : list) {
        // A parenthesis here means a sub-select source, because the tokens already stopped at any
        // ending keyword.
        if (token.text == u"," || token.text == u"(" || IsWord(token, "JOIN"))
            return false;
    }
    if (list.size() == 3 && !IsWord(list[1], "AS"))
        return false;
    table = list.first().text;
    // The tail is cut from the original text at the offset of FROM, so it keeps everything after
    // it, including its WHERE clause.
    fromTail = sql.mid(tokens[from].pos);
    return true;
}

CDbRecordWriter::CDbRecordWriter(const QSqlDatabase& db, int kind)
    : m_db(db), m_nKind(kind)
{
}

// Returning false lets a caller both fail and leave its reason in one return statement.
bool CDbRecordWriter::Fail(const QString& failure)
{
    m_strFailure = failure;
    return false;
}

// The author's query runs as written, never prepared: a driver's or Qt's
// own scan for placeholders would take a "?" or a ":30" in a literal after
// an apostrophe in a comment for one, and the query would find no row.
bool CDbRecordWriter::Open(const QString& sql)
{
    if (sql != m_strQuery) {
        // The query text is cleared first, so after a failed read the same text is read anew on
        // the next Open instead of passing for read.
        m_strQuery.clear();
        // The dialect is looked up from the kind given as its decimal text.
        if (!DbBaseTableOf(sql, SqlDialectOf(QString::number(m_nKind)), m_strTable, m_strFromTail))
            return Fail(DbText::kNotOneTable);
        m_strQuery = sql;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return Fail(query.lastError().text());
    m_record = query.record();
    // Exists is true when the query returned at least one row.
    m_bExists = query.next();
    // Its rows are let go before the record is written.
    query.finish();
    return true;
}

bool CDbRecordWriter::ColumnsOf(const QStringList& fields, QStringList& columns)
{
    columns.clear();
    for (const QString& field : fields) {
        const int index = m_record.indexOf(field);
        if (index < 0)
            return Fail(DbText::kUnknownField.arg(field));
        // The column name is taken from the record, spelled as the query returned it, and this
        // spelling goes into the generated SQL.
        columns.append(m_record.fieldName(index));
    }
    return true;
}

bool CDbRecordWriter::ConvertTexts(const QStringList& fields, const QStringList& texts,
                                   QVariantList& values)
{
    values.clear();
    QStringList columns;
    if (!ColumnsOf(fields, columns))
        return false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const auto type = QMetaType::Type(m_record.field(columns[i]).metaType().id());
        // value() yields an empty text when there are fewer texts than fields, so a missing text
        // is NULL for a column that is not text.
        const QString& text = texts.value(i);
        // The drivers end a text at U+0000: PostgreSQL's would store the
        // part before it as if it were the whole.
        if (text.contains(QChar(0)))
            return Fail(DbText::kNulInField.arg(fields[i]));
        // An empty text for a text column stays an empty string rather than NULL.
        if (text.isEmpty() && type != QMetaType::QString) {
            values.append(NullOf(type));
            continue;
        }
        const QVariant value = ConvertText(text, type);
        if (!value.isValid())
            return Fail(DbText::kNotConvertible.arg(fields[i], text));
        values.append(value);
    }
    return true;
}

QStringList CDbRecordWriter::KeyColumns() const
{
    const QSqlIndex index = m_db.primaryIndex(m_strTable);
    QStringList keys;
    for (int i = 0; i < index.count(); ++i)
        keys.append(index.fieldName(i));
    // This column stands in as the key when the driver reports no primary index for the table.
    if (keys.isEmpty())
        keys.append(QStringLiteral("uid_0")); // every table of the schema has it
    return keys;
}

bool CDbRecordWriter::Prepare(const QString& sql)
{
    if (sql == m_strPrepared)
        return true;
    // The prepared text is cleared first, so a failed prepare does not leave the old text claiming
    // the new statement.
    m_strPrepared.clear();
    m_statement = QSqlQuery(m_db);
    m_statement.setForwardOnly(true);
    if (!m_statement.prepare(sql))
        return Fail(m_statement.lastError().text());
    m_strPrepared = sql;
    return true;
}

bool CDbRecordWriter::Run(const QString& sql, const QVariantList& values, QString* firstValue)
{
    if (!Prepare(sql))
        return false;
    // Values bind by position in list order, and UpdateFirst relies on this by passing the SET
    // values followed by the key values.
    for (qsizetype i = 0; i < values.size(); ++i)
        m_statement.bindValue(int(i), values[i]);
    const bool ran = m_statement.exec();
    bool done = ran;
    if (!ran) {
        Fail(m_statement.lastError().text());
    } else if (firstValue) {
        // With firstValue, the first column of the first row is returned as text. When there is no
        // row, the driver's error is kept if there is one, and otherwise kNoRow.
        done = m_statement.next();
        if (done)
            *firstValue = DbValueToText(m_statement.value(0));
        else
            Fail(m_statement.lastError().isValid() ? m_statement.lastError().text() : DbText::kNoRow);
    }
    // Its rows are let go, so that the connection takes the next statement;
    // the statement stays prepared for the next record.
    m_statement.finish();
    return done;
}

bool CDbRecordWriter::Insert(const QStringList& fields, const QVariantList& values, QString* newId)
{
    QStringList columns;
    if (!ColumnsOf(fields, columns))
        return false;
    QString sql = QStringLiteral("INSERT INTO ") + m_strTable;
    // With no fields named, the table's defaults fill the new record.
    if (columns.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += u'(' + columns.join(u',') + QStringLiteral(") VALUES (") + Placeholders(columns.size()) + u')';
    if (!newId)
        return Run(sql, values, nullptr);
    switch (m_nKind) {
    // This kind and the next run the insert and a second statement that reads the new key. Because
    // the two texts alternate, Prepare prepares each of them again for every record of a batch.
    case kDbSqlServer:
        return Run(sql, values, nullptr)
            && Run(QStringLiteral("SELECT @@IDENTITY AS z_uid"), {}, newId);
    case kDbAccess:
        return Run(sql, values, nullptr)
            && Run(QStringLiteral("SELECT last_insert_rowid() AS z_uid"), {}, newId);
    default:
        // Every other kind gets the first key column back from the insert itself through
        // RETURNING, and Run reads it into newId.
        return Run(sql + QStringLiteral(" RETURNING ") + KeyColumns().first(), values, newId);
    }
}

bool CDbRecordWriter::FirstRowKey(const QStringList& keyColumns, QVariantList& keyValues)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // For example, key uid_0 and tail "FROM c_user WHERE uid_0=5" give "SELECT uid_0 FROM c_user
    // WHERE uid_0=5".
    if (!query.exec(QStringLiteral("SELECT ") + keyColumns.join(u',') + u' ' + m_strFromTail))
        return Fail(query.lastError().text());
    if (!query.next())
        return Fail(DbText::kNoRow);
    keyValues.clear();
    for (qsizetype i = 0; i < keyColumns.size(); ++i)
        keyValues.append(query.value(int(i)));
    return true;
}

bool CDbRecordWriter::UpdateFirst(const QStringList& fields, const QVariantList& values)
{
    QStringList columns;
    if (!ColumnsOf(fields, columns))
        return false;
    // With no fields to change, nothing runs and the call succeeds.
    if (columns.isEmpty())
        return true;
    const QStringList keys = KeyColumns();
    QVariantList keyValues;
    if (!FirstRowKey(keys, keyValues))
        return Fail(DbText::kNoKey.arg(m_strTable) + u'\n' + m_strFailure);
    QStringList sets;
    for (const QString& column : columns)
        sets.append(column + QStringLiteral("=?"));
    QStringList conditions;
    for (const QString& key : keys)
        conditions.append(key + QStringLiteral("=?"));
    const QString sql = QStringLiteral("UPDATE ") + m_strTable + QStringLiteral(" SET ")
        + sets.join(u',') + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The SET placeholders come before the WHERE placeholders, so the values precede the key
    // values in the same order.
    return Run(sql, values + keyValues, nullptr);
}
