// 客户资料 with its database taken away under the open form: the PostgreSQL
// server stopped, or the SQLite file moved away. These sessions run a
// program of their own, on a server of their own for PostgreSQL (the test
// server is shared with the other tests and may not stop).
#include "E2eRun.h"
#include "E2eTexts.h"
#include "OwnPgServer.h"
#include "db/DbTexts.h"

#include <QFile>

#include <memory>
#include <optional>

namespace {

class DatabaseGoneSessions : public OwnProgramSession
{
protected:
    static constexpr int Name = 2, Phone = 4, Save = 7, Remark = 9;

    void Step(const QString& step) { E2eRun::Get().SetStep(QStringLiteral("客户资料"), step); }

    // The program on a fresh demo database, logged in as the administrator.
    bool StartProgram(const PgServer& server)
    {
        m_program = std::make_unique<ProgramSession>(E2eRun::Get().Desktop(), E2eRun::Get().Kind(), server);
        return m_program->Start() && m_program->LogIn(E2eText::Administrator, E2eText::DemoPassword);
    }
};

// 保 存 with the database gone says so at once with the connection's reason
// (in the message and the log), keeps what was typed, and saves it on the
// click after the database is back. On PostgreSQL a remark too long for its
// column is refused with the database's reason under the message.
TEST_F(DatabaseGoneSessions, Customers_SaveWithoutTheDatabaseSaysWhyAndTheNextClickSaves)
{
    const int kind = E2eRun::Get().Kind();
    std::optional<OwnPgServer> server;
    if (kind == 3) {
        server.emplace();
        ASSERT_TRUE(server->Problem().isEmpty()) << qPrintable(server->Problem());
    }
    Step(QStringLiteral("start the program and log in"));
    ASSERT_TRUE(StartProgram(server ? PgServer{server->Host(), server->Port(), server->User()} : PgServer::FromEnvironment())) << qPrintable(m_program->Problem());
    Step(QStringLiteral("open from the navigation tree"));
    std::optional<FormWindow> form = m_program->OpenEntry(QStringLiteral("客户资料"));
    ASSERT_TRUE(form) << qPrintable(m_program->Problem());
    m_program->NewLogText();

    const QString name = QStringLiteral("断线客户%1").arg(kind);
    const QString file = m_program->Folder() + QStringLiteral("demo.mdb");
    Step(QStringLiteral("type a customer"));
    form->Fill(Name, name);
    form->Fill(Phone, QStringLiteral("0571-1234567"));

    Step(kind == 3 ? QStringLiteral("stop the PostgreSQL server, 保 存") : QStringLiteral("move demo.mdb away, 保 存"));
    ASSERT_TRUE(kind == 3 ? server->Stop() : QFile::rename(file, file + QStringLiteral(".away")));
    form->Click(Save);
    const std::optional<QString> logged = m_program->TakeMessage();
    ASSERT_TRUE(logged) << "no message box came";
    EXPECT_TRUE(logged->startsWith(DbText::kConnect.trimmed() + u'\n')) << qPrintable(*logged);
    EXPECT_TRUE(logged->contains(kind == 3 ? QStringLiteral("Connection refused") : file)) << qPrintable(*logged);

    Step(QStringLiteral("the typed customer stays"));
    EXPECT_EQ(form->Read(Name), name);
    EXPECT_EQ(form->Read(Phone), QStringLiteral("0571-1234567"));

    Step(kind == 3 ? QStringLiteral("start the server again, 保 存") : QStringLiteral("put demo.mdb back, 保 存"));
    ASSERT_TRUE(kind == 3 ? server->Start() : QFile::rename(file + QStringLiteral(".away"), file))
        << qPrintable(server ? server->Problem() : QString());
    ASSERT_TRUE(m_program->Database().Reopen());
    form->Click(Save);
    m_program->DismissMessages();
    EXPECT_EQ(m_program->Database().RowsHolding(name), 1) << "the customer was not saved";
    if (kind != 3)
        return;

    Step(QStringLiteral("a remark of 201 characters, one more than its column holds, 保 存"));
    form->Fill(Remark, QString(201, u'x'));
    form->Click(Save);
    const std::optional<QString> refused = m_program->TakeMessage();
    ASSERT_TRUE(refused) << "no message box came";
    EXPECT_TRUE(refused->startsWith(DbText::kStatement + u'\n')) << qPrintable(*refused);
    EXPECT_TRUE(refused->section(QStringLiteral("\n\n"), 0, 0).contains(QStringLiteral("value too long")))
        << "the message lacks the database's reason: " << qPrintable(*refused);
    EXPECT_EQ(m_program->Database().Value(QStringLiteral("SELECT note_0 FROM d_customer WHERE name_0='%1'").arg(name)),
              QString());
}

} // namespace
