/*
 * Tests of the D_T1 form window, written with GoogleTest and Qt Test. Each test loads a form
 * description built from the shared control set and creates the window with a plain control
 * builder and a recording event side. It then drives clicks, keys, focus, wheel and timers, and
 * compares the recorded (event name, window id) pairs with what it expects. The fixture collects
 * messages reported through the message sink and owns the current form through a QPointer,
 * deleting any earlier form before each Open. Window ids are description ids plus
 * D_T1::ControlIdBase, so button 2 is 1026, edit 10 is 1034, combo 21 is 1045 and grid 30 is 1054.
 */
#include "ControlNotifier.h"
#include "D_T1.h"
#include "FormTexts.h"
#include "state/MessageSink.h"
#include "PlainControlBuilder.h"
#include "QvFormAnimation.h"
#include "RecordingEvents.h"
#include "ResidentSet.h"
#include "state/HeapPolicy.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fired = QList<QPair<QString, int>>;

// Buttons 1..3 (3 disabled, hot keys F3 → 1, F4 → 3), edits 10 and 11,
// combo boxes 20 and 21, a grid 30.
const char* const Controls = R"(
  <body><dialog>
    <button id='1' pos='10,10,90,30' value='一'/>
    <button id='2' pos='100,10,180,30' value='二'/>
    <button id='3' pos='190,10,270,30' value='三' disabled='1'/>
    <textbox id='10' pos='10,40,200,60'/>
    <textbox id='11' pos='10,70,200,90'/>
    <droplist id='20' pos='10,100,200,120' value='甲;乙'/>
    <droplist id='21' pos='10,130,200,150' value='甲;乙'/>
    <table id='30' pos='10,160,300,300'/>
  </dialog></body>)";

// Wraps a head and the shared controls in an html root with id 0; an empty head gives a form with
// no head element at all.
QString FormText(const QString& head)
{
    return QStringLiteral("<html version='1.0' id='0'>%1%2</html>").arg(head, QString::fromUtf8(Controls));
}

// Each k entry maps a function key number to a description id: F3 goes to button 1, F4 to the
// disabled button 3, and F6 to id 99, which has no control.
const QString PlainHead = QStringLiteral(
    "<head title='单据' pos='0,0,400,320'><HOTKEY><para_info>"
    "<k id='3' value='1'/><k id='4' value='3'/><k id='6' value='99'/></para_info></HOTKEY></head>");

// Holds the form under test, the events it fired and the messages it reported; the members are
// public so the lambdas of the event-table cases can reach them.
class FormWindow : public ::testing::Test
{
public: // the cases of the event table act through the fixture
    FormWindow()
    {
        // Routes every reported message into the messages list for this test and keeps the sink
        // that was active before, so the destructor can put it back.
        m_previousSink = SetMessageSink([this](const QString& text) { messages << text; });
    }
    ~FormWindow() override
    {
        // Deletes whatever form is still open, since a QPointer only tracks the object and never
        // deletes it; deleting a null pointer does nothing.
        delete form.data();
        SetMessageSink(m_previousSink);
    }

    // Opens a modeless form with the recording event side; false when the
    // description is refused.
    bool Open(const QString& text, std::function<void(D_T1&)> prepare = {})
    {
        // Only one form is live at a time, so reopening inside a loop never leaves an earlier
        // window behind.
        delete form.data();
        auto* window = new D_T1;
        form = window;
        window->SetBuilder(std::make_unique<CPlainControlBuilder>());
        // Events of this form are recorded into the fixture's record, which tests read and reset
        // between steps.
        window->SetEvents(std::make_unique<RecordingEvents>(record));
        // Runs before LoadDescription and Create, so flags such as m_bPage, m_bBelow or m_strInput
        // are already set while the window is built.
        if (prepare)
            prepare(*window);
        // Failure at either step deletes the window, and the QPointer then reads null, so callers
        // never see a half-built form.
        if (!window->LoadDescription(text) || !window->Create()) {
            delete window;
            return false;
        }
        window->activateWindow();
        // Returns false when the window does not become active in time, because the focus and key
        // cases rely on an active window.
        return QTest::qWaitForWindowActive(window);
    }

    // Looks up a control by its description id and returns null when it is missing or is not of
    // type T; for example, Control<QComboBox>(21) asks for window id 1045.
    template <typename T>
    T* Control(int id) const
    {
        return qobject_cast<T*>(form->GetDlgItem(id + D_T1::ControlIdBase));
    }

