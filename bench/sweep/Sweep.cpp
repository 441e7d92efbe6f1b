#include "Sweep.h"

#include <QStringList>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

std::vector<SweepEntry>& Entries()
{
    static std::vector<SweepEntry> entries;
    return entries;
}

// The input of one size, made on its first run, with what the check of the
// two runs found.
struct Prepared
{
    SweepRuns runs;
    std::string error;
};

std::map<std::pair<size_t, qint64>, Prepared>& Kept()
{
    static std::map<std::pair<size_t, qint64>, Prepared> kept;
    return kept;
}

// The CPU times reported for each benchmark name: every repetition, or the
// median the library computed when only aggregates are shown.
struct Times
{
    std::vector<double> samples;
    std::optional<double> median;
};

std::map<std::string, Times>& Recorded()
{
    static std::map<std::string, Times> recorded;
    return recorded;
}

Prepared& PreparedFor(size_t entry, qint64 size)
{
    const auto key = std::make_pair(entry, size);
    auto found = Kept().find(key);
    if (found != Kept().end())
        return found->second;
    Prepared prepared{Entries()[entry].prepare(size), {}};
    const qsizetype ours = prepared.runs.ours();
    if (ours < 0)
        prepared.error = "the function refused its input";
    const qsizetype reference = prepared.runs.reference();
    if (reference != ours)
        prepared.error = "the reference made " + std::to_string(reference) + " where the function made "
            + std::to_string(ours);
    return Kept().emplace(key, std::move(prepared)).first->second;
}

std::string BenchmarkName(const SweepEntry& entry, const char* side, qint64 size)
{
    return QStringLiteral("%1/%2/%3/%4").arg(entry.function, entry.key, QLatin1String(side)).arg(size).toStdString();
}

void Run(benchmark::State& state, size_t entry, qint64 size, bool reference)
{
    const Prepared& prepared = PreparedFor(entry, size);
    if (!prepared.error.empty()) {
        state.SkipWithError(prepared.error.c_str());
        return;
    }
    const std::function<qsizetype()>& run = reference ? prepared.runs.reference : prepared.runs.ours;
    // One run first, untimed: the blocks it frees stay with the process, so
    // that a single timed iteration of a large size is not charged the
    // page faults of memory other entries left elsewhere.
    benchmark::DoNotOptimize(run());
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
}

std::optional<double> MedianOf(const std::string& name)
{
    const auto found = Recorded().find(name);
    if (found == Recorded().end())
        return std::nullopt;
    if (found->second.median)
        return found->second.median;
    std::vector<double> samples = found->second.samples;
    if (samples.empty())
        return std::nullopt;
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

QString SizeText(qint64 size)
{
    if (size >= 1000000 && size % 1000000 == 0)
        return QStringLiteral("%1M").arg(size / 1000000);
    if (size >= 1000 && size % 1000 == 0)
        return QStringLiteral("%1k").arg(size / 1000);
    return QString::number(size);
}

QString TimeText(std::optional<double> seconds)
{
    if (!seconds)
        return QStringLiteral("-");
    static const std::pair<double, const char*> units[] = {{1, "s"}, {1e-3, "ms"}, {1e-6, "µs"}, {0, "ns"}};
    for (const auto& [scale, unit] : units) {
        if (*seconds >= scale) {
            const double value = *seconds / (scale > 0 ? scale : 1e-9);
            return QString::number(value, 'g', 3) + u' ' + QString::fromUtf8(unit);
        }
    }
    return {};
}

// Three significant digits, and whole numbers from 1,000 on.
QString NumberText(double value)
{
    return value >= 1000 ? QString::number(std::llround(value)) : QString::number(value, 'g', 3);
}

QString RatioText(std::optional<double> over, std::optional<double> under)
{
    if (!over || !under || *under <= 0)
        return QStringLiteral("-");
    return NumberText(*over / *under);
}

// What the row says of ours: growth far above the input's tenfold steps
// (a time that grows as the size to the power 1.3 or more), or a time
// above 1.5 times the reference's at any size.
QString Verdict(const std::array<std::optional<double>, 3>& ours, const std::array<std::optional<double>, 3>& plain)
{
    QStringList verdict;
    if (ours[0] && ours[2] && *ours[0] > 0) {
        const double power = std::log10(*ours[2] / *ours[0]) / 2;
        if (power >= 1.3)
            verdict << QStringLiteral("grows as size^%1").arg(power, 0, 'f', 1);
    }
    double worst = 0;
    for (size_t s = 0; s < 3; ++s) {
        if (ours[s] && plain[s] && *plain[s] > 0)
            worst = std::max(worst, *ours[s] / *plain[s]);
    }
    if (worst > 1.5)
        verdict << QStringLiteral("up to %1x the reference").arg(NumberText(worst));
    return verdict.join(QStringLiteral("; "));
}

} // namespace

