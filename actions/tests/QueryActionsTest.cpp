// Grids and trees filled from queries and texts, paging, and query values
// into grid titles, global slots, new grid rows and the print-value list,
// on real form windows.
#include "sql/SqlTexts.h"
#include "ActionFormTest.h"
#include "ActionTexts.h"
#include "ControlText.h"
#include "QueryTexts.h"
#include "grid/GridModel.h"
#include "grid/ListCtrlEx.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

// A paged list of items: filter box 1, page text 9, grid 7 (name, code),
// query button 10, page buttons 11 to 14, and the same query with another
// page size on button 15.
QString PagedForm(int pageSize = 10, const QString& buttons = "11;12;13;14", int otherSize = 25)
{
    // The page size fills %1 and the button list fills %2. The % signs around {{self}} in the LIKE
    // pattern have no digit after them, so QString::arg leaves them in place. With text in box 1
    // the filter becomes " AND name_0 LIKE '%<text>%'", a substring match.
    const QString query = R"(<select_info_table><para_info_where table_id='7'
        select='SELECT uid_0,name_0,code_0 FROM items' where='1=1{{p1}}' order='uid_0'
        counts_in_page='%1' contain_head='1' result_info_id='9' page_buttons='%2'>
        <w value='1' where=" AND name_0 LIKE '%{{self}}%'"/></para_info_where></select_info_table>)";
    // %1 takes the query of button 10 and %2 takes the same query with the other page size for
    // button 15. Both share result text 9 and grid 7.
    QString form = R"(<textbox id='1' pos='0,0,100,20' value=''/>
        <static id='9' pos='0,30,400,50' value=''/>
        <table id='7' pos='0,60,400,300'><PARA><col_info><col id='1' title='名称' width='80'/>
        <col id='2' title='编码' width='60'/></col_info></PARA></table>
        <button id='10' pos='410,0,480,20' value='查询'><ACTION><CLICK>%1</CLICK></ACTION></button>
        <button id='15' pos='410,30,480,50' value='查询'><ACTION><CLICK>%2</CLICK></ACTION></button>)";
    // The two-argument arg fills %1 and %2 in one pass, so the % signs of the LIKE pattern inside
    // the inserted queries are not scanned again as markers.
    form = form.arg(query.arg(pageSize).arg(buttons), query.arg(otherSize).arg(buttons));
    // Pages 1 to 4 go to buttons 11 to 14: first, previous, next and last, in the order Buttons()
    // reads them. Each is stacked 30 pixels lower, so page 1 spans y 90..110 and page 4 spans
    // 180..200.
    for (int page = 1; page <= 4; ++page) {
        // button_id='10' names the query button whose query the page click runs again. That is why
        // paging after button 15 still uses button 10's size.
        form += QStringLiteral("<button id='%1' pos='410,%2,480,%3' value='页'><ACTION><CLICK>"
                               "<click_page><para_info page='%4' button_id='10'/></click_page>"
                               "</CLICK></ACTION></button>")
                    .arg(10 + page)
                    .arg(60 + page * 30)
                    .arg(80 + page * 30)
                    .arg(page);
    }
    return form;
}

// Fixture for the query actions. It opens forms from description text, fires buttons by id, and
// reads grids, trees, global slots and m_messages through the helpers below.
class QueryActionsTest : public ActionFormTest
{
protected:
    // Items 1..count named "item<n>", code "C<n>".
    void MakeItems(int count)
    {
        // The insert leaves uid_0 out, so the key column fills it. The cases rely on item n
        // getting key n in insert order.
        Exec("CREATE TABLE items (uid_0 " + KeyColumn() + ", name_0 VARCHAR(60), code_0 VARCHAR(20))");
        // With count 0 only the empty table exists. Otherwise the recursive CTE counts i from 1 to
        // count, one row per value.
        if (count > 0)
            Exec(QStringLiteral("INSERT INTO items(name_0,code_0) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                "SELECT i+1 FROM n WHERE i<%1) SELECT 'item' || i, 'C' || i FROM n")
                     .arg(count));
    }

    // qobject_cast yields null when control id is not a CListCtrlEx.
    CListCtrlEx* Grid(int id = 7) { return qobject_cast<CListCtrlEx*>(Control(id)); }
    QString Text(int id) { return GetControlText(Control(id)); }
    // The database wrapper's last error text. Refusal tests compare it with the shown message.
    QString Error() { return m_form->m_actions.m_db.m_strError; }
    void SetText(int id, const QString& text) { SetControlText(Control(id), text); }

    // Enabled states of the page buttons first, previous, next, last.
    QString Buttons()
    {
        // Four characters, one per page button: "0011" means first and previous are disabled while
        // next and last are enabled, as on page 1 of 3.
        QString states;
        for (int id = 11; id <= 14; ++id)
            states += Control(id)->isEnabled() ? u'1' : u'0';
        return states;
    }

    // Cells of one row across all current columns, so a grid whose columns were rebuilt is read at
    // its new width.
    QStringList Row(int row, int id = 7)
    {
        QStringList cells;
        for (int column = 0; column < Grid(id)->GetColumnCount(); ++column)
            cells << Grid(id)->GetItemText(row, column);
        return cells;
    }

    QString Key(int row, int id = 7)
    {
        const ItemData* record = Grid(id)->GetRowKey(row);
        return record ? record->strKey : "<none>";
    }

    // Fills the page-info text in the order page, pages, page size, total. For example 3, 3, 10,
    // 25 for the last page of 25 rows.
    static QString PageText(int page, int pages, int size, int total)
    {
        return QueryTexts::PageInfo.arg(page).arg(pages).arg(size).arg(total);
    }

    // Runs the paged query of button 10, clicks the page buttons given and
    // checks the page text (10 rows a page); whether the grid shows `shown`
    // rows.
    bool QueryAndPage(const QList<int>& clicks, int page, int pages, int total, int shown)
    {
        // The query always runs first, which resets paging to page 1; the page clicks follow from
        // there.
        Fire(10);
        for (int button : clicks)
            Fire(button);
        // join puts every collected message into the failure output, so an unexpected message is
        // visible.
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
        EXPECT_EQ(Text(9), PageText(page, pages, 10, total));
        EXPECT_EQ(Grid()->GetItemCount(), shown);
        // The result lets the caller ASSERT and stop before reading rows the grid does not have.
        return Grid()->GetItemCount() == shown;
    }
};

