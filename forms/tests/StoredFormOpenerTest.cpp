// Opening a menu entry's stored form: reading and decoding c_menu_dh.form_0,
// the redirecting head, and what reaches the opened window.
#include "D_T1.h"
#include "EventTexts.h"
#include "FormTexts.h"
#include "PlainControlBuilder.h"
#include "StoredFormOpener.h"
#include "db/DbConnection.h"
#include "db/DbSchema.h"
#include "db/DbTexts.h"
#include "db/tests/DbTestDatabase.h"
#include "state/AppState.h"
#include "text/Cp936.h"
#include "state/MessageSink.h"
#include "files/ModuleFolder.h"
#include "text/TextScramble.h"
#include "text/TreeItems.h"
#include "files/FileHelpers.h"
#include "storedform/LzwDecode.h"
#include "storedform/LzwEncode.h"
#include "storedform/LzwTexts.h"
#include "TempFolder.h"

#include <QApplication>
#include <QCursor>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QByteArray Stored(const QString& form)
{
    // Encodes the form as its raw UTF-16 code units, two bytes per QChar (hence size() * 2), and
    // passes them with 12 to LzwEncode, producing the bytes stored in form_0.
    return LzwEncode(QByteArray(reinterpret_cast<const char*>(form.utf16()), form.size() * 2), 12);
}

QString Form(const QString& head, int buttonId)
{
    // Builds the smallest usable form: the given head, then one button whose id the tests look up
    // later as buttonId + D_T1::ControlIdBase.
    return QStringLiteral("<html version='1.0' id='0'>%1<body><dialog><button id='%2' pos='1,1,80,20' value='b'/>"
                          "</dialog></body></html>")
        .arg(head)
        .arg(buttonId);
}

// A form whose only control is a panel, whose page holds a panel, and so
// on, depth panels deep.
QString NestedPanels(int depth)
{
    // The opening string is repeated depth times, then the closing string is repeated depth times,
    // so the tags stay balanced. With depth 2, the outer dialog holds a panel, whose page's dialog
    // holds a second panel.
    return QStringLiteral("<html version='1.0' id='0'><head title='嵌套'/><body><dialog>")
         + QStringLiteral("<panel id='1' pos='0,0,400,300'><html id='1'><body><dialog>").repeated(depth)
         + QStringLiteral("</dialog></body></html></panel>").repeated(depth) + QStringLiteral("</dialog></body></html>");
}

