#pragma once

#include "sql/SqlTexts.h"

#include <QString>

// The fixed texts the actions share: the control references and the query
// into targets (the template filling's own are in text/SqlTexts.h).
namespace ActionTexts {

// A query gave a different number of values than there are targets.
inline const QString CountMismatch = QStringLiteral("参数和值数量不匹配!");
// No selected row where an action works on one.
inline const QString SelectRecord = QStringLiteral("请选择记录！");
// A control reference names a control of the wrong kind (the reference follows).
inline const QString WrongControl = QStringLiteral("控件指向出错:\n");
// Neither a grid row nor a control gives an action its value (%1 the
// attribute that names the control: url_id or num_id).
inline const QString NoValueControl = QStringLiteral("请选择记录或者录入关联索引的指定控件编号%1！");

// A control's text holds U+0000, which the database drivers take for the
// end of the text (%1 the control reference).
inline const QString NulInControl =
    QStringLiteral("控件%1的内容含有空字符（U+0000），数据库不能原样保存，操作未执行。");

// A value that cannot go where its token stands, told the same way by every
// handler (ReportRefusedValue): %1 what gave it, %2 the value, %3 the
// token, %4 why (SqlTexts::RefusedValueText fills it).
inline const QString& ValueRefused = SqlTexts::ValueRefused;
// What gave a value: a control by its label (%1 the label, %2 its
// reference), by its reference alone where the form gives it no label, a
// grid's selected row (%1 the grid's reference), a form-wide placeholder.
inline const QString ControlWithLabel = QStringLiteral("“%1”（控件%2）");
inline const QString ControlWithoutLabel = QStringLiteral("控件%1");
// The same with the token the value fills, where the message names no token
// of its own (a command's refusals): %3 (%2 without a label) the token.
inline const QString ControlWithLabelAtToken = QStringLiteral("“%1”（控件%2，%3）");
inline const QString ControlWithoutLabelAtToken = QStringLiteral("控件%1（%2）");
inline const QString GridRowValue = QStringLiteral("表格%1所选行");
inline const QString PlaceholderValue = QStringLiteral("占位符");
// The detail text of the log entry of a refused value (%1 the template as
// the form wrote it).
inline const QString RefusedTemplate = QStringLiteral("模板：\n%1");

} // namespace ActionTexts