// Each case builds a fresh table of `rows` items and follows the page buttons. Example: 25 rows
// with next, next goes from page 1 to 2 to 3, where keys 21..25 leave 5 rows and only first and
// previous stay enabled.
TEST_P(QueryActionsTest, PagingMovesThroughTheRows)
{
    // Expected values per case: the page text parts, the row count shown, the first row's key and
    // the button states.
    struct Case {
        int rows;
        QList<int> clicks; // page buttons clicked after the query (10 is the query again)
        int page, pages, total;
        int shown;
        QString firstKey;
        QString buttons;
    } cases[] = {
        {0, {}, 1, 0, 0, 0, "", "0000"},
        {1, {}, 1, 1, 1, 1, "1", "0000"},
        {25, {}, 1, 3, 25, 10, "1", "0011"},
        {25, {13, 13}, 3, 3, 25, 5, "21", "1100"},
        {25, {14, 12}, 2, 3, 25, 10, "11", "1111"},
        {25, {14, 11}, 1, 3, 25, 10, "1", "0011"},
        // Past the end: the page read and shown is the last one.
        {25, {14, 13, 13}, 3, 3, 25, 5, "21", "1100"},
        // Any other run of the query starts at page 1 again.
        {25, {13, 13, 10}, 1, 3, 25, 10, "1", "0011"},
        {10001, {14}, 1001, 1001, 10001, 1, "10001", "1100"},
        {10001, {14, 12}, 1000, 1001, 10001, 10, "9991", "1111"},
    };
    // 10001 rows with "last" gives page 1001 holding key 10001 alone. Previous from there gives
    // page 1000, starting at key 9991.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 rows, clicks %2").arg(c.rows).arg(c.clicks.size()).toStdString());
        // Dropping the table gives every case exactly its own row count.
        Exec("DROP TABLE IF EXISTS items");
        MakeItems(c.rows);
        Open(PagedForm());
        // A row present before the query shows that the fill replaces the grid's rows: the count
        // checked excludes it.
        Grid()->InsertRow(0, "旧行");
        // ASSERT stops the case here so no row is read that is not there.
        ASSERT_TRUE(QueryAndPage(c.clicks, c.page, c.pages, c.total, c.shown));
        // With zero rows there is no row 0 to read, though the page text still says page 1 of 0.
        if (c.shown > 0) {
            EXPECT_EQ(Key(0), c.firstKey);
            // contain_head takes uid_0 as the row key, so the two visible cells are name and code
            // only.
            EXPECT_EQ(Row(0), QStringList({"item" + c.firstKey, "C" + c.firstKey}));
        }
        EXPECT_EQ(Buttons(), c.buttons);
    }
}

