/*
 * Builds D_T1 forms from small HTML-like descriptions with the QvControls builder, then checks the
 * widgets, values, notifications and layout that come out. The Builder fixture sends messages into
 * a list, points the module folder at a temporary folder and saves the application state, then
 * restores all three after each test. Open wraps a dialog fragment in a full description, attaches
 * a QvControls builder and a RecordingEvents recorder, and creates the form. Control<T> turns a
 * description id into a window id through D_T1::ControlIdBase and casts the widget. Some checks
 * use literal window ids such as 1028 for id 4, the same 1024 offset the edit-button test adds by
 * hand. Notifications land in record.fired and committed cell edits in record.endEdits, so tests
 * drive widgets with QTest and then compare or clear these lists.
 */
#include "ControlText.h"
#include "D_T1.h"
#include "QvChart.h"
#include "QvGuiView.h"
#include "QvPicture.h"
#include "QvControls.h"
#include "RecordingEvents.h"
#include "TempFolder.h"
#include "state/AppState.h"
#include "state/MessageSink.h"
#include "files/ModuleFolder.h"

#include "grid/GridModel.h"
#include "grid/ListCtrlEx.h"
#include "files/IniFile.h"
#include "widgets/ButtonST.h"
#include "widgets/FileEditCtrl.h"
#include "widgets/QvButton.h"
#include "widgets/QvStatic.h"
#include "widgets/QvTabCtrl.h"
#include "widgets/ShadeButtonST.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Fired = QList<QPair<QString, int>>;

// Fixture shared by every test below. Each test gets a fresh temporary folder, message list and
// recorder. Changes a test makes to theApp(), the module folder or the message sink are undone
// when the fixture is destroyed.
class Builder : public ::testing::Test
{
protected:
    // The sink is installed before anything is built, so any message a builder emits during Open
    // lands in messages. The application state is copied here so that a test can set user names
    // and uids on theApp() without leaking them into later tests.
    Builder()
    {
        m_previousSink = SetMessageSink([this](const QString& text) { messages << text; });
        SetModuleFolderOverride(folder.path());
        m_savedApp = theApp();
    }
    // The form is destroyed first, so its teardown still runs under the test's sink, folder and
    // application state. The overrides are only undone after that.
    ~Builder() override
    {
        form.reset();
        theApp() = m_savedApp;
        SetModuleFolderOverride(QString());
        SetMessageSink(m_previousSink);
    }

    // Creates a fresh form from a dialog fragment and replaces any earlier form. menuUid reaches
    // tables through m_strMenuUid; the table test passes "5" and reads it back from GetMenuUid. A
    // failed ASSERT here only returns from Open, so the calling test carries on and meets the
    // failure at its own checks.
    void Open(const QString& dialog, const QString& menuUid = QStringLiteral("0"))
    {
        form = std::make_unique<D_T1>();
        form->m_strMenuUid = menuUid;
        form->SetBuilder(std::make_unique<QvControls>());
        form->SetEvents(std::make_unique<RecordingEvents>(record));
        // The fragment sits inside a body with a 640 by 480 head, so every test shares the same
        // outer shape and only writes its controls.
        ASSERT_TRUE(form->LoadDescription(
            QStringLiteral("<html id='0'><head pos='0,0,640,480'/><body><dialog>%1</dialog></body></html>").arg(dialog)));
        ASSERT_TRUE(form->Create());
        // The unique_ptr owns the form, so closing it must not delete it as well.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
    }

    // Looks up a control by its description id and casts it to T. Both failures are EXPECTs that
    // name the id or the actual class, and a wrong class comes back as null. Callers that go on to
    // use the control therefore ASSERT_NE on the result first.
    template <typename T>
    T* Control(int id) const
    {
        QWidget* widget = form->GetDlgItem(id + D_T1::ControlIdBase);
        EXPECT_NE(widget, nullptr) << "no control " << id;
        T* control = qobject_cast<T*>(widget);
        EXPECT_NE(control, nullptr) << "control " << id << " is a " << (widget ? widget->metaObject()->className() : "");
        return control;
    }


    // Temporary folder that serves as the module folder for the whole test; files such as red.png
    // are written into it.
    TempFolder folder;
    std::unique_ptr<D_T1> form;
    // Filled by the RecordingEvents object attached in Open: fired holds (name, window id) pairs
    // and endEdits holds committed cell edits.
    RecordedEvents record;
    // Every text the form sends to the message sink, in order; tests compare it to catch
    // unexpected or missing errors.
    QStringList messages;

private:
    // The sink that was active before the fixture; the destructor puts it back.
    MessageSink m_previousSink;
    AppState m_savedApp;
};

// A font spec is a size, optionally followed by a face. The expected pixel sizes follow points
// times 4/3: 12 gives 16, and 10 gives 13.33, which is expected as 13.
TEST_F(Builder, FontsFromTheirSpecification)
{
    QvControls builder;
    // An empty spec yields no font at all, not the default one.
    EXPECT_FALSE(builder.CreateFontFromSpec(QString()).has_value());
    const QFont twelve = *builder.CreateFontFromSpec(QStringLiteral("12"));
    EXPECT_EQ(twelve.pixelSize(), 16);
    EXPECT_EQ(twelve.family(), builder.DefaultFace());
    const QFont kai = *builder.CreateFontFromSpec(QStringLiteral("12,楷体"));
    EXPECT_EQ(kai.pixelSize(), 16);
    EXPECT_EQ(kai.family(), QStringLiteral("楷体"));
    // A spec with three fields is not read as size and face, so the face stays the builder's
    // default.
    EXPECT_EQ(builder.CreateFontFromSpec(QStringLiteral("9,a,b"))->family(), builder.DefaultFace());
    EXPECT_EQ(builder.CreateFontFromSpec(QStringLiteral("10"))->pixelSize(), 13);
}

