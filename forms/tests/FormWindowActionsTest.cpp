// The keywords the form window carries out itself, through real form windows
// built by the real builder and run by the event machinery on SQLite.
#include "ActionDispatcher.h"
#include "D_T1.h"
#include "Dialog_TextBox_Info.h"
#include "FileChooser.h"
#include "FormEventRunner.h"
#include "FormTexts.h"
#include "FormWindowActions.h"
#include "QvControls.h"
#include "db/DbSchema.h"
#include "db/tests/DbTestDatabase.h"
#include "grid/ListCtrlEx.h"
#include "state/AppState.h"
#include "state/MessageSink.h"
#include "files/ModuleFolder.h"
#include "text/TextScramble.h"
#include "TempFolder.h"
#include "widgets/FileEditCtrl.h"
#include "xml/XmlNode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FormWindowActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so TearDown can put back the connect text and user fields that SetUp overwrites.
        m_saved = theApp();
        // Failed events write the log file there; test programs run side by
        // side must not share one.
        SetModuleFolderOverride(m_programFolder.path());
        // Every message a form shows lands in m_messages, so tests can count failures without a
        // dialog. The previous sink is kept for TearDown.
        m_previousSink = SetMessageSink([this](const QString& text) { m_messages << text; });
        m_database = std::make_unique<DbTestDatabase>(2);
        // An empty connect text means the test database could not be made. The assertion stops the
        // test with the database's own problem text.
        ASSERT_FALSE(m_database->ConnectText().isEmpty()) << m_database->Problem().toStdString();
        CDbConnection db;
        db.SetConnectString(m_database->ConnectText());
        ASSERT_TRUE(db.Connect());
        // The schema script is built with the same argument the database was made with. It runs
        // before any form connects, so forms find their tables.
        ASSERT_TRUE(db.ExecuteScript(DbSchemaScript(2)));
        db.Close();
        // The app state holds the connect text only after ScrambleText, so it is stored that way
        // here.
        theApp().m_strConnectText = ScrambleText(m_database->ConnectText(), 1);
        theApp().m_strUserUid = "1";
        theApp().m_strUserId = "clerk";

        CActionDispatcher& dispatcher = CActionDispatcher::Instance();
        dispatcher.Clear();
        RegisterFormWindowActions();
        // Records what ran, in order: <query_to_head note='x'/> stands for any
        // handler of the action object.
        dispatcher.Register("query_to_head", [this](D_T1& form, const CXmlNode& action, int, const QString&) {
            // Entry for `note='first'`, run while the form is inside an event on page 1:
            // "first(busy)@1". The page suffix lets the paging tests see the page the nested query
            // saw.
            m_ran << action.GetAttribute("note") + (form.Life() == FormLife::InEvent ? "(busy)" : "")
                         + QString("@%1").arg(form.m_actions.m_nPage);
            return true;
        });
        // Sets the error text and returns false, so the list fails at this point. The reset_detail
        // test uses this to force a rollback of what ran before it.
        dispatcher.Register("check", [](D_T1& form, const CXmlNode&, int, const QString&) {
            form.m_actions.m_db.m_strError = "refused";
            return false;
        });
        // A known clipboard text lets the copy tests tell "copied nothing" apart from "copied an
        // empty string".
        QGuiApplication::clipboard()->setText("before");
    }

    void TearDown() override
    {
        // QPointer turns null for forms already deleted by a close, and deleting null does
        // nothing. Forms still alive are deleted here.
        for (const QPointer<D_T1>& form : m_forms)
            delete form.data();
        CActionDispatcher::Instance().Clear();
        SetMessageSink(m_previousSink);
        // Restored after the dispatcher is cleared and the sink put back.
        theApp() = m_saved;
        // An empty path drops the program-folder override again.
        SetModuleFolderOverride(QString());
    }

    // Builds a form with the real control builder and event runner. It wraps the dialog markup in
    // html/head/body, then loads and creates it. EXPECT rather than ASSERT is used because this
    // helper returns a value.
    D_T1* Open(const QString& dialog, const QString& head = "<head title='t' pos='0,0,400,300'/>")
    {
        auto* form = new D_T1;
        // Recorded before anything can fail, so TearDown deletes the form even if loading breaks.
        m_forms << form;
        form->SetBuilder(std::make_unique<QvControls>());
        form->SetEvents(std::make_unique<CFormEventRunner>());
        form->m_strMenuUid = "7";
        const QString text = "<html id='0'>" + head + "<body><dialog>" + dialog
                             + "</dialog></body></html>";
        EXPECT_TRUE(form->LoadDescription(text));
        EXPECT_TRUE(form->Create());
        return form;
    }

    // Button with the given id, placed id*30 down so buttons don't overlap. For example, id 2
    // gives pos 0,60,80,24 and value b2. Its CLICK list is the given markup.
    static QString Button(int id, const QString& click)
    {
        return QString("<button id='%1' pos='0,%2,80,24' value='b%1'><ACTION><CLICK>%3</CLICK></ACTION></button>")
            .arg(id)
            .arg(id * 30)
            .arg(click);
    }

    // Grid with two columns. Column 0 holds the name and column 1 the count.
    static QString Grid(int id)
    {
        return QString("<table id='%1' pos='100,0,200,100'><PARA><col_info><col id='1' name='名称' width='80'/>"
                       "<col id='2' name='数量' width='60'/></col_info></PARA></table>")
            .arg(id);
    }

    static CListCtrlEx* GridOf(D_T1* form, int id)
    {
        // Controls are reached by description id plus 1024, so grid 3 is 1027 and button 1 is
        // 1025. The cast yields null if that control is no grid.
        return qobject_cast<CListCtrlEx*>(form->GetDlgItem(id + 1024));
    }

    static void AddRow(CListCtrlEx* grid, const QString& key, const QString& name, const QString& count)
    {
        // Appends at the end with the name in column 0 and the count in column 1. The row's key is
        // given the unchanged state, as if it came from the database.
        const int row = grid->InsertRow(grid->GetItemCount(), name);
        grid->SetItemText(row, 1, count);
        grid->SetRowData(row, nullptr, key, kRowUnchanged);
    }

    // Its path is set as the module folder override in SetUp.
    TempFolder m_programFolder; // the program folder while the test runs
    AppState m_saved;
    MessageSink m_previousSink;
    std::unique_ptr<DbTestDatabase> m_database;
    // QPointer so forms that deleted themselves on close are not deleted twice.
    QList<QPointer<D_T1>> m_forms;
    QStringList m_messages;
    // One entry per `query_to_head` run, in order.
    QStringList m_ran;
};

