#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

class CDbLink;
class CDbRecordWriter;
class QComboBox;

// Raised by the transaction calls only, as the owner's event handler expects
// (every other operation reports by its result and the error members).
class CDbException : public std::runtime_error
{
public:
    explicit CDbException(const QString& message);
    QString Message() const { return m_strMessage; }

private:
    QString m_strMessage;
};

// The system's one data-access class: one database connection per object,
// opened by its owner around a piece of work and closed again. The
// connection comes from the thread's pool of kept ones when one of the same
// text still answers, and goes back to it reset to a fresh session when it
// is closed (CDbConnectionPool); the owner sees a new connection each time.
// Results come back as text (DbValueToText); a failure leaves the result in
// m_nResult and the texts in m_strError (for the user) and m_strErrorInfo
// (SQL and detail).
// A statement, a query or a record write whose text or text value holds
// U+0000 is refused before it is sent, as the drivers would cut it there.
// On PostgreSQL, literals are read with standard_conforming_strings on, as
// the filling of templates writes them: a text that may change that keeps
// its change for its own script only.
// An object is used on one thread at a time.
class CDbConnection
{
public:
    struct ConfigureTag
    {
    };
    // Selects the configuring constructor.
    static constexpr ConfigureTag Configured{};

    CDbConnection();
    // Sets the connection text up from the application's stored text or
    // cfg.ini, and sets the application's kind text: "1" for a SQL Server
    // text, else "2".
    explicit CDbConnection(ConfigureTag);
    ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    // The connection-text set-up on an existing object; also stores the
    // database file of an Access text in the application's m_strDbPath.
    void Configure();

    void SetConnectString(const QString& text);
    // Opens the connection of m_strConnect, or of the application's stored
    // text when m_strConnect is empty; a connection held already is let go
    // first.
    bool Connect();
    // Closes the connection and empties m_strConnect. A transaction open on
    // it (its owner's, or one begun by a statement) ends with it: such a
    // connection is never kept for another owner.
    void Close();
    bool IsOpen() const;
    QString GetDbTypeText() const;

    // One statement (kind 1: one batch). Values, when given, are bound to
    // the statement's "?" marks in order; they never become SQL text.
    bool ExecuteCommand(const QString& sql, const QVariantList& values = {});
    // Kind 1: one batch; kinds 2 and 3: statement by statement, cut where
    // the SQL lexer of the kind reads a ";" as code (CutSqlStatements).
    bool Execute(const QString& sql);
    void ExecuteNoResult(const QString& sql);
    // Statements one by one, stopping at the first failure.
    bool ExecuteScript(const QString& script);
    // Statements one by one, all of them; the detail text of each that fails
    // goes to failures when they are asked for.
    bool ExecuteScriptAll(const QString& script, QStringList* failures = nullptr);

    // Transactions of the owner's event; a failure throws CDbException. A
    // transaction SQLite has already rolled back itself (after a full disk,
    // an I/O error) is not rolled back again. From BeginTrans until the
    // commit or the rollback, Connect refuses (the statements would run
    // outside the transaction), and a commit whose connection was closed or
    // lost meanwhile fails.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    // A forward-only query, active when it ran; on failure the texts are set.
    // Values are bound to the "?" marks as for ExecuteCommand.
    QSqlQuery OpenQuery(const QString& sql, const QVariantList& values = {});
    // True when the query returns a row; false for none and for a failed query.
    bool HasRecords(const QString& sql);
    // The first column of the first row. True with the value; false when no
    // row came back (m_nResult 0) or the query failed (m_nResult -1, texts
    // set); the value is left as it was in both cases.
    bool QueryValue(const QString& sql, QString& value, const QVariantList& values = {});
    // The named columns of every row, row by row.
    bool QueryToList(const QString& sql, const QStringList& names, QStringList& values);
    // Every column of every row; 1, or -1 for no row or a failure.
    int QueryAllToList(const QString& sql, QStringList& values, const QVariantList& bound = {});
    bool QueryAllWithNames(const QString& sql, QStringList& names, QStringList& values);
    // One page of "selectText fromText" in the order of orderText. A
    // rowLimit above 0 lets only the first rowLimit rows of that order take
    // part: the total and the pages count no more, and no page reaches
    // past them.
    bool QueryPage(const QString& selectText, const QString& fromText, int pageSize, int pageNumber,
                   const QString& orderText, QStringList& names, QStringList& values, int& total,
                   int& pageCount, int rowLimit = 0);

