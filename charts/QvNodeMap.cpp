/*
 * Maps keys to nodes through an open-addressed table with linear probing: node pointers in one
 * array and their 32-bit hashes in a parallel one. Insert grows the table before probing, so at
 * least a quarter of the slots stay empty and every probe ends. RemoveIf rebuilds from the
 * survivors, and Clear drops all storage, which Find checks for before it probes.
 */
#include "QvNodeMap.h"

#include "QvTree.h"

#include <QHashFunctions>

#include <utility>

namespace {

// A power of two, so that a hash masked with size - 1 is a slot index.
constexpr size_t kFewestSlots = 16;

} // namespace

quint32 QvNodeMap::HashOf(QStringView key)
{
    // Qt's global seed can differ from one run to the next, so the hashes only have meaning inside
    // this process.
    return quint32(qHash(key, QHashSeed::globalSeed()));
}

size_t QvNodeMap::SlotOf(QStringView key, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    // The stored hash is compared first, and a node's key is read only when the hashes agree.
    while (m_slots[slot] && (m_hashes[slot] != hash || m_slots[slot]->m_strKey != key))
        slot = (slot + 1) & mask;
    return slot;
}

void QvNodeMap::Insert(QvTree* node)
{
    // The new node is counted before the check. With 16 slots and 12 nodes, 13 * 4 = 52 exceeds
    // 48, so the table grows to 32 slots. An empty table always takes this path and starts at 16
    // slots.
    if ((size_t(m_nSize) + 1) * 4 > m_slots.size() * 3) {
        const std::vector<QvTree*> nodes = std::move(m_slots);
        const std::vector<quint32> hashes = std::move(m_hashes);
        Rebuild(nodes, hashes, size_t(m_nSize) + 1);
    }
    const quint32 hash = HashOf(node->m_strKey);
    const size_t slot = SlotOf(node->m_strKey, hash);
    // A node with a key already present takes over that slot without changing the size.
    if (!m_slots[slot])
        ++m_nSize;
    m_slots[slot] = node;
    m_hashes[slot] = hash;
}

QvTree* QvNodeMap::Find(QStringView key) const
{
    return m_slots.empty() ? nullptr : m_slots[SlotOf(key, HashOf(key))];
}

void QvNodeMap::RemoveIf(const std::function<bool(const QvTree*)>& test)
{
    std::vector<QvTree*> kept;
    std::vector<quint32> hashes;
    for (size_t slot = 0; slot < m_slots.size(); ++slot) {
        if (m_slots[slot] && !test(m_slots[slot])) {
            kept.push_back(m_slots[slot]);
            hashes.push_back(m_hashes[slot]);
        }
    }
    // The table is sized for the survivors alone, so it may shrink, down to 16 slots when none is
    // left.
    Rebuild(kept, hashes, kept.size());
}

void QvNodeMap::Clear()
{
    m_slots = {};
    m_hashes = {};
    m_nSize = 0;
}

void QvNodeMap::Rebuild(const std::vector<QvTree*>& nodes, const std::vector<quint32>& hashes, size_t count)
{
    size_t room = kFewestSlots;
    // For example, 100 nodes need 256 slots, because 400 exceeds 128 * 3 = 384.
    while (count * 4 > room * 3)
        room *= 2;
    m_slots.assign(room, nullptr);
    m_hashes.assign(room, 0);
    m_nSize = 0;
    const size_t mask = room - 1;
    for (size_t n = 0; n < nodes.size(); ++n) {
        // The slots moved out of a growing table include empty ones, which come through as nulls.
        if (!nodes[n])
            continue;
        // The keys differ: the first empty slot from the hash's own is the node's.
        size_t slot = hashes[n] & mask;
        while (m_slots[slot])
            slot = (slot + 1) & mask;
        m_slots[slot] = nodes[n];
        m_hashes[slot] = hashes[n];
        ++m_nSize;
    }
}
