// 保存新单 of the demo's 订单录入 (a head and 12 lines) while the
// PostgreSQL server restarts: the server of the test's own is stopped (the
// fast way, as "pg_ctl restart -m fast" does) at request after request of
// the save and of its retry, through a proxy that counts the requests. Every
// failure is told, every order is whole or absent, and the retry after the
// server is back saves the order whole, once. A restart the kept connection
// learns of before the save begins, or after it has committed, costs a new
// connection and no failure.
#include "ActionFormTest.h"
#include "DemoDatabase.h"
#include "OrderDemoIds.h"
#include "OwnPgServer.h"
#include "PgRequestProxy.h"
#include "SaveTexts.h"
#include "db/DbConnectText.h"
#include "db/DbTexts.h"
#include "grid/ListCtrlEx.h"

#include <QLineEdit>

#include <optional>

namespace {

using namespace OrderDemo;
constexpr int LineCount = 12;

class SaveRestartTest : public ActionFormTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Problem().isEmpty()) << m_server.Problem().toStdString();
        m_proxy.emplace(m_server.Port().toInt());
        ASSERT_TRUE(m_proxy->Problem().isEmpty()) << m_proxy->Problem().toStdString();
        // The fixture's database, and every connection the form makes, go
        // through the proxy.
        qputenv("TEMBRA_TEST_PG_HOST", "127.0.0.1");
        qputenv("TEMBRA_TEST_PG_PORT", QByteArray::number(m_proxy->Port()));
        qputenv("TEMBRA_TEST_PG_USER", "postgres");
        ActionFormTest::SetUp();
        QString failure;
        ASSERT_TRUE(RunDemoDataScript(m_db, GetParam(), DemoSourceFolder() + "/data/22_orders.sql", failure))
            << failure.toStdString();
        m_strDatabase = Value("SELECT current_database()");
        m_db.Close();
    }
    void TearDown() override
    {
        m_proxy->StopAt(0, {});
        BringServerBack();
        ActionFormTest::TearDown();
        m_proxy.reset();
    }

    void BringServerBack()
    {
        if (!m_bDown)
            return;
        ASSERT_TRUE(m_server.Start()) << m_server.Problem().toStdString();
        ASSERT_TRUE(m_proxy->Open());
        m_bDown = false;
    }

    // A new 订单录入 with its head filled in and LineCount lines.
    void NewOrder(const QString& number)
    {
        delete m_form.data();
        OpenDemoForm("22_orders.xml");
        CFormActions::SetControlValue(Control(OrderNo), number);
        CFormActions::SetControlValue(Control(Customer), "宏达建材");
        const QStringList goods = {"六角螺栓 M8", "螺母 M8", "平垫圈 8mm", "膨胀螺丝 10mm", "电钻 500W"};
        auto* grid = qobject_cast<CListCtrlEx*>(Control(Lines));
        for (int line = 0; line < LineCount; ++line) {
            Fire(AddRow);
            grid->SetItemText(line, 1, goods[line % goods.size()]);
            grid->SetItemText(line, 2, QString::number(line + 1));
            grid->SetItemText(line, 3, "2.5");
        }
        m_messages.clear();
    }

    // 保存新单; at request `at` of it (0: none), or at the first that starts
    // with `startingWith`, the server stops, and with backBeforeNoticed it is
    // started again before the form learns of it. False when the server was
    // stopped.
    bool Save(int at, bool backBeforeNoticed, const QByteArray& startingWith = {})
    {
        m_messages.clear();
        m_proxy->StopAt(
            at,
            [this, backBeforeNoticed] {
                m_server.Stop();
                if (backBeforeNoticed)
                    m_server.Start();
                else
                    m_proxy->Close();
            },
            startingWith);
        Fire(SaveNew);
        const bool stopped = m_proxy->Stopped();
        m_nRequests = m_proxy->Requests();
        m_proxy->StopAt(0, {});
        m_bDown = stopped && !backBeforeNoticed;
        return !stopped;
    }

    // The order's lines as the server holds them; -1 when it holds no head.
    int StoredLines(const QString& number)
    {
        CDbConnection direct;
        direct.SetConnectString(PostgreSqlStoredText("127.0.0.1", m_server.Port(), m_strDatabase, "postgres", ""));
        EXPECT_TRUE(direct.Connect()) << direct.m_strErrorInfo.toStdString();
        QStringList counts;
        direct.QueryAllToList(QStringLiteral("SELECT (SELECT COUNT(*) FROM ord_line l WHERE l.head_uid_0=h.uid_0) "
                                             "FROM ord_head h WHERE h.no_0='%1'")
                                  .arg(number),
                              counts);
        direct.Close();
        EXPECT_LE(counts.size(), 1) << "the order was saved more than once";
        return counts.isEmpty() ? -1 : counts.first().toInt();
    }

    QString Key() const { return qobject_cast<QLineEdit*>(Control(RecordNo))->text(); }

    // A failed save: told, and nothing of the order kept.
    void ExpectToldAndAbsent(const QString& number)
    {
        ASSERT_EQ(m_messages.size(), 1) << m_messages.join('|').toStdString();
        EXPECT_NE(m_messages[0], SaveTexts::Done);
        EXPECT_NE(m_messages[0], SaveTexts::Inserted);
        EXPECT_EQ(Key(), SaveTexts::NoKey);
        BringServerBack();
        EXPECT_EQ(StoredLines(number), -1) << m_messages[0].toStdString();
    }

    // A save that went through: told, the order whole.
    void ExpectSavedWhole(const QString& number)
    {
        EXPECT_EQ(m_messages, QStringList{SaveTexts::Done});
        EXPECT_EQ(StoredLines(number), LineCount);
        EXPECT_NE(Key(), SaveTexts::NoKey);
    }

    OwnPgServer m_server;
    std::optional<PgRequestProxy> m_proxy;
    QString m_strDatabase;
    bool m_bDown = false;
    // The requests of the last save.
    int m_nRequests = 0;
};

