/*
 * Checks the grid and tree helper functions against a small CListCtrlEx and QTreeWidget that the
 * two fixtures rebuild for each test. The list tests cover ticked and selected row keys, column
 * titles, clipboard text built from visible or listed columns, and the message shown for a grid
 * without rows. The tree tests cover searching by the value stored under kTreeItemDataRole,
 * expanding or collapsing subtrees and collecting ticked ids. The expectations pin down where
 * separators, tabs and line breaks go and the order results come out in.
 */
#include "grid/ListCtrlEx.h"
#include "grid/ListHelpers.h"
#include "grid/TreeHelpers.h"

#include "state/MessageSink.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTreeWidget>

namespace
{
// Four rows keyed 16, 17, 41, 42; the last column's texts hold line breaks and tabs.
class ListHelpers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.InsertColumn(0, u"编号"_qs);
        grid.InsertColumn(1, u"名称"_qs);
        grid.InsertColumn(2, u"备注"_qs);
        const int keys[] = {16, 17, 41, 42};
        for (int row = 0; row < 4; ++row) {
            grid.InsertRow(row, QString::number(row + 1));
            grid.SetItemText(row, 1, QStringLiteral("name %1").arg(row));
            grid.SetItemText(row, 2, QStringLiteral("line\r\none\t%1").arg(row));
            // Row keys differ from the numbers shown in column 0, so the tests can tell which of
            // the two a helper returns.
            grid.SetRowData(row, nullptr, QString::number(keys[row]), kRowUnchanged);
        }
    }

    CListCtrlEx grid;
};

TEST_F(ListHelpers, TicksAndSelectionGiveRowKeys)
{
    grid.SetCheckBoxes(true);
    grid.SetCheck(1, true);
    grid.SetCheck(3, true);
    QString ids = u"x,"_qs;
    // Ids are appended after the text already in the string, each followed by the separator, so
    // the prefix stays.
    GetCheckedListIds(&grid, ids, u","_qs);
    EXPECT_EQ(ids, u"x,17,42,"_qs);

    int index = -1;
    QString key;
    EXPECT_FALSE(GetSelectedListItem(&grid, index));
    EXPECT_FALSE(GetSelectedListItemData(&grid, key));
    grid.SelectRow(3, true);
    grid.SelectRow(2, true);
    // With rows 3 and 2 both selected, row 2 and its key 41 (keys[2]) are expected.
    ASSERT_TRUE(GetSelectedListItem(&grid, index));
    EXPECT_EQ(index, 2);
    ASSERT_TRUE(GetSelectedListItemData(&grid, key));
    EXPECT_EQ(key, u"41"_qs);
    // Row -1 addresses every row: false clears the selection and true selects all four.
    grid.SelectRow(-1, false);
    EXPECT_FALSE(GetSelectedListItem(&grid, index));
    grid.SelectRow(-1, true);
    EXPECT_EQ(grid.GetSelectedRows().size(), 4);
}

TEST_F(ListHelpers, ColumnTitlesInsideTheColumnsOnly)
{
    EXPECT_EQ(GetListColumnTitle(&grid, 1), u"名称"_qs);
    EXPECT_TRUE(GetListColumnTitle(&grid, -1).isEmpty());
    EXPECT_TRUE(GetListColumnTitle(&grid, 3).isEmpty());
}

TEST_F(ListHelpers, ClipboardTextOfVisibleOrListedColumns)
{
    // A zero width counts as hidden, so column 1 drops out of text built without a column list.
    grid.SetColumnWidth(1, 0);
    const QString visible = ListToClipboardText(&grid, QString());
    EXPECT_EQ(visible.section(u"\r\n"_qs, 0, 0), u"编号\t备注"_qs);
    // Tabs and line breaks inside cells are removed, so row 0's remark reads lineone0.
    EXPECT_EQ(visible.section(u"\r\n"_qs, 1, 1), u"1\tlineone0"_qs);
    // One line break ends the header and one ends each of the four rows.
    EXPECT_EQ(visible.count(u"\r\n"_qs), 5);

    // Listed columns in the listed order, hidden ones too; 9 names no column.
    const QString listed = ListToClipboardText(&grid, u"3,2,9"_qs);
    // The numbers are 1-based, so 3 is the remark column; a tab follows each entry but the list's
    // last, and as that last entry names no column, every line ends with a tab.
    EXPECT_EQ(listed.section(u"\r\n"_qs, 0, 0), u"备注\t名称\t"_qs);
    EXPECT_EQ(listed.section(u"\r\n"_qs, 4, 4), u"lineone3\tname 3\t"_qs);

    // A single listed column is the list's last entry, so no tab follows it.
    ASSERT_TRUE(CopyListToClipboard(&grid, u"1"_qs));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"编号\r\n1\r\n2\r\n3\r\n4\r\n"_qs);
}