// One description holds each element kind the builder knows. It also holds an unknown element and
// a button with a broken rectangle, so the error paths are checked alongside the normal ones.
TEST_F(Builder, BuildsEveryElementKind)
{
    // Each {{username}} in a value, label or list entry is replaced with this name.
    theApp().m_strUserName = QStringLiteral("张三");
    Open(QStringLiteral(
        "<static id='1' pos='10,20,110,45' value='经办:{{username}}' color='255,0,0' font='12'/>"
        "<qvbutton id='2' pos='120,20,200,45' value='{{username}}'/>"
        "<pic id='3' pos='10,50,110,100' value='x'/>"
        "<gui id='4' pos='120,50,220,100'/>"
        "<button id='5' pos='10,110,90,135' value='保存' font='10,楷体'/>"
        "<button id='6' pos='100,110,180,135' value='选中' style='3'/>"
        "<button id='7' pos='190,110,270,135' value='甲' style='9' disabled='1'/>"
        "<button id='8' pos='280,110,360,135' value='&lt;a href=\"x\"&gt;链接&lt;/a&gt;' popup='1' style='3'/>"
        "<textbox id='9' pos='10,140,200,165' value='{{username}}' maxlen='4'/>"
        "<textbox id='10' pos='210,140,400,200' style='4' value='多行'/>"
        "<textbox id='11' pos='410,140,600,165' readonly='1' hidden='1'/>"
        "<droplist id='12' pos='10,210,200,235' value='甲;{{username}};丙'/>"
        "<droplist id='13' pos='210,210,400,235' style='3'/>"
        "<datectrl id='14' pos='10,240,200,265' value='2024-03-09'/>"
        "<datectrl id='15' pos='210,240,400,265' value='不是日期' readonly='1'/>"
        "<tree id='16' pos='10,270,200,400' value='忽略' hidden='1'/>"
        "<treelist id='17' pos='210,270,600,400'><PARA><head_info>"
        "<col title='组' width='80' height='20' menu_id='3'><col title='甲' width='40' height='20' type='1'/>"
        "<col title='乙' width='40' height='20'/></col><col title='备注' width='100' height='40'/>"
        "</head_info></PARA></treelist>"
        "<unknown id='18' pos='0,0,10,10'/>"
        "<button id='19' pos='1,2,3' value='坏'/>"));

    auto* label = Control<CQvStatic>(1);
    ASSERT_NE(label, nullptr);
    // pos lists left, top, right and bottom, so 10,20,110,45 becomes a rectangle at (10,20) that
    // is 100 wide and 25 high.
    EXPECT_EQ(label->geometry(), QRect(10, 20, 100, 25));
    EXPECT_EQ(label->text(), QStringLiteral("经办:张三"));
    EXPECT_EQ(label->font().pixelSize(), 16);
    EXPECT_EQ(label->GetTextColor(), MakeColorRef(255, 0, 0));

    EXPECT_EQ(Control<CQvButton>(2)->text(), QStringLiteral("张三"));
    EXPECT_EQ(Control<QvPicture>(3)->geometry(), QRect(10, 50, 100, 50));
    // Window id 1028 is description id 4. A gui element is checked by dynamic_cast and by the kind
    // string the form keeps for it.
    EXPECT_NE(dynamic_cast<QvGuiView*>(form->GetDlgItem(1028)), nullptr);
    EXPECT_EQ(form->GetControlKind(1028), QStringLiteral("gui"));

    auto* save = Control<CButtonST>(5);
    EXPECT_EQ(save->font().family(), QStringLiteral("楷体"));
    EXPECT_EQ(save->font().pixelSize(), 13);
    // A plain button is not made the dialog's default button.
    EXPECT_FALSE(save->autoDefault());
    // style 3 on a button produces a check box and style 9 a radio button; the test only pairs
    // these values with the widget class.
    EXPECT_NE(Control<QCheckBox>(6), nullptr);
    EXPECT_FALSE(Control<QRadioButton>(7)->isEnabled());
    // A button with popup='1' and an HTML value becomes a label showing the link text.
    EXPECT_TRUE(Control<QLabel>(8)->text().contains(QStringLiteral("链接")));

    auto* edit = Control<QLineEdit>(9);
    EXPECT_EQ(edit->text(), QStringLiteral("张三"));
    // With no font attribute, the edit box gets the builder's default font.
    EXPECT_EQ(edit->font(), form->GetBuilder()->DefaultFont());
    auto* multi = Control<QPlainTextEdit>(10);
    EXPECT_EQ(multi->toPlainText(), QStringLiteral("多行"));
    // style 4 on a textbox gives a multi-line editor with a vertical scroll bar that is always on.
    EXPECT_EQ(multi->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(Control<QLineEdit>(11)->isReadOnly());
    EXPECT_TRUE(Control<QLineEdit>(11)->isHidden());

    auto* list = Control<QComboBox>(12);
    // The value is split at ';' into three entries, and the placeholder in the middle one is
    // filled in. No entry is selected at first.
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(1), QStringLiteral("张三"));
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(list->isEditable());
    EXPECT_FALSE(Control<QComboBox>(13)->isEditable());

    auto* date = Control<QDateTimeEdit>(14);
    EXPECT_EQ(date->date(), QDate(2024, 3, 9));
    EXPECT_EQ(date->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    // A value that does not parse as a date leaves today's date, and readonly disables the whole
    // date control.
    EXPECT_EQ(Control<QDateTimeEdit>(15)->date(), QDate::currentDate());
    EXPECT_FALSE(Control<QDateTimeEdit>(15)->isEnabled());

    EXPECT_FALSE(Control<QTreeWidget>(16)->isHidden()); // trees know no "hidden"

    // A treelist becomes a QvChart whose header tree mirrors the nested col elements of head_info.
    auto* chart = Control<QvChart>(17);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("TreeList"));
    ASSERT_EQ(chart->Header().ChildCount(), 2);
    const QvTree* group = chart->Header().Child(0);
    EXPECT_EQ(group->GetText(), QStringLiteral("组"));
    ASSERT_EQ(group->ChildCount(), 2);
    // type='1' on a column ends up as the kind of its header item.
    EXPECT_EQ(group->Child(0)->m_item.m_nKind, 1);
    EXPECT_EQ(group->Child(1)->m_nNumber, 3); // the parent's button number
    EXPECT_EQ(group->Child(0)->m_nNumber, 3);
    EXPECT_EQ(chart->Header().Child(1)->m_nNumber, 0);

    // The unknown element with id 18 leaves no window at 1042 and no message. The button with only
    // three numbers in pos is still built, at (0,0), and causes the one message expected below.
    EXPECT_EQ(form->GetDlgItem(1042), nullptr);
    EXPECT_EQ(form->GetDlgItem(1043)->pos(), QPoint(0, 0));
    EXPECT_EQ(messages, QStringList{QStringLiteral("矩形数据格式错误")});

    // GetControls keeps description order and holds only the elements that were built, so 18 is
    // missing from the list.
    QList<int> order;
    for (const D_T1::Control& control : form->GetControls())
        order.append(control.windowId - D_T1::ControlIdBase);
    EXPECT_EQ(order, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19}));
}

