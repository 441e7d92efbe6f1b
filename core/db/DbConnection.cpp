#include "db/DbConnection.h"

#include "state/AppState.h"
#include "db/DbConnectText.h"
#include "db/DbConnectionPool.h"
#include "db/DbFetch.h"
#include "db/DbValueText.h"
#include "db/DbServerAttempts.h"
#include "db/DbTexts.h"
#include "files/ScrambledIniText.h"
#include "sql/SqlStatements.h"
#include "text/TextScramble.h"

#include <QFileInfo>
#include <QSqlError>
#include <QThread>

namespace
{
const QString kIniFile = QStringLiteral("cfg.ini");
const QString kIniSection = QStringLiteral("SERVER");
const QString kIniKey = QStringLiteral("NAME");
constexpr int kScrambleKey = 1;
} // namespace

CDbException::CDbException(const QString& message)
    : std::runtime_error(message.toStdString()), m_strMessage(message)
{
}

CDbConnection::CDbConnection()
    : m_strError(DbText::kNoError)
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
    LetGo();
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
    LetGo();
    if (!QSqlDatabase::isDriverAvailable(settings.driverName))
        return ConnectFailed(DbText::kNoDriver.arg(settings.driverName));
    // Opening a missing SQLite file would create an empty database in its
    // place; a mistyped path must fail as it does for Access.
    if (m_nDbType == kDbAccess
        && (settings.databaseName.isEmpty() || !QFileInfo(settings.databaseName).isFile()))
        return ConnectFailed(DbText::kNoDatabaseFile.arg(settings.databaseName));
    CDbConnectionPool* pool = CDbConnectionPool::OfThisThread();
    std::unique_ptr<CDbLink> link = pool ? pool->Take(CDbLink::KeyOf(settings)) : nullptr;
    if (!link) {
        link = std::make_unique<CDbLink>(settings);
        if (!link->Open(DbServerAddresses(settings.host)))
            return ConnectFailed(link->Database().lastError().text());
    }
    m_link = std::move(link);
    m_db = m_link->Database();
    // A fresh session reads literals as the connection starts it.
    m_bLiteralsMayDiffer = false;
    return true;
}

void CDbConnection::Close()
{
    m_bOpen = false;
    m_strConnect.clear();
    const QString failure = LetGo();
    if (!failure.isEmpty()) {
        m_nResult = -1;
        m_strError = DbText::kClose;
        m_strErrorInfo = failure;
    }
}

QString CDbConnection::LetGo()
{
    if (!m_link)
        return QString();
    m_db = QSqlDatabase();
    std::unique_ptr<CDbLink> link = std::move(m_link);
    // The owner's transaction ends with the connection (rolled back by its
    // server); on another thread than its own it is not this thread's pool's.
    CDbConnectionPool* pool = CDbConnectionPool::OfThisThread();
    if (!m_bInTransaction && pool && link->Thread() == QThread::currentThread()) {
        pool->Put(std::move(link));
        return QString();
    }
    return link->Close();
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
    if (!m_link || m_link->ServerLost())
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
    if (m_link && m_link->SqliteAutocommits())
        return;
    if (!m_db.rollback())
        throw CDbException(m_db.lastError().text());
}