TEST_P(SaveRestartTest, EveryOrderIsWholeOrAbsentAndEveryFailureIsTold)
{
    // The requests of a whole save on a kept connection that has saved an
    // order before (psqlODBC asks the server some things once a connection
    // and keeps them): the first asks whether the connection still answers,
    // the one before the last is the commit, and the last resets the
    // connection for its next owner.
    NewOrder("R-0");
    ASSERT_TRUE(Save(0, false));
    ExpectSavedWhole("R-0");
    NewOrder("R-warm");
    ASSERT_TRUE(Save(0, false));
    ExpectSavedWhole("R-warm");
    const int requests = m_nRequests;
    const int commit = requests - 1;
    ASSERT_GT(requests, LineCount * 2);

    // The server gone at the click: the connection is refused.
    NewOrder("R-refused");
    m_server.Stop();
    m_proxy->Close();
    m_bDown = true;
    Fire(SaveNew);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(DbText::kRefused)) << m_messages[0].toStdString();
    BringServerBack();
    ASSERT_TRUE(Save(0, false));
    ExpectSavedWhole("R-refused");

    // Stopped at a request of the save, then at one of its retry, then
    // saved: the points walk through the save with a step that meets each
    // part of it (the connection's set-up, the check, the head, the lines,
    // their statements) up to its last request, the commit; every other
    // point has the server back before the form learns of its going.
    QList<int> points;
    for (int at = 1; at < commit; at += std::max(1, requests / 8))
        points.append(at);
    points.append(commit);
    for (qsizetype point = 0; point < points.size(); ++point) {
        const int at = points[point];
        const QString number = QStringLiteral("R-%1").arg(at);
        SCOPED_TRACE(number.toStdString());
        NewOrder(number);
        const bool back = point % 2 == 1;
        ASSERT_FALSE(Save(at, back)) << "request " << at << " of " << requests << " never came";
        ExpectToldAndAbsent(number);
        if (Save(requests - at + 1, !back)) {
            ExpectSavedWhole(number);
            continue;
        }
        ExpectToldAndAbsent(number);
        ASSERT_TRUE(Save(0, false));
        ExpectSavedWhole(number);
    }

    // Restarted as the save asks whether the kept connection answers: the
    // save connects anew and goes through. Restarted as the connection is
    // reset after the commit: the order is saved, and the next save
    // connects anew.
    NewOrder("R-checked");
    ASSERT_FALSE(Save(1, true));
    ExpectSavedWhole("R-checked");
    NewOrder("R-reset");
    ASSERT_FALSE(Save(0, true, DbText::kPostgreSqlSessionReset.toUtf8()));
    ExpectSavedWhole("R-reset");
    NewOrder("R-after");
    ASSERT_TRUE(Save(0, false));
    ExpectSavedWhole("R-after");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveRestartTest, ::testing::Values(3), [](const auto&) { return "PostgreSQL"; });

} // namespace
