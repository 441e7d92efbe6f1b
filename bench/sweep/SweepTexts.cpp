#include "SweepTexts.h"

QString TextOfLength(qsizetype length, const std::function<QString(int)>& unit)
{
    QString text;
    text.reserve(length + 200);
    for (int n = 0; text.size() < length; ++n)
        text += unit(n);
    return text;
}

QString Units(qsizetype count, const std::function<QString(int)>& unit)
{
    QString text;
    for (int n = 0; n < count; ++n)
        text += unit(n);
    return text;
}

QString SqlConditions(qsizetype length)
{
    return TextOfLength(length, [](int n) {
        return QStringLiteral(" AND name_%1 <> '客户''%1' AND amount_%1 > %1.5 /* 备注 */ OR \"note\" = E'a\\'b' -- 第%1条\n")
            .arg(n);
    });
}

QString MemoValue(qsizetype length)
{
    return TextOfLength(length, [](int n) { return QStringLiteral("第%1行: 客户's 备注\\ 合同\n").arg(n); }).first(length);
}
