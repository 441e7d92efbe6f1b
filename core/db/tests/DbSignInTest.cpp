// Signing in with any text a server takes: the user, password, database and
// address the settings dialog stores reach the server as they were typed,
// through the stored connection text and the driver's connection string.
// PostgreSQL through psqlODBC on a server of the test's own that asks for
// passwords; SQL Server through FreeTDS up to a stand-in that reads the
// login FreeTDS sends.
#include "OwnPgServer.h"
#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "db/DbTexts.h"
#include "db/tests/TdsLoginCatcher.h"

#include <gtest/gtest.h>

namespace {

QString PrintableAscii()
{
    QString all;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        all += QChar(c);
    return all;
}

QString Identifier(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString Literal(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

struct SignIn
{
    const char* what;
    QString user;
    QString password;
    QString database;
};

// Texts that break a connection string where they are taken as they stand:
// the marks that end or enclose a value, percent codes and "+" (which
// psqlODBC decodes outside braces), blanks at either end, CJK.
const SignIn kSignIns[] = {
    {"every printable ASCII character", "signin_ascii", PrintableAscii(), "postgres"},
    {"a password wrapped in braces", "signin_braces", "{abc}", "postgres"},
    {"blanks at either end", "signin_blanks", "  ab c  ", "postgres"},
    {"percent codes and plus", "signin_percent", "%41%2B+x%", "postgres"},
    {"semicolon, quotes, equals", "signin_marks", "a;b=\"c\";'d'", "postgres"},
    {"braces that do not pair", "signin_lone", "}{a}}b{", "postgres"},
    {"CJK", "signin_cjk", "密码；测试", "postgres"},
    // (No backslash in a user name: FreeTDS reads DOMAIN\user as a Windows login.)
    {"a user name of marks", "u;x{y}}%41+ =\"q'", "pw", "postgres"},
    {"a user name in braces, blanks at the ends", " {用户} ", "pw", "postgres"},
    {"a database name of marks", "signin_db", "pw", "d;b{x}}%41+ =\"q'\\"},
    {"a database name in blanks, CJK", "signin_cjk_db", "pw", " 数据库 "},
};

TEST(DbSignIn, PostgreSqlTakesEveryTextItsServerTakes)
{
    OwnPgServer server;
    ASSERT_TRUE(server.Problem().isEmpty()) << server.Problem().toStdString();
    CDbConnection admin;
    admin.SetConnectString(PostgreSqlStoredText(server.Host(), server.Port(), "postgres", server.User(), ""));
    ASSERT_TRUE(admin.Connect()) << admin.m_strErrorInfo.toStdString();
    ASSERT_TRUE(admin.ExecuteCommand("CREATE ROLE signin_group NOLOGIN"));
    for (const SignIn& s : kSignIns) {
        ASSERT_TRUE(admin.ExecuteCommand(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE signin_group")
                                             .arg(Identifier(s.user), Literal(s.password))))
            << admin.m_strErrorInfo.toStdString();
        if (s.database != u"postgres") {
            ASSERT_TRUE(admin.ExecuteCommand("CREATE DATABASE " + Identifier(s.database)));
        }
    }
    admin.Close();
    ASSERT_TRUE(server.RequirePasswordsOf("signin_group")) << server.Problem().toStdString();

    for (const SignIn& s : kSignIns) {
        SCOPED_TRACE(s.what);
        CDbConnection db;
        // An address and port typed with blanks around them reach the server too.
        db.SetConnectString(
            PostgreSqlStoredText(u' ' + server.Host() + u' ', server.Port() + u' ', s.database, s.user, s.password));
        ASSERT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
        QString who;
        ASSERT_TRUE(db.QueryValue("SELECT current_user || '|' || current_database()", who));
        EXPECT_EQ(who, s.user + u'|' + s.database);
        db.Close();

        db.SetConnectString(PostgreSqlStoredText(server.Host(), server.Port(), s.database, s.user, s.password + u'x'));
        EXPECT_FALSE(db.Connect());
        EXPECT_TRUE(db.m_strErrorInfo.contains("password authentication failed")) << db.m_strErrorInfo.toStdString();
        EXPECT_EQ(db.m_strError, DbText::kConnect + u'\n' + DbText::kLoginFailed);
    }
}

// FreeTDS (1.3) takes a value up to the first ";", or one that starts with
// "{" up to the first "}" before a ";" or the end, "}}" staying two: what
// it cannot be given is refused before it is sent.
TEST(DbSignIn, FreeTdsIsGivenEveryTextAsTyped)
{
    TdsLoginCatcher server;
    ASSERT_TRUE(server.Problem().isEmpty()) << server.Problem().toStdString();
    const QString port = QString::number(server.Port());
    for (const SignIn& s : kSignIns) {
        SCOPED_TRACE(s.what);
        CDbConnection db;
        db.SetConnectString(SqlServerStoredText(" 127.0.0.1", port + u' ', s.database, s.user, s.password));
        EXPECT_FALSE(db.Connect()); // the stand-in lets no one in
        EXPECT_EQ(server.LastLogin(), (TdsLoginCatcher::Login{s.user, s.password, s.database}));
    }

    const int logins = server.Logins();
    const struct
    {
        QString user, password, database, field;
    } unsendable[] = {
        {"sa", "a};b", "erp", "密码"},
        {"x};", "pw", "erp", "用户名"},
        {"sa", "pw", "{a};b}", "实例名"},
    };
    for (const auto& u : unsendable) {
        CDbConnection db;
        db.SetConnectString(SqlServerStoredText("127.0.0.1", port, u.database, u.user, u.password));
        EXPECT_FALSE(db.Connect());
        EXPECT_EQ(db.m_strErrorInfo, DbText::kUnsendableValue.arg(u.field));
    }
    EXPECT_EQ(server.Logins(), logins) << "a value FreeTDS would misread was sent";
}

} // namespace
