// The database settings dialog: what each kind stores, and that a setting
// which cannot be used or stored leaves cfg.ini exactly as it was.
#include "AppTexts.h"
#include "DemoDatabase.h"
#include "db/DbConnectText.h"
#include "db/DbFetch.h"
#include "Dialog_IpCfg.h"
#include "FileModes.h"
#include "OwnPgServer.h"
#include "ShellFixture.h"
#include "SmallDisk.h"
#include "files/IniFile.h"
#include "files/ModuleFolder.h"
#include "files/ScrambledIniText.h"
#include "text/TextScramble.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

class SettingsDialog : public ::testing::Test
{
protected:
    SettingsDialog()
    {
        Dialog_IpCfg::SetRestarter([this](const QString& program) {
            ++m_restarts;
            m_strRestarted = program;
        });
    }
    ~SettingsDialog() override { Dialog_IpCfg::SetRestarter({}); }

    void SetUp() override
    {
        ASSERT_TRUE(m_shell.Problem().isEmpty()) << m_shell.Problem().toStdString();
        WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QStringLiteral("APPNAME"),
                       QStringLiteral("演示"));
    }

    QString Ini(const char* key)
    {
        return ReadIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QString::fromUtf8(key));
    }
    QByteArray IniBytes() { return m_shell.m_folder.readBytes(QStringLiteral("cfg.ini")); }

    void FillNetwork(Dialog_IpCfg& dialog, const QString& address, const QString& port, const QString& database,
                     const QString& user, const QString& password)
    {
        dialog.m_editAddress->setText(address);
        dialog.m_editPort->setText(port);
        dialog.m_editDatabase->setText(database);
        dialog.m_editUser->setText(user);
        dialog.m_editPassword->setText(password);
    }

    ShellFixture m_shell{2};
    int m_restarts = 0;
    QString m_strRestarted;
};