// Checks the textbox and editbutton style values against their echo mode, alignment and read-only
// state. Each box gets "ab1" typed into it to see what it lets through, and multi-line boxes get
// maxlen checks.
TEST_F(Builder, EditBoxesTakeTheirStyleBitsAndLimits)
{
    Open(QStringLiteral(
        "<textbox id='1' pos='0,0,150,22' style='32'/>"
        "<textbox id='2' pos='0,30,150,52' style='8'/>"
        "<textbox id='3' pos='0,60,150,82' style='8192'/>"
        "<editbutton id='4' pos='200,0,350,22' style='32'/>"
        "<editbutton id='5' pos='200,30,350,52' style='8' popup='0'/>"
        "<editbutton id='6' pos='200,60,350,82' style='8193'/>"
        "<editbutton id='7' pos='200,90,350,112' style='2050'/>"
        "<textbox id='8' pos='0,120,150,200' style='4' maxlen='5' value='多行'/>"
        "<textbox id='9' pos='200,120,350,200' style='5' maxlen='3' value='长长的多行文字'/>"));
    // Expected effects per style, as this test pairs them. 32 masks the input, 8 turns letters to
    // capitals, and 8192 keeps only digits. 8193 also centres the text, and 2050 right-aligns and
    // is read-only, so nothing typed arrives.
    const struct
    {
        int id;
        QLineEdit::EchoMode echo;
        Qt::Alignment alignment;
        bool readOnly;
        QString typed; // what "ab1" gives
    } cases[] = {
        {1, QLineEdit::Password, Qt::AlignLeft, false, QStringLiteral("ab1")},
        {2, QLineEdit::Normal, Qt::AlignLeft, false, QStringLiteral("AB1")},
        {3, QLineEdit::Normal, Qt::AlignLeft, false, QStringLiteral("1")},
        {4, QLineEdit::Password, Qt::AlignLeft, false, QStringLiteral("ab1")},
        {5, QLineEdit::Normal, Qt::AlignLeft, false, QStringLiteral("AB1")},
        {6, QLineEdit::Normal, Qt::AlignHCenter, false, QStringLiteral("1")},
        {7, QLineEdit::Normal, Qt::AlignRight, true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto* edit = Control<QLineEdit>(c.id);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), c.echo);
        EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, c.alignment);
        EXPECT_EQ(edit->isReadOnly(), c.readOnly);
        // The same three keys go to every box, so the differences in typed come only from the
        // style.
        QTest::keyClicks(edit, QStringLiteral("ab1"));
        EXPECT_EQ(edit->text(), c.typed);
    }
    // Even with popup='0', an editbutton is still a CFileEditCtrl; popup only affects its browse
    // button.
    EXPECT_NE(qobject_cast<CFileEditCtrl*>(Control<QLineEdit>(5)), nullptr);

    // A multi-line box takes in no more typing than its maximum, a line
    // break counting two; a longer first value, or a text the program puts
    // in, stays whole.
    auto* multi = Control<QPlainTextEdit>(8);
    multi->moveCursor(QTextCursor::End);
    QTest::keyClicks(multi, QStringLiteral("abcdef"));
    // The first value takes 2 of the 5 places, so only "abc" of the six typed letters fits.
    EXPECT_EQ(multi->toPlainText(), QStringLiteral("多行abc"));
    multi->setPlainText(QStringLiteral("ab"));
    multi->moveCursor(QTextCursor::End);
    QTest::keyClick(multi, Qt::Key_Return);
    QTest::keyClicks(multi, QStringLiteral("cdef"));
    // "ab" takes 2 places and the line break 2 more, which leaves room for just "c".
    EXPECT_EQ(multi->toPlainText(), QStringLiteral("ab\nc"));
    multi->setPlainText(QStringLiteral("ab\ncdef"));
    // setPlainText is the program's input, so seven places are accepted against a limit of 5.
    EXPECT_EQ(multi->toPlainText(), QStringLiteral("ab\ncdef"));
    auto* longer = Control<QPlainTextEdit>(9);
    EXPECT_EQ(longer->toPlainText(), QStringLiteral("长长的多行文字"));
    longer->moveCursor(QTextCursor::End);
    QTest::keyClicks(longer, QStringLiteral("x"));
    // The first value already has 7 characters against a limit of 3, so typed characters are
    // refused but the value stays.
    EXPECT_EQ(longer->toPlainText(), QStringLiteral("长长的多行文字"));
}

// "maxlen" holds back what the user types or pastes, never what the
// program puts in: the first value and texts set later stay whole.
TEST_F(Builder, TextLimitsHoldOnlyTheUsersInput)
{
    // Checks a single-line box, an edit-button box and a multi-line box with the same limit of 5.
    // A fourth box combines the limit with digits-only style 8200.
    Open(QStringLiteral("<textbox id='1' pos='0,0,150,22' maxlen='5' value='0123456789'/>"
                        "<editbutton id='2' pos='0,30,150,52' maxlen='5' value='0123456789'/>"
                        "<textbox id='3' pos='0,60,150,140' style='4' maxlen='5' value='0123456789'/>"
                        "<textbox id='4' pos='200,0,350,22' style='8200' maxlen='5' value='12345678'/>"));
    // End first, so the typed text always goes after what is already there.
    const auto typeAtEnd = [](QWidget* box, const QString& text) {
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, text);
    };
    for (const int id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        QWidget* box = form->GetDlgItem(id + D_T1::ControlIdBase);
        ASSERT_NE(box, nullptr);
        // Focus is needed before the key clicks and the paste shortcut below reach the box.
        box->setFocus();
        EXPECT_EQ(GetControlText(box), QStringLiteral("0123456789")) << "the first value was cut";
        // Longer than the limit: the user takes characters away, adds none.
        typeAtEnd(box, QStringLiteral("x"));
        EXPECT_EQ(GetControlText(box), QStringLiteral("0123456789"));
        QTest::keyClick(box, Qt::Key_Backspace);
        // Deleting is always allowed, even while the text is still longer than the limit.
        EXPECT_EQ(GetControlText(box), QStringLiteral("012345678"));
        SetControlText(box, QStringLiteral("abcdefghijkl"));
        EXPECT_EQ(GetControlText(box), QStringLiteral("abcdefghijkl")) << "a text set by the program was cut";
        SetControlText(box, QString());
        typeAtEnd(box, QStringLiteral("abcdefg"));
        // From empty, "abcdefg" stops after five characters.
        EXPECT_EQ(GetControlText(box), QStringLiteral("abcde"));
        // A paste goes in as far as there is room, in the middle too.
        SetControlText(box, QStringLiteral("ab"));
        QApplication::clipboard()->setText(QStringLiteral("123456"));
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // "ab" has 2 of 5 places, so 3 are free. The cursor sits after "a", so "123" of "123456"
        // goes in between "a" and "b".
        EXPECT_EQ(GetControlText(box), QStringLiteral("a123b"));
    }
    // The limit works beside the style's digits-only rule.
    auto* digits = Control<QLineEdit>(4);
    EXPECT_EQ(digits->text(), QStringLiteral("12345678"));
    digits->clear();
    QTest::keyClicks(digits, QStringLiteral("1a2345678"));
    // The letter is dropped by the digits rule and does not use a place; the digits then stop at
    // five. The first value of eight digits stayed whole.
    EXPECT_EQ(digits->text(), QStringLiteral("12345"));
}

