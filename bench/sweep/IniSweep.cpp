// cfg.ini read and written along the file's size, a key's place and one
// value's length: the functions over a file's bytes, and the ones over the
// file in the program folder as a grid uses them (its saved column widths
// read one key after the other in one batch, one width written).
#include "Sweep.h"
#include "SweepTexts.h"

#include "files/IniFile.h"
#include "files/IniIndex.h"
#include "files/ModuleFolder.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// These texts describe the reference run that each sweep below sets beside the program's function.
const QString ReadReference = QStringLiteral(
    "the bytes decoded with QString::fromUtf16, the lines read one by one up to the key, names compared without "
    "regard to case");
const QString WriteReference = QStringLiteral(
    "the bytes decoded with QString::fromUtf16, the lines read once, the key's line changed, the text encoded "
    "back with CR LF line ends");
const QString FileReadReference = QStringLiteral(
    "the file read once with QFile and its section's keys gathered into a hash in one pass over its lines");
const QString FileWriteReference = QStringLiteral(
    "the file read with QFile, the plain write above, the bytes put in place by QSaveFile (synced) and the folder "
    "synced");

// The grid's section comes last in the files (GridColumnWidths), after all the form sections.
const QString GridSection = QStringLiteral("grid_销售单");
// The grid's keys run from 列宽_0 to 列宽_39, and the runs below read or write 列宽_39.
constexpr int GridColumns = 40;

