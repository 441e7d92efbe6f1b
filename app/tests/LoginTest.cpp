// The login dialog against the demo data on SQLite and PostgreSQL, driven
// through its own widgets.
#include "AppTexts.h"
#include "Dialog_Change_Pass.h"
#include "Dialog_Login.h"
#include "ShellFixture.h"
#include "ShellThreads.h"
#include "UserListThread.h"
#include "db/DbTexts.h"
#include "state/AppState.h"
#include "files/IniFile.h"
#include "sql/SqlText.h"
#include "text/TextScramble.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include "widgets/ButtonST.h"
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Each test runs once per database kind given at the instantiation below, 2 or 3; m_shell is built
// from that kind before SetUp runs.
class Login : public ::testing::TestWithParam<int>
{
protected:
    // A fixture that reports a problem ends the test here and prints the problem, so no test goes
    // on against a database that was not set up.
    void SetUp() override { ASSERT_TRUE(m_shell.Problem().isEmpty()) << m_shell.Problem().toStdString(); }

    // Types the id and password into a fresh dialog and clicks 登 录.
    bool LogIn(const QString& id, const QString& password)
    {
        // A fresh dialog for each attempt leaves nothing typed earlier. The result is false both
        // when the user list is not loaded within 5 seconds and when the dialog is not accepted.
        Dialog_Login dialog;
        dialog.show();
        if (!QTest::qWaitFor([&] { return dialog.UserListLoaded(); }, 5000))
            return false;
        // keyClicks adds to whatever the edit already shows, such as a remembered last id, so the
        // edit is emptied first and the typed id becomes its whole text.
        dialog.m_comboLoginId->setEditText(QString());
        QTest::keyClicks(dialog.m_comboLoginId->lineEdit(), id);
        QTest::keyClicks(dialog.m_editPassword, password);
        QTest::mouseClick(dialog.m_btnOk, Qt::LeftButton);
        // result() is read straight after the click, so the test expects the dialog to accept or
        // refuse while it handles that click.
        return dialog.result() == QDialog::Accepted;
    }

    // Tests compare this count before and after an attempt rather than checking absolute numbers.
    int LogRows() { return m_shell.Count(QStringLiteral("SELECT count(1) FROM log_client_login")); }

    ShellFixture m_shell{GetParam()};
};

TEST_P(Login, ListsOnlyActiveUsersAndSelectsTheLastId)
{
    // The remembered last id is written as "zh", and the selection checked below is "zhang".
    WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QStringLiteral("USER"), QStringLiteral("zh"));
    Dialog_Login dialog;
    dialog.show(); // the list is read once the dialog is on the screen
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.UserListLoaded(); }, 5000));
    QStringList ids;
    for (int i = 0; i < dialog.m_comboLoginId->count(); ++i)
        ids << dialog.m_comboLoginId->itemText(i);
    // The list starts with an empty entry. "li", whom a later test shows being refused, is not
    // listed.
    EXPECT_EQ(ids, QStringList({QString(), QStringLiteral("admin"), QStringLiteral("zhang")}));
    EXPECT_EQ(dialog.m_comboLoginId->currentText(), QStringLiteral("zhang"));
}

// A dialog closed before its list is read is left alone: the list goes
// nowhere, and the thread ends by itself.
TEST_P(Login, DialogGoneBeforeItsListIsLeftAlone)
{
    // Twenty rounds of show, paint and delete give the list thread many chances to finish after
    // its dialog is gone.
    for (int i = 0; i < 20; ++i) {
        auto* dialog = new Dialog_Login;
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents(); // the list starts once the dialog is painted
        delete dialog;
    }
    // Waits up to 10 seconds for every shell thread to end on its own; the last processEvents
    // delivers anything still queued, so a delivery to a deleted dialog would happen inside the
    // test.
    ASSERT_TRUE(QTest::qWaitFor([] { return !ShellThreadsRunning(); }, 10000));
    QCoreApplication::processEvents();
}

