/*
 * Tests CFormActions against real Qt widgets and D_T1 forms: putting and reading control values,
 * enabling controls against a rights list, building trees from flat (parent, text, uid) triples,
 * filling and renumbering grid rows, settling state at an event's end, and finding controls across
 * pages. Controls are registered with D_T1::AddControl under a small number and looked up by that
 * number plus 1024, as the pairs 3/1027 and 2/1026 show. The tree fill is also compared against
 * SearchingTreeFill, a simple reference fill, over seeded random input.
 */
#include "D_T1.h"
#include "FormActions.h"
#include "FormTexts.h"
#include "state/MessageSink.h"
#include "grid/ListCtrlEx.h"
#include "text/TextSplit.h"
#include "text/TreeItems.h"
#include "widgets/FileEditCtrl.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

TEST(FormActions, SetControlValuePutsTheValueByKind)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("甲"), QStringLiteral("Beta")});
    struct ComboCase
    {
        const char* value;
        int index;
        int count;
        const char* first;
    };
    // The cases run in order on one combo, and each starts from the state the previous one left.
    // Inserting 丙 at index 0 raises the count from 2 to 3. The empty value then clears the
    // selection without inserting. The last case finds 丙 without adding it again.
    const ComboCase comboCases[] = {
        {"beta", 1, 2, "甲"},   // found without regard to case
        {"丙", 0, 3, "丙"},     // missing: inserted at the top and selected
        {"", -1, 3, "丙"},      // empty: nothing inserted, nothing selected
        {"丙", 0, 3, "丙"},     // found the second time
    };
    for (const ComboCase& c : comboCases) {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(CFormActions::SetControlValue(&combo, QString::fromUtf8(c.value)));
        EXPECT_EQ(combo.currentIndex(), c.index);
        EXPECT_EQ(combo.count(), c.count);
        EXPECT_EQ(combo.itemText(0), QString::fromUtf8(c.first));
    }

    QDateTimeEdit date(QDate(2000, 1, 1));
    CFormActions::SetControlValue(&date, QStringLiteral("2024-03-09"));
    EXPECT_EQ(date.date(), QDate(2024, 3, 9));
    CFormActions::SetControlValue(&date, QStringLiteral("2024/3/10 08:30:00"));
    EXPECT_EQ(date.dateTime(), QDateTime(QDate(2024, 3, 10), QTime(8, 30)));
    // A text that is no date leaves the value of the previous call, 2024-03-10.
    CFormActions::SetControlValue(&date, QStringLiteral("下周"));
    EXPECT_EQ(date.date(), QDate(2024, 3, 10));

    QLineEdit edit;
    CFormActions::SetControlValue(&edit, QStringLiteral("入库单"));
    EXPECT_EQ(edit.text(), QStringLiteral("入库单"));
    // A line edit gets its whole text selected with the cursor at 0. The file box below gets its
    // text with no selection.
    EXPECT_EQ(edit.selectedText(), QStringLiteral("入库单"));
    EXPECT_EQ(edit.cursorPosition(), 0);

    CFileEditCtrl box;
    CFormActions::SetControlValue(&box, QStringLiteral("浏览"));
    EXPECT_EQ(box.text(), QStringLiteral("浏览"));
    EXPECT_FALSE(box.hasSelectedText());

    QLabel label;
    CFormActions::SetControlValue(&label, QStringLiteral("合计"));
    EXPECT_EQ(label.text(), QStringLiteral("合计"));
    EXPECT_TRUE(CFormActions::SetControlValue(nullptr, QStringLiteral("x")));
}

