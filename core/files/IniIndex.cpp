#include "files/IniIndex.h"

#include "durable/DurableFile.h"
#include "durable/FileWrites.h"
#include "files/IniTexts.h"
#include "state/MessageSink.h"

#include <QHash>
#include <QSet>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <sys/stat.h>

namespace {

// How long after a change a file's times may not yet show a further one
// (file systems that keep whole seconds, or two).
constexpr time_t kRacySeconds = 2;
// How long an index read so soon after a change serves: the reads of one
// batch (a grid's widths) share it, and a change it may have missed shows
// after this at the latest.
constexpr std::chrono::milliseconds kRacyIndexServes{100};

struct KeptIndex
{
    struct stat identity;
    std::shared_ptr<const IniIndex> index;
    std::chrono::steady_clock::time_point readAt;
    bool racy = true;
};

QMutex keptMutex;
QHash<QString, KeptIndex> kept;
// The files the user was told were busy; a file leaves when it is read under
// its lock again, so that a busy file is told once while it stays so.
QSet<QString> toldBusy;

// The indexes the calling thread's batch has taken, by path (null for a
// missing file); none while no batch lives.
thread_local std::unique_ptr<QHash<QString, std::shared_ptr<const IniIndex>>> batchIndexes;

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

uint32_t EntryHash(size_t sectionHash, size_t keyHash)
{
    const size_t hash = sectionHash * 31 + keyHash;
    return uint32_t(hash ^ (hash >> 32));
}

// Lines in a text of this length, about: the slots are made for them.
constexpr qsizetype kUnitsALine = 16;

// Tells the user once that another program keeps the file busy, and again
// only after a read found it free.
void NoteBusy(const QString& path, bool busy)
{
    QMutexLocker lock(&keptMutex);
    if (!busy) {
        toldBusy.remove(path);
        return;
    }
    if (toldBusy.contains(path))
        return;
    toldBusy.insert(path);
    lock.unlock();
    ShowMessage(IniTexts::ReadWhileBusy.arg(path));
}

// The index of the file as it is now: the one kept while the file is the
// same, else read anew (under its writers' lock, durable/FileWrites.h).
std::shared_ptr<const IniIndex> IndexAsItIs(const QString& path)
{
    const std::string systemPath = SystemPath(path);
    struct stat now;
    if (::stat(systemPath.c_str(), &now) != 0) {
        const QMutexLocker lock(&keptMutex);
        kept.remove(path);
        return nullptr;
    }
    {
        const QMutexLocker lock(&keptMutex);
        const auto found = kept.constFind(path);
        if (found != kept.cend() && SameFile(found->identity, now)
            && (!found->racy || std::chrono::steady_clock::now() - found->readAt < kRacyIndexServes))
            return found->index;
    }
    timespec readAt;
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    std::string bytes;
    KeptIndex read;
    read.readAt = std::chrono::steady_clock::now();
    bool busy = false;
    const int error = durable::ReadUpdatedFile(systemPath, bytes, &read.identity, busy);
    NoteBusy(path, busy);
    if (error != 0)
        return nullptr;
    read.index = std::make_shared<const IniIndex>(std::move(bytes));
    read.racy = ChangedJustBefore(read.identity, readAt);
    const QMutexLocker lock(&keptMutex);
    kept.insert(path, read);
    return read.index;
}

} // namespace

IniIndex::IniIndex(std::string fileBytes)
    : m_bytes(std::move(fileBytes)), m_text(QByteArrayView(m_bytes.data(), qsizetype(m_bytes.size())))
{
    // Places in the text are kept as int: a larger file is read that far.
    const QStringView text = m_text.text.first(std::min<qsizetype>(m_text.text.size(), INT_MAX));
    size_t slotCount = 16;
    while (slotCount < 2 * size_t(text.size() / kUnitsALine))
        slotCount *= 2;
    m_slots.assign(slotCount, -1);
    m_entries.reserve(slotCount / 2);
    size_t sectionHash = 0;
    ForEachIniLine(text, [&](const IniLine<QStringView>& line) {
        const IniParts parts = ParseIniLine(line.text);
        if (parts.kind == IniParts::Section) {
            m_sections.push_back(parts.name);
            sectionHash = IniNameHash(parts.name);
        } else if (parts.kind == IniParts::Entry && !m_sections.empty()) {
            const QStringView key = parts.name;
            const QStringView value = TrimmedIniName(parts.value);
            const uint32_t hash = EntryHash(sectionHash, IniNameHash(key));
            int& slot = m_slots[Slot(hash, m_sections.back(), key)];
            if (slot < 0) {
                slot = int(m_entries.size());
                m_entries.push_back({hash, int(m_sections.size() - 1), int(key.data() - text.data()), int(key.size()),
                                     int(value.data() - text.data()), int(value.size())});
                if (2 * m_entries.size() >= m_slots.size())
                    Grow();
            }
        }
        return true;
    });
}

void IniIndex::Grow()
{
    m_slots.assign(2 * m_slots.size(), -1);
    const size_t mask = m_slots.size() - 1;
    for (size_t entry = 0; entry < m_entries.size(); ++entry) {
        size_t slot = m_entries[entry].hash & mask;
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = int(entry);
    }
}

size_t IniIndex::Slot(uint32_t hash, QStringView section, QStringView key) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int entry = m_slots[slot];
        if (entry < 0)
            return slot;
        const Entry& e = m_entries[size_t(entry)];
        if (e.hash == hash && SameIniName(Text(e.keyBegin, e.keyLength), key)
            && SameIniName(m_sections[size_t(e.section)], section))
            return slot;
    }
}

QString IniIndex::Value(QStringView section, QStringView key) const
{
    section = TrimmedIniName(section);
    key = TrimmedIniName(key);
    const int entry = m_slots[Slot(EntryHash(IniNameHash(section), IniNameHash(key)), section, key)];
    if (entry < 0)
        return QString();
    const Entry& e = m_entries[size_t(entry)];
    return IniValueAsRead(Text(e.valueBegin, e.valueLength));
}

std::shared_ptr<const IniIndex> CurrentIniIndex(const QString& path)
{
    if (batchIndexes) {
        const auto taken = batchIndexes->constFind(path);
        if (taken != batchIndexes->cend())
            return *taken;
    }
    std::shared_ptr<const IniIndex> index = IndexAsItIs(path);
    if (batchIndexes)
        batchIndexes->insert(path, index);
    return index;
}

void ForgetIniIndex(const QString& path)
{
    if (batchIndexes)
        batchIndexes->remove(path);
    const QMutexLocker lock(&keptMutex);
    kept.remove(path);
}

IniReadBatch::IniReadBatch() : m_outermost(!batchIndexes)
{
    if (m_outermost)
        batchIndexes = std::make_unique<QHash<QString, std::shared_ptr<const IniIndex>>>();
}

IniReadBatch::~IniReadBatch()
{
    if (m_outermost)
        batchIndexes.reset();
}