// `send_click` only queues button 2. Button 1's list finishes first, and the queued click runs
// once the event loop turns, as an event of its own.
TEST_F(FormWindowActionsTest, SendClickRunsTheButtonOnceAfterTheEvent)
{
    D_T1* form = Open(Button(1, "<send_click target_ids='2'/><query_to_head note='first'/>")
                      + Button(2, "<query_to_head note='second'/>"));
    // 1025 is button 1.
    form->FireEvent(1025, "CLICK");
    EXPECT_EQ(m_ran, QStringList({"first(busy)@1"}));
    // Gives the event loop time to deliver the queued click.
    QTest::qWait(20);
    EXPECT_EQ(m_ran, QStringList({"first(busy)@1", "second(busy)@1"}));
}

// `sendmessage` runs button 2's list at once, nested inside button 1's, so "nested" comes before
// "after". A disabled target is passed over and the rest of the list still runs.
TEST_F(FormWindowActionsTest, SendMessageRunsTheListNestedUnlessDisabled)
{
    D_T1* form = Open(Button(1, "<sendmessage target_ids='2' values='CLICK'/><query_to_head note='after'/>")
                      + Button(2, "<query_to_head note='nested'/>"));
    form->FireEvent(1025, "CLICK");
    EXPECT_EQ(m_ran, QStringList({"nested(busy)@1", "after(busy)@1"}));
    m_ran.clear();
    // 1026 is button 2.
    form->GetDlgItem(1026)->setEnabled(false);
    form->FireEvent(1025, "CLICK");
    EXPECT_EQ(m_ran, QStringList({"after(busy)@1"}));
}

