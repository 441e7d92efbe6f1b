/*
 * Shows the wait cursor for as long as the object lives, but only on a GUI application's own
 * thread. An application-wide event filter watches top-level windows being shown and hidden. While
 * any modal or popup window shown since then is open, the normal cursor comes back; the wait
 * cursor returns once all of them are hidden.
 */
#include "BusyCursor.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

namespace {

// A window the user must answer before the work goes on.
bool WaitsForTheUser(const QWidget* window)
{
    return window->isModal() || window->windowType() == Qt::Popup;
}

} // namespace

CBusyCursor::CBusyCursor()
{
    // Only a GUI application's own thread has a cursor to show.
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app) || QThread::currentThread() != app->thread())
        return;
    app->installEventFilter(this);
    Show(true);
}

CBusyCursor::~CBusyCursor()
{
    Show(false);
}

void CBusyCursor::Show(bool busy)
{
    // The flag pairs each setOverrideCursor with exactly one restore, since Qt stacks override
    // cursors.
    if (busy == m_bShown)
        return;
    m_bShown = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool CBusyCursor::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow())
        return false;
    // A window deleted without a Hide event leaves a null pointer, which would otherwise keep the
    // cursor normal for good.
    m_waiting.removeAll(nullptr);
    if (type == QEvent::Show && WaitsForTheUser(window) && !m_waiting.contains(window))
        m_waiting.append(window);
    else if (type == QEvent::Hide)
        m_waiting.removeAll(window);
    Show(m_waiting.isEmpty());
    return false;
}
