/*
 * Wraps one Qt connection under a name unique in the process, made and used on one thread, and
 * tells the pool whether it may be handed on. Open records the identity of a kDbAccess file on
 * disk so that Answers can later tell that the path still names it. Answers and Reset choose by
 * kind: kDbAccess connections are checked as SQLite files, PostgreSQL ones by running statements,
 * and every other kind is refused, so it is never reused. SqliteAutocommits and ServerLost read
 * the driver's native handle. The destructor closes the connection and then removes it from Qt's
 * registry.
 */
#include "db/DbLink.h"

#include "db/DbServerAttempts.h"
#include "db/DbTexts.h"

#include <QAtomicInteger>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace
{
QString NewConnectionName()
{
    // Atomic, so links made on different threads never share a name; the first name ends in 1.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("tembra_db_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

bool StatFile(const QString& path, struct stat& info)
{
    // The path goes through QFile::encodeName so stat gets the bytes the file system uses; true
    // only when the file exists and can be examined.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}
} // namespace

CDbLink::CDbLink(const DbDriverSettings& settings)
    : m_strName(NewConnectionName()), m_settings(settings),
      m_db(QSqlDatabase::addDatabase(settings.driverName, m_strName)), m_strKey(KeyOf(settings)),
      m_pThread(QThread::currentThread())
{
}

CDbLink::~CDbLink()
{
    if (m_db.isOpen())
        m_db.close();
    // The handle must be gone before the connection is removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_strName);
}

QString CDbLink::KeyOf(const DbDriverSettings& settings)
{
    // For example, driver QODBC and database text db1 give "QODBC\ndb1"; links of equal driver and
    // text share a key.
    return settings.driverName + u'\n' + settings.databaseName;
}

bool CDbLink::Open(const QStringList& addresses)
{
    if (!OpenWithinBound(m_db, m_settings, addresses))
        return false;
    struct stat info{};
    // The identity is recorded only for kDbAccess, and only when stat succeeds; otherwise device
    // and inode stay 0.
    if (Kind() == kDbAccess && StatFile(m_settings.databaseName, info)) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
    return true;
}

bool CDbLink::Runs(const QString& sql)
{
    // Forward-only, and any rows are dropped: only whether the statement ran counts.
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    return query.exec(sql);
}

bool CDbLink::SqliteFileIsTheOneOpened() const
{
    struct stat info{};
    // A file put in place of the opened one has a different device or inode; a deleted or moved
    // one fails stat.
    return StatFile(m_settings.databaseName, info) && info.st_dev == m_device && info.st_ino == m_inode;
}

bool CDbLink::Answers()
{
    if (!m_db.isOpen())
        return false;
    switch (Kind()) {
    case kDbAccess:
        return SqliteFileIsTheOneOpened();
    case kDbPostgreSql:
        // Both must hold: the session check has to run, and the ODBC driver must not report the
        // connection dead.
        return Runs(DbText::kSessionCheck) && !ServerLost();
    default:
        return false;
    }
}

bool CDbLink::Reset()
{
    if (!m_db.isOpen())
        return false;
    switch (Kind()) {
    case kDbAccess: {
        // With a transaction open, SQLite is not autocommitting, and the link is not kept.
        if (!SqliteAutocommits())
            return false;
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        // Fresh only when the query returns a row whose first value is 0.
        return query.exec(DbText::kSqliteSessionExtras) && query.next() && query.value(0).toInt() == 0;
    }
    case kDbPostgreSql:
        // Refused inside a transaction block, and on a connection the server
        // ended.
        return Runs(DbText::kPostgreSqlSessionReset);
    default:
        return false;
    }
}

bool CDbLink::SqliteAutocommits() const
{
    const QVariant handle = m_db.driver() ? m_db.driver()->handle() : QVariant();
    // The type name is checked before the cast so that only a real sqlite3 handle is read; a null
    // handle counts as not autocommitting.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    return connection && sqlite3_get_autocommit(connection) != 0;
}

bool CDbLink::ServerLost() const
{
    // Only a QODBC handle is read as an ODBC connection; any other driver reports the server as
    // not lost.
    const QVariant handle = m_db.driver() && m_db.driverName() == u"QODBC" ? m_db.driver()->handle() : QVariant();
    if (!handle.isValid())
        return false;
    const SQLHANDLE connection = *static_cast<const SQLHANDLE*>(handle.constData());
    SQLUINTEGER dead = SQL_CD_FALSE;
    // A failing attribute call reads as not lost; lost only when the call succeeds and reports
    // SQL_CD_TRUE.
    return connection && SQL_SUCCEEDED(SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
        && dead == SQL_CD_TRUE;
}

QString CDbLink::Close()
{
    if (!m_db.isOpen())
        return QString();
    // The error from before the close is kept so that an earlier, unrelated error is not returned
    // as a closing failure.
    const QString before = m_db.lastError().text();
    m_db.close();
    const QSqlError after = m_db.lastError();
    return after.isValid() && after.text() != before ? after.text() : QString();
}