QByteArray Utf16File(const QString& text)
{
    // The bytes FF FE go first, then the text's UTF-16 code units as they are. Decoded skips these
    // first two bytes again.
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A cfg.ini of keys in sections of ten, then what the entry puts last.
QByteArray IniFileOf(qint64 keys, const QString& last)
{
    // A section header comes before each key whose n is a multiple of ten. For example n = 20
    // gives "[form_2]" and then "列宽_20=80" (60 + 20 % 100).
    const QString text = Units(keys, [](int n) {
        return (n % 10 == 0 ? QStringLiteral("[form_%1]\r\n").arg(n / 10) : QString())
            + QStringLiteral("列宽_%1=%2\r\n").arg(n).arg(60 + n % 100);
    });
    return Utf16File(text + last);
}

QString GridColumnWidths()
{
    // Forty keys with widths 60 + n, in one section, put after the file's other keys so that they
    // are found last.
    return QStringLiteral("[%1]\r\n").arg(GridSection)
        + Units(GridColumns, [](int n) { return QStringLiteral("列宽_%1=%2\r\n").arg(n).arg(60 + n); });
}

QString Decoded(const QByteArray& bytes)
{
    // The two bytes of the mark are skipped and the rest halved into characters; an odd trailing
    // byte is dropped.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// The name of a "[name]" line, null for any other line.
QStringView SectionName(QStringView line)
{
    // Only lines that start with '[' can name a section. For example "[ form_2 ]x" gives "form_2",
    // while "[form_2" without ']' gives null, the same as a key line.
    if (!line.startsWith(u'['))
        return {};
    const qsizetype close = line.indexOf(u']');
    return close < 0 ? QStringView() : line.sliced(1, close - 1).trimmed();
}

bool SameName(QStringView a, QStringView b)
{
    // Section and key names match without regard to case, so "列宽_39" also matches a name written
    // in another case.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Calls take(line) for each line, until it answers false; lines end at LF.
template <typename Take>
void ForEachLine(QStringView text, Take take)
{
    // Lines split at LF only, so a CR stays at the end of each line for the callers to trim or
    // chop. Text ending in LF gives no empty last line, because begin reaches the size and the
    // loop stops.
    for (qsizetype begin = 0; begin < text.size();) {
        qsizetype end = text.indexOf(u'\n', begin);
        if (end < 0)
            end = text.size();
        if (!take(text.sliced(begin, end - begin)))
            return;
        begin = end + 1;
    }
}

// Calls found(line index, key, value) for each key of the section, until
// it answers false.
template <typename Found>
void ForEachKey(const QString& text, const QString& section, Found found)
{
    // Any header sets inSection, so the section ends at the next other header. A later header of
    // the same name opens it again.
    bool inSection = false;
    qsizetype index = 0;
    // The index counts every line (headers, comments and blank lines too), so it is the same index
    // ForEachLine gives in PlainWrite.
    ForEachLine(text, [&](QStringView line) {
        line = line.trimmed();
        const QStringView name = SectionName(line);
        // The position of '=' is taken on the trimmed line, so equals > 0 leaves out lines
        // starting with '=' as well as headers and comments.
        const qsizetype equals = line.indexOf(u'=');
        if (!name.isNull())
            inSection = SameName(name, section);
        else if (inSection && equals > 0 && !line.startsWith(u';')
                 && !found(index, line.first(equals).trimmed(), line.sliced(equals + 1).trimmed()))
            return false;
        // found gets the zero-based index before this increment.
        ++index;
        return true;
    });
}

QString PlainRead(const QByteArray& bytes, const QString& section, const QString& key)
{
    QString value;
    ForEachKey(Decoded(bytes), section, [&](qsizetype, QStringView name, QStringView text) {
        if (!SameName(name, key))
            return true;
        // The first matching key wins, since answering false stops the scan; its value is cut to
        // IniValueMaxLength characters.
        value = text.first(std::min<qsizetype>(text.size(), IniValueMaxLength)).toString();
        return false;
    });
    return value;
}

QByteArray PlainWrite(const QByteArray& bytes, const QString& section, const QString& key, const QString& value)
{
    const QString text = Decoded(bytes);
    qsizetype keyLine = -1;
    // The scan stops at the first match. With no match keyLine stays -1, so no line is changed and
    // the text is only written back with CR LF ends.
    ForEachKey(text, section, [&](qsizetype index, QStringView name, QStringView) {
        if (SameName(name, key))
            keyLine = index;
        return keyLine < 0;
    });
    QString out;
    out.reserve(text.size() + value.size() + 2);
    qsizetype index = 0;
    ForEachLine(text, [&](QStringView line) {
        // Each line loses its own CR and gets exactly one CR LF, so LF-only lines and a last line
        // with no end both come out ending in CR LF.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (index++ == keyLine) {
            // keyLine only marks a line with '=' after its first character, so indexOf finds it.
            // The text before '=' is kept untrimmed: "  列宽_39 = 99" becomes "  列宽_39 =120".
            out += line.first(line.indexOf(u'='));
            out += u'=';
            out += value;
        } else {
            out += line;
        }
        out += QStringLiteral("\r\n");
        return true;
    });
    return Utf16File(out);
}

void SyncFolder(const QString& folder)
{
    // The folder is opened and synced so that the rename done by QSaveFile's commit reaches the
    // disk too. A folder that cannot be opened is passed over without a sync.
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// The program folder of the runs over files: a folder of their own.
const QTemporaryDir& ProgramFolder()
{
    // The folder is made once, on the first call. The static flag's initializer runs
    // SetModuleFolderOverride only then, so the files named below are looked up in this folder.
    static const QTemporaryDir folder;
    [[maybe_unused]] static const bool set = (SetModuleFolderOverride(folder.path()), true);
    return folder;
}

QString FileNamed(const QString& name, const QByteArray& bytes)
{
    // Only the name is returned, since ReadIniString and WriteIniString take a name in the program
    // folder, not a path.
    QFile file(ProgramFolder().filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return name;
}

SweepRuns ReadRuns(const QByteArray& bytes, const QString& section, const QString& key)
{
    // One copy of the bytes is shared by both lambdas and lives as long as either run.
    const auto kept = std::make_shared<QByteArray>(bytes);
    return {[kept, section, key] { return ReadIniValue(*kept, section, key).size(); },
            [kept, section, key] { return PlainRead(*kept, section, key).size(); }};
}

[[maybe_unused]] const bool entries[] = {
    AddSweep({QStringLiteral("ReadIniValue"), QStringLiteral("key_at_end"),
              QStringLiteral("file size, the key in the last section"), QStringLiteral("keys"), {1000, 10000, 100000},
              ReadReference,
              [](qint64 size) {
                  // The key is the last one of the last section, so a reader going line by line
                  // passes every key before it.
                  return ReadRuns(IniFileOf(size, GridColumnWidths()), GridSection, QStringLiteral("列宽_39"));
              }}),
    AddSweep({QStringLiteral("ReadIniValue"), QStringLiteral("key_at_start"),
              QStringLiteral("file size, the key in the first section"), QStringLiteral("keys"),
              {1000, 10000, 100000}, ReadReference,
              [](qint64 size) { return ReadRuns(IniFileOf(size, {}), QStringLiteral("form_0"), QStringLiteral("列宽_1")); }}),
    AddSweep({QStringLiteral("ReadIniValue"), QStringLiteral("one_long_value"),
              QStringLiteral("one long value in the key's line"), QStringLiteral("characters"),
              {10000, 100000, 1000000}, ReadReference,
              [](qint64 size) {
                  QString memo = MemoValue(size);
                  // With its LFs made spaces the memo stays on the note's one line. The key read
                  // is "end", after that line, so both readers must pass over all of it.
                  memo.replace(u'\n', u' ');
                  return ReadRuns(Utf16File(QStringLiteral("[memo]\r\nnote=") + memo + QStringLiteral("\r\nend=1\r\n")),
                                  QStringLiteral("memo"), QStringLiteral("end"));
              }}),
    AddSweep({QStringLiteral("WriteIniValue"), QStringLiteral("key_at_end"),
              QStringLiteral("file size, a key of the last section changed"), QStringLiteral("keys"),
              {1000, 10000, 100000}, WriteReference,
              [](qint64 size) {
                  // Each run writes into the same kept bytes and returns a new copy, so every run
                  // does the same work on the same input.
                  const auto kept = std::make_shared<QByteArray>(IniFileOf(size, GridColumnWidths()));
                  const QString key = QStringLiteral("列宽_39");
                  return SweepRuns{[kept, key] { return WriteIniValue(*kept, GridSection, key, QStringLiteral("120")).size(); },
                                   [kept, key] { return PlainWrite(*kept, GridSection, key, QStringLiteral("120")).size(); }};
              }}),
    AddSweep({QStringLiteral("ReadIniString"), QStringLiteral("grid_column_widths"),
              QStringLiteral("file size, a grid's 40 column widths read from cfg.ini"), QStringLiteral("keys"),
              {1000, 10000, 100000}, FileReadReference,
              [](qint64 size) {
                  // One file per size, so the sizes don't share a file.
                  const QString name = FileNamed(QStringLiteral("cfg-read-%1.ini").arg(size), IniFileOf(size, GridColumnWidths()));
                  return SweepRuns{[name] {
                                       // The 40 reads happen while this batch lives, as a grid
                                       // reads its saved widths one key after the other.
                                       const IniReadBatch savedWidths;
                                       qsizetype read = 0;
                                       for (int column = 0; column < GridColumns; ++column)
                                           read += ReadIniString(name, GridSection, QStringLiteral("列宽_%1").arg(column)).size();
                                       return read;
                                   },
                                   [name] {
                                       QFile file(ProgramFolder().filePath(name));
                                       if (!file.open(QIODevice::ReadOnly))
                                           return qsizetype(-1);
                                       // Keys are stored lowercased and looked up lowercased, so
                                       // the hash matches names without regard to case as
                                       // ReadIniString's names are matched.
                                       QHash<QString, QString> widths;
                                       ForEachKey(Decoded(file.readAll()), GridSection,
                                                  [&widths](qsizetype, QStringView key, QStringView value) {
                                                      widths.insert(key.toString().toLower(), value.toString());
                                                      return true;
                                                  });
                                       qsizetype read = 0;
                                       for (int column = 0; column < GridColumns; ++column)
                                           read += widths.value(QStringLiteral("列宽_%1").arg(column).toLower()).size();
                                       return read;
                                   }};
              }}),
    AddSweep({QStringLiteral("WriteIniString"), QStringLiteral("grid_column_width"),
              QStringLiteral("file size, one column width written into cfg.ini"), QStringLiteral("keys"),
              {1000, 10000, 100000}, FileWriteReference,
              [](qint64 size) {
                  const QByteArray bytes = IniFileOf(size, GridColumnWidths());
                  // Two files start with the same bytes, so the program's write and the plain
                  // write never change each other's input.
                  const QString ours = FileNamed(QStringLiteral("cfg-write-%1.ini").arg(size), bytes);
                  const QString plain = FileNamed(QStringLiteral("cfg-plain-%1.ini").arg(size), bytes);
                  const QString key = QStringLiteral("列宽_39");
                  return SweepRuns{[ours, key] {
                                       // The figure is the file's size after the write, or -1 when
                                       // WriteIniString failed.
                                       return WriteIniString(ours, GridSection, key, QStringLiteral("120"))
                                           ? QFile(ProgramFolder().filePath(ours)).size()
                                           : qsizetype(-1);
                                   },
                                   [plain, key] {
                                       const QString path = ProgramFolder().filePath(plain);
                                       QFile file(path);
                                       if (!file.open(QIODevice::ReadOnly))
                                           return qsizetype(-1);
                                       const QByteArray written =
                                           PlainWrite(file.readAll(), GridSection, key, QStringLiteral("120"));
                                       // The file is closed before QSaveFile puts the new bytes in
                                       // place at the same path.
                                       file.close();
                                       QSaveFile save(path);
                                       // A short write or a failed commit gives -1 and leaves the
                                       // old file as it was. Only after the commit is the folder
                                       // synced.
                                       if (!save.open(QIODevice::WriteOnly) || save.write(written) != written.size()
                                           || !save.commit())
                                           return qsizetype(-1);
                                       SyncFolder(ProgramFolder().path());
                                       return written.size();
                                   }};
              }}),
};

} // namespace