TEST_F(SettingsDialog, AccessFileIsTestedStoredScrambledAndRestarts)
{
    QString failure;
    const QString path = m_shell.m_folder.file(QStringLiteral("其它 data.mdb"));
    ASSERT_TRUE(MakeDemoSqliteFile(DemoSourceFolder(), path, failure)) << failure.toStdString();
    Dialog_IpCfg dialog;
    QTest::mouseClick(dialog.m_radioAccess, Qt::LeftButton);
    dialog.m_editPath->setText(path);
    QTest::mouseClick(dialog.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(m_shell.m_messages, QStringList{AppText::Saved});
    EXPECT_EQ(m_restarts, 1);
    // The program restarts under the name it runs by, here this test's own.
    EXPECT_EQ(m_strRestarted, GetModulePath());
    EXPECT_EQ(Ini("DTYPE"), QStringLiteral("2"));
    EXPECT_EQ(Ini("NAME"), ScrambleText(AppText::AccessPrefix + path + AppText::AccessPassword, 1));
    EXPECT_EQ(Ini("APPNAME"), QStringLiteral("演示"));
}

// A program folder on a full disk: the settings tested good cannot be
// stored; cfg.ini stays as it was and the message says where and why.
TEST_F(SettingsDialog, AFullDiskLeavesCfgIniAndSaysWhy)
{
    SmallDisk disk(64 * 1024);
    if (!disk.Problem().isEmpty())
        GTEST_SKIP() << disk.Problem().toStdString();
    QString failure;
    const QString path = m_shell.m_folder.file(QStringLiteral("data.mdb"));
    ASSERT_TRUE(MakeDemoSqliteFile(DemoSourceFolder(), path, failure)) << failure.toStdString();
    SetModuleFolderOverride(disk.path());
    WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QStringLiteral("APPNAME"), QStringLiteral("演示"));
    QFile file(disk.file(QStringLiteral("cfg.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray settings = file.readAll();
    file.close();
    ASSERT_TRUE(disk.Fill());

    Dialog_IpCfg dialog;
    QTest::mouseClick(dialog.m_radioAccess, Qt::LeftButton);
    dialog.m_editPath->setText(path);
    dialog.OnOK();
    SetModuleFolderOverride(m_shell.m_folder.path());
    EXPECT_EQ(m_shell.m_messages, QStringList{AppText::NotSaved + QStringLiteral("\n无法写入文件(") + disk.file("cfg.ini")
                                              + QStringLiteral(")：磁盘空间不足（错误号 28）")});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), settings);
    EXPECT_EQ(m_restarts, 0);
}

TEST_F(SettingsDialog, UnusableSettingsLeaveCfgIniUntouched)
{
    const QByteArray before = IniBytes();
    m_shell.m_folder.writeBytes(QStringLiteral("not a database.mdb"), QByteArray(4096, 'x'));
    struct Case
    {
        int kind;
        QString address, port, database, user, password, path;
        QString message;
    };
    const Case cases[] = {
        {2, {}, {}, {}, {}, {}, QString(), AppText::NoAccessPath},
        {2, {}, {}, {}, {}, {}, m_shell.m_folder.file(QStringLiteral("missing.mdb")), AppText::CannotConnect},
        {2, {}, {}, {}, {}, {}, m_shell.m_folder.file(QStringLiteral("not a database.mdb")), AppText::CannotConnect},
        {1, QStringLiteral("127.0.0.1"), QStringLiteral("1"), QStringLiteral("db"), QStringLiteral("sa"), QString(),
         {}, AppText::IncompleteSettings},
        {1, QStringLiteral("127.0.0.1"), QStringLiteral("1"), QStringLiteral("db"), QStringLiteral("sa"),
         QStringLiteral("pw"), {}, AppText::CannotConnect},
        {3, QStringLiteral("127.0.0.1"), QStringLiteral("1"), QStringLiteral("db"), QStringLiteral("u"),
         QStringLiteral("pw"), {}, AppText::CannotConnect},
        // Longer than a cfg.ini read gives back: refused before anything is
        // tried.
        {1, QStringLiteral("127.0.0.1"), QStringLiteral("1"), QStringLiteral("db"), QStringLiteral("sa"),
         QString(500, u'p'), {}, AppText::SettingsTooLong},
        {2, {}, {}, {}, {}, {}, m_shell.m_folder.file(QString(500, u'd')), AppText::SettingsTooLong},
    };
    for (const Case& c : cases) {
        m_shell.m_messages.clear();
        Dialog_IpCfg dialog;
        if (c.kind == 2) {
            dialog.OnAccessDatabase();
            dialog.m_editPath->setText(c.path);
        } else {
            c.kind == 1 ? dialog.OnNetworkInstance() : dialog.OnPostgreSqlInstance();
            FillNetwork(dialog, c.address, c.port, c.database, c.user, c.password);
        }
        dialog.OnOK();
        EXPECT_EQ(m_shell.m_messages, QStringList{c.message}) << c.kind << ' ' << c.path.toStdString();
        EXPECT_EQ(IniBytes(), before);
    }
    EXPECT_EQ(m_restarts, 0);
}

// The write-failure message is for a cfg.ini that cannot be written, and
// says which file and why; the file then stays as it was and the program
// goes on as it is.
TEST_F(SettingsDialog, UnwritableCfgIniIsSaidSo)
{
    const QByteArray before = IniBytes();
    const QString ini = m_shell.m_folder.file(QStringLiteral("cfg.ini"));
    const QFile::Permissions writable = QFile::permissions(ini);
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        const ReadOnlyFolder folder(m_shell.m_folder.path());
        const BoundByFileModes bound;
        Dialog_IpCfg dialog;
        dialog.OnAccessDatabase();
        dialog.m_editPath->setText(DbAccessPathOf(m_shell.ConnectText()));
        dialog.OnOK();
    }
    QFile::setPermissions(ini, writable);
    EXPECT_EQ(m_shell.m_messages,
              QStringList{AppText::NotSaved + QStringLiteral("\n无法写入文件(") + ini + QStringLiteral(")：没有写入权限（错误号 13）")});
    EXPECT_EQ(IniBytes(), before);
    EXPECT_EQ(m_restarts, 0);
}

