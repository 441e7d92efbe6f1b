#include "files/IniFile.h"

#include "durable/FileWrites.h"
#include "durable/DurableFile.h"
#include "files/IniIndex.h"
#include "files/IniLines.h"
#include "files/IniTexts.h"
#include "files/ModuleFolder.h"
#include "state/MessageSink.h"
#include "text/Cp936.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>

#include <algorithm>
#include <string>
#include <type_traits>

namespace {

const QByteArray byteOrderMark("\xFF\xFE", 2);
constexpr QStringView lineEnd = u"\r\n";

// The failure the user was last told of; empty once a write succeeds again,
// so that a full disk is said once, not at every column resized.
QMutex toldMutex;
QString toldFailure;

// Where a key is, or would go, among the lines of a file, and the span of
// the text the written lines take the place of.
struct KeyPlace
{
    enum Kind
    {
        Entry,        // the key's line (the first one, as a read finds it)
        AfterSection, // none: a new line after the last non-blank line of the first matching section
        AtEnd,        // no such section: the section and the line at the end
    };
    Kind kind = AtEnd;
    qsizetype line = -1; // the key's line or the section's last, counted from 0
    QStringView entry;   // the key's line
    qsizetype begin = 0; // the span: the key's line with its line break, or
    qsizetype end = 0;   // an empty one after the section's last line or at the end
};

char16_t AsciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c.unicode() + (u'a' - u'A')) : c.unicode();
}

// A line that holds something and is neither a section nor the key's entry,
// told by its start alone, so that the many lines of other keys need not be
// parsed: after any blanks, it differs from the key in an ASCII character
// where the key has another, while every character before is the key's own
// (names match character by character, an ASCII one only the same letter in
// either case). Any other line may be anything.
bool StartsAnotherKey(QStringView line, QStringView key)
{
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    if (i == line.size() || line[i] == u'[')
        return false;
    for (const QChar k : key) {
        if (i == line.size())
            return false;
        const QChar c = line[i++];
        if (c == k)
            continue;
        if (c.unicode() >= 0x80 || k.unicode() >= 0x80)
            return false;
        if (AsciiLower(c) != AsciiLower(k))
            return true;
    }
    return false;
}

KeyPlace FindKey(QStringView text, QStringView section, QStringView key)
{
    section = TrimmedIniName(section);
    key = TrimmedIniName(key);
    KeyPlace place;
    place.begin = place.end = text.size();
    bool inSection = false;
    bool inFirstSection = false;
    const auto sectionGoesOn = [&](const IniLine<QStringView>& line) {
        place.kind = KeyPlace::AfterSection;
        place.line = line.number;
        place.begin = place.end = line.end;
    };
    ForEachIniLine(text, [&](const IniLine<QStringView>& line) {
        if (StartsAnotherKey(line.text, key)) {
            if (inFirstSection)
                sectionGoesOn(line);
            return true;
        }
        const IniParts parts = ParseIniLine(line.text);
        if (parts.kind == IniParts::Section) {
            inSection = SameIniName(parts.name, section);
            inFirstSection = inSection && place.kind == KeyPlace::AtEnd;
            if (inFirstSection)
                sectionGoesOn(line);
            return true;
        }
        if (inFirstSection && parts.kind != IniParts::Blank)
            sectionGoesOn(line);
        if (inSection && parts.kind == IniParts::Entry && SameIniName(parts.name, key)) {
            place.kind = KeyPlace::Entry;
            place.line = line.number;
            place.entry = line.text;
            place.begin = line.begin;
            place.end = line.end;
            return false;
        }
        return true;
    });
    return place;
}

