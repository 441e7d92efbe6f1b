// The sweep's program: the benchmarks of every entry, then the summary of
// their growth. A Qt application, for the entries that make widgets.
#include "PairedRounds.h"
#include "Sweep.h"

#include "state/MessageSink.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// The console's report, with each run's figures kept for the summary.
class CRecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate;
            if (run.error_occurred || (median && run.aggregate_name != "median"))
                continue;
            const auto counter = [&run](const char* name) {
                const auto found = run.counters.find(name);
                return found == run.counters.end() ? 0.0 : double(found->second);
            };
            RecordSweepFigures(run.run_name.function_name,
                               {counter(PairedOursCounter), counter(PairedReferenceCounter), counter(PairedRatioCounter)},
                               median);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    RegisterSweepBenchmarks();
    CRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSweepSummary();
    FreeSweepInputs();
    return 0;
}