bool AddSweep(SweepEntry entry)
{
    Entries().push_back(std::move(entry));
    return true;
}

void RegisterSweepBenchmarks()
{
    for (size_t e = 0; e < Entries().size(); ++e) {
        const SweepEntry& entry = Entries()[e];
        for (const qint64 size : entry.sizes) {
            benchmark::RegisterBenchmark(BenchmarkName(entry, "ours", size).c_str(),
                                         [e, size](benchmark::State& state) { Run(state, e, size, false); });
            benchmark::RegisterBenchmark(BenchmarkName(entry, "reference", size).c_str(),
                                         [e, size](benchmark::State& state) { Run(state, e, size, true); });
        }
    }
}

void RecordSweepTime(const std::string& benchmarkName, double cpuSeconds, bool median)
{
    Times& times = Recorded()[benchmarkName];
    if (median)
        times.median = cpuSeconds;
    else
        times.samples.push_back(cpuSeconds);
}

void PrintSweepSummary()
{
    QTextStream out(stdout);
    out << "\nGrowth: the time at the largest size over the time at the smallest (100 for a path that grows\n"
           "in step with its input, 10,000 for one that grows as its square). CPU time, medians. Beyond the\n"
           "goal: a time that grows as the size to the power 1.3 or more, or above 1.5 times the reference's.\n\n"
           "| function | dimension | sizes | ours | reference | ours / reference | growth: ours (reference) |"
           " beyond the goal |\n"
           "|---|---|---|---|---|---|---|---|\n";
    QStringList notes;
    for (const SweepEntry& entry : Entries()) {
        std::array<std::optional<double>, 3> ours;
        std::array<std::optional<double>, 3> plain;
        for (size_t s = 0; s < 3; ++s) {
            ours[s] = MedianOf(BenchmarkName(entry, "ours", entry.sizes[s]));
            plain[s] = MedianOf(BenchmarkName(entry, "reference", entry.sizes[s]));
        }
        if (!ours[0] && !ours[1] && !ours[2])
            continue;
        const auto three = [](const std::array<QString, 3>& texts) {
            return texts[0] + QStringLiteral(" / ") + texts[1] + QStringLiteral(" / ") + texts[2];
        };
        out << "| `" << entry.function << "` | " << entry.dimension << " | "
            << three({SizeText(entry.sizes[0]), SizeText(entry.sizes[1]), SizeText(entry.sizes[2])}) << ' '
            << entry.unit << " | " << three({TimeText(ours[0]), TimeText(ours[1]), TimeText(ours[2])}) << " | "
            << three({TimeText(plain[0]), TimeText(plain[1]), TimeText(plain[2])}) << " | "
            << three({RatioText(ours[0], plain[0]), RatioText(ours[1], plain[1]), RatioText(ours[2], plain[2])})
            << " | " << RatioText(ours[2], ours[0]) << " (" << RatioText(plain[2], plain[0]) << ") | "
            << Verdict(ours, plain) << " |\n";
        const QString note = QStringLiteral("- `%1`: %2").arg(entry.function, entry.reference);
        if (!notes.contains(note))
            notes << note;
    }
    out << "\nThe references:\n" << notes.join(u'\n') << '\n';
}

void FreeSweepInputs()
{
    Kept().clear();
}
