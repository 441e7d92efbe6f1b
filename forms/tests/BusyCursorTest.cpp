// The busy cursor over the program's windows while work holds the GUI
// thread up, lifted while a window waits for the user.
#include "BusyCursor.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The cursor the program shows over its windows: none of its own, or busy.
bool Busy()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

bool Overridden()
{
    return QApplication::overrideCursor() != nullptr;
}

} // namespace

TEST(BusyCursor, ShownWhileTheWorkRunsAndGoneAfter)
{
    ASSERT_FALSE(Overridden());
    {
        const CBusyCursor busy;
        EXPECT_TRUE(Busy());
        {
            // Work inside work (an event's nested list, a picker's event).
            const CBusyCursor inner;
            EXPECT_TRUE(Busy());
        }
        EXPECT_TRUE(Busy());
    }
    EXPECT_FALSE(Overridden());
}

// Each kind of window that waits for the user lifts the cursor while it is
// up, and the cursor comes back once it is gone; a window that does not
// wait (a form opened modeless) leaves it.
TEST(BusyCursor, LiftedWhileAWindowWaitsForTheUser)
{
    const struct
    {
        const char* what;
        std::function<QWidget*()> make;
        bool lifts;
    } cases[] = {
        {"an application-modal box",
         [] {
             auto* box = new QDialog;
             box->setWindowModality(Qt::ApplicationModal);
             return box;
         },
         true},
        {"a window-modal picker",
         [] {
             auto* picker = new QDialog;
             picker->setWindowModality(Qt::WindowModal);
             return picker;
         },
         true},
        {"a menu", [] { return static_cast<QWidget*>(new QMenu); }, true},
        {"a modeless form", [] { return new QDialog; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> window(c.make());
        {
            const CBusyCursor busy;
            window->show();
            EXPECT_EQ(Overridden(), !c.lifts);
            window->hide();
            EXPECT_TRUE(Busy());
            window->show();
            window.reset(); // gone while shown: hidden as it goes
            EXPECT_TRUE(Busy());
        }
        EXPECT_FALSE(Overridden());
    }
}

// A box shown in a loop of its own inside the work (as an event's message
// box is): lifted while it waits, busy again once it is answered.
TEST(BusyCursor, ABoxInsideTheWorkLiftsItUntilAnswered)
{
    std::optional<bool> whileUp;
    {
        const CBusyCursor busy;
        QDialog box;
        box.setWindowModality(Qt::ApplicationModal);
        QTimer::singleShot(0, &box, [&] {
            whileUp = Overridden();
            box.accept();
        });
        box.exec();
        EXPECT_TRUE(Busy());
    }
    EXPECT_EQ(whileUp, std::optional<bool>(false));
    EXPECT_FALSE(Overridden());
}

// Made while a modal window is already up (the work is that window's own,
// a picker's event): busy.
TEST(BusyCursor, WorkOfAnOpenModalWindowShowsIt)
{
    QDialog picker;
    picker.setWindowModality(Qt::ApplicationModal);
    picker.show();
    {
        const CBusyCursor busy;
        EXPECT_TRUE(Busy());
    }
    EXPECT_FALSE(Overridden());
}
