// tembra_demo_db postgres, run as a newcomer runs it, against the
// PostgreSQL test server: the demo goes into a database it makes, once, all
// or nothing, and cfg.ini points the program at it with its other settings
// kept.
#include "DemoDatabase.h"
#include "TempFolder.h"
#include "db/DbConnection.h"
#include "files/IniFile.h"
#include "files/ScrambledIniText.h"
#include "text/TextScramble.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{
class DemoPostgreSqlTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = {qEnvironmentVariable("TEMBRA_TEST_PG_HOST"), qEnvironmentVariable("TEMBRA_TEST_PG_PORT"),
                    QStringLiteral("tembra_demo_target_%1").arg(QCoreApplication::applicationPid()),
                    qEnvironmentVariable("TEMBRA_TEST_PG_USER"), QString()};
        ASSERT_FALSE(m_server.port.isEmpty())
            << "TEMBRA_TEST_PG_HOST/PORT/USER name no PostgreSQL test server (scripts/pg-test-server.sh)";
    }
    void TearDown() override { Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_server.database)); }

    bool Admin(const QString& sql)
    {
        DemoPostgreSqlServer maintenance = m_server;
        maintenance.database = QStringLiteral("postgres");
        CDbConnection admin;
        admin.SetConnectString(maintenance.StoredText());
        return admin.Connect() && admin.ExecuteCommand(sql);
    }

    // Runs the tool; its exit code, and what it said in m_strSaid.
    int Tool()
    {
        QProcess tool;
        tool.start(QStringLiteral(TEMBRA_DEMO_DB_PROGRAM),
                   {QStringLiteral("postgres"), Ini(), m_server.host, m_server.port, m_server.database, m_server.user});
        if (!tool.waitForFinished(240000))
            return -1;
        m_strSaid = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitCode();
    }

    QString Ini() const { return m_folder.file(QStringLiteral("cfg.ini")); }
    QString Setting(const QString& key) const
    {
        return ReadIniValue(m_folder.readBytes(QStringLiteral("cfg.ini")), QStringLiteral("SERVER"), key);
    }
    // What the database holds of the demo: its menu entries, -1 for none.
    int MenuEntries()
    {
        CDbConnection db;
        db.SetConnectString(m_server.StoredText());
        QString count = QStringLiteral("-1");
        if (db.Connect())
            db.QueryValue(QStringLiteral("SELECT CASE WHEN to_regclass('c_menu_dh') IS NULL THEN -1 "
                                         "ELSE (SELECT count(*) FROM c_menu_dh) END"),
                          count);
        return count.toInt();
    }

    DemoPostgreSqlServer m_server;
    TempFolder m_folder;
    QString m_strSaid;
};

// Loaded into a database made for it; cfg.ini, which held the SQLite demo
// and a grid's widths, points at it; a second run finds the demo there and
// loads nothing twice.
TEST_F(DemoPostgreSqlTargetTest, LoadsOnceAndPointsCfgIniAtIt)
{
    m_folder.writeBytes(QStringLiteral("cfg.ini"),
                        WriteIniValue(DemoSettings({}, 2, DemoAccessText(m_folder.file("demo.mdb"))),
                                      QStringLiteral("TABLECOLS"), QStringLiteral("T1_2_3_x"), QStringLiteral("80")));
    ASSERT_EQ(Tool(), 0) << m_strSaid.toStdString();
    EXPECT_TRUE(m_strSaid.startsWith("demo loaded into database " + m_server.database)) << m_strSaid.toStdString();
    const int entries = MenuEntries();
    EXPECT_GT(entries, 10);
    EXPECT_EQ(Setting(QStringLiteral("DTYPE")), QStringLiteral("3"));
    EXPECT_EQ(UnscrambleText(ScrambledOfIniValue(Setting(QStringLiteral("NAME"))), 1), m_server.StoredText());
    EXPECT_EQ(ReadIniValue(m_folder.readBytes(QStringLiteral("cfg.ini")), QStringLiteral("TABLECOLS"),
                           QStringLiteral("T1_2_3_x")),
              QStringLiteral("80"));

    ASSERT_EQ(Tool(), 0) << m_strSaid.toStdString();
    EXPECT_TRUE(m_strSaid.startsWith("the demo is there already")) << m_strSaid.toStdString();
    EXPECT_EQ(MenuEntries(), entries);
    EXPECT_EQ(Setting(QStringLiteral("DTYPE")), QStringLiteral("3"));
}

// A load that fails half-way (a table of the demo's name there already, in
// another shape) leaves nothing of the demo, and cfg.ini as it was.
TEST_F(DemoPostgreSqlTargetTest, AFailedLoadLeavesNothing)
{
    ASSERT_TRUE(Admin("CREATE DATABASE " + m_server.database));
    {
        CDbConnection db;
        db.SetConnectString(m_server.StoredText());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.ExecuteCommand("CREATE TABLE ord_goods(something_else text)"));
    }
    ASSERT_NE(Tool(), 0);
    EXPECT_TRUE(m_strSaid.contains("ord_goods")) << m_strSaid.toStdString();
    EXPECT_EQ(MenuEntries(), -1);
    EXPECT_FALSE(QFile::exists(Ini()));
}
} // namespace
