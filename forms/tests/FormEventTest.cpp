// The event machinery and the keyword table through real form windows on
// SQLite and the PostgreSQL test server: transactions, rollback with the
// touched grid rows, rights, logs, column sums.
#include "ActionDispatcher.h"
#include "D_T1.h"
#include "EventTexts.h"
#include "FormEventRunner.h"
#include "QvControls.h"
#include "db/DbSchema.h"
#include "db/DbTexts.h"
#include "db/tests/DbTestDatabase.h"
#include "grid/ListCtrlEx.h"
#include "state/AppState.h"
#include "text/Cp936.h"
#include "state/MessageSink.h"
#include "files/ModuleFolder.h"
#include "text/TextScramble.h"
#include "files/FileHelpers.h"
#include "xml/XmlNode.h"
#include "FileModes.h"
#include "SmallDisk.h"
#include "TempFolder.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Parameterised by database kind, 2 for SQLite and 3 for PostgreSQL as the suite's names show.
// SetUp prepares a fresh test database, a t_item table and a user in group 5, points the app's
// global state at that database and swaps the dispatcher's handlers for test doubles; TearDown
// undoes this in reverse.
class FormEventTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // A copy of the global app state, written back in TearDown so the connect text and user
        // set below do not reach other tests.
        m_saved = theApp();
        // The log file goes into a folder of this test's own: test programs
        // run side by side must not share one.
        SetModuleFolderOverride(m_programFolder.path());
        m_previousSink = SetMessageSink([this](const QString& text) { m_messages << text; });
        m_database = std::make_unique<DbTestDatabase>(GetParam());
        // An empty connect text means the database could not be prepared; Problem says why.
        ASSERT_FALSE(m_database->ConnectText().isEmpty()) << m_database->Problem().toStdString();
        m_db.SetConnectString(m_database->ConnectText());
        ASSERT_TRUE(m_db.Connect()) << m_db.m_strErrorInfo.toStdString();
        ASSERT_TRUE(m_db.ExecuteScript(DbSchemaScript(GetParam()))) << m_db.m_strErrorInfo.toStdString();
        // A deferred unique key lets a commit fail on PostgreSQL.
        ASSERT_TRUE(m_db.ExecuteCommand(
            GetParam() == 3 ? "CREATE TABLE t_item (uid_0 SERIAL PRIMARY KEY, name_0 VARCHAR(50), "
                              "CONSTRAINT t_item_name UNIQUE (name_0) DEFERRABLE INITIALLY DEFERRED)"
                            : "CREATE TABLE t_item (uid_0 INTEGER PRIMARY KEY AUTOINCREMENT, name_0 VARCHAR(50))"))
            << m_db.m_strErrorInfo.toStdString();
        // Group 5 is the one the rights rows of RightsOfTheUsersGroup refer to.
        ASSERT_TRUE(m_db.ExecuteCommand("INSERT INTO c_user(id_0,name_0,user_group_uid_0) VALUES('clerk','Clerk',5)"));
        // The app holds its connect text scrambled; through it the form's event connection opens
        // the same database as m_db.
        theApp().m_strConnectText = ScrambleText(m_database->ConnectText(), 1);
        theApp().m_strUserUid = "1";
        theApp().m_strUserId = "clerk";

        CActionDispatcher& dispatcher = CActionDispatcher::Instance();
        // Cleared first so that no handler of an earlier test remains; Register accepts only names
        // of the keyword table, which these doubles use.
        dispatcher.Clear();
        // Test doubles of two handlers: a statement, and a grid change.
        dispatcher.Register("run_sql", [](D_T1& form, const CXmlNode& action, int, const QString&) {
            // Runs the sql attribute on the form's event connection, inside the event's
            // transaction; a false result fails the event.
            return form.m_actions.m_db.ExecuteCommand(action.GetAttribute("sql"));
        });
        dispatcher.Register("addrow", [](D_T1& form, const CXmlNode& action, int, const QString&) {
            // Control ids are offset by 1024, so table 2 is window 1026, as button 1 is 1025.
            auto* grid = qobject_cast<CListCtrlEx*>(form.GetDlgItem(action.GetAttributeInt("table_id", 0) + 1024));
            // Row states are saved before any change so a failed event can give them back.
            form.m_actions.SaveRowStates(grid);
            const int row = grid->InsertRow(0, "new");
            grid->SetRowData(row, nullptr, "0", kRowNew);
            for (int i = 1; i < grid->GetItemCount(); ++i)
                grid->GetRowKey(i)->nState = kRowChanged;
            // Re-sorting moves rows from where they were when saved; the failure test checks the
            // restored states by row key.
            grid->SortByColumn(0, false);
            return true;
        });
        dispatcher.Register("check", [](D_T1& form, const CXmlNode& action, int, const QString&) {
            // A non-empty refuse text becomes the error and fails the action; without it the
            // action succeeds.
            form.m_actions.m_db.m_strError = action.GetAttribute("refuse");
            return form.m_actions.m_db.m_strError.isEmpty();
        });
        dispatcher.Register("close", [](D_T1& form, const CXmlNode&, int, const QString&) {
            // Only asks for a close; FailedCommitIsAFailedEvent shows a failed event does not
            // carry it out.
            form.RequestClose();
            return true;
        });
    }

    void TearDown() override
    {
        // QPointer is null once a test has deleted its form, and deleting null does nothing. The
        // form goes before the dispatcher is cleared and the database closed.
        delete m_form.data();
        CActionDispatcher::Instance().Clear();
        m_db.Close();
        SetMessageSink(m_previousSink);
        theApp() = m_saved;
        SetModuleFolderOverride(QString());
    }

    // Builds a form with Qt controls and the event runner around the given dialog items. The menu
    // uid 7 matches the c_menu_button rows of the rights test, and the menu name appears in the
    // open log. Only the newest form is tracked in m_form.
    D_T1* Open(const QString& dialog, const QString& menuUid = "7")
    {
        auto* form = new D_T1;
        m_form = form;
        form->SetBuilder(std::make_unique<QvControls>());
        form->SetEvents(std::make_unique<CFormEventRunner>());
        form->m_strMenuUid = menuUid;
        form->m_strMenuName = "单据";
        const QString text = "<html id='0'><head title='t' pos='0,0,400,300'/><body><dialog>" + dialog
                             + "</dialog></body></html>";
        // EXPECT rather than ASSERT, since a fatal assertion cannot leave a function that returns
        // a value.
        EXPECT_TRUE(form->LoadDescription(text));
        EXPECT_TRUE(form->Create());
        return form;
    }

    // Every row of the tables an event may touch, as text.
    QString Snapshot()
    {
        QString all;
        // log_dh_open is included so a failed event is seen to leave no log row either; ordering
        // by uid_0 makes two snapshots comparable.
        for (const char* table : {"t_item", "log_dh_open", "c_user"}) {
            QStringList values;
            m_db.QueryAllToList(QString("SELECT * FROM %1 ORDER BY uid_0").arg(table), values);
            all += QString(table) + ":" + values.join('|') + "\n";
        }
        return all;
    }

    QString Value(const QString& sql)
    {
        // The marker is what Value returns if QueryValue leaves the text untouched.
        QString value = "<none>";
        m_db.QueryValue(sql, value);
        return value;
    }

    // A change of the database's settings reaches new sessions only, and the
    // program keeps its connections between clicks: the other sessions of
    // the database (the fixture's own excepted) are ended, as a restart of
    // the server ends them.
    bool EndOtherSessions()
    {
        // Each backend is asked to end and waited for up to 10000 ms; the pid test keeps the
        // fixture's own session.
        return m_db.ExecuteCommand("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                   "WHERE datname=current_database() AND pid<>pg_backend_pid()");
    }

    // The log file's text with its CR LF line ends read as line feeds.
    static QString LogFile()
    {
        // The file is read as code page 936 text.
        return FromCp936(ReadWholeFile(GetModuleFolder() + LogFileName)).replace("\r\n", "\n");
    }

    TempFolder m_programFolder;
    AppState m_saved;
    MessageSink m_previousSink;
    std::unique_ptr<DbTestDatabase> m_database;
    CDbConnection m_db;
    // A guarded pointer, nulled when the form is deleted, so TearDown never deletes it twice.
    QPointer<D_T1> m_form;
    QStringList m_messages;
};

