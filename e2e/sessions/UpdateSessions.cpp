// The update of the program through the database, with the real programs: a
// published version that does not start here is put back once and not offered
// again; a later one is offered as usual. An updater ended while it tries a
// published version puts the old program back first, and the version is
// offered once more.
#include "E2eRun.h"
#include "E2eTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>

namespace {

const QString kQuestion = QStringLiteral("^软件更新确认$");
const QString kUpdaterMessage = QStringLiteral("^错误$");
// Newer than the built program, each publication newer than the last.
const QString kBrokenVersion = QStringLiteral("9.0.0.1");
const QString kLaterVersion = QStringLiteral("9.0.0.2");

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The processes whose program is `path`, as /proc shows them.
QList<pid_t> ProcessesRunning(const QString& path)
{
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)) == path)
            found << pid;
    }
    return found;
}

class UpdateSessions : public DemoSession
{
protected:
    // Publishes a program in c_app as the administrator's publishing does.
    bool Publish(const TestDatabase& db, const QString& version, const QString& programFile)
    {
        const QByteArray hex = ReadAll(programFile).toHex();
        const QString bytes = db.Kind() == 3 ? QStringLiteral("decode('%1','hex')").arg(QString::fromLatin1(hex))
                                             : QStringLiteral("X'%1'").arg(QString::fromLatin1(hex));
        return !hex.isEmpty()
            && db.Execute(QStringLiteral("UPDATE c_app SET ver_0='%1', exe_0=%2 WHERE uid_0=1").arg(version, bytes));
    }

    // Answers the window with a key, once it has the keyboard: the program's
    // login window may show after it.
    static void Answer(const XDesktop& desktop, const QString& window, const QString& key)
    {
        desktop.Click(desktop.Geometry(window).center());
        desktop.Key(key);
    }

    // Copies of the programs of their own: a program file shared with the
    // other sessions' program would be in use by it. The program's bytes.
    QByteArray InstallOwnPrograms(const ProgramSession& session)
    {
        const QString program = session.Folder() + QStringLiteral("tembra");
        EXPECT_TRUE(QFile::copy(QStringLiteral(TEMBRA_E2E_PROGRAM), program));
        EXPECT_TRUE(QFile::copy(QStringLiteral(TEMBRA_E2E_UPDATER), session.Folder() + QStringLiteral("up")));
        return ReadAll(program);
    }

    // Ends the programs of the folder that the session did not start itself.
    void EndOthers(const QString& program)
    {
        for (const pid_t pid : ProcessesRunning(program))
            ::kill(pid, SIGTERM);
        EXPECT_TRUE(XDesktop::WaitUntil([&] { return ProcessesRunning(program).isEmpty(); }));
    }
};

TEST_F(UpdateSessions, AVersionThatDoesNotStartIsPutBackOnceAndALaterOneOfferedAgain)
{
    m_strEntry = QStringLiteral("程序更新");
    const XDesktop& desktop = Desktop();
    ProgramSession session(desktop, E2eRun::Get().Kind());
    ASSERT_TRUE(session.Problem().isEmpty()) << session.Problem();
    const QString program = session.Folder() + QStringLiteral("tembra");
    const QByteArray original = InstallOwnPrograms(session);

    Step(QStringLiteral("a published program that ends at once"));
    ASSERT_TRUE(Publish(session.Database(), kBrokenVersion, QStringLiteral("/bin/false")));
    ASSERT_TRUE(session.Start()) << session.Problem();

    Step(QStringLiteral("up asks, tries the new program and puts the old one back"));
    const QString question = desktop.WaitForWindow(kQuestion, 20000);
    ASSERT_FALSE(question.isEmpty());
    Answer(desktop, question, QStringLiteral("Return")); // 是, the default
    const QString message = desktop.WaitForWindow(kUpdaterMessage, 20000);
    ASSERT_FALSE(message.isEmpty());
    EXPECT_TRUE(XDesktop::WaitUntil([&] {
        QCoreApplication::processEvents();
        return !session.IsRunning();
    }));
    EXPECT_EQ(ReadAll(program), original);
    EXPECT_FALSE(desktop.WaitForWindow(E2eText::LoginWindow, 20000).isEmpty());
    Answer(desktop, message, QStringLiteral("Return"));
    EXPECT_TRUE(desktop.WaitForNoWindow(kUpdaterMessage, 5000));

    Step(QStringLiteral("the program put back does not offer that version again"));
    // It used to ask again about 2.5 seconds after it started.
    EXPECT_TRUE(desktop.WaitForWindow(kQuestion, 10000).isEmpty());
    EXPECT_EQ(ProcessesRunning(program).size(), 1);
    EXPECT_EQ(ReadAll(program), original);
    const QList<QByteArray> record = ReadAll(session.Folder() + QStringLiteral("update.ver")).split('\n');
    EXPECT_EQ(record.size(), 3);
    EXPECT_EQ(record.value(0), kBrokenVersion.toUtf8());
    EXPECT_EQ(record.value(2), "failed");
    EndOthers(program);

    Step(QStringLiteral("a later version is offered again"));
    ASSERT_TRUE(Publish(session.Database(), kLaterVersion, QStringLiteral("/bin/true")));
    ASSERT_TRUE(session.Start()) << session.Problem();
    const QString again = desktop.WaitForWindow(kQuestion, 20000);
    ASSERT_FALSE(again.isEmpty());
    Answer(desktop, again, QStringLiteral("Escape")); // 否
    EXPECT_TRUE(desktop.WaitForNoWindow(kQuestion, 5000));
    EXPECT_TRUE(session.IsRunning());
    EXPECT_EQ(ReadAll(program), original);
    EXPECT_EQ(ReadAll(session.Folder() + QStringLiteral("update.ver")).split('\n').value(0), kLaterVersion.toUtf8());
}

