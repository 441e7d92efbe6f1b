#pragma once

#include "ProgramStart.h"

#include <string>

// The updater's work: end the running main program, put the downloaded one in
// its place and start it again.
namespace updater {

// What the updater asks of the user and the system; tests put in their own.
class UpdaterSeams
{
public:
    virtual ~UpdaterSeams() = default;
    // Asks a Yes/No question; true for Yes.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
    // Shows a message and returns once it is shown.
    virtual void ShowMessage(const std::string& text) = 0;
    // Starts a program on its own and returns at once; false when it could
    // not be started.
    virtual bool StartProgram(const std::string& path) = 0;
    // Starts the new main program and waits until it says that its first
    // window shows and some seconds more (ProgramStart.h); all but Started
    // come with the reason in failure.
    virtual StartOutcome StartAndAwaitReady(const std::string& path, std::string& failure) = 0;
};

// The main program in `folder` (which ends in "/"), and the downloaded one.
// The main program may be named "tembra" or "Tembra" (start-up accepts both);
// the target is the one running, else the one there, else "tembra", so that
// an installation is always updated in place.
std::string TargetPath(const std::string& folder);
std::string SourcePath(const std::string& folder);

// The program's work for `argumentCount` command-line arguments (their text is
// not read) with `folder` as its own folder. Either way it first finishes a
// trial of a new program that an earlier updater could not finish
// (InterruptedTrial.h). Without arguments it then starts the main program
// and returns -1. With arguments it asks, checks the downloaded program,
// ends every running instance of the main program, replaces it by the
// downloaded one, tries it, and returns 0. Another updater at work in the
// same folder, a download that is no whole program, a folder that cannot be
// written, or an instance that may not be ended, leaves the program file as
// it was, and an instance it ended is started again. The old program is
// kept until the new one has said it started and still runs some seconds
// later; otherwise the old one is put back and started again and the
// trial's verdict is noted in the update record (UpdateRecord.h). A request
// to end the updater during the trial puts the old one back too, and notes
// that the trial gave no verdict. Each failure is said in a message (a
// system error with its number and cause) and in the updater's log
// (UpdateLog.h); an interrupted trial, and a folder without locks, in the
// log only.
int RunUpdater(int argumentCount, const std::string& folder, UpdaterSeams& seams);

} // namespace updater
