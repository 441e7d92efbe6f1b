#include "ShellRuns.h"

#include "TempFolder.h"
#include "shell/ShellPrograms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <memory>

namespace {

// One shell runs a batch: each command with its value in the environment,
// and after it a NUL, "ran" when the marker appeared, a NUL. A process
// costs most of a run's time, so nothing else is started.
QString BatchScript()
{
    return QStringLiteral(R"(shell=$1; cd "$2" || exit; shift 2
while [ $# -gt 0 ]; do
  %1=$1 "$shell" -c "$2" </dev/null 2>&1
  shift 2
  printf '\000'
  if [ -e %2 ]; then rm -f %2; printf ran; fi
  printf '\000'
done
)")
        .arg(RunVariable, RanMarker);
}

// The same inside the sandbox, where no program removes a file: the marker
// program makes the file tembra_marker names, one for each command.
QString SandboxBatchScript()
{
    return QStringLiteral(R"(shell=$1; cd "$2" || exit; shift 2; i=0
while [ $# -gt 0 ]; do
  i=$((i+1))
  %1=$1 tembra_marker=$PWD/ran.$i "$shell" -c "$2" </dev/null 2>&1
  shift 2
  printf '\000'
  if [ -e ran.$i ]; then printf ran; fi
  printf '\000'
done
)")
        .arg(RunVariable);
}

struct Batch
{
    qsizetype first = 0;
    qsizetype count = 0;
    QStringList arguments;
    std::unique_ptr<QProcess> process;
    QElapsedTimer started;
};

// Batches small enough for one command line of the system.
std::vector<Batch> Batches(const QList<ShellRun>& runs)
{
    constexpr qsizetype MaxBytes = 256 * 1024;
    constexpr qsizetype MaxRuns = 200;
    std::vector<Batch> batches;
    qsizetype bytes = 0;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        if (batches.empty() || bytes > MaxBytes || batches.back().count >= MaxRuns) {
            batches.push_back(Batch{r, 0, {}, nullptr, {}});
            bytes = 0;
        }
        Batch& batch = batches.back();
        batch.arguments << runs[r].value << runs[r].command;
        ++batch.count;
        bytes += runs[r].value.toUtf8().size() + runs[r].command.toUtf8().size() + 2;
    }
    return batches;
}

// Runs the batches, a few shells side by side: enter is the program and
// arguments that start the shell that runs a batch (its script, the shell
// for each command and the work folder follow); root the folder the work
// folders are made in, and inside the shell's root where that is another;
// shared: the work folders are open to every user.
QList<ShellRunResult> RunBatches(const QList<ShellRun>& runs, const QStringList& enter, const QString& script,
                                 const QString& root, const QString& inside, bool shared = false)
{
    constexpr qint64 BatchLimitMs = 10 * 60 * 1000;
    std::vector<Batch> batches = Batches(runs);
    QList<ShellRunResult> results(runs.size());
    const int shells = qBound(1, QThread::idealThreadCount(), 4);
    size_t next = 0;
    QList<Batch*> running;
    const auto collect = [&](Batch& batch) {
        const QList<QByteArray> parts = batch.process->readAllStandardOutput().split('\0');
        for (qsizetype i = 0; i < batch.count; ++i) {
            ShellRunResult& result = results[batch.first + i];
            if (2 * i + 1 >= parts.size()) {
                result.output = "(the batch ended before this command)";
                continue;
            }
            result.output = parts[2 * i];
            result.ran = parts[2 * i + 1] == "ran";
        }
        batch.process.reset();
    };
    while (next < batches.size() || !running.isEmpty()) {
        while (next < batches.size() && running.size() < shells) {
            Batch& batch = batches[next];
            const QString work = QStringLiteral("w%1").arg(next);
            QDir().mkpath(root + work);
            QFile(root + work + QStringLiteral("/file1")).open(QIODevice::WriteOnly);
            if (shared)
                QFile::setPermissions(root + work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
            batch.process = std::make_unique<QProcess>();
            batch.process->setWorkingDirectory(root + work);
            batch.process->start(enter.first(),
                                 enter.mid(1)
                                     + QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"),
                                                   ShellPrograms::CommandShell, inside + work}
                                     + batch.arguments);
            batch.process->closeWriteChannel();
            batch.started.start();
            running.append(&batch);
            ++next;
        }
        for (qsizetype i = 0; i < running.size(); ++i) {
            Batch& batch = *running[i];
            if (batch.process->waitForFinished(20) || batch.started.elapsed() > BatchLimitMs) {
                // A command that never ends stops its batch; the rest of
                // it shows as not run.
                batch.process->kill();
                batch.process->waitForFinished(-1);
                collect(batch);
                running.removeAt(i);
                break;
            }
        }
    }
    return results;
}

} // namespace

QList<ShellRunResult> RunInDash(const QList<ShellRun>& runs)
{
    TempFolder folder;
    return RunBatches(runs, {ShellPrograms::CommandShell}, BatchScript(), folder.path(), folder.path());
}

QList<ShellRunResult> RunInDashUnprivileged(const QList<ShellRun>& runs)
{
    TempFolder folder;
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                             | QFile::ExeOther);
    QStringList enter;
    if (geteuid() == 0)
        enter << QStringLiteral("setpriv") << QStringLiteral("--reuid=nobody") << QStringLiteral("--regid=nogroup")
              << QStringLiteral("--clear-groups");
    enter << QStringLiteral("/usr/bin/env") << QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin")
          << QStringLiteral("HOME=/nonexistent") << ShellPrograms::CommandShell;
    return RunBatches(runs, enter, BatchScript(), folder.path(), folder.path(), true);
}

