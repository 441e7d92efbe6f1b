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

// A value that would stand outside a quoted literal of the SQL text but is
// no number (%1 the value, %2 the token it was meant for).
inline const QString NotANumber = QStringLiteral("“%1”不是数字，不能填入SQL语句的%2处。");
// A value that holds "{{", which the template filling would take for a
// token of its own (%1 the value).
inline const QString TokenInValue = QStringLiteral("“%1”含有“{{”，不能填入SQL语句。");
// The same as the reason of a refusal (RefusedValueText).
inline const QString TokenInValueReason = QStringLiteral("值中含有“{{”，会被当作模板的参数。");
// A token that stands inside a comment or a quoted name (%1 the token).
inline const QString TokenInComment = QStringLiteral("SQL语句的注释中不能填入值（%1处），语句未执行。");
inline const QString TokenInName = QStringLiteral("SQL语句的带引号名称中不能填入值（%1处），语句未执行。");
// A value that holds the closing mark of its dollar-quoted literal (%1 the
// value, %2 the mark, %3 the token).
inline const QString DollarMarkInValue = QStringLiteral("“%1”含有字符串结束标记“%2”，不能填入SQL语句的%3处。");
// A value holding the character U+0000, which the database drivers take for
// the end of the text (%1 the token).
inline const QString NulInValue =
    QStringLiteral("SQL语句%1处的值含有空字符（U+0000），数据库不能原样保存，语句未执行。");
// A PostgreSQL template that can change how the server reads the literals
// after it (SqlMayChangeLiteralReading) takes no values.
inline const QString LiteralReadingChanges = QStringLiteral(
    "SQL语句会改变数据库读取字符串的方式（standard_conforming_strings、client_encoding等设置），"
    "其中不能填入值，语句未执行。");
// A value holding "{" or "?" where the PostgreSQL ODBC driver reads the
// statement otherwise than the server and would take them for an escape
// clause or a parameter (%1 the value, %2 the token).
inline const QString DriverReadsValue =
    QStringLiteral("“%1”含有“{”或“?”，在SQL语句的%2处会被数据库驱动程序当作转义或参数改写，不能填入。");
// A value in U&'...' whose UESCAPE clause cannot be read (%1 the token).
inline const QString UnicodeEscapeUnknown =
    QStringLiteral("SQL语句中U&字符串的转义字符（UESCAPE）无法确定，不能在其中填入值（%1处），语句未执行。");
// The values, put in, would have changed what is literal, name, comment or
// code in the statement.
inline const QString StructureChanged = QStringLiteral("填入值后SQL语句的结构会改变，语句未执行。");

// The row limit of {{TOP30}} and {{TOP100}}: "TOP n" behind SELECT on SQL
// Server, a LIMIT clause at the statement's end elsewhere (%1 the rows).
inline const QString TopRows = QStringLiteral("TOP %1");
inline const QString LimitRows = QStringLiteral(" LIMIT %1");

} // namespace SqlTexts