    // A click or double click at a point of a control, into the window as
    // the window system gives it (the application makes the double click).
    void WindowClick(QWidget* control, QPoint point, bool twice)
    {
        // The point is mapped into form coordinates and sent to the form's QWindow, so Qt routes
        // it down to the control as it would a platform event; press, release, press then gives a
        // click before the double click.
        const QPoint at = control->mapTo(form.data(), point);
        if (twice)
            QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    void Focus(QWidget* widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        // A failed wait ends only this helper, not the calling test body.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }));
    }

    // A QPointer, so tests can tell when deferred deletion has really destroyed the form.
    QPointer<D_T1> form;
    // Collects what the form fired; reassigning it clears the fired list and the per-test settings
    // alike.
    RecordedEvents record;
    QStringList messages;

private:
    MessageSink m_previousSink;
};

} // namespace

TEST_F(FormWindow, AppliesTheHead)
{
    ASSERT_TRUE(Open(FormText("<head title='入库单' pos='10,20,410,320' style='2' bg='1'/>")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("入库单"));
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    // The head's pos is centred on the available screen area, and the result is compared with the
    // frame geometry rather than the client area.
    const QRect expected = CentredFormRect({10, 20, 410, 320}, screen);
    // The position gives the whole window, frame included.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry() == expected; }));
    EXPECT_EQ(form->frameGeometry(), expected);
    // The client area is narrower than the 400 pixel frame width given by the head, which shows
    // that the frame counts towards that width.
    EXPECT_LT(form->width(), 400);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    // A fixed size: equal minimum and maximum sizes mean the user cannot resize the form.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(record.opens, 1);
}

TEST_F(FormWindow, PickerBelowAControlLinesUpItsClientArea)
{
    // With m_bBelow set, the form opens just below a point (200, 150) instead of where the head
    // places it, keeping the head's 300 by 200 size.
    ASSERT_TRUE(Open(FormText("<head title='t' pos='0,0,300,200'/>"), [](D_T1& f) {
        f.m_bBelow = true;
        f.m_nBelowLeft = 200;
        f.m_nBelowBottom = 150;
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry().size() == QSize(300, 200); }));
    EXPECT_EQ(form->frameGeometry().size(), QSize(300, 200));
    // Half the difference between frame and client width, taken as the side frame thickness.
    const int halfFrame = (form->frameGeometry().width() - form->width()) / 2;
    ASSERT_GT(halfFrame, 0);
    // The client area starts one pixel right of 200 and the frame top sits at 149; for example,
    // with a 4 pixel frame the frame left is 200 - 3 = 197, so the client area starts at 201.
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(200 - (halfFrame - 1), 149));
}

TEST_F(FormWindow, StyleOneOpensMaximisedOnWhite)
{
    // pos='0' gives no rectangle and is accepted without a message, while style 1 asks for a
    // maximised window.
    ASSERT_TRUE(Open(FormText("<head title='t' pos='0' style='1'/>")));
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FormWindow, MissingHeadKeepsTheConstructionValues)
{
    ASSERT_TRUE(Open(FormText("")));
    EXPECT_EQ(form->windowTitle(), FormTexts::DefaultCaption);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FormWindow, PageFormIgnoresTitleAndPosition)
{
    // A page form ignores the head's title and position, and its time_split and thread_id start no
    // timer either.
    ASSERT_TRUE(Open(FormText("<head title='页' pos='0,0,50,50' time_split='100' thread_id='1'/>"),
                     [](D_T1& f) { f.m_bPage = true; }));
    EXPECT_EQ(form->windowTitle(), FormTexts::DefaultCaption);
    EXPECT_NE(form->size(), QSize(50, 50));
    // 250 ms is long enough for a 100 ms timer to fire twice, so an empty record shows that no
    // timer runs.
    QTest::qWait(250);
    EXPECT_TRUE(record.fired.isEmpty());
}

TEST_F(FormWindow, MalformedPositionIsReportedAndSkipped)
{
    ASSERT_TRUE(Open(FormText("<head title='t' pos='0'/>")));
    const QSize keptSize = form->size();
    // Three numbers instead of four are reported once, and the size from the earlier pos='0' form
    // stays as it was.
    ASSERT_TRUE(Open(FormText("<head title='t' pos='1,2,3'/>")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("矩形数据格式错误")});
    EXPECT_EQ(form->size(), keptSize);
    EXPECT_GT(keptSize.width(), 0);
}

TEST_F(FormWindow, RefusesDescriptionsThatAreNotForms)
{
    // Unclosed markup fails as not XML; the second text parses as XML but has no html root, so
    // each gives its own message.
    EXPECT_FALSE(Open("<html><head title='x'>"));
    EXPECT_FALSE(Open("<form id='0'/>"));
    EXPECT_EQ(messages, QStringList({FormTexts::NotXml, FormTexts::NoHtmlRoot}));
    // A form with no description loaded refuses Create and never shows.
    D_T1 unloaded;
    EXPECT_FALSE(unloaded.Create());
    EXPECT_FALSE(unloaded.isVisible());
}