// The sql attribute is in double quotes so the single quotes around %1 can stand in it.
const char* const Insert = "<run_sql sql=\"INSERT INTO t_item(name_0) VALUES('%1')\"/>";

TEST_P(FormEventTest, SuccessfulEventCommitsEveryWrite)
{
    D_T1* form = Open(QString("<button id='1' pos='0,0,80,24' value='存'><ACTION><CLICK>%1%2</CLICK></ACTION></button>")
                          .arg(QString(Insert).arg("a"), QString(Insert).arg("b")));
    form->FireEvent(1025, "CLICK");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t_item"), "2");
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(form->Life(), FormLife::Open);
    // The event's connection is closed again after the event, so each click connects anew.
    EXPECT_FALSE(form->m_actions.m_db.IsOpen());
}

// Each way an event can fail, at each place in a list of three writes: the
// database is as before, the grid's rows have their states back, the text is
// shown once and written to the log file.
TEST_P(FormEventTest, FailureAtAnyStepLeavesDatabaseAndGridAsBefore)
{
    const QString bad = "<run_sql sql=\"INSERT INTO no_such_table VALUES(1)\"/>";
    const QString refuse = "<check refuse='库存不足，不能保存'/>";
    QStringList failures = {bad, refuse};
    for (const QString& failure : failures) {
        // Two failures at four places give eight runs. addrow always comes first and the failure
        // is inserted after it: at 0 it follows addrow directly, at 3 it follows all three
        // inserts.
        for (int at = 0; at <= 3; ++at) {
            QStringList list = {"<addrow table_id='2'/>", QString(Insert).arg("x"), QString(Insert).arg("y"),
                                QString(Insert).arg("z")};
            list.insert(at + 1, failure);
            D_T1* form = Open("<table id='2' pos='0,0,200,100'><PARA><col_info><col id='1' value='a' width='50'/>"
                              "</col_info></PARA></table><button id='1' pos='0,0,80,24' value='存'><ACTION><CLICK>" + list.join("")
                              + "</CLICK></ACTION></button>");
            auto* grid = qobject_cast<CListCtrlEx*>(form->GetDlgItem(1026));
            for (const char* name : {"b", "a", "c"}) {
                const int row = grid->InsertRow(grid->GetItemCount(), name);
                // Keys are row + 10, so b, a and c get 10, 11 and 12; only a, key 11, is then
                // marked changed.
                grid->SetRowData(row, nullptr, QString::number(row + 10), kRowUnchanged);
            }
            grid->GetRowKey(1)->nState = kRowChanged;
            const QString before = Snapshot();
            m_messages.clear();

            form->FireEvent(1025, "CLICK");

            SCOPED_TRACE(QString("failure %1 at %2").arg(failure).arg(at).toStdString());
            EXPECT_EQ(Snapshot(), before);
            for (int row = 0; row < grid->GetItemCount(); ++row) {
                const ItemData* item = grid->GetRowKey(row);
                // addrow's new row keeps kRowNew, key 11 is changed again, and 10 and 12, which
                // addrow marked changed, are back to unchanged.
                const int expected = item->strKey == "0" ? kRowNew : item->strKey == "11" ? kRowChanged : kRowUnchanged;
                EXPECT_EQ(item->nState, expected) << "row key " << item->strKey.toStdString();
            }
            ASSERT_EQ(m_messages.size(), 1);
            EXPECT_FALSE(m_messages[0].isEmpty());
            // The log file begins with the same text that was shown.
            EXPECT_TRUE(LogFile().startsWith(m_messages[0]));
            EXPECT_EQ(form->Life(), FormLife::Open);
        }
    }
}

