// 业务示例: 订单录入 (a whole business document), 客户资料, 事件示例.
#include "E2eRun.h"
#include "SessionHelpers.h"

namespace {

using SessionCheck::Number;
using SessionCheck::PixelsOf;

// Test fixture for the 订单录入, 客户资料 and 事件示例 sessions. It holds the 订单录入 control ids and reads saved
// order lines back from the database. Each test checks what the screen shows against the rows the
// program stored.
class BusinessSessions : public DemoSession
{
protected:
    // 订单录入's controls.
    static constexpr int OrderNo = 50, Customer = 51, Note = 53, RecordNo = 55, Total = 54, Lines = 7;
    // Button ids of 订单录入. They are separate from the field ids above because tests only click
    // these.
    static constexpr int AddLine = 10, DeleteLine = 11, SaveNew = 12, SaveChanges = 13, OpenOrder = 14;
    // Column indexes in the Lines grid. Column 0 is none of these; the delete step clicks it only
    // to make a row current.
    static constexpr int GoodsColumn = 1, QuantityColumn = 2, PriceColumn = 3, AmountColumn = 4;

    // One order line as typed, kept as the typed strings. It has no amount because the form
    // computes that from quantity × price.
    struct Line
    {
        QString goods;
        QString quantity;
        QString price;
    };

    // The order's lines as saved: goods name, quantity, price, amount.
    QList<QStringList> SavedLines(const QString& orderNo)
    {
        // Joins each line to its goods for the name and to its head for the 单号. Ordering by uid_0
        // returns lines in the order they were saved, so tests can compare them index by index
        // with the typed lines. Each row is name, quantity, price, amount, in that order.
        return Db().Rows(QStringLiteral("SELECT g.name_0, l.qty_0, l.price_0, l.amount_0 FROM ord_line l "
                                        "JOIN ord_goods g ON g.uid_0=l.goods_uid_0 JOIN ord_head h ON h.uid_0=l.head_uid_0 "
                                        "WHERE h.no_0='%1' ORDER BY l.uid_0")
                             .arg(orderNo));
    }
};


TEST_F(BusinessSessions, OrderEntry_NewLinesTypedSavedReopenedAndChanged)
{
    std::optional<FormWindow> form = Open(QStringLiteral("订单录入"));
    ASSERT_TRUE(form);
    // The 单号 carries the run's Kind, so runs of different kinds do not share an order number.
    const QString no = QStringLiteral("E2E-%1").arg(E2eRun::Get().Kind());

    Step(QStringLiteral("fill the head"));
    form->Fill(OrderNo, no);
    form->Fill(Customer, QStringLiteral("宏达建材"));
    form->Fill(Note, QStringLiteral("端到端测试"));

    // 新增行 numbers the new line (rownum), so no editor opens by itself:
    // the user clicks the line's 商品 cell, as the line under the buttons
    // says, and types.
    Step(QStringLiteral("新增行, then click the new line's 商品 and type goods, Tab, quantity, Tab, price, Return"));
    // Amounts are 3 × 7 = 21 and 2 × 250 = 500, so the total checked below is 521.
    const QList<Line> lines = {{QStringLiteral("螺母 M8"), QStringLiteral("3"), QStringLiteral("7")},
                               {QStringLiteral("电钻 500W"), QStringLiteral("2"), QStringLiteral("250")}};
    for (int row = 0; row < lines.size(); ++row) {
        const Line& line = lines[row];
        // Each pass adds a line, then edits that row's goods cell. The row index equals the loop
        // index because lines are added one by one to an empty grid.
        form->Click(AddLine);
        form->EditCell(Lines, row, GoodsColumn, line.goods);
        Desktop().Key(QStringLiteral("Tab"));
        Desktop().Type(line.quantity);
        Desktop().Key(QStringLiteral("Tab"));
        // ctrl+a selects whatever the price cell already holds, so the typed price replaces it
        // instead of being added to it.
        Desktop().Key(QStringLiteral("ctrl+a"));
        Desktop().Type(line.price);
        Desktop().Key(QStringLiteral("Return"));
    }
    Step(QStringLiteral("the total follows the typed lines"));
    EXPECT_DOUBLE_EQ(Number(form->Read(Total)), 521.0);

    Step(QStringLiteral("保存新单: the save says 操作成功"));
    form->Click(SaveNew);
    ExpectMessage();
    const QList<QStringList> head =
        Db().Rows(QStringLiteral("SELECT customer_0, note_0 FROM ord_head WHERE no_0='%1'").arg(no));
    // ASSERT stops the test here, so head.first() is never reached on an empty result.
    ASSERT_EQ(head.size(), 1) << "the order head was not saved";
    EXPECT_EQ(head.first().value(0), QStringLiteral("宏达建材"));
    EXPECT_EQ(head.first().value(1), QStringLiteral("端到端测试"));
    QList<QStringList> saved = SavedLines(no);
    ASSERT_EQ(saved.size(), 2) << "the typed lines were not saved";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(saved[i].value(0), lines[i].goods);
        EXPECT_DOUBLE_EQ(Number(saved[i].value(1)), Number(lines[i].quantity));
        EXPECT_DOUBLE_EQ(Number(saved[i].value(2)), Number(lines[i].price));
        // The stored amount must equal quantity × price, e.g. 3 × 7 = 21 for the first line.
        EXPECT_DOUBLE_EQ(Number(saved[i].value(3)), Number(lines[i].quantity) * Number(lines[i].price));
    }

