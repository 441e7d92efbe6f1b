#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

// How the plain references find a template's tokens: each "{{name}}" from
// the position on, in one pass, looked up in a hash. Calls
// put(open, end, value) for each token the hash holds, open at its first
// brace and end one past its last, until put answers false; false then.
template <typename Value, typename Put>
bool ForEachToken(QStringView text, qsizetype from, const QHash<QString, Value>& values, Put put)
{
    for (qsizetype open = text.indexOf(u"{{", from); open >= 0; open = text.indexOf(u"{{", open + 1)) {
        const qsizetype close = text.indexOf(u"}}", open + 2);
        if (close < 0)
            return true;
        const auto value = values.constFind(text.sliced(open, close + 2 - open).toString());
        if (value == values.constEnd())
            continue;
        if (!put(open, close + 2, *value))
            return false;
        open = close + 1;
    }
    return true;
}