TEST_F(FormWindow, KeepsTheControlIdTable)
{
    ASSERT_TRUE(Open(FormText(PlainHead)));
    EXPECT_NE(Control<QPushButton>(1), nullptr);
    EXPECT_NE(Control<QLineEdit>(10), nullptr);
    EXPECT_NE(Control<QComboBox>(21), nullptr);
    EXPECT_NE(Control<QTableWidget>(30), nullptr);
    EXPECT_EQ(form->GetDlgItem(1), nullptr); // ids are description ids + 1024
    // Child widgets answer with their control's id: a combo box's line edit reports 1045 and a
    // grid viewport reports 1054, while the form itself reports 0.
    EXPECT_EQ(form->GetDlgCtrlID(Control<QComboBox>(21)->lineEdit()), 1045);
    EXPECT_EQ(form->GetDlgCtrlID(Control<QTableWidget>(30)->viewport()), 1054);
    EXPECT_EQ(form->GetDlgCtrlID(form), 0);
    // The pos attribute is left, top, right, bottom, so 10,10,90,30 becomes a rectangle 80 wide
    // and 20 high.
    EXPECT_EQ(Control<QPushButton>(1)->geometry(), QRect(10, 10, 80, 20));
    EXPECT_FALSE(Control<QPushButton>(3)->isEnabled());
}

TEST_F(FormWindow, FindsTheFirstControlOfAnIdAndKeepsCreationOrder)
{
    // Two controls share id 5, and the tables are declared as id 7 before id 6, to check lookup by
    // id against creation order.
    ASSERT_TRUE(Open(QStringLiteral("<html id='0'><body><dialog>"
                                    "<button id='5' pos='0,0,50,20' value='先'/>"
                                    "<textbox id='5' pos='0,30,50,50'/>"
                                    "<table id='7' pos='0,60,100,120'/>"
                                    "<table id='6' pos='0,130,100,190'/>"
                                    "</dialog></body></html>")));
    // By id the first declared control wins, here the button.
    EXPECT_NE(qobject_cast<QPushButton*>(form->GetDlgItem(1029)), nullptr);
    EXPECT_EQ(form->GetControlKind(1029), QStringLiteral("button"));
    // An id with no control gives a null string.
    EXPECT_EQ(form->GetControlKind(1100), QString());
    QList<int> order;
    for (const D_T1::Control& control : form->GetControls())
        order.append(control.windowId);
    // The list keeps both controls of id 5 and follows declaration order, not id order: 1029,
    // 1029, 1031, 1030.
    EXPECT_EQ(order, QList<int>({1029, 1029, 1031, 1030}));
    const QList<QWidget*> tables = form->GetControlsOfKind(QStringLiteral("table"));
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0], form->GetDlgItem(1031));
    EXPECT_EQ(form->GetControls()[1].element.GetName(), QStringLiteral("textbox"));
    // The second control of the id still reports as its own kind.
    QLineEdit* second = qobject_cast<QLineEdit*>(form->GetControls()[1].widget.data());
    ASSERT_NE(second, nullptr);
    QTest::keyClicks(second, "a");
    // Typing into the second id-5 control fires EN_CHANGE, the text box's own event, under the
    // shared window id.
    EXPECT_EQ(record.fired, Fired({{"EN_CHANGE", 1029}}));
}

TEST_F(FormWindow, EmptyDropListFillsItselfBeforeItOpens)
{
    ASSERT_TRUE(Open(QStringLiteral("<html id='0'><head pos='0,0,300,200'/><body><dialog>"
                                    "<droplist id='22' pos='10,10,200,30'/></dialog></body></html>")));
    auto* list = Control<QComboBox>(22);
    ASSERT_NE(list, nullptr);
    // The handler fills the droplist (1046 = 22 + 1024) only when it is still empty and the event
    // is a CLICK, so the items arrive before the popup is laid out.
    record.onFire = [list](D_T1&, int id, const QString& event) {
        if (id == 1046 && event == FormEvent::Click && list->count() == 0)
            list->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")});
    };
    list->showPopup();
    ASSERT_FALSE(record.fired.isEmpty());
    // The CLICK fires first, before the popup opens.
    EXPECT_EQ(record.fired.first(), qMakePair(QStringLiteral("CLICK"), 1046));
    QWidget* popup = list->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    // A popup at least four rows high shows that it was sized after the handler added the four
    // items.
    EXPECT_GE(list->view()->height(), 4 * list->view()->sizeHintForRow(0));
    list->hidePopup();
}