// An installation for all users: neither the program folder (the log file)
// nor the database may be written. The failed save is reported with its
// cause, the program goes on, and the form keeps what the user typed.
TEST_P(FormEventTest, ReadOnlyProgramFolderAndDatabaseReportTheFailureAndKeepTheForm)
{
    D_T1* form = Open(QString("<textbox id='2' pos='0,30,80,24'/><button id='1' pos='0,0,80,24' value='存'>"
                              "<ACTION><CLICK>%1</CLICK></ACTION></button>")
                          .arg(QString(Insert).arg("typed")));
    auto* edit = qobject_cast<QLineEdit*>(form->GetDlgItem(1026));
    ASSERT_NE(edit, nullptr);
    edit->setText("录入的内容");
    if (GetParam() == 3) {
        // ALTER DATABASE takes a name, not a parameter, so the current database's name is quoted
        // into the statement inside a DO block.
        ASSERT_TRUE(m_db.ExecuteCommand("DO $$BEGIN EXECUTE 'ALTER DATABASE ' || quote_ident(current_database()) "
                                        "|| ' SET default_transaction_read_only = on'; END$$"))
            << m_db.m_strErrorInfo.toStdString();
        ASSERT_TRUE(EndOtherSessions()) << m_db.m_strErrorInfo.toStdString();
    }
    const QString before = Snapshot();
    {
        // These objects live only within this block, and every check follows it.
        const ReadOnlyFolder program(m_programFolder.path());
        const std::optional<ReadOnlyFolder> database =
            GetParam() == 2 ? std::make_optional<ReadOnlyFolder>(m_database->Folder()) : std::nullopt;
        const BoundByFileModes bound;
        form->FireEvent(1025, "CLICK");
    }
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(m_messages.size(), 1);
    // The shown text starts with the statement heading and names the read-only cause.
    EXPECT_TRUE(m_messages[0].startsWith(DbText::kStatement)) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains(DbText::kReadOnly)) << m_messages[0].toStdString();
    // The program folder was read-only, so no log file was created.
    EXPECT_FALSE(QFile::exists(m_programFolder.file(LogFileName)));
    ASSERT_FALSE(m_form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(edit->text(), "录入的内容");
    EXPECT_EQ(form->Life(), FormLife::Open);
}

TEST_P(FormEventTest, FailedCommitIsAFailedEvent)
{
    if (GetParam() != 3)
        GTEST_SKIP() << "only PostgreSQL defers a check to the commit here";
    // Inserting the same name twice passes each statement, as the unique key is deferred, and
    // fails only at the commit; the close at the end of the list has run, but the failed event
    // does not carry its request out.
    D_T1* form = Open(QString("<button id='1' pos='0,0,80,24' value='存'><ACTION><CLICK>%1%1<close/></CLICK></ACTION></button>")
                          .arg(QString(Insert).arg("same")));
    const QString before = Snapshot();
    form->FireEvent(1025, "CLICK");
    EXPECT_EQ(Snapshot(), before);
    // The fixed text, and under it the database's reason for refusing the commit.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith(EventTexts::Failed + '\n')) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains("t_item_name")) << m_messages[0].toStdString();
    EXPECT_TRUE(form->isVisible()) << "a failed event carries out no close request";
    EXPECT_EQ(form->Life(), FormLife::Open);
}