TEST(FormActions, ReadsTheChosenEntryOrTheText)
{
    D_T1 form;
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    form.AddControl(3, QStringLiteral("droplist"), combo);
    combo->setCurrentIndex(1);
    EXPECT_EQ(CFormActions::GetDlgItemValue(form, 1027), QStringLiteral("乙"));
    // With no entry chosen, the editable combo's typed text is read instead. An id with no control
    // gives an empty string.
    combo->setCurrentIndex(-1);
    combo->setEditText(QStringLiteral("手写"));
    EXPECT_EQ(CFormActions::GetDlgItemValue(form, 1027), QStringLiteral("手写"));
    EXPECT_EQ(CFormActions::GetDlgItemValue(form, 1099), QString());
    CFormActions::SetDlgItemTextAndRefresh(form, 1027, QStringLiteral("丙"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("丙"));
}

TEST(FormActions, EnableControlKeepsRightsAndReadOnly)
{
    D_T1 form;
    auto* edit = new QLineEdit(&form);
    auto* allowed = new QPushButton(&form);
    auto* refused = new QPushButton(&form);
    auto* label = new QLabel(&form);
    form.AddControl(1, QStringLiteral("textbox"), edit);
    form.AddControl(5, QStringLiteral("button"), allowed);
    form.AddControl(9, QStringLiteral("button"), refused);
    form.AddControl(15, QStringLiteral("static"), label);
    // Ids in this ;-separated list stay disabled even when asked to enable. 9 is listed and 5 is
    // not.
    form.m_strNoRightIds = QStringLiteral(";9;19;");

    // For a line edit, disabling also makes it read-only and enabling clears that again.
    CFormActions::EnableControl(edit, false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(edit->isReadOnly());
    CFormActions::EnableControl(edit, true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(edit->isReadOnly());

    allowed->setEnabled(false);
    refused->setEnabled(false);
    CFormActions::EnableControl(allowed, true);
    CFormActions::EnableControl(refused, true);
    EXPECT_TRUE(allowed->isEnabled());
    EXPECT_FALSE(refused->isEnabled());
    CFormActions::EnableControl(label, false);
    EXPECT_FALSE(label->isEnabled());
    // A null control is accepted and returns true, as SetControlValue does.
    EXPECT_TRUE(CFormActions::EnableControl(nullptr, true));
}

TEST(FormActions, FillsTreesFromTriples)
{
    QTreeWidget tree;
    // Parent 0 at the start goes below the first root item when there is one.
    CFormActions::FillTreeFromValues({"0", "总部", "1", "1", "财务", "2", "1", "仓库", "3", "2", "出纳", "4",
                                      "77", "孤儿", "5", "2", "会计", "6"},
                                     &tree, QStringLiteral(",4,5,"));
    // Traced: 总部 (uid 1) becomes the first root. 财务 and 仓库 go under it. 出纳 goes under 财务 and is
    // ticked, since 4 is in ",4,5,". Parent 77 is unknown, so 孤儿 goes to the root level, ticked by
    // 5. 会计 returns to parent 2, 财务, as its second child.
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* head = tree.topLevelItem(0);
    EXPECT_EQ(head->text(0), QStringLiteral("总部"));
    ASSERT_EQ(head->childCount(), 2);
    QTreeWidgetItem* finance = head->child(0);
    ASSERT_EQ(finance->childCount(), 2);
    EXPECT_EQ(finance->child(0)->text(0), QStringLiteral("出纳"));
    EXPECT_EQ(finance->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(finance->child(1)->data(0, Qt::UserRole).toLongLong(), 6);
    EXPECT_EQ(tree.topLevelItem(1)->text(0), QStringLiteral("孤儿")); // unknown parent: root level
    EXPECT_EQ(tree.topLevelItem(1)->checkState(0), Qt::Checked);

    QTreeWidget filled;
    filled.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("根")}));
    // "0 子 8" goes under the existing root 根. The lone "8" after it is fewer than three values and
    // is dropped.
    CFormActions::FillTreeFromValues({"0", "子", "8", "8"}, &filled, QString()); // a short triple is left out
    ASSERT_EQ(filled.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(filled.topLevelItem(0)->child(0)->text(0), QStringLiteral("子"));
}

// Rows each under the one before, 100,000 deep: the tree takes the levels a
// tree may have, and says how many rows it left out.
TEST(FormActions, TreeRowsDeeperThanATreeMayBeAreLeftOutAndTold)
{
    constexpr int Levels = 100'000;
    QStringList values;
    // Row n has uid n and parent n-1, so the rows form a single chain 100,000 deep.
    for (int uid = 1; uid <= Levels; ++uid)
        values << QString::number(uid - 1) << QStringLiteral("第%1层").arg(uid) << QString::number(uid);
    QStringList messages;
    const MessageSink previous = SetMessageSink([&messages](const QString& text) { messages << text; });
    QTreeWidget tree;
    CFormActions::FillTreeFromValues(values, &tree, QStringLiteral(",100,"));
    SetMessageSink(previous);
    // Exactly one message is expected. It gives the level limit and the number of rows beyond it.
    EXPECT_EQ(messages, QStringList{FormTexts::TreeTooDeep.arg(kMaxTreeLevels).arg(Levels - kMaxTreeLevels)});
    const QTreeWidgetItem* deepest = FindTreeItemByData(&tree, tree.topLevelItem(0), kMaxTreeLevels);
    ASSERT_NE(deepest, nullptr);
    // The expected text 第100层 and the tick list ",100," assume that kMaxTreeLevels is 100.
    EXPECT_EQ(deepest->text(0), QStringLiteral("第100层"));
    EXPECT_EQ(deepest->checkState(0), Qt::Checked);
    EXPECT_EQ(deepest->childCount(), 0);
}

// The tree fill as it was first written: the parent searched from the first
// root, the tick list searched as a text.
void SearchingTreeFill(const QStringList& values, QTreeWidget* tree, const QString& checkList)
{
    // Parent 0 with parent set to the first root means that leading zero-parent rows go under that
    // root, or to the root level in an empty tree. The parent is looked up again only when the
    // parent uid changes from the row before.
    int previousParent = 0;
    QTreeWidgetItem* parent = tree->topLevelItem(0);
    for (qsizetype i = 0; i + 2 < values.size(); i += 3) {
        const int parentUid = TextToInt(values[i]);
        if (parentUid != previousParent) {
            parent = FindTreeItemByData(tree, tree->topLevelItem(0), parentUid);
            previousParent = parentUid;
        }
        auto* item = new QTreeWidgetItem(QStringList{values[i + 1]});
        item->setData(0, kTreeItemDataRole, TextToInt(values[i + 2]));
        if (parent)
            parent->addChild(item);
        else
            tree->addTopLevelItem(item);
        // The tick test matches the raw uid text, not its number, so " 3" is ticked only by a list
        // holding ", 3,".
        if (!checkList.isEmpty() && checkList.contains(QStringLiteral(",%1,").arg(values[i + 2])))
            item->setCheckState(0, Qt::Checked);
    }
}

// Every item in tree order with its depth, text, number and tick.
QStringList TreeContent(const QTreeWidget& tree)
{
    QStringList lines;
    // QTreeWidgetItemIterator takes a non-const tree, hence the cast. Nothing is changed through
    // it.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        // The check-state role reads as an empty string for items that were never ticked, so
        // unticked and ticked items print differently.
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(depth)
                     .arg((*it)->text(0), (*it)->data(0, kTreeItemDataRole).toString(),
                          (*it)->data(0, Qt::CheckStateRole).toString());
    }
    return lines;
}

TEST(FormActions, TreeFillShowsWhatTheSearchingFillShowed)
{
    // Uids that repeat, parents that come back, texts that are no number or
    // hold a comma or nothing, tick lists of every shape; into an empty tree
    // and into one that holds items already.
    const QStringList uids = {"0", "1", "2", "3", "4", "5", "05", "x", "", "1,2", " 3"};
    const QStringList tickLists = {QString(), ",", ",,", ",3,", ",1,2,", "3,4", ",,5,x,", ", 3,05,"};
    // Forty fixed seeds make any failure repeat exactly. Each seed makes up to 59 triples.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator random(seed);
        QStringList values;
        for (int n = random.bounded(60); n > 0; --n)
            values << uids[random.bounded(uids.size())] << QString::number(n) << uids[random.bounded(uids.size())];
        if (random.bounded(2))
            values << QStringLiteral("1"); // a short triple at the end
        const QString ticks = tickLists[random.bounded(tickLists.size())];
        QTreeWidget filled;
        QTreeWidget searched;
        // On even seeds both trees first get the same items from the reference fill, so the fill
        // into a non-empty tree is compared too.
        if (seed % 2 == 0) {
            for (QTreeWidget* tree : {&filled, &searched})
                SearchingTreeFill({"0", "a", "2", "2", "b", "1", "0", "c", "3"}, tree, QString());
        }
        CFormActions::FillTreeFromValues(values, &filled, ticks);
        SearchingTreeFill(values, &searched, ticks);
        ASSERT_EQ(TreeContent(filled), TreeContent(searched))
            << "seed " << seed << ": " << values.join(u'|').toStdString() << " ticks " << ticks.toStdString();
    }
}