TEST_F(FormWindow, GridThatSetsItsModelLaterKeepsReportingRows)
{
    ASSERT_TRUE(Open(FormText(PlainHead)));
    auto* view = new QTableView(form);
    // The view is hooked before it has a model, and the hook must follow each later setModel call.
    ControlNotifier::HookItemView(*form, 1100, view);
    // Description id 76 pairs with window id 1100 (76 + 1024).
    form->AddControl(76, QStringLiteral("table"), view);
    view->setModel(new QStandardItemModel(2, 2, view));
    QCoreApplication::processEvents();
    view->setCurrentIndex(view->model()->index(1, 0));
    auto* other = new QStandardItemModel(3, 2, view);
    view->setModel(other);
    QCoreApplication::processEvents();
    view->setCurrentIndex(other->index(2, 1));
    // Each current-row change, on the first model and again on the replacement model, gives one
    // EN_CHANGE for 1100.
    EXPECT_EQ(record.fired, Fired({{"EN_CHANGE", 1100}, {"EN_CHANGE", 1100}}));
}

TEST_F(FormWindow, SubFormsShareTheMakingAndPagesAreRegistered)
{
    ASSERT_TRUE(Open(FormText(PlainHead)));
    // A page sub-form gets the opener set, the page flag set and a builder, and it is embedded
    // rather than a top-level window.
    D_T1* page = form->NewSubForm(form, true);
    EXPECT_EQ(page->m_pOpener, form.data());
    EXPECT_TRUE(page->m_bPage);
    EXPECT_FALSE(page->isWindow());
    EXPECT_NE(page->GetBuilder(), nullptr);
    form->AddPage(1090, page);
    // Pages under one id are numbered from 1, so index 0 and any index past the count give null.
    EXPECT_EQ(form->GetPage(1090, 1), page);
    EXPECT_EQ(form->GetPage(1090, 2), nullptr);
    EXPECT_EQ(form->GetPage(1090, 0), nullptr);
    ASSERT_TRUE(page->LoadDescription(FormText("<head title='页'/>")));
    ASSERT_TRUE(page->Create());
    // The page was built from the same description, so its button 2 is 1026, and its click lands
    // in the same record as the form's own events.
    QTest::mouseClick(page->GetDlgItem(1026), Qt::LeftButton);
    EXPECT_EQ(record.fired, Fired({{"CLICK", 1026}}));
    EXPECT_EQ(page->windowTitle(), FormTexts::DefaultCaption);
    delete page;
    // After the page is deleted, the lookup gives null again.
    EXPECT_EQ(form->GetPage(1090, 1), nullptr);
}