// What the user puts in is the stretch where the new text differs from the
// old one at both ends, so a character typed or pasted before an equal one
// counts against the limit like any other.
TEST_F(Builder, TextLimitsCountWhatWentInBeforeEqualCharacters)
{
    // Same three kinds of box, all with a limit of 5. Each case sets the text, places a cursor or
    // selection, types or pastes, and compares the result.
    Open(QStringLiteral("<textbox id='1' pos='0,0,150,22' maxlen='5'/>"
                        "<editbutton id='2' pos='0,30,150,52' maxlen='5'/>"
                        "<textbox id='3' pos='0,60,150,140' style='4' maxlen='5'/>"));
    enum Input { Type, Paste };
    // Example: "abab" with the cursor at 2, typing "ab". The "a" makes "abaab", which is 5
    // characters. The "b" would make 6, so it is refused even though it matches the character
    // after the cursor.
    const struct
    {
        const char* name;
        const char16_t* before;
        int position;
        int selected; // characters selected after the position
        Input input;
        const char16_t* text;
        const char16_t* after;
    } cases[] = {
        {"typed before an equal character, full", u"aaaaa", 1, 0, Type, u"aa", u"aaaaa"},
        {"typed before equal characters, room for one", u"aaaa", 1, 0, Type, u"aa", u"aaaaa"},
        {"digits typed into a full number", u"13000", 2, 0, Type, u"00", u"13000"},
        {"a pair typed into a repeating text", u"ababa", 2, 0, Type, u"ab", u"ababa"},
        {"a pair typed with room for its first", u"abab", 2, 0, Type, u"ab", u"abaab"},
        {"typed at the start before an equal character", u"abcd", 0, 0, Type, u"aa", u"aabcd"},
        {"typed at the end", u"abcd", 4, 0, Type, u"dd", u"abcdd"},
        {"typed before an unequal character", u"abcd", 1, 0, Type, u"xy", u"axbcd"},
        {"pasted before an equal character", u"aaa", 1, 0, Paste, u"aaa", u"aaaaa"},
        {"pasted before an equal character, full", u"aaaaa", 1, 0, Paste, u"aaa", u"aaaaa"},
        {"pasted before an unequal character", u"abc", 1, 0, Paste, u"xyz", u"axybc"},
        {"pasted at the start before an equal character", u"abc", 0, 0, Paste, u"aaaa", u"aaabc"},
        {"a selection replaced by typing", u"abcde", 1, 2, Type, u"bbb", u"abbde"},
        {"a selection replaced by a paste", u"abcde", 1, 2, Paste, u"cccc", u"accde"},
        {"a selection replaced by its own start", u"abcde", 1, 2, Paste, u"bcbc", u"abcde"},
    };
    for (const int id : {1, 2, 3}) {
        QWidget* box = form->GetDlgItem(id + D_T1::ControlIdBase);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "box " << id << ": " << c.name);
            SetControlText(box, QString::fromUtf16(c.before));
            // Boxes 1 and 2 are line edits. Box 3 is the multi-line box, which is why the
            // static_cast below matches the only other widget type in this list.
            if (auto* line = qobject_cast<QLineEdit*>(box)) {
                line->setSelection(c.position, c.selected);
            } else {
                auto* multi = static_cast<QPlainTextEdit*>(box);
                QTextCursor cursor(multi->document());
                cursor.setPosition(c.position);
                // The anchor stays at position and the cursor moves selected characters on, so the
                // selection covers exactly those characters.
                cursor.setPosition(c.position + c.selected, QTextCursor::KeepAnchor);
                multi->setTextCursor(cursor);
            }
            if (c.input == Type) {
                QTest::keyClicks(box, QString::fromUtf16(c.text));
            } else {
                QApplication::clipboard()->setText(QString::fromUtf16(c.text));
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            }
            // Example: "abcde" with "bc" selected and "cccc" pasted. Removing the selection leaves
            // 3 characters, so 2 of the pasted ones fit, giving "accde". Pasting "bcbc" the same
            // way puts back "bc" and leaves the text as it was.
            EXPECT_EQ(GetControlText(box), QString::fromUtf16(c.after));
        }
    }
}

