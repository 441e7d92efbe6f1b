#include "XlsxNumber.h"

namespace {

// What a spreadsheet keeps of a number, and the most decimals its number
// formats show.
constexpr int MaxSignificantDigits = 15;
constexpr int MaxDecimals = 30;

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<XlsxNumber::Shape> XlsxNumber::ShapeOf(QStringView text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    const bool negative = i < size && text[i] == u'-';
    if (negative)
        ++i;
    // The whole part: "0", or digits without a leading zero, grouped by ","
    // in threes after a first group of one to three, or not grouped.
    const qsizetype whole = i;
    while (i < size && IsDigit(text[i]))
        ++i;
    const qsizetype firstGroup = i - whole;
    if (firstGroup == 0 || (text[whole] == u'0' && firstGroup > 1))
        return std::nullopt;
    Shape shape;
    if (i < size && text[i] == u',') {
        if (text[whole] == u'0' || firstGroup > 3)
            return std::nullopt;
        while (i < size && text[i] == u',') {
            if (i + 3 >= size || !IsDigit(text[i + 1]) || !IsDigit(text[i + 2]) || !IsDigit(text[i + 3]))
                return std::nullopt;
            i += 4;
        }
        shape.grouped = true;
    }
    if (i < size && text[i] == u'.') {
        const qsizetype decimals = ++i;
        while (i < size && IsDigit(text[i]))
            ++i;
        if (i == decimals || i - decimals > MaxDecimals)
            return std::nullopt;
        shape.decimals = int(i - decimals);
    }
    if (i != size)
        return std::nullopt;
    // The digits from the first that is not zero.
    int significant = 0;
    bool started = false;
    for (qsizetype at = whole; at < size; ++at) {
        const QChar c = text[at];
        if (!IsDigit(c))
            continue;
        started = started || c != u'0';
        if (started)
            ++significant;
        if (significant > MaxSignificantDigits)
            return std::nullopt;
    }
    // A negative zero would be shown without its sign.
    if (negative && significant == 0)
        return std::nullopt;
    return shape;
}

QString XlsxNumber::Format(Shape shape)
{
    QString format = shape.grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (shape.decimals > 0)
        format += u'.' + QString(shape.decimals, u'0');
    return format;
}

std::optional<XlsxNumber> XlsxNumber::FromText(const QString& text)
{
    const std::optional<Shape> shape = ShapeOf(text);
    if (!shape)
        return std::nullopt;
    return XlsxNumber{shape->grouped ? QString(text).remove(u',') : text, Format(*shape)};
}
