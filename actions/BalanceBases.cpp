#include "BalanceBases.h"

#include "grid/GridModel.h"
#include "grid/ListCtrlEx.h"

#include <QSet>

CBalanceBases& CBalanceBases::Of(CListCtrlEx* grid)
{
    // Rows appended of late are announced first: the removal of a row is
    // heard only once the views know it.
    grid->GetModel()->Flush();
    if (auto* notes = grid->findChild<CBalanceBases*>(QString(), Qt::FindDirectChildrenOnly))
        return *notes;
    return *new CBalanceBases(grid);
}

CBalanceBases::CBalanceBases(CListCtrlEx* grid) : QObject(grid)
{
    // A record's address may serve a later row once its row is gone: the
    // notes of rows that go are dropped with them.
    CGridModel* model = grid->GetModel();
    // A grid taken anew (filled again, or rows deleted here and there) keeps
    // the notes of the rows it still has.
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
        QSet<const ItemData*> kept;
        for (int row = 0; row < model->RowCount(); ++row) {
            if (const ItemData* record = model->MadeItem(row))
                kept.insert(record);
        }
        m_bases.removeIf([&kept](const auto& note) { return !kept.contains(note.key()); });
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, model](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    if (const ItemData* record = model->MadeItem(row))
                        m_bases.remove(record);
                }
            });
}

QString CBalanceBases::Base(const ItemData* row, const QString& current)
{
    const auto found = m_bases.constFind(row);
    if (found != m_bases.constEnd())
        return *found;
    m_bases.insert(row, current);
    return current;
}