// A quick double click on a page button, as the window system gives it, is
// two clicks: the pages move on twice, whichever way.
TEST_P(QueryActionsTest, ADoubleClickOnAPageButtonMovesTwoPages)
{
    // 45 rows at 10 a page make 5 pages.
    MakeItems(45);
    Open(PagedForm());
    // The control-local point (8,8) is mapped into form coordinates and sent to the form's window.
    // processEvents then delivers the events before the next check.
    const auto doubleClick = [this](int id) {
        QTest::mouseDClick(m_form->windowHandle(), Qt::LeftButton, {}, Control(id)->mapTo(m_form, QPoint(8, 8)));
        QCoreApplication::processEvents();
    };
    Fire(10);
    // From page 1 a double click on next lands on page 3, whose first key is 21.
    doubleClick(13);
    EXPECT_EQ(Text(9), PageText(3, 5, 10, 45));
    EXPECT_EQ(Key(0), "21");
    Fire(14);
    // From the last page, 5, a double click on previous lands on page 3 as well.
    doubleClick(12);
    EXPECT_EQ(Text(9), PageText(3, 5, 10, 45));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

// 60 rows give 6 pages at size 10 and 3 pages at size 25.
TEST_P(QueryActionsTest, PageSizeChangesStartAtPageOne)
{
    MakeItems(60);
    // Button 15 runs the same query with 25 rows a page.
    Open(PagedForm(10, "11;12;13;14", 25));
    Fire(10);
    Fire(13);
    Fire(13);
    EXPECT_EQ(Text(9), PageText(3, 6, 10, 60));
    // The other size resets to page 1 even though button 10's run was on page 3.
    Fire(15);
    EXPECT_EQ(Text(9), PageText(1, 3, 25, 60));
    EXPECT_EQ(Grid()->GetItemCount(), 25);
    // The page buttons rerun the query of button 10, with its own size.
    // One paging state serves the form: "last" is the last page of the
    // query that ran before, fetched with button 10's size.
    Fire(14);
    // The last page of the 25-row run is 3. Read with button 10's size 10, page 3 holds keys
    // 21..30 of 6 pages.
    EXPECT_EQ(Text(9), PageText(3, 6, 10, 60));
    EXPECT_EQ(Key(0), "21");
}

// While the form opens, {{TOP30}}/{{TOP100}} in a paged select caps the rows
// the pages are cut from (the first ones in the page order); the filter
// behind it still applies, and no page reaches past the cap.
TEST_P(QueryActionsTest, RowLimitOfTheOpeningCapsThePagedRows)
{
    // Each case opens with a row-limit token before uid_0, a filter text, and page clicks.
    struct Case {
        QString limit;
        QString filter;
        QList<int> clicks;
        int page, pages, total, shown;
        QString firstKey, buttons;
    } cases[] = {
        {"{{TOP30}}", "item", {}, 1, 3, 30, 10, "1", "0011"},
        {"{{TOP30}}", "item", {14}, 3, 3, 30, 10, "21", "1100"},
        {"{{TOP30}}", "item4", {}, 1, 1, 7, 7, "4", "0000"},
        {"{{TOP100}}", "", {14}, 5, 5, 45, 5, "41", "1100"},
    };
    // The cases only read the table, so it is made once. Open builds a new form for each case.
    MakeItems(45);
    for (const Case& c : cases) {
        SCOPED_TRACE((c.limit + " " + c.filter + " " + QString::number(c.clicks.size())).toStdString());
        // replace puts the token directly after SELECT, for example "SELECT {{TOP30}} uid_0,...".
        Open(PagedForm().replace("SELECT uid_0", "SELECT " + c.limit + " uid_0"));
        SetText(1, c.filter);
        // The flag marks the query as run during opening, which is when the token caps rows.
        m_form->m_bTopRows = true;
        // "item4" matches item4 and item40..item45: 7 rows, one page, under the cap of 30. "item"
        // matches all 45, cut to 30 and so 3 pages.
        ASSERT_TRUE(QueryAndPage(c.clicks, c.page, c.pages, c.total, c.shown));
        EXPECT_EQ(Key(0), c.firstKey);
        EXPECT_EQ(Buttons(), c.buttons);
    }
    // Outside the opening the token goes away, and every row takes part.
    m_form->m_bTopRows = false;
    SetText(1, "item");
    // Without the flag the same "item" filter pages over all 45 rows: 5 pages.
    EXPECT_TRUE(QueryAndPage({}, 1, 5, 45, 10));
}

// The filter fragment is added only while text box 1 holds text.
TEST_P(QueryActionsTest, FilterFragmentOnlyWhileTheBoxHoldsText)
{
    MakeItems(25);
    Open(PagedForm());
    // The LIKE substring match keeps item2 and item20 to item25.
    SetText(1, "item2");
    Fire(10);
    // item2 and item20..item25
    EXPECT_EQ(Text(9), PageText(1, 1, 10, 7));
    // Keys of the listed rows, in page order, joined by commas.
    EXPECT_EQ(m_form->m_actions.m_strListedUids, "2,20,21,22,23,24,25");
    EXPECT_EQ(Buttons(), "0000");
    // An empty box drops the filter, and all 25 rows are paged again.
    SetText(1, "");
    Fire(10);
    EXPECT_EQ(Text(9), PageText(1, 3, 10, 25));
}

// Page button lists that name an id with no control, have fewer than four entries, or are empty.
TEST_P(QueryActionsTest, PageButtonsThatAreMissingOrNameNothing)
{
    MakeItems(25);
    // A number naming no control leaves that button alone.
    Open(PagedForm(10, "11;12;99;14"));
    // Control 13 exists but is not named in the list, so it keeps the enabled state it opened with
    // and reads as 1.
    Fire(10);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(Buttons(), "0011");
    EXPECT_EQ(Grid()->GetItemCount(), 10);

    // Fewer than four: the page text is written, the action fails plainly.
    for (const QString buttons : {"11;12;13", ""}) {
        Open(PagedForm(10, buttons));
        Fire(10);
        EXPECT_EQ(Text(9), PageText(1, 3, 10, 25));
        EXPECT_EQ(m_messages.value(m_messages.size() - 1), QueryTexts::PageButtonsMissing + buttons);
        EXPECT_EQ(Grid()->GetItemCount(), 0);
    }
}

// The grid has three columns: row number, name and code.
TEST_P(QueryActionsTest, PlainQueriesWithKeysRowNumbersAndRebuiltColumns)
{
    MakeItems(12);
    const QString grid = R"(<table id='7' pos='0,60,400,300'><PARA><col_info><col id='1' title='序号' width='40'/>
        <col id='2' title='名称' width='80'/><col id='3' title='编码' width='60'/></col_info></PARA></table>)";
    Open(grid + R"(<button id='10' pos='410,0,480,20'><ACTION><CLICK><select_info_table>
        <para_info table_id='7' select='SELECT uid_0,name_0,code_0 FROM items WHERE uid_0 IN (7,9,12) ORDER BY uid_0'
        contain_head='1' is_rowid='1'/></select_info_table></CLICK></ACTION></button>
        <button id='11' pos='410,30,480,50'><ACTION><CLICK><select_info_table>
        <para_info table_id='7' select='SELECT uid_0 AS 键,name_0 AS 名字,code_0 AS 代码 FROM items WHERE uid_0 &lt; 3 ORDER BY uid_0'
        contain_head='1' reset_head='1'/></select_info_table></CLICK></ACTION></button>
        <button id='12' pos='410,60,480,80'><ACTION><CLICK><select_info_table>
        <para_info table_id='7' select='SELECT name_0 FROM no_such_table'/></select_info_table></CLICK></ACTION></button>
        <button id='13' pos='410,90,480,110'><ACTION><CLICK><select_info_table>
        <para_info table_id='7' select="SELECT uid_0,name_0,code_0,'多' FROM items WHERE uid_0 IN (7,9) ORDER BY uid_0"/>
        </select_info_table></CLICK></ACTION></button>)");
    // Without contain_head a result one column wider than the grid has no
    // key column: the values fill the cells in order.
    Fire(13);
    // Fired first, before any contain_head query, so the grid's three original columns are in
    // place.
    ASSERT_EQ(Grid()->GetItemCount(), 2);
    // The fourth selected value '多' has no column and is not shown.
    EXPECT_EQ(Row(1), QStringList({"9", "item9", "C9"}));
    EXPECT_EQ(Key(1), "");
    EXPECT_EQ(m_form->m_actions.m_strListedUids, "");

    // contain_head with is_rowid: uid_0 becomes the row key and the first column shows the row
    // number. So row 1 (key 9) reads "2".
    Fire(10);
    ASSERT_EQ(Grid()->GetItemCount(), 3);
    EXPECT_EQ(Row(1), QStringList({"2", "item9", "C9"}));
    EXPECT_EQ(Key(2), "12");
    // Rows filled from a query are marked unchanged, not new.
    EXPECT_EQ(Grid()->GetRowKey(2)->nState, kRowUnchanged);
    EXPECT_EQ(m_form->m_actions.m_strListedUids, "7,9,12");

    // reset_head rebuilds the columns from the result's column names. The key column 键 is not
    // among them, leaving two.
    Fire(11);
    ASSERT_EQ(Grid()->GetColumnCount(), 2);
    EXPECT_EQ(Grid()->GetColumnTitle(0), "名字");
    EXPECT_EQ(Grid()->GetColumnTitle(1), "代码");
    // The rebuilt column does not keep the 40 the old first column had.
    EXPECT_EQ(Grid()->GetColumnWidth(0), 50);
    EXPECT_EQ(Row(1), QStringList({"item2", "C2"}));
    EXPECT_EQ(m_form->m_actions.m_strListedUids, "1,2");

    // A failing query leaves the grid empty without a message.
    Fire(12);
    EXPECT_EQ(Grid()->GetItemCount(), 0);
    EXPECT_TRUE(m_messages.isEmpty());
}

// A refill must leave the same row at the top of the view.
TEST_P(QueryActionsTest, RefillKeepsTheTopRow)
{
    MakeItems(200);
    Open(R"(<table id='7' pos='0,0,300,200'><PARA><col_info><col id='1' title='名称' width='80'/></col_info></PARA></table>
        <button id='10' pos='410,0,480,20'><ACTION><CLICK><select_info_table>
        <para_info table_id='7' select='SELECT name_0 FROM items ORDER BY uid_0'/></select_info_table></CLICK></ACTION></button>)");
    Fire(10);
    // The model is flushed and laid out before scrolling, so rowAt reads real row positions.
    Grid()->GetModel()->Flush();
    Grid()->doItemsLayout();
    Grid()->scrollTo(Grid()->model()->index(40, 0), QAbstractItemView::PositionAtTop);
    // ASSERT confirms the scroll worked before the refill is tested.
    ASSERT_EQ(Grid()->rowAt(0), 40);
    Fire(10);
    EXPECT_EQ(Grid()->rowAt(0), 40);
}

