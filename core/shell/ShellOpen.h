#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opening files and web pages with the desktop's program for them.

// What hands a target, as a file's URL or the web address, to a program
// that opens it; true when it started. An empty one is the desktop's opener
// (xdg-open). The objects that open targets take one of their own (a
// setter), so that their tests see what is opened without a desktop.
using ShellOpener = std::function<bool(const QUrl&)>;

// Opens a web address (a text holding "://") or a file path through the
// opener; true when it started. The desktop's opener decides only later
// whether some program takes the target; when it says it found none (no
// program for the file's kind, no browser), the failure text is shown with
// %1 filled by the file's full path or the link, so the user learns where
// the file lies. An empty failure text shows a plain one. A program that
// took the target and ended, however it ended, is no failure.
bool OpenWithShell(const QString& target, const QString& failureText = QString(),
                   const ShellOpener& opener = {});

// Opens the maker's online help page of a page key ("login" for the login,
// "dh" for the main window), with the application id.
bool OpenHelpPage(const QString& pageKey = QStringLiteral("login"), const ShellOpener& opener = {});