// The place found in the text, in a code page 936 file's bytes: its lines are
// the text's lines (no byte of a line break is part of a multi-byte
// character). A line past the bytes' lines (broken bytes that hid a line
// break) gets a new key line at the end.
KeyPlace InBytes(KeyPlace place, QByteArrayView bytes)
{
    if (place.kind == KeyPlace::AtEnd) {
        place.begin = place.end = bytes.size();
        return place;
    }
    qsizetype begin = 0;
    for (qsizetype number = 0; number < place.line && begin < bytes.size(); ++number)
        begin = IniLineEnd(bytes, begin) + 1;
    if (begin >= bytes.size()) {
        place.kind = KeyPlace::AfterSection;
        place.begin = place.end = bytes.size();
        return place;
    }
    const qsizetype end = std::min(IniLineEnd(bytes, begin) + 1, bytes.size());
    place.begin = place.kind == KeyPlace::Entry ? begin : end;
    place.end = end;
    return place;
}

// The lines written at the place: the key's line with the key as spelt in
// the file, a new key line, or the section and the key line.
QString LinesWritten(const KeyPlace& place, const QString& section, const QString& key, const QString& value)
{
    QString lines;
    if (place.kind == KeyPlace::AtEnd)
        lines.append(u'[').append(section).append(u']').append(lineEnd);
    lines.append(place.kind == KeyPlace::Entry ? place.entry.left(place.entry.indexOf(QChar(u'='))) : QStringView(key));
    return lines.append(u'=').append(value).append(lineEnd);
}

// Where the first LF from `from` on that no CR comes before is, or -1. The
// text is looked at in blocks with a test of every unit that the compiler
// makes into vector instructions, so that a file whose lines all end with
// CR LF is passed at the speed of a copy; only a block that holds one is
// searched unit by unit.
template<typename Unit>
qsizetype NextBareLineFeed(const Unit* units, qsizetype size, qsizetype from)
{
    constexpr qsizetype kBlock = 256;
    if (from == 0 && size > 0 && units[0] == Unit('\n'))
        return 0;
    for (qsizetype block = std::max<qsizetype>(from, 1); block < size; block += kBlock) {
        const qsizetype blockEnd = std::min(size, block + kBlock);
        // Held in a unit, not a bool, for the compiler to vectorise the loop.
        Unit bare = 0;
        for (qsizetype i = block; i < blockEnd; ++i)
            bare |= Unit(units[i] == Unit('\n')) & Unit(units[i - 1] != Unit('\r'));
        if (!bare)
            continue;
        for (qsizetype i = block;; ++i)
            if (units[i] == Unit('\n') && units[i - 1] != Unit('\r'))
                return i;
    }
    return -1;
}

// The units of a text in the file's own units.
const char16_t* Units(QStringView text)
{
    return text.utf16();
}

const char* Units(QByteArrayView bytes)
{
    return bytes.data();
}

// A line end in the file's own units.
template<typename View>
View CrLf()
{
    if constexpr (std::is_same_v<View, QStringView>)
        return lineEnd;
    else
        return QByteArrayView("\r\n", 2);
}

// Appends the lines of a piece of the file that starts a line, each ended
// with CR LF: runs of lines that are so are copied as they are.
template<typename View, typename Append>
void AppendCrLfLines(View piece, Append append)
{
    qsizetype runBegin = 0;
    for (qsizetype lineFeed = NextBareLineFeed(Units(piece), piece.size(), 0); lineFeed >= 0;
         lineFeed = NextBareLineFeed(Units(piece), piece.size(), lineFeed + 1)) {
        append(piece.sliced(runBegin, lineFeed - runBegin));
        append(CrLf<View>().first(1));
        runBegin = lineFeed;
    }
    append(piece.sliced(runBegin));
    if (!piece.isEmpty() && piece.back() != u'\n')
        append(piece.back() == u'\r' ? CrLf<View>().sliced(1) : CrLf<View>());
}

// The file's lines again with the lines written at the key's place; every
// other line is kept, and every line ends with CR LF. All are in the file's
// own units (raw: its text, the place's span found in it), which append
// writes as they are.
template<typename View, typename Append>
void WriteLines(View raw, const KeyPlace& place, View written, Append append)
{
    AppendCrLfLines(raw.first(place.begin), append);
    append(written);
    AppendCrLfLines(raw.sliced(place.end), append);
}