// On SQLite and PostgreSQL (the test parameter, 2 or 3).
class StoredFormOpener : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Points the module folder at the temporary folder first, so the log file the opener
        // writes lands where the tests look for it and can be removed.
        SetModuleFolderOverride(m_programFolder.path());
        ASSERT_FALSE(m_database.ConnectText().isEmpty()) << m_database.Problem().toStdString();
        // The opener gets its connection from the scrambled text in theApp(), not from m_db. The
        // tests below change this text to point the opener at other databases.
        theApp().m_strConnectText = ScrambleText(m_database.ConnectText(), 1);
        // Every form the opener creates gets the plain builder before it is built. The busy-cursor
        // test replaces this hook with its own builder.
        SetStoredFormSetUp([](D_T1& form) { form.SetBuilder(std::make_unique<CPlainControlBuilder>()); });
        // Collects every user message instead of showing it. The tests compare these with the
        // texts they expect.
        SetMessageSink([this](const QString& text) { m_messages << text; });
        m_db.SetConnectString(m_database.ConnectText());
        ASSERT_TRUE(m_db.Connect());
        // Creates the schema for the parameter's database kind (2 or 3) before any row is
        // inserted.
        ASSERT_TRUE(m_db.ExecuteScript(DbSchemaScript(GetParam())));
        AddEntry(1, 0, QByteArray()); // a folder
        AddEntry(10, 1, Stored(Form(QStringLiteral("<head title='十' type='t10'/>"), 5)));
        AddEntry(11, 1, Stored(Form(QStringLiteral("<head type='t11' popup='x:25:3;4:7'/>"), 6)));
        AddEntry(12, 1, Stored(Form(QStringLiteral("<head type='t12' popup='x:25'/>"), 6)));
        AddEntry(13, 1, Stored(Form(QStringLiteral("<head popup='x:99'/>"), 6)));
        AddEntry(14, 1, Stored(Form(QStringLiteral("<head popup='x:1 or 1=1'/>"), 6)));
        AddEntry(15, 1, Stored(QStringLiteral("<html version='1'/>"))); // 19 characters
        AddEntry(16, 0, Stored(Form(QString(), 6)));                     // not a leaf in the table
        AddEntry(17, 1, QByteArray("\x05\x00\x00\x00\x09garbage", 12));
        AddEntry(18, 1, QByteArray());
        AddEntry(19, 1, QByteArray::fromHex("ffffff7f19610086010000")); // declares 2 GB
        AddEntry(20, 1, Stored(QStringLiteral("这不是表单描述，只是一段普通的文字而已，不是XML")));
        AddEntry(21, 1, Stored(Form(QStringLiteral("<head popup='x:17'/>"), 6)));
        AddEntry(22, 1, Stored(Form(QString(), 6).replace(QStringLiteral("<dialog>"),
            QStringLiteral("<dialog>") + QStringLiteral("<static/>").repeated(CFormDescription::MaxFormControls))));
        // Static, so the 30,000-deep form is encoded once per process and reused by every test and
        // both parameters.
        static const QByteArray deep = Stored(NestedPanels(30'000)); // made once: it takes a while
        AddEntry(23, 1, deep);
        AddEntry(24, 1, Stored(NestedPanels(CFormDescription::MaxPageDepth + 1)));
        // Entry 25 is a redirect target only. It is not a leaf and gets no tree item, yet the
        // redirect from entries 11 and 12 still opens its form with control 7.
        AddEntry(25, 0, Stored(Form(QStringLiteral("<head title='二十五' type='t25'/>"), 7)));

        m_tree.setColumnCount(1);
        auto* folder = new QTreeWidgetItem(&m_tree, {QStringLiteral("文件夹")});
        folder->setData(0, kTreeItemDataRole, 1);
        // Entry 25 is left out of the tree, and 30 has an item but no row. Every item sits under
        // the folder, which is where Open and the tests search.
        for (const int uid : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 30}) { // 30: no row
            auto* item = new QTreeWidgetItem(folder, {QStringLiteral("项%1").arg(uid)});
            item->setData(0, kTreeItemDataRole, uid);
        }
    }
    void TearDown() override
    {
        // Deletes every window a test left open, so each test starts with no D_T1 top-level
        // widgets.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<D_T1*>(widget))
                delete widget;
        }
        m_db.Close();
        // Clears the hooks and resets the application state after closing the connection. This way
        // no lambda that captures this fixture outlives it.
        SetStoredFormSetUp({});
        SetMessageSink({});
        theApp() = AppState();
        SetModuleFolderOverride(QString());
    }

    void AddEntry(int uid, int leaf, const QByteArray& form)
    {
        // A null QByteArray is bound as a typed null QVariant, so form_0 becomes SQL NULL rather
        // than an empty value. Entries 1 and 18 rely on this.
        ASSERT_TRUE(m_db.ExecuteCommand(
            QStringLiteral("INSERT INTO c_menu_dh (uid_0, leaf_0, name_0, form_0) VALUES (?,?,?,?)"),
            {uid, leaf, QStringLiteral("项%1").arg(uid), form.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(form)}))
            << m_db.m_strErrorInfo.toStdString();
    }

    // Selects the entry and opens it; the opened window or null.
    D_T1* Open(int uid)
    {
        // Searches below the folder item for the item whose data role holds uid.
        m_tree.setCurrentItem(FindTreeItemByData(&m_tree, m_tree.topLevelItem(0), uid));
        StoredMenuForm stored;
        // Reading fails for a folder, a missing row or an unusable form. In that case no window is
        // started.
        if (!ReadSelectedMenuForm(&m_tree, stored))
            return nullptr;
        return StartPopupFormThread(stored);
    }

    TempFolder m_programFolder;
    DbTestDatabase m_database{GetParam()};
    CDbConnection m_db;
    QTreeWidget m_tree;
    QStringList m_messages;
};

