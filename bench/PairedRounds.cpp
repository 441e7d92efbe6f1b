/*
 * Each benchmark iteration times one batch of each callable back to back, using a batch size that
 * CallsPerHalf fixes once before the loop. TimedCalls reads both clocks around a batch. BatchTime
 * sums the halves over all rounds, and each round adds one ratio per clock when the reference half
 * took measurable time. After the loop SetCounters turns the totals into per-call figures and the
 * ratios into a median, once for processor time and once for wall time.
 */
#include "PairedRounds.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace {

// Reads the given POSIX clock as seconds in a double, whole seconds plus nanoseconds.
double SecondsOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// What a batch of calls took on both clocks.
struct BatchTime
{
    double processor = 0;
    double wall = 0;

    BatchTime& operator+=(const BatchTime& other)
    {
        processor += other.processor;
        wall += other.wall;
        return *this;
    }
};

BatchTime TimedCalls(const std::function<void()>& call, int64_t calls)
{
    // The wall span opens before the processor span and closes after it, so it always encloses it.
    const double wallStart = SecondsOf(CLOCK_MONOTONIC);
    const double processorStart = SecondsOf(CLOCK_THREAD_CPUTIME_ID);
    for (int64_t c = 0; c < calls; ++c)
        call();
    const double processorEnd = SecondsOf(CLOCK_THREAD_CPUTIME_ID);
    return {processorEnd - processorStart, SecondsOf(CLOCK_MONOTONIC) - wallStart};
}

// The calls in each half of a round: enough that the quicker half takes
// 0.2 ms of processor time, far above the clock's own cost, unless a round
// would then take more than 20 ms.
int64_t CallsPerHalf(const std::function<void()>& ours, const std::function<void()>& reference)
{
    constexpr double QuickerHalf = 2e-4;
    constexpr double WholeRound = 2e-2;
    // The count doubles from one. If ours costs 1 µs and the reference 3 µs of processor time, 128
    // calls give only 128 µs on the quicker side and 256 calls give 256 µs, so 256 is returned.
    // These probing batches also run both callables many times before timing starts.
    for (int64_t calls = 1;; calls *= 2) {
        const BatchTime oursTime = TimedCalls(ours, calls);
        const BatchTime referenceTime = TimedCalls(reference, calls);
        if (std::min(oursTime.processor, referenceTime.processor) >= QuickerHalf
            || oursTime.wall + referenceTime.wall >= WholeRound)
            return calls;
    }
}

void SetCounters(benchmark::State& state, double ours, double reference, std::vector<double> ratios,
                 const char* oursName, const char* referenceName, const char* ratioName, int64_t calls)
{
    const double perCall = 1.0 / double(calls);
    // kAvgIterations divides by the number of rounds, so a total of 0.05 s over 10 rounds of 256
    // calls reports about 19.5 µs a call.
    state.counters[oursName] = benchmark::Counter(ours * perCall, benchmark::Counter::kAvgIterations);
    state.counters[referenceName] = benchmark::Counter(reference * perCall, benchmark::Counter::kAvgIterations);
    // The ratio counter is set only when at least one round gave a ratio.
    if (!ratios.empty())
        state.counters[ratioName] = MedianOf(std::move(ratios));
}

} // namespace

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // The vector is taken by value, so sorting leaves the caller's values alone. For 3, 1, 4, 2
    // the sorted middle pair 2 and 3 gives 2.5.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void RunPairedRounds(benchmark::State& state, const std::function<void()>& ours,
                     const std::function<void()>& reference)
{
    // The blocks the first calls free stay with the process, so that a
    // timed call is not charged the page faults of memory others left.
    ours();
    reference();
    const int64_t calls = CallsPerHalf(ours, reference);
    BatchTime oursTotal;
    BatchTime referenceTotal;
    std::vector<double> ratios;
    std::vector<double> wallRatios;
    // Alternating which side goes first spreads over both sides whatever a half gains or loses
    // from following the other.
    bool referenceFirst = false;
    for (auto _ : state) {
        BatchTime oursHalf;
        BatchTime referenceHalf;
        if (referenceFirst) {
            referenceHalf = TimedCalls(reference, calls);
            oursHalf = TimedCalls(ours, calls);
        } else {
            oursHalf = TimedCalls(ours, calls);
            referenceHalf = TimedCalls(reference, calls);
        }
        referenceFirst = !referenceFirst;
        oursTotal += oursHalf;
        referenceTotal += referenceHalf;
        // A half too short for the clock to advance adds no ratio, which keeps a division by zero
        // out of the median.
        if (referenceHalf.processor > 0)
            ratios.push_back(oursHalf.processor / referenceHalf.processor);
        if (referenceHalf.wall > 0)
            wallRatios.push_back(oursHalf.wall / referenceHalf.wall);
    }
    SetCounters(state, oursTotal.processor, referenceTotal.processor, std::move(ratios), PairedOursCounter,
                PairedReferenceCounter, PairedRatioCounter, calls);
    SetCounters(state, oursTotal.wall, referenceTotal.wall, std::move(wallRatios), PairedWallOursCounter,
                PairedWallReferenceCounter, PairedWallRatioCounter, calls);
}
