#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

// A function timed beside its plain reference in rounds. This virtual
// machine moves between a faster and a slower state for minutes at a time:
// two benchmarks run apart can each fall in a different state and show
// twice the ratio the work has, where the two halves of a round share their
// state.
//
// Each iteration of the benchmark is a round: a batch of calls of ours and
// as many calls of the reference, one right after the other (which goes
// first alternates from round to round). A batch holds enough calls that
// the quicker side takes 0.2 ms of processor time, unless a round would
// then take more than 20 ms (where one side is hundreds of times the
// other). One call of each runs first, untimed.
//
// Each half is timed in the thread's processor time and in wall time (for
// work that waits for the disk or a server). The benchmark reports, for
// each clock, the time of one call of ours and of the reference (the mean
// of the rounds) and the median of the rounds' ratios of the two; with
// repetitions, the library's median of each of those.
void RunPairedRounds(benchmark::State& state, const std::function<void()>& ours,
                     const std::function<void()>& reference);

// The median of the values (of an even count, the mean of the middle two):
// of the rounds' ratios here, of the repetitions' figures in the sweep.
double MedianOf(std::vector<double> values);

// The counters a paired benchmark reports: processor time, then wall time.
inline constexpr const char* PairedOursCounter = "ours";
inline constexpr const char* PairedReferenceCounter = "reference";
inline constexpr const char* PairedRatioCounter = "ratio";
inline constexpr const char* PairedWallOursCounter = "wall_ours";
inline constexpr const char* PairedWallReferenceCounter = "wall_reference";
inline constexpr const char* PairedWallRatioCounter = "wall_ratio";
