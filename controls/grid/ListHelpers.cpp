/*
 * Helpers over a CListCtrlEx: they collect the keys of ticked rows, find the first selected row
 * and its key, read column titles cut to 256 characters, and build tab-separated text of the grid
 * for the clipboard. The clipboard text is built either from the shown columns or from a caller's
 * list of column numbers. Each line ends with CR LF, and the title line comes first.
 */
#include "grid/ListHelpers.h"

#include "grid/GridTexts.h"
#include "grid/ListCtrlEx.h"

#include "state/MessageSink.h"
#include "text/TextSplit.h"

#include <QClipboard>
#include <QGuiApplication>

namespace
{
constexpr int kMaxTitleLength = 256;

// Takes out CR, LF and tab so that a cell's text cannot break the lines or columns of the
// clipboard text.
QString CleanCell(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    text.remove(u'\t');
    return text;
}

// Appends the cells with a tab between them and CR LF after the last.
void AppendLine(QString& text, const QStringList& cells)
{
    text += cells.join(u'\t');
    text += QStringLiteral("\r\n");
}
} // namespace

// Appends each ticked row's key followed by the separator, after the last key too; out is not
// cleared first. For example, keys "7" and "9" with "," give "7,9,".
void GetCheckedListIds(const CListCtrlEx* list, QString& out, const QString& separator)
{
    if (!list)
        return;
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetCheck(row))
            out += list->GetRowKey(row)->strKey + separator;
}

bool GetSelectedListItem(const CListCtrlEx* list, int& index)
{
    // The selected rows come in ascending order, so the first is the lowest selected index.
    const QList<int> rows = list ? list->GetSelectedRows() : QList<int>();
    if (rows.isEmpty())
        return false;
    index = rows.first();
    return true;
}

bool GetSelectedListItemData(const CListCtrlEx* list, QString& out)
{
    int row = 0;
    if (!GetSelectedListItem(list, row))
        return false;
    out = list->GetRowKey(row)->strKey;
    return true;
}

QString GetListColumnTitle(const CListCtrlEx* list, int index)
{
    if (!list || index < 0 || index >= list->GetColumnCount())
        return {};
    // An index out of range gives an empty title, so a listed column number beyond the grid yields
    // an empty cell.
    return list->GetColumnTitle(index).left(kMaxTitleLength);
}

QString ListToClipboardText(const CListCtrlEx* list, const QString& columns)
{
    QString text;
    if (columns.isEmpty()) {
        // The shown columns, each followed by a tab unless it is the header's
        // last column: a hidden last column leaves a tab at the line's end.
        const int last = list->GetColumnCount() - 1;
        // A width of 0 means the column is hidden, so it is left out.
        QList<int> shown;
        for (int column = 0; column <= last; ++column)
            if (list->GetColumnWidth(column) > 0)
                shown.append(column);
        const auto appendCell = [&](int column, const QString& cell) {
            text += cell;
            // With columns A, B and C where C is hidden, last is 2, so the title line is
            // "A\tB\t\r\n".
            if (column != last)
                text += u'\t';
        };
        for (int column : std::as_const(shown))
            appendCell(column, GetListColumnTitle(list, column));
        text += QStringLiteral("\r\n");
        for (int row = 0; row < list->GetItemCount(); ++row) {
            for (int column : std::as_const(shown))
                appendCell(column, CleanCell(list->GetItemText(row, column)));
            text += QStringLiteral("\r\n");
        }
        return text;
    }
    // Listed columns: a tab between them, none after the last listed.
    QStringList numbers;
    // Column numbers count from 1 and keep the listed order; "3,1" gives the 0-based columns 2 and
    // 0, and a repeated number repeats its column.
    SplitString(columns, QStringLiteral(","), numbers);
    QList<int> chosen;
    for (const QString& number : std::as_const(numbers))
        chosen.append(TextToInt(number) - 1);
    QStringList cells;
    for (int column : std::as_const(chosen))
        cells.append(GetListColumnTitle(list, column));
    AppendLine(text, cells);
    for (int row = 0; row < list->GetItemCount(); ++row) {
        cells.clear();
        for (int column : std::as_const(chosen))
            cells.append(CleanCell(list->GetItemText(row, column)));
        AppendLine(text, cells);
    }
    return text;
}

bool CopyListToClipboard(const CListCtrlEx* list, const QString& columns)
{
    // A null or empty grid shows the no-records message and leaves the clipboard untouched.
    if (!list || list->GetItemCount() == 0) {
        ShowMessage(GridTexts::kNoRecords);
        return false;
    }
    QGuiApplication::clipboard()->setText(ListToClipboardText(list, columns));
    return true;
}