    Step(QStringLiteral("保存新单 a second time is refused: the 单号 exists"));
    form->Click(SaveNew);
    ExpectMessage(); // its text is the check's, which the log does not keep
    // After the refused second save there is still one head and two lines, so nothing was
    // duplicated or appended.
    EXPECT_EQ(Db().Count(QStringLiteral("SELECT COUNT(*) FROM ord_head WHERE no_0='%1'").arg(no)), 1);
    EXPECT_EQ(SavedLines(no).size(), 2);

    Step(QStringLiteral("reopen: a new window of the entry, type the 单号, 打开"));
    // A second window is used, so the values read back come from the database and not from the
    // first window's state.
    std::optional<FormWindow> again = Open(QStringLiteral("订单录入"));
    ASSERT_TRUE(again);
    again->Fill(OrderNo, no);
    again->Click(OpenOrder);
    ExpectNoMessage();
    EXPECT_EQ(again->Read(Customer), QStringLiteral("宏达建材"));
    EXPECT_EQ(again->Read(Note), QStringLiteral("端到端测试"));
    EXPECT_DOUBLE_EQ(Number(again->Read(Total)), 521.0);
    // The rows are waited for rather than read at once. Both saved lines must show a goods name.
    EXPECT_EQ(again->WaitForFilledRows(Lines, GoodsColumn, 2), 2);

    Step(QStringLiteral("change the first line's quantity, delete the second, 保存修改"));
    again->EditCell(Lines, 0, QuantityColumn, QStringLiteral("4"));
    // Return commits the edited quantity and Escape leaves the cell. Without the commit, the save
    // would not see the new quantity.
    Desktop().Key(QStringLiteral("Return"));
    Desktop().Key(QStringLiteral("Escape"));
    // Clicking column 0 of row 1 makes the second line current, so 删除行 removes that line and not
    // the first.
    again->ClickCell(Lines, 1, 0);
    again->Click(DeleteLine);
    again->Click(SaveChanges);
    ExpectMessage(); // 操作成功
    saved = SavedLines(no);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_DOUBLE_EQ(Number(saved[0].value(1)), 4.0);
    // 28 = 4 × 7: the new quantity times the unchanged price of the first line.
    EXPECT_DOUBLE_EQ(Number(saved[0].value(3)), 28.0);

    Step(QStringLiteral("a quantity of 0 rolls the whole save back and names the line"));
    again->EditCell(Lines, 0, QuantityColumn, QStringLiteral("0"));
    Desktop().Key(QStringLiteral("Return"));
    Desktop().Key(QStringLiteral("Escape"));
    // The note is changed in the same save. Its old value in the database then shows that the head
    // was rolled back together with the refused line.
    again->Fill(Note, QStringLiteral("不应保存"));
    again->Click(SaveChanges);
    EXPECT_FALSE(ExpectMessage().isEmpty());
    EXPECT_EQ(Db().Value(QStringLiteral("SELECT note_0 FROM ord_head WHERE no_0='%1'").arg(no)), QStringLiteral("端到端测试"));
    // The stored quantity is still 4 from the last good save, not the refused 0.
    EXPECT_DOUBLE_EQ(Number(SavedLines(no).value(0).value(1)), 4.0);
}