TEST_P(StoredFormOpener, OpensTheLeafsFormWithItsValues)
{
    D_T1* form = Open(10);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->parentWidget());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("十"));
    EXPECT_EQ(form->m_strMenuUid, QStringLiteral("10"));
    EXPECT_EQ(form->m_strMenuName, QStringLiteral("项10"));
    EXPECT_EQ(form->m_strType, QStringLiteral("t10"));
    EXPECT_EQ(form->m_strDisabledIds, QString());
    // Control ids are offset by D_T1::ControlIdBase, so the stored button 5 is found as 5 +
    // ControlIdBase.
    EXPECT_TRUE(form->GetDlgItem(5 + D_T1::ControlIdBase));
}

TEST_P(StoredFormOpener, RedirectingHeadOpensTheOtherEntrysForm)
{
    // Each case shows what a head with a popup attribute carries over to the opened window. For
    // entry 11, 'x:25:3;4:7' gives menu uid 25, disabled ids "3;4" and hidden ids "7".
    struct Case
    {
        int uid;
        QString menuUid, disabled, hidden, type;
        int control; // a control of the opened form; 0: the empty form
    };
    // Entries 13 and 14 name uids with no row. Their text is still kept as the menu uid, and an
    // empty form opens.
    const Case cases[] = {
        {11, QStringLiteral("25"), QStringLiteral("3;4"), QStringLiteral("7"), QStringLiteral("t11"), 7},
        {12, QStringLiteral("25"), QString(), QString(), QStringLiteral("t12"), 7},
        {13, QStringLiteral("99"), QString(), QString(), QString(), 0},
        {14, QStringLiteral("1 or 1=1"), QString(), QString(), QString(), 0},
    };
    for (const Case& c : cases) {
        D_T1* form = Open(c.uid);
        ASSERT_TRUE(form) << c.uid;
        EXPECT_EQ(form->m_strMenuUid, c.menuUid) << c.uid;
        // The menu name stays that of the selected entry, even when the form comes from another
        // entry.
        EXPECT_EQ(form->m_strMenuName, QStringLiteral("项%1").arg(c.uid));
        EXPECT_EQ(form->m_strDisabledIds, c.disabled) << c.uid;
        EXPECT_EQ(form->m_strHiddenIds, c.hidden) << c.uid;
        EXPECT_EQ(form->m_strType, c.type) << c.uid;
        // The redirecting entry's own button 6 never appears, because only the target's form is
        // built.
        EXPECT_EQ(form->GetDlgItem(6 + D_T1::ControlIdBase), nullptr) << c.uid;
        if (c.control) {
            EXPECT_TRUE(form->GetDlgItem(c.control + D_T1::ControlIdBase)) << c.uid;
        }
        // Deleted here, so the next case's checks do not see this window.
        delete form;
    }
}

TEST_P(StoredFormOpener, OpensNothingWithoutAUsableForm)
{
    // Covers a folder, a form too short to use, a non-leaf, bytes that do not decode, and a NULL
    // form.
    for (const int uid : {1, 15, 16, 17, 18})
        EXPECT_EQ(Open(uid), nullptr) << uid;
    m_tree.setCurrentItem(nullptr);
    EXPECT_EQ(Open(0), nullptr);
    // A database that cannot be opened opens nothing either.
    theApp().m_strConnectText = ScrambleText(DbTestDatabase::AccessText(QStringLiteral("/nonexistent/x.mdb")), 1);
    EXPECT_EQ(Open(10), nullptr);
}

