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

#include <string>

namespace {

const QByteArray byteOrderMark("\xFF\xFE", 2);
constexpr QStringView lineEnd = u"\r\n";

// The failure the user was last told of; empty once a write succeeds again,
// so that a full disk is said once, not at every column resized.
QMutex toldMutex;
QString toldFailure;

// Where a key is, or would go, among the lines of a file.
struct KeyPlace
{
    qsizetype entryLine = -1;  // the key's line (the first one, as a read finds it)
    QStringView entry;         // its text
    qsizetype sectionEnd = -1; // last non-blank line of the first matching section
};

KeyPlace FindKey(QStringView text, QStringView section, QStringView key)
{
    section = TrimmedIniName(section);
    key = TrimmedIniName(key);
    KeyPlace place;
    bool inSection = false;
    bool inFirstSection = false;
    ForEachIniLine(text, [&](const IniLine<QStringView>& line) {
        const IniParts parts = ParseIniLine(line.text);
        if (parts.kind == IniParts::Section) {
            inSection = SameIniName(parts.name, section);
            inFirstSection = inSection && place.sectionEnd < 0;
            if (inFirstSection)
                place.sectionEnd = line.number;
            return true;
        }
        if (inFirstSection && parts.kind != IniParts::Blank)
            place.sectionEnd = line.number;
        if (inSection && parts.kind == IniParts::Entry && SameIniName(parts.name, key)) {
            place.entryLine = line.number;
            place.entry = line.text;
            return false;
        }
        return true;
    });
    return place;
}

// The file's lines again with the key written: its line changed in place (the
// key as spelt in the file), or a new line after the last one of its section,
// or the section and the line added at the end. Every line ends with CR LF;
// lines that do are copied in runs, unchanged. The lines are those of raw,
// the file's text in the file's own units, which appendRaw writes as they
// are; appendText encodes the lines written anew.
template<typename View, typename AppendRaw, typename AppendText>
void WriteLines(View raw, const KeyPlace& place, const QString& section, const QString& key, const QString& value,
                AppendRaw appendRaw, AppendText appendText)
{
    const auto writeLine = [&](const QString& line) {
        appendText(line);
        appendText(lineEnd);
    };
    const auto writeNewKey = [&] { writeLine(key + u'=' + value); };
    bool written = false;
    qsizetype runBegin = 0;
    const auto endRun = [&](qsizetype end) {
        appendRaw(raw.sliced(runBegin, end - runBegin));
        runBegin = end;
    };
    ForEachIniLine(raw, [&](const IniLine<View>& line) {
        if (line.number == place.entryLine) {
            endRun(line.begin);
            writeLine(place.entry.left(place.entry.indexOf(QChar(u'='))).toString() + u'=' + value);
            runBegin = line.end;
            written = true;
        } else if (!line.crLf) {
            endRun(line.begin);
            appendRaw(line.text);
            appendText(lineEnd);
            runBegin = line.end;
        }
        if (line.number == place.sectionEnd && place.entryLine < 0) {
            endRun(line.end);
            writeNewKey();
            written = true;
        }
        return true;
    });
    endRun(raw.size());
    // A section found in the text but past the raw lines (a code page 936
    // file whose broken bytes hid a line break) still gets its key.
    if (!written && (place.entryLine >= 0 || place.sectionEnd >= 0)) {
        writeNewKey();
    } else if (!written) {
        writeLine(u'[' + section + u']');
        writeNewKey();
    }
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

// One key is looked for in the lines up to it; the index (IniIndex.h) pays
// for itself only when one reading of a file serves many keys.
QString ReadIniValue(const QByteArray& fileBytes, const QString& section, const QString& key)
{
    const IniText ini(fileBytes);
    const KeyPlace place = FindKey(ini.text, section, key);
    return place.entryLine < 0 ? QString() : IniValueAsRead(TrimmedIniName(ParseIniLine(place.entry).value));
}

QByteArray WriteIniValue(const QByteArray& fileBytes, const QString& section, const QString& key,
                         const QString& value)
{
    const IniText ini(fileBytes);
    const KeyPlace place = FindKey(ini.text, section, key);
    QByteArray bytes;
    if (ini.unicode) {
        bytes.reserve(fileBytes.size() + 2 * (section.size() + key.size() + value.size() + 8));
        bytes += byteOrderMark;
        const auto append = [&bytes](QStringView text) { AppendUtf16(bytes, text); };
        WriteLines(ini.text, place, section, key, value, append, append);
    } else {
        // Lines that are not written go back as the bytes they were, also
        // where they hold bytes the code page lacks: the file is cut into
        // lines alike as bytes and as text (no byte of a line break is part
        // of a multi-byte character).
        bytes.reserve(fileBytes.size() + section.size() + key.size() + 2 * value.size() + 8);
        WriteLines(
            QByteArrayView(fileBytes), place, section, key, value, [&bytes](QByteArrayView raw) { bytes += raw; },
            [&bytes](QStringView text) { bytes += ToCp936(text.toString()); });
    }
    return bytes;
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
