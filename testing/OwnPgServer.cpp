/*
 * Drives scripts/pg-test-server.sh through bash for a private PostgreSQL cluster in a temporary
 * folder; the constructor starts it and the destructor stops it. Every Script call overwrites
 * m_strProblem, with empty on success or the subcommand and its stderr on failure. Each public
 * method therefore reads that field right after its own call. Start takes the port from the
 * script's output and passes it back on later starts, so a restart keeps the same port.
 */
#include "OwnPgServer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

OwnPgServer::OwnPgServer()
{
    if (!m_folder.isValid())
        m_strProblem = QStringLiteral("no temporary folder");
    else
        Start();
}

OwnPgServer::~OwnPgServer()
{
    // Stops whether or not the start succeeded; the outcome is ignored here.
    Script({QStringLiteral("stop"), m_folder.path()});
}

bool OwnPgServer::Start()
{
    QStringList arguments = {QStringLiteral("start"), m_folder.path()};
    // On a second start the port found first is passed on, so clients keep their address.
    if (!m_strPort.isEmpty())
        arguments << m_strPort;
    const QString line = Script(arguments);
    static const QRegularExpression port(QStringLiteral("TEMBRA_TEST_PG_PORT=(\\d+)"));
    const QRegularExpressionMatch match = port.match(line);
    // Checked before the match so a failed script reports its stderr rather than a missing port.
    if (!m_strProblem.isEmpty())
        return false;
    if (!match.hasMatch()) {
        m_strProblem = QStringLiteral("pg-test-server.sh start printed no port: ") + line;
        return false;
    }
    m_strPort = match.captured(1);
    return true;
}

bool OwnPgServer::Stop()
{
    Script({QStringLiteral("stop"), m_folder.path()});
    return m_strProblem.isEmpty();
}

bool OwnPgServer::RequirePasswordsOf(const QString& group)
{
    // The first line that fits a sign-in decides it.
    QFile rules(m_folder.path() + QStringLiteral("/data/pg_hba.conf"));
    if (!rules.open(QIODevice::ReadOnly)) {
        m_strProblem = QStringLiteral("cannot read ") + rules.fileName();
        return false;
    }
    const QByteArray before = rules.readAll();
    rules.close();
    if (!rules.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || rules.write("host all +" + group.toUtf8() + " 127.0.0.1/32 scram-sha-256\n" + before) < 0) {
        m_strProblem = QStringLiteral("cannot write ") + rules.fileName();
        return false;
    }
    rules.close();
    // The server only acts on the edited rules after the script's reload.
    Script({QStringLiteral("reload"), m_folder.path()});
    return m_strProblem.isEmpty();
}

QString OwnPgServer::Script(const QStringList& arguments)
{
    QProcess script;
    script.start(QStringLiteral("bash"), QStringList{QStringLiteral(TEMBRA_TEST_SCRIPTS_DIR "/pg-test-server.sh")}
                                             + arguments);
    // Waits up to 90 seconds; a timeout, crash or non-zero exit all count as failure.
    const bool done = script.waitForFinished(90000) && script.exitStatus() == QProcess::NormalExit
        && script.exitCode() == 0;
    m_strProblem = done ? QString()
                        : QStringLiteral("pg-test-server.sh %1: %2")
                              .arg(arguments.first(), QString::fromLocal8Bit(script.readAllStandardError()));
    return QString::fromLocal8Bit(script.readAllStandardOutput());
}