// Lists that run one another in a loop stop the event once they nest as
// deep as lists may, with a message; nothing after the loop runs, and the
// next event starts from no nesting.
TEST_F(FormWindowActionsTest, ListsRunningEachOtherInALoopStopTheEvent)
{
    // Each loop re-enters button 1's list. Through sendmessage, each round passes button 2's list
    // as well, which is why the limit is reached after MaxNestedLists/2 + 1 entries of button 1.
    // `click_page` and `print_pre` re-enter button 1 directly, so it is entered MaxNestedLists + 1
    // times.
    const struct
    {
        QString buttons;
        int entries; // how often button 1's list was entered
    } loops[] = {
        {Button(1, "<query_to_head note='in'/><sendmessage target_ids='2' values='CLICK'/><query_to_head note='after'/>")
             + Button(2, "<sendmessage target_ids='1' values='CLICK'/>"),
         D_T1::MaxNestedLists / 2 + 1},
        {Button(1, "<query_to_head note='in'/><click_page><para_info page='1' button_id='1'/></click_page>"
                   "<query_to_head note='after'/>"),
         D_T1::MaxNestedLists + 1},
        {Button(1, "<query_to_head note='in'/><print_pre target_ids='1'/><query_to_head note='after'/>"),
         D_T1::MaxNestedLists + 1},
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.buttons.toStdString());
        m_ran.clear();
        m_messages.clear();
        // Button 3 is added so the loop form can prove the next event runs normally.
        D_T1* form = Open(loop.buttons + Button(3, "<query_to_head note='next'/>"));
        form->FireEvent(1025, "CLICK");
        EXPECT_EQ(m_ran.size(), loop.entries);
        EXPECT_FALSE(m_ran.contains("after(busy)@1"));
        // Exactly one message, so the stop is reported once and not at every nesting level.
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages.first().contains(FormTexts::ListsNestedTooDeep.arg(D_T1::MaxNestedLists)))
            << m_messages.first().toStdString();
        m_ran.clear();
        // 1027 is button 3. It runs with no nesting left over from the stopped event.
        form->FireEvent(1027, "CLICK");
        EXPECT_EQ(m_ran, QStringList{"next(busy)@1"});
    }
}

// Traced cases. From page 1, previous gives 0, since there is no lower bound. Last gives the page
// count, 9. The unknown code 7 leaves page 4 as it was.
TEST_F(FormWindowActionsTest, ClickPageMovesThePageForTheNestedQuery)
{
    // page: 1 first, 2 previous, 3 next, 4 last; no bound applies.
    const struct
    {
        int page;
        int before;
        int expected;
    } cases[] = {{1, 5, 1}, {2, 1, 0}, {3, 2, 3}, {4, 2, 9}, {7, 4, 4}};
    for (const auto& c : cases) {
        D_T1* form = Open(Button(1, QString("<click_page><para_info page='%1' button_id='2'/></click_page>").arg(c.page))
                          + Button(2, "<query_to_head note='q'/>"));
        // Paging state is set directly, before the click, as a query would have left it.
        form->m_actions.m_nPage = c.before;
        form->m_actions.m_nPageCount = 9;
        m_ran.clear();
        form->FireEvent(1025, "CLICK");
        EXPECT_EQ(m_ran, QStringList({QString("q(busy)@%1").arg(c.expected)})) << c.page;
        // Every case, the unknown code included, marks paging for reset.
        EXPECT_TRUE(form->m_actions.m_bResetPaging);
    }
}

// `{{p1}}` takes the text of the control named by the first p, `{{\t}}` becomes a tab and `{{\n}}`
// becomes CR LF. For example, boxes 5 and 6 with `'{{p1}}{{\t}}{{p2}}{{\n}}end'` give
// "甲\t乙\r\nend". With no p entries the clipboard keeps "before". An unknown control id 99 also
// leaves it and shows one message.
TEST_F(FormWindowActionsTest, CopyContentFillsTheTemplateOrCopiesNothing)
{
    const QString boxes = "<textbox id='5' pos='0,200,80,20' value='甲'/><textbox id='6' pos='0,230,80,20' value='乙'/>";
    const struct
    {
        QString action;
        QString clipboard;
        bool failed;
    } cases[] = {
        {"<copycontent values='{{p1}}{{\\t}}{{p2}}{{\\n}}end'><para_info><p value='5'/><p value='6'/></para_info>"
         "</copycontent>",
         "甲\t乙\r\nend", false},
        {"<copycontent values='{{\\t}}{{\\n}}'><para_info><p value='5'/></para_info></copycontent>", "\t\r\n", false},
        {"<copycontent values='{{\\t}}{{\\n}}'><para_info/></copycontent>", "before", false},
        {"<copycontent values='x{{p1}}'><para_info><p value='99'/></para_info></copycontent>", "before", true},
    };
    for (const auto& c : cases) {
        // Reset per case so an earlier copy cannot satisfy a later "before".
        QGuiApplication::clipboard()->setText("before");
        m_messages.clear();
        D_T1* form = Open(boxes + Button(1, c.action));
        form->FireEvent(1025, "CLICK");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard) << c.action.toStdString();
        EXPECT_EQ(m_messages.size(), c.failed ? 1 : 0) << c.action.toStdString();
        if (c.failed && !m_messages.isEmpty()) {
            // The message carries the bad id, 99, after its fixed text.
            EXPECT_TRUE(m_messages.first().contains("控件指向出错:\n99")) << m_messages.first().toStdString();
        }
    }
}