// Buttons with img, shade or maxlen attributes become owner-drawn CButtonST or CShadeButtonST
// widgets. Their colours and drawn images are checked here.
TEST_F(Builder, OwnerDrawnButtonsTakeTheirImagesAndColours)
{
    // Written into the temporary module folder, where the button with img='red.png' is expected to
    // find it, since its drawn pixels are counted for red below.
    QImage picture(12, 12, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(folder.file(QStringLiteral("red.png")));
    Open(QStringLiteral("<button id='1' pos='0,0,80,25' value='下页' img='3' desp='下一页'/>"
                        "<button id='2' pos='0,30,80,55' value='图' img='red.png' color='0,0,255'/>"
                        "<button id='3' pos='0,60,80,85' value='阴影' maxlen='2' img='3' shade='10,20,30' color='1,2,3'/>"
                        "<button id='4' pos='0,90,80,115' value='淡' maxlen='1' shade='1' color='9,8,7'/>"));
    // Expected colours per button. A zero in hoverBack skips the background checks, and a zero
    // normalText on an unshaded button skips that check.
    struct Case
    {
        int id;
        bool shaded;
        COLORREF focusText, hoverBack, normalText, focusBack;
    };
    const Case cases[] = {
        {1, false, MakeColorRef(0, 0, 128), 0, 0, 0},
        {2, false, MakeColorRef(0, 0, 128), 0, MakeColorRef(0, 0, 255), 0},
        {3, true, MakeColorRef(1, 2, 3), MakeColorRef(10, 20, 30), MakeColorRef(1, 2, 3), MakeColorRef(10, 20, 30)},
        {4, true, MakeColorRef(0, 0, 128), MakeColorRef(9, 8, 7), 0, MakeColorRef(9, 8, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* button = Control<CButtonST>(c.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(qobject_cast<CShadeButtonST*>(button) != nullptr, c.shaded);
        // Starts nonzero, so a GetColor call that writes nothing cannot pass a check that expects
        // zero.
        COLORREF colour = 1;
        button->GetColor(CButtonST::BTNST_COLOR_FG_FOCUS, &colour);
        EXPECT_EQ(colour, c.focusText);
        if (c.hoverBack) {
            button->GetColor(CButtonST::BTNST_COLOR_BK_IN, &colour);
            EXPECT_EQ(colour, c.hoverBack);
            button->GetColor(CButtonST::BTNST_COLOR_BK_FOCUS, &colour);
            EXPECT_EQ(colour, c.focusBack);
        }
        button->GetColor(CButtonST::BTNST_COLOR_FG_OUT, &colour);
        // The normal text colour is only compared where the case gives one or the button is
        // shaded, which covers the shaded button that expects zero.
        if (c.normalText || c.shaded) {
            EXPECT_EQ(colour, c.normalText);
        }
    }
    // A shade with three numbers gives a filled shading, and shade='1' an outline. In both cases
    // the test expects the color attribute to supply the background colours for hover and focus.
    EXPECT_EQ(qobject_cast<CShadeButtonST*>(Control<CButtonST>(3))->GetShadeKind(),
              CShadeButtonST::ShadeKind::Filled);
    EXPECT_EQ(qobject_cast<CShadeButtonST*>(Control<CButtonST>(4))->GetShadeKind(),
              CShadeButtonST::ShadeKind::Outline);
    // The image of the paging arrow and of the file show in the drawn button.
    const QImage arrow = Control<CButtonST>(1)->grab().toImage();
    const QImage file = Control<CButtonST>(2)->grab().toImage();
    int blue = 0, red = 0;
    // The loops cover 80 by 25, the size both buttons were given. The arrow from img='3' must give
    // more than 10 strongly blue pixels. The 12 by 12 red file, 144 pixels, must show at least 100
    // pure red ones.
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            const QColor a = arrow.pixelColor(x, y), f = file.pixelColor(x, y);
            blue += a.blue() > 150 && a.red() < 120;
            red += f.red() > 200 && f.green() < 60 && f.blue() < 60;
        }
    }
    EXPECT_GT(blue, 10);
    EXPECT_GE(red, 100);
    // None of these buttons, including the one that loads an image from a file, sends a message.
    EXPECT_TRUE(messages.isEmpty());
}

// Built without Open so that the description can carry a popup section after the dialog. No event
// recorder is attached.
TEST_F(Builder, EditButtonsKnowTheirPicker)
{
    form = std::make_unique<D_T1>();
    form->SetBuilder(std::make_unique<QvControls>());
    ASSERT_TRUE(form->LoadDescription(QStringLiteral(
        "<html id='0'><body><dialog>"
        "<editbutton id='1' pos='0,0,150,22' value='长文本' img='255,0,0' color='0,0,255' maxlen='8'/>"
        "<editbutton id='2' pos='0,30,150,52' popup='0'/>"
        "<editbutton id='3' pos='0,60,150,82' popup='12' shade='1' hidden='1'/>"
        "<editbutton id='4' pos='0,90,150,112' popup='12' readonly='0'/>"
        "<editbutton id='5' pos='0,120,150,142' popup='13'/>"
        "</dialog><popup><html id='12' title='选择'><body/></html></popup></body></html>")));
    ASSERT_TRUE(form->Create());
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Casts to CFileEditCtrl and yields null for any other widget, so box(1) is asserted before
    // the others are used.
    const auto box = [&](int id) { return qobject_cast<CFileEditCtrl*>(form->GetDlgItem(id + 1024)); };
    ASSERT_NE(box(1), nullptr);
    EXPECT_EQ(box(1)->text(), QStringLiteral("长文本"));
    EXPECT_EQ(box(1)->m_nBrowseKind, CFileEditCtrl::BrowseTextDialog);
    EXPECT_EQ(box(1)->m_pOwnerForm, form.get());
    EXPECT_FALSE(box(1)->ButtonRect().isEmpty());
    // popup='0' leaves no browse button, so its rectangle is empty.
    EXPECT_TRUE(box(2)->ButtonRect().isEmpty());
    // popup='12' links box 3 to the popup html with id 12; the form picker keeps that html, whose
    // title contains 选择. shade='1' sets m_nOpenBelow.
    EXPECT_EQ(box(3)->m_nBrowseKind, CFileEditCtrl::BrowseFormPicker);
    EXPECT_EQ(box(3)->m_strPopup, QStringLiteral("12"));
    EXPECT_TRUE(box(3)->m_strSubForm.contains(QStringLiteral("选择")));
    EXPECT_EQ(box(3)->m_nOpenBelow, 1);
    EXPECT_TRUE(box(3)->isHidden());
    // Box 4 is expected to be read-only and to have no button, even though its attribute is
    // readonly='0' and it names the same popup as box 3.
    EXPECT_TRUE(box(4)->isReadOnly());
    EXPECT_TRUE(box(4)->ButtonRect().isEmpty());
    EXPECT_FALSE(box(3)->isReadOnly());
    // popup='13' names no popup in the description, so no sub-form text is stored.
    EXPECT_TRUE(box(5)->m_strSubForm.isEmpty());
}

// Checks table columns built from col_info: which columns are kept, their widths, sort and compare
// settings, colours, and cell editors taken from other controls.
TEST_F(Builder, TablesTakeColumnsEditorsSortsAndSavedWidths)
{
    theApp().m_strUserUid = QStringLiteral("17");
    // Saved widths go into cfg.ini under TABLECOLS. The keys hold the menu uid 5, the table id 3
    // and the user uid 17 set above.
    WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("TABLECOLS"), QStringLiteral("T5_3_2_17"), QStringLiteral("80"));
    WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("TABLECOLS"), QStringLiteral("T5_3_1_17"), QStringLiteral("120"));
    // Textbox 40 is hidden and only serves as the cell editor of the 数量 column. Table 4 has no
    // PARA, so it keeps the zebra rows that table 3 turns off with is_col_color.
    Open(QStringLiteral("<textbox id='40' pos='0,0,50,20' hidden='1'/>"
                        "<table id='3' pos='10,30,410,230'><PARA>"
                        "<table_info><para_info is_col_color='1'/></table_info><col_info>"
                        "<col id='1' title='隐藏' width='0'/>"
                        "<col id='0' title='无id' width='50'/>"
                        "<col id='2' col_id='2' title='别处' width='50'/>"
                        "<col id='3' title='数量' width='60' format='1' sort='1' color_bg='255,250,220' hidden_wnd='40'/>"
                        "<col id='4' title='日期' width='100' sort='3' color_text='0,0,255' hidden_wnd='99'/>"
                        "</col_info></PARA></table>"
                        "<table id='4' pos='10,240,410,300'/>"),
         QStringLiteral("5"));
    auto* grid = Control<CListCtrlEx>(3);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetMenuUid(), 5);
    EXPECT_EQ(grid->GetTableId(), 3);
    EXPECT_TRUE(grid->IsZebraOff());
    EXPECT_FALSE(Control<CListCtrlEx>(4)->IsZebraOff());
    EXPECT_EQ(grid->GetOwnerForm(), form.get());
    // Five col elements give three columns. The ones with id='0' and with a col_id are left out.
    ASSERT_EQ(grid->GetColumnCount(), 3);
    struct Column
    {
        const char* title;
        int width;
        int sortFlags;
        int kind;
        COLORREF back, text;
        QWidget* editor;
        bool callbacks;
    };
    // The saved 80 replaces 数量's designed 60. The zero-width first column stays at 0 despite the
    // saved 120 and gets no end-edit callback. hidden_wnd='99' names no control, so 日期 has no
    // editor but still has callbacks.
    const Column expected[] = {
        {"隐藏", 0, 0, 0, MakeColorRef(255, 255, 255), 0, nullptr, false},
        {"数量", 80, kSortToggles, 5, MakeColorRef(255, 250, 220), 0, form->GetDlgItem(1064), true},
        {"日期", 100, kSortToggles, 7, MakeColorRef(255, 255, 255), MakeColorRef(0, 0, 255), nullptr, true},
    };
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const Column& c = expected[n];
        EXPECT_EQ(grid->GetColumnTitle(n), QString::fromUtf8(c.title));
        EXPECT_EQ(grid->GetColumnWidth(n), c.width);
        const ColumnInfo* info = grid->GetColumnInfo(n);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->nSortFlags, c.sortFlags);
        EXPECT_EQ(info->nCompareKind, c.kind);
        EXPECT_EQ(info->clrBack, c.back);
        EXPECT_EQ(info->clrText, c.text);
        EXPECT_EQ(info->editor.pWnd, c.editor);
        EXPECT_EQ(bool(info->editor.pfnEndEdit), c.callbacks);
    }
}

