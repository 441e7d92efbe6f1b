#include "db/DbConnection.h"

#include "state/AppState.h"
#include "db/DbConnectText.h"
#include "db/DbFetch.h"
#include "db/DbValueText.h"
#include "db/DbServerAttempts.h"
#include "db/DbTexts.h"
#include "files/ScrambledIniText.h"
#include "sql/SqlStatements.h"
#include "text/TextScramble.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

namespace
{
const QString kIniFile = QStringLiteral("cfg.ini");
const QString kIniSection = QStringLiteral("SERVER");
const QString kIniKey = QStringLiteral("NAME");
constexpr int kScrambleKey = 1;

QString NewConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("tembra_db_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// True when the connection is an SQLite one whose transaction SQLite has
// ended itself: it rolls back on its own after a statement that failed on a
// full disk, an I/O error or a lock it could not get.
bool SqliteEndedTransaction(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    return connection && sqlite3_get_autocommit(connection) != 0;
}

// True when the connection is an ODBC one whose driver knows it lost its
// server: psqlODBC then answers a commit with success, having nothing left
// to commit.
bool OdbcConnectionLost(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() && db.driverName() == u"QODBC" ? db.driver()->handle() : QVariant();
    if (!handle.isValid())
        return false;
    const SQLHANDLE connection = *static_cast<const SQLHANDLE*>(handle.constData());
    SQLUINTEGER dead = SQL_CD_FALSE;
    return connection && SQL_SUCCEEDED(SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
        && dead == SQL_CD_TRUE;
}
} // namespace

CDbException::CDbException(const QString& message)
    : std::runtime_error(message.toStdString()), m_strMessage(message)
{
}

CDbConnection::CDbConnection()
    : m_strError(DbText::kNoError), m_strConnectionName(NewConnectionName())
{
}

CDbConnection::CDbConnection(ConfigureTag)
    : CDbConnection()
{
    SetUpConnectText();
    theApp().m_strDbType = m_strConnect.contains(DbText::kSqlServerMark) ? QStringLiteral("1") : QStringLiteral("2");
}

CDbConnection::~CDbConnection()
{
    // The handle must be gone before the connection is removed.
    if (m_db.isValid()) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_strConnectionName);
    }
}

void CDbConnection::Configure()
{
    SetUpConnectText();
    if (m_strConnect.indexOf(DbText::kJet) > 0)
        theApp().m_strDbPath = DbAccessPathOf(m_strConnect);
}

// The application's stored text (scrambled) is read from cfg.ini the first
// time; a stored lookup-service address is replaced by the service's reply.
void CDbConnection::SetUpConnectText()
{
    AppState& app = theApp();
    QString text;
    if (app.m_strConnectText.isEmpty()) {
        const QString stored = ReadScrambledIniString(kIniFile, kIniSection, kIniKey);
        text = UnscrambleText(stored, kScrambleKey);
        if (IsDbLookupServiceText(text)) {
            const QString reply = DbFetchText(text.trimmed()).trimmed();
            app.m_strConnectText = reply;
            text = UnscrambleText(reply, kScrambleKey);
        } else {
            app.m_strConnectText = stored;
        }
    } else {
        text = UnscrambleText(app.m_strConnectText, kScrambleKey);
    }
    // An empty host reply leaves the address in place: Connect tries again
    // and reports the failure.
    QString failure;
    SpliceSqlServerHost(text, failure);
    SetConnectString(text);
}

void CDbConnection::SetConnectString(const QString& text)
{
    m_strConnect = text;
}

QSqlDatabase& CDbConnection::Database(const QString& driverName)
{
    if (m_db.isValid() && m_db.driverName() == driverName)
        return m_db;
    if (m_db.isValid()) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_strConnectionName);
    }
    m_db = QSqlDatabase::addDatabase(driverName, m_strConnectionName);
    return m_db;
}

