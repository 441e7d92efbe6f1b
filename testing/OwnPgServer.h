#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A PostgreSQL server of a test's own, for what the shared test server may
// not do: stop, start again, ask for passwords. A cluster in a temporary
// folder, run through scripts/pg-test-server.sh on a free loopback port
// (kept when it starts again), its superuser "postgres" signing in without
// a password; stopped with the object. When it cannot run, Problem() says
// why.
class OwnPgServer
{
public:
    OwnPgServer();
    ~OwnPgServer();
    OwnPgServer(const OwnPgServer&) = delete;
    OwnPgServer& operator=(const OwnPgServer&) = delete;

    QString Problem() const { return m_strProblem; }
    QString Host() const { return QStringLiteral("127.0.0.1"); }
    QString Port() const { return m_strPort; }
    QString User() const { return QStringLiteral("postgres"); }

    // Starts the server (again, on its port).
    bool Start();
    // Stops it the fast way: open sessions are ended, their transactions
    // rolled back, as a restart of the server does.
    bool Stop();
    // From now on the members of the role group sign in over TCP with their
    // passwords (SCRAM), everyone else as before.
    bool RequirePasswordsOf(const QString& group);

private:
    // What the script printed; a failure leaves its reason in Problem().
    QString Script(const QStringList& arguments);

    QTemporaryDir m_folder;
    QString m_strPort;
    QString m_strProblem;
};