// The thread reads through the text it was handed, never the application's,
// which the GUI thread may be writing meanwhile (the settings dialog).
TEST_P(Login, UserListReadsOnlyTheTextItWasHanded)
{
    // The thread gets the good text once and an empty text once, while the application holds a
    // scrambled copy of the good text. A thread that read the application's text would load the
    // list with the empty text and fail the check.
    for (const bool handed : {true, false}) {
        CUserListThread thread(handed ? m_shell.ConnectText() : QString());
        theApp().m_strConnectText = ScrambleText(m_shell.ConnectText(), 1);
        QStringList read;
        bool loaded = false;
        // With no context object the lambda runs in the emitting thread, so read and loaded are
        // set before wait() returns.
        QObject::connect(&thread, &CUserListThread::ListRead, [&](const QStringList& ids, bool ok) {
            read = ids;
            loaded = ok;
        });
        thread.start();
        ASSERT_TRUE(thread.wait(10000));
        EXPECT_EQ(loaded, handed);
        EXPECT_EQ(read, handed ? QStringList({"admin", "zhang"}) : QStringList());
    }
}

TEST_P(Login, AdministratorLogsInAndIsRemembered)
{
    // Every demo user's password is "1".
    ASSERT_TRUE(LogIn(QStringLiteral("admin"), QStringLiteral("1")));
    const AppState& app = theApp();
    EXPECT_EQ(app.m_strUserUid, QStringLiteral("1"));
    EXPECT_EQ(app.m_strUserId, QStringLiteral("admin"));
    EXPECT_EQ(app.m_strUserName, QStringLiteral("系统管理员"));
    EXPECT_EQ(app.m_strPassword, QStringLiteral("1"));
    EXPECT_EQ(app.m_strAuth, QStringLiteral("1,11,12,2,21,22,23,24"));
    EXPECT_EQ(app.m_strDbType, QString::number(GetParam()));
    // A successful login stores the id in cfg.ini as the remembered last user.
    EXPECT_EQ(ReadIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QStringLiteral("USER")),
              QStringLiteral("admin"));
    EXPECT_NE(m_shell.Value(QStringLiteral("SELECT loginTime_0 FROM c_user WHERE uid_0=1")), QString());
    EXPECT_EQ(m_shell.Value(QStringLiteral("SELECT user_uid_0 FROM log_client_login")), QStringLiteral("1"));
    EXPECT_EQ(m_shell.Value(QStringLiteral("SELECT name_0 FROM log_client_login")), QStringLiteral("admin"));
    EXPECT_NE(m_shell.Value(QStringLiteral("SELECT time_0 FROM log_client_login")), QString());
    EXPECT_TRUE(m_shell.m_messages.isEmpty()) << m_shell.m_messages.join('|').toStdString();
}

TEST_P(Login, WrongPasswordSuspendedUserAndEmptyFieldsAreRefused)
{
    // Each case is a refused attempt, the one message it must show, and the number of log rows it
    // must add.
    struct Case
    {
        const char* id;
        const char* password;
        QString message;
        int logRows;
    };
    // An empty id or password is refused with no log row. A wrong password, the suspended "li" and
    // "ADMIN" each reach the database and add one row; the "ADMIN" case shows that ids are matched
    // with case.
    const Case cases[] = {
        {"admin", "2", AppText::LoginFailed + AppText::DefaultPassword, 1},
        {"li", "1", AppText::LoginFailed + AppText::DefaultPassword, 1},
        {"ADMIN", "1", AppText::LoginFailed + AppText::DefaultPassword, 1},
        {"", "1", AppText::NoLoginId, 0},
        {"admin", "", AppText::NoPassword + AppText::DefaultPassword, 0},
    };
    for (const Case& c : cases) {
        const int before = LogRows();
        m_shell.m_messages.clear();
        EXPECT_FALSE(LogIn(QString::fromUtf8(c.id), QString::fromUtf8(c.password))) << c.id;
        EXPECT_EQ(m_shell.m_messages, QStringList{c.message}) << c.id;
        EXPECT_EQ(LogRows() - before, c.logRows) << c.id;
    }
    EXPECT_EQ(theApp().m_strUserUid, QString()); // nobody logged in
    // The id of the last attempt that reached the database stays.
    EXPECT_EQ(theApp().m_strUserId, QStringLiteral("ADMIN"));
    // Refused attempts are logged with user uid "0".
    EXPECT_EQ(m_shell.Value(QStringLiteral("SELECT user_uid_0 FROM log_client_login")), QStringLiteral("0"));
}