bool CDbConnection::ConnectFailed(const QString& message)
{
    m_nResult = -1;
    m_strError = ErrorText(DbText::kConnect, message);
    m_strErrorInfo = message;
    m_strReason = message;
    m_bOpen = false;
    return false;
}

bool CDbConnection::Connect()
{
    // The transaction's statements run on its connection or not at all: a
    // new connection would run them one by one, each committed at once.
    if (m_bInTransaction)
        return ConnectFailed(DbText::kInTransaction);
    m_bOpen = true;
    if (m_strConnect.isEmpty())
        m_strConnect = UnscrambleText(theApp().m_strConnectText, kScrambleKey);
    QString failure;
    if (!SpliceSqlServerHost(m_strConnect, failure))
        return ConnectFailed(failure);
    m_nDbType = DbKindOfText(m_strConnect);

    const DbDriverSettings settings = TranslateConnectText(m_strConnect);
    if (!settings.problem.isEmpty())
        return ConnectFailed(settings.problem);
    QSqlDatabase& db = Database(settings.driverName);
    if (!db.isValid())
        return ConnectFailed(DbText::kNoDriver.arg(settings.driverName));
    if (db.isOpen())
        db.close();
    // Opening a missing SQLite file would create an empty database in its
    // place; a mistyped path must fail as it does for Access.
    if (m_nDbType == kDbAccess
        && (settings.databaseName.isEmpty() || !QFileInfo(settings.databaseName).isFile()))
        return ConnectFailed(DbText::kNoDatabaseFile.arg(settings.databaseName));
    if (!OpenWithinBound(db, settings, DbServerAddresses(settings.host)))
        return ConnectFailed(db.lastError().text());
    return true;
}

void CDbConnection::Close()
{
    m_bOpen = false;
    m_strConnect.clear();
    if (!m_db.isValid() || !m_db.isOpen())
        return;
    const QString before = m_db.lastError().text();
    m_db.close();
    const QSqlError after = m_db.lastError();
    if (after.isValid() && after.text() != before) {
        m_nResult = -1;
        m_strError = DbText::kClose;
        m_strErrorInfo = after.text();
    }
}

bool CDbConnection::IsOpen() const
{
    return m_bOpen;
}

QString CDbConnection::GetDbTypeText() const
{
    return QString::number(m_nDbType);
}

QString CDbConnection::ErrorText(const QString& error, const QString& message)
{
    for (const DbText::DbFailureCause& cause : DbText::kFailureCauses) {
        for (const QString& mark : cause.marks) {
            if (message.contains(mark, Qt::CaseInsensitive))
                return error + (error.endsWith(u'\n') ? QString() : QStringLiteral("\n")) + cause.text;
        }
    }
    return error;
}

bool CDbConnection::StatementFailed(const QString& sql, const QString& message)
{
    m_nResult = -1;
    m_strError = ErrorText(DbText::kStatement, message);
    m_strErrorInfo = sql + message;
    m_strReason = message;
    m_bOpen = false;
    return false;
}

bool CDbConnection::ExecuteCommand(const QString& sql, const QVariantList& values)
{
    ReadLiteralsAsWritten(sql);
    return RunStatement(sql, values);
}

bool CDbConnection::RunStatement(const QString& sql, const QVariantList& values)
{
    if (HoldsNul(sql, values))
        return StatementFailed(sql, DbText::kNulInText);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!RunQuery(query, sql, values))
        return StatementFailed(sql, query.lastError().text());
    m_nResult = 1;
    return true;
}

bool CDbConnection::Execute(const QString& sql)
{
    if (m_nDbType == kDbSqlServer)
        return ExecuteCommand(sql);
    return ExecuteScript(sql);
}

void CDbConnection::ExecuteNoResult(const QString& sql)
{
    Execute(sql);
}

namespace
{
// A script piece without its leading line feeds; empty when it is too short
// to be a statement or is a comment.
QString RunnablePiece(QString piece)
{
    qsizetype feeds = 0;
    while (feeds < piece.size() && piece.at(feeds) == u'\n')
        ++feeds;
    piece.remove(0, feeds);
    if (piece.size() < 6 || piece.startsWith(QStringLiteral("--")))
        return QString();
    return piece;
}
} // namespace

