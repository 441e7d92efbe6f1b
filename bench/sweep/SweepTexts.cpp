/*
 * Builds benchmark input texts by joining numbered units from a callback, either until a character
 * length is reached or for a set count, and wraps SQL-condition, memo and form-description units
 * around the length-based builder.
 */
#include "SweepTexts.h"

QString TextOfLength(qsizetype length, const std::function<QString(int)>& unit)
{
    QString text;
    // The extra 200 characters leave room for the last unit, which can carry the text past length.
    text.reserve(length + 200);
    // Stops at the first unit boundary at or past length, so a length of 0 or less gives an empty
    // text; unit must return non-empty text for the loop to end.
    for (int n = 0; text.size() < length; ++n)
        text += unit(n);
    return text;
}

QString Units(qsizetype count, const std::function<QString(int)>& unit)
{
    QString text;
    // A count of zero or less gives an empty string.
    for (int n = 0; n < count; ++n)
        text += unit(n);
    return text;
}

QString SqlConditions(qsizetype length)
{
    return TextOfLength(length, [](int n) {
        // Each %1 in the pattern is replaced by n, so every line of one unit carries the same
        // number.
        return QStringLiteral(" AND name_%1 <> '客户''%1' AND amount_%1 > %1.5 /* 备注 */ OR \"note\" = E'a\\'b' -- 第%1条\n")
            .arg(n);
    });
}

QString MemoValue(qsizetype length)
{
    // TextOfLength returns at least length characters, so first(length) cuts the last unit to give
    // exactly length.
    return TextOfLength(length, [](int n) { return QStringLiteral("第%1行: 客户's 备注\\ 合同\n").arg(n); }).first(length);
}

QString FormDescription(qsizetype length)
{
    return QStringLiteral("<form><head name=\"销售出库单\" draw_method=\"0\"/><controls>")
        + TextOfLength(length,
                       [](int id) {
                           return QStringLiteral("<ctl id=\"%1\" type=\"edit\" pos=\"%2,%3,80,24\" text=\"字段%1\" "
                                                 "font=\"9,宋体\"><event name=\"CHANGE\"><run_sql sql=\"update t set "
                                                 "v=&apos;{{%1}}&apos; where uid_0 &lt; {{id}}\"/></event></ctl>\n")
                               .arg(id)
                               .arg(id % 97 * 8)
                               .arg(id % 31 * 22);
                       })
        + QStringLiteral("</controls></form>");
}