// A database the event cannot reach (the SQLite file moved away, a
// PostgreSQL database that takes no connections): the click says so at once
// with the connection's reason, in the message and the log file; the typed
// input stays, and the click after the database is back saves it. The end
// of a cell edit says so too.
TEST_P(FormEventTest, DatabaseOutOfReachIsReportedAndTheNextClickTriesAgain)
{
    // The textbox is window 1026, the button 1025 and the table 1027, whose column runs a
    // statement at the end of a cell edit.
    D_T1* form = Open(QString("<textbox id='2' pos='0,30,80,24'/><button id='1' pos='0,0,80,24' value='存'>"
                              "<ACTION><CLICK>%1</CLICK></ACTION></button>"
                              "<table id='3' pos='0,60,200,100'><PARA><col_info><col id='1' title='a' width='50'>"
                              "<ENDEDIT><run_sql sql='SELECT 1'/></ENDEDIT></col></col_info></PARA></table>")
                          .arg(QString(Insert).arg("typed")));
    auto* edit = qobject_cast<QLineEdit*>(form->GetDlgItem(1026));
    ASSERT_NE(edit, nullptr);
    edit->setText("录入的内容");
    const QString file = m_database->Folder() + "test.mdb";
    const QString database = GetParam() == 3 ? Value("SELECT current_database()") : QString();
    // A database refuses to bar connections to itself: the server's
    // maintenance database does it.
    CDbConnection admin;
    // Makes the database reachable or not and reports whether that worked. For SQLite the file is
    // renamed to and from .away; for PostgreSQL the maintenance database switches
    // ALLOW_CONNECTIONS, and when barring, sessions still connected are ended as well.
    const auto reachable = [&](bool yes) {
        if (GetParam() == 2)
            return QFile::rename(yes ? file + ".away" : file, yes ? file : file + ".away");
        // The server's host, port and user come from the environment.
        admin.SetConnectString(DbTestDatabase::PostgreSqlText(qEnvironmentVariable("TEMBRA_TEST_PG_HOST"),
                                                              qEnvironmentVariable("TEMBRA_TEST_PG_PORT"), "postgres",
                                                              qEnvironmentVariable("TEMBRA_TEST_PG_USER"), ""));
        const bool done = admin.Connect()
                          && admin.ExecuteCommand(QString("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS %2")
                                                      .arg(database, yes ? "true" : "false"));
        admin.Close();
        return done && (yes || EndOtherSessions());
    };
    ASSERT_TRUE(reachable(false)) << admin.m_strErrorInfo.toStdString();

    form->FireEvent(1025, "CLICK");
    ASSERT_EQ(m_messages.size(), 1);
    // The connection heading comes first, then the connection's own reason: the missing file's
    // path or the server's refusal.
    EXPECT_TRUE(m_messages[0].startsWith(DbText::kConnect.trimmed() + '\n')) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains(GetParam() == 2 ? file : "not currently accepting connections"))
        << m_messages[0].toStdString();
    EXPECT_TRUE(LogFile().startsWith(m_messages[0])) << LogFile().toStdString();
    // The end of the cell edit fails too, since its statement cannot reach the database either.
    EXPECT_FALSE(form->FireEndEdit(1027, 0, 0));
    ASSERT_TRUE(reachable(true)) << admin.m_strErrorInfo.toStdString();
    ASSERT_EQ(m_messages.size(), 2);
    // The cell-edit text is its own line above the connection text shown for the click.
    EXPECT_EQ(m_messages[1], EventTexts::EndEditIncomplete + '\n' + m_messages[0]);
    EXPECT_EQ(edit->text(), "录入的内容");
    EXPECT_EQ(form->Life(), FormLife::Open);
    // No connection is left open after the failure.
    EXPECT_FALSE(form->m_actions.m_db.IsOpen());

    m_messages.clear();
    form->FireEvent(1025, "CLICK");
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    // With the database back, the retry saves the typed row once.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t_item"), "1");
}

// A connection that breaks while the event runs (its server ends it): the
// event fails with the database's reason, nothing of it stays, and the next
// click connects anew.
TEST_P(FormEventTest, ConnectionBrokenDuringTheEventIsReported)
{
    if (GetParam() != 3)
        GTEST_SKIP() << "an SQLite file has no connection that can break";
    // The middle statement ends its own backend, so the insert before it is lost with the
    // connection; button 3, window 1027, inserts only after.
    D_T1* form = Open(QString("<button id='1' pos='0,0,80,24' value='存'><ACTION><CLICK>%1"
                              "<run_sql sql='SELECT pg_terminate_backend(pg_backend_pid())'/>%2</CLICK></ACTION></button>"
                              "<button id='3' pos='0,0,80,24' value='再存'><ACTION><CLICK>%2</CLICK></ACTION></button>")
                          .arg(QString(Insert).arg("before"), QString(Insert).arg("after")));
    const QString before = Snapshot();
    form->FireEvent(1025, "CLICK");
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith(DbText::kStatement + '\n')) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains("terminating connection")) << m_messages[0].toStdString();
    EXPECT_TRUE(LogFile().startsWith(m_messages[0]));

    m_messages.clear();
    form->FireEvent(1027, "CLICK");
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    // Only the second click's row exists, so nothing of the first event was kept and the next
    // click connected anew.
    EXPECT_EQ(Value("SELECT name_0 FROM t_item"), "after");
}

