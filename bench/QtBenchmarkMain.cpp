/*
 * Runs every registered benchmark under a QApplication, then runs the work queued through
 * AtBenchmarkEnd.
 */
#include "QtBenchmarkMain.h"

#include "state/MessageSink.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<std::function<void()>>& EndWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}

} // namespace

void AtBenchmarkEnd(std::function<void()> work)
{
    EndWork().push_back(std::move(work));
}

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Queued work runs last-registered first. Each item is popped before it runs, so it can queue
    // more work safely.
    while (!EndWork().empty()) {
        const std::function<void()> work = std::move(EndWork().back());
        EndWork().pop_back();
        work();
    }
    return 0;
}