// Shows cell text in an editor and stores it back with QvControls' static helpers, checking the
// returned flag, the cell text, the row state and the recorded end edits.
TEST_F(Builder, CellEditorsCarryTextBothWays)
{
    Open(QStringLiteral("<textbox id='40' pos='0,0,50,20'/>"
                        "<droplist id='41' pos='0,0,50,20' style='3' value='甲方;乙方'/>"
                        "<datectrl id='42' pos='0,0,50,20'/>"
                        "<table id='3' pos='10,30,410,230'/>"));
    auto* grid = Control<CListCtrlEx>(3);
    grid->InsertColumn(0, QStringLiteral("a"), 0, 50);
    grid->InsertColumn(1, QStringLiteral("b"), 0, 50);
    for (int row = 0; row < 2; ++row) {
        grid->InsertRow(row, QStringLiteral("5"));
        // Row 0 starts unchanged and row 1 as new, so storing can be seen to change the first
        // state and keep the second.
        grid->SetRowData(row, nullptr, QString::number(row), row == 0 ? kRowUnchanged : kRowNew);
    }
    // Window ids 1064, 1065 and 1066 are the textbox, droplist and date control with ids 40, 41
    // and 42.
    QWidget* edit = form->GetDlgItem(1064);
    QWidget* list = form->GetDlgItem(1065);
    QWidget* date = form->GetDlgItem(1066);

    QvControls::ShowCellInEditor(&edit, 0, 0, QStringLiteral("5"), nullptr, grid, 0);
    // The line edit receives the cell text with it all selected.
    EXPECT_EQ(qobject_cast<QLineEdit*>(edit)->selectedText(), QStringLiteral("5"));
    QvControls::ShowCellInEditor(&list, 0, 1, QStringLiteral("乙"), nullptr, grid, 0);
    // "乙" picks entry 1, "乙方", the entry that begins with it.
    EXPECT_EQ(qobject_cast<QComboBox*>(list)->currentIndex(), 1);
    QvControls::ShowCellInEditor(&date, 0, 1, QStringLiteral("2024-03-09"), nullptr, grid, 0);
    EXPECT_EQ(qobject_cast<QDateTimeEdit*>(date)->date(), QDate(2024, 3, 9));

    QString text = QStringLiteral("5");
    // The editor still holds "5", the same as the cell, so the call returns 0, leaves the row
    // unchanged and records no end edit.
    EXPECT_EQ(QvControls::StoreEditorInCell(&edit, 0, 0, text, nullptr, grid, 1), 0); // unchanged
    EXPECT_EQ(grid->GetRowKey(0)->nState, kRowUnchanged);
    EXPECT_TRUE(record.endEdits.isEmpty());

    qobject_cast<QLineEdit*>(edit)->setText(QStringLiteral("7"));
    // The last argument 0 cancels, so nothing is stored even though the editor now differs.
    EXPECT_EQ(QvControls::StoreEditorInCell(&edit, 0, 0, text, nullptr, grid, 0), 0); // cancelled
    // Committing a different text returns 1, writes it to both text and the cell, and marks the
    // row changed.
    EXPECT_EQ(QvControls::StoreEditorInCell(&edit, 0, 0, text, nullptr, grid, 1), 1);
    EXPECT_EQ(text, QStringLiteral("7"));
    EXPECT_EQ(grid->GetItemText(0, 0), QStringLiteral("7"));
    EXPECT_EQ(grid->GetRowKey(0)->nState, kRowChanged);
    text = QStringLiteral("5");
    EXPECT_EQ(QvControls::StoreEditorInCell(&edit, 1, 0, text, nullptr, grid, 1), 1);
    // A new row keeps its new state after an edit.
    EXPECT_EQ(grid->GetRowKey(1)->nState, kRowNew);
    // One entry per committed change: the table's window id 1027, then row and column.
    EXPECT_EQ(record.endEdits, QList<QList<int>>({{1027, 0, 0}, {1027, 1, 0}}));
}

// The user picks from an editable droplist and types behind the choice. The test checks the text
// this yields both as a plain control and as the hidden editor of a table cell.
TEST_F(Builder, EditableListsGiveTheTextTheUserSees)
{
    Open(QStringLiteral("<droplist id='41' pos='10,0,150,24' value='甲方;乙方'/>"
                        "<droplist id='42' pos='0,0,120,20' hidden='1' value='甲方;乙方'/>"
                        "<textbox id='43' pos='160,0,300,24'/>"
                        "<table id='3' pos='10,30,410,230'><PARA><col_info>"
                        "<col id='1' title='单位' width='150' hidden_wnd='42'/></col_info></PARA></table>"));
    form->activateWindow();
    // Real mouse clicks and key presses only reach the form's widgets once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* grid = Control<CListCtrlEx>(3);
    grid->InsertRow(0, QString());
    grid->SetRowData(0, nullptr, QStringLiteral("8"), kRowUnchanged);
    QCoreApplication::processEvents();
    // Clicks go through the form's window at the mapped point, so Qt routes them as it would a
    // user's click.
    const auto click = [this](QWidget* control, QPoint point) {
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, control->mapTo(form.get(), point));
        QCoreApplication::processEvents();
    };
    // The user opens the list, goes down to an entry, takes it and types behind it.
    const auto chooseAndType = [](const QString& more) {
        // A null widget makes QTest send each key to the open popup or the focused widget, which
        // changes as the list opens and closes.
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F4);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Down);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_End);
        QTest::keyClicks(static_cast<QWidget*>(nullptr), more);
        QCoreApplication::processEvents();
    };

    auto* filter = Control<QComboBox>(41);
    click(filter, {10, 10});
    chooseAndType(QStringLiteral("X"));
    EXPECT_EQ(filter->currentText(), QStringLiteral("乙方X"));
    // The value the form reads from the control is the typed text, not just the chosen entry.
    EXPECT_EQ(CFormActions::GetWindowValue(filter), QStringLiteral("乙方X"));

    // Clicking the first cell starts an edit in the hidden droplist 42.
    click(grid->viewport(), grid->visualRect(grid->GetModel()->index(0, 0)).center());
    ASSERT_TRUE(grid->IsEditing());
    chooseAndType(QStringLiteral("Y"));
    // Clicking another control ends the edit, and that commits the typed text to the cell.
    click(Control<QLineEdit>(43), {5, 5});
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->GetItemText(0, 0), QStringLiteral("乙方Y"));
    EXPECT_EQ(grid->GetRowKey(0)->nState, kRowChanged);
}