// Every setting the dialog accepts is stored so that the program reads it
// back the same, whatever its scrambled text holds: the PostgreSQL text's
// tabs, blanks and digits scramble to NULs and line breaks at some lengths.
// The varying field runs through the lengths 0 to 40, which gives each
// length term of the scrambling twice.
TEST_F(SettingsDialog, EveryAcceptedSettingReadsBackTheSame)
{
    const QString host = qEnvironmentVariable("TEMBRA_TEST_PG_HOST");
    const QString port = qEnvironmentVariable("TEMBRA_TEST_PG_PORT");
    const QString user = qEnvironmentVariable("TEMBRA_TEST_PG_USER");
    ASSERT_FALSE(host.isEmpty() || port.isEmpty() || user.isEmpty());
    // Kind 1 is tested through a hosted instance, whose lookup answers with
    // this program's SQLite database (no SQL Server runs here).
    const QString sqliteText = m_shell.ConnectText();
    SetDbFetchFunction([&](const QString&) { return ScrambleText(sqliteText, 1); });
    const QString demoFile = DbAccessPathOf(sqliteText);

    struct Kind
    {
        int kind;
        // The varying text is cut from it (a blank scrambles to a carriage
        // return at some places of an Access path).
        QString pattern;
        // Fills the dialog with the varying text in one field; gives the text
        // to be stored, empty where the dialog must refuse.
        std::function<QString(Dialog_IpCfg&, const QString&)> fill;
    };
    const Kind kinds[] = {
        {3, QStringLiteral("s3cret Pw7-"),
         [&](Dialog_IpCfg& dialog, const QString& password) {
             FillNetwork(dialog, host, port, QStringLiteral("postgres"), user, password);
             return password.isEmpty()
                 ? QString()
                 : PostgreSqlStoredText(host, port, QStringLiteral("postgres"), user, password);
         }},
        {2, QStringLiteral("a b "),
         [&](Dialog_IpCfg& dialog, const QString& name) {
             const QString path = m_shell.m_folder.file(QStringLiteral("库 ") + name + QStringLiteral(".mdb"));
             QFile::copy(demoFile, path);
             dialog.m_editPath->setText(path);
             return AppText::AccessPrefix + path + AppText::AccessPassword;
         }},
        {1, QStringLiteral("erp/x-1"),
         [&](Dialog_IpCfg& dialog, const QString& instance) {
             const QString address = DbLookupServiceAddress() + instance;
             FillNetwork(dialog, address, QStringLiteral("1433"), QStringLiteral("erp"), QStringLiteral("sa"),
                         QStringLiteral("pw"));
             return address;
         }},
    };
    int restarts = 0;
    for (const Kind& k : kinds) {
        int escaped = 0;
        for (int length = 0; length <= 40; ++length) {
            QString varying;
            for (int i = 0; i < length; ++i)
                varying += k.pattern.at(i % k.pattern.size());
            SCOPED_TRACE(testing::Message() << "kind " << k.kind << " length " << length);
            m_shell.m_messages.clear();
            const QByteArray before = IniBytes();
            Dialog_IpCfg dialog;
            k.kind == 1 ? dialog.OnNetworkInstance() : k.kind == 2 ? dialog.OnAccessDatabase()
                                                                   : dialog.OnPostgreSqlInstance();
            const QString text = k.fill(dialog, varying);
            QTest::mouseClick(dialog.m_btnOk, Qt::LeftButton);
            if (text.isEmpty()) {
                EXPECT_EQ(m_shell.m_messages, QStringList{AppText::IncompleteSettings});
                EXPECT_EQ(IniBytes(), before);
                continue;
            }
            ASSERT_EQ(m_shell.m_messages, QStringList{AppText::Saved});
            EXPECT_EQ(m_restarts, ++restarts);
            EXPECT_EQ(Ini("DTYPE"), QString::number(k.kind));
            EXPECT_EQ(Ini("APPNAME"), QStringLiteral("演示"));
            EXPECT_EQ(UnscrambleText(ReadScrambledIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"),
                                                            QStringLiteral("NAME")),
                                     1),
                      text);
            escaped += Ini("NAME").startsWith(u'\x01') ? 1 : 0;
            // The dialog shows what it stored.
            Dialog_IpCfg again;
            EXPECT_EQ(again.m_nKind, k.kind);
            if (k.kind == 2) {
                EXPECT_EQ(AppText::AccessPrefix + again.m_editPath->text() + AppText::AccessPassword, text);
            } else if (k.kind == 1) {
                EXPECT_EQ(again.m_editAddress->text(), AppText::HostedInstance);
            }
            // The program's own reader opens the database with it.
            theApp().m_strConnectText.clear();
            CDbConnection db;
            db.Configure();
            EXPECT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
            db.Close();
            if (k.kind != 1) {
                EXPECT_EQ(UnscrambleText(theApp().m_strConnectText, 1), text);
            }
        }
        // The lengths did reach the texts that a line cannot hold as they stand.
        EXPECT_GT(escaped, 0) << "kind " << k.kind;
    }
    SetDbFetchFunction({});
}