// A product chosen from the 商品 list after the quantity and price were
// typed brings its own price, and the amount and the total follow at once.
TEST_F(BusinessSessions, OrderEntry_ChosenProductRecomputesAmountAndTotal)
{
    std::optional<FormWindow> form = Open(QStringLiteral("订单录入"));
    ASSERT_TRUE(form);
    // A distinct prefix keeps this order apart from the one the first test saves.
    const QString no = QStringLiteral("E2E-CHOICE-%1").arg(E2eRun::Get().Kind());

    Step(QStringLiteral("新增行, quantity 10, Tab, price 2.5, Return"));
    form->Click(AddLine);
    // The quantity is typed on a line that has no goods yet.
    form->EditCell(Lines, 0, QuantityColumn, QStringLiteral("10"));
    Desktop().Key(QStringLiteral("Tab"));
    Desktop().Key(QStringLiteral("ctrl+a"));
    Desktop().Type(QStringLiteral("2.5"));
    Desktop().Key(QStringLiteral("Return"));
    // 10 × 2.5 = 25.
    EXPECT_DOUBLE_EQ(Number(form->Read(Total)), 25.0);
    EXPECT_EQ(form->WaitForFilledRows(Lines, AmountColumn, 1), 1);

    Step(QStringLiteral("螺母 M8 chosen from the line's 商品 list (the second entry), Tab, Escape"));
    // Index 1 is the list's second entry, which the step names 螺母 M8.
    form->ChooseInCell(Lines, 0, GoodsColumn, 1);
    Desktop().Key(QStringLiteral("Tab"));
    Desktop().Key(QStringLiteral("Escape"));
    ExpectNoMessage();
    // 68 = 10 × 6.8. The chosen product's price (6.8, checked at save) replaced the typed 2.5, and
    // the total follows without any further key.
    EXPECT_DOUBLE_EQ(Number(form->Read(Total)), 68.0) << "the total did not follow the chosen product";

    Step(QStringLiteral("the head, 保存新单: the line is stored with the product's price and amount"));
    form->Fill(OrderNo, no);
    form->Fill(Customer, QStringLiteral("顺风机电"));
    form->Click(SaveNew);
    ExpectMessage(); // 操作成功
    const QList<QStringList> saved = SavedLines(no);
    ASSERT_EQ(saved.size(), 1) << "the line was not saved";
    EXPECT_EQ(saved[0].value(0), QStringLiteral("螺母 M8"));
    EXPECT_DOUBLE_EQ(Number(saved[0].value(1)), 10.0);
    EXPECT_DOUBLE_EQ(Number(saved[0].value(2)), 6.8);
    EXPECT_DOUBLE_EQ(Number(saved[0].value(3)), 68.0);
    EXPECT_DOUBLE_EQ(Number(form->Read(Total)), 68.0);
}

// A product chosen on a new line brings its price; tabbing on past the
// still empty quantity leaves the line without an amount and says nothing.
TEST_F(BusinessSessions, OrderEntry_TabPastAnEmptyQuantityWithoutAMessage)
{
    std::optional<FormWindow> form = Open(QStringLiteral("订单录入"));
    ASSERT_TRUE(form);

    Step(QStringLiteral("新增行, 平垫圈 8mm chosen from the line's 商品 list (the third entry), Tab"));
    form->Click(AddLine);
    // Index 2 is the third entry of the 商品 list.
    form->ChooseInCell(Lines, 0, GoodsColumn, 2);
    Desktop().Key(QStringLiteral("Tab"));
    ExpectNoMessage();

    Step(QStringLiteral("Tab past the empty 数量, Escape"));
    Desktop().Key(QStringLiteral("Tab"));
    Desktop().Key(QStringLiteral("Escape"));
    ExpectNoMessage();
    EXPECT_EQ(form->WaitForFilledRows(Lines, PriceColumn, 1), 1) << "the chosen product brought no price";
    // Zero filled amount cells is expected: a line without a quantity must show no amount, and the
    // total stays 0.
    EXPECT_EQ(form->WaitForFilledRows(Lines, AmountColumn, 0), 0) << "a line without a quantity shows an amount";
    EXPECT_DOUBLE_EQ(Number(form->Read(Total)), 0.0);
}

