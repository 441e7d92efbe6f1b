#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class CListCtrlEx;
struct ItemData;

// What each row of a grid held in its balance column when sum_cols first ran
// over it since the grid was filled. The running balance adds that value
// (an amount carried into the row) on every run: the balances a run writes
// into the column are never taken for such amounts, so a repeated run gives
// the same figures. The notes live with the grid and go with its rows: a
// refilled grid, or a row deleted, is noted afresh.
class CBalanceBases : public QObject
{
    Q_OBJECT

public:
    // The notes of the grid, made on first need.
    static CBalanceBases& Of(CListCtrlEx* grid);

    // The row's noted text; the current one, noted now, when the row has none.
    QString Base(const ItemData* row, const QString& current);

private:
    explicit CBalanceBases(CListCtrlEx* grid);

    QHash<const ItemData*, QString> m_bases;
};