    // Adds the record the query selects when it does not exist yet.
    bool AddRecord(const QString& sql, const QStringList& fields, const QStringList& values);
    // Adds each row as AddRecord adds one, the query read and the insert
    // prepared once for all of them. For each row that adds nothing, refused
    // is called with its index, the texts set as AddRecord sets them
    // (m_strErrorInfo empty for a row that existed). The count of rows added.
    int AddRecords(const QString& sql, const QStringList& fields, const QList<QStringList>& rows,
                   const std::function<void(qsizetype row)>& refused);
    // Changes the first record the query selects.
    bool UpdateRecord(const QString& sql, const QStringList& fields, const QStringList& values);
    // As AddRecord, giving the new key: 1 added, -1 existing row or failure,
    // -2 field and value counts differ.
    int InsertRecord(QString& newId, const QString& sql, const QStringList& fields,
                     const QStringList& values);

    // Appends, for each row and each field, the bytes and their count; a NULL
    // or empty field gives a null buffer and 0.
    bool ReadBlobs(const QString& sql, const QStringList& fields, QList<QByteArray>& buffers,
                   QList<int>& sizes);
    // Writes the first sizes[i] bytes of buffers[i] into fields[i] of the
    // first record the query selects.
    bool WriteBlobs(const QString& sql, const QStringList& fields, const QList<QByteArray>& buffers,
                    const QList<int>& sizes);

    // Fills an empty drop-down list with an empty entry and the query's
    // values; a list that has entries is only reselected by its text.
    bool FillComboBox(QComboBox* combo, const QString& sql, const QString& field);

    int m_nResult = -1;
    QString m_strError;
    QString m_strErrorInfo;
    // The database's own words when it last refused a connection, a
    // statement or a record write (the driver's message, or this layer's
    // where there is none), without the SQL: owners that show m_strError to
    // the user put it under it. Kept, like the texts above, until the owner
    // empties it.
    QString m_strReason;

private:
    void SetUpConnectText();
    bool RunStatement(const QString& sql, const QVariantList& values = {});
    bool RunScript(const QString& script, bool stopAtFailure, QStringList* failures = nullptr);
    bool ScriptRefused(const QString& script, const QString& reason);
    void ReadLiteralsAsWritten(const QString& sql);
    // The drivers take U+0000 in a text for its end: such a text, or a
    // statement holding one, is refused before it is sent.
    static bool HoldsNul(const QString& sql, const QVariantList& values);
    bool ConnectFailed(const QString& message);
    bool QueryFailed(const QString& sql, const QString& message);
    bool RecordFailed(const QString& sql, const QString& failure);
    bool AddRecordWith(CDbRecordWriter& writer, const QString& sql, const QStringList& fields,
                       const QStringList& values);
    bool StatementFailed(const QString& sql, const QString& message);
    // The user's error text for a failure whose driver message is `message`.
    static QString ErrorText(const QString& error, const QString& message);
    // Gives the connection held back to the thread's pool, or closes it
    // when it may not be kept; the driver's words when closing failed.
    QString LetGo();

    // The connection while one is held, and its Qt handle (invalid while
    // none is).
    std::unique_ptr<CDbLink> m_link;
    QSqlDatabase m_db;
    QString m_strConnect;        // plain text; empty: the application's stored text
    bool m_bOpen = false;
    int m_nDbType = 1;
    // A text run on PostgreSQL may have changed how the server reads
    // literals (ReadLiteralsAsWritten).
    bool m_bLiteralsMayDiffer = false;
    // BeginTrans succeeded; no commit or rollback since.
    bool m_bInTransaction = false;
};