// select='5' takes text box 5 as the source, where=',' separates values, and counts_in_page='3' is
// the number of values per row.
TEST_P(QueryActionsTest, TextCutIntoRows)
{
    Open(R"(<textbox id='5' pos='0,0,300,20' value=''/>
        <table id='7' pos='0,60,400,300'><PARA><col_info><col id='1' title='甲' width='40'/>
        <col id='2' title='乙' width='40'/><col id='3' title='丙' width='40'/></col_info></PARA></table>
        <button id='10' pos='410,0,480,20'><ACTION><CLICK><select_info_table>
        <para_info_where table_id='7' select='5' where=',' counts_in_page='3'/></select_info_table></CLICK></ACTION></button>
        <button id='11' pos='410,30,480,50'><ACTION><CLICK><select_info_table>
        <para_info_where table_id='7' select='5' where=',' order='|' counts_in_page='3' contain_head='1'
         reset_head='[头]' result_info_id='&lt;br&gt;|&lt;p&gt;' page_buttons='#;{{;}}'/></select_info_table></CLICK></ACTION></button>
        <button id='12' pos='410,60,480,80'><ACTION><CLICK><select_info_table>
        <para_info_where table_id='7' select='5' where=',' counts_in_page='0'/></select_info_table></CLICK></ACTION></button>)");
    // Each case gives the box text, the button fired, the rows expected and the listed keys.
    struct Case {
        int button;
        QString text;
        QList<QStringList> rows;
        QString keys;
    } cases[] = {
        {10, "a,b,c,d,e,f", {{"a", "b", "c"}, {"d", "e", "f"}}, ""},
        // One value more than whole rows: the empty first one goes.
        {10, ",a,b,c", {{"a", "b", "c"}}, ""},
        {10, "a,b,c,d,e", {{"a", "b", "c"}, {"d", "e", ""}}, ""},
        // Without reset_head nothing is removed from the data.
        {10, "10,20,300,405,0,06", {{"10", "20", "300"}, {"405", "0", "06"}}, ""},
        // Key first; removed texts, texts that become separators.
        {11, "[头]7|x<br>y,#9<p>u;v", {{"x", "y", ""}, {"uv", "", ""}}, "7,9"},
    };
    // The grid is not cleared between cases. Each fill replaces its rows, which the exact row
    // count checks.
    for (const Case& c : cases) {
        SetText(5, c.text);
        Fire(c.button);
        ASSERT_EQ(Grid()->GetItemCount(), c.rows.size()) << c.text.toStdString();
        for (int row = 0; row < c.rows.size(); ++row)
            EXPECT_EQ(Row(row), c.rows[row]) << c.text.toStdString();
        EXPECT_EQ(m_form->m_actions.m_strListedUids, c.keys);
    }
    // No values a row would never end: a plain failure.
    Fire(12);
    EXPECT_EQ(m_messages.value(0), QueryTexts::ValuesPerRowTooSmall + "0");
    // The grid keeps the 2 rows of the last case above.
    EXPECT_EQ(Grid()->GetItemCount(), 2) << "the grid is left as it was";
}

// Each button names a control of the wrong kind, or none, and expects one message.
TEST_P(QueryActionsTest, GridAndTreeReferencesOfAnotherKindFail)
{
    Open(R"(<textbox id='1' pos='0,0,100,20' value=''/><tree id='2' pos='0,30,200,200'/>
        <table id='7' pos='210,30,400,300'><PARA><col_info><col id='1' title='名称' width='80'/></col_info></PARA></table>
        <button id='20' pos='410,0,480,20'><ACTION><CLICK><select_info_table>
        <para_info table_id='1' select='SELECT 1'/></select_info_table></CLICK></ACTION></button>
        <button id='21' pos='410,0,480,20'><ACTION><CLICK><select_info_table>
        <para_info table_id='0' select='SELECT 1'/></select_info_table></CLICK></ACTION></button>
        <button id='22' pos='410,0,480,20'><ACTION><CLICK><select_info_tree>
        <para_info_where tree_id='7' select='SELECT 0,1,2'/></select_info_tree></CLICK></ACTION></button>
        <button id='23' pos='410,0,480,20'><ACTION><CLICK><query_to_head table_id='2' target_ids='1' values='SELECT 1'/></CLICK></ACTION></button>
        <button id='24' pos='410,0,480,20'><ACTION><CLICK><query_to_main table_id='1' target_ids='1' values='SELECT 1'/></CLICK></ACTION></button>
        <button id='25' pos='410,0,480,20'><ACTION><CLICK><query_to_table><para_info select='SELECT 1' to_table_id='2'>
        <para_out><o value='1'/></para_out></para_info></query_to_table></CLICK></ACTION></button>
        <button id='26' pos='410,0,480,20'><ACTION><CLICK><query_to_print table_id='8:1:1' values='SELECT 1'/></CLICK></ACTION></button>
        <button id='27' pos='410,0,480,20'><ACTION><CLICK><query_to_head table_id='' target_ids='1' values='SELECT 1'/></CLICK></ACTION></button>)");
    // The message is WrongControl followed by the reference as written: textbox 1, absent 0, table
    // 7 given as a tree, tree 2 given as a table, and a panel path with no panel.
    const QString ref = ActionTexts::WrongControl;
    // An empty table_id has no reference to name and gets NoTableId instead.
    const QStringList expected = {ref + "1", ref + "0", ref + "7", ref + "2", ref + "1", ref + "2", ref + "8:1:1",
                                  QueryTexts::NoTableId};
    // Each fire adds its message in order, so the whole list is compared at once.
    for (int id = 20; id <= 27; ++id)
        Fire(id);
    EXPECT_EQ(m_messages, expected);
}

// Tree from (parent, name, uid) rows: A and D are roots with parent 0, and B and C sit under A.
TEST_P(QueryActionsTest, TreeFromQueryWithTicks)
{
    Exec("CREATE TABLE cats (uid_0 INTEGER, parent_0 INTEGER, name_0 VARCHAR(20))");
    Exec("INSERT INTO cats VALUES (1,0,'A'),(2,1,'B'),(3,1,'C'),(4,0,'D')");
    Exec("CREATE TABLE ticks (role_0 INTEGER, ids_0 VARCHAR(40))");
    // Role 5 ticks ids 2 and 3.
    Exec("INSERT INTO ticks VALUES (5,'2,3')");
    Open(R"(<textbox id='1' pos='0,0,100,20' value='5'/><tree id='2' pos='0,30,200,200'/>
        <button id='10' pos='410,0,480,20'><ACTION><CLICK><select_info_tree>
        <para_info_where tree_id='2' select='SELECT parent_0,name_0,uid_0 FROM cats ORDER BY uid_0'
         check_sql='SELECT ids_0 FROM ticks WHERE 1=1{{p1}}'><w value='1' where=' AND role_0={{self}}'/>
        </para_info_where></select_info_tree></CLICK></ACTION></button>
        <button id='11' pos='410,30,480,50'><ACTION><CLICK><select_info_tree>
        <para_info_where tree_id='2' select='SELECT parent_0,name_0,uid_0 FROM cats ORDER BY uid_0'/>
        </select_info_tree></CLICK></ACTION></button>)");
    auto* tree = qobject_cast<QTreeWidget*>(Control(2));
    // An item present before the fill must be gone afterward: only A and D remain at the top.
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"旧"}));
    // Box 1 holds 5, so the tick query reads "2,3" and B and C are ticked.
    Fire(10);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* a = tree->topLevelItem(0);
    EXPECT_EQ(a->text(0), "A");
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_EQ(a->checkState(0), Qt::Checked) << "a ticked item ticks its parents";
    EXPECT_EQ(a->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(a->child(1)->checkState(0), Qt::Checked);
    // D has no ticked child and stays unchecked.
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);

    // A tick query without a row is a plain failure; the tree stays empty.
    SetText(1, "6");
    // Role 6 has no row in ticks. The message carries the filled SQL text.
    Fire(10);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(m_messages.value(0), QueryTexts::NoTickRow + "SELECT ids_0 FROM ticks WHERE 1=1 AND role_0=6");

    // A role that is no number never reaches the SQL.
    SetText(1, "5 OR 1=1");
    // The filter puts {{self}} outside a literal, so a non-number is refused and named in the
    // second message.
    Fire(10);
    EXPECT_TRUE(m_messages.value(1).contains("5 OR 1=1"));

    // The boxes stay once a tick query gave them.
    Fire(11);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // Unchecked, not absent: a box is present, unlike the tree in the next test.
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->checkState(0), Qt::Unchecked);
}