TEST_F(BusinessSessions, OrderEntry_SaveWithoutOrderNumberIsRefused)
{
    std::optional<FormWindow> form = Open(QStringLiteral("订单录入"));
    ASSERT_TRUE(form);
    // All heads are counted, so the check holds only while nothing else saves an order during the
    // test.
    const int before = Db().Count(QStringLiteral("SELECT COUNT(*) FROM ord_head"));
    Step(QStringLiteral("保存新单 with an empty 单号"));
    // Only the customer is filled; the 单号 stays empty.
    form->Fill(Customer, QStringLiteral("顺风机电"));
    form->Click(SaveNew);
    ExpectMessage();
    EXPECT_EQ(Db().Count(QStringLiteral("SELECT COUNT(*) FROM ord_head")), before);
}

// 订单录入: a new order whose line the database refuses is rolled back, and
// 记录号, emptied before, shows 0 again: no order of that save exists.
TEST_F(BusinessSessions, OrderEntry_RefusedNewOrderShowsZeroAsItsRecordNumber)
{
    std::optional<FormWindow> form = Open(QStringLiteral("订单录入"));
    ASSERT_TRUE(form);
    const QString no = QStringLiteral("E2E-ZERO-%1").arg(E2eRun::Get().Kind());
    form->Fill(OrderNo, no);
    form->Fill(Customer, QStringLiteral("宏达建材"));
    // 记录号 is emptied first, so a 0 read at the end can only come from the refused save, not from a
    // value left over.
    form->Fill(RecordNo, QString());

    Step(QStringLiteral("新增行 with a quantity of 0, then 保存新单"));
    form->Click(AddLine);
    form->EditCell(Lines, 0, GoodsColumn, QStringLiteral("螺母 M8"));
    Desktop().Key(QStringLiteral("Tab"));
    // The quantity typed is 0 and no price is typed, so the database refuses the line.
    Desktop().Type(QStringLiteral("0"));
    Desktop().Key(QStringLiteral("Return"));
    Desktop().Key(QStringLiteral("Escape"));
    form->Click(SaveNew);
    EXPECT_FALSE(ExpectMessage().isEmpty()) << "the refused line was not named";
    EXPECT_EQ(Db().Count(QStringLiteral("SELECT COUNT(*) FROM ord_head WHERE no_0='%1'").arg(no)), 0);
    // 0 says that no order of this save exists.
    EXPECT_EQ(form->Read(RecordNo), QStringLiteral("0"));
}

