#include "shell/ShellOpen.h"

#include "state/AppState.h"
#include "state/MessageSink.h"
#include "shell/ShellTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString kHelpPage = QStringLiteral("http://" TEMBRA_HELP_HOST "/help/help.aspx?s=%1&appid=");
const QString kOpener = QStringLiteral("xdg-open");
// xdg-open's status for "no method available": it found no program. Where
// it knows no desktop environment it waits for the program it started and
// ends with 4 when that one failed or was killed: the program's business,
// not a missing program. The status alone tells, so that its error output,
// which the started program shares, stays forwarded and never becomes a
// pipe that closes when this program ends.
constexpr int kNoProgramStatus = 3;

ShellOpener& TestOpener()
{
    static ShellOpener opener;
    return opener;
}

// Starts the desktop's opener on the target and shows the failure text when
// it found no program for it. The opener only ends once it has handed the
// target over, or found nothing to hand it to, so it is watched, not waited
// for.
// Belonging to the application, an opener still running when the program
// ends is stopped then; a program it started keeps running.
bool StartOpener(const QString& argument, const QString& failureText)
{
    const QString program = QStandardPaths::findExecutable(kOpener);
    if (program.isEmpty())
        return false;
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(program);
    opener->setArguments({argument});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failureText](int exitCode, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status == QProcess::NormalExit && exitCode == kNoProgramStatus)
                             ShowMessage(failureText);
                     });
    opener->start();
    if (!opener->waitForStarted()) {
        delete opener;
        return false;
    }
    return true;
}

} // namespace

bool OpenWithShell(const QString& target, const QString& failureText)
{
    const bool address = target.contains(QLatin1String("://"));
    const QString path = address ? QString() : QFileInfo(target).absoluteFilePath();
    const QUrl url = address ? QUrl(target, QUrl::TolerantMode) : QUrl::fromLocalFile(path);
    if (TestOpener())
        return TestOpener()(url);
    const QString shown = address ? target : path;
    const QString text = (failureText.isEmpty() ? ShellTexts::OpenFailed : failureText).arg(shown);
    return StartOpener(address ? QString::fromUtf8(url.toEncoded()) : path, text);
}

bool OpenHelpPage(const QString& pageKey)
{
    return OpenWithShell(kHelpPage.arg(pageKey) + theApp().m_strAppId);
}

void SetShellOpenerForTests(ShellOpener opener)
{
    TestOpener() = std::move(opener);
}