// The session ends while `up` tries the new program (a logout, a shutdown):
// the old program is back before `up` ends, so the next start is the old
// program, which offers the version once more.
TEST_F(UpdateSessions, AnUpdaterEndedDuringItsTrialLeavesTheOldProgram)
{
    m_strEntry = QStringLiteral("程序更新");
    const XDesktop& desktop = Desktop();
    ProgramSession session(desktop, E2eRun::Get().Kind());
    ASSERT_TRUE(session.Problem().isEmpty()) << session.Problem();
    const QString program = session.Folder() + QStringLiteral("tembra");
    const QString updater = session.Folder() + QStringLiteral("up");
    const QByteArray original = InstallOwnPrograms(session);

    Step(QStringLiteral("a published program that never shows a window"));
    const QString silent = session.Folder() + QStringLiteral("silent");
    {
        QFile file(silent);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ReadAll(QStringLiteral(TEMBRA_E2E_FAKE_PROGRAM)) + "hang");
    }
    ASSERT_TRUE(Publish(session.Database(), kBrokenVersion, silent));
    ASSERT_TRUE(session.Start()) << session.Problem();
    const QString question = desktop.WaitForWindow(kQuestion, 20000);
    ASSERT_FALSE(question.isEmpty());
    Answer(desktop, question, QStringLiteral("Return"));

    Step(QStringLiteral("up ended while it tries it"));
    ASSERT_TRUE(XDesktop::WaitUntil([&] {
        QCoreApplication::processEvents();
        return ReadAll(program) != original && !ProcessesRunning(program).isEmpty();
    }, 20000));
    const QList<pid_t> updaters = ProcessesRunning(updater);
    ASSERT_EQ(updaters.size(), 1);
    ::kill(updaters.first(), SIGTERM);
    EXPECT_TRUE(XDesktop::WaitUntil([&] { return ProcessesRunning(updater).isEmpty(); }, 10000));
    EXPECT_EQ(ReadAll(program), original);
    EXPECT_FALSE(QFile::exists(program + QStringLiteral(".old")));
    EXPECT_TRUE(ProcessesRunning(program).isEmpty());
    EXPECT_TRUE(desktop.WaitForWindow(kUpdaterMessage, 2000).isEmpty());
    const QList<QByteArray> record = ReadAll(session.Folder() + QStringLiteral("update.ver")).split('\n');
    EXPECT_EQ(record.value(0), kBrokenVersion.toUtf8());
    EXPECT_EQ(record.value(2), "unproven");

    Step(QStringLiteral("the next start is the old program, which offers the version once more"));
    EXPECT_TRUE(XDesktop::WaitUntil([&] {
        QCoreApplication::processEvents();
        return !session.IsRunning();
    }));
    ASSERT_TRUE(session.Start()) << session.Problem();
    EXPECT_FALSE(desktop.WaitForWindow(E2eText::LoginWindow, 20000).isEmpty());
    const QString again = desktop.WaitForWindow(kQuestion, 20000);
    ASSERT_FALSE(again.isEmpty());
    Answer(desktop, again, QStringLiteral("Escape")); // 否
    EXPECT_TRUE(desktop.WaitForNoWindow(kQuestion, 5000));
    EXPECT_TRUE(session.IsRunning());
    EXPECT_EQ(ReadAll(program), original);
    EXPECT_EQ(ReadAll(session.Folder() + QStringLiteral("update.ver")).split('\n').value(2), "retry");
}

} // namespace