TEST_F(FormWindow, RootIdMinusOneBuildsNoControls)
{
    // A root id of -1 still shows the window, but no control is built from the body.
    ASSERT_TRUE(Open(QStringLiteral("<html id='-1'>%1</html>").arg(QString::fromUtf8(Controls))));
    EXPECT_EQ(form->GetDlgItem(1025), nullptr);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FormWindow, TurnsNotificationsIntoEvents)
{
    // One entry of the event table: a name for the trace, an action on the fixture, and the
    // expected pairs in order.
    struct Case
    {
        const char* name;
        std::function<void(FormWindow&)> act;
        Fired expected;
    };
    const auto viewportOf = [](FormWindow& t) { return t.Control<QTableWidget>(30)->viewport(); };
    const Case cases[] = {
        {"button click", [](FormWindow& t) { QTest::mouseClick(t.Control<QPushButton>(2), Qt::LeftButton); },
         {{"CLICK", 1026}}},
        {"button double click",
         [](FormWindow& t) { QTest::mouseDClick(t.Control<QPushButton>(2), Qt::LeftButton); },
         {{"DCLICK", 1026}}},
        {"button double click as the window system reports it",
         [](FormWindow& t) { t.WindowClick(t.Control<QPushButton>(2), {5, 5}, true); },
         {{"CLICK", 1026}, {"DCLICK", 1026}}},
        {"grid double click as the window system reports it",
         [&](FormWindow& t) { t.WindowClick(viewportOf(t), {5, 5}, true); },
         {{"EN_CHANGE", 1054}, {"CLICK", 1054}, {"DCLICK", 1054}}},
        {"grid click selects the row, then clicks",
         [&](FormWindow& t) { QTest::mouseClick(viewportOf(t), Qt::LeftButton, {}, {5, 5}); },
         {{"EN_CHANGE", 1054}, {"CLICK", 1054}}},
        {"grid right click",
         [&](FormWindow& t) { QTest::mouseClick(viewportOf(t), Qt::RightButton, {}, {5, 5}); },
         {{"EN_CHANGE", 1054}, {"RCLICK", 1054}}},
        {"grid double click",
         [&](FormWindow& t) { QTest::mouseDClick(viewportOf(t), Qt::LeftButton, {}, {5, 5}); },
         {{"DCLICK", 1054}, {"EN_CHANGE", 1054}}},
        {"grid row selected",
         [](FormWindow& t) {
             // Moving to row 1 is a row change and fires EN_CHANGE.
             t.Control<QTableWidget>(30)->setCurrentCell(1, 1);
             t.Control<QTableWidget>(30)->setCurrentCell(1, 0); // same row: no new change
             // Returning to row 0 is another row change, so two events fire in total.
             t.Control<QTableWidget>(30)->setCurrentCell(0, 0);
         },
         {{"EN_CHANGE", 1054}, {"EN_CHANGE", 1054}}},
        {"text change on every length",
         [](FormWindow& t) { QTest::keyClicks(t.Control<QLineEdit>(10), "ab"); },
         {{"EN_CHANGE", 1034}, {"EN_CHANGE", 1034}}},
        {"text change at length three only",
         [](FormWindow& t) {
             // With a change length of 3 set for 1035, only the keystroke that makes the text
             // three long fires; typing abcd gives one event.
             t.record.changeLength.insert(1035, 3);
             QTest::keyClicks(t.Control<QLineEdit>(11), "abcd");
         },
         {{"EN_CHANGE", 1035}}},
        {"edit loses the focus",
         [](FormWindow& t) {
             // Moving focus from edit 10 to edit 11 fires EN_KILLFOCUS for 1034 only; gaining
             // focus fires nothing.
             t.Focus(t.Control<QLineEdit>(10));
             t.Focus(t.Control<QLineEdit>(11));
         },
         {{"EN_KILLFOCUS", 1034}}},
        {"combo box 20 loses the focus",
         [](FormWindow& t) {
             t.Focus(t.Control<QComboBox>(20));
             t.Focus(t.Control<QLineEdit>(11));
         },
         {{"EN_KILLFOCUS", 1044}}},
        {"combo box 21 loses the focus and takes its entry",
         [](FormWindow& t) {
             t.Focus(t.Control<QComboBox>(21));
             // Text set while the combo box has focus becomes its current item when focus leaves:
             // the entry matches the item at index 1, so a change fires before the kill-focus
             // event.
             t.Control<QComboBox>(21)->setEditText(QStringLiteral("乙"));
             t.Focus(t.Control<QLineEdit>(11));
             EXPECT_EQ(t.Control<QComboBox>(21)->currentIndex(), 1);
         },
         {{"EN_CHANGE", 1045}, {"EN_KILLFOCUS", 1045}}},
        {"combo box typed into and chosen from",
         [](FormWindow& t) {
             QComboBox* combo = t.Control<QComboBox>(21);
             QTest::keyClicks(combo->lineEdit(), "x");
             // The activated signal is emitted directly, as if an item had been chosen; the two
             // expected events are checked in the listed order.
             combo->activated(0);
         },
         {{"DCLICK", 1045}, {"EN_CHANGE", 1045}}},
        {"combo box drops down",
         [](FormWindow& t) {
             t.Control<QComboBox>(20)->showPopup();
             t.Control<QComboBox>(20)->hidePopup();
         },
         {{"CLICK", 1044}}},
        {"enter with an action",
         [](FormWindow& t) {
             // An id in enterIds handles Return itself: ENTER fires and focus stays in the edit.
             t.record.enterIds.insert(1034);
             t.Focus(t.Control<QLineEdit>(10));
             QTest::keyClick(t.Control<QLineEdit>(10), Qt::Key_Return);
             EXPECT_EQ(QApplication::focusWidget(), t.Control<QLineEdit>(10));
         },
         {{"ENTER", 1034}}},
        {"enter without an action moves on like tab",
         [](FormWindow& t) {
             // Without an entry in enterIds, Return moves focus on as Tab would, so only the
             // edit's kill-focus event fires.
             t.Focus(t.Control<QLineEdit>(10));
             QTest::keyClick(t.Control<QLineEdit>(10), Qt::Key_Return);
             EXPECT_EQ(QApplication::focusWidget(), t.Control<QLineEdit>(11));
         },
         {{"EN_KILLFOCUS", 1034}}},
        {"ctrl enter stays enter",
         [](FormWindow& t) {
             t.record.enterIds.insert(1034);
             t.Focus(t.Control<QLineEdit>(10));
             // Ctrl+Return fires nothing, even though the id is in enterIds, and focus stays in
             // place.
             QTest::keyClick(t.Control<QLineEdit>(10), Qt::Key_Return, Qt::ControlModifier);
             EXPECT_EQ(QApplication::focusWidget(), t.Control<QLineEdit>(10));
         },
         {}},
        {"hot key clicks its enabled control",
         [](FormWindow& t) {
             t.Focus(t.Control<QPushButton>(2));
             // F3 maps to button 1, which is enabled, so it gets the focus and a CLICK for 1025.
             QTest::keyClick(t.Control<QPushButton>(2), Qt::Key_F3);
             EXPECT_EQ(QApplication::focusWidget(), t.Control<QPushButton>(1));
         },
         {{"CLICK", 1025}}},
        {"hot key of a disabled or missing control clicks nothing",
         [](FormWindow& t) {
             t.Focus(t.Control<QPushButton>(2));
             // F4 maps to the disabled button 3, F6 maps to id 99, which has no control, and F9
             // has no entry, so none of them fires or moves focus.
             QTest::keyClick(t.Control<QPushButton>(2), Qt::Key_F4);
             QTest::keyClick(t.Control<QPushButton>(2), Qt::Key_F6);
             QTest::keyClick(t.Control<QPushButton>(2), Qt::Key_F9);
             EXPECT_EQ(QApplication::focusWidget(), t.Control<QPushButton>(2));
         },
         {}},
    };
    // Each case starts on a fresh form, so state left by one case cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(FormText(PlainHead)));
        // Two rows and two columns put cell (0,0) under the point (5, 5) used by the grid cases.
        Control<QTableWidget>(30)->setRowCount(2);
        Control<QTableWidget>(30)->setColumnCount(2);
        // Clears whatever opening and setup fired, together with any enterIds, changeLength or
        // onFire left by the previous case.
        record = RecordedEvents();
        c.act(*this);
        EXPECT_EQ(record.fired, c.expected);
    }
}

