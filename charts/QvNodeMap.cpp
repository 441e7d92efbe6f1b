#include "QvNodeMap.h"

#include "QvTree.h"

#include <QHashFunctions>

#include <utility>

namespace {

constexpr size_t kFewestSlots = 16;

} // namespace

size_t QvNodeMap::SlotOf(QStringView key) const
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = qHash(key, QHashSeed::globalSeed()) & mask;
    while (m_slots[slot] && m_slots[slot]->m_strKey != key)
        slot = (slot + 1) & mask;
    return slot;
}

void QvNodeMap::Insert(QvTree* node)
{
    if ((size_t(m_nSize) + 1) * 4 > m_slots.size() * 3)
        Rebuild(std::move(m_slots), size_t(m_nSize) + 1);
    QvTree*& slot = m_slots[SlotOf(node->m_strKey)];
    if (!slot)
        ++m_nSize;
    slot = node;
}

QvTree* QvNodeMap::Find(QStringView key) const
{
    return m_slots.empty() ? nullptr : m_slots[SlotOf(key)];
}

void QvNodeMap::RemoveIf(const std::function<bool(const QvTree*)>& test)
{
    std::vector<QvTree*> kept;
    for (QvTree* node : m_slots) {
        if (node && !test(node))
            kept.push_back(node);
    }
    const size_t count = kept.size();
    Rebuild(std::move(kept), count);
}

void QvNodeMap::Clear()
{
    m_slots = {};
    m_nSize = 0;
}

void QvNodeMap::Rebuild(std::vector<QvTree*> nodes, size_t count)
{
    size_t room = kFewestSlots;
    while (count * 4 > room * 3)
        room *= 2;
    m_slots.assign(room, nullptr);
    m_nSize = 0;
    for (QvTree* node : nodes) {
        if (node) {
            m_slots[SlotOf(node->m_strKey)] = node;
            ++m_nSize;
        }
    }
}