TEST_P(QueryActionsTest, TreeWithoutTicksHasNoBoxes)
{
    Exec("CREATE TABLE cats (uid_0 INTEGER, parent_0 INTEGER, name_0 VARCHAR(20))");
    Exec("INSERT INTO cats VALUES (1,0,'A'),(2,1,'B')");
    Open(R"(<tree id='2' pos='0,30,200,200'/>
        <button id='11' pos='410,30,480,50'><ACTION><CLICK><select_info_tree>
        <para_info_where tree_id='2' select='SELECT parent_0,name_0,uid_0 FROM cats ORDER BY uid_0'/>
        </select_info_tree></CLICK></ACTION></button>)");
    Fire(11);
    auto* tree = qobject_cast<QTreeWidget*>(Control(2));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // With no check_sql the items carry no check state at all.
    EXPECT_FALSE(tree->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
}

// The grid's titles are 名称, x and y, with widths 80, 60 and 70.
TEST_P(QueryActionsTest, QueryToHeadSetsColumnTitles)
{
    Exec("CREATE TABLE heads (a VARCHAR(20), b VARCHAR(20), c VARCHAR(20), d VARCHAR(20))");
    Exec("INSERT INTO heads VALUES ('一月','二月','三月','四月')");
    Open(R"(<table id='7' pos='0,60,400,300'><PARA><col_info><col id='1' title='名称' width='80'/>
        <col id='2' title='x' width='60'/><col id='3' title='y' width='70'/></col_info></PARA></table>
        <button id='10' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_head table_id='7' target_ids='2;3' values='SELECT a,b FROM heads'/></CLICK></ACTION></button>
        <button id='11' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_head table_id='7' target_ids='0;x;1' values='SELECT c,d,a FROM heads'/></CLICK></ACTION></button>
        <button id='12' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_head table_id='7' target_ids='2;3' values='SELECT a,b,c,d FROM heads'/></CLICK></ACTION></button>
        <button id='13' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_head table_id='7' values='SELECT {{para_in}} FROM heads'><para_in_out><x in='c' out='2'/>
        <x in='d' out='3'/></para_in_out></query_to_head></CLICK></ACTION></button>
        <button id='14' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_head table_id='7' target_ids='1' values='SELECT nothing FROM heads'/></CLICK></ACTION></button>)");
    const auto titles = [this] {
        return QStringList{Grid()->GetColumnTitle(0), Grid()->GetColumnTitle(1), Grid()->GetColumnTitle(2)};
    };
    // Targets are 1-based columns paired with values by position: 2 gets 一月 and 3 gets 二月.
    Fire(10);
    EXPECT_EQ(titles(), QStringList({"名称", "一月", "二月"}));
    // Setting a title keeps the column's width of 70.
    EXPECT_EQ(Grid()->GetColumnWidth(2), 70);
    // Values c, d, a pair with 0, x, 1: only 1 is valid, so column 1 gets a's 一月.
    Fire(11); // 0 and a word are skipped
    EXPECT_EQ(titles(), QStringList({"一月", "一月", "二月"}));
    // Two targets against four values fail as a whole, and the titles stay as they were.
    Fire(12);
    EXPECT_EQ(m_messages, QStringList{ActionTexts::CountMismatch});
    EXPECT_EQ(titles(), QStringList({"一月", "一月", "二月"}));
    // para_in_out puts c and d into the select and sends them to columns 2 and 3.
    Fire(13);
    EXPECT_EQ(titles(), QStringList({"一月", "三月", "四月"}));
    // An unknown column fails, and the database error text is shown as it is.
    Fire(14);
    EXPECT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages.value(1), m_form->m_actions.m_db.m_strError);
    EXPECT_FALSE(m_messages.value(1).isEmpty());
}

// Global slots are read back with {{An}}, where target n fills slot A(n-1).
TEST_P(QueryActionsTest, QueryToMainWritesGlobalSlots)
{
    MakeItems(5);
    Open(R"(<table id='7' pos='0,60,400,300'><PARA><col_info><col id='1' title='名称' width='80'/></col_info></PARA></table>
        <button id='10' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_main target_ids='1;3' values='SELECT name_0,code_0 FROM items WHERE uid_0=2'/></CLICK></ACTION></button>
        <button id='11' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_main target_ids='1;11' values='SELECT name_0,code_0 FROM items WHERE uid_0=4'/></CLICK></ACTION></button>
        <button id='12' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_main target_ids='0' values='SELECT name_0 FROM items WHERE uid_0=4'/></CLICK></ACTION></button>
        <button id='13' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_main target_ids='1;2' values='SELECT name_0,code_0 FROM items WHERE uid_0=99'/></CLICK></ACTION></button>
        <button id='14' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_main values='SELECT {{para_in}} FROM items WHERE uid_0=3'><para_in_out><x in='code_0' out='5'/>
        <x in='name_0' out='6'/></para_in_out></query_to_main></CLICK></ACTION></button>
        <button id='15' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_main values='SELECT {{para_in}} FROM items WHERE uid_0=99'><para_in_out><x in='code_0' out='5'/>
        </para_in_out></query_to_main></CLICK></ACTION></button>
        <button id='16' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_main table_id='7' target_ids='2' values='SELECT name_0 FROM items WHERE uid_0={{id?uid}}'/></CLICK></ACTION></button>)");
    const auto globals = [this](const QString& text) { return m_form->ExpandPlaceholders(text); };
    // Targets 1 and 3 fill A0 and A2 and leave A1 empty.
    Fire(10);
    EXPECT_EQ(globals("{{A0}}|{{A1}}|{{A2}}"), "item2||C2");
    // Out of range: the message; earlier slots keep what they got.
    Fire(11);
    EXPECT_EQ(m_messages, QStringList{QueryTexts::GlobalOutOfRange});
    EXPECT_EQ(globals("{{A0}}"), "item4");
    // Target 0 adds a second message.
    Fire(12);
    EXPECT_EQ(m_messages.size(), 2);
    // No row empties the slots and succeeds.
    Fire(13);
    EXPECT_EQ(globals("{{A0}}|{{A1}}|{{A2}}"), "||C2");
    // Slots named only in para_in_out are not written by a query that found
    // its row; a query without a row empties them.
    theApp().m_strGlobal[4] = "旧4";
    theApp().m_strGlobal[5] = "旧5";
    Fire(14);
    EXPECT_EQ(globals("{{A4}}|{{A5}}"), "旧4|旧5");
    // Only out 5 (A4) is named by button 15, so A5 keeps its old text.
    Fire(15);
    EXPECT_EQ(globals("{{A4}}|{{A5}}"), "|旧5");
    EXPECT_EQ(m_messages.size(), 2);

    // The key of the selected row; without one the action stops silently.
    Fire(16);
    EXPECT_EQ(m_messages.size(), 2);
    EXPECT_EQ(globals("{{A1}}"), "");
    const int row = Grid()->InsertRow(0, "x");
    // The row's key "5" fills {{id?uid}}, selecting item5 into A1.
    Grid()->SetRowData(row, nullptr, "5", kRowUnchanged);
    Grid()->SelectRow(row, true);
    Fire(16);
    EXPECT_EQ(globals("{{A1}}"), "item5");
    // A key that cannot go in: the query is not run, the slot is emptied
    // as by a failed one, and the refusal is told.
    Grid()->SetRowData(row, nullptr, "5 OR 1=1", kRowUnchanged);
    m_messages.clear();
    // Messages are cleared so the refusal is the only one compared.
    Fire(16);
    EXPECT_EQ(m_messages, QStringList{Error()});
    EXPECT_EQ(globals("{{A1}}"), "");
    EXPECT_EQ(Error(), SqlTexts::RefusedValueText("表格7所选行", "{{id?uid}}", "5 OR 1=1", SqlTexts::NotANumber));
}