// A save the database refuses shows the fixed text and, under it, the
// database's own reason, on every kind.
TEST_P(FormEventTest, RefusedSaveShowsTheDatabasesReason)
{
    struct Case
    {
        int kind;
        QString statement;
        QString reason; // a part of the database's text
    };
    // A row with uid 1 exists, so inserting uid 1 again breaks the key; on PostgreSQL 51
    // characters do not fit VARCHAR(50). Only cases of the running kind are tried.
    const QList<Case> cases = {
        {2, "INSERT INTO t_item(uid_0,name_0) VALUES(1,'b')", "UNIQUE constraint failed"},
        {3, "INSERT INTO t_item(uid_0,name_0) VALUES(1,'b')", "duplicate key"},
        {3, QString("INSERT INTO t_item(name_0) VALUES('%1')").arg(QString(51, 'x')), "value too long"},
    };
    ASSERT_TRUE(m_db.ExecuteCommand("INSERT INTO t_item(uid_0,name_0) VALUES(1,'a')"));
    for (const Case& c : cases) {
        if (c.kind != GetParam())
            continue;
        SCOPED_TRACE(c.statement.toStdString());
        m_messages.clear();
        D_T1* form = Open(QString("<button id='1' pos='0,0,80,24' value='存'><ACTION><CLICK>"
                                  "<run_sql sql=\"%1\"/></CLICK></ACTION></button>")
                              .arg(c.statement));
        form->FireEvent(1025, "CLICK");
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].startsWith(DbText::kStatement + '\n')) << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].contains(c.reason)) << m_messages[0].toStdString();
        EXPECT_FALSE(m_messages[0].contains("INSERT")) << "the statement belongs in the log only";
        EXPECT_TRUE(LogFile().startsWith(m_messages[0]));
        EXPECT_TRUE(LogFile().contains(c.statement));
        // Deleting the form nulls m_form, so TearDown finds nothing to delete.
        delete form;
    }
}

// A database on a full disk: the save is refused with the database's reason,
// and as SQLite ends the transaction itself then, the log holds only that
// failure, no rollback that found nothing to roll back. The click after
// room is made saves.
TEST_P(FormEventTest, ADatabaseOnAFullDiskLogsOnlyWhatHappened)
{
    if (GetParam() != 2)
        GTEST_SKIP() << "the database lies on the disk of the program's machine on Access only";
    // A disk of 2 MiB that Fill can use up.
    SmallDisk disk(2 * 1024 * 1024);
    if (!disk.Problem().isEmpty())
        GTEST_SKIP() << disk.Problem().toStdString();
    const QString path = disk.file("full.mdb");
    // Opening for writing creates the empty database file on the small disk.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    CDbConnection full;
    full.SetConnectString(DbTestDatabase::AccessText(path));
    ASSERT_TRUE(full.Connect()) << full.m_strErrorInfo.toStdString();
    ASSERT_TRUE(full.ExecuteScript(DbSchemaScript(2)));
    ASSERT_TRUE(full.ExecuteCommand("CREATE TABLE t_item (uid_0 INTEGER PRIMARY KEY AUTOINCREMENT, name_0 TEXT)"));
    full.Close();
    // From here the events connect to the database on the small disk.
    theApp().m_strConnectText = ScrambleText(DbTestDatabase::AccessText(path), 1);
    // A thousand CJK characters make the row need room that the full disk no longer has.
    D_T1* form = Open(QString("<button id='1' pos='0,0,80,24' value='存'><ACTION><CLICK>%1</CLICK></ACTION></button>")
                          .arg(QString(Insert).arg(QString(1000, u'长'))));
    ASSERT_TRUE(disk.Fill());

    form->FireEvent(1025, "CLICK");
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith(DbText::kStatement + '\n')) << m_messages[0].toStdString();
    // The disk-full heading follows the statement heading, each on its own line.
    EXPECT_TRUE(m_messages[0].startsWith(DbText::kStatement + '\n' + DbText::kDiskFull + '\n'))
        << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains("database or disk is full")) << m_messages[0].toStdString();
    EXPECT_TRUE(LogFile().startsWith(m_messages[0]));
    EXPECT_FALSE(LogFile().contains("rollback", Qt::CaseInsensitive)) << LogFile().right(120).toStdString();

    disk.Free();
    m_messages.clear();
    form->FireEvent(1025, "CLICK");
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    ASSERT_TRUE(full.Connect());
    QString count;
    // A separate connection counts exactly one row: the refused insert left nothing.
    full.QueryValue("SELECT COUNT(*) FROM t_item", count);
    full.Close();
    EXPECT_EQ(count, "1");
}

