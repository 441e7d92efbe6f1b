// cfg.ini of 1,000, 10,000 and 50,000 saved column widths: a grid's forty
// saved widths read as the form builder reads them (after another program
// changed the file, and with the file as it was), and one width saved, each
// timed in rounds with the same work written plainly with the standard
// library and POSIX: the file read once under a shared lock and decoded at
// once, its lines scanned for the keys (names without regard to case); for a
// save, under a lock on the file (checked to be still the file at the path),
// the line replaced and the file written beside, with the old file's owners
// and mode (the path checked for a link, the file for being writable),
// locked, synced, renamed over the old one and the folder synced.
#include "PairedRounds.h"
#include "files/IniFile.h"
#include "files/IniIndex.h"
#include "files/ModuleFolder.h"
#include "grid/GridTexts.h"
#include "grid/ListCtrlEx.h"
#include "text/TextSplit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kGridColumns = 40;
constexpr int kMenuUid = 7;
constexpr int kTableId = 1;
const QString kUser = QStringLiteral("12");

// The key of saved width n: menus of ten tables of forty columns, the grid's
// own keys spread over the file.
QString WidthKey(int n)
{
    return CListCtrlEx::ColumnWidthKey(kMenuUid + n / 400, kTableId + n / 40 % 10, n % 40 + 1, kUser);
}

// Where the grid's columns are among the keys.
int GridKey(int keys, int column)
{
    return column * (keys / kGridColumns) + column % kGridColumns;
}

// A program folder whose cfg.ini holds the connection and the widths.
class IniFolder
{
public:
    explicit IniFolder(int keys) : m_keys(keys)
    {
        QString text = QStringLiteral("[SERVER]\r\nDTYPE=2\r\nNAME=加扰的连接串\r\nUSER=admin\r\n[TABLECOLS]\r\n");
        for (int n = 0; n < keys; ++n)
            text += WidthKey(n) + u'=' + QString::number(60 + n % 200) + QStringLiteral("\r\n");
        QByteArray bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QFile file(Path());
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
            ::fsync(file.handle());
        file.close();
        // The file and the folder on the disk, so that the first saves timed
        // do not sync what setting up left.
        const int folderFd = ::open(QFile::encodeName(m_dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(folderFd);
        ::close(folderFd);
        for (int column = 0; column < kGridColumns; ++column)
            m_gridKeys.push_back(WidthKey(GridKey(keys, column)));
    }
    QString Path() const { return m_dir.filePath(QStringLiteral("cfg.ini")); }
    std::string SystemPath() const { return QFile::encodeName(Path()).toStdString(); }
    // The file as another program leaves it when it saves a width.
    void Touch() const
    {
        const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
        ::utimensat(AT_FDCWD, SystemPath().c_str(), times, 0);
    }
    // Waits until the last change lies longer ago than a change the file's
    // times might not show (IniIndex.h).
    void LetSettle() const
    {
        struct stat info;
        if (::stat(SystemPath().c_str(), &info) == 0 && info.st_ctime + 3 > ::time(nullptr))
            std::this_thread::sleep_for(std::chrono::seconds(info.st_ctime + 3 - ::time(nullptr)));
    }

    int m_keys;
    QStringList m_gridKeys;

private:
    QTemporaryDir m_dir;
};

IniFolder& Folder(int keys)
{
    static std::unique_ptr<IniFolder> folder;
    if (!folder || folder->m_keys != keys) {
        // The folder of another size goes first: the new one's sync takes its removal along.
        folder.reset();
        folder = std::make_unique<IniFolder>(keys);
        SetModuleFolderOverride(QFileInfo(folder->Path()).absolutePath());
    }
    return *folder;
}

// The grid's widths as the form builder reads them (CListCtrlEx::ReadColumnWidth
// in one batch).
int ReadGridWidths(const IniFolder& folder)
{
    const IniReadBatch batch;
    int sum = 0;
    for (const QString& key : folder.m_gridKeys)
        sum += TextToInt(ReadIniString(GridTexts::kIniFile, GridTexts::kColumnWidthSection, key));
    return sum;
}

// The plain reference: the standard library and POSIX, UTF-16 as it stands.

std::string ReadAll(int fd)
{
    std::string bytes;
    struct stat info;
    if (::fstat(fd, &info) == 0)
        bytes.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (count <= 0)
            break;
        done += size_t(count);
    }
    bytes.resize(done);
    return bytes;
}

std::u16string Decode(const std::string& bytes)
{
    std::u16string text(bytes.size() < 2 ? 0 : (bytes.size() - 2) / 2, u'\0');
    std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    return text;
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r'))
        text.remove_suffix(1);
    return text;
}

std::u16string Lower(std::u16string_view text)
{
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    return lower;
}

bool SameName(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return (x >= u'A' && x <= u'Z' ? x + 32 : x) == (y >= u'A' && y <= u'Z' ? y + 32 : y);
           });
}