// Alt+S pressed in an open cell editor ends the edit and commits its text.
TEST_F(Builder, AltKeyCommitsTheOpenCellEdit)
{
    Open(QStringLiteral("<textbox id='40' pos='0,0,50,20' hidden='1'/>"
                        "<table id='3' pos='10,30,410,230'><PARA><col_info>"
                        "<col id='1' title='数量' width='80' hidden_wnd='40'/></col_info></PARA></table>"));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* grid = Control<CListCtrlEx>(3);
    grid->InsertRow(0, QStringLiteral("5"));
    grid->SetRowData(0, nullptr, QStringLiteral("8"), kRowUnchanged);
    ASSERT_TRUE(grid->BeginEdit(0, 0));
    auto* editor = Control<QLineEdit>(40);
    editor->setText(QStringLiteral("6"));
    editor->setFocus();
    // The key click must reach the editor while it really holds focus, so the test waits for that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == editor; }));
    QTest::keyClick(editor, Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->GetItemText(0, 0), QStringLiteral("6"));
    EXPECT_EQ(grid->GetRowKey(0)->nState, kRowChanged);
    // The commit is recorded once, for table window 1027, row 0, column 0.
    EXPECT_EQ(record.endEdits, QList<QList<int>>({{1027, 0, 0}}));
}

// One user action per control kind, each checked for the notification and window id it reports.
TEST_F(Builder, ControlsReportTheirNotifications)
{
    Open(QStringLiteral("<button id='5' pos='10,10,90,35' value='保存'/>"
                        "<button id='8' pos='100,10,180,35' value='&lt;a href=\"x\"&gt;链接&lt;/a&gt;' popup='1'/>"
                        "<textbox id='9' pos='10,40,200,65'/>"
                        "<droplist id='22' pos='10,70,200,95'/>"));
    QTest::mouseClick(Control<CButtonST>(5), Qt::LeftButton);
    // Emits the label's signal directly, as if the link had been clicked.
    Control<QLabel>(8)->linkActivated(QStringLiteral("x"));
    QTest::keyClicks(Control<QLineEdit>(9), "a");
    // Opening and closing the droplist's popup reports CLICK for window 1046, id 22.
    Control<QComboBox>(22)->showPopup();
    Control<QComboBox>(22)->hidePopup();
    // Only the first four notifications are compared; any that follow are allowed.
    ASSERT_GE(record.fired.size(), 4);
    const Fired expected = {{"CLICK", 1029}, {"CLICK", 1032}, {"EN_CHANGE", 1033}, {"CLICK", 1046}};
    EXPECT_EQ(record.fired.mid(0, 4), expected);
}

