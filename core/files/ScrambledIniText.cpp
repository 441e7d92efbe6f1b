#include "files/ScrambledIniText.h"

#include "files/IniFile.h"

namespace {

constexpr QChar kEscape(u'\x01');
constexpr int kHexDigits = 4;

bool NeedsEscape(QChar unit)
{
    return unit.unicode() < 0x20 || unit.isSpace();
}

// Whether a line gives the text back as it stands: the reader ends a line at
// a line feed (a carriage return before it with it), cuts the value at a NUL
// and trims blanks off both ends.
bool LineHoldsAsItStands(const QString& text)
{
    if (text.isEmpty())
        return true;
    if (text.front() == kEscape || text.front().isSpace() || text.back().isSpace())
        return false;
    for (const QChar unit : text) {
        if (unit == u'\0' || unit == u'\n' || unit == u'\r')
            return false;
    }
    return true;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The code unit written as four hex digits at position from.
bool HexUnitAt(const QString& value, qsizetype from, char16_t& unit)
{
    if (value.size() - from < kHexDigits)
        return false;
    unit = 0;
    for (qsizetype i = from; i < from + kHexDigits; ++i) {
        const int digit = HexDigit(value.at(i));
        if (digit < 0)
            return false;
        unit = static_cast<char16_t>(unit * 16 + digit);
    }
    return true;
}

} // namespace

QString IniValueOfScrambled(const QString& scrambled)
{
    if (LineHoldsAsItStands(scrambled))
        return scrambled;
    QString value(kEscape);
    for (const QChar unit : scrambled) {
        if (NeedsEscape(unit))
            value += kEscape + QStringLiteral("%1").arg(unit.unicode(), kHexDigits, 16, QChar(u'0'));
        else
            value += unit;
    }
    return value;
}

QString ScrambledOfIniValue(const QString& value)
{
    if (!value.startsWith(kEscape))
        return value;
    QString scrambled;
    scrambled.reserve(value.size());
    for (qsizetype i = 1; i < value.size(); ++i) {
        char16_t unit = 0;
        // A broken escape (a line edited by hand) is kept as it stands.
        if (value.at(i) == kEscape && HexUnitAt(value, i + 1, unit)) {
            scrambled += QChar(unit);
            i += kHexDigits;
        } else {
            scrambled += value.at(i);
        }
    }
    return scrambled;
}

QString ReadScrambledIniString(const QString& file, const QString& section, const QString& key)
{
    return ScrambledOfIniValue(ReadIniString(file, section, key));
}

bool WriteScrambledIniString(const QString& file, const QString& section, const QString& key,
                             const QString& scrambled, QString* failure)
{
    return WriteIniString(file, section, key, IniValueOfScrambled(scrambled), failure);
}