// Whatever a PostgreSQL server takes as user, password and database, typed
// into the dialog, is tested, stored and logs in at the next start: on a
// server of the test's own that asks for passwords.
TEST_F(SettingsDialog, EveryTextThePostgreSqlServerTakesLogsIn)
{
    OwnPgServer server;
    ASSERT_TRUE(server.Problem().isEmpty()) << server.Problem().toStdString();
    const struct
    {
        const char* what;
        QString user, password, database;
    } cases[] = {
        {"printable ASCII", "dlg_ascii", " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~", "postgres"},
        {"a password in braces", "dlg_braces", "{a;b}", "postgres"},
        {"blanks at the ends, percent codes", "dlg_blanks", "  %41+x  ", "postgres"},
        {"CJK", " 用户;{名} ", "密码；测试", " 数据库;\"x\" "},
    };
    CDbConnection admin;
    admin.SetConnectString(PostgreSqlStoredText(server.Host(), server.Port(), "postgres", server.User(), ""));
    ASSERT_TRUE(admin.Connect()) << admin.m_strErrorInfo.toStdString();
    ASSERT_TRUE(admin.ExecuteCommand("CREATE ROLE dlg_group NOLOGIN"));
    const auto quoted = [](QString text, QChar mark) { return mark + text.replace(mark, QString(2, mark)) + mark; };
    for (const auto& c : cases) {
        ASSERT_TRUE(admin.ExecuteCommand(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE dlg_group")
                                             .arg(quoted(c.user, u'"'), quoted(c.password, u'\''))));
        if (c.database != u"postgres") {
            ASSERT_TRUE(admin.ExecuteCommand("CREATE DATABASE " + quoted(c.database, u'"')));
        }
    }
    admin.Close();
    ASSERT_TRUE(server.RequirePasswordsOf("dlg_group")) << server.Problem().toStdString();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_shell.m_messages.clear();
        Dialog_IpCfg dialog;
        dialog.OnPostgreSqlInstance();
        FillNetwork(dialog, server.Host(), server.Port(), c.database, c.user, c.password);
        QTest::mouseClick(dialog.m_btnOk, Qt::LeftButton);
        ASSERT_EQ(m_shell.m_messages, QStringList{AppText::Saved});
        // The start reads cfg.ini anew.
        theApp().m_strConnectText.clear();
        CDbConnection db;
        db.Configure();
        ASSERT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
        QString who;
        ASSERT_TRUE(db.QueryValue("SELECT current_user || '|' || current_database()", who));
        EXPECT_EQ(who, c.user + u'|' + c.database);
        db.Close();
    }
}

TEST_F(SettingsDialog, ShowsWhatIsStored)
{
    struct Case
    {
        QString kind;
        QString text;
        QString path, address, port, database;
    };
    const QString path = QStringLiteral("/srv/数据/shop.mdb");
    const Case cases[] = {
        {QStringLiteral("2"), AppText::AccessPrefix + path + AppText::AccessPassword, path, {}, {}, {}},
        {QStringLiteral("2"), AppText::AccessPrefix + path + AppText::AccessPasswordOld, path, {}, {}, {}},
        {QStringLiteral("2"), AppText::AccessPrefix + path + AppText::AccessPasswordEmpty, path, {}, {}, {}},
        {QStringLiteral("1"), SqlServerStoredText("db.example", " 1433", "erp", "sa", "pw"), {},
         QStringLiteral("db.example"), QStringLiteral(" 1433"), QStringLiteral("erp")},
        {QStringLiteral("3"), PostgreSqlStoredText("pg.example", "5432", "erp", "u", "pw"), {}, {},
         AppText::DefaultPort, {}},
    };
    for (const Case& c : cases) {
        WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QStringLiteral("DTYPE"), c.kind);
        WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QStringLiteral("NAME"),
                       ScrambleText(c.text, 1));
        Dialog_IpCfg dialog;
        EXPECT_EQ(dialog.m_nKind, c.kind.toInt());
        EXPECT_EQ(dialog.m_editPath->text(), c.path) << c.text.toStdString();
        EXPECT_EQ(dialog.m_editAddress->text(), c.address) << c.text.toStdString();
        EXPECT_EQ(dialog.m_editPort->text(), c.port) << c.text.toStdString();
        EXPECT_EQ(dialog.m_editDatabase->text(), c.database) << c.text.toStdString();
        EXPECT_EQ(dialog.m_editPath->isReadOnly(), c.kind != QStringLiteral("2"));
    }
}

// A database server's settings offer no Access file: its radio button, the
// path label and the path box are hidden with the browse button. Without
// stored settings every kind is offered.
TEST_F(SettingsDialog, NetworkKindsHideTheAccessControls)
{
    struct Case
    {
        QString kind; // DTYPE; empty: none stored
        bool accessShown;
    };
    for (const Case& c : {Case{QStringLiteral("1"), false}, Case{QStringLiteral("3"), false},
                          Case{QStringLiteral("2"), true}, Case{QString(), true}}) {
        WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QStringLiteral("DTYPE"), c.kind);
        Dialog_IpCfg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QString what = c.kind.isEmpty() ? QStringLiteral("none") : c.kind;
        EXPECT_EQ(dialog.m_radioAccess->isVisible(), c.accessShown) << what.toStdString();
        EXPECT_EQ(dialog.m_editPath->isVisible(), c.accessShown) << what.toStdString();
        EXPECT_EQ(dialog.m_btnBrowse->isVisible(), c.kind == QStringLiteral("2")) << what.toStdString();
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
        const bool pathLabelShown = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text() == AppText::PathLabel && label->isVisible();
        });
        EXPECT_EQ(pathLabelShown, c.accessShown) << what.toStdString();
        EXPECT_EQ(dialog.m_radioNetwork->text(),
                  c.accessShown ? AppText::NetworkInstance : AppText::FillInParameters);
    }
}

} // namespace
