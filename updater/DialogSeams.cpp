/*
 * Shows the updater's question and messages as modal Qt message boxes with the texts of
 * UpdaterTexts.h; OpenDesktop makes the QApplication they need and gives none back when no real
 * display is reached.
 */
#include "DialogSeams.h"

#include "UpdaterTexts.h"

#include <QMessageBox>
#include <QPushButton>

namespace updater {

namespace {

constexpr const char* kPlatformVariable = "QT_QPA_PLATFORM";
constexpr const char* kNoDisplayPlatform = "offscreen";

bool DisplayNamed()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The platforms to try: the one asked for, else the session's own.
QByteArray PlatformsToTry()
{
    QByteArray platforms = qgetenv(kPlatformVariable);
    if (platforms.isEmpty())
        platforms = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "wayland;xcb";
    // The offscreen platform comes last, so Qt, trying the list in order, still starts when no
    // display answers; with only DISPLAY set and no platform asked for, the list is
    // "xcb;offscreen".
    return platforms + ';' + kNoDisplayPlatform;
}

bool SeesNoDisplay(const QString& platform)
{
    return platform == QLatin1String(kNoDisplayPlatform) || platform == QLatin1String("minimal");
}

} // namespace

bool DialogSeams::Confirm(const std::string& text, const std::string& caption)
{
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    // Enter answers Yes, while Escape or closing the box answers No.
    box.setEscapeButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8(kYesButton));
    box.button(QMessageBox::No)->setText(QString::fromUtf8(kNoButton));
    return box.exec() == QMessageBox::Yes;
}

void DialogSeams::ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kMessageCaption), QString::fromStdString(text), QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8(kOkButton));
    box.exec();
}

std::unique_ptr<QApplication> OpenDesktop(int& argc, char** argv)
{
    if (!DisplayNamed())
        return nullptr;
    qputenv(kPlatformVariable, PlatformsToTry());
    auto application = std::make_unique<QApplication>(argc, argv);
    // Landing on a platform without a display means none of the tried ones connected; the
    // application is destroyed on return.
    if (SeesNoDisplay(QGuiApplication::platformName()))
        return nullptr;
    return application;
}

} // namespace updater
