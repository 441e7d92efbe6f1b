#include "XEventSync.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <functional>

struct XEventSync::Connection
{
    Display* display;
    Window root;
    // A window of our own, never shown, whose frame extents the manager is
    // asked for.
    Window probe;
    Atom protocols;
    Atom ping;
    Atom deleteWindow;
    Atom requestFrameExtents;
    Atom frameExtents;
};

namespace {

// Three round trips: the input, the work it posted, the paint of the result.
constexpr int kRounds = 3;
// A program answers once its work is done; a manager at once.
constexpr int kProgramMs = 10000;
constexpr int kManagerMs = 5000;

// A window may end between being found and being pinged: the error that
// says so is expected on these connections; other connections keep the
// handler they had.
QSet<Display*> g_syncDisplays;
QSet<unsigned long> g_windowsGone;
XErrorHandler g_formerHandler = nullptr;

int NoteError(Display* display, XErrorEvent* error)
{
    if (!g_syncDisplays.contains(display))
        return g_formerHandler ? g_formerHandler(display, error) : 0;
    g_windowsGone.insert(error->resourceid);
    return 0;
}

// Hands every event that comes within the time to the test until it says
// the wait is over; false when the time ran out first.
bool TakeEvents(Display* display, int timeoutMs, const std::function<bool(const XEvent&)>& test)
{
    QElapsedTimer clock;
    clock.start();
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (test(event))
                return true;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, int(left));
    }
}

// A message of the window manager protocols (WM_PROTOCOLS) to the window:
// the protocol's atom first, then the values.
XEvent ProtocolMessage(Atom protocols, unsigned long window, Atom protocol, long second, long third = 0)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = protocols;
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(protocol);
    message.xclient.data.l[1] = second;
    message.xclient.data.l[2] = third;
    return message;
}

} // namespace

XEventSync::XEventSync(const QString& display, bool windowManager)
    : m_bWindowManager(windowManager)
{
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return;
    if (g_syncDisplays.isEmpty())
        g_formerHandler = XSetErrorHandler(NoteError);
    g_syncDisplays.insert(connection);
    const Window root = DefaultRootWindow(connection);
    // A program sends its answer to a ping to the root window, to the
    // clients that take the root's structure events.
    XSelectInput(connection, root, StructureNotifyMask);
    const Window probe = XCreateSimpleWindow(connection, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(connection, probe, PropertyChangeMask);
    m_connection = new Connection{connection,
                                  root,
                                  probe,
                                  XInternAtom(connection, "WM_PROTOCOLS", False),
                                  XInternAtom(connection, "_NET_WM_PING", False),
                                  XInternAtom(connection, "WM_DELETE_WINDOW", False),
                                  XInternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS", False),
                                  XInternAtom(connection, "_NET_FRAME_EXTENTS", False)};
    XSync(connection, False);
}

XEventSync::~XEventSync()
{
    if (!m_connection)
        return;
    XCloseDisplay(m_connection->display);
    g_syncDisplays.remove(m_connection->display);
    if (g_syncDisplays.isEmpty())
        XSetErrorHandler(g_formerHandler);
    delete m_connection;
}

void XEventSync::WaitForInputHandled()
{
    for (int round = 0; round < kRounds && m_connection; ++round)
        RoundTrip(InputWindows());
}

void XEventSync::WaitForProgram(const QString& window)
{
    const unsigned long id = window.toULong();
    for (int round = 0; round < kRounds && m_connection && id != 0; ++round)
        RoundTrip({id});
}

void XEventSync::AskToClose(const QString& window)
{
    const unsigned long id = window.toULong();
    if (!m_connection || id == 0)
        return;
    XEvent request = ProtocolMessage(m_connection->protocols, id, m_connection->deleteWindow, CurrentTime);
    XSendEvent(m_connection->display, id, False, NoEventMask, &request);
    XSync(m_connection->display, False);
}

void XEventSync::RoundTrip(const QList<unsigned long>& windows)
{
    Display* display = m_connection->display;
    g_windowsGone.clear();
    QHash<unsigned long, long> waiting; // window, ping
    for (const unsigned long window : windows) {
        // Its end, should the program close it before it reads the ping.
        XSelectInput(display, window, StructureNotifyMask);
        XEvent ping = ProtocolMessage(m_connection->protocols, window, m_connection->ping, m_nNextPing, long(window));
        XSendEvent(display, window, False, NoEventMask, &ping);
        waiting.insert(window, m_nNextPing++);
    }
    XSync(display, False);
    for (const unsigned long gone : std::as_const(g_windowsGone))
        waiting.remove(gone);
    if (!waiting.isEmpty()) {
        TakeEvents(display, kProgramMs, [&](const XEvent& event) {
            if (event.type == DestroyNotify) {
                waiting.remove(event.xdestroywindow.window);
            } else if (event.type == ClientMessage && event.xclient.message_type == m_connection->protocols
                       && Atom(event.xclient.data.l[0]) == m_connection->ping) {
                const unsigned long window = static_cast<unsigned long>(event.xclient.data.l[2]);
                if (waiting.value(window) == event.xclient.data.l[1])
                    waiting.remove(window);
            }
            return waiting.isEmpty();
        });
    }
    for (const unsigned long window : windows)
        XSelectInput(display, window, NoEventMask);
    if (m_bWindowManager && !ManagerRoundTrip()) {
        // A manager that does not answer is not asked again.
        m_bWindowManager = false;
    }
}

bool XEventSync::ManagerRoundTrip()
{
    Display* display = m_connection->display;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = m_connection->probe;
    request.xclient.message_type = m_connection->requestFrameExtents;
    request.xclient.format = 32;
    XSendEvent(display, m_connection->root, False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(display);
    return TakeEvents(display, kManagerMs, [&](const XEvent& event) {
        return event.type == PropertyNotify && event.xproperty.window == m_connection->probe
            && event.xproperty.atom == m_connection->frameExtents;
    });
}

QList<unsigned long> XEventSync::InputWindows() const
{
    Display* display = m_connection->display;
    QList<unsigned long> windows;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus != None && focus != PointerRoot) {
        if (const unsigned long window = PingingWindowUp(focus))
            windows << window;
    }
    // The deepest window under the pointer, then up to the one that answers.
    Window under = m_connection->root;
    while (true) {
        Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(display, under, &root, &child, &rootX, &rootY, &x, &y, &buttons) || child == None)
            break;
        under = child;
    }
    if (const unsigned long window = PingingWindowUp(under); window != 0 && !windows.contains(window))
        windows << window;
    return windows;
}

unsigned long XEventSync::PingingWindowUp(unsigned long window) const
{
    Display* display = m_connection->display;
    while (window != 0 && window != m_connection->root) {
        if (AnswersPings(window))
            return window;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        window = parent;
    }
    return 0;
}

bool XEventSync::AnswersPings(unsigned long window) const
{
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(m_connection->display, window, &protocols, &count))
        return false;
    bool answers = false;
    for (int i = 0; i < count; ++i)
        answers = answers || protocols[i] == m_connection->ping;
    XFree(protocols);
    return answers;
}
