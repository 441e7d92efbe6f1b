/*
 * Runs a command through the shell with -c in its own process group, with merged output and closed
 * input. Output gathers everything written so far and decodes it. Stop kills the whole group and
 * waits for it, and the destructor calls Stop, so no child outlives the object.
 */
#include "shell/CommandProcess.h"

#include "text/Cp936.h"
#include "shell/ShellPrograms.h"

#include <QStringDecoder>

#include <csignal>
#include <unistd.h>

CCommandProcess::CCommandProcess(QObject* parent)
    : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // setpgid(0, 0) in the child makes it leader of a group whose id is its pid, so Stop's kill of
    // the negated pid reaches every descendant.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(&m_process, &QProcess::finished, this, &CCommandProcess::Ended);
}

CCommandProcess::~CCommandProcess()
{
    Stop();
}

bool CCommandProcess::Start(const QString& command, const QList<QPair<QString, QString>>& variables)
{
    m_output.clear();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    m_process.setProcessEnvironment(environment);
    m_process.start(ShellPrograms::CommandShell, {QStringLiteral("-c"), command});
    if (!m_process.waitForStarted(-1))
        return false;
    // A command that reads its input gets the end of it at once.
    m_process.closeWriteChannel();
    return true;
}

bool CCommandProcess::IsRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool CCommandProcess::WaitForEnd(int timeoutMs)
{
    // A command that has already ended returns true at once.
    return !IsRunning() || m_process.waitForFinished(timeoutMs);
}

void CCommandProcess::Stop()
{
    if (!IsRunning())
        return;
    ::kill(-static_cast<pid_t>(m_process.processId()), SIGKILL);
    m_process.waitForFinished(-1);
}

QString CCommandProcess::Output()
{
    // readAll drains the channel, so bytes are kept in m_output. The whole buffer is decoded each
    // call, so a character split across reads still decodes.
    m_output += m_process.readAll();
    // Programs here write UTF-8; output that is not UTF-8 comes from
    // programs that write the code page of the Windows original.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(m_output);
    // Any invalid UTF-8 byte makes the whole output decode as CP936.
    return utf8.hasError() ? FromCp936(m_output) : text;
}

int CCommandProcess::ExitCode() const
{
    // A command killed by Stop ends with a crash status, so it gives -1.
    return !IsRunning() && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}