// The para_out entries map query values to grid columns in select order: 0 takes the key, -1 skips
// a value, and n is column n.
TEST_P(QueryActionsTest, QueryToTableKeepsTheKeyInAnyOrder)
{
    Exec("CREATE TABLE src (k VARCHAR(10), a VARCHAR(20), b VARCHAR(20))");
    Exec("INSERT INTO src VALUES ('42','甲','乙')");
    const QString grid = R"(<table id='7' pos='0,60,400,300'><PARA><col_info><col id='1' title='名称' width='80'/>
        <col id='2' title='数量' width='60'/></col_info></PARA></table>)";
    struct Case {
        QString select;
        QList<int> outs;
        QStringList cells;
        QString key;
        // Rows added with para_out are new. The last case expects unchanged.
        int state = kRowNew;
    } cases[] = {
        {"SELECT k,a,b FROM src", {0, 1, 2}, {"甲", "乙"}, "42"},
        {"SELECT a,b,k FROM src", {1, 2, 0}, {"甲", "乙"}, "42"},
        {"SELECT a,k,b FROM src", {1, 0, 2}, {"甲", "乙"}, "42"},
        {"SELECT a,b,k FROM src", {1, 2}, {"甲", "乙"}, ""},
        {"SELECT a,b,k FROM src", {2, -1, 1}, {"42", "甲"}, ""},
        // The row number takes a value's place and one more value is read.
        {"SELECT '{{row_num}}',a,b FROM src", {1, 2}, {"2", "甲"}, ""},
        // Without para_out: an empty row in the state of any new grid row.
        {"SELECT a,b FROM src", {}, {"", ""}, "", kRowUnchanged},
    };
    for (const Case& c : cases) {
        // Builds one <o value='n'/> per output, in order.
        QString outs;
        for (int out : c.outs)
            outs += QStringLiteral("<o value='%1'/>").arg(out);
        // The select goes in a double-quoted attribute because it holds single quotes. Both args
        // are filled in one pass.
        Open(grid + QStringLiteral("<button id='10' pos='410,0,480,20'><ACTION><CLICK><query_to_table>"
                                   "<para_info select=\"%1\" to_table_id='7'><para_out>%2</para_out></para_info>"
                                   "</query_to_table></CLICK></ACTION></button>")
                        .arg(c.select, outs));
        // A row present before means the query's row is checked at index 1.
        Grid()->InsertRow(0, "前");
        Fire(10);
        ASSERT_EQ(Grid()->GetItemCount(), 2) << c.select.toStdString();
        EXPECT_EQ(Row(1), c.cells) << c.select.toStdString();
        EXPECT_EQ(Key(1), c.key) << c.select.toStdString();
        EXPECT_EQ(Grid()->GetRowKey(1)->nState, c.state);
    }
}

// to_table_id '8:1:5' reaches grid 5 on page 1 of panel 8. Column 2's sum goes to text box 20 on
// the same page.
TEST_P(QueryActionsTest, QueryToTableOnAPanelPageWithTotals)
{
    Exec("CREATE TABLE src (a VARCHAR(20), n INTEGER)");
    Exec("INSERT INTO src VALUES ('甲',3),('乙',4)");
    Open(R"(<textbox id='1' pos='0,0,100,20' value='乙'/>
        <panel id='8' pos='0,30,600,400'><html id='81' title='一'><head pos='0,0,580,350'/><body><dialog>
        <textbox id='20' pos='0,0,80,20' value=''/>
        <table id='5' pos='0,30,400,300'><PARA><col_info><col id='1' title='名称' width='80'/>
        <col id='2' title='数量' width='60' sum='20'/></col_info></PARA></table></dialog></body></html></panel>
        <button id='10' pos='410,0,480,20'><ACTION><CLICK><query_to_table>
        <para_info select="SELECT a,n FROM src WHERE a='{{p1}}' OR a='{{p2}}' ORDER BY a" to_table_id='8:1:5'>
        <para_in><i value='1'/><i value='77'/></para_in><para_out><o value='1'/><o value='2'/></para_out>
        </para_info></query_to_table></CLICK></ACTION></button>
        <button id='11' pos='410,0,480,20'><ACTION><CLICK><query_to_table>
        <para_info select="SELECT a,n FROM src WHERE a='无'" to_table_id='8:1:5'>
        <para_out><o value='1'/></para_out></para_info></query_to_table></CLICK></ACTION></button>)");
    // Controls on the page are looked up by description id plus D_T1::ControlIdBase.
    D_T1* page = m_form->GetPage(8 + D_T1::ControlIdBase, 1);
    ASSERT_TRUE(page);
    auto* grid = qobject_cast<CListCtrlEx*>(page->GetDlgItem(5 + D_T1::ControlIdBase));
    ASSERT_TRUE(grid);
    Fire(10);
    // Box 1 holds 乙, so only 乙 matches. Two clicks add two rows of 4, and their sum of 8 reaches
    // box 20.
    Fire(10);
    ASSERT_EQ(grid->GetItemCount(), 2);
    EXPECT_EQ(grid->GetItemText(1, 0), "乙");
    EXPECT_EQ(grid->GetItemText(1, 1), "4");
    EXPECT_EQ(GetControlText(page->GetDlgItem(20 + D_T1::ControlIdBase)), "8");
    // No row: nothing added, no failure.
    Fire(11);
    EXPECT_EQ(grid->GetItemCount(), 2);
    EXPECT_TRUE(m_messages.isEmpty());
}

