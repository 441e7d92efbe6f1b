#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opening files and web pages with the desktop's program for them.

// Opens a web address (a text holding "://") or a file path; true when the
// desktop's opener started. The opener decides only later whether some
// program takes the target; when it says it found none (no program for the
// file's kind, no browser), the failure text is shown with %1 filled by the
// file's full path or the link, so the user learns where the file lies. An
// empty failure text shows a plain one. A program that took the target and
// ended, however it ended, is no failure.
bool OpenWithShell(const QString& target, const QString& failureText = QString());

// Opens the maker's online help page of a page key ("login" for the login,
// "dh" for the main window), with the application id.
bool OpenHelpPage(const QString& pageKey = QStringLiteral("login"));

// Tests put their own opener in place of the desktop's; an empty function
// restores it.
using ShellOpener = std::function<bool(const QUrl&)>;
void SetShellOpenerForTests(ShellOpener opener);
