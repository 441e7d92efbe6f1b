/*
 * Collects the entries that other files add during static initialisation and registers a Google
 * Benchmark run for every entry at each of its three sizes. Each run's input is prepared on first
 * use and kept in a map keyed by the entry's index and the size. Before any timing, the function's
 * figure is checked against the reference's, and a refusal or mismatch skips that benchmark with
 * an error. The reporter feeds RecordSweepFigures as runs finish. PrintSweepSummary then looks the
 * figures up by benchmark name, and FreeSweepInputs clears the kept inputs last.
 */
#include "Sweep.h"

#include "PairedRounds.h"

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
    // A function-local static is built on first use, so AddSweep calls from other files' static
    // initialisers find it constructed whatever order those files initialise in.
    static std::vector<SweepEntry> entries;
    return entries;
}

// The input of one size, made on its first run, with what the check of the
// two runs found.
struct Prepared
{
    SweepRuns runs;
    // Empty when the two runs agreed; otherwise the message the benchmark is skipped with.
    std::string error;
};

std::map<std::pair<size_t, qint64>, Prepared>& Kept()
{
    // The key's entry index stays valid, since entries are only ever appended.
    static std::map<std::pair<size_t, qint64>, Prepared> kept;
    return kept;
}

// What each benchmark name reported: every repetition, or the medians the
// library computed when only aggregates are shown.
struct Recorded
{
    std::vector<SweepFigures> repetitions;
    std::optional<SweepFigures> median;
};

std::map<std::string, Recorded>& RecordedRuns()
{
    static std::map<std::string, Recorded> recorded;
    return recorded;
}

// Repetitions of one size reuse the input built by the first call. That call runs each side once
// to check their figures.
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
    // This check runs even after a refusal. If ours gives -1 and the reference gives 5, the
    // mismatch message replaces the refusal message.
    if (reference != ours)
        prepared.error = "the reference made " + std::to_string(reference) + " where the function made "
            + std::to_string(ours);
    // A std::map keeps references to its elements valid across later inserts, so Run can hold this
    // one while other sizes are added.
    return Kept().emplace(key, std::move(prepared)).first->second;
}

std::string BenchmarkName(const SweepEntry& entry, qint64 size)
{
    // For example "FillSqlValues/token_at_end/1000", the same name the reporter records and the
    // summary looks up.
    return QStringLiteral("%1/%2/%3").arg(entry.function, entry.key).arg(size).toStdString();
}

void Run(benchmark::State& state, size_t entry, qint64 size)
{
    const Prepared& prepared = PreparedFor(entry, size);
    if (!prepared.error.empty()) {
        // Runs with an error are dropped by the reporter, so a skipped size shows as "-" in the
        // summary.
        state.SkipWithError(prepared.error.c_str());
        return;
    }
    const SweepRuns& runs = prepared.runs;
    RunPairedRounds(
        state, [&runs] { benchmark::DoNotOptimize(runs.ours()); },
        [&runs] { benchmark::DoNotOptimize(runs.reference()); });
}

// Uses the library's median when one was reported. Otherwise it takes the median of each field
// across the repetitions, and returns nullopt when the name has no record.
std::optional<SweepFigures> MedianFiguresOf(const std::string& name)
{
    const auto found = RecordedRuns().find(name);
    if (found == RecordedRuns().end())
        return std::nullopt;
    if (found->second.median)
        return found->second.median;
    const std::vector<SweepFigures>& repetitions = found->second.repetitions;
    if (repetitions.empty())
        return std::nullopt;
    // The member pointer picks which field of the repetitions to take the median of.
    const auto medianOf = [&repetitions](double SweepFigures::*figure) {
        std::vector<double> values;
        for (const SweepFigures& figures : repetitions)
            values.push_back(figures.*figure);
        return MedianOf(std::move(values));
    };
    return SweepFigures{medianOf(&SweepFigures::ours), medianOf(&SweepFigures::reference),
                        medianOf(&SweepFigures::ratio)};
}

QString SizeText(qint64 size)
{
    // 1000000 gives "1M", 10000 gives "10k", and 1500 stays "1500".
    if (size >= 1000000 && size % 1000000 == 0)
        return QStringLiteral("%1M").arg(size / 1000000);
    if (size >= 1000 && size % 1000 == 0)
        return QStringLiteral("%1k").arg(size / 1000);
    return QString::number(size);
}

QString TimeText(double seconds)
{
    // The first unit whose scale the time reaches is used: 0.0025 gives "2.5 ms", and 4e-8 falls
    // through to "ns" with a divisor of 1e-9, giving "40 ns". A negative time matches no unit and
    // gives an empty text.
    static const std::pair<double, const char*> units[] = {{1, "s"}, {1e-3, "ms"}, {1e-6, "µs"}, {0, "ns"}};
    for (const auto& [scale, unit] : units) {
        if (seconds >= scale) {
            const double value = seconds / (scale > 0 ? scale : 1e-9);
            return QString::number(value, 'g', 3) + u' ' + QString::fromUtf8(unit);
        }
    }
    return {};
}