TEST_F(FormWindowActionsTest, SetFocusSelectsTheWholeText)
{
    D_T1* form = Open("<textbox id='5' pos='0,200,80,20' value='abc'/>" + Button(1, "<set_focus target_ids='5'/>"));
    // The window is made active so the focus request can take effect.
    form->activateWindow();
    form->FireEvent(1025, "CLICK");
    // Text box 5 is 1029.
    auto* box = qobject_cast<QLineEdit*>(form->GetDlgItem(1029));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->selectedText(), "abc");
}

// Loads a demo form from the folder the build defines instead of using Open. Control 1029 copies
// two labelled fields; 1032 closes the form.
TEST_F(FormWindowActionsTest, DemoFormCopiesFocusesAndCloses)
{
    QFile file(QStringLiteral(TEMBRA_DEMO_FORMS) + "/24_events.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto* form = new D_T1;
    // Turns null once the deferred close has deleted the form.
    QPointer<D_T1> guard = form;
    m_forms << form;
    form->SetBuilder(std::make_unique<QvControls>());
    form->SetEvents(std::make_unique<CFormEventRunner>());
    ASSERT_TRUE(form->LoadDescription(QString::fromUtf8(file.readAll())));
    ASSERT_TRUE(form->Create());
    form->FireEvent(1029, "CLICK");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "客户: 华北贸易\t电话: 010-5555\r\n");
    form->FireEvent(1032, "CLICK");
    // The close is carried out after the event, so it needs a turn of the event loop.
    QTest::qWait(20);
    EXPECT_TRUE(guard.isNull());
}

// `close` does not cut the list short: "still" runs, and the form is gone only after the event.
TEST_F(FormWindowActionsTest, CloseIsCarriedOutAfterTheEvent)
{
    QPointer<D_T1> form = Open(Button(1, "<close/><query_to_head note='still'/>"));
    form->FireEvent(1025, "CLICK");
    EXPECT_EQ(m_ran, QStringList({"still(busy)@1"}));
    QTest::qWait(20);
    EXPECT_TRUE(form.isNull());
}

// `values='0'` hands back the selected row's key, 42. `values='2'` hands back the count column, 7.
// With no row selected, the slot keeps "unchanged" and the picker stays open.
TEST_F(FormWindowActionsTest, ReturnSelectedHandsTheChoiceToTheOpener)
{
    // Not a picker: nothing happens and nothing closes.
    D_T1* plain = Open(Grid(3) + Button(1, "<return_selected table_id='3'/>"));
    AddRow(GridOf(plain, 3), "41", "钉", "2");
    GridOf(plain, 3)->SelectRow(0, true);
    plain->FireEvent(1025, "CLICK");
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(m_messages.isEmpty());

    const struct
    {
        QString values;
        bool select;
        QString expected;
        bool closed;
    } cases[] = {{"0", true, "42", true}, {"2", true, "7", true}, {"0", false, "unchanged", false}};
    for (const auto& c : cases) {
        QString slot = "unchanged";
        D_T1* picker = Open(Grid(3) + Button(1, QString("<return_selected table_id='3' values='%1'/>").arg(c.values)));
        // Kept alive on close, so isVisible still answers whether the choice closed it.
        picker->setAttribute(Qt::WA_DeleteOnClose, false);
        // Giving a return slot is what makes the form a picker here.
        picker->m_pReturnSlot = &slot;
        AddRow(GridOf(picker, 3), "41", "钉", "2");
        AddRow(GridOf(picker, 3), "42", "钳", "7");
        if (c.select)
            GridOf(picker, 3)->SelectRow(1, true);
        picker->FireEvent(1025, "CLICK");
        EXPECT_EQ(slot, c.expected) << c.values.toStdString();
        EXPECT_EQ(picker->isVisible(), !c.closed) << c.values.toStdString();
    }
}

