#pragma once

#include <QStringView>

#include <functional>
#include <vector>

class QvTree;

// The keyed rows of a board, found by key: a table of the nodes themselves,
// probed by the hash of the key each node carries (QvTree::m_strKey). A board
// may hold a million keyed rows; a hash of key copies beside the nodes took
// more than twice the room, a tenth of all the board holds.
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
    // The slot of the key's node, or the empty slot where it would go.
    size_t SlotOf(QStringView key) const;
    // Room for count nodes, then the nodes (null ones skipped) put in anew.
    void Rebuild(std::vector<QvTree*> nodes, size_t count);

    // A power of two of slots, a null one empty; at most three quarters full.
    std::vector<QvTree*> m_slots;
    int m_nSize = 0;
};