TEST_F(FormWindow, EscapeNeverCloses)
{
    ASSERT_TRUE(Open(FormText(PlainHead)));
    Focus(Control<QLineEdit>(10));
    QTest::keyClick(Control<QLineEdit>(10), Qt::Key_Escape);
    // Escape is sent both to the focused edit and to the form itself, and neither may close it.
    QTest::keyClick(form, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FormWindow, TimerClicksItsControl)
{
    // thread_id names the control the timer clicks (button 2, so 1026), and time_split gives the
    // period in milliseconds.
    ASSERT_TRUE(Open(FormText("<head title='t' pos='0' thread_id='2' time_split='20'/>")));
    // Waiting for two fires shows that the timer repeats rather than firing once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.fired.size() >= 2; }));
    EXPECT_EQ(record.fired.first(), qMakePair(QStringLiteral("CLICK"), 1026));
}

TEST_F(FormWindow, PutsTheInputTextIntoItsControl)
{
    // in_id picks the control that receives m_strInput; the value 1 in the in_id element lets the
    // text in, while 0 leaves the edit empty.
    ASSERT_TRUE(Open(FormText("<head title='t' pos='0' in_id='10'><in_id>1</in_id></head>"),
                     [](D_T1& f) { f.m_strInput = QStringLiteral("入"); }));
    EXPECT_EQ(Control<QLineEdit>(10)->text(), QStringLiteral("入"));
    ASSERT_TRUE(Open(FormText("<head title='t' pos='0' in_id='10'><in_id>0</in_id></head>"),
                     [](D_T1& f) { f.m_strInput = QStringLiteral("入"); }));
    EXPECT_TRUE(Control<QLineEdit>(10)->text().isEmpty());
}

TEST_F(FormWindow, ReRunsTheOpenStepOnRequest)
{
    ASSERT_TRUE(Open(FormText(PlainHead)));
    // Posting the reinit event runs the open step a second time, which the opens counter shows.
    QCoreApplication::postEvent(form, new QEvent(D_T1::ReinitEvent));
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.opens == 2; }));
    EXPECT_EQ(D_T1::MsgReinitForm, 3028);
}

TEST_F(FormWindow, ClosingEndsTimerAndWindow)
{
    ASSERT_TRUE(Open(FormText("<head title='t' pos='0' thread_id='2' time_split='20'/>")));
    // close ends the timer at once; the form is then deleted later from the event loop.
    form->close();
    const int firedAtClose = record.fired.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
    // 60 ms covers three 20 ms periods, so any surviving timer would have added events.
    QTest::qWait(60);
    EXPECT_EQ(record.fired.size(), firedAtClose);
}