// `values='2'` marks rows and keeps their keys. `values='1'` turns every row into a new row with
// key "0" and empties the deleted list. When a later action fails, the reset is rolled back, keys
// included.
TEST_F(FormWindowActionsTest, ResetDetailMarksRowsAndARollbackGivesThemBack)
{
    D_T1* form = Open(Grid(3) + Button(1, "<reset_detail target_ids='3' values='1'/>")
                      + Button(2, "<reset_detail target_ids='3' values='2'/>")
                      + Button(4, "<reset_detail target_ids='3' values='2'/><check/>")
                      + Button(5, "<reset_detail target_ids='3' values='1'/><check/>"));
    CListCtrlEx* grid = GridOf(form, 3);
    AddRow(grid, "41", "钉", "2");
    AddRow(grid, "42", "钳", "7");
    // A pending deletion, so the test can see that `values='1'` drops it.
    form->m_actions.m_deletedUids.Add(grid, "9");

    // 1028 is button 4, where the mark is followed by the failing `check`.
    form->FireEvent(1028, "CLICK"); // fails after the reset: rolled back
    EXPECT_EQ(grid->GetRowKey(1)->nState, kRowUnchanged);
    // 1029 is button 5, where the renew is followed by `check`, so the "0" keys must be undone.
    form->FireEvent(1029, "CLICK"); // the keys come back with the states
    EXPECT_EQ(grid->GetRowKey(0)->strKey, "41");
    EXPECT_EQ(grid->GetRowKey(1)->strKey, "42");
    EXPECT_EQ(grid->GetRowKey(1)->nState, kRowUnchanged);

    // 1026 is button 2, which marks the rows for real.
    form->FireEvent(1026, "CLICK");
    EXPECT_EQ(grid->GetRowKey(0)->strKey, "41");
    EXPECT_EQ(grid->GetRowKey(1)->nState, kRowMarked);

    // 1025 is button 1, which renews both rows.
    form->FireEvent(1025, "CLICK");
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(grid->GetRowKey(row)->strKey, "0");
        EXPECT_EQ(grid->GetRowKey(row)->nState, kRowNew);
    }
    EXPECT_TRUE(form->m_actions.m_deletedUids.IsEmpty());
}

// Id 0 shows a separator. 乙 points at button 3, which is disabled, so its item is greyed. Choosing
// 甲 clicks button 2, but only after the event, so "menu done" runs first.
TEST_F(FormWindowActionsTest, MenuGreysDisabledItemsAndClicksTheChosenOneAfterTheEvent)
{
    D_T1* form = Open(Button(1, "<menu><i id='2' name='甲' color='5'/><i id='0'/><i id='3' name='乙' color='31'/>"
                                "<i id='2' name='丙' color='0'/><i id='2' name='丁' color='30'/></menu>"
                                "<query_to_head note='menu done'/>")
                      + Button(2, "<query_to_head note='two'/>") + Button(3, "<query_to_head note='three'/>"));
    // 1027 is button 3.
    form->GetDlgItem(1027)->setEnabled(false);
    QStringList shown;
    // The menu blocks inside FireEvent, so this timer fires inside the popup's own loop. It
    // records each item and then takes the first item with Return.
    QTimer::singleShot(50, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            shown << (action->isSeparator() ? "-"
                                            : action->text() + (action->isEnabled() ? "" : "(grey)")
                                                  + (action->icon().isNull() ? "" : "(dot)"));
        }
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    form->FireEvent(1025, "CLICK");
    EXPECT_EQ(shown, QStringList({"甲(dot)", "-", "乙(grey)", "丙", "丁(dot)"}));
    EXPECT_EQ(m_ran, QStringList({"menu done(busy)@1"}));
    QTest::qWait(20);
    EXPECT_EQ(m_ran, QStringList({"menu done(busy)@1", "two(busy)@1"}));
}

TEST_F(FormWindowActionsTest, SelectFileWritesThePathOrFailsOnCancel)
{
    D_T1* form = Open("<textbox id='5' pos='0,200,280,20' value=''/>"
                      + Button(1, "<select_file target_ids='5' values='pic'/><query_to_head note='after'/>"));
    // Two rounds on one form: a chosen file, then a cancel.
    for (const bool choose : {true, false}) {
        m_ran.clear();
        m_messages.clear();
        QStringList asked;
        // Replaces the file dialog. The title and filter it is asked with are recorded; it returns
        // an existing file path or, for a cancel, an empty string.
        form->m_actions.SetFileChooser([&asked, choose](const QString& title, const QString& filter) {
            asked << title << filter;
            return choose ? QCoreApplication::applicationFilePath() : QString();
        });
        form->FireEvent(1025, "CLICK");
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0], "打开文件");
        // Filter built from `values='pic'`: all files, then the picture types.
        EXPECT_EQ(asked[1], "All Files(*.*)|*.*|Pic Files|*.jpeg;*.jpg;*.png;*.bmp||");
        if (choose) {
            // Text box 5 (1029) receives the chosen path, and the list goes on.
            EXPECT_EQ(qobject_cast<QLineEdit*>(form->GetDlgItem(1029))->text(), QCoreApplication::applicationFilePath());
            EXPECT_EQ(m_ran, QStringList({"after(busy)@1"}));
        } else {
            // The list stops; a cancel has no text of its own to show.
            EXPECT_TRUE(m_ran.isEmpty());
            EXPECT_TRUE(m_messages.isEmpty());
        }
    }
}

