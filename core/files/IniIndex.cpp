#include "files/IniIndex.h"

#include "durable/FileWrites.h"
#include "files/DurableFile.h"

#include <QMutex>
#include <QMutexLocker>

#include <ctime>
#include <sys/stat.h>

namespace {

// How long after a change a file's times may not yet show a further one.
constexpr time_t kRacySeconds = 2;

struct KeptIndex
{
    struct stat identity;
    std::shared_ptr<const IniIndex> index;
    bool racy = true;
};

QMutex keptMutex;
QHash<QString, KeptIndex> kept;

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The file changed so shortly before it was read that a further change in
// the same tick would leave its times as they are.
bool ChangedJustBefore(const struct stat& identity, const timespec& readAt)
{
    return identity.st_ctim.tv_sec + kRacySeconds >= readAt.tv_sec;
}

} // namespace

IniIndex::IniIndex(QByteArrayView fileBytes)
{
    DecodeIniText(fileBytes, m_text);
    QHash<QString, QStringView>* section = nullptr;
    for (const QStringView line : m_text.lines) {
        QStringView name, key, value;
        if (IniSectionOf(line, &name))
            section = &m_values[FoldedIniName(name)];
        else if (section && IniEntryOf(line, &key, &value)) {
            QString folded = FoldedIniName(key);
            if (!section->contains(folded))
                section->insert(std::move(folded), value);
        }
    }
}

QString IniIndex::Value(QStringView section, QStringView key) const
{
    const auto entries = m_values.constFind(FoldedIniName(section));
    if (entries == m_values.cend())
        return QString();
    const auto value = entries->constFind(FoldedIniName(key));
    return value == entries->cend() ? QString() : IniValueAsRead(*value);
}

std::shared_ptr<const IniIndex> CurrentIniIndex(const QString& path)
{
    const std::string systemPath = SystemPath(path);
    struct stat now;
    if (::stat(systemPath.c_str(), &now) != 0) {
        ForgetIniIndex(path);
        return nullptr;
    }
    {
        const QMutexLocker lock(&keptMutex);
        const auto found = kept.constFind(path);
        if (found != kept.cend() && !found->racy && SameFile(found->identity, now))
            return found->index;
    }
    timespec readAt;
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    std::string bytes;
    KeptIndex read;
    if (durable::ReadFile(systemPath, bytes, &read.identity) != 0)
        return nullptr;
    read.index = std::make_shared<const IniIndex>(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    read.racy = ChangedJustBefore(read.identity, readAt);
    const QMutexLocker lock(&keptMutex);
    kept.insert(path, read);
    return read.index;
}

void ForgetIniIndex(const QString& path)
{
    const QMutexLocker lock(&keptMutex);
    kept.remove(path);
}
