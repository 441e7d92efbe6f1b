#pragma once

#include <QString>

// The texts of the SQL template filling: why a statement was not run.
namespace SqlTexts {

// The one way every refused value is told, in the SQL filling and in every
// action handler (the command filling too): %1 what gave the value (a
// control by its label, else by its reference; a grid row; a placeholder),
// %2 the value (cut short when long), %3 the token where it was to go, %4
// why it cannot go there.
inline const QString ValueRefused = QStringLiteral("%1的值“%2”不能填入%3处：%4");
// What gave a value, when nothing else is known of it than its token.
inline const QString ValueOfToken = QStringLiteral("参数");
// The value shown in a refusal is cut after so many characters, "…" after it.
inline constexpr qsizetype ShownValueLength = 40;

// The refusal text of ValueRefused with the value cut short.
inline QString RefusedValueText(const QString& giver, const QString& token, const QString& value,
                                const QString& reason)
{
    QString shown = value.size() > ShownValueLength ? value.left(ShownValueLength) + QStringLiteral("…") : value;
    for (QChar& c : shown) {
        // A line break or another control character shows as a mark.
        if (c == u'\n' || c == u'\r')
            c = QChar(0x23ce); // "⏎"
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar(0xfffd);
    }
    return ValueRefused.arg(giver.isEmpty() ? ValueOfToken : giver, shown, token, reason);
}

// A literal, quoted name or block comment that the template never closes
// (%1 the position of its first character, counted from 1).
inline const QString UnterminatedLiteral = QStringLiteral("SQL语句从第%1个字符起的字符串缺少结束引号，语句未执行。");
inline const QString UnterminatedName = QStringLiteral("SQL语句从第%1个字符起的带引号名称缺少结束符，语句未执行。");
inline const QString UnterminatedComment = QStringLiteral("SQL语句从第%1个字符起的注释缺少“*/”，语句未执行。");
// A "--" comment on SQL Server holding a carriage return without a line feed
// after it, where the comment's end cannot be told for sure (%1 as above).
inline const QString LoneReturnInComment =
    QStringLiteral("SQL语句从第%1个字符起的“--”注释中有单独的回车符，无法确定注释在何处结束，语句未执行。");

// Why a value cannot go where its token stands: the reasons of
// RefusedValueText (%4 of ValueRefused).
// Outside a quoted literal of the SQL text, where only a number can stand.
inline const QString NotANumber = QStringLiteral("这里在SQL语句中不是字符串，只能填数字。");
// The same, for an empty value, which would leave the statement without
// its number.
inline const QString EmptyNumber = QStringLiteral("这里在SQL语句中不是字符串，只能填数字，不能空着。");
// A value that holds "{{", which the template filling would take for a
// token of its own (%1 the value).
inline const QString TokenInValue = QStringLiteral("“%1”含有“{{”，不能填入SQL语句。");
// The same as the reason of a refusal (RefusedValueText).
inline const QString TokenInValueReason = QStringLiteral("值中含有“{{”，会被当作模板的参数。");
// A token that stands inside a comment or a quoted name.
inline const QString TokenInComment = QStringLiteral("这里在SQL语句的注释中，不能填值。");
inline const QString TokenInName = QStringLiteral("这里在SQL语句的带引号名称中，不能填值。");
// A value that holds the closing mark of its dollar-quoted literal (%1 the
// mark).
inline const QString DollarMarkInValue = QStringLiteral("值中含有字符串的结束标记“%1”。");
// A value holding the character U+0000, which the database drivers take for
// the end of the text.
inline const QString NulInValue = QStringLiteral("值中含有空字符（U+0000），数据库不能原样保存。");
// A PostgreSQL template that can change how the server reads the literals
// after it (SqlMayChangeLiteralReading) takes no values.
inline const QString LiteralReadingChanges = QStringLiteral(
    "SQL语句会改变数据库读取字符串的方式（standard_conforming_strings、client_encoding等设置），其中不能填入值。");
// A value holding "{", "}" or "?" where the ODBC driver reads the statement
// otherwise than the server and would take them for an escape clause or a
// parameter, or drop them.
inline const QString DriverReadsValue = QStringLiteral(
    "这里数据库驱动程序读语句的方式与数据库不同，值中的“{”“}”“?”会被它当作转义或参数改写。");
// A value in U&'...' whose UESCAPE clause cannot be read.
inline const QString UnicodeEscapeUnknown =
    QStringLiteral("SQL语句中U&字符串的转义字符（UESCAPE）无法确定，不能在其中填值。");
// The values, put in, would have changed what is literal, name, comment or
// code in the statement.
inline const QString StructureChanged = QStringLiteral("填入值后SQL语句的结构会改变。");
// A value in SQL text that the database reads a second time (the body of DO
// or of a function, a text run by EXECUTE, EXEC(...) or sp_executesql)
// where that reading cannot be followed exactly (another language, a text
// made of pieces, escapes the filling does not read): only such values go
// in there.
inline const QString ReadAgainUnsure = QStringLiteral(
    "这里的SQL文字会被数据库再读一遍（DO 或函数的函数体、EXECUTE 等执行的字符串），程序不能确定它会怎样被读，"
    "只能填字母、数字、汉字，中间可夹单个 . _ - @。");
// A row limit ({{TOP30}}, {{TOP100}}) in SQL text read a second time.
inline const QString RowLimitReadAgain =
    QStringLiteral("行数限制不能放在会被数据库再读一遍的SQL文字中（DO 或函数的函数体、EXECUTE 等执行的字符串）。");
// The row limit of {{TOP30}} and {{TOP100}}: "TOP n" behind SELECT on SQL
// Server, a LIMIT clause at the statement's end elsewhere (%1 the rows).
inline const QString TopRows = QStringLiteral("TOP %1");
inline const QString LimitRows = QStringLiteral(" LIMIT %1");

} // namespace SqlTexts