// Typed text is data, never SQL: nothing logs in, nothing runs, and the log
// row keeps the typed id exactly.
TEST_P(Login, InjectionThroughIdOrPasswordIsOnlyText)
{
    // Each text holds quotes, comment marks, wildcards or brackets that would change a query made
    // by pasting text in.
    const QString tricks[] = {
        QStringLiteral("admin'--"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("admin' OR 1=1 --"),
        QStringLiteral("x N'"),
        QStringLiteral("a',"),
        QStringLiteral("'; DELETE FROM c_user; --"),
        QStringLiteral("admin\"; DROP TABLE c_user; --"),
        QStringLiteral("[admin]%"),
        QStringLiteral("admin' AND pass_0 LIKE '%"),
    };
    for (const QString& trick : tricks) {
        const int before = LogRows();
        EXPECT_FALSE(LogIn(trick, QStringLiteral("1"))) << trick.toStdString();
        EXPECT_FALSE(LogIn(QStringLiteral("admin"), trick)) << trick.toStdString();
        // Two attempts per text, so exactly two new log rows.
        EXPECT_EQ(LogRows() - before, 2) << trick.toStdString();
        // This query is assembled here, so quotes are doubled to match the log name that equals
        // the text exactly. Only the attempt that used it as the id logs it, hence 1.
        EXPECT_EQ(m_shell.Count(QStringLiteral("SELECT count(1) FROM log_client_login WHERE name_0='%1'")
                                    .arg(QString(trick).replace(u'\'', QStringLiteral("''")))),
                  1)
            << trick.toStdString();
    }
    // The three demo users are still there, so no statement inside a text ran.
    EXPECT_EQ(m_shell.Count(QStringLiteral("SELECT count(1) FROM c_user")), 3);
    EXPECT_EQ(theApp().m_strUserUid, QString());
}

// Ids and passwords with quotes and brackets are stored by the password
// dialog in their legacy form and found again by the login as typed.
TEST_P(Login, OddIdsAndPasswordsRoundTripThroughThePasswordDialog)
{
    const QString id = QStringLiteral("o'brien [x]");
    const QString password = QStringLiteral("p'a[s]s%\" N'',");
    {
        CDbConnection db;
        db.SetConnectString(m_shell.ConnectText());
        ASSERT_TRUE(db.Connect());
        // The user is added through bound values with an empty password and the active state.
        ASSERT_TRUE(db.ExecuteCommand(QStringLiteral("INSERT INTO c_user (id_0, name_0, pass_0, state_0) VALUES (?,?,?,?)"),
                                      {id, QStringLiteral("欧"), QString(), AppText::StateActive}));
        db.Close();
    }
    // The password dialog works on the logged-in uid and password in application state, so these
    // are set as if the new user had logged in with an empty password.
    theApp().m_strUserUid = m_shell.Value(QStringLiteral("SELECT uid_0 FROM c_user WHERE name_0='欧'"));
    theApp().m_strPassword.clear();
    // Before the change the stored password is empty, so the typed one does not match.
    EXPECT_FALSE(LogIn(id, password));

    Dialog_Change_Pass change;
    QTest::keyClicks(change.m_editNew, password);
    QTest::keyClicks(change.m_editRepeat, password);
    // OnOK is called directly instead of clicking a button.
    change.OnOK();
    EXPECT_EQ(change.result(), QDialog::Accepted);
    EXPECT_EQ(m_shell.m_messages.last(), AppText::PassChanged);
    // The stored form is the password scrambled with key 1 and then passed through
    // LegacyPasswordText.
    EXPECT_EQ(m_shell.Value(QStringLiteral("SELECT pass_0 FROM c_user WHERE name_0='欧'")),
              LegacyPasswordText(ScrambleText(password, 1)));

    EXPECT_TRUE(LogIn(id, password));
    EXPECT_EQ(theApp().m_strUserName, QStringLiteral("欧"));
    EXPECT_EQ(theApp().m_strUserId, id);
}

TEST_P(Login, PasswordChangeChecksBeforeStoring)
{
    ASSERT_TRUE(LogIn(QStringLiteral("zhang"), QStringLiteral("1")));
    struct Case
    {
        const char* old;
        const char* fresh;
        const char* repeat;
        QString message;
    };
    // The first three cases are refused before anything is stored, so the old password stays "1"
    // for the last case, which sets " ".
    const Case cases[] = {
        {"2", "x", "x", AppText::WrongOldPass},
        {"1", "", "", AppText::EmptyNewPass},
        {"1", "x", "y", AppText::PassMismatch},
        {"1", " ", " ", AppText::PassChanged}, // blanks are a password
    };
    for (const Case& c : cases) {
        m_shell.m_messages.clear();
        Dialog_Change_Pass change;
        QTest::keyClicks(change.m_editOld, QString::fromUtf8(c.old));
        QTest::keyClicks(change.m_editNew, QString::fromUtf8(c.fresh));
        QTest::keyClicks(change.m_editRepeat, QString::fromUtf8(c.repeat));
        change.OnOK();
        EXPECT_EQ(m_shell.m_messages, QStringList{c.message}) << c.fresh;
    }
    // The application state and the database both hold the new password: only " " logs in now.
    EXPECT_EQ(theApp().m_strPassword, QStringLiteral(" "));
    EXPECT_TRUE(LogIn(QStringLiteral("zhang"), QStringLiteral(" ")));
    EXPECT_FALSE(LogIn(QStringLiteral("zhang"), QStringLiteral("1")));
}

// A database that cannot be opened is said so, and nothing is written.
TEST_P(Login, DatabaseThatCannotBeOpenedIsReported)
{
    // The connect text names a file that does not exist, scrambled with key 1 as the application
    // holds it.
    theApp().m_strConnectText = ScrambleText(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nonexistent/x.mdb;Jet OLEDB:Database Password=;"), 1);
    // The bytes of cfg.ini are kept, so the test can show that a failed open writes nothing there,
    // not even the last id.
    const QByteArray before = m_shell.m_folder.readBytes(QStringLiteral("cfg.ini"));
    EXPECT_FALSE(LogIn(QStringLiteral("admin"), QStringLiteral("1")));
    // The reason is in the program's language and names the file.
    EXPECT_EQ(m_shell.m_messages,
              QStringList{AppText::NoDatabase + QStringLiteral("数据库文件不存在：/nonexistent/x.mdb")});
    EXPECT_EQ(m_shell.m_folder.readBytes(QStringLiteral("cfg.ini")), before);
    EXPECT_EQ(theApp().m_strUserUid, QString());
}

// A database whose login query fails (damaged pages, an empty file, a
// missing view) is not a wrong password: the database's error is shown.
TEST_P(Login, FailingLoginQueryShowsTheDatabaseError)
{
    // Each named damage is applied just before one login attempt that must fail with the
    // database's error.
    std::vector<std::pair<const char*, std::function<void()>>> damages;
    // Only kind 2, named Sqlite below, gets the file damages, which write a database file
    // directly.
    if (GetParam() == 2) {
        const QString copy = m_shell.m_folder.file(QStringLiteral("damaged.mdb"));
        // Writes the given bytes into the copy and points the application's connect text at it.
        const auto useCopy = [copy](const QByteArray& bytes) {
            QFile file(copy);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            theApp().m_strConnectText = ScrambleText(DbTestDatabase::AccessText(copy), 1);
        };
        damages.emplace_back("empty file", [useCopy] { useCopy(QByteArray()); });
        damages.emplace_back("damaged pages", [useCopy] {
            // A valid header and first page, then pages of noise.
            QByteArray bytes = QByteArray::fromHex("53514c69746520666f726d6174203300") + QByteArray(4096 * 8, '\xa5');
            bytes[16] = 0x10; // page size 4096
            bytes[17] = 0x00;
            bytes[18] = bytes[19] = 1;
            bytes[21] = 64, bytes[22] = 32, bytes[23] = 32;
            bytes[31] = 9; // 9 pages
            useCopy(bytes);
        });
    }
    // The view is dropped through the fixture's own connect text.
    damages.emplace_back("missing view", [this] {
        CDbConnection db;
        db.SetConnectString(m_shell.ConnectText());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.ExecuteCommand(QStringLiteral("DROP VIEW view_c_user"))) << db.m_strErrorInfo.toStdString();
        db.Close();
    });
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        damage();
        m_shell.m_messages.clear();
        EXPECT_FALSE(LogIn(QStringLiteral("admin"), QStringLiteral("1")));
        // Exactly one message, starting with the database-error prefix and never the
        // wrong-password text.
        ASSERT_EQ(m_shell.m_messages.size(), 1);
        EXPECT_TRUE(m_shell.m_messages.first().startsWith(DbText::kData)) << m_shell.m_messages.first().toStdString();
        EXPECT_FALSE(m_shell.m_messages.first().contains(AppText::LoginFailed));
        EXPECT_EQ(theApp().m_strUserUid, QString());
    }
}

// The kinds 2 and 3 appear in test names as Sqlite and PostgreSql.
INSTANTIATE_TEST_SUITE_P(Kinds, Login, ::testing::Values(2, 3), [](const auto& info) {
    return info.param == 2 ? std::string("Sqlite") : std::string("PostgreSql");
});

} // namespace
