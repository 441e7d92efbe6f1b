#include "files/IniFile.h"

#include "durable/FileWrites.h"
#include "files/DurableFile.h"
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
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

const QByteArray byteOrderMark("\xFF\xFE", 2);

// The failure the user was last told of; empty once a write succeeds again,
// so that a full disk is said once, not at every column resized.
QMutex toldMutex;
QString toldFailure;

// The lines of a file being written. Changed and added lines view texts of
// their own. Lines of a code page 936 file keep their bytes (views of the
// file's bytes), so lines that are not written go back unchanged even where
// they hold bytes the code page lacks.
struct IniLines : IniText
{
    std::deque<QString> ownTexts;   // stays in place as it grows
    std::vector<QByteArrayView> rawLines; // code page 936 files only; null for changed lines
};

// The raw lines view the bytes, which must outlive the result.
void DecodeLines(QByteArrayView bytes, IniLines& ini)
{
    DecodeIniText(bytes, ini);
    if (ini.unicode)
        return;
    // A code page 936 file is converted in one piece: no byte of a line
    // break is part of a multi-byte character, and a broken one is replaced
    // before the break, so the lines match the raw ones. Should they not,
    // the lists are evened out so that no raw line is dropped.
    ini.rawLines = SplitIniLines(bytes);
    const size_t count = std::max(ini.lines.size(), ini.rawLines.size());
    ini.lines.resize(count);
    ini.rawLines.resize(count);
}

QByteArray EncodeLines(const IniLines& ini)
{
    QByteArray bytes;
    if (!ini.unicode) {
        for (size_t i = 0; i < ini.lines.size(); ++i) {
            const QByteArrayView raw = ini.rawLines[i];
            bytes += raw.isNull() ? ToCp936(ini.lines[i].toString()) : raw.toByteArray();
            bytes += "\r\n";
        }
        return bytes;
    }
    qsizetype units = 0;
    for (const QStringView line : ini.lines)
        units += line.size() + 2;
    bytes.resize(2 + 2 * units);
    char* out = bytes.data();
    std::memcpy(out, byteOrderMark.constData(), 2);
    out += 2;
    static constexpr char16_t lineEnd[] = {u'\r', u'\n'};
    const auto append = [&out](const char16_t* units, qsizetype count) {
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(out, units, size_t(count) * 2);
            out += count * 2;
        } else {
            for (qsizetype i = 0; i < count; ++i) {
                *out++ = static_cast<char>(units[i] & 0xFF);
                *out++ = static_cast<char>(units[i] >> 8);
            }
        }
    };
    for (const QStringView line : ini.lines) {
        append(line.utf16(), line.size());
        append(lineEnd, 2);
    }
    return bytes;
}

// Changes or adds a line, keeping the raw bytes of the others in step.
void SetLine(IniLines& ini, qsizetype index, const QString& text)
{
    ini.ownTexts.push_back(text);
    ini.lines[index] = ini.ownTexts.back();
    if (!ini.unicode)
        ini.rawLines[index] = QByteArrayView();
}

void InsertLine(IniLines& ini, qsizetype index, const QString& text)
{
    ini.ownTexts.push_back(text);
    ini.lines.insert(ini.lines.begin() + index, ini.ownTexts.back());
    if (!ini.unicode)
        ini.rawLines.insert(ini.rawLines.begin() + index, QByteArrayView());
}

// Where a key is, or would go, among the lines of a file.
struct KeyPlace
{
    qsizetype entryLine = -1;  // the key's line (the first one, as a read finds it)
    qsizetype sectionEnd = -1; // last non-blank line of the first matching section
};

KeyPlace FindKey(const std::vector<QStringView>& lines, const QString& section, const QString& key)
{
    KeyPlace place;
    bool inSection = false;
    bool inFirstSection = false;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const QStringView line = lines[i];
        QStringView name, entryKey, value;
        if (IniSectionOf(line, &name)) {
            inSection = SameIniName(name, section);
            inFirstSection = inSection && place.sectionEnd < 0;
            if (inFirstSection)
                place.sectionEnd = i;
            continue;
        }
        if (inFirstSection && !line.trimmed().isEmpty())
            place.sectionEnd = i;
        if (inSection && IniEntryOf(line, &entryKey, &value) && SameIniName(entryKey, key)) {
            place.entryLine = i;
            return place;
        }
    }
    return place;
}

QString ProfilePath(const QString& file)
{
    return GetModuleFolder() + file;
}

// Writes the key into the file under the lock every writer of it takes
// between its read and its write. 0, or the system's error number.
int UpdateProfile(const QString& path, const QString& section, const QString& key, const QString& value)
{
    durable::FileUpdate update(SystemPath(path), DurableWrite::InPlaceWhenFolderIsClosed);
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
    return error;
}

} // namespace

QString ReadIniValue(const QByteArray& fileBytes, const QString& section, const QString& key)
{
    return IniIndex(fileBytes).Value(section, key);
}

QByteArray WriteIniValue(const QByteArray& fileBytes, const QString& section, const QString& key,
                         const QString& value)
{
    IniLines ini;
    DecodeLines(fileBytes, ini);
    const KeyPlace place = FindKey(ini.lines, section, key);
    if (place.entryLine >= 0) {
        // Keep the key as spelt in the file.
        const QStringView line = ini.lines[place.entryLine];
        SetLine(ini, place.entryLine, line.left(line.indexOf(u'=')).toString() + u'=' + value);
    } else if (place.sectionEnd >= 0) {
        InsertLine(ini, place.sectionEnd + 1, key + u'=' + value);
    } else {
        InsertLine(ini, qsizetype(ini.lines.size()), u'[' + section + u']');
        InsertLine(ini, qsizetype(ini.lines.size()), key + u'=' + value);
    }
    return EncodeLines(ini);
}

QString ReadIniString(const QString& file, const QString& section, const QString& key)
{
    const std::shared_ptr<const IniIndex> index = CurrentIniIndex(ProfilePath(file));
    return index ? index->Value(section, key) : QString();
}

bool WriteIniString(const QString& file, const QString& section, const QString& key,
                    const QString& value, QString* failure)
{
    const QString path = ProfilePath(file);
    const int error = UpdateProfile(path, section, key, value);
    QMutexLocker lock(&toldMutex);
    if (!error) {
        toldFailure.clear();
        return true;
    }
    const QString text = FileNotWrittenText(path, error);
    if (failure) {
        *failure = text;
        return false;
    }
    if (text == toldFailure)
        return false;
    toldFailure = text;
    // The box waits for the user; a write it lets through must not wait for the lock.
    lock.unlock();
    ShowMessage(IniTexts::NotSaved.arg(text));
    return false;
}