// query_to_print replaces the print-value list with the result, read row by row.
TEST_P(QueryActionsTest, QueryToPrintReplacesTheList)
{
    MakeItems(3);
    Open(R"(<table id='7' pos='0,60,400,300'><PARA><col_info><col id='1' title='名称' width='80'/></col_info></PARA></table>
        <button id='10' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_print values='SELECT uid_0,code_0 FROM items ORDER BY uid_0'/></CLICK></ACTION></button>
        <button id='11' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_print values='SELECT uid_0 FROM items WHERE uid_0=2'/></CLICK></ACTION></button>
        <button id='12' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_print values='SELECT broken FROM nowhere'/></CLICK></ACTION></button>
        <button id='13' pos='410,0,480,20'><ACTION><CLICK>
        <query_to_print table_id='7' values='SELECT uid_0 FROM items WHERE uid_0={{id?uid}}'/></CLICK></ACTION></button>)");
    Fire(10);
    // Three rows of two values give six entries, row-major.
    EXPECT_EQ(m_form->m_printValues, QStringList({"1", "C1", "2", "C2", "3", "C3"}));
    Fire(11);
    EXPECT_EQ(m_form->m_printValues, QStringList{"2"});
    // A failing query empties the list without a message.
    Fire(12);
    EXPECT_TRUE(m_form->m_printValues.isEmpty());
    EXPECT_TRUE(m_messages.isEmpty());
    // Button 11 refills the list first, so the emptying by button 13 is visible.
    Fire(11);
    Fire(13); // no selected row: emptied, then stopped
    EXPECT_TRUE(m_form->m_printValues.isEmpty());
    const int row = Grid()->InsertRow(0, "x");
    Grid()->SetRowData(row, nullptr, "3", kRowUnchanged);
    Grid()->SelectRow(row, true);
    // With key 3 selected, {{id?uid}} yields the one value "3".
    Fire(13);
    EXPECT_EQ(m_form->m_printValues, QStringList{"3"});
}

// Hostile texts typed into controls reach the database as the texts they
// are, and nothing else runs.
TEST_P(QueryActionsTest, HostileTextsReachTheDatabaseUnchanged)
{
    // Texts with quotes, comment markers, semicolons and SQL keywords typed into box 1.
    const QStringList hostile = {
        "O'Brien", "'; DROP TABLE items; --", "x' OR '1'='1", "\\'; DELETE FROM items; --",
        "名字'\"%_", "a;b", "--", "' UNION SELECT uid_0,name_0,code_0 FROM items --",
    };
    MakeItems(0);
    // The guard row must survive every case. The final check proves no statement in the texts ran.
    Exec("INSERT INTO items(name_0,code_0) VALUES ('guard','G')");
    Open(R"(<textbox id='1' pos='0,0,100,20' value=''/><static id='9' pos='0,30,400,50' value=''/>
        <table id='7' pos='0,60,400,300'><PARA><col_info><col id='1' title='名称' width='80'/>
        <col id='2' title='编码' width='60'/></col_info></PARA></table>
        <table id='17' pos='0,60,400,300'><PARA><col_info><col id='1' title='名称' width='80'/></col_info></PARA></table>
        <button id='10' pos='410,0,480,20'><ACTION><CLICK><select_info_table><para_info_where table_id='7'
        select='SELECT uid_0,name_0,code_0 FROM items' where='1=1{{p1}}' order='uid_0' counts_in_page='5'
        contain_head='1' result_info_id='9' page_buttons='91;92;93;94'><w value='1' where=" AND name_0='{{self}}'"/>
        </para_info_where></select_info_table></CLICK></ACTION></button>
        <button id='11' pos='410,0,480,20'><ACTION><CLICK><query_to_main target_ids='1'
        values='SELECT code_0 FROM items WHERE 1=1{{p1}}'><para_info_where><w value='1' where=" AND name_0='{{self}}'"/>
        </para_info_where></query_to_main></CLICK></ACTION></button>
        <button id='12' pos='410,0,480,20'><ACTION><CLICK><query_to_table><para_info
        select="SELECT name_0 FROM items WHERE name_0='{{p1}}'" to_table_id='17'><para_in><i value='1'/></para_in>
        <para_out><o value='1'/></para_out></para_info></query_to_table></CLICK></ACTION></button>
        <button id='13' pos='410,0,480,20'><ACTION><CLICK><query_to_print
        values='SELECT uid_0 FROM items WHERE 1=1{{p1}}'><para_info_where><w value='1' where=" AND name_0='{{self}}'"/>
        </para_info_where></query_to_print></CLICK></ACTION></button>
        <button id='14' pos='410,0,480,20'><ACTION><CLICK><select_info_tree><para_info_where tree_id='2'
        select="SELECT 0,name_0,uid_0 FROM items WHERE 1=1{{p1}}"><w value='1' where=" AND name_0='{{self}}'"/>
        </para_info_where></select_info_tree></CLICK></ACTION></button>
        <tree id='2' pos='0,310,200,400'/>)");
    for (const QString& text : hostile) {
        SCOPED_TRACE(text.toStdString());
        // Every row but the guard is removed, so each case holds exactly the guard and one hostile
        // row.
        Exec("DELETE FROM items WHERE name_0<>'guard'");
        QString code = text;
        // Quotes are doubled only for the test's own insert literal. The form's queries get the
        // raw text.
        code.replace("'", "''");
        Exec("INSERT INTO items(name_0,code_0) VALUES ('" + code + "','K')");
        // The new row's key, for the print list check.
        const QString uid = Value("SELECT uid_0 FROM items WHERE code_0='K'");
        SetText(1, text);

        // Page buttons 91..94 name no control and are left alone. The grid should show only the
        // matching row.
        Fire(10);
        ASSERT_EQ(Grid()->GetItemCount(), 1);
        EXPECT_EQ(Row(0), QStringList({text, "K"}));
        Fire(11);
        EXPECT_EQ(m_form->ExpandPlaceholders("{{A0}}"), "K");
        Fire(12);
        // Button 12 appends a row on every case, so the last row is checked.
        EXPECT_EQ(Grid(17)->GetItemText(Grid(17)->GetItemCount() - 1, 0), text);
        Fire(13);
        EXPECT_EQ(m_form->m_printValues, QStringList{uid});
        Fire(14);
        auto* tree = qobject_cast<QTreeWidget*>(Control(2));
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), text);

        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
        // Exactly guard and the text remain, in key order.
        EXPECT_EQ(Rows("SELECT name_0 FROM items ORDER BY uid_0"), "guard|" + text);
    }
}

