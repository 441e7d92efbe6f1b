#pragma once

#include <QString>

// The texts of the web, text conversion and command actions.
namespace WebTexts {

// open_url: the link could not be opened (%1 the link).
inline const QString OpenUrlFailed = QStringLiteral("打开链接(%1)出错！\n链接格式是否正确？ 网络是否正常？");
// The desktop found no browser for the link (%1).
inline const QString UrlNotOpened = QStringLiteral("无法打开链接：\n%1\n本机没有可以打开它的浏览器。");
// An action that writes a result was given no control for it.
inline const QString NoResultControl = QStringLiteral("请指定控件编号result_id！");

// cmd: the user ended the command from the busy window (%1 the command
// line); the event's changes to the database are undone.
inline const QString CommandCancelled = QStringLiteral("命令已取消，本次操作未完成，已撤销它对数据的更改：\n%1");

// cmd: a value that cannot go in where its token stands in the command
// (%1 what gave it, one of the three below; %2 the value, or the line that
// closes the here-document); the command is not run.
inline const QString CommandNeedsNumber =
    QStringLiteral("%1的值“%2”在命令的算术式中，这里只能填十进制整数，命令没有运行。");
inline const QString CommandValueEndsText = QStringLiteral(
    "%1的值中有一行是“%2”，与命令中嵌入文本（here-document）的结束行相同，会让它提前结束，命令没有运行。");
inline const QString CommandValueAltered = QStringLiteral(
    "%1的值放进命令的嵌入文本（here-document）后会被 shell 改动（<<- 去掉行首的制表符，或截断紧跟在结束词开头之后的非"
    " ASCII 字符），命令没有运行。");
inline const QString CommandValueReadAgain = QStringLiteral(
    "%1的值“%2”在命令中会被 shell 当作命令再读一遍（eval、trap、alias 的参数，sh -c 等的命令文字，交给 shell "
    "的嵌入文本或管道），这里只能填字母、数字、汉字，中间可夹单个 . : @ % + / -，命令没有运行。"
    "要把任意文字交给里面的 shell，请把值作为参数传入并引用它，例如 sh -c '… \"$1\"' sh {{p1}}。");
inline const QString CommandValueUnsure = QStringLiteral(
    "%1的值“%2”所在的位置（紧跟在反斜杠之后，或在程序读不准的写法之后），程序不能确定 shell 会怎样读它，"
    "这里只能填字母、数字、汉字，中间可夹单个 . : @ % + / -，命令没有运行。");
inline const QString CommandValueNoPlace = QStringLiteral(
    "%1的值不能放在命令中的这个位置（紧跟在 $ 或变量名之后、${…} 的变量名中、here-document 的结束词中），命令没有运行。");
inline const QString CommandValueUnpassable = QStringLiteral("%1的值中含有空字符，不能交给命令，命令没有运行。");
inline const QString CommandValueProgramCode = QStringLiteral(
    "%1的值“%2”在命令中会被另一个程序当作它自己的代码读（sed 的脚本、awk 的程序、perl -e、python3 -c、"
    "tar --to-command、git -c、find -exec 或 xargs 要运行的程序等），这里只能填字母、数字、汉字，中间可夹单个 . _ - @，"
    "命令没有运行。要把任意文字交给这些程序，请把值作为单独的参数传入（例如 awk 'BEGIN { print ARGV[1] }' {{p1}}）。");
inline const QString CommandValueOption = QStringLiteral(
    "%1的值“%2”以 - 开头，放在命令参数的开头会被程序当作选项，命令没有运行。"
    "如果这里要能填以 - 开头的文字，请在命令中它之前写上 --（例如 ls -la -- {{p1}}）。");
// The exported variable that carries a value to the command (%1: uid, p1,
// p2, ... or the form-wide token's name).
inline const QString CommandVariable = QStringLiteral("tembra_%1");
// What gave a value other than a control (ControlGiver names those): the
// selected row of a grid (%1 its reference), a placeholder (%1 the token).
inline const QString ValueOfGridRow = QStringLiteral("表格%1所选行的编号");
inline const QString ValueOfPlaceholder = QStringLiteral("占位符%1");

} // namespace WebTexts
