// Drives the cfg.ini reader and writer over arbitrary file bytes: both must
// survive any input, and a written key must read back, under fixed names and
// under names taken from the input (any characters a name may hold on its
// line, spelt in other case too), so that the reader's lookup and the
// writer's search match names alike. A key read once from the bytes and read
// from the index a file's reads share must be the same value.
#include "files/IniFile.h"
#include "files/IniIndex.h"
#include "text/Cp936.h"

#include <cstddef>
#include <cstdint>

namespace {

// A name of up to six UTF-16 units from the input, without the characters
// that would end it or make its line another kind of line.
QString NameFrom(const uint8_t*& data, size_t& size)
{
    QString name;
    while (size >= 2 && name.size() < 6) {
        const QChar c(char16_t(data[0] | data[1] << 8));
        data += 2;
        size -= 2;
        if (c != u'\n' && c != u'\r' && c != u'=' && c != u';' && c != u'[' && c != u']' && c != u'\0')
            name += c;
    }
    return name.trimmed();
}

void BothReadsAgree(const QByteArray& bytes, const QString& section, const QString& key)
{
    if (ReadIniValue(bytes, section, key) != IniIndex(bytes.toStdString()).Value(section, key))
        __builtin_trap();
}

void WrittenReadsBack(const QByteArray& bytes, const QString& section, const QString& key)
{
    const QString value = QStringLiteral("值=1");
    const QByteArray written = WriteIniValue(bytes, section, key, value);
    if (ReadIniValue(written, section, key) != value)
        __builtin_trap();
    BothReadsAgree(written, section, key);
    // The same names in another case find the same key.
    const QString upper = section.toUpper();
    const QString lower = key.toLower();
    if (upper.compare(section, Qt::CaseInsensitive) == 0 && lower.compare(key, Qt::CaseInsensitive) == 0
        && ReadIniValue(written, upper, lower) != value)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    BothReadsAgree(bytes, QStringLiteral("SERVER"), QStringLiteral("NAME"));

    // Depending on the file the key is replaced, added to its section or
    // added with a new section at the end.
    WrittenReadsBack(bytes, QStringLiteral("SERVER"), QStringLiteral("NAME"));

    // A code page 936 file holds only names the code page has.
    const bool unicode = bytes.isEmpty() || bytes.startsWith("\xFF\xFE");
    const auto holds = [unicode](const QString& name) { return unicode || FromCp936(ToCp936(name)) == name; };
    const QString section = NameFrom(data, size);
    const QString key = NameFrom(data, size);
    if (!section.isEmpty() && !key.isEmpty()) {
        BothReadsAgree(bytes, section, key);
        if (holds(section) && holds(key))
            WrittenReadsBack(bytes, section, key);
    }
    return 0;
}
