#pragma once

#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <vector>

class QvTree;

// The keyed rows of a board, found by key: a table of the nodes themselves,
// probed by the hash of the key each node carries (QvTree::m_strKey). A board
// may hold a million keyed rows; a hash of key copies beside the nodes took
// more than twice the room, a tenth of all the board holds. Beside each node
// the table keeps 32 bits of its key's hash, so that a probe reads a node
// (which lies anywhere in the heap) only when the hashes agree: reading
// every probed node made filling a board of 100,000 rows twice as slow as a
// plain tree of the same rows.
class QvNodeMap
{
public:
    // Registers the node under its key; a node registered under the same
    // key before is no longer found.
    void Insert(QvTree* node);
    // The node registered under the key; null when there is none.
    QvTree* Find(QStringView key) const;
    // Forgets the nodes the test holds for.
    void RemoveIf(const std::function<bool(const QvTree*)>& test);
    void Clear();
    int Size() const { return m_nSize; }

private:
    static quint32 HashOf(QStringView key);
    // The slot of the key's node, or the empty slot where it would go.
    size_t SlotOf(QStringView key, quint32 hash) const;
    // Room for count nodes, then the nodes (null ones skipped) put in anew
    // by their hashes.
    void Rebuild(const std::vector<QvTree*>& nodes, const std::vector<quint32>& hashes, size_t count);

    // A power of two of slots, a null one empty; at most three quarters
    // full. The hashes of the slots' keys beside them.
    std::vector<QvTree*> m_slots;
    std::vector<quint32> m_hashes;
    int m_nSize = 0;
};