// Each way a form ends: the close waits while the form's event runs, the
// form is closed for good after it, and its deletion (from the application
// loop) is the last thing that touches it.
TEST_F(FormWindow, EveryWayOfClosingEndsInOneDeletion)
{
    // Each way names how the close is asked for and whether it happens inside an event handler or
    // after it returns.
    const struct {
        const char* name;
        std::function<void(D_T1&)> close;
        bool inEvent; // asked for while an event of the form runs
    } ways[] = {
        {"window closed", [](D_T1& f) { f.close(); }, false},
        {"ended with a result", [](D_T1& f) { f.done(QDialog::Accepted); }, false},
        {"window closed during an event", [](D_T1& f) { f.close(); }, true},
        {"ended during an event", [](D_T1& f) { f.reject(); }, true},
        {"requested by the event", [](D_T1& f) { f.RequestClose(); }, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(Open(FormText(PlainHead)));
        // A newly opened form is in the Open state.
        EXPECT_EQ(form->Life(), FormLife::Open);
        QList<FormLife> during;
        // The handler records the life state seen inside the event; even when it closes the form
        // there, the form must stay visible until the event returns.
        record.onFire = [&](D_T1& f, int, const QString&) {
            if (way.inEvent)
                way.close(f);
            during << f.Life();
            EXPECT_TRUE(f.isVisible());
        };
        form->FireEvent(1025, "CLICK");
        // Exactly one event ran, and the form was InEvent while it did.
        EXPECT_EQ(during, QList<FormLife>({FormLife::InEvent}));
        if (!way.inEvent)
            way.close(*form);
        // None of the ways deletes the form at once; deletion is only queued.
        ASSERT_FALSE(form.isNull()); // deleted from the application loop only
        EXPECT_EQ(form->Life(), FormLife::Closed);
        EXPECT_FALSE(form->isVisible());
        // A closed form runs no event again.
        form->FireEvent(1025, "CLICK");
        EXPECT_EQ(during.size(), 1);
        // Runs the queued deleteLater now, which must be what destroys the form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        // The handler captures the loop's locals, so it is dropped before they go out of scope.
        record.onFire = nullptr;
    }
}

// A closed form hands what it took back to the system once it is gone,
// under the program's policy for freed memory (which keeps freed memory
// while work goes on): the resident set comes back to within 1.2 times what
// it was before the form opened.
TEST_F(FormWindow, ClosedFormHandsItsMemoryBack)
{
    // kGlibcHeap is false under a sanitizer, whose allocator keeps freed blocks, so the
    // resident-set check cannot be trusted there.
    if (!kGlibcHeap)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks itself";
    KeepFreedMemory();
    // Fills the grid with rows by 3 cells, records the resident size in open, then closes the form
    // and waits until deferred deletion has destroyed it.
    const auto openAndClose = [this](int rows, double& open) {
        ASSERT_TRUE(Open(FormText(PlainHead)));
        auto* grid = Control<QTableWidget>(30);
        ASSERT_NE(grid, nullptr);
        grid->setColumnCount(3);
        grid->setRowCount(rows);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < 3; ++column)
                grid->setItem(row, column, new QTableWidgetItem(QStringLiteral("单元%1-%2").arg(row).arg(column)));
        open = ResidentBytes();
        form->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
        QCoreApplication::processEvents();
    };
    // What the first window makes once (fonts, the style's pictures) is
    // not the form's.
    double open = 0;
    // A small first round pays the one-time costs, so that before measures a state where those
    // costs are already in place.
    openAndClose(10, open);
    const double before = ResidentBytes();
    // 100000 rows by 3 columns gives 300000 items, enough to raise the resident size well above
    // before.
    openAndClose(100000, open);
    // Without a rise of more than half, a return below 1.2 times before would prove nothing.
    ASSERT_GT(open, before * 1.5) << "the grid holds too little to tell";
    EXPECT_LT(ResidentBytes(), before * 1.2) << "before the form: " << before;
}

TEST_F(FormWindow, RightClickOnTheBodyBringsTheMainWindowForward)
{
    QWidget mainWindow;
    mainWindow.resize(120, 300);
    mainWindow.showMinimized();
    D_T1::SetMainWindow(&mainWindow);
    ASSERT_TRUE(Open(FormText(PlainHead)));
    // The point (380, 5) lies on the form body to the right of every control, which end at x =
    // 300.
    QTest::mouseClick(form, Qt::RightButton, {}, QPoint(380, 5));
    EXPECT_FALSE(mainWindow.isMinimized());
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &mainWindow; }));
    // Clears the main window again so later tests never see a pointer to this local.
    D_T1::SetMainWindow(nullptr);
}

