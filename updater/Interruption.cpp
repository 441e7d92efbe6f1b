/*
 * Notes the ending signals in a file-wide variable while a guard is up, and keeps the former
 * actions in a file-wide array in kCaught's order so that End can put each back.
 */
#include "Interruption.h"

namespace updater {

namespace {

constexpr int kCaught[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

volatile std::sig_atomic_t g_signal = 0;
struct sigaction g_former[sizeof kCaught / sizeof kCaught[0]];

void NoteSignal(int signal)
{
    g_signal = signal;
}

} // namespace

InterruptionGuard::InterruptionGuard()
{
    // A signal noted under an earlier guard does not carry over.
    g_signal = 0;
    struct sigaction action{};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART: a wait in progress returns at once.
    action.sa_flags = 0;
    for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; ++i)
        ::sigaction(kCaught[i], &action, &g_former[i]);
}

InterruptionGuard::~InterruptionGuard()
{
    End();
}

void InterruptionGuard::End()
{
    if (m_ended)
        return;
    m_ended = true;
    for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; ++i)
        ::sigaction(kCaught[i], &g_former[i], nullptr);
}

int InterruptionSignal()
{
    return g_signal;
}

} // namespace updater