TEST(FormActions, FillsAndRenumbersGrids)
{
    CFormActions actions;
    CListCtrlEx grid;
    for (int n = 0; n < 3; ++n)
        grid.InsertColumn(n, QStringLiteral("c%1").arg(n), 0, 50);
    grid.SetColumnSort(2, kSortToggles, 1); // a number column keeps its value as cell data
    grid.InsertRow(0, QStringLiteral("旧"));

    // With the key column on: uid first, then one value per column after the
    // row numbers.
    grid.m_bContainHead = true;
    // With the key column on and 3 columns, each row takes a uid plus two values. The first value
    // goes in column 1 and column 0 gets the row number. "13" alone is an incomplete row, and the
    // old row 旧 is gone. Each uid becomes the row's key and its data pointer value, and the uids
    // are joined with commas.
    ASSERT_TRUE(actions.FillListRows({"11", "甲", "5", "12", "乙", "7", "13"}, &grid, 3, true));
    ASSERT_EQ(grid.GetItemCount(), 2); // the incomplete last row is left out
    EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("乙"));
    EXPECT_EQ(reinterpret_cast<qintptr>(grid.GetCellData(1, 2)), 7);
    EXPECT_EQ(grid.GetRowKey(1)->strKey, QStringLiteral("12"));
    EXPECT_EQ(grid.GetRowKey(1)->nState, kRowUnchanged);
    EXPECT_EQ(reinterpret_cast<qintptr>(grid.GetRowDataPtr(0)), 11);
    EXPECT_EQ(actions.m_strListedUids, QStringLiteral("11,12"));

    // Without a uid: every value is a column's.
    grid.m_bContainHead = false;
    // Without a uid, three values fill columns 0 to 2 of each row, and the list of uids is
    // emptied.
    ASSERT_TRUE(actions.FillListRows({"a", "b", "x", "c", "d", "y"}, &grid, 3, false));
    ASSERT_EQ(grid.GetItemCount(), 2);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("c"));
    EXPECT_TRUE(actions.m_strListedUids.isEmpty());
    // One result column more than the grid has cells for is no key column.
    ASSERT_TRUE(actions.FillListRows({"11", "甲", "5"}, &grid, 3, true));
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("11"));
    EXPECT_EQ(reinterpret_cast<qintptr>(grid.GetCellData(0, 2)), 0); // "甲" is no number
    EXPECT_TRUE(grid.GetRowKey(0)->strKey.isEmpty());
    EXPECT_TRUE(actions.m_strListedUids.isEmpty());

    ASSERT_TRUE(actions.FillListRows({"a", "b", "x", "c", "d", "y"}, &grid, 3, false));
    for (int row = 2; row < 5; ++row)
        grid.InsertRow(row, QStringLiteral("x"));
    grid.SetRowData(3, nullptr, QStringLiteral("0"), kRowNew);
    grid.SetRowData(4, nullptr, QStringLiteral("9"), kRowChanged);
    // Renumbering from row 3 writes "4" and "5" into rows 3 and 4 and leaves row 2 and the row
    // states as they were.
    CFormActions::RenumberListRows(&grid, 3);
    EXPECT_EQ(grid.GetItemText(2, 0), QStringLiteral("x")); // before the first row: as it was
    EXPECT_EQ(grid.GetItemText(3, 0), QStringLiteral("4"));
    EXPECT_EQ(grid.GetItemText(4, 0), QStringLiteral("5"));
    EXPECT_EQ(grid.GetRowKey(3)->nState, kRowNew);
    EXPECT_EQ(grid.GetRowKey(4)->nState, kRowChanged);
    CFormActions::RenumberListRows(&grid, 0);
    // Renumbering from row 0 is expected to leave row 0, filled without a key, marked.
    EXPECT_EQ(grid.GetRowKey(0)->nState, kRowMarked);
}

