#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// The busy cursor over every window of the program while the GUI thread is
// held up by work the user waits for: a form's event on the database, the
// opening of a form. It gives way while a window the work opens waits for
// the user (a message box, a question, a picker, a file or print dialog)
// and comes back once that window is gone. Made on the GUI thread; the
// cursor is the program's as before once the object goes, on every path.
class CBusyCursor : public QObject
{
public:
    CBusyCursor();
    ~CBusyCursor() override;
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Show(bool busy);

    bool m_bShown = false;
    // The windows opened meanwhile that wait for the user.
    QList<QPointer<QWidget>> m_waiting;
};
