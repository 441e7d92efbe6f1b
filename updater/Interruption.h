#pragma once

#include <csignal>

namespace updater {

// While the updater changes the program folder, a request to end it (TERM
// from a kill or a shutdown, HUP from a closing session, INT and QUIT from
// its terminal) is noted instead of ending it at once, so that it can leave
// a working program behind first: a trial of the new program in progress is
// cut short and the old program put back. For the object's life; the
// signals' former actions come back with its end. A KILL cannot be caught:
// such a trial is finished at the next start (InterruptedTrial.h).
class InterruptionGuard
{
public:
    InterruptionGuard();
    ~InterruptionGuard();
    InterruptionGuard(const InterruptionGuard&) = delete;
    InterruptionGuard& operator=(const InterruptionGuard&) = delete;

    // Gives the signals their former actions back before the object ends:
    // once the folder is in order, a message must not hold the updater up.
    void End();

private:
    bool m_ended = false;
};

// The signal that asked the updater to end while a guard was up; 0 while none.
int InterruptionSignal();

} // namespace updater
