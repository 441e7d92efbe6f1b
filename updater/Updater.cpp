#include "Updater.h"

#include "InstallationLock.h"
#include "Interruption.h"
#include "InterruptedTrial.h"
#include "MessageText.h"
#include "ProgramCopy.h"
#include "Processes.h"
#include "UpdateLog.h"
#include "UpdateRecord.h"
#include "UpdaterTexts.h"
#include "durable/FolderUse.h"

#include <cerrno>
#include <sched.h>
#include <unistd.h>

namespace updater {

namespace {

std::string FailureText(int error)
{
    if (error == ENOEXEC)
        return kNotAProgramText;
    return FormatText(kCopyFailedFormat, error) + FormatText(kCauseFormat, CauseOf(error).c_str());
}

bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// What the updater says goes into its log and before the user.
class Voice
{
public:
    Voice(const std::string& folder, UpdaterSeams& seams) : m_folder(folder), m_seams(seams) {}

    void Say(const std::string& text) const
    {
        WriteUpdateLog(m_folder, text);
        m_seams.ShowMessage(text);
    }
    void Log(const std::string& text) const { WriteUpdateLog(m_folder, text); }

private:
    const std::string& m_folder;
    UpdaterSeams& m_seams;
};

// The new program is in place, the old one beside it: keeps the new one
// once it has started, else puts the old one back and notes in the record
// what the trial showed.
void TryNewProgram(ProgramCopy& copy, const std::string& folder, const std::string& target, UpdaterSeams& seams,
                   const Voice& voice, InterruptionGuard& guard)
{
    std::string failure;
    const StartOutcome outcome = seams.StartAndAwaitReady(target, failure);
    if (outcome == StartOutcome::Started) {
        copy.DropOld();
        return;
    }
    // A new program that does not start would leave the user with none.
    // It is put back before the verdict is noted: cut off in between, the
    // version is only tried again.
    const bool restored = copy.Restore();
    const RecordNote note = NoteTrialVerdict(
        folder, outcome == StartOutcome::Failed ? TrialVerdict::Broken : TrialVerdict::NoVerdict);
    const std::string noteText = RecordNoteText(note, folder);
    guard.End();
    if (!restored) {
        voice.Say(FormatText(kRestoreFailedFormat, failure.c_str(), CauseOf(copy.Error()).c_str(), copy.Error(),
                             copy.OldPath().c_str(), target.c_str())
                  + noteText);
        return;
    }
    // Asked to end (a shutdown, a closing session): nobody to start it for.
    if (outcome == StartOutcome::Interrupted) {
        voice.Log(FormatText(kInterruptedFormat, failure.c_str()) + noteText);
        return;
    }
    // Started once the verdict is noted, as its start-up looks for updates:
    // the same program is not handed over once more.
    seams.StartProgram(target);
    voice.Say(FormatText(kNewProgramFailedFormat, failure.c_str()) + noteText);
}

// Replaces the program under the lock, once the user said Yes.
void Update(const std::string& folder, const std::string& target, UpdaterSeams& seams, const Voice& voice)
{
    InterruptionGuard guard;
    // The new program is copied and checked beside the old one before the
    // old one is ended, so a download that is no program ends nothing, and
    // the program folder never holds a half-written program.
    ProgramCopy copy(target);
    if (!copy.Stage(SourcePath(folder))) {
        guard.End();
        voice.Say(FailureText(copy.Error()));
        return;
    }
    // Every instance is ended, not only the first two. One that may not be
    // ended stops the update before the program file is replaced, and when
    // that shows only once the user's own ones have ended (another user's
    // copy beside them), the user's program is started again.
    const bool ownRunning = !InstancesOf(target).empty();
    const auto refuse = [&](const std::string& text) {
        if (ownRunning && InstancesOf(target).empty())
            seams.StartProgram(target);
        guard.End();
        voice.Say(text);
    };
    if (!EndInstances(target)) {
        refuse(kCannotEndText);
        return;
    }
    // Asked to end before anything was replaced: nothing to put back.
    if (InterruptionSignal() != 0) {
        voice.Log(FormatText(kNotReplacedFormat, FormatText(kEndedBySignalFormat, InterruptionSignal()).c_str()));
        return;
    }
    ::sched_yield();
    if (!copy.Commit()) {
        refuse(FailureText(copy.Error()));
        return;
    }
    TryNewProgram(copy, folder, target, seams, voice, guard);
}

} // namespace

std::string TargetPath(const std::string& folder)
{
    for (const char* name : kProgramNames) {
        if (!InstancesOf(folder + name).empty())
            return folder + name;
    }
    for (const char* name : kProgramNames) {
        if (Exists(folder + name))
            return folder + name;
    }
    return folder + kProgramNames[0];
}

std::string SourcePath(const std::string& folder)
{
    return folder + kUpdateFolderName + kProgramNames[0];
}

int RunUpdater(int argumentCount, const std::string& folder, UpdaterSeams& seams)
{
    const int done = argumentCount < 1 ? -1 : 0;
    const std::string target = TargetPath(folder);
    const Voice voice(folder, seams);

    // Taken before the question: a second updater asks nothing and touches nothing.
    const InstallationLock lock(folder);
    if (lock.MayGoOn()) {
        std::string said;
        if (FinishInterruptedTrial(folder, target, said) == TrialFinish::NotFinished) {
            seams.ShowMessage(said);
            return done;
        }
    }
    if (argumentCount < 1) {
        seams.StartProgram(target);
        return done;
    }
    if (!lock.MayGoOn()) {
        voice.Say(lock.Error() == EWOULDBLOCK ? kAnotherUpdaterText : FailureText(lock.Error()));
        return done;
    }
    if (lock.Unsupported())
        voice.Log(FormatText(kNoLockFormat, lock.Error()));
    // The new program waits there until it is in place: a program that
    // starts meanwhile does not empty the folder.
    const durable::FolderUse use(folder + kUpdateFolderName);
    // No leaves the running program and the downloaded file as they are.
    if (seams.Confirm(kConfirmText, kConfirmCaption))
        Update(folder, target, seams, voice);
    return done;
}

} // namespace updater
