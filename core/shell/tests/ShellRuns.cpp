#include "ShellRuns.h"

#include "TempFolder.h"
#include "shell/ShellPrograms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <memory>

namespace {

// One shell runs a batch: each command with its value in the environment,
// and after it a NUL, "ran" when the marker appeared, a NUL. A process
// costs most of a run's time, so nothing else is started.
QString BatchScript()
{
    return QStringLiteral(R"(shell=$1; shift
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

} // namespace

QList<ShellRunResult> RunInDash(const QList<ShellRun>& runs)
{
    constexpr qint64 BatchLimitMs = 10 * 60 * 1000;
    TempFolder folder;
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
            const QString work = folder.path() + QStringLiteral("w%1").arg(next);
            QDir().mkpath(work);
            QFile(work + QStringLiteral("/file1")).open(QIODevice::WriteOnly);
            batch.process = std::make_unique<QProcess>();
            batch.process->setWorkingDirectory(work);
            batch.process->start(ShellPrograms::CommandShell,
                                 QStringList{QStringLiteral("-c"), BatchScript(), QStringLiteral("sh"),
                                             ShellPrograms::CommandShell}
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