// Calls line(view, begin, end) for each line of the text until it answers false.
template <typename Line>
void ForEachLine(std::u16string_view text, Line line)
{
    for (size_t begin = 0; begin < text.size();) {
        size_t end = text.find(u'\n', begin);
        if (end == std::u16string_view::npos)
            end = text.size();
        if (!line(text.substr(begin, end - begin), begin, end))
            return;
        begin = end + 1;
    }
}

// The keys as the plain reader looks them up: names without regard to case.
std::vector<std::u16string> PlainKeys(const IniFolder& folder)
{
    std::vector<std::u16string> keys;
    for (const QString& key : folder.m_gridKeys)
        keys.push_back(Lower(key.toStdU16String()));
    return keys;
}

int PlainReadGridWidths(const std::string& path, const std::vector<std::u16string>& keys)
{
    const std::u16string section = u"tablecols";
    const int lock = ::open((path + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    ::flock(lock, LOCK_SH);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const std::u16string text = Decode(ReadAll(fd));
    ::close(fd);
    ::close(lock);
    std::unordered_map<std::u16string, std::u16string_view> wanted;
    for (const std::u16string& key : keys)
        wanted.emplace(key, std::u16string_view());
    bool inSection = false;
    ForEachLine(text, [&](std::u16string_view line, size_t, size_t) {
        line = Trim(line);
        if (!line.empty() && line.front() == u'[') {
            inSection = SameName(Trim(line.substr(1, line.find(u']') - 1)), section);
            return true;
        }
        const size_t equals = line.find(u'=');
        if (!inSection || equals == std::u16string_view::npos || line.front() == u';')
            return true;
        const auto found = wanted.find(Lower(Trim(line.substr(0, equals))));
        if (found != wanted.end() && found->second.empty())
            found->second = Trim(line.substr(equals + 1));
        return true;
    });
    int sum = 0;
    for (const std::u16string& key : keys) {
        int value = 0;
        for (const char16_t c : wanted[key])
            value = value * 10 + (c - u'0');
        sum += value;
    }
    return sum;
}

// One width saved plainly: under the lock file's lock, the file checked to
// be written, the key's line replaced and the file written beside, made
// without a name and locked, with the old file's owners and mode, named,
// synced, renamed over the old one, and the folder synced.
bool PlainSaveWidth(const std::string& path, const std::u16string& key, int width)
{
    const std::string beside = path + ".new";
    const std::string dir = path.substr(0, path.rfind('/'));
    const int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ::flock(lock, LOCK_EX);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat old, link;
    if (::fstat(fd, &old) != 0 || ::lstat(path.c_str(), &link) != 0 || S_ISLNK(link.st_mode)
        || ::access(path.c_str(), W_OK) != 0) {
        ::close(fd);
        ::close(lock);
        return false;
    }
    std::u16string text = Decode(ReadAll(fd));
    ::close(fd);
    bool inSection = false;
    ForEachLine(text, [&](std::u16string_view line, size_t begin, size_t end) {
        const std::u16string_view trimmed = Trim(line);
        if (!trimmed.empty() && trimmed.front() == u'[') {
            inSection = SameName(Trim(trimmed.substr(1, trimmed.find(u']') - 1)), u"TABLECOLS");
            return true;
        }
        const size_t equals = trimmed.find(u'=');
        if (!inSection || equals == std::u16string_view::npos || !SameName(Trim(trimmed.substr(0, equals)), key))
            return true;
        const std::string digits = std::to_string(width);
        text.replace(begin, end - begin, key + u'=' + std::u16string(digits.begin(), digits.end()) + u'\r');
        return false;
    });
    std::string bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    const int out = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    ::flock(out, LOCK_EX | LOCK_NB);
    ::unlink(beside.c_str());
    const std::string unnamed = "/proc/self/fd/" + std::to_string(out);
    const bool written = ::fchown(out, old.st_uid, old.st_gid) == 0 && ::fchmod(out, old.st_mode & 07777) == 0
        && ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, beside.c_str(), AT_SYMLINK_FOLLOW) == 0
        && ::write(out, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(out) == 0
        && ::rename(beside.c_str(), path.c_str()) == 0;
    if (written) {
        const int folderFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(folderFd);
        ::close(folderFd);
    }
    ::close(out);
    ::close(lock);
    return written;
}

// A grid's widths read by ours and plainly, in rounds (PairedRounds.h):
// after another program changed the file (each read of both after the
// same touch of its times, a system call of a microsecond), or with the
// file unchanged since the last grid.
void BM_GridColumnWidths(benchmark::State& state)
{
    const IniFolder& folder = Folder(int(state.range(0)));
    const bool changed = state.range(1) != 0;
    if (!changed)
        folder.LetSettle();
    const std::string path = folder.SystemPath();
    const std::vector<std::u16string> keys = PlainKeys(folder);
    if (ReadGridWidths(folder) != PlainReadGridWidths(path, keys)) {
        state.SkipWithError("the two readings differ");
        return;
    }
    const auto touchIfChanged = [&] {
        if (changed)
            folder.Touch();
    };
    RunPairedRounds(
        state,
        [&] {
            touchIfChanged();
            benchmark::DoNotOptimize(ReadGridWidths(folder));
        },
        [&] {
            touchIfChanged();
            benchmark::DoNotOptimize(PlainReadGridWidths(path, keys));
        });
    state.SetLabel(changed ? "after a change" : "unchanged");
}

// One width saved by ours and plainly, in rounds; each switches its width
// between two values, so that every save changes the file.
void BM_SaveColumnWidth(benchmark::State& state)
{
    const IniFolder& folder = Folder(int(state.range(0)));
    const std::string path = folder.SystemPath();
    const QString& gridKey = folder.m_gridKeys[20];
    const std::u16string key = gridKey.toStdU16String();
    int oursWidth = 100;
    int plainWidth = 100;
    const auto saveOurs = [&] {
        oursWidth = oursWidth == 100 ? 120 : 100;
        return WriteIniString(GridTexts::kIniFile, GridTexts::kColumnWidthSection, gridKey, QString::number(oursWidth));
    };
    const auto savePlain = [&] {
        plainWidth = plainWidth == 100 ? 120 : 100;
        return PlainSaveWidth(path, key, plainWidth);
    };
    if (!saveOurs() || !savePlain()) {
        state.SkipWithError("the width was not saved");
        return;
    }
    RunPairedRounds(
        state, [&] { benchmark::DoNotOptimize(saveOurs()); }, [&] { benchmark::DoNotOptimize(savePlain()); });
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("keys");
    for (const int keys : {1000, 10000, 50000})
        benchmark->Arg(keys);
}

void SizesAndChange(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"keys", "changed"});
    for (const int keys : {1000, 10000, 50000})
        for (const int changed : {1, 0})
            benchmark->Args({keys, changed});
}

} // namespace

BENCHMARK(BM_GridColumnWidths)->Apply(SizesAndChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveColumnWidth)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
