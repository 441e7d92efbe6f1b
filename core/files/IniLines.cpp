#include "files/IniLines.h"

#include "files/IniFile.h"
#include "text/Cp936.h"

#include <QSysInfo>

#include <cstring>

namespace {

const QByteArrayView byteOrderMark("\xFF\xFE", 2);

QString DecodeUtf16(QByteArrayView bytes)
{
    // Code units are taken one by one, so nothing is altered on rewrite; an
    // odd last byte is half a unit and is dropped.
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(text.data(), bytes.data() + 2, size_t(units) * 2);
    } else {
        const auto* data = reinterpret_cast<const uchar*>(bytes.data()) + 2;
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8));
    }
    return text;
}

} // namespace

void DecodeIniText(QByteArrayView bytes, IniText& ini)
{
    ini.unicode = bytes.isEmpty() || bytes.startsWith(byteOrderMark);
    if (bytes.isEmpty())
        return;
    ini.text = ini.unicode ? DecodeUtf16(bytes) : FromCp936(bytes.toByteArray());
    ini.lines = SplitIniLines(QStringView(ini.text));
}

bool SameIniName(QStringView a, QStringView b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString FoldedIniName(QStringView name)
{
    name = name.trimmed();
    QString folded;
    folded.reserve(name.size());
    // Code point by code point, as the case-insensitive comparison folds;
    // like it, a half of a surrogate pair alone counts as U+FFFD.
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        c = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            folded += QChar(QChar::highSurrogate(c));
            folded += QChar(QChar::lowSurrogate(c));
        } else {
            folded += QChar(char16_t(c));
        }
    }
    return folded;
}

bool IniSectionOf(QStringView line, QStringView* name)
{
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return false;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return false;
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

bool IniEntryOf(QStringView line, QStringView* key, QStringView* value)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.startsWith(u';'))
        return false;
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0)
        return false;
    *key = trimmed.left(equals).trimmed();
    *value = trimmed.mid(equals + 1).trimmed();
    return true;
}

QString IniValueAsRead(QStringView value)
{
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    if (nul >= 0)
        value = value.left(nul);
    return value.left(IniValueMaxLength).toString();
}
