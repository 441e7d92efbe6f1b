#pragma once

#include "db/DbConnectText.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class QThread;

// One open connection to a database: a Qt connection under a name of its
// own, opened for one driver text on the thread that makes it and used on
// that thread only. A CDbConnection holds it while its owner works; the
// thread's pool (CDbConnectionPool) keeps it between owners. Closed and
// removed with the object.
class CDbLink
{
public:
    explicit CDbLink(const DbDriverSettings& settings);
    ~CDbLink();
    CDbLink(const CDbLink&) = delete;
    CDbLink& operator=(const CDbLink&) = delete;

    // What a connection is kept by in the pool: the driver and the text it
    // is given, so that only owners of the same text share one.
    static QString KeyOf(const DbDriverSettings& settings);

    // Opens the connection (each address of the server in turn, within the
    // bound of DbServerAttempts); false with the driver's reason in
    // Database().lastError().
    bool Open(const QStringList& addresses);
    QSqlDatabase& Database() { return m_db; }
    const QString& Key() const { return m_strKey; }
    int Kind() const { return m_settings.kind; }
    QThread* Thread() const { return m_pThread; }

    // Whether a new owner may work on it: a server's connection answers a
    // statement, an SQLite file's path still names the file that was opened
    // (not one put in its place, nor none).
    bool Answers();
    // Makes the session what a new connection's is, for the next owner;
    // false when it cannot be: a transaction is open, the server is gone, or
    // the kind has no reset here (SQL Server: FreeTDS offers none that could
    // be shown to work). On SQLite nothing needs resetting, but a session
    // holding temporary tables or attached files is not a fresh one.
    bool Reset();

    // An SQLite connection without a transaction open: none was begun, or
    // SQLite rolled it back itself after a full disk, an I/O error or a
    // lock it could not get.
    bool SqliteAutocommits() const;
    // The ODBC driver knows it lost the server; psqlODBC then answers a
    // commit with success, having nothing left to commit.
    bool ServerLost() const;

    // Closes the connection; the driver's words when closing failed.
    QString Close();

private:
    bool SqliteFileIsTheOneOpened() const;
    bool Runs(const QString& sql);

    QString m_strName;
    DbDriverSettings m_settings;
    QSqlDatabase m_db;
    QString m_strKey;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    QThread* m_pThread;
};
