#pragma once

#include <QList>
#include <QString>

// Tells when the programs on a display have handled the X events sent to
// them so far, by round trips of events instead of a guess of time:
// - a program: the _NET_WM_PING protocol. The program answers a ping from
//   its own event loop, in turn with the input that came before it; a few
//   pings one after the other also let it run the work that input posted
//   and paint what changed (work posted further on, or done in a thread,
//   is waited for by the state it leaves);
// - a window manager: a request for a window's frame extents, which the
//   manager answers once it has handled the maps, the focus changes and the
//   rest that came before it.
// A program that is busy answers late: the wait is as long as its work.
class XEventSync
{
public:
    // With a window manager on the display, each wait goes through it too.
    XEventSync(const QString& display, bool windowManager);
    ~XEventSync();
    XEventSync(const XEventSync&) = delete;
    XEventSync& operator=(const XEventSync&) = delete;

    // Waits for the programs that take input now: the one with the keyboard
    // focus and the one under the pointer.
    void WaitForInputHandled();
    // Waits for the program whose window (decimal id, as xdotool gives) it is.
    void WaitForProgram(const QString& window);
    // Asks the window's program to close it, as a window manager's close box
    // does (WM_DELETE_WINDOW).
    void AskToClose(const QString& window);

private:
    struct Connection;
    // One ping to each window and the answers (or the window's end), then
    // the manager's round trip.
    void RoundTrip(const QList<unsigned long>& windows);
    bool ManagerRoundTrip();
    QList<unsigned long> InputWindows() const;
    // The window itself or its nearest ancestor that answers pings; 0 when
    // none does.
    unsigned long PingingWindowUp(unsigned long window) const;
    bool AnswersPings(unsigned long window) const;

    Connection* m_connection = nullptr;
    bool m_bWindowManager = false;
    long m_nNextPing = 1;
};