TEST(FormActions, EventEndRestoresOrKeepsWhatTheEventChanged)
{
    D_T1 form;
    auto* grid = new CListCtrlEx(&form);
    auto* total = new QLineEdit(QStringLiteral("12"), &form);
    form.AddControl(3, QStringLiteral("table"), grid);
    form.AddControl(7, QStringLiteral("textbox"), total);
    grid->InsertColumn(0, QStringLiteral("a"), 0, 50);
    for (int row = 0; row < 3; ++row) {
        grid->InsertRow(row, QString());
        grid->SetRowData(row, nullptr, QString::number(row + 1), row == 2 ? kRowNew : kRowUnchanged);
    }
    // Saves the states of rows 0 and 2 before marking them. It also notes control 7 for reset, the
    // grid as saved and deleted uids 4 and 5.
    const auto save = [&] {
        form.m_actions.SaveRowStates(grid, {0, 2});
        form.m_actions.m_resetIds = {7};
        form.m_actions.m_savedGrids = {grid};
        form.m_actions.m_deletedUids.Add(grid, QStringLiteral("4"));
        form.m_actions.m_deletedUids.Add(grid, QStringLiteral("5"));
        grid->GetRowKey(0)->nState = kRowMarked;
        grid->GetRowKey(2)->nState = kRowMarked;
    };
    save();
    // Ending with false puts rows 0 and 2 back to their saved states, resets control 7 to "0" and
    // keeps the deleted uids. The saved states and the reset list are emptied.
    form.m_actions.EndEvent(form, false);
    EXPECT_EQ(grid->GetRowKey(0)->nState, kRowUnchanged);
    EXPECT_EQ(grid->GetRowKey(2)->nState, kRowNew);
    EXPECT_EQ(total->text(), QStringLiteral("0"));
    EXPECT_EQ(form.m_actions.m_deletedUids.Joined(grid), QStringLiteral("4,5"));
    EXPECT_TRUE(form.m_actions.m_listStates.empty());
    EXPECT_TRUE(form.m_actions.m_resetIds.isEmpty());

    total->setText(QStringLiteral("12"));
    save();
    // Ending with true keeps the marks and the total, and clears the deleted uids and the saved
    // grids.
    form.m_actions.EndEvent(form, true);
    EXPECT_EQ(grid->GetRowKey(0)->nState, kRowMarked);
    EXPECT_EQ(total->text(), QStringLiteral("12"));
    EXPECT_TRUE(form.m_actions.m_deletedUids.IsEmpty());
    EXPECT_TRUE(form.m_actions.m_savedGrids.isEmpty());
    EXPECT_TRUE(form.m_actions.m_listStates.empty());
}