bool CDbConnection::ScriptRefused(const QString& script, const QString& reason)
{
    m_nResult = -1;
    m_strError = reason;
    m_strErrorInfo = script + reason;
    m_strReason = reason;
    return false;
}

// The script is cut by the lexer of the connection's kind, the one that
// filled its values (CutSqlStatements), not at every ";": a ";" in a
// literal, a name, a dollar-quoted body or a comment ends no statement, so
// that no value and no quote in a comment can make a statement of its own.
// A script whose statements cannot be told apart runs none of them.
bool CDbConnection::RunScript(const QString& script, bool stopAtFailure, QStringList* failures)
{
    QList<SqlStatement> statements;
    QString refusal;
    if (!CutSqlStatements(script, SqlDialectOf(GetDbTypeText()), statements, refusal))
        return ScriptRefused(script, refusal);
    ReadLiteralsAsWritten(script);
    bool result = true;
    for (const SqlStatement& statement : std::as_const(statements)) {
        const QString runnable = RunnablePiece(script.mid(statement.begin, statement.end - statement.begin));
        if (runnable.isEmpty())
            continue;
        result = RunStatement(runnable);
        if (!result && failures)
            failures->append(m_strErrorInfo);
        if (!result && stopAtFailure)
            break;
    }
    return result;
}

bool CDbConnection::ExecuteScript(const QString& script)
{
    return RunScript(script, true);
}

bool CDbConnection::ExecuteScriptAll(const QString& script, QStringList* failures)
{
    return RunScript(script, false, failures);
}

// The filling of templates reads PostgreSQL's literals as the connection
// starts (standard_conforming_strings on, UTF-8); a text that may change
// that (a SET, set_config, RESET) keeps its change for its own statements
// only, so that the values filled into the next are read as they were
// written.
void CDbConnection::ReadLiteralsAsWritten(const QString& sql)
{
    if (m_nDbType != kDbPostgreSql)
        return;
    if (m_bLiteralsMayDiffer) {
        m_bLiteralsMayDiffer = false;
        for (const QString& setting : DbText::kLiteralReading) {
            QSqlQuery query(m_db);
            m_bLiteralsMayDiffer = !query.exec(setting) || m_bLiteralsMayDiffer;
        }
    }
    m_bLiteralsMayDiffer = m_bLiteralsMayDiffer || SqlMayChangeLiteralReading(sql);
}

bool CDbConnection::HoldsNul(const QString& sql, const QVariantList& values)
{
    // Bytes (BLOB fields) hold any byte; texts end at U+0000 in the drivers.
    const auto textWithNul = [](const QVariant& value) {
        return value.typeId() == QMetaType::QString && value.toString().contains(QChar(0));
    };
    return sql.contains(QChar(0)) || std::any_of(values.cbegin(), values.cend(), textWithNul);
}

void CDbConnection::BeginTrans()
{
    if (!m_db.transaction())
        throw CDbException(m_db.lastError().text());
    m_bInTransaction = true;
}

void CDbConnection::CommitTrans()
{
    // Closed or lost, the connection took the transaction's work with it:
    // nothing may be reported saved.
    if (!m_db.isOpen() || OdbcConnectionLost(m_db))
        throw CDbException(DbText::kTransactionLost);
    if (!m_db.commit())
        throw CDbException(m_db.lastError().text());
    m_bInTransaction = false;
}

void CDbConnection::RollbackTrans()
{
    m_bInTransaction = false;
    // Rolling back what SQLite has already rolled back only fails with "cannot
    // rollback - no transaction is active", which would reach the log as
    // though something more had gone wrong.
    if (SqliteEndedTransaction(m_db))
        return;
    if (!m_db.rollback())
        throw CDbException(m_db.lastError().text());
}