struct CShellSandbox::Folder
{
    TempFolder folder;
};

namespace {

// A program of the machine and the libraries it loads, copied to the same
// places under root.
bool CopyWithLibraries(const QString& program, const QString& root)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    if (!ldd.waitForFinished(10000))
        return false;
    QStringList files{program};
    static const QRegularExpression library(QStringLiteral("(/\\S+) \\(0x"));
    for (const QString& line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch match = library.match(line);
        if (match.hasMatch())
            files << match.captured(1);
    }
    for (const QString& file : files) {
        const QString target = root + file;
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::exists(target) && !QFile::copy(QFileInfo(file).canonicalFilePath(), target))
            return false;
    }
    return true;
}

void WriteProgram(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                    | QFile::ExeOther);
}

} // namespace

CShellSandbox::CShellSandbox(const QStringList& commandNames)
    : m_folder(std::make_unique<Folder>())
{
    const QString root = m_folder->folder.path() + QStringLiteral("root");
    if (!CopyWithLibraries(ShellPrograms::CommandShell, root))
        return;
    QFile::copy(root + ShellPrograms::CommandShell, root + QStringLiteral("/bin/sh"));
    QFile::setPermissions(root + QStringLiteral("/bin/sh"), QFile::ReadOwner | QFile::ExeOwner | QFile::ExeOther);
    QDir().mkpath(root + QStringLiteral("/probe"));
    QDir().mkpath(root + QStringLiteral("/work"));
    // /dev/null, for the commands' input and the lines' own redirections: the
    // device where it can be made, else an empty file.
    QDir().mkpath(root + QStringLiteral("/dev"));
    const QByteArray null = QFile::encodeName(root + QStringLiteral("/dev/null"));
    if (::mknod(null.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        QFile(QString::fromLocal8Bit(null)).open(QIODevice::WriteOnly);
    WriteProgram(root + QStringLiteral("/probe/.probe"), "#!/bin/sh\nprintf '[%s]' \"${0##*/}\" \"$@\"\n");
    WriteProgram(root + QStringLiteral("/probe/") + RanMarker, "#!/bin/sh\n: > \"$tembra_marker\"\n");
    for (const QString& name : commandNames) {
        if (name != RanMarker && !name.startsWith(u'.'))
            QFile::link(QStringLiteral(".probe"), root + QStringLiteral("/probe/") + name);
    }
    // Root enters the folder itself; anyone else through a user namespace.
    m_enter = geteuid() == 0 ? QStringList{QStringLiteral("chroot"), root}
                             : QStringList{QStringLiteral("unshare"), QStringLiteral("--user"),
                                           QStringLiteral("--map-root-user"), QStringLiteral("chroot"), root};
    m_enter += {QStringLiteral("/usr/bin/env"), QStringLiteral("-i"), QStringLiteral("PATH=/probe"),
                QStringLiteral("HOME=/work"), ShellPrograms::CommandShell};
    // env itself is needed inside to start with a clean environment.
    if (!CopyWithLibraries(QStringLiteral("/usr/bin/env"), root))
        return;
    QProcess check;
    check.start(m_enter.first(), m_enter.mid(1) + QStringList{QStringLiteral("-c"), QStringLiteral("printf ok")});
    m_ready = check.waitForFinished(10000) && check.readAllStandardOutput() == "ok";
}

CShellSandbox::~CShellSandbox() = default;

QList<ShellRunResult> CShellSandbox::Run(const QList<ShellRun>& runs) const
{
    // Each run in folders of its own, where no marker of another is.
    const QString work = QStringLiteral("work/%1/").arg(m_runs++);
    return RunBatches(runs, m_enter, SandboxBatchScript(), m_folder->folder.path() + QStringLiteral("root/") + work,
                      u'/' + work);
}
