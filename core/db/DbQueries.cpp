// The read and write operations of CDbConnection that go through a query.
#include "db/DbConnection.h"

#include "db/DbPaging.h"
#include "db/DbRecordWriter.h"
#include "db/DbTexts.h"
#include "db/DbValueText.h"

#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace
{
// The columns of the named fields; false with the unknown name.
bool FieldIndexes(const QSqlRecord& record, const QStringList& fields, QList<int>& indexes,
                  QString& unknown)
{
    // Cleared first, so on failure the list holds only the indexes found before the unknown name.
    indexes.clear();
    for (const QString& field : fields) {
        const int index = record.indexOf(field);
        if (index < 0) {
            unknown = DbText::kUnknownField.arg(field);
            return false;
        }
        indexes.append(index);
    }
    return true;
}

// Forward-only queries report a failed fetch only through lastError.
bool ReadFailed(const QSqlQuery& query)
{
    return query.lastError().isValid();
}
} // namespace

// Marks the object not open, so owners that check IsOpen see the failure; the detail text is the
// SQL, then the driver's message.
bool CDbConnection::QueryFailed(const QString& sql, const QString& message)
{
    m_nResult = -1;
    m_strErrorInfo = sql + u'\n' + message;
    m_strError = ErrorText(DbText::kQuery, message);
    m_bOpen = false;
    return false;
}

QSqlQuery CDbConnection::OpenQuery(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // Runs before anything is sent, so the query reads its literals under the setting the filled
    // templates expect.
    ReadLiteralsAsWritten(sql);
    if (HoldsNul(sql, values))
        QueryFailed(sql, DbText::kNulInText);
    else if (!RunQuery(query, sql, values))
        QueryFailed(sql, query.lastError().text());
    // On a refusal or failure the query comes back inactive; callers test isActive before reading.
    return query;
}

bool CDbConnection::HasRecords(const QString& sql)
{
    QSqlQuery query = OpenQuery(sql);
    if (!query.isActive())
        return false;
    if (query.next())
        return true;
    if (ReadFailed(query))
        QueryFailed(sql, query.lastError().text());
    return false;
}

bool CDbConnection::QueryValue(const QString& sql, QString& value, const QVariantList& values)
{
    QSqlQuery query = OpenQuery(sql, values);
    const bool hasRow = query.isActive() && query.next();
    // Covers both an inactive query and a failed first fetch; for an inactive query this repeats
    // the texts OpenQuery set, and the user's text is then replaced by the statement wording.
    if (!query.isActive() || ReadFailed(query)) {
        QueryFailed(sql, query.lastError().text());
        m_strError = ErrorText(DbText::kStatement, query.lastError().text());
        return false;
    }
    if (!hasRow) {
        m_nResult = 0;
        return false;
    }
    value = DbValueToText(query.value(0));
    m_nResult = 1;
    return true;
}

bool CDbConnection::QueryToList(const QString& sql, const QStringList& names, QStringList& values)
{
    values.clear();
    QSqlQuery query = OpenQuery(sql);
    QList<int> indexes;
    QString failure;
    // OpenQuery has already set the detail and m_nResult; only the user's text is replaced.
    if (!query.isActive()) {
        m_strError = DbText::kValueList;
        return false;
    }
    if (!FieldIndexes(query.record(), names, indexes, failure)) {
        QueryFailed(sql, failure);
        m_strError = DbText::kValueList;
        return false;
    }
    int rows = 0;
    // Values are appended field by field per row: for two names and three rows, six entries.
    for (; query.next(); ++rows) {
        for (const int index : indexes)
            values.append(DbValueToText(query.value(index)));
    }
    if (ReadFailed(query)) {
        // Partial rows read before a failed fetch are dropped.
        values.clear();
        QueryFailed(sql, query.lastError().text());
        m_strError = DbText::kValueList;
        return false;
    }
    if (rows == 0) {
        m_nResult = 0;
        return false;
    }
    return true;
}

namespace
{
// Every column of every row, row by row; false when a fetch failed.
bool ReadAllRows(QSqlQuery& query, QStringList& values)
{
    // The column count is read once from the query's record and used for every row.
    const int columns = query.record().count();
    while (query.next()) {
        for (int i = 0; i < columns; ++i)
            values.append(DbValueToText(query.value(i)));
    }
    return !ReadFailed(query);
}
} // namespace