// Three significant digits, and whole numbers from 1,000 on.
QString NumberText(double value)
{
    // 12345.6 gives "12346", and 0.12345 gives "0.123".
    return value >= 1000 ? QString::number(std::llround(value)) : QString::number(value, 'g', 3);
}

// What the row says of ours: growth far above the input's tenfold steps
// (a time that grows as the size to the power 1.3 or more), or a ratio to
// the reference above 1.5 at any size.
QString Verdict(const std::array<std::optional<SweepFigures>, 3>& figures)
{
    QStringList verdict;
    if (figures[0] && figures[2] && figures[0]->ours > 0) {
        // With sizes ten times apart, the largest is 100 times the smallest, so log10 of the time
        // ratio over 2 is the power. A time ratio of 100 gives 1, and one of 10,000 gives 2.
        const double power = std::log10(figures[2]->ours / figures[0]->ours) / 2;
        if (power >= 1.3)
            verdict << QStringLiteral("grows as size^%1").arg(power, 0, 'f', 1);
    }
    double worst = 0;
    // Sizes with no figures are passed over, so the worst ratio comes only from sizes that ran.
    for (const std::optional<SweepFigures>& size : figures) {
        if (size)
            worst = std::max(worst, size->ratio);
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
    // The closure captures the index and the size by value, which relies on Entries not changing
    // after registration.
    for (size_t e = 0; e < Entries().size(); ++e) {
        const SweepEntry& entry = Entries()[e];
        for (const qint64 size : entry.sizes)
            benchmark::RegisterBenchmark(BenchmarkName(entry, size).c_str(),
                                         [e, size](benchmark::State& state) { Run(state, e, size); });
    }
}

void RecordSweepFigures(const std::string& benchmarkName, const SweepFigures& figures, bool median)
{
    // operator[] creates the record the first time a name is reported.
    Recorded& recorded = RecordedRuns()[benchmarkName];
    if (median)
        recorded.median = figures;
    else
        recorded.repetitions.push_back(figures);
}

void PrintSweepSummary()
{
    QTextStream out(stdout);
    out << "\nGrowth: the time at the largest size over the time at the smallest (100 for a path that grows\n"
           "in step with its input, 10,000 for one that grows as its square). CPU time of one call, medians.\n"
           "Ours / reference: the median of the ratios of rounds that time a batch of each back to back.\n"
           "Beyond the goal: a time that grows as the size to the power 1.3 or more, or a ratio above 1.5.\n\n"
           "| function | dimension | sizes | ours | reference | ours / reference | growth: ours (reference) |"
           " beyond the goal |\n"
           "|---|---|---|---|---|---|---|---|\n";
    QStringList notes;
    for (const SweepEntry& entry : Entries()) {
        std::array<std::optional<SweepFigures>, 3> figures;
        // Every entry has exactly three sizes, so all three are looked up.
        for (size_t s = 0; s < 3; ++s)
            figures[s] = MedianFiguresOf(BenchmarkName(entry, entry.sizes[s]));
        // Entries with no recorded sizes, such as ones that were filtered out or all skipped, get
        // no row.
        if (!figures[0] && !figures[1] && !figures[2])
            continue;
        const auto three = [&figures](const std::function<QString(const SweepFigures&)>& text) {
            QStringList texts;
            for (const std::optional<SweepFigures>& size : figures)
                texts << (size ? text(*size) : QStringLiteral("-"));
            return texts.join(QStringLiteral(" / "));
        };
        const auto growth = [&figures](double SweepFigures::*side) {
            // Gives "-" when the smallest or largest size is missing or its time is not positive,
            // so no division by zero happens.
            if (!figures[0] || !figures[2] || (*figures[0]).*side <= 0)
                return QStringLiteral("-");
            return NumberText((*figures[2]).*side / (*figures[0]).*side);
        };
        out << "| `" << entry.function << "` | " << entry.dimension << " | " << SizeText(entry.sizes[0]) << " / "
            << SizeText(entry.sizes[1]) << " / " << SizeText(entry.sizes[2]) << ' ' << entry.unit << " | "
            << three([](const SweepFigures& size) { return TimeText(size.ours); }) << " | "
            << three([](const SweepFigures& size) { return TimeText(size.reference); }) << " | "
            << three([](const SweepFigures& size) { return NumberText(size.ratio); }) << " | "
            << growth(&SweepFigures::ours) << " (" << growth(&SweepFigures::reference) << ") | "
            << Verdict(figures) << " |\n";
        const QString note = QStringLiteral("- `%1`: %2").arg(entry.function, entry.reference);
        // The fill entries share one reference text, so their note is listed only once.
        if (!notes.contains(note))
            notes << note;
    }
    out << "\nThe references:\n" << notes.join(u'\n') << '\n';
}

void FreeSweepInputs()
{
    // Destroys every kept input and its runs; main calls this after the summary, while the
    // application still exists.
    Kept().clear();
}
