/*
 * Finishes a trial that was cut off midway. It looks for the old program ProgramCopy keeps beside
 * the target, puts it back, and notes what was done in the updater's log and record. The start-up
 * entry point first makes sure no updater is at work in the folder.
 */
#include "InterruptedTrial.h"

#include "InstallationLock.h"
#include "MessageText.h"
#include "Processes.h"
#include "ProgramCopy.h"
#include "UpdateLog.h"
#include "UpdateRecord.h"
#include "UpdaterTexts.h"

#include <sys/stat.h>
#include <unistd.h>

namespace updater {

TrialFinish FinishInterruptedTrial(const std::string& folder, const std::string& target, std::string& said)
{
    ProgramCopy copy(target);
    struct stat old;
    if (::lstat(copy.OldPath().c_str(), &old) != 0 || !S_ISREG(old.st_mode))
        return TrialFinish::NoneFound;
    // Cut off before the new program was put in place: both names are the
    // old program.
    struct stat current;
    // Commit gives the old file its second name before the rename, so the same device and inode
    // mean the rename never happened.
    if (::stat(target.c_str(), &current) == 0 && current.st_dev == old.st_dev && current.st_ino == old.st_ino) {
        copy.DropOld();
        return TrialFinish::NoneFound;
    }
    if (!copy.Restore()) {
        said = FormatText(kTrialNotFinishedFormat, CauseOf(copy.Error()).c_str(), copy.Error(),
                          copy.OldPath().c_str(), target.c_str());
        WriteUpdateLog(folder, said);
        return TrialFinish::NotFinished;
    }
    const RecordNote note = NoteTrialVerdict(folder, TrialVerdict::NoVerdict);
    WriteUpdateLog(folder, kInterruptedTrialFinished + RecordNoteText(note, folder));
    return TrialFinish::Finished;
}

TrialFinish FinishInterruptedTrialAtStart(const std::string& programPath, std::string& said)
{
    // The usual start costs one look for the old program.
    if (::access(ProgramCopy(programPath).OldPath().c_str(), F_OK) != 0)
        return TrialFinish::NoneFound;
    const std::string folder = programPath.substr(0, programPath.rfind('/') + 1);
    // The lock lives until return, so the trial is finished under it; "/opt/app/prog" gives the
    // folder "/opt/app/".
    const InstallationLock lock(folder);
    if (!lock.MayGoOn() || !InstancesOf(folder + kUpdaterName).empty())
        return TrialFinish::NoneFound;
    return FinishInterruptedTrial(folder, programPath, said);
}

} // namespace updater
