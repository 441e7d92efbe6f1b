#pragma once

#include <QString>

// The texts of opening files and links with the desktop's program.
namespace ShellTexts {

// The desktop's opener found no program for the target (%1 the file's full
// path or the link).
inline const QString OpenFailed = QStringLiteral("无法打开“%1”：本机没有可以打开它的程序。");

} // namespace ShellTexts
