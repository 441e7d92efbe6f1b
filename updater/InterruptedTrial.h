#pragma once

#include <string>

// An update whose trial of the new program was cut off before the updater
// could judge it (the updater killed, the machine turned off) leaves the new
// program in place and the old one beside it (ProgramCopy's OldPath). The
// next start of either program finishes that trial, so that the program
// that starts is one known to work: the old program is put back and the
// record notes that the trial gave no verdict (UpdateRecord.h: it is tried
// once more). A program that keeps running from the trial is left running,
// as the user may be working in it.
//
// That next start is `up`'s, however it is started, or the main program's
// when the file in place reaches its own start; a new program that cannot
// even do that (a missing library, not this program at all) is put back by
// the next `up`.
namespace updater {

enum class TrialFinish
{
    NoneFound,
    Finished,
    // The old program could not be put back; said tells the user what to do.
    NotFinished,
};

// Finishes such a trial of `target` in `folder` (which ends in "/"), saying
// in the updater's log what it did. The caller holds the installation lock,
// or there is none to take.
TrialFinish FinishInterruptedTrial(const std::string& folder, const std::string& target, std::string& said);

// The same for the main program at its start, `programPath` being the
// program file it runs; nothing while an updater is at work in its folder
// (holding the lock, or running from the folder where there are no locks).
// Not for a program that the updater started to try: it is the trial.
TrialFinish FinishInterruptedTrialAtStart(const std::string& programPath, std::string& said);

} // namespace updater