// A folder, no selection, and an entry that has no form by design (no leaf
// row) open nothing without a word.
TEST_P(StoredFormOpener, EntriesWithoutAFormByDesignStayQuiet)
{
    // 0 means no selection. Entry 30 has a tree item but no row.
    for (const int uid : {0, 1, 16, 30}) {
        SCOPED_TRACE(uid);
        m_tree.setCurrentItem(uid ? FindTreeItemByData(&m_tree, m_tree.topLevelItem(0), uid) : nullptr);
        // OpenSelectedMenuForm returns true even when nothing opens. The checks on messages and
        // the log are what separate quiet cases from reported ones.
        EXPECT_TRUE(OpenSelectedMenuForm(&m_tree));
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    EXPECT_FALSE(QFile::exists(m_programFolder.file(LogFileName)));
}

// A stored form that is there but cannot be opened says why, in a message
// box and in the log file, and opens no window.
TEST_P(StoredFormOpener, DamagedStoredFormIsReportedWithItsReason)
{
    const struct
    {
        int uid;
        QString reason;
    } cases[] = {
        {17, LzwTexts::Damaged},
        {19, LzwTexts::TooLong.arg(0x7fffffff).arg(kMaxDecodedBytes)},
        {20, FormTexts::NotXml},
        {21, LzwTexts::Damaged}, // redirected to entry 17
        {18, FormTexts::MenuFormEmpty},
        {15, FormTexts::MenuFormTooShort},
        {22, FormTexts::FormTooManyControls.arg(CFormDescription::MaxFormControls + 1)
                 .arg(CFormDescription::MaxFormControls)},
        {23, FormTexts::FormTooManyControls.arg(30'000).arg(CFormDescription::MaxFormControls)},
        {24, FormTexts::PagesNestedTooDeep.arg(CFormDescription::MaxPageDepth + 1).arg(CFormDescription::MaxPageDepth)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        m_messages.clear();
        // Removing the log before each case means the startsWith check only sees this case's
        // record.
        QFile::remove(m_programFolder.file(LogFileName));
        m_tree.setCurrentItem(FindTreeItemByData(&m_tree, m_tree.topLevelItem(0), c.uid));

        EXPECT_TRUE(OpenSelectedMenuForm(&m_tree));

        const QString text = FormTexts::MenuFormUnusable.arg(QStringLiteral("项%1").arg(c.uid), c.reason);
        EXPECT_EQ(m_messages, QStringList{text});
        // The log file is written in code page 936 with CRLF line ends, so the expected text is
        // converted the same way before comparing.
        EXPECT_TRUE(FromCp936(ReadWholeFile(m_programFolder.file(LogFileName)))
                        .startsWith(QString(text).replace(u'\n', QStringLiteral("\r\n"))));
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<D_T1*>(widget), nullptr);
    }
    // Nothing of a refused form is left over: the next entry opens.
    EXPECT_NE(Open(10), nullptr);
}

// A database that is gone or locked by another program is reported with
// its cause: the database's text for the user and the driver's message.
TEST_P(StoredFormOpener, UnreachableOrLockedDatabaseIsReportedWithItsCause)
{
    const QString name = QStringLiteral("项10");
    // The failing statement's text, which must reach the log but not the message shown to the
    // user.
    const QString sql = FormTexts::SelectLeafForm.arg(10);
    const auto expectReported = [&](const QString& cause, const QString& detail) {
        m_messages.clear();
        QFile::remove(m_programFolder.file(LogFileName));
        m_tree.setCurrentItem(FindTreeItemByData(&m_tree, m_tree.topLevelItem(0), 10));

        EXPECT_TRUE(OpenSelectedMenuForm(&m_tree));

        ASSERT_EQ(m_messages.size(), 1);
        // The message names the entry and starts with the cause line. The driver's own text
        // follows after the newline.
        const QString prefix = FormTexts::MenuFormUnusable.arg(name, cause + u'\n');
        EXPECT_TRUE(m_messages[0].startsWith(prefix)) << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].contains(detail, Qt::CaseInsensitive)) << m_messages[0].toStdString();
        EXPECT_FALSE(m_messages[0].contains(sql)) << "the SQL is for the log";
        EXPECT_TRUE(FromCp936(ReadWholeFile(m_programFolder.file(LogFileName)))
                        .startsWith(QString(m_messages[0]).replace(u'\n', QStringLiteral("\r\n"))));
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<D_T1*>(widget), nullptr);
    };

    // Held by another connection until it ends its transaction.
    if (GetParam() == 2) {
        // m_db is a separate connection. Its exclusive transaction keeps the opener's query from
        // reading until the COMMIT below.
        ASSERT_TRUE(m_db.ExecuteCommand(QStringLiteral("BEGIN EXCLUSIVE"))) << m_db.m_strErrorInfo.toStdString();
        expectReported(DbText::kQuery + u'\n' + DbText::kLocked, QStringLiteral("database is locked"));
        // Committing releases the lock, so the connection tests and the final open can reach the
        // table.
        EXPECT_TRUE(m_db.ExecuteCommand(QStringLiteral("COMMIT")));
    } else {
        m_db.BeginTrans();
        // The explicit table lock lasts until RollbackTrans, so the opener's query waits and runs
        // into its lock timeout.
        ASSERT_TRUE(m_db.ExecuteCommand(QStringLiteral("LOCK TABLE c_menu_dh IN ACCESS EXCLUSIVE MODE")))
            << m_db.m_strErrorInfo.toStdString();
        expectReported(DbText::kQuery + u'\n' + DbText::kLocked, QStringLiteral("lock timeout"));
        m_db.RollbackTrans();
    }

    // Gone: the database file removed, or no server where the text points.
    const QString connectText = theApp().m_strConnectText;
    if (GetParam() == 2) {
        const QString gone = m_database.Folder() + QStringLiteral("gone.mdb");
        theApp().m_strConnectText = ScrambleText(DbTestDatabase::AccessText(gone), 1);
        // The missing file's path must appear in the driver detail. The cause is the connect text
        // without surrounding white space.
        expectReported(DbText::kConnect.trimmed(), gone);
    } else {
        // Port 1 on the local host is expected to refuse the connection, so the detail mentions
        // connecting.
        theApp().m_strConnectText = ScrambleText(
            DbTestDatabase::PostgreSqlText(QStringLiteral("127.0.0.1"), QStringLiteral("1"), QStringLiteral("x"),
                                           QStringLiteral("x"), QStringLiteral("x")),
            1);
        expectReported(DbText::kConnect.trimmed(), QStringLiteral("connect"));
    }

    // Back again, the form opens.
    theApp().m_strConnectText = connectText;
    m_tree.setCurrentItem(FindTreeItemByData(&m_tree, m_tree.topLevelItem(0), 10));
    EXPECT_TRUE(OpenSelectedMenuForm(&m_tree));
    // Exactly one D_T1 window must be open. None may be left from the failed attempts, and no
    // second one may appear.
    int opened = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        opened += qobject_cast<D_T1*>(widget) != nullptr;
    EXPECT_EQ(opened, 1);
}