TEST_F(FormWindow, RequestedCloseEndsTheFormAndClicksTheOpenersButton)
{
    RecordedEvents openerRecord;
    D_T1 opener;
    opener.SetEvents(std::make_unique<RecordingEvents>(openerRecord));
    ASSERT_TRUE(opener.LoadDescription(FormText(PlainHead)));
    ASSERT_TRUE(opener.Create());
    // The opener lives on this test's stack, so it must not delete itself on close.
    opener.setAttribute(Qt::WA_DeleteOnClose, false); // owned by this test

    // parent_btn='2' names the opener's button 2 (1026) to be clicked when this form ends by
    // request.
    ASSERT_TRUE(Open(FormText("<head title='t' pos='0' parent_btn='2'/>"),
                     [&](D_T1& f) { f.m_pOpener = &opener; }));
    // Only a click on button 1 (1025) asks for the close, from inside its event.
    record.onFire = [](D_T1& f, int id, const QString&) {
        if (id == 1025)
            f.RequestClose();
    };
    // Outside an event, RequestClose does nothing.
    form->RequestClose(); // outside an event: nothing is asked
    // Button 2's click runs the handler, but the handler ignores that id, so the form stays open
    // and the opener stays untouched.
    QTest::mouseClick(Control<QPushButton>(2), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(openerRecord.fired.isEmpty());

    QTest::mouseClick(Control<QPushButton>(1), Qt::LeftButton);
    // The close requested inside the event clicks the opener's button 2, then the form is deleted.
    EXPECT_EQ(openerRecord.fired, Fired({{"CLICK", 1026}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
}

TEST_F(FormWindow, WheelScrollsFiveLines)
{
    // scroll='2000' gives a 2000 pixel content height scrolled by a vertical bar in 20 pixel
    // lines.
    ASSERT_TRUE(Open(FormText("<head title='t' pos='0,0,400,300' scroll='2000'/>")));
    const int top = Control<QPushButton>(1)->y();
    // A delta of -360 is three notches of 120, but only one step of 5 lines happens and the bar
    // moves by 5.
    QWheelEvent down(QPointF(50, 50), form->mapToGlobal(QPointF(50, 50)), {}, {0, -360},
                     Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form, &down);
    EXPECT_EQ(Control<QPushButton>(1)->y(), top - 5 * 20);
    QScrollBar* bar = form->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 5);
    // The maximum is the number of content lines less the lines that fit in the client height,
    // plus one; for example, a height of 280 would give 100 - 14 + 1 = 87.
    EXPECT_EQ(bar->maximum(), 2000 / 20 - form->height() / 20 + 1);
}

TEST_F(FormWindow, WheelScrollsVerticallyByWholeNotches)
{
    // A list of wheel deltas sent one by one, and how many lines the content must move in total.
    const struct {
        QList<QPoint> deltas;
        int lines;
    } cases[] = {
        {{{0, -120}, {-120, 0}}, 5},                        // a horizontal notch leaves it
        {{{0, -120}, {120, 0}}, 5},
        {{{0, -40}, {0, -40}}, 0},                          // touchpad steps short of a notch
        {{{0, -40}, {0, -40}, {0, -40}}, 5},
        {{{0, -60}, {0, -60}, {0, -60}, {0, -60}}, 10},
        {{{-30, -120}}, 5},                                 // a diagonal move scrolls by its vertical part
        {{{0, -120}, {0, 40}, {0, 40}, {0, 40}}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Open(FormText("<head title='t' pos='0,0,400,300' scroll='2000'/>")));
        const int top = Control<QPushButton>(1)->y();
        for (const QPoint& delta : c.deltas) {
            QWheelEvent wheel(QPointF(50, 50), form->mapToGlobal(QPointF(50, 50)), {}, delta, Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(form, &wheel);
        }
        // Each notch moves the content by 5 lines of 20 pixels, so one notch lowers the button's y
        // by 100.
        EXPECT_EQ(Control<QPushButton>(1)->y(), top - c.lines * 20) << c.deltas.size() << " steps, first "
                                                                     << c.deltas.first().x() << ","
                                                                     << c.deltas.first().y();
    }
}

TEST_F(FormWindow, DrawMethodOneAnimatesUntilTheFormCloses)
{
    // A hundred rounds give many chances to close while a frame is still being drawn.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(Open(FormText("<head title='动画' pos='0,0,400,320' draw_method='1'/>")));
        QPointer<QvFormAnimation> animation = form->findChild<QvFormAnimation*>();
        ASSERT_FALSE(animation.isNull());
        EXPECT_TRUE(animation->IsRunning());
        if (i == 0) {
            // The first round waits for a drawn frame, so the animation is shown to produce output
            // and not only to run.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !animation->Frame().isNull(); }));
        }
        // Closed at once, mid-frame or not: the worker is over before the
        // form and its overlay go.
        form->close();
        // By the time close returns, the animation has stopped or been destroyed.
        EXPECT_TRUE(animation.isNull() || !animation->IsRunning());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deferred deletion destroys the form and, as its child, the animation.
        EXPECT_TRUE(form.isNull());
        EXPECT_TRUE(animation.isNull());
    }
    ASSERT_TRUE(Open(FormText(PlainHead)));
    // A head without draw_method creates no animation.
    EXPECT_EQ(form->findChild<QvFormAnimation*>(), nullptr);
}