// Box 5 holds the page, and box 6 holds the filter path, e.g. `p,class,k` for tag, attribute and
// value. The page has 9 elements (table, two tr, four td, b, p), so a match of 1 reads " 9 -  1  -
// Html Elements found" in the result box. With no match, the target box gets " 9 - Html Elements
// found".
TEST_F(FormWindowActionsTest, HtmlNodeTextAndListReadTheFilteredElements)
{
    const QString page = "<table><tr><td>a1</td><td><b>x</b></td><td>a2</td></tr><tr><td>b1</td></tr></table>"
                         "<p class=\"k\">keep</p>";
    D_T1* form = Open("<textbox id='5' pos='0,200,280,20'/><textbox id='6' pos='0,230,280,20'/>"
                      "<textbox id='7' pos='0,260,280,20'/><textbox id='8' pos='0,290,280,20'/>" + Grid(3)
                      + Button(1, "<get_html_node_text><para_info_where html_id='5' path_id='6' target_id='7' "
                                  "result_id='8'/></get_html_node_text>")
                      + Button(2, "<get_html_list><para_info_where html_id='5' path_id='6' table_id='3'/>"
                                  "</get_html_list>")
                      + Button(4, "<get_html_node_text><para_info_where html_id='99' path_id='6' target_id='7' "
                                  "result_id='8'/></get_html_node_text>"));
    // Read and write text boxes by description id, using the same +1024 mapping.
    auto text = [form](int id) { return qobject_cast<QLineEdit*>(form->GetDlgItem(id + 1024))->text(); };
    auto set = [form](int id, const QString& value) {
        qobject_cast<QLineEdit*>(form->GetDlgItem(id + 1024))->setText(value);
    };
    set(5, page);

    set(6, "p,class,k");
    form->FireEvent(1025, "CLICK");
    EXPECT_EQ(text(7), "keep");
    EXPECT_EQ(text(8), " 9 -  1  - Html Elements found");

    set(6, "p,class,none");
    form->FireEvent(1025, "CLICK");
    EXPECT_EQ(text(7), " 9 - Html Elements found");

    set(7, "kept");
    // 1028 is button 4, whose html_id 99 names no control.
    form->FireEvent(1028, "CLICK"); // no page control: nothing
    EXPECT_EQ(text(7), "kept");
    EXPECT_TRUE(m_messages.isEmpty());

    set(6, "tr\r\ntd");
    // A stale row shows the list replaces the grid's rows rather than appending.
    AddRow(GridOf(form, 3), "1", "old", "");
    form->FireEvent(1026, "CLICK");
    CListCtrlEx* grid = GridOf(form, 3);
    // The "tr" line makes empty rows; the "td" line has no row to fill.
    EXPECT_EQ(grid->GetItemCount(), 2);
    EXPECT_EQ(grid->GetItemText(0, 0), "");

    // No filter: every element in document order; a cell whose text is
    // markup is skipped, its inner element fills the cell instead.
    set(6, "");
    form->FireEvent(1026, "CLICK");
    ASSERT_EQ(grid->GetItemCount(), 2);
    EXPECT_EQ(QStringList({grid->GetItemText(0, 0), grid->GetItemText(0, 1)}), QStringList({"a1", "x"}));
    EXPECT_EQ(QStringList({grid->GetItemText(1, 0), grid->GetItemText(1, 1)}), QStringList({"b1", "keep"}));
}