TEST(FormActions, FindsControlsInPagesInPageOrder)
{
    D_T1 form;
    D_T1* first = form.NewSubForm(&form, true);
    D_T1* second = form.NewSubForm(&form, true);
    auto* a = new QLineEdit(first);
    auto* b = new QLineEdit(second);
    auto* c = new QLineEdit(second);
    first->AddControl(2, QStringLiteral("textbox"), a);
    second->AddControl(2, QStringLiteral("textbox"), b);
    second->AddControl(3, QStringLiteral("textbox"), c);
    form.AddPage(1030, first);
    form.AddPage(1030, second);
    // Both pages hold control 2, and the first page's one is found, so pages are searched in the
    // order they were added. Control 3 exists only on the second page, and 1028 matches nothing.
    EXPECT_EQ(CFormActions::FindControlInPages(form.GetPages(1030), 1026), a);
    EXPECT_EQ(CFormActions::FindControlInPages(form.GetPages(1030), 1027), c);
    EXPECT_EQ(CFormActions::FindControlInPages(form.GetPages(1030), 1028), nullptr);
    // A new form's actions default to the default connection, a page size of 10 and page 1.
    EXPECT_TRUE(form.m_actions.m_bDefaultConnection);
    EXPECT_EQ(form.m_actions.m_nPageSize, 10);
    EXPECT_EQ(form.m_actions.m_nPage, 1);
}

} // namespace