// Without a column list every shown title and cell is followed by a tab,
// except those of the header's last column: when that column is hidden, the
// lines end with a tab.
TEST_F(ListHelpers, ClipboardTabsFollowAllButTheHeadersLastColumn)
{
    struct Case
    {
        QList<int> hidden;
        QString title, firstRow;
    } cases[] = {
        {{}, u"编号\t名称\t备注"_qs, u"1\tname 0\tlineone0"_qs},
        {{2}, u"编号\t名称\t"_qs, u"1\tname 0\t"_qs},
        {{0, 2}, u"名称\t"_qs, u"name 0\t"_qs},
        {{0, 1}, u"备注"_qs, u"lineone0"_qs},
        {{0, 1, 2}, QString(), QString()},
    };
    for (const Case& c : cases) {
        // Every width is set again for each case, so columns hidden in the previous case do not
        // carry over.
        for (int column = 0; column < 3; ++column)
            grid.SetColumnWidth(column, c.hidden.contains(column) ? 0 : 80);
        const QString text = ListToClipboardText(&grid, QString());
        EXPECT_EQ(text.section(u"\r\n"_qs, 0, 0), c.title);
        EXPECT_EQ(text.section(u"\r\n"_qs, 1, 1), c.firstRow);
        EXPECT_EQ(text.count(u"\r\n"_qs), 5);
    }
}

TEST_F(ListHelpers, AnEmptyGridCopiesNothingAndSaysSo)
{
    QStringList shown;
    // The sink is restored before the checks, so later tests never call a lambda holding this
    // test's local list.
    const MessageSink previous = SetMessageSink([&](const QString& text) { shown.append(text); });
    // Known clipboard text shows that a failed copy leaves the clipboard alone.
    QGuiApplication::clipboard()->setText(u"before"_qs);
    grid.DeleteAllRows();
    EXPECT_FALSE(CopyListToClipboard(&grid, QString()));
    SetMessageSink(previous);
    EXPECT_EQ(shown, QStringList{u"没有记录!"_qs});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_qs);
}

// roots 1 (children 2, 3 (child 4)), 5 (child 6)
class TreeHelpers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int id : {1, 2, 3, 4, 5, 6}) {
            items[id] = new QTreeWidgetItem(QStringList{QString::number(id)});
            // The find and collect helpers read this id; the check state gives every item a tick
            // box.
            items[id]->setData(0, kTreeItemDataRole, id);
            items[id]->setCheckState(0, Qt::Unchecked);
        }
        tree.addTopLevelItem(items[1]);
        tree.addTopLevelItem(items[5]);
        items[1]->addChild(items[2]);
        items[1]->addChild(items[3]);
        items[3]->addChild(items[4]);
        items[5]->addChild(items[6]);
    }

    QTreeWidget tree;
    // Indexed by id, so slot 0 stays null; the tree owns the items once they are added.
    QTreeWidgetItem* items[7] = {};
};

TEST_F(TreeHelpers, FindsDepthFirstFromTheItemAndItsLaterSiblings)
{
    EXPECT_EQ(FindTreeItemByData(&tree, items[1], 4), items[4]);
    // From item 1 the search goes on into its later sibling 5 and finds 6 there.
    EXPECT_EQ(FindTreeItemByData(&tree, items[1], 6), items[6]);
    EXPECT_EQ(FindTreeItemByData(&tree, items[3], 4), items[4]);
    EXPECT_EQ(FindTreeItemByData(&tree, items[3], 2), nullptr); // an earlier sibling
    EXPECT_EQ(FindTreeItemByData(&tree, items[3], 6), nullptr); // the parent's sibling
    EXPECT_EQ(FindTreeItemByData(&tree, nullptr, 1), nullptr);
}

TEST_F(TreeHelpers, ExpandsSubtreesAndCollectsTickedIds)
{
    // Expanding item 1 also expands its descendant 3 but leaves the other root, 5, alone.
    ExpandTreeItems(&tree, items[1], true);
    EXPECT_TRUE(items[1]->isExpanded());
    EXPECT_TRUE(items[3]->isExpanded());
    EXPECT_FALSE(items[5]->isExpanded());
    // A null item stands for the whole tree, and false collapses nested items too.
    ExpandTreeItems(&tree, nullptr, true);
    EXPECT_TRUE(items[5]->isExpanded());
    ExpandTreeItems(&tree, nullptr, false);
    EXPECT_FALSE(items[3]->isExpanded());

    items[4]->setCheckState(0, Qt::Checked);
    items[1]->setCheckState(0, Qt::Checked);
    items[6]->setCheckState(0, Qt::Checked);
    QString ids = u"0;"_qs;
    GetCheckedTreeIds(&tree, ids, u";"_qs);
    // Ids come out in tree order (1, 4, 6), not in the order they were ticked.
    EXPECT_EQ(ids, u"0;1;4;6;"_qs);
}
} // namespace
