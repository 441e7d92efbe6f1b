// Sorting of CListCtrlEx: by a header click or a caller, and the header's
// sort arrow.
#include "grid/ListCtrlEx.h"

#include "grid/GridModel.h"
#include "grid/GridSort.h"

#include <QHeaderView>

namespace
{
// Names for the header's two arrows; ascending rows get kArrowUp.
constexpr Qt::SortOrder kArrowUp = Qt::DescendingOrder;
constexpr Qt::SortOrder kArrowDown = Qt::AscendingOrder;
} // namespace

bool CListCtrlEx::SortByColumn(int column, bool toggle)
{
    ColumnInfo* info = m_pModel->Column(column);
    // A column whose flags have none of the three lowest bits set counts as having no sort
    // settings.
    if (!info || !(info->nSortFlags & 7))
        return false;
    if (info->nSortFlags & kSortToggles) {
        // A toggling column without a direction starts as descending, so the flip below turns the
        // first toggle into ascending. For example, flags holding only kSortToggles become
        // Descending, and then Ascending after the XOR.
        if (!(info->nSortFlags & (kSortAscending | kSortDescending)))
            info->nSortFlags |= kSortDescending;
        if (toggle)
            info->nSortFlags ^= kSortAscending | kSortDescending;
    }
    // Without kSortToggles the stored flags fix the direction; rows are descending whenever the
    // ascending bit is clear.
    const bool ascending = info->nSortFlags & kSortAscending;
    const std::vector<int> order = SortedRowOrder(
        GetItemCount(), [this, column](int row) { return m_pModel->TextView(row, column); },
        info->nCompareKind, ascending);
    // This is set before the arrow update, which reads it, and it is the column that
    // CompareCellTexts uses afterwards.
    m_nSortColumn = column;
    m_pModel->SetRowOrder(order);
    UpdateSortArrow();
    return true;
}

int CListCtrlEx::CompareCellTexts(int row1, int row2) const
{
    // Before any sort, m_nSortColumn is -1, so there is no column info and the answer is 0.
    const ColumnInfo* info = m_pModel->Column(m_nSortColumn);
    if (!info || !m_pModel->IsRow(row1) || !m_pModel->IsRow(row2))
        return 0;
    return CompareGridTexts(info->nCompareKind, m_pModel->TextView(row1, m_nSortColumn),
                            m_pModel->TextView(row2, m_nSortColumn));
}

int CListCtrlEx::CompareAsNumbers(const QString& a, const QString& b)
{
    return CompareGridTexts(1, a, b);
}

int CListCtrlEx::CompareAsAmounts(const QString& a, const QString& b)
{
    return CompareGridTexts(2, a, b);
}

int CListCtrlEx::CompareAsText(const QString& a, const QString& b)
{
    return CompareGridTexts(3, a, b);
}

int CListCtrlEx::CompareAsIntegers(const QString& a, const QString& b)
{
    return CompareGridTexts(4, a, b);
}

int CListCtrlEx::CompareTextNoCase(const QString& a, const QString& b)
{
    return CompareGridTexts(5, a, b);
}

int CListCtrlEx::CompareAsIntegersNoCase(const QString& a, const QString& b)
{
    return CompareGridTexts(6, a, b);
}

int CListCtrlEx::CompareAsDates(const QString& a, const QString& b)
{
    return CompareGridTexts(7, a, b);
}

void CListCtrlEx::OnColumnClick(int column)
{
    // Any open edit is committed before rows move, even on a locked column that will not sort.
    EndEdit(true);
    if (!IsColumnLocked(column))
        SortByColumn(column, true);
}

void CListCtrlEx::UpdateSortArrow()
{
    // The flag stops a nested call while the header's indicator is being changed.
    if (m_bSettingArrow)
        return;
    m_bSettingArrow = true;
    QHeaderView* header = horizontalHeader();
    const ColumnInfo* info = m_pModel->Column(m_nSortColumn);
    // The arrow is hidden when the sort column has no info, as before the first sort.
    header->setSortIndicatorShown(info != nullptr);
    // The header draws Qt's descending order as the up arrow, which this
    // grid shows for ascending rows.
    if (info)
        header->setSortIndicator(m_nSortColumn, info->nSortFlags & kSortAscending ? kArrowUp : kArrowDown);
    m_bSettingArrow = false;
}
