/*
 * Keeps the state that all end-to-end sessions of a run share: a display started on demand, a
 * desktop over it, and a program logged in as administrator that stays up across sessions until it
 * stops or is ended. DemoSession takes the shared program in SetUp and checks for leftover message
 * boxes in TearDown. OwnProgramSession ends the shared program and keeps only the display. SetStep
 * records the position that RecordFailure prints beside a screenshot.
 */
#include "E2eRun.h"

#include "E2eTexts.h"

#include <QDir>

#include <cstdio>

E2eRun& E2eRun::Get()
{
    static E2eRun run;
    return run;
}

void E2eRun::Configure(int kind, const QString& screenshotFolder, const QString& windowManager)
{
    m_nKind = kind;
    m_strScreenshots = screenshotFolder;
    m_strWindowManager = windowManager;
    // The folder and its parents are made up front, so each failure's screenshot has a place to
    // go.
    QDir().mkpath(m_strScreenshots);
}

ProgramSession* E2eRun::Program()
{
    // The program is reused while it runs; one that has stopped is dropped and a fresh one is
    // started and logged in.
    if (m_program && m_program->IsRunning())
        return m_program.get();
    m_program.reset();
    if (!StartDisplay())
        return nullptr;
    auto program = std::make_unique<ProgramSession>(*m_desktop, m_nKind);
    // On a failed start or login, the problem is copied before the local program is destroyed, and
    // m_program stays null.
    if (!program->Start() || !program->LogIn(E2eText::Administrator, E2eText::DemoPassword)) {
        m_strProblem = program->Problem();
        return nullptr;
    }
    m_program = std::move(program);
    return m_program.get();
}

void E2eRun::EndProgram()
{
    m_program.reset();
}

bool E2eRun::StartDisplay()
{
    // The desktop exists only once a display ran, so later calls do nothing.
    if (m_desktop)
        return true;
    m_display = std::make_unique<XDisplay>(m_strWindowManager);
    // m_desktop stays null on failure, so the next call makes a new display.
    if (!m_display->IsRunning()) {
        m_strProblem = m_display->Problem();
        return false;
    }
    m_desktop = std::make_unique<XDesktop>(m_display->Name(), m_display->WindowManagerWindow());
    return true;
}

void E2eRun::SetStep(const QString& entry, const QString& step)
{
    m_strEntry = entry;
    m_strStep = step;
}

QString E2eRun::Where() const
{
    return m_strEntry + QStringLiteral(" / ") + m_strStep;
}

void E2eRun::RecordFailure(const QString& testName)
{
    QString shot;
    if (m_desktop) {
        // The counter runs over the whole run: the third failure, in test "Orders", gives
        // "<folder>/Orders-3.png". Without a desktop the shot name stays empty.
        shot = QStringLiteral("%1/%2-%3.png").arg(m_strScreenshots, testName).arg(++m_nFailures);
        if (!m_desktop->Screenshot(shot))
            shot = QStringLiteral("(none)");
    }
    std::printf("    at %s, screenshot %s\n", qPrintable(Where()), qPrintable(shot));
    std::fflush(stdout);
}

void E2eRun::TearDown()
{
    // The program is destroyed first, then the desktop it was given, and last the display the
    // desktop was built on.
    m_program.reset();
    m_desktop.reset();
    m_display.reset();
}

void DemoSession::SetUp()
{
    m_program = E2eRun::Get().Program();
    // A fatal failure in SetUp keeps gtest from running the test body.
    if (!m_program)
        FAIL() << "the program does not run: " << qPrintable(E2eRun::Get().Problem());
    m_program->NewLogText(); // what earlier sessions logged is theirs
}

void DemoSession::TearDown()
{
    if (!m_program || !m_program->IsRunning())
        return;
    // A box left open would take the next session's input.
    const QStringList left = m_program->DismissMessages();
    EXPECT_TRUE(left.isEmpty()) << "message boxes left open: " << qPrintable(left.join(u'|'));
}

void DemoSession::Step(const QString& step)
{
    E2eRun::Get().SetStep(m_strEntry, step);
}

std::optional<FormWindow> DemoSession::Open(const QString& entry)
{
    m_strEntry = entry;
    Step(QStringLiteral("open from the navigation tree"));
    std::optional<FormWindow> form = m_program->OpenEntry(entry);
    EXPECT_TRUE(form.has_value()) << qPrintable(m_program->Problem());
    return form;
}

QString DemoSession::ExpectMessage(bool yes)
{
    const std::optional<QString> text = m_program->TakeMessage(yes);
    EXPECT_TRUE(text.has_value()) << "no message box came";
    return text.value_or(QString());
}

void DemoSession::ExpectNoMessage()
{
    // The wait is held to 1000 ms, so that a passing check costs about a second.
    const std::optional<QString> text = m_program->TakeMessage(true, 1000);
    EXPECT_FALSE(text.has_value()) << "unexpected message: " << qPrintable(text.value_or(QString()));
}

void OwnProgramSession::SetUp()
{
    // The shared program is ended before the display is checked, so that the session's own program
    // is the only main window.
    E2eRun::Get().EndProgram();
    if (!E2eRun::Get().StartDisplay())
        FAIL() << "no display: " << qPrintable(E2eRun::Get().Problem());
}

void OwnProgramSession::TearDown()
{
    if (!m_program || !m_program->IsRunning())
        return;
    const QStringList left = m_program->DismissMessages();
    EXPECT_TRUE(left.isEmpty()) << "message boxes left open: " << qPrintable(left.join(u'|'));
}
