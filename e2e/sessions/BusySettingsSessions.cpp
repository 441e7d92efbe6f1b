// cfg.ini held by another program that is stopped (a debugger, SIGSTOP):
// here flock(1) holding the settings' writers' lock. This session runs a
// program of its own.
#include "E2eRun.h"
#include "E2eTexts.h"

#include <QProcess>

#include <csignal>
#include <memory>
#include <optional>

namespace {

class BusySettingsSessions : public OwnProgramSession
{
protected:
    void Step(const QString& step) { E2eRun::Get().SetStep(QStringLiteral("登录"), step); }
};

// The program starts and logs in all the same, a few seconds later: it says
// which file is busy and goes on with the settings the file holds; the last
// login id it cannot save is said, not lost silently. Once the holder lets
// go, the next login saves it.
TEST_F(BusySettingsSessions, AStoppedHolderOfCfgIniDelaysOnlyAWhileAndIsNamed)
{
    m_program = std::make_unique<ProgramSession>(E2eRun::Get().Desktop(), E2eRun::Get().Kind());
    Step(QStringLiteral("start the program"));
    ASSERT_TRUE(m_program->Start()) << qPrintable(m_program->Problem());
    const QString cfg = m_program->Folder() + QStringLiteral("cfg.ini");

    Step(QStringLiteral("another program takes cfg.ini's lock and is stopped; the program starts again"));
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), QStringLiteral("--close"),
                                           cfg + QStringLiteral(".lock"), QStringLiteral("cat")});
    ASSERT_TRUE(holder.waitForStarted());
    // flock has the lock once it runs its command: cat, reading its input.
    ASSERT_TRUE(XDesktop::WaitUntil([&] { return holder.state() == QProcess::Running; }, 5000));
    QProcess probe;
    ASSERT_TRUE(XDesktop::WaitUntil(
        [&] {
            probe.start(QStringLiteral("flock"), {QStringLiteral("--nonblock"), cfg + QStringLiteral(".lock"),
                                                  QStringLiteral("true")});
            probe.waitForFinished();
            return probe.exitCode() != 0;
        },
        5000));
    ::kill(pid_t(holder.processId()), SIGSTOP);
    ASSERT_TRUE(m_program->Restart()) << qPrintable(m_program->Problem());
    std::optional<QString> text = m_program->TakeMessageText(20000);
    ASSERT_TRUE(text) << "the busy file was not named";
    EXPECT_EQ(*text, QStringLiteral("配置文件(") + cfg
                         + QStringLiteral(")正被另一个程序占用，等待后仍未释放；本次按文件中现有的设置继续。"));

    Step(QStringLiteral("log in: the last login id cannot be saved"));
    EXPECT_FALSE(m_program->LogIn(E2eText::Administrator, E2eText::DemoPassword));
    text = m_program->TakeMessageText();
    ASSERT_TRUE(text) << "the setting not saved was not said";
    EXPECT_EQ(*text, QStringLiteral("设置未能保存，文件中原有的设置未改变。\n无法写入文件(") + cfg
                         + QStringLiteral(")：文件正被另一个程序占用，等待后仍未释放（错误号 110）"));
    ASSERT_TRUE(m_program->WaitForMainWindow()) << qPrintable(m_program->Problem());

    Step(QStringLiteral("the holder lets go; the next login saves the login id"));
    ::kill(pid_t(holder.processId()), SIGCONT);
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished());
    ASSERT_TRUE(m_program->Restart()) << qPrintable(m_program->Problem());
    EXPECT_TRUE(m_program->LogIn(E2eText::Administrator, E2eText::DemoPassword)) << qPrintable(m_program->Problem());
}

} // namespace
