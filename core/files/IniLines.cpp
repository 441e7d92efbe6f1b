#include "files/IniLines.h"

#include "files/IniFile.h"
#include "text/Cp936.h"

#include <QSysInfo>

#include <algorithm>

namespace {

const QByteArrayView byteOrderMark("\xFF\xFE", 2);

} // namespace

IniText::IniText(QByteArrayView bytes) : unicode(bytes.isEmpty() || bytes.startsWith(byteOrderMark))
{
    if (bytes.isEmpty())
        return;
    if (!unicode) {
        decoded = FromCp936(bytes.toByteArray());
        text = decoded;
        return;
    }
    // Code units are taken one by one, so nothing is altered on rewrite; an
    // odd last byte is half a unit and is dropped.
    const qsizetype units = (bytes.size() - 2) / 2;
    const char* data = bytes.data() + 2;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        if (reinterpret_cast<quintptr>(data) % alignof(char16_t) == 0) {
            text = QStringView(reinterpret_cast<const char16_t*>(data), units);
            return;
        }
    }
    decoded = QString(units, Qt::Uninitialized);
    const auto* bytesOfUnits = reinterpret_cast<const uchar*>(data);
    for (qsizetype i = 0; i < units; ++i)
        decoded[i] = QChar(static_cast<char16_t>(bytesOfUnits[2 * i] | bytesOfUnits[2 * i + 1] << 8));
    text = decoded;
}

QStringView TrimmedIniName(QStringView name)
{
    // As QStringView::trimmed, without a call for each line.
    while (!name.isEmpty() && name.front().isSpace())
        name = name.sliced(1);
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    return name;
}

namespace {

bool IsAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

bool SameIniName(QStringView a, QStringView b)
{
    // Names of ASCII letters, digits and marks are matched here (of unlike
    // lengths, never); any other character leaves the matching to Qt's
    // folding of the whole name.
    if (a.size() != b.size())
        return !(IsAscii(a) && IsAscii(b)) && a.compare(b, Qt::CaseInsensitive) == 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

size_t IniNameHash(QStringView name)
{
    // FNV-1a over the folded code points.
    size_t hash = 14695981039346656037ull;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
        } else {
            // As the case-insensitive comparison folds: code point by code
            // point, a half of a surrogate pair alone counting as U+FFFD.
            if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(name[i], name[i + 1]);
                ++i;
            } else if (QChar::isSurrogate(c)) {
                c = QChar::ReplacementCharacter;
            }
            c = QChar::toCaseFolded(c);
        }
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

IniParts ParseIniLine(QStringView line)
{
    IniParts parts;
    const QStringView trimmed = TrimmedIniName(line);
    if (trimmed.isEmpty()) {
        parts.kind = IniParts::Blank;
        return parts;
    }
    if (trimmed.front() == u'[') {
        const qsizetype close = std::find(trimmed.begin(), trimmed.end(), u']') - trimmed.begin();
        if (close < trimmed.size()) {
            parts.kind = IniParts::Section;
            parts.name = TrimmedIniName(trimmed.sliced(1, close - 1));
            return parts;
        }
    }
    const qsizetype equals =
        trimmed.front() == u';' ? trimmed.size() : std::find(trimmed.begin(), trimmed.end(), u'=') - trimmed.begin();
    if (equals < trimmed.size()) {
        parts.kind = IniParts::Entry;
        parts.name = TrimmedIniName(trimmed.first(equals));
        parts.value = trimmed.sliced(equals + 1);
    }
    return parts;
}

QString IniValueAsRead(QStringView value)
{
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    if (nul >= 0)
        value = value.left(nul);
    return value.left(IniValueMaxLength).toString();
}