TEST_P(FormEventTest, RightsOfTheUsersGroup)
{
    // Button 1: the group may not use it (-1); button 3: hidden (-2);
    // button 4: -3 leaves it as it is but refuses it.
    ASSERT_TRUE(m_db.Execute("INSERT INTO c_menu_button(menu_uid_0,button_id_0,sta_0) VALUES(7,1,0);"
                             "INSERT INTO c_menu_button(menu_uid_0,button_id_0,sta_0) VALUES(7,3,0);"
                             "INSERT INTO c_menu_button(menu_uid_0,button_id_0,sta_0) VALUES(7,4,0);"
                             "INSERT INTO c_menu_button_group(menu_button_uid_0,group_uid_0,sta_0) VALUES(1,5,-1);"
                             "INSERT INTO c_menu_button_group(menu_button_uid_0,group_uid_0,sta_0) VALUES(2,5,-2);"
                             "INSERT INTO c_menu_button_group(menu_button_uid_0,group_uid_0,sta_0) VALUES(3,5,-3)"))
        << m_db.m_strErrorInfo.toStdString();
    const auto list = [](int id, int log) {
        // Each button inserts its own id into t_item and logs as its log attribute says.
        return QString("<button id='%1' pos='0,0,80,24'><ACTION><CLICK log='%2'>%3</CLICK></ACTION></button>")
            .arg(id)
            .arg(log)
            .arg(QString(Insert).arg(id));
    };
    D_T1* form = Open(list(1, 0) + "<button id='3' pos='0,0,80,24'/>" + list(4, 0) + list(5, 2) + list(6, 1));
    // The group rows point at the button rows by uids 1, 2 and 3, the order of insertion. Ids the
    // group may not use are listed between semicolons: 1 disabled, 3 hidden, 4 left as it is but
    // refused.
    EXPECT_EQ(form->m_strNoRightIds, ";1;3;4;");
    EXPECT_FALSE(form->GetDlgItem(1025)->isEnabled());
    // isVisibleTo is used because the form itself is never shown.
    EXPECT_FALSE(form->GetDlgItem(1027)->isVisibleTo(form));
    EXPECT_TRUE(form->GetDlgItem(1028)->isEnabled());
    // Opening the form logs a row with control id 0 and the menu name.
    EXPECT_EQ(Value("SELECT menu_name_0 FROM log_dh_open WHERE control_id_0=0"), "单据");

    form->FireEvent(1028, "CLICK");
    // Button 4 is enabled, yet its click is refused with NoRight and inserts nothing.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t_item"), "0");
    EXPECT_EQ(m_messages, QStringList{EventTexts::NoRight});

    form->FireEvent(1029, "CLICK"); // log 2: neither checked nor logged
    form->FireEvent(1030, "CLICK"); // log 1: checked and logged
    EXPECT_EQ(m_messages, QStringList{EventTexts::NoRight});
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t_item"), "2");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM log_dh_open WHERE control_id_0=6"), "1");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM log_dh_open WHERE control_id_0=5"), "0");
}

TEST_P(FormEventTest, HostileTextsReachTheLogsAsTheyAre)
{
    const QString hostile = "O'Brien'); DROP TABLE t_item; --";
    theApp().m_strUserId = hostile;
    D_T1* form = Open("<button id='6' pos='0,0,80,24' value=\"x'--\"><ACTION><CLICK log='1'><check/></CLICK></ACTION></button>");
    form->FireEvent(1030, "CLICK");
    EXPECT_EQ(Value("SELECT open_user_id_0 FROM log_dh_open WHERE control_id_0=6"), hostile);
    // The menu name logged for a click is the form title t, then " -> ", then the button's value.
    EXPECT_EQ(Value("SELECT menu_name_0 FROM log_dh_open WHERE control_id_0=6"), "t -> x'--");
    // t_item is still there and empty.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t_item"), "0");
}

