#pragma once

#include <QString>

#include <array>
#include <functional>
#include <string>

// The scaling sweep: each function that takes a text or a list from a user,
// a form or a file, run at three sizes ten times apart along one dimension
// of its input, beside a plain reference that does the same work. A path
// that grows faster than its input shows in the summary as a growth far
// above 100 (time at the largest size over time at the smallest).

// What one size of an entry runs over the same input: the program's
// function and its reference. Each gives a figure of what it made (the
// length of a filled text, the number of statements, elements or pieces;
// -1 for a refusal) that the other must give too, so that a reference that
// skipped part of the work is caught before it is timed.
struct SweepRuns
{
    std::function<qsizetype()> ours;
    std::function<qsizetype()> reference;
};

// One function along one dimension of its input.
struct SweepEntry
{
    QString function;  // "FillSqlValues"
    QString key;       // the benchmark's name part: "token_at_end"
    QString dimension; // "one token at the end of the template"
    QString unit;      // what a size counts: "characters", "uids", "levels"
    std::array<qint64, 3> sizes;
    // What the reference does, and what of the function's work it leaves
    // out, if anything.
    QString reference;
    // The input of one size and the two runs over it; made once, on the
    // first run of that size, and kept for the repetitions.
    std::function<SweepRuns(qint64 size)> prepare;
};

// Adds an entry; each subject's file adds its own from a static initialiser.
bool AddSweep(SweepEntry entry);

// Registers one Google Benchmark run of every entry at each size,
// "<function>/<key>/<size>", which times the function beside its reference
// in rounds (PairedRounds.h) and reports their processor times and the
// median of the rounds' ratios.
void RegisterSweepBenchmarks();

// What one repetition the benchmark library reports gave, or the medians it
// computed of them (when only aggregates are shown).
struct SweepFigures
{
    double ours = 0;
    double reference = 0;
    double ratio = 0;
};
void RecordSweepFigures(const std::string& benchmarkName, const SweepFigures& figures, bool median);

// Prints, for every entry whose runs were recorded, the medians at the three
// sizes, ours beside the reference, their ratio, and the growth of each.
void PrintSweepSummary();

// Frees the kept inputs (widgets among them, before the application goes).
void FreeSweepInputs();