// 订单录入: an order opened with 打开, given a new 单号 and saved with
// 保存新单, becomes a new order with a copy of its line, and the order it
// came from keeps its own. With the opened order's own 单号, 保存新单 is
// refused and 记录号, which showed the opened order's number, shows 0.
TEST_F(BusinessSessions, OrderEntry_SaveNewOnAReopenedOrderCopiesItsLines)
{
    const QString kind = QString::number(E2eRun::Get().Kind());
    const QString first = QStringLiteral("E2E-COPY-A-") + kind, second = QStringLiteral("E2E-COPY-B-") + kind;
    std::optional<FormWindow> form = Open(QStringLiteral("订单录入"));
    ASSERT_TRUE(form);
    Step(QStringLiteral("an order with one line, 保存新单"));
    form->Fill(OrderNo, first);
    form->Fill(Customer, QStringLiteral("宏达建材"));
    form->Click(AddLine);
    form->EditCell(Lines, 0, GoodsColumn, QStringLiteral("螺母 M8"));
    Desktop().Key(QStringLiteral("Tab"));
    Desktop().Type(QStringLiteral("3"));
    Desktop().Key(QStringLiteral("Tab"));
    Desktop().Key(QStringLiteral("ctrl+a"));
    Desktop().Type(QStringLiteral("7"));
    Desktop().Key(QStringLiteral("Return"));
    form->Click(SaveNew);
    ExpectMessage(); // 操作成功
    // The head's uid_0 is what 记录号 shows once the order is opened.
    const QString firstKey = Db().Value(QStringLiteral("SELECT uid_0 FROM ord_head WHERE no_0='%1'").arg(first));
    ASSERT_FALSE(firstKey.isEmpty()) << "the first order was not saved";
    const QList<QStringList> firstLines = SavedLines(first);
    ASSERT_EQ(firstLines.size(), 1);

    Step(QStringLiteral("a new window of the entry, its 单号, 打开"));
    std::optional<FormWindow> again = Open(QStringLiteral("订单录入"));
    ASSERT_TRUE(again);
    again->Fill(OrderNo, first);
    again->Click(OpenOrder);
    ExpectNoMessage();
    EXPECT_EQ(again->WaitForFilledRows(Lines, GoodsColumn, 1), 1);
    // After 打开, 记录号 holds the opened order's key.
    EXPECT_EQ(again->Read(RecordNo), firstKey);

    Step(QStringLiteral("保存新单 with the opened order's 单号: refused, 记录号 shows 0"));
    again->Click(SaveNew);
    EXPECT_FALSE(ExpectMessage().isEmpty());
    // The refused save resets 记录号 to 0 even though it showed the opened order's key before.
    EXPECT_EQ(again->Read(RecordNo), QStringLiteral("0"));
    EXPECT_EQ(Db().Count(QStringLiteral("SELECT COUNT(*) FROM ord_head WHERE no_0='%1'").arg(first)), 1);

    Step(QStringLiteral("a new 单号, 保存新单: a new order with a copy of the line"));
    again->Fill(OrderNo, second);
    again->Click(SaveNew);
    ExpectMessage(); // 操作成功
    const QString secondKey = Db().Value(QStringLiteral("SELECT uid_0 FROM ord_head WHERE no_0='%1'").arg(second));
    ASSERT_FALSE(secondKey.isEmpty()) << "the new order was not saved";
    EXPECT_NE(secondKey, firstKey);
    EXPECT_EQ(again->Read(RecordNo), secondKey);
    // Whole rows are compared (name, quantity, price, amount), so the copy must match the original
    // field by field.
    EXPECT_EQ(SavedLines(second), firstLines) << "the new order has not the opened order's line";
    EXPECT_EQ(SavedLines(first), firstLines) << "the opened order lost its line";

    Step(QStringLiteral("打开 the new order: the screen shows what the database holds"));
    again->Fill(OrderNo, second);
    again->Click(OpenOrder);
    ExpectNoMessage();
    EXPECT_EQ(again->Read(RecordNo), secondKey);
    EXPECT_EQ(again->WaitForFilledRows(Lines, GoodsColumn, 1), 1);
    // With one line, the total on screen equals that line's stored amount.
    EXPECT_DOUBLE_EQ(Number(again->Read(Total)), Number(SavedLines(second).value(0).value(3)));
}

// 客户资料: a customer typed in is saved and listed; chosen in the list it is
// deleted after a yes; the remark box starts empty.
TEST_F(BusinessSessions, Customers_SaveAndDelete)
{
    // Control ids of the 客户资料 form, local to this test.
    constexpr int Name = 2, Phone = 4, Kind = 6, Save = 7, Delete = 8, Remark = 9, List = 12;
    std::optional<FormWindow> form = Open(QStringLiteral("客户资料"));
    ASSERT_TRUE(form);
    const QString name = QStringLiteral("端到端客户%1").arg(E2eRun::Get().Kind());
    Step(QStringLiteral("type a customer's name"));
    form->Fill(Name, name);
    Step(QStringLiteral("the remark box starts empty"));
    // The remark is read before anything is typed into it.
    EXPECT_EQ(form->Read(Remark), QString()) << "the remark box holds a text";

    Step(QStringLiteral("type the rest of the customer, 保 存"));
    form->Fill(Phone, QStringLiteral("021-7654321"));
    form->Choose(Kind, QStringLiteral("批发"));
    form->Fill(Remark, QStringLiteral("端到端备注"));
    form->Click(Save);
    // Any message after the save is closed without its text being checked.
    Program().DismissMessages();
    EXPECT_EQ(Db().RowsHolding(name), 1) << "the customer was not saved";
    EXPECT_EQ(Db().RowsHolding(QStringLiteral("021-7654321")), 1);

    Step(QStringLiteral("choose the customer in the list, 删 除, answer yes"));
    QStringList listed;
    // The list row is found from d_customer in uid order. This relies on the form's list showing
    // customers in that same order.
    for (const QStringList& row : Db().Rows(QStringLiteral("SELECT name_0 FROM d_customer ORDER BY uid_0")))
        listed << row.value(0);
    const int row = int(listed.indexOf(name));
    ASSERT_GE(row, 0) << "the customer is not in d_customer";
    // The row must be visible before it can be clicked. For example, if the customer is sixth by
    // uid, the row is 5 and the list must show at least 6 rows.
    ASSERT_LT(row, form->VisibleRows(List));
    form->ClickCell(List, row, 0);
    form->Click(Delete);
    // The delete asks first; the step answers yes, and only then is the row gone.
    ExpectMessage(true);
    EXPECT_EQ(Db().RowsHolding(name), 0) << "the customer was not deleted";
}