// An action holds a modal message box open during the event. Meanwhile a second form's timer, a
// key press and a close request arrive. None of them may run inside the event; the timer tick and
// the close happen afterwards.
TEST_F(FormWindowActionsTest, OtherFormsWaitWhileAnEventShowsAMessageBox)
{
    // The stand-in of an action that asks the user: a message box parented
    // to the form, which runs the application loop until it is answered.
    QStringList duringBox;
    CActionDispatcher::Instance().Register(
        "show_dialog", [this, &duringBox](D_T1& form, const CXmlNode&, int, const QString&) {
            // Parented to the form, so exec runs a nested event loop while the event is still in
            // progress.
            QMessageBox box(QMessageBox::Question, "t", "sure?", QMessageBox::Ok | QMessageBox::Cancel, &form);
            box.setDefaultButton(QMessageBox::Ok);
            // Fires inside the box's loop. It snapshots m_ran at the moment the box is up, then
            // answers Ok.
            QTimer::singleShot(150, &box, [this, &box, &form, &duringBox] {
                // F1 clicks nothing behind the box; the window closing waits.
                QTest::keyClick(&box, Qt::Key_F1);
                form.close();
                duringBox = m_ran;
                QTest::keyClick(&box, Qt::Key_Return);
            });
            // The answer is recorded before the list goes on to "after box".
            m_ran << QString(box.exec() == QMessageBox::Ok ? "ok" : "cancel");
            return true;
        });
    QPointer<D_T1> asking = Open(Button(1, "<show_dialog/><query_to_head note='after box'/>")
                                     + Button(2, "<query_to_head note='hot key'/>"),
                                 "<head title='a' pos='0,0,400,300'><HOTKEY><para_info><k id='1' value='2'/>"
                                 "</para_info></HOTKEY></head>");
    // The second form has a timer that queues `query_to_head` every so often. Its ticks must wait
    // while the box is up.
    D_T1* ticking = Open(Button(3, "<query_to_head note='tick'/>"),
                         "<head title='b' pos='0,0,400,300' thread_id='3' time_split='30'/>");
    asking->FireEvent(1025, "CLICK");
    // Enter reached the box; the tick waited; the close was carried out at
    // the end of the event, not in the middle of it.
    EXPECT_TRUE(duringBox.isEmpty()) << duringBox.join(",").toStdString();
    EXPECT_EQ(m_ran.mid(0, 2), QStringList({"ok", "after box(busy)@1"}));
    // Enough time for the deferred close and at least one tick.
    QTest::qWait(60);
    EXPECT_TRUE(asking.isNull());
    EXPECT_TRUE(m_ran.contains("tick(busy)@1"));
    // The key pressed in the box never ran the asking form's hot key action.
    EXPECT_FALSE(m_ran.contains("hot key(busy)@1"));
    ticking->close();
}

// Runs work on the next modal window of type T once it shows.
template <typename T>
void WhenModal(QObject* context, std::function<void(T&)> work)
{
    // Parented to the context, so the poll is gone with it if no window ever shows.
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, [poll, work] {
        T* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* candidate = qobject_cast<T*>(top);
            // For D_T1, only modal forms count, so the visible opener, also a D_T1, is not taken.
            // If several match, the last in the list wins.
            if (candidate && candidate->isVisible() && (!std::is_same_v<T, D_T1> || qobject_cast<D_T1*>(top)->m_bModal))
                window = candidate;
        }
        if (!window)
            return;
        // The poll is scheduled for deletion before work runs, so it serves one window only.
        poll->deleteLater();
        work(*window);
    });
    poll->start(20);
}

// An edit button with no popup opens the text-detail dialog. CR LF shows as one break, so "a\r\nb"
// gives 2 lines. An accepted text that is the same leaves the owning cell's row unchanged. A
// changed text is written to the cell and marks the row changed.
TEST_F(FormWindowActionsTest, TextDetailDialogKeepsLineBreaksAndMarksOnlyChangedCells)
{
    D_T1* form = Open("<editbutton id='5' pos='0,200,200,22' value=''/>" + Grid(3));
    auto* box = qobject_cast<CFileEditCtrl*>(form->GetDlgItem(1029));
    ASSERT_TRUE(box);
    CListCtrlEx* grid = GridOf(form, 3);
    AddRow(grid, "41", "钉", "2");
    const struct
    {
        QString before;
        QString typed; // empty: accepted unchanged
        QString after;
        bool inCell;
        int state;
    } cases[] = {
        {"a\nb", "", "a\nb", false, kRowUnchanged},
        {"a\r\nb", "", "a\nb", false, kRowUnchanged},
        {"a", "", "a", true, kRowUnchanged},
        {"a", "x\ny", "x\ny", true, kRowChanged},
    };
    for (const auto& c : cases) {
        box->setText(c.before);
        // Reset per case, so only this case's edit can mark the row.
        grid->GetRowKey(0)->nState = kRowUnchanged;
        // With no owning grid, only the box's own text is involved.
        box->m_pOwnerGrid = c.inCell ? grid : nullptr;
        box->m_nOwnerRow = 0;
        box->m_nOwnerColumn = 1;
        grid->SetItemText(0, 1, c.before);
        int lines = 0;
        // Armed before Browse, because Browse blocks in the dialog.
        WhenModal<Dialog_TextBox_Info>(form, [&lines, &c](Dialog_TextBox_Info& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "文本详情");
            lines = dialog.Edit()->blockCount();
            if (!c.typed.isEmpty())
                dialog.Edit()->setPlainText(c.typed);
            // Clicks the dialog's push button (the first one findChild finds) to accept it.
            dialog.findChild<QPushButton*>()->click();
        });
        box->Browse();
        // For example, "a\nb" has one '\n', so 2 lines are expected.
        EXPECT_EQ(lines, c.before.count('\n') + 1) << c.before.toStdString();
        // QLineEdit keeps no line breaks: compare what the cell holds.
        if (c.inCell) {
            EXPECT_EQ(grid->GetItemText(0, 1), c.after);
            EXPECT_EQ(grid->GetRowKey(0)->nState, c.state) << c.typed.toStdString();
        }
    }
}

