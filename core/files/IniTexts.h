#pragma once

#include <QString>

// The texts of the settings file.
namespace IniTexts {

// A setting that could not be written (%1 what, where and why).
inline const QString NotSaved = QStringLiteral("设置未能保存，文件中原有的设置未改变。\n%1");

} // namespace IniTexts