// 客户资料(只读): the same form with its buttons disabled and the remark hidden.
TEST_F(BusinessSessions, CustomersReadOnly_ButtonsDisabledRemarkHidden)
{
    // Same control ids as 客户资料, because this entry shows that form.
    constexpr int Name = 2, Save = 7, Remark = 9;
    constexpr int CustomersEntry = 21;
    // m_strEntry is set to this entry's name before the entry is opened by its number.
    m_strEntry = QStringLiteral("客户资料(只读)");
    Step(QStringLiteral("open from the navigation tree"));
    // The entry shows the form of 客户资料 (its head redirects to it).
    std::optional<FormWindow> form = Program().OpenEntry(m_strEntry, CustomersEntry);
    ASSERT_TRUE(form) << qPrintable(Program().Problem());
    Step(QStringLiteral("the remark is hidden"));
    // A hidden remark leaves its screen area with at most 2 colours, meaning no text or box is
    // drawn there.
    EXPECT_LE(SessionCheck::ColoursIn(Desktop().Grab().copy(form->ControlScreenRect(Remark))), 2);
    Step(QStringLiteral("保 存 does nothing"));
    const QString name = QStringLiteral("只读客户");
    form->Fill(Name, name);
    form->Click(Save);
    ExpectNoMessage();
    // A working save would raise a message and store a row; neither happens here.
    EXPECT_EQ(Db().RowsHolding(name), 0);
}

// 事件示例: 复制 and F2 put the two boxes on the clipboard and move the focus
// to the phone; 聚焦名称 moves it to the name; 关 闭 closes the form.
TEST_F(BusinessSessions, Events_CopyHotKeyFocusAndClose)
{
    constexpr int Name = 2, Phone = 4, Copy = 5, FocusName = 6, Close = 8;
    std::optional<FormWindow> form = Open(QStringLiteral("事件示例"));
    ASSERT_TRUE(form);
    // Both fields are expected in one line: name and phone separated by a tab and ended with a
    // newline.
    const QString copied = QStringLiteral("客户: 华北贸易\t电话: 010-5555\n");

    Step(QStringLiteral("复制"));
    // The clipboard is cleared first, so the check sees only what 复制 put there.
    Desktop().SetClipboard(QString());
    form->Click(Copy);
    // Line ends are normalised, so a copy ending in \r\n still matches the expected text.
    EXPECT_EQ(Desktop().Clipboard().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), copied);

    Step(QStringLiteral("F2 copies and moves the focus to the phone"));
    Desktop().SetClipboard(QString());
    // Clicking the name first puts the focus in the form, so F2 reaches it.
    Desktop().Click(form->ControlPoint(Name));
    Desktop().Key(QStringLiteral("F2"));
    EXPECT_EQ(Desktop().Clipboard().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), copied);
    Desktop().Key(QStringLiteral("End"));
    // Typing 9 after End appends to whichever box has the focus. The phone reading 010-55559 while
    // the name is unchanged shows the focus moved.
    Desktop().Type(QStringLiteral("9"));
    EXPECT_EQ(form->Read(Phone), QStringLiteral("010-55559"));
    EXPECT_EQ(form->Read(Name), QStringLiteral("华北贸易"));

    Step(QStringLiteral("聚焦名称 moves the focus to the name"));
    form->Click(FocusName);
    Desktop().Key(QStringLiteral("End"));
    Desktop().Type(QStringLiteral("甲"));
    // The appended 甲 lands in the name, so 聚焦名称 moved the focus there.
    EXPECT_EQ(form->Read(Name), QStringLiteral("华北贸易甲"));

    Step(QStringLiteral("关 闭"));
    form->Click(Close);
    // The form has 3000 ms to disappear after 关 闭.
    EXPECT_TRUE(XDesktop::WaitUntil([&] { return !form->IsShown(); }, 3000)) << "the form stays open";
}

} // namespace
