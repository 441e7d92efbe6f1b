#pragma once

#include <QString>

// The texts of the settings file.
namespace IniTexts {

// A setting that could not be written (%1 what, where and why).
inline const QString NotSaved = QStringLiteral("设置未能保存，文件中原有的设置未改变。\n%1");
// Another program held the file's writers' lock past the wait (%1 the file's
// full path): the settings are read as the file holds them.
inline const QString ReadWhileBusy =
    QStringLiteral("配置文件(%1)正被另一个程序占用，等待后仍未释放；本次按文件中现有的设置继续。");

} // namespace IniTexts