// Opening an entry from the tree reads and builds its form under the busy
// cursor, and gives the program's own cursor back.
TEST_P(StoredFormOpener, OpeningFromTheTreeShowsTheBusyCursor)
{
    class CursorNotingBuilder : public CPlainControlBuilder
    {
    public:
        explicit CursorNotingBuilder(QList<bool>& busy) : m_busy(busy) {}
        // Records whether the wait cursor is the override cursor at the moment the form is built,
        // then builds as usual.
        void Build(D_T1& form) override
        {
            const QCursor* cursor = QApplication::overrideCursor();
            m_busy << (cursor && cursor->shape() == Qt::WaitCursor);
            CPlainControlBuilder::Build(form);
        }

    private:
        QList<bool>& m_busy;
    };
    QList<bool> busy;
    // Captures busy by reference. It outlives the hook only because TearDown clears the hook
    // before this test's frame is gone.
    SetStoredFormSetUp([&busy](D_T1& form) { form.SetBuilder(std::make_unique<CursorNotingBuilder>(busy)); });
    m_tree.setCurrentItem(FindTreeItemByData(&m_tree, m_tree.topLevelItem(0), 10));
    EXPECT_TRUE(OpenSelectedMenuForm(&m_tree));
    // One build happened, and it ran under the wait cursor.
    EXPECT_EQ(busy, QList<bool>{true});
    // After opening, no override cursor is left on the stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Runs every test once on SQLite (2) and once on PostgreSQL (3), named after the database kind.
INSTANTIATE_TEST_SUITE_P(Kinds, StoredFormOpener, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "SQLite" : "PostgreSQL"; });

} // namespace