int CDbConnection::QueryAllToList(const QString& sql, QStringList& values, const QVariantList& bound)
{
    // Rows are read into a local list, so values is left untouched on failure and on an empty
    // result.
    QSqlQuery query = OpenQuery(sql, bound);
    QStringList rows;
    if (!query.isActive() || !ReadAllRows(query, rows)) {
        m_strErrorInfo = DbText::kDetailPrefix + sql + u'\n' + query.lastError().text();
        m_strError = DbText::kData;
        m_nResult = -1;
        m_bOpen = false;
        return -1;
    }
    // No row: -1, with no error text set and m_nResult left as it was.
    if (rows.isEmpty())
        return -1;
    values = std::move(rows);
    m_nResult = 1;
    return 1;
}

bool CDbConnection::QueryAllWithNames(const QString& sql, QStringList& names, QStringList& values)
{
    QSqlQuery query = OpenQuery(sql);
    QStringList rows;
    // The detail starts with kDetailPrefix; m_nResult is left as it was.
    if (!query.isActive() || !ReadAllRows(query, rows)) {
        // A failed read is a failure; half a result is never handed out.
        m_strErrorInfo = DbText::kDetailPrefix + sql + u'\n' + query.lastError().text();
        m_strError = DbText::kData;
        m_bOpen = false;
        return false;
    }
    if (rows.isEmpty())
        return false;
    // Names are read only after every row has arrived, so an empty or failed result leaves names
    // untouched.
    const QSqlRecord record = query.record();
    names.clear();
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    values = std::move(rows);
    return true;
}

bool CDbConnection::QueryPage(const QString& selectText, const QString& fromText, int pageSize,
                              int pageNumber, const QString& orderText, QStringList& names,
                              QStringList& values, int& total, int& pageCount, int rowLimit)
{
    const QString source = DbPageSource(selectText, fromText);
    // The first query counts the rows of the whole source; its value is read by the column name
    // qv_counts.
    QSqlQuery count = OpenQuery(DbPageCountQuery(source));
    const bool hasRow = count.isActive() && count.next();
    if (!count.isActive() || ReadFailed(count)) {
        // The detail holds only the driver's message, without the SQL.
        m_strErrorInfo = count.lastError().text();
        m_strError = DbText::kData;
        return false;
    }
    total = hasRow ? DbValueToText(count.value(QStringLiteral("qv_counts"))).toInt() : 0;
    // For example, 250 rows with rowLimit 100 give a total of 100.
    if (rowLimit > 0)
        total = std::min(total, rowLimit);
    // An empty source returns false with no error text, and pageCount is left as it was.
    if (total <= 0)
        return false;
    const DbPage page = DbPageOf(total, pageSize, pageNumber);
    pageCount = page.pageCount;
    // The page query is built for this connection's kind, m_nDbType, from the page DbPageOf worked
    // out.
    return QueryAllWithNames(DbPageQuery(m_nDbType, source, orderText, page), names, values);
}

namespace
{
bool CountsDiffer(const QStringList& fields, const QStringList& values)
{
    return fields.size() != values.size();
}
} // namespace

// Unlike QueryFailed, this keeps the driver's words in m_strReason and leaves m_bOpen and
// m_nResult alone.
bool CDbConnection::RecordFailed(const QString& sql, const QString& failure)
{
    m_strErrorInfo = sql + u'\n' + failure;
    m_strError = ErrorText(DbText::kData, failure);
    m_strReason = failure;
    return false;
}

bool CDbConnection::AddRecord(const QString& sql, const QStringList& fields, const QStringList& values)
{
    // A new writer for the one record; AddRecords shares one writer across rows instead.
    CDbRecordWriter writer(m_db, m_nDbType);
    return AddRecordWith(writer, sql, fields, values);
}

int CDbConnection::AddRecords(const QString& sql, const QStringList& fields, const QList<QStringList>& rows,
                              const std::function<void(qsizetype row)>& refused)
{
    CDbRecordWriter writer(m_db, m_nDbType);
    int added = 0;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        // An existing row returns false without setting any text, so clearing here keeps the
        // previous row's detail from being reported for it.
        m_strErrorInfo.clear();
        if (AddRecordWith(writer, sql, fields, rows[row]))
            ++added;
        else
            refused(row);
    }
    return added;
}