// `</dialog>` + popup + `<dialog>` places popup 9 between two dialog elements inside body. The
// edit button opens that popup as a modal picker; its choice, the name column through
// `values='1'`, fills the box. Inside a grid cell, it also fills the cell and marks the row
// changed.
TEST_F(FormWindowActionsTest, PickerResultGoesIntoTheBoxAndTheCell)
{
    const QString picker = "<popup><html id='9'><head title='选择' pos='0,0,300,200'/><body><dialog>" + Grid(3)
                           + Button(1, "<return_selected table_id='3' values='1'/>")
                           + "</dialog></body></html></popup>";
    D_T1* form = Open("<editbutton id='5' pos='0,200,200,22' value='' popup='9'/>" + Grid(4)
                      + "</dialog>" + picker + "<dialog>");
    auto* box = qobject_cast<CFileEditCtrl*>(form->GetDlgItem(1029));
    ASSERT_TRUE(box);
    CListCtrlEx* grid = GridOf(form, 4);
    AddRow(grid, "41", "钉", "2");
    for (const bool inCell : {false, true}) {
        box->m_pOwnerGrid = inCell ? grid : nullptr;
        box->m_nOwnerRow = 0;
        box->m_nOwnerColumn = 1;
        QString input;
        WhenModal<D_T1>(form, [&input](D_T1& picker) {
            // In a cell, the picker is given the owning row's key, 41.
            input = picker.m_strInput;
            CListCtrlEx* list = GridOf(&picker, 3);
            AddRow(list, "7", "扳手", "1");
            list->SelectRow(0, true);
            // 1025 is the picker's button 1.
            picker.FireEvent(1025, "CLICK");
            // Rejects a picker still open so Browse returns.
            if (picker.isVisible())
                picker.reject(); // the choice did not end it: the test fails, not hangs
        });
        box->Browse();
        EXPECT_EQ(box->text(), "扳手");
        if (inCell) {
            EXPECT_EQ(input, "41");
            EXPECT_EQ(grid->GetItemText(0, 1), "扳手");
            EXPECT_EQ(grid->GetRowKey(0)->nState, kRowChanged);
        }
    }
    // A cancelled picker leaves the box as it was.
    box->setText("kept");
    // A rejected picker writes nothing back.
    WhenModal<D_T1>(form, [](D_T1& picker) { picker.reject(); });
    box->Browse();
    EXPECT_EQ(box->text(), "kept");
}

// Clicks a control through its window, as the window system delivers a click.
void ClickThroughWindow(QWidget* control)
{
    // Clicks at the control's centre, mapped into its window, through the window handle. The click
    // thus takes the path that modal blocking applies to, unlike a direct click on the widget.
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
    // Delivers the click before the caller checks focus.
    QCoreApplication::processEvents();
}

// While a picker is open it is the active modal widget. Clicks into the opener reach none of its
// controls, and a close asked for meanwhile waits until the picker ends.
TEST_F(FormWindowActionsTest, APickerIsModalAndItsOpenerWaitsForIt)
{
    const QString picker = "<popup><html id='9'><head title='选择' pos='0,0,300,200'/><body><dialog>"
                           "</dialog></body></html></popup>";
    QPointer<D_T1> form = Open("<editbutton id='5' pos='0,10,200,32' value='' popup='9'/>"
                               "<textbox id='6' pos='220,10,320,34'/></dialog>" + picker + "<dialog>");
    auto* box = qobject_cast<CFileEditCtrl*>(form->GetDlgItem(1029));
    // Text box 6 is 1030.
    QWidget* other = form->GetDlgItem(1030);
    ASSERT_TRUE(box && other);
    bool openerStayed = false;
    WhenModal<D_T1>(form, [&](D_T1& picker) {
        EXPECT_EQ(QApplication::activeModalWidget(), &picker);
        // A click into the opener reaches none of its controls.
        ClickThroughWindow(other);
        EXPECT_NE(QApplication::focusWidget(), other);
        // A close asked for meanwhile (a timer's action, say) waits.
        form->close();
        QCoreApplication::processEvents();
        // Flushing deferred deletes shows the opener was not deleted while the picker was up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        openerStayed = form && form->isVisible() && picker.isVisible();
        picker.reject();
    });
    box->Browse();
    EXPECT_TRUE(openerStayed);
    // A few rounds of events and deferred deletes let the waiting close be carried out. Afterwards
    // the form is either deleted or hidden.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(form.isNull() || !form->isVisible());
}

} // namespace
