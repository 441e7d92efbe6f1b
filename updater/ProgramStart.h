#pragma once

#include <chrono>
#include <string>

// Starting the main program. It runs in a session of its own with standard
// input, output and error on /dev/null, so that it outlives the updater and
// never writes into the pipes of a process that has ended.
namespace updater {

// Starts the program and returns at once; false when it could not be started.
bool StartDetached(const std::string& path);

// How a trial start of the new main program went.
enum class StartOutcome
{
    // It said that its first window shows and was still running `settle`
    // later (or had ended by then with exit code 0: the user closed it).
    Started,
    // It could not be run, ended before it said so, or was ended by a
    // signal or ended with an error within `settle` after it: it is broken.
    Failed,
    // It said nothing for the whole `limit`: it may only be slow.
    Silent,
    // The updater was asked to end (Interruption.h) before either was known.
    Interrupted,
};

// Starts the program as StartDetached does, handing it the start signal
// (StartSignal.h), and waits until it says that its first window shows,
// then watches it for `settle` more. All but Started come with the reason
// (UpdaterTexts.h) in failure. A program that has not said it started by the
// end of the wait, whether silent or interrupted, is ended (asked, then
// forced): it shows nothing of the user's yet. One that has said so is left
// running however the wait ends.
StartOutcome StartAndAwaitReady(const std::string& path, std::chrono::milliseconds limit,
                                std::chrono::milliseconds settle, std::string& failure);

} // namespace updater