// A double click as the window system gives it (press, release, double
// click, release): the owner-drawn buttons make it two clicks, the other
// controls report their double click.
TEST_F(Builder, DoubleClicksAreTwoClicksOnOwnerDrawnButtonsOnly)
{
    // Five targets at window ids 1025 to 1029. Buttons 1 and 2 are owner-drawn, one from img and
    // one shaded from maxlen, while button 3 has style='1'. A qvbutton and a grid with one row
    // follow.
    Open(QStringLiteral("<button id='1' pos='10,10,90,35' value='下一页' img='3'/>"
                        "<button id='2' pos='100,10,180,35' value='保存' maxlen='2'/>"
                        "<button id='3' style='1' pos='190,10,270,35' value='查询'/>"
                        "<qvbutton id='4' pos='280,10,360,35' value='确定'/>"
                        "<table id='5' pos='10,50,300,200'><PARA><col_info><col id='1' title='名称' width='80'/>"
                        "</col_info></PARA></table>"));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* grid = Control<CListCtrlEx>(5);
    grid->InsertRow(0, QStringLiteral("甲"));
    const struct
    {
        const char* what;
        QWidget* control;
        Fired expected;
    } cases[] = {
        {"owner-drawn button", Control<CButtonST>(1), {{"CLICK", 1025}, {"CLICK", 1025}}},
        {"shaded button", Control<CShadeButtonST>(2), {{"CLICK", 1026}, {"CLICK", 1026}}},
        {"standard button", Control<QPushButton>(3), {{"CLICK", 1027}, {"DCLICK", 1027}}},
        {"rounded button", Control<CQvButton>(4), {{"CLICK", 1028}, {"DCLICK", 1028}}},
        {"grid", grid->viewport(), {{"EN_CHANGE", 1029}, {"CLICK", 1029}, {"DCLICK", 1029}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record.fired.clear();
        // Each target gets its double click at (8,8) inside it, sent through the form's window so
        // the whole press and release sequence reaches the control.
        QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, c.control->mapTo(form.get(), QPoint(8, 8)));
        QCoreApplication::processEvents();
        EXPECT_EQ(record.fired, c.expected);
    }
}

// Controls with director='15' grow as the form grows. A split joins tables 4 and 5 so they share
// the extra room.
TEST_F(Builder, LayoutAnchorsControlsAndJoinsSplitPairs)
{
    // hidden='2' on the second textbox keeps it from being anchored. The second split names id 6,
    // which no control has.
    Open(QStringLiteral("<textbox id='1' pos='10,10,100,30' director='15'/>"
                        "<textbox id='2' pos='10,40,100,60' director='15' hidden='2'/>"
                        "<textbox id='3' pos='200,40,300,60'/>"
                        "<table id='4' pos='10,100,190,290'/>"
                        "<table id='5' pos='200,100,390,290'/>"
                        "<split value='4;5'/><split value='6'/>"));
    const QSize opened = form->size();
    const QRect first = form->GetDlgItem(1025)->geometry();
    const QRect left = form->GetDlgItem(1028)->geometry();
    const QRect right = form->GetDlgItem(1029)->geometry();
    // The window frame's share of the head's place leaves the layout as designed.
    EXPECT_EQ(first.topLeft(), QPoint(10, 10));
    // Allows one pixel, since the frame's share of the head's place may shift widths by that much.
    EXPECT_LE(qAbs(first.width() - 90), 1);
    form->resize(opened + QSize(100, 100));
    QCoreApplication::processEvents();
    // The form grew by 100 each way, so the anchored textbox grows by exactly that.
    EXPECT_EQ(form->GetDlgItem(1025)->geometry(), first.adjusted(0, 0, 100, 100));
    EXPECT_EQ(form->GetDlgItem(1026)->geometry(), QRect(10, 40, 90, 20)); // left to itself
    EXPECT_EQ(form->GetDlgItem(1027)->geometry(), QRect(200, 40, 100, 20));
    // The pair fills what grew, both ways, and stays side by side.
    const QRect newLeft = form->GetDlgItem(1028)->geometry();
    const QRect newRight = form->GetDlgItem(1029)->geometry();
    EXPECT_EQ(newLeft.left(), left.left());
    // The left table keeps its left edge and the right table's right edge moves the full 100,
    // while both widen and do not overlap.
    EXPECT_EQ(newRight.right(), right.right() + 100);
    EXPECT_EQ(newLeft.bottom(), left.bottom() + 100);
    EXPECT_GT(newLeft.width(), left.width());
    EXPECT_GT(newRight.width(), right.width());
    EXPECT_LT(newLeft.right(), newRight.left());
}

// Two descriptions that build no controls: a root with id -1, and a root without a body.
TEST_F(Builder, RootIdMinusOneAndMissingBodyBuildNothing)
{
    form = std::make_unique<D_T1>();
    form->SetBuilder(std::make_unique<QvControls>());
    // The dialog holds a textbox, yet id='-1' on the root means nothing is built.
    ASSERT_TRUE(form->LoadDescription(QStringLiteral("<html id='-1'><body><dialog><textbox id='1'/></dialog></body></html>")));
    ASSERT_TRUE(form->Create());
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(form->GetControls().isEmpty());

    form = std::make_unique<D_T1>();
    form->SetBuilder(std::make_unique<QvControls>());
    ASSERT_TRUE(form->LoadDescription(QStringLiteral("<html id='0'/>")));
    ASSERT_TRUE(form->Create());
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(form->GetControls().isEmpty());
    // After Create, the document has a /html/body/dialog path even though the description gave
    // only the root.
    EXPECT_FALSE(CXmlNode(form->m_doc.SelectSingleNode(QStringLiteral("/html/body/dialog"))).IsNull());
}

// A tree list's header nested 100,000 levels deep is built (and its board
// shown) without a recursion per level; pages nested as deep as a form may
// nest them are built, each a form of its own.
TEST_F(Builder, DeepHeadersAndPagesAreBuilt)
{
    // Every level but the last is a c element that holds the next one; a titled c sits at the
    // bottom.
    constexpr int Levels = 100'000;
    Open(QStringLiteral("<treelist id='1' pos='0,0,600,400'><PARA><head_info>%1<c title='底' width='90' height='20'/>%2"
                        "</head_info></PARA></treelist>")
             .arg(QStringLiteral("<c width='90'>").repeated(Levels), QStringLiteral("</c>").repeated(Levels)));
    auto* chart = Control<QvChart>(1);
    ASSERT_NE(chart, nullptr);
    const QvTree* node = &chart->Header();
    int levels = 0;
    for (; node->HasChildren(); node = node->Child(0))
        ++levels;
    // The header root sits above the 100,000 wrappers and the bottom item sits below them, so
    // following first children takes 100,001 steps.
    EXPECT_EQ(levels, Levels + 1);
    EXPECT_EQ(node->GetText(), QStringLiteral("底"));
    // Drawing the chart walks the same deep header and must finish without error.
    chart->RenderImage();

    // Nests panels as deep as CFormDescription allows. Each panel has id 2 and one page, and the
    // textbox sits in the innermost page.
    const int deepest = CFormDescription::MaxPageDepth;
    Open(QStringLiteral("<panel id='2' pos='0,0,600,400'><html id='3' title='页'><body><dialog>").repeated(deepest)
         + QStringLiteral("<textbox id='4' pos='5,5,100,25' value='最里'/>")
         + QStringLiteral("</dialog></body></html></panel>").repeated(deepest));
    D_T1* page = form.get();
    // Each step takes page 1 of that level's panel. The loop stops early if a level is missing,
    // and the assert below then fails.
    for (int level = 0; level < deepest && page; ++level)
        page = page->GetPage(2 + D_T1::ControlIdBase, 1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetControlText(page->GetDlgItem(4 + D_T1::ControlIdBase)), QStringLiteral("最里"));
}

// Each html inside a panel becomes a separate D_T1 page with its own builder. The panel itself
// becomes a tab control.
TEST_F(Builder, PanelPagesAreFormsOfTheirOwn)
{
    Open(QStringLiteral("<panel id='30' pos='10,10,400,300'>"
                        "<html id='31' title='基本'><head/><body><dialog>"
                        "<textbox id='2' pos='5,5,100,25' value='{{index}}'/></dialog></body></html>"
                        "<note/>"
                        "<html id='32' title='明细'><body><dialog><button id='2' pos='5,5,80,25' value='第二页'/>"
                        "</dialog></body></html></panel>"));
    // 1054 is panel 30. Pages are counted from 1, and the note element between the two html
    // elements does not count as a page.
    D_T1* first = form->GetPage(1054, 1);
    D_T1* second = form->GetPage(1054, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(form->GetPage(1054, 3), nullptr);
    EXPECT_TRUE(first->m_bPage);
    EXPECT_EQ(first->m_pOpener, form.get());
    // The page keeps the id of its html element as its form id and knows the form that opened it.
    EXPECT_EQ(first->m_strFormId, QStringLiteral("31"));
    ASSERT_NE(first->GetBuilder(), nullptr); // a builder of its own, with its own font and database object
    EXPECT_NE(first->GetBuilder(), form->GetBuilder());
    EXPECT_NE(&first->GetBuilder()->Database(), &form->GetBuilder()->Database());
    // Ids inside a page are the page's own: id 2 is window 1026 there as well.
    EXPECT_NE(qobject_cast<QLineEdit*>(first->GetDlgItem(1026)), nullptr);
    auto* tabs = Control<CQvTabCtrl>(30);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetPageCount(), 2);
    // Tabs are counted from 0, so tab 1 is the second page, the one GetPage returns for 2.
    EXPECT_EQ(tabs->GetPageName(1), QStringLiteral("明细"));
    EXPECT_EQ(tabs->GetPage(1), second);
    tabs->SetCurSel(1);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
    // A click inside the page is reported to the recorder the outer form was given.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(second->GetDlgItem(1026)), Qt::LeftButton);
    EXPECT_TRUE(record.fired.contains(qMakePair(QStringLiteral("CLICK"), 1026)));
}

TEST_F(Builder, ControlsShowTheBackgroundOfTheirFormOrPage)
{
    // The form is white; a page takes the button face with bg='1' and is
    // white without a head, whatever the form around it has.
    Open(QStringLiteral("<textbox id='1' pos='5,5,100,25'/>"
                        "<panel id='30' pos='10,40,400,300'>"
                        "<html id='31'><head bg='1'/><body><dialog><textbox id='2' pos='5,5,100,25'/>"
                        "<droplist id='3' pos='5,30,100,50' value='甲'/></dialog></body></html>"
                        "<html id='32'><body><dialog><button id='2' pos='5,5,80,25' value='二'/></dialog></body></html>"
                        "</panel>"));
    D_T1* face = form->GetPage(1054, 1);
    D_T1* white = form->GetPage(1054, 2);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(white, nullptr);
    // The page with bg='1' is expected to use this button colour. The assert makes sure it differs
    // from white, so that the two page cases really tell apart.
    const QColor button = form->palette().color(QPalette::Button);
    ASSERT_NE(button, QColor(Qt::white));
    const struct
    {
        QWidget* widget;
        QColor background;
    } cases[] = {
        {form.get(), Qt::white},
        {form->GetDlgItem(1025), Qt::white},
        {face, button},
        {face->GetDlgItem(1026), button},
        {face->GetDlgItem(1027), button},
        {white, Qt::white},
        {white->GetDlgItem(1026), Qt::white},
    };
    // Each control is expected to carry its form's or page's background in its own palette.
    for (const auto& [widget, background] : cases) {
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->palette().color(QPalette::Window), background) << widget->metaObject()->className();
    }
}

} // namespace