// The filters of a grid or tree fill name the form's own controls by
// description id; one that is not there leaves its filter out, and the fill
// goes on.
TEST_P(QueryActionsTest, FillFiltersNameTheFormsOwnControls)
{
    // Filter 70 names no control and is left out. Filter 1 excludes box 1's text, item2.
    MakeItems(3);
    const QString filters = R"(<w value='70' where=" AND uid_0=1"/><w value='1' where=" AND name_0&lt;&gt;'{{self}}'"/>)";
    Open(QString(R"(<textbox id='1' pos='0,0,100,20' value='item2'/>
        <table id='7' pos='0,60,400,300'><PARA><col_info><col id='1' title='名称' width='80'/>
        <col id='2' title='编码' width='60'/></col_info></PARA></table>
        <tree id='2' pos='0,310,200,400'/>
        <button id='10' pos='410,0,480,20'><ACTION><CLICK><select_info_table><para_info_where table_id='7'
        select='SELECT uid_0,name_0,code_0 FROM items WHERE 1=1{{p1}}{{p2}} ORDER BY uid_0' contain_head='1'>%1
        </para_info_where></select_info_table></CLICK></ACTION></button>
        <button id='14' pos='410,30,480,50'><ACTION><CLICK><select_info_tree><para_info_where tree_id='2'
        select="SELECT 0,name_0,uid_0 FROM items WHERE 1=1{{p1}}{{p2}} ORDER BY uid_0">%1
        </para_info_where></select_info_tree></CLICK></ACTION></button>)")
             .arg(filters));
    // Without filter 70's "uid_0=1" and with item2 excluded, items 1 and 3 remain.
    Fire(10);
    ASSERT_EQ(Grid()->GetItemCount(), 2);
    EXPECT_EQ(Row(0), QStringList({"item1", "C1"}));
    EXPECT_EQ(Row(1), QStringList({"item3", "C3"}));
    // The tree's parent value is always 0, so both items are top-level, in key order.
    Fire(14);
    auto* tree = qobject_cast<QTreeWidget*>(Control(2));
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "item3");
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

// Outside a literal only numbers may be put. A query that cannot be filled
// is not run and ends as a failed one: grids refill empty, no row is added,
// slots and the print list empty; the refused value is told, and the list
// stops.
TEST_P(QueryActionsTest, TextsOutsideLiteralsAreRefused)
{
    // Each case fires one action followed by a query_to_wnd into box 2. Box 2 stays empty when the
    // list stops at the refusal.
    MakeItems(3);
    const QString form = R"(<textbox id='1' pos='0,0,100,20' value=''/><textbox id='2' pos='0,30,100,50' value=''/>
        <table id='7' pos='0,60,400,300'><PARA><col_info><col id='1' title='名称' width='80'/>
        <col id='2' title='编码' width='60'/></col_info></PARA></table>
        <button id='10' pos='410,0,480,20'><ACTION><CLICK>%1
        <query_to_wnd target_ids='2' values="SELECT 'after'"/></CLICK></ACTION></button>)";
    // {{p1}} stands bare in "uid_0={{p1}}", so only a number may fill it.
    const QString plain = R"(<select_info_table><para_info table_id='7'
        select='SELECT name_0,code_0 FROM items WHERE uid_0={{p1}}'><i value='1'/></para_info></select_info_table>)";
    const QString filter = "<w value='1' where='{{self}}'/>";
    // The refusal text names the source control, the placeholder, the value and the reason. The
    // filter cases name {{self}} instead of {{p1}}.
    const QString bare = SqlTexts::RefusedValueText("控件1", "{{p1}}", "2 OR 1=1", SqlTexts::NotANumber);
    const QString bareFilter = SqlTexts::RefusedValueText("控件1", "{{self}}", "2 OR 1=1", SqlTexts::NotANumber);
    struct Case {
        const char* name;
        QString action;
        int rows;       // in grid 7, which holds one row before
        QString slot;   // global slot 0, "旧" before
        QString print;  // the print values, "old" before
        bool goesOn;
        QString shown;
        QString error;
    } cases[] = {
        {"plain grid", plain, 0, "旧", "old", false, bare, bare},
        {"paged grid", R"(<select_info_table><para_info_where table_id='7' select='SELECT uid_0,name_0,code_0 FROM items'
             where='uid_0={{p1}}' order='uid_0' counts_in_page='10' contain_head='1'>)" + filter
             + "</para_info_where></select_info_table>", 0, "旧", "old", false, bareFilter, bareFilter},
        {"table row", R"(<query_to_table><para_info select="SELECT name_0 FROM items WHERE uid_0={{p1}}" to_table_id='7'>
             <para_in><i value='1'/></para_in><para_out><o value='1'/></para_out></para_info></query_to_table>)",
         1, "旧", "old", false, bare, bare},
        {"slots", "<query_to_main target_ids='1' values='SELECT name_0 FROM items WHERE uid_0={{p1}}'><para_info_where>"
             + filter + "</para_info_where></query_to_main>", 1, "", "old", false, bareFilter, bareFilter},
        {"print list", "<query_to_print values='SELECT name_0 FROM items WHERE uid_0={{p1}}'><para_info_where>"
             + filter + "</para_info_where></query_to_print>", 1, "旧", "", false, bareFilter, bareFilter},
        {"titles", "<query_to_head table_id='7' target_ids='1' values='SELECT name_0 FROM items WHERE uid_0={{p1}}'>"
             "<para_info_where>" + filter + "</para_info_where></query_to_head>", 1, "旧", "old", false, bareFilter,
         bareFilter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh form and then sets the state a failure should change or keep.
        Open(form.arg(c.action));
        Grid()->InsertRow(0, "old");
        theApp().m_strGlobal[0] = "旧";
        m_form->m_printValues = QStringList{"old"};
        SetText(1, "2 OR 1=1");
        m_messages.clear();
        Fire(10);
        EXPECT_EQ(Grid()->GetItemCount(), c.rows);
        EXPECT_EQ(theApp().m_strGlobal[0], c.slot);
        EXPECT_EQ(m_form->m_printValues.join('|'), c.print);
        // A refused title query leaves column 0 at 名称.
        EXPECT_EQ(Grid()->GetColumnTitle(0), "名称");
        EXPECT_EQ(Text(2), c.goesOn ? "after" : "");
        EXPECT_EQ(m_messages.join('|'), c.shown);
        // The database error holds the same refusal that was shown.
        EXPECT_EQ(Error(), c.error);
    }
    // A number goes in.
    Open(form.arg(plain));
    SetText(1, "2");
    Fire(10);
    ASSERT_EQ(Grid()->GetItemCount(), 1);
    EXPECT_EQ(Row(0), QStringList({"item2", "C2"}));
    // The number 2 is accepted, and the row count of 3 shows nothing was removed.
    EXPECT_EQ(Rows("SELECT count(*) FROM items"), "3");
}

} // namespace

TEMBRA_ACTION_KINDS(QueryActionsTest);