// The cursor the program shows over its windows: -1 for its own.
int CursorShape()
{
    // Null when no override cursor is set.
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

// While an event or the open step works the cursor is busy; on every way
// it ends (done, refused, an exception, no connection) the program's own
// cursor is back.
TEST_P(FormEventTest, BusyCursorWhileTheEventWorksAndNeverLeftBehind)
{
    // Doubles: "show" notes the cursor, "sendmessage" throws.
    std::vector<int> seen;
    CActionDispatcher& dispatcher = CActionDispatcher::Instance();
    dispatcher.Register("show", [&seen](D_T1&, const CXmlNode&, int, const QString&) {
        seen.push_back(CursorShape());
        return true;
    });
    dispatcher.Register("sendmessage", [](D_T1&, const CXmlNode&, int, const QString&) -> bool {
        throw std::runtime_error("broken");
    });
    // A connect text for gone.mdb, a file in the program folder that does not exist, so the event
    // cannot connect.
    const QString gone = DbTestDatabase::AccessText(m_programFolder.file("gone.mdb"));
    const struct
    {
        const char* what;
        QString list;
        int seen; // how often the double notes the cursor
    } cases[] = {
        {"done", "<show/>" + QString(Insert).arg("a") + "<show/>", 2},
        {"refused", "<show/><check refuse='不行'/><show/>", 1},
        {"an exception", "<show/><sendmessage/><show/>", 1},
        {"no connection", QString("<show/>"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        // Only the no-connection case gets a connstr on its CLICK, pointing at the missing file.
        const QString connect = c.seen ? QString() : QString(" connstr='%1'").arg(gone);
        D_T1* form = Open(QString("<button id='1' pos='0,0,80,24'><ACTION><CLICK%1>%2</CLICK></ACTION></button>")
                              .arg(connect, c.list));
        ASSERT_EQ(CursorShape(), -1);
        form->FireEvent(1025, "CLICK");
        // Every noted shape is the wait cursor; the counts show the list stops at the refusal or
        // exception and never starts without a connection.
        EXPECT_EQ(seen, std::vector<int>(c.seen, int(Qt::WaitCursor)));
        EXPECT_EQ(CursorShape(), -1);
        delete form;
    }

    seen.clear();
    auto* form = new D_T1;
    m_form = form;
    form->SetBuilder(std::make_unique<QvControls>());
    form->SetEvents(std::make_unique<CFormEventRunner>());
    // INIT in the head runs while Create opens the form; the check refuses after show has noted
    // the busy cursor.
    ASSERT_TRUE(form->LoadDescription("<html id='0'><head><ACTION><INIT><show/><check refuse='x'/></INIT></ACTION>"
                                      "</head></html>"));
    form->Create();
    EXPECT_EQ(seen, std::vector<int>{int(Qt::WaitCursor)});
    EXPECT_EQ(CursorShape(), -1);
}

// A save that waits for a row another connection holds: the busy cursor is
// over the program all the while, and gone once the save is through.
TEST_P(FormEventTest, WaitingForALockedRowShowsTheBusyCursor)
{
    if (GetParam() != 3)
        GTEST_SKIP() << "an SQLite file is locked whole and not waited for here";
    ASSERT_TRUE(m_db.ExecuteCommand("INSERT INTO t_item(uid_0,name_0) VALUES(1,'a')"));
    D_T1* form = Open("<button id='1' pos='0,0,80,24'><ACTION><CLICK>"
                      "<run_sql sql=\"UPDATE t_item SET name_0='event' WHERE uid_0=1\"/></CLICK></ACTION></button>");
    // Another program holds the row until the event has waited for it.
    std::atomic<bool> holding = false;
    // -2 means never set; -3 below means the event was never seen waiting for the lock.
    std::atomic<int> whileWaiting = -2;
    QString problem;
    std::thread other([&] {
        CDbConnection db;
        db.SetConnectString(m_database->ConnectText());
        try {
            if (db.Connect())
                db.BeginTrans();
        } catch (const CDbException& e) {
            problem = e.Message();
        }
        // On any failure holding is still set, so the GUI thread does not wait forever; problem
        // carries the reason.
        if (!problem.isEmpty() || !db.IsOpen()
            || !db.ExecuteCommand("UPDATE t_item SET name_0='other' WHERE uid_0=1")) {
            problem += db.m_strErrorInfo;
            holding = true;
            return;
        }
        holding = true;
        QString waiting;
        // Polls every 100 ms, up to 300 times, until exactly one session of this database waits on
        // a lock.
        for (int i = 0; i < 300 && waiting != "1"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // A transaction keeps its first look at the server's activity
            // until it ends; each look here is a new one.
            QString cleared;
            db.QueryValue("SELECT pg_stat_clear_snapshot()", cleared);
            db.QueryValue("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type='Lock' "
                          "AND datname=current_database()",
                          waiting);
        }
        // The GUI thread waits in the database; its cursor is read, not changed.
        whileWaiting = waiting == "1" ? CursorShape() : -3;
        // Rolling back frees the row, and the event's update goes through.
        db.RollbackTrans();
        db.Close();
    });
    // The click must come only once the row is held, or it would not wait.
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Blocks in the database until the other thread rolls back.
    form->FireEvent(1025, "CLICK");
    other.join();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_EQ(whileWaiting, int(Qt::WaitCursor));
    EXPECT_EQ(CursorShape(), -1);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    // The event's update stands, as the other transaction was rolled back.
    EXPECT_EQ(Value("SELECT name_0 FROM t_item WHERE uid_0=1"), "event");
}

// Each test runs once per kind and is named SQLite or PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Kinds, FormEventTest, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "SQLite" : "PostgreSQL"; });

// The keyword table and the list runner need no database.
class DispatcherTest : public ::testing::Test
{
protected:
    // get_daxie notes n and the event name, sets the result from result and fails when fail is
    // set; the jump double sets step from its attribute and fails when it is 0.
    void SetUp() override
    {
        m_previousSink = SetMessageSink([this](const QString& text) { m_messages << text; });
        CActionDispatcher& dispatcher = CActionDispatcher::Instance();
        dispatcher.Clear();
        dispatcher.Register("get_daxie", [this](D_T1& form, const CXmlNode& action, int, const QString& event) {
            m_ran << action.GetAttribute("n") + "/" + event;
            form.m_actions.m_strResult = action.GetAttribute("result");
            return action.GetAttribute("fail").isEmpty();
        });
        dispatcher.RegisterJump([this](D_T1&, const CXmlNode& action, int& step) {
            m_ran << "jump";
            step = action.GetAttributeInt("step", 0);
            return step != 0;
        });
        m_form.SetBuilder(std::make_unique<QvControls>());
    }
    void TearDown() override
    {
        CActionDispatcher::Instance().Clear();
        SetMessageSink(m_previousSink);
    }

    // Runs the CLICK list of button 1 without transaction or rights.
    bool Run(const QString& list)
    {
        m_ran.clear();
        m_form.LoadDescription("<html id='0'><body><dialog><button id='1' pos='0,0,80,24'><ACTION><CLICK>" + list
                               + "</CLICK></ACTION></button></dialog></body></html>");
        // Controls are built on the first run only; later runs reload the description and reuse
        // button 1025.
        if (m_form.GetDlgItem(1025) == nullptr)
            m_form.GetBuilder()->Build(m_form);
        return m_runner.RunEventActions(m_form, 1025, "CLICK");
    }

    MessageSink m_previousSink;
    D_T1 m_form;
    CFormEventRunner m_runner;
    QStringList m_ran;
    QStringList m_messages;
};

TEST_F(DispatcherTest, KeywordsMatchWholeAndExactly)
{
    // Get_daxie differs in case and nothing is no keyword, so both are skipped without failing; a
    // failing action stops the list. A jump of 2 from index 0 lands on index 2; jumps past either
    // end, 5 or -7, end the list as a success; a jump of 0 fails it.
    const struct {
        QString list;
        bool result;
        QStringList ran;
    } cases[] = {
        {"<get_daxie n='1'/><Get_daxie n='2'/><get_daxie n='3'/>", true, {"1/CLICK", "3/CLICK"}},
        {"<nothing/><get_daxie n='1'/>", true, {"1/CLICK"}},
        {"<get_daxie n='1' fail='1'/><get_daxie n='2'/>", false, {"1/CLICK"}},
        {"<jump step='2'/><get_daxie n='skipped'/><get_daxie n='3'/>", true, {"jump", "3/CLICK"}},
        {"<get_daxie n='1'/><jump step='5'/><get_daxie n='never'/>", true, {"1/CLICK", "jump"}},
        {"<get_daxie n='1'/><jump step='-7'/><get_daxie n='never'/>", true, {"1/CLICK", "jump"}},
        {"<jump step='0'/><get_daxie n='never'/>", false, {"jump"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.list), c.result) << c.list.toStdString();
        EXPECT_EQ(m_ran, c.ran) << c.list.toStdString();
    }
}

TEST_F(DispatcherTest, KeywordWithoutWorkFailsNamingIt)
{
    // export_excel is a keyword with no handler after Clear: it stops the list and names itself,
    // unlike a tag outside the table, which is skipped.
    EXPECT_FALSE(Run("<get_daxie n='1'/><export_excel/><get_daxie n='2'/>"));
    EXPECT_EQ(m_ran, QStringList{"1/CLICK"});
    EXPECT_EQ(m_form.m_actions.m_db.m_strError, EventTexts::ActionUnavailable.arg("export_excel"));
    // Names outside the keyword table cannot be registered.
    EXPECT_FALSE(CActionDispatcher::Instance().Register("no_such_keyword", [](auto&&...) { return true; }));
    EXPECT_EQ(CActionDispatcher::Keywords().size(), 80);
}

TEST_F(DispatcherTest, BackwardJumpCycleStops)
{
    // The jump back to index 0 repeats without end, so the runner stops and fails with
    // ListTooLong.
    EXPECT_FALSE(Run("<get_daxie n='x'/><jump step='-1'/>"));
    EXPECT_EQ(m_form.m_actions.m_db.m_strError, EventTexts::ListTooLong.arg(100000));
}

TEST_F(DispatcherTest, EachActionStartsWithAnEmptyResult)
{
    // Action 2 sets no result, and the result of action 1 is cleared before it runs.
    Run("<get_daxie n='1' result='已保存'/><get_daxie n='2'/>");
    EXPECT_TRUE(m_form.m_actions.m_strResult.isEmpty());
    Run("<get_daxie n='1'/><get_daxie n='2' result='已更新'/>");
    EXPECT_EQ(m_form.m_actions.m_strResult, "已更新");
}

TEST_F(DispatcherTest, SelectInfoTableStartsAtPageOneUnlessPaging)
{
    CActionDispatcher::Instance().Register("select_info_table",
                                           [](D_T1&, const CXmlNode&, int, const QString&) { return true; });
    m_form.m_actions.m_nPage = 4;
    m_form.m_actions.m_nPageCount = 9;
    // Before select_info_table runs, page, page count and deleted uids are reset, unless
    // m_bResetPaging is false.
    m_form.m_actions.m_deletedUids.Add(nullptr, "3");
    Run("<select_info_table/>");
    EXPECT_EQ(m_form.m_actions.m_nPage, 1);
    EXPECT_EQ(m_form.m_actions.m_nPageCount, 0);
    EXPECT_TRUE(m_form.m_actions.m_deletedUids.IsEmpty());
    m_form.m_actions.m_nPage = 4;
    m_form.m_actions.m_bResetPaging = false;
    Run("<select_info_table/>");
    EXPECT_EQ(m_form.m_actions.m_nPage, 4);
}

TEST_F(DispatcherTest, ColumnSums)
{
    // 1,200.50 plus 3 keeps the thousands separator and two decimals; no rows give 0; a cell that
    // is no number, abc, adds nothing.
    const struct {
        QStringList cells;
        QString sum;
    } cases[] = {
        {{"1,200.50", "3"}, "1,203.50"},
        {{"1.5", "2"}, "3.5"},
        {{}, "0"},
        {{"abc", "4"}, "4"},
    };
    // Column 1 sums into textbox 9, window 1033; table 2 is window 1026.
    m_form.LoadDescription("<html id='0'><body><dialog><table id='2' pos='0,30,200,130'><PARA><col_info><col id='1' value='a' sum='9'/>"
                           "</col_info></PARA></table><textbox id='9' pos='0,0,80,24'/></dialog></body></html>");
    m_form.GetBuilder()->Build(m_form);
    auto* grid = qobject_cast<CListCtrlEx*>(m_form.GetDlgItem(1026));
    ASSERT_NE(grid, nullptr);
    for (const auto& c : cases) {
        grid->DeleteAllRows();
        for (const QString& cell : c.cells)
            grid->InsertRow(grid->GetItemCount(), cell);
        m_form.SumTableCol(1026);
        EXPECT_EQ(qobject_cast<QLineEdit*>(m_form.GetDlgItem(1033))->text(), c.sum) << c.cells.join(' ').toStdString();
    }
}

} // namespace