bool CDbConnection::AddRecordWith(CDbRecordWriter& writer, const QString& sql, const QStringList& fields,
                                  const QStringList& values)
{
    // A count mismatch is reported before anything is sent, with no detail text.
    if (CountsDiffer(fields, values)) {
        m_nResult = -1;
        m_strError = DbText::kFieldsValues;
        return false;
    }
    ReadLiteralsAsWritten(sql);
    QVariantList converted;
    const bool opened = writer.Open(sql);
    // An existing record is not a failure: no text is set and m_nResult is left as it was.
    if (opened && writer.Exists())
        return false;
    if (opened && writer.ConvertTexts(fields, values, converted) && writer.Insert(fields, converted, nullptr))
        return true;
    // Any failing step (opening, converting or inserting) ends here with the writer's own reason.
    m_nResult = -1;
    return RecordFailed(sql, writer.Failure());
}

bool CDbConnection::UpdateRecord(const QString& sql, const QStringList& fields, const QStringList& values)
{
    if (CountsDiffer(fields, values)) {
        m_strError = DbText::kFieldsValues;
        return false;
    }
    ReadLiteralsAsWritten(sql);
    CDbRecordWriter writer(m_db, m_nDbType);
    QVariantList converted;
    const bool opened = writer.Open(sql);
    // No matching record: false, with no text set.
    if (opened && !writer.Exists())
        return false;
    if (opened && writer.ConvertTexts(fields, values, converted) && writer.UpdateFirst(fields, converted))
        return true;
    return RecordFailed(sql, writer.Failure());
}

int CDbConnection::InsertRecord(QString& newId, const QString& sql, const QStringList& fields,
                                const QStringList& values)
{
    if (CountsDiffer(fields, values)) {
        m_strError = DbText::kFieldsValues;
        return -2;
    }
    ReadLiteralsAsWritten(sql);
    CDbRecordWriter writer(m_db, m_nDbType);
    QVariantList converted;
    const bool opened = writer.Open(sql);
    if (opened && writer.Exists())
        return -1;
    // Insert fills newId only on this path.
    if (opened && writer.ConvertTexts(fields, values, converted) && writer.Insert(fields, converted, &newId))
        return 1;
    RecordFailed(sql, writer.Failure());
    return -1;
}

bool CDbConnection::ReadBlobs(const QString& sql, const QStringList& fields, QList<QByteArray>& buffers,
                              QList<int>& sizes)
{
    QSqlQuery query = OpenQuery(sql);
    // OpenQuery has already set the texts.
    if (!query.isActive())
        return false;
    QList<int> indexes;
    QString failure;
    if (!FieldIndexes(query.record(), fields, indexes, failure))
        return QueryFailed(sql, failure);
    // Entries are collected locally, so a failed read appends nothing to the caller's lists.
    QList<QByteArray> readBuffers;
    QList<int> readSizes;
    int rows = 0;
    for (; query.next(); ++rows) {
        // Every field gives one entry, so the lists stay in step with the
        // fields: NULL and empty fields give a null buffer and 0.
        for (const int index : indexes) {
            const QByteArray bytes = query.value(index).toByteArray();
            readBuffers.append(bytes.isEmpty() ? QByteArray() : bytes);
            readSizes.append(int(bytes.size()));
        }
    }
    if (ReadFailed(query))
        return QueryFailed(sql, query.lastError().text());
    if (rows == 0) {
        m_nResult = 0;
        return false;
    }
    // Appended, not replaced: entries the caller already held come first; two fields and three
    // rows append six buffers and six sizes.
    buffers.append(readBuffers);
    sizes.append(readSizes);
    return true;
}

bool CDbConnection::WriteBlobs(const QString& sql, const QStringList& fields,
                               const QList<QByteArray>& buffers, const QList<int>& sizes)
{
    // All three lists must pair up one to one; nothing is sent otherwise.
    if (fields.size() != buffers.size() || fields.size() != sizes.size()) {
        m_strError = DbText::kFieldsValues;
        return false;
    }
    QVariantList bytes;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Each size must lie within its buffer: a size of 5 for a 3-byte buffer is refused, and
        // the detail names the field by its 1-based position.
        if (sizes[i] < 0 || sizes[i] > buffers[i].size()) {
            m_strErrorInfo = DbText::kBlobSize.arg(i + 1).arg(sizes[i]);
            m_strError = DbText::kFieldsValues;
            return false;
        }
        // An empty buffer is written as empty bytes, not as NULL.
        bytes.append(sizes[i] == 0 ? QByteArray("", 0) : buffers[i].left(sizes[i]));
    }
    ReadLiteralsAsWritten(sql);
    CDbRecordWriter writer(m_db, m_nDbType);
    const bool opened = writer.Open(sql);
    // No matching record: false, with no text set and nothing written.
    if (opened && !writer.Exists())
        return false;
    if (opened && writer.UpdateFirst(fields, bytes))
        return true;
    return RecordFailed(sql, writer.Failure());
}