void AppendUtf16(QByteArray& bytes, QStringView text)
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    } else {
        for (const QChar c : text) {
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
            bytes.append(static_cast<char>(c.unicode() >> 8));
        }
    }
}

QString ProfilePath(const QString& file)
{
    return GetModuleFolder() + file;
}

// What a write of a key came to: 0 or the error number, and whether the
// file was replaced all the same (its folder's sync failed after the rename).
struct ProfileWrite
{
    int error = 0;
    bool inPlace = false;
};

// Writes the key into the file under the lock every writer of it takes
// between its read and its write.
ProfileWrite UpdateProfile(const QString& path, const QString& section, const QString& key, const QString& value,
                           durable::FileSystem& files)
{
    durable::FileUpdate update(SystemPath(path), DurableWrite::InPlaceWhenFolderIsClosed, files);
    std::string bytes;
    int error = update.Begin();
    // A file that cannot be read is not replaced: its keys would be lost.
    if (!error)
        error = update.Read(bytes);
    if (!error) {
        const QByteArray written = WriteIniValue(
            QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), section, key, value);
        error = update.Write(std::string_view(written.constData(), size_t(written.size())));
    }
    ForgetIniIndex(path);
    return {error, update.InPlace()};
}

} // namespace

// One key is looked for in the lines up to it; the index (IniIndex.h) pays
// for itself only when one reading of a file serves many keys.
QString ReadIniValue(const QByteArray& fileBytes, const QString& section, const QString& key)
{
    const IniText ini(fileBytes);
    const KeyPlace place = FindKey(ini.text, section, key);
    return place.kind != KeyPlace::Entry ? QString() : IniValueAsRead(TrimmedIniName(ParseIniLine(place.entry).value));
}

QByteArray WriteIniValue(const QByteArray& fileBytes, const QString& section, const QString& key,
                         const QString& value)
{
    const IniText ini(fileBytes);
    KeyPlace place = FindKey(ini.text, section, key);
    QByteArray bytes;
    if (ini.unicode) {
        const QString written = LinesWritten(place, section, key, value);
        bytes.reserve(fileBytes.size() + 2 * (written.size() + 8));
        bytes += byteOrderMark;
        WriteLines(ini.text, place, QStringView(written), [&bytes](QStringView text) { AppendUtf16(bytes, text); });
    } else {
        // Lines that are not written go back as the bytes they were, also
        // where they hold bytes the code page lacks.
        place = InBytes(place, fileBytes);
        const QByteArray written = ToCp936(LinesWritten(place, section, key, value));
        bytes.reserve(fileBytes.size() + written.size() + 8);
        WriteLines(QByteArrayView(fileBytes), place, QByteArrayView(written),
                   [&bytes](QByteArrayView raw) { bytes += raw; });
    }
    return bytes;
}

QString ReadIniString(const QString& file, const QString& section, const QString& key)
{
    const std::shared_ptr<const IniIndex> index = CurrentIniIndex(ProfilePath(file));
    return index ? index->Value(section, key) : QString();
}

bool WriteIniString(const QString& file, const QString& section, const QString& key,
                    const QString& value, QString* failure, durable::FileSystem& files)
{
    const QString path = ProfilePath(file);
    const ProfileWrite write = UpdateProfile(path, section, key, value, files);
    QMutexLocker lock(&toldMutex);
    if (!write.error) {
        toldFailure.clear();
        return true;
    }
    const QString text = write.inPlace ? FolderNotSyncedText(path, write.error) : FileNotWrittenText(path, write.error);
    if (failure) {
        *failure = text;
        return false;
    }
    if (text == toldFailure)
        return false;
    toldFailure = text;
    // The box waits for the user; a write it lets through must not wait for the lock.
    lock.unlock();
    ShowMessage(write.inPlace ? text : IniTexts::NotSaved.arg(text));
    return false;
}
