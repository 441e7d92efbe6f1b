#include "shell/ShellOpen.h"

#include "state/AppState.h"
#include "state/MessageSink.h"
#include "shell/ShellTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <memory>

namespace {

const QString kHelpPage = QStringLiteral("http://" TEMBRA_HELP_HOST "/help/help.aspx?s=%1&appid=");
const QString kOpener = QStringLiteral("xdg-open");

// How the desktop's opener (xdg-open) answers: 0 when a program took the
// target; 2 for a missing file, 3 when it found no way to open it, 4 when
// the desktop's own opener (gio, kde-open, exo-open, ...) took no program
// for it. Where it knows no desktop (and under LXQt) it runs the program
// itself and waits for it, and 4 is then also the answer of a program that
// the user closed with a failure or killed: that is the program's
// business, unless the opener's own shell could not start it (a program
// that is not there, a terminal for one that needs it).
constexpr int kOpened = 0;
constexpr int kFailed = 4;
// It names the desktop it chose on its error output at this debug level.
const QByteArray kDebugLevel = "2";
const QString kSelectedDesktop = QStringLiteral("Selected DE ");
const QStringList kWaitingDesktops = {QStringLiteral("generic"), QStringLiteral("lxqt")};

// Whether the opener's answer means that no program took the target.
bool NoProgramTook(const QString& opener, int exitCode, const QString& errorOutput)
{
    if (exitCode == kOpened)
        return false;
    if (exitCode != kFailed)
        return true;
    QString desktop;
    bool ownShellFailed = false;
    for (const QStringView line : QStringView(errorOutput).split(u'\n')) {
        if (line.startsWith(kSelectedDesktop))
            desktop = line.sliced(kSelectedDesktop.size()).trimmed().toString();
        else if (line.startsWith(opener + QStringLiteral(": ")))
            ownShellFailed = true;
    }
    return !kWaitingDesktops.contains(desktop) || ownShellFailed;
}

// Starts the desktop's opener on the target and shows the failure text when
// no program took it. The opener only ends once it has handed the target
// over, or found nothing to hand it to (or, where it runs the program
// itself, once that program has ended), so it is watched, not waited for.
// Its error output goes to a file, not a pipe: a program it starts shares
// it and may outlive this program.
// Belonging to the application, an opener still running when the program
// ends is stopped then; a program it started keeps running.
bool StartOpener(const QString& argument, const QString& failureText)
{
    const QString program = QStandardPaths::findExecutable(kOpener);
    if (program.isEmpty())
        return false;
    auto errors = std::make_shared<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tembra-open-XXXXXX")));
    if (!errors->open())
        return false;
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(program);
    opener->setArguments({argument});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_UTILS_DEBUG_LEVEL"), QString::fromLatin1(kDebugLevel));
    opener->setProcessEnvironment(environment);
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(errors->fileName());
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, program, errors, failureText](int exitCode, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         errors->seek(0);
                         const QString errorOutput = QString::fromLocal8Bit(errors->readAll());
                         // An opener that was killed knows nothing more.
                         if (status == QProcess::NormalExit && NoProgramTook(program, exitCode, errorOutput))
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

bool OpenWithShell(const QString& target, const QString& failureText, const ShellOpener& opener)
{
    const bool address = target.contains(QLatin1String("://"));
    const QString path = address ? QString() : QFileInfo(target).absoluteFilePath();
    const QUrl url = address ? QUrl(target, QUrl::TolerantMode) : QUrl::fromLocalFile(path);
    if (opener)
        return opener(url);
    const QString shown = address ? target : path;
    const QString text = (failureText.isEmpty() ? ShellTexts::OpenFailed : failureText).arg(shown);
    return StartOpener(address ? QString::fromUtf8(url.toEncoded()) : path, text);
}

bool OpenHelpPage(const QString& pageKey, const ShellOpener& opener)
{
    return OpenWithShell(kHelpPage.arg(pageKey) + theApp().m_strAppId, QString(), opener);
}
