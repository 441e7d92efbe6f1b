// 查询与语句: 商品分页列表, 商品类别树, 月度销量汇总, 订单付款, 地区联动, 跳转示例.
#include "E2eRun.h"
#include "SessionHelpers.h"

namespace {

using SessionCheck::Number;

// Holds nothing of its own: each test gets its form from Open, the database from Db, and its steps
// and message checks from the DemoSession base.
class QuerySessions : public DemoSession
{
};

// 商品分页列表: 125 products, twenty a page; the filters.
TEST_F(QuerySessions, ProductPages_PageButtonsAndFilters)
{
    // Control numbers in the stored form of 商品分页列表, passed to Fill, Choose, Click and the grid
    // reads; if the form is renumbered, these must follow.
    constexpr int Name = 2, Kind = 4, Query = 5, Grid = 6, First = 8, Previous = 9, Next = 10, Last = 11;
    std::optional<FormWindow> form = Open(QStringLiteral("商品分页列表"));
    ASSERT_TRUE(form);
    const int products = Db().Count(QStringLiteral("SELECT COUNT(*) FROM qry_products"));
    // Pinning the count fixes the page arithmetic below: 125 % 20 leaves 5 rows on the last page.
    ASSERT_EQ(products, 125);

    // The grid shows fewer rows than a page holds; the rest is scrolled to.
    const int shown = form->VisibleRows(Grid);
    // The expected row count is capped by what the grid can show: if it shows 15 rows, page(20) is
    // 15 and page(5) stays 5.
    const auto page = [shown](int rows) { return qMin(rows, shown); };

    // Each page is read once the grid shows something else than the page
    // before and has stopped changing.
    Step(QStringLiteral("the first page shows twenty"));
    EXPECT_EQ(form->WaitForFilledRows(Grid, 0, page(20)), page(20));
    // The first page's image is the reference that 首页 and the emptied filters must bring back
    // exactly.
    const QImage first = form->ImageAfter(Grid);
    Step(QStringLiteral("下一页 shows the next twenty"));
    form->Click(Next);
    // Passing the previous image makes ImageAfter wait for a change from it, so the row count
    // below reads the new page, not the old one.
    const QImage second = form->ImageAfter(Grid, first);
    EXPECT_NE(second, first);
    EXPECT_EQ(form->FilledRows(Grid, 0), page(20));
    Step(QStringLiteral("末页 shows the last five"));
    form->Click(Last);
    const QImage last = form->ImageAfter(Grid, second);
    // Five rows are expected without page(), since the last page is counted in full.
    EXPECT_EQ(form->WaitForFilledRows(Grid, 0, products % 20), products % 20);
    Step(QStringLiteral("上一页 from the last page"));
    form->Click(Previous);
    // The image is not kept: the call only waits until the grid has left the last page before its
    // rows are counted.
    form->ImageAfter(Grid, last);
    EXPECT_EQ(form->WaitForFilledRows(Grid, 0, page(20)), page(20));
    Step(QStringLiteral("首页 shows the first page again"));
    form->Click(First);
    // The grid must match the first page pixel for pixel within 5000 ms.
    EXPECT_TRUE(XDesktop::WaitUntil([&] { return form->GridImage(Grid) == first; }, 5000));

    Step(QStringLiteral("the category list filters"));
    form->Choose(Kind, QStringLiteral("电料"));
    form->Click(Query);
    // Expected counts come from the database, not constants, so the check holds for whatever the
    // demo data hold.
    const int wires = Db().Count(QStringLiteral("SELECT COUNT(*) FROM qry_products WHERE kind_0='电料'"));
    // The count is capped twice: at one page of twenty, then at the visible rows.
    EXPECT_EQ(form->WaitForFilledRows(Grid, 0, page(qMin(20, wires))), page(qMin(20, wires)));

    Step(QStringLiteral("the name box filters as well"));
    const QString name = Db().Value(QStringLiteral("SELECT name_0 FROM qry_products WHERE kind_0='电料' ORDER BY code_0"));
    form->Fill(Name, name);
    form->Click(Query);
    // arg fills %1, so the pattern is the name inside %…%: a name 铜线 gives '%铜线%', a substring
    // match within 电料, which is the filter the form is expected to apply.
    const int named = Db().Count(
        QStringLiteral("SELECT COUNT(*) FROM qry_products WHERE kind_0='电料' AND name_0 LIKE '%%1%'").arg(name));
    EXPECT_EQ(form->WaitForFilledRows(Grid, 0, page(qMin(20, named))), page(qMin(20, named)));

    Step(QStringLiteral("a name with apostrophes is a name, not SQL: nothing found, no error"));
    form->Fill(Name, QStringLiteral("x' OR 'a'='a"));
    form->Click(Query);
    ExpectNoMessage();
    // Zero rows and no message; the recount below shows the table still holds every product.
    EXPECT_EQ(form->WaitForFilledRows(Grid, 0, 0), 0);
    EXPECT_EQ(Db().Count(QStringLiteral("SELECT COUNT(*) FROM qry_products")), products);

    Step(QStringLiteral("with both emptied, all pages again"));
    form->Fill(Name, QString());
    // Choosing an empty string clears the category, so the query runs unfiltered.
    form->Choose(Kind, QString());
    form->Click(Query);
    EXPECT_TRUE(XDesktop::WaitUntil([&] { return form->GridImage(Grid) == first; }, 5000));
}

// 商品分页列表: a quick double click on a page button is two clicks, as on
// any owner-drawn button: 下一页 moves two pages on, 上一页 two pages back.
TEST_F(QuerySessions, ProductPages_DoubleClickMovesTwoPages)
{
    constexpr int Grid = 6, First = 8, Previous = 9, Next = 10, Last = 11;
    std::optional<FormWindow> form = Open(QStringLiteral("商品分页列表"));
    ASSERT_TRUE(form);

    // A page is read once the grid shows something else than before and
    // has stopped changing.
    const auto pageAfter = [&](const QImage& before) { return form->ImageAfter(Grid, before); };
    const auto shows = [&](const QImage& page) {
        return XDesktop::WaitUntil([&] { return form->GridImage(Grid) == page; }, 5000);
    };

    Step(QStringLiteral("the pages one to three, then the last three, one click each"));
    // The first page must be filled before it is taken: ImageAfter against a null image accepts
    // any image, even an empty grid.
    ASSERT_TRUE(XDesktop::WaitUntil(
        [&] { return form->FilledRows(Grid, 0) == qMin(20, form->VisibleRows(Grid)); }, 5000));
    // pages[0] to pages[2] are pages one to three.
    QList<QImage> pages = {pageAfter(QImage())};
    for (int page = 2; page <= 3; ++page) {
        form->Click(Next);
        pages << pageAfter(pages.last());
    }
    form->Click(Last);
    const QImage last = pageAfter(pages.last());
    form->Click(Previous);
    // beforeLast is never compared; it is the image the next pageAfter must see change.
    const QImage beforeLast = pageAfter(last);
    form->Click(Previous);
    const QImage twoBeforeLast = pageAfter(beforeLast);

    Step(QStringLiteral("首页, then a double click on 下一页 shows page three"));
    form->Click(First);
    ASSERT_TRUE(shows(pages[0]));
    // Two clicks from page one must land on pages[2], page three.
    form->DoubleClick(Next);
    EXPECT_TRUE(shows(pages[2])) << "the double click did not move two pages";
    ExpectNoMessage();

    Step(QStringLiteral("末页, then a double click on 上一页 shows the page two before it"));
    form->Click(Last);
    ASSERT_TRUE(shows(last));
    form->DoubleClick(Previous);
    EXPECT_TRUE(shows(twoBeforeLast)) << "the double click did not move two pages back";
}

// 订单付款: 标记已付 asks first and marks the chosen order paid, refusing one
// paid already; 撤销付款 takes it back after a yes; the totals follow.
TEST_F(QuerySessions, Payments_MarkPaidRefuseTwiceAndTakeBack)
{
    // Control numbers in 订单付款's stored form; PaidCount and LatestLog are read back as text.
    constexpr int MarkPaid = 2, TakeBack = 3, Grid = 7, PaidCount = 11, LatestLog = 13;
    std::optional<FormWindow> form = Open(QStringLiteral("订单付款"));
    ASSERT_TRUE(form);
    const QList<QStringList> orders = Db().Rows(QStringLiteral("SELECT no_0, state_0 FROM pay_order ORDER BY no_0"));
    int row = -1;
    // row stays -1 while orders are paid, and the loop stops at the first unpaid one: states 已付,
    // 未付, 未付 give row 1.
    for (int i = 0; i < orders.size() && row < 0; ++i)
        row = orders[i].value(1) == QStringLiteral("已付") ? -1 : i;
    ASSERT_GE(row, 0) << "no unpaid order in the demo";
    const QString no = orders[row].value(0);
    // The same state query is reread after each step.
    const QString state = QStringLiteral("SELECT state_0 FROM pay_order WHERE no_0='%1'").arg(no);
    const QString paidCount = QStringLiteral("SELECT COUNT(*) FROM pay_order WHERE state_0='已付'");

    Step(QStringLiteral("choose an unpaid order, 标记已付, answer yes"));
    form->ClickCell(Grid, row, 0);
    form->Click(MarkPaid);
    // Confirms with yes: 标记已付 asks before it acts.
    ExpectMessage(true);
    Program().DismissMessages(); // a note that it is done, if any
    EXPECT_EQ(Db().Value(state), QStringLiteral("已付"));
    // The count shown on the form is parsed with Number and must equal the database's.
    EXPECT_EQ(Number(form->Read(PaidCount)), Db().Count(paidCount));
    EXPECT_TRUE(form->Read(LatestLog).contains(no));

    Step(QStringLiteral("标记已付 again on the same order is refused"));
    form->ClickCell(Grid, row, 0);
    form->Click(MarkPaid);
    // Even a paid order gets the question first; the refusal follows it.
    ExpectMessage(true);
    ExpectMessage(); // the refusal (a check's text is not logged)
    // One 标记已付 row for this order shows the refused second try wrote nothing to pay_log.
    EXPECT_EQ(Db().Count(QStringLiteral("SELECT COUNT(*) FROM pay_log WHERE order_no_0='%1' AND what_0='标记已付'").arg(no)), 1);

    Step(QStringLiteral("撤销付款, answer no: nothing changes"));
    form->ClickCell(Grid, row, 0);
    form->Click(TakeBack);
    // Answering no must leave the order paid.
    ExpectMessage(false);
    EXPECT_EQ(Db().Value(state), QStringLiteral("已付"));

    Step(QStringLiteral("撤销付款, answer yes"));
    form->ClickCell(Grid, row, 0);
    form->Click(TakeBack);
    ExpectMessage(true);
    Program().DismissMessages();
    EXPECT_EQ(Db().Value(state), QStringLiteral("未付"));
    EXPECT_EQ(Number(form->Read(PaidCount)), Db().Count(paidCount));
}

// 地区联动: a province refills the cities; a city fills its facts.
TEST_F(QuerySessions, Regions_ProvinceThenCity)
{
    constexpr int Province = 2, City = 4, Cities = 6, AreaCode = 8, Population = 10;
    std::optional<FormWindow> form = Open(QStringLiteral("地区联动"));
    ASSERT_TRUE(form);
    // Builds the sorted, distinct province list once, by a lambda called in place.
    const QStringList provinces = [this] {
        QStringList list;
        for (const QStringList& row : Db().Rows(QStringLiteral("SELECT DISTINCT prov_0 FROM area_city ORDER BY prov_0")))
            list << row.value(0);
        return list;
    }();
    ASSERT_GE(provinces.size(), 2);
    // Index 1 is assumed to be the same province in the form's list as in this ORDER BY prov_0
    // list; at least two provinces are needed for it to exist.
    const QString province = provinces.at(1);

    Step(QStringLiteral("choose the second province"));
    form->ChooseIndex(Province, 1);
    const QList<QStringList> cities = Db().Rows(
        QStringLiteral("SELECT city_0, code_0, people_0 FROM area_city WHERE prov_0='%1' ORDER BY uid_0").arg(province));
    ASSERT_FALSE(cities.isEmpty());
    // The refilled city text must name the province's first city by uid_0.
    EXPECT_TRUE(form->Read(Cities).contains(cities.first().value(0)));

    Step(QStringLiteral("choose the province's last city"));
    // The last index is size-1, taken to match the last row by uid_0.
    form->ChooseIndex(City, int(cities.size()) - 1);
    EXPECT_EQ(form->Read(AreaCode), cities.last().value(1));
    // Both sides go through Number, so only the value is compared, not its formatting.
    EXPECT_EQ(Number(form->Read(Population)), Number(cities.last().value(2)));
}

// 跳转示例: the approval route skips what the amount does not need; the
// pieces are numbered by a backward jump.
TEST_F(QuerySessions, Jumps_ApprovalRouteAndNumberedPieces)
{
    // Number_ has a trailing underscore because Number is SessionCheck::Number here.
    constexpr int Amount = 2, Submit = 3, Route = 5, Pieces = 8, Number_ = 9, Numbered = 11;
    std::optional<FormWindow> form = Open(QStringLiteral("跳转示例"));
    ASSERT_TRUE(form);
    // Each amount with the steps its route must write: 500 skips both approvals, 5000 needs the
    // manager, 20000 the manager and the general manager.
    const struct
    {
        QString amount;
        QStringList steps;
    } routes[] = {
        {QStringLiteral("500"), {QStringLiteral("提交 500 元"), QStringLiteral("财务付款")}},
        {QStringLiteral("5000"),
         {QStringLiteral("提交 5000 元"), QStringLiteral("部门经理审批"), QStringLiteral("财务付款")}},
        {QStringLiteral("20000"),
         {QStringLiteral("提交 20000 元"), QStringLiteral("部门经理审批"), QStringLiteral("总经理审批"),
          QStringLiteral("财务付款")}},
    };
    for (const auto& route : routes) {
        Step(QStringLiteral("提交审批 for ") + route.amount);
        form->Fill(Amount, route.amount);
        form->Click(Submit);
        ExpectNoMessage();
        QStringList steps;
        // The latest batch is MAX(batch_0), its steps in uid_0 order.
        for (const QStringList& row : Db().Rows(QStringLiteral(
                 "SELECT step_0 FROM jump_step WHERE batch_0=(SELECT MAX(batch_0) FROM jump_step) ORDER BY uid_0")))
            steps << row.value(0);
        EXPECT_EQ(steps, route.steps);
        EXPECT_TRUE(form->Read(Route).contains(route.steps.last()));
    }

    Step(QStringLiteral("提交审批 refuses an amount that is no number, naming the box by its label"));
    // Batches are counted first, so the refused submit must add none.
    const int batches = Db().Count(QStringLiteral("SELECT COUNT(DISTINCT batch_0) FROM jump_step"));
    form->Fill(Amount, QStringLiteral("五千"));
    form->Click(Submit);
    const QString refusal = ExpectMessage();
    EXPECT_TRUE(refusal.contains(QStringLiteral("“报销金额(元)”（控件2）的值“五千”"))) << refusal.toStdString();
    // An unchanged batch count means nothing was written for 五千.
    EXPECT_EQ(Db().Count(QStringLiteral("SELECT COUNT(DISTINCT batch_0) FROM jump_step")), batches);

    Step(QStringLiteral("逐件编号 for 4 pieces"));
    form->Fill(Pieces, QStringLiteral("4"));
    form->Click(Number_);
    ExpectNoMessage();
    // Four rows in all, one for each piece numbered.
    EXPECT_EQ(Db().Count(QStringLiteral("SELECT COUNT(*) FROM jump_piece")), 4);
    EXPECT_TRUE(form->Read(Numbered).contains(QStringLiteral("第4件")));

    Step(QStringLiteral("逐件编号 refuses 0 pieces"));
    form->Fill(Pieces, QStringLiteral("0"));
    form->Click(Number_);
    ExpectMessage();
    // Still four: refusing 0 wrote no piece.
    EXPECT_EQ(Db().Count(QStringLiteral("SELECT COUNT(*) FROM jump_piece")), 4);
}

// 月度销量汇总: 添加一行 appends the typed product's sales and the totals
// follow; 统计到全局 retitles a column.
TEST_F(QuerySessions, MonthlySales_AddRowsTotalsAndGlobalTitle)
{
    constexpr int Code = 2, AddRow = 3, ToGlobal = 4, Grid = 5;
    // Control numbers of the three monthly totals, month one to three.
    constexpr int Totals[] = {11, 12, 13};
    std::optional<FormWindow> form = Open(QStringLiteral("月度销量汇总"));
    ASSERT_TRUE(form);
    const QList<QStringList> sales =
        Db().Rows(QStringLiteral("SELECT code_0, m1_0, m2_0, m3_0 FROM qry_sales ORDER BY code_0 LIMIT 2"));
    ASSERT_EQ(sales.size(), 2);

    // Running sums checked after each row: 10 then 15 in month one gives a total of 25 after the
    // second row.
    double sums[3] = {0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        Step(QStringLiteral("添加一行 for ") + sales[i].value(0));
        form->Fill(Code, sales[i].value(0));
        form->Click(AddRow);
        ExpectNoMessage();
        // Rows are counted in grid column 1, one more per 添加一行.
        EXPECT_EQ(form->WaitForFilledRows(Grid, 1, i + 1), i + 1);
        for (int m = 0; m < 3; ++m) {
            sums[m] += Number(sales[i].value(m + 1));
            EXPECT_DOUBLE_EQ(Number(form->Read(Totals[m])), sums[m]) << "month " << m + 1;
        }
    }

    Step(QStringLiteral("统计到全局 puts the count and total into the 商品 column's title"));
    // A 200×16 strip centred on column 1's header point, taken before the click to compare
    // against.
    const QImage header = Desktop().Grab().copy(QRect(form->HeaderPoint(Grid, 1) - QPoint(100, 8), QSize(200, 16)));
    form->Click(ToGlobal);
    ExpectNoMessage();
    EXPECT_TRUE(XDesktop::WaitUntil(
        [&] {
            // The same strip is taken again until it differs, or for 5000 ms.
            return Desktop().Grab().copy(QRect(form->HeaderPoint(Grid, 1) - QPoint(100, 8), QSize(200, 16))) != header;
        },
        5000));
}

// 商品类别树: each post ticks its own categories.
TEST_F(QuerySessions, CategoryTree_PostTicks)
{
    constexpr int Post = 2, Refresh = 3, Tree = 4;
    std::optional<FormWindow> form = Open(QStringLiteral("商品类别树"));
    ASSERT_TRUE(form);
    QList<QImage> trees;
    for (const QString& post : {QStringLiteral("采购员"), QStringLiteral("仓管员")}) {
        Step(QStringLiteral("刷 新 for ") + post);
        form->Fill(Post, post);
        form->Click(Refresh);
        ExpectNoMessage();
        // For the first post, trees.value(-1) gives a null image, so any drawn tree is taken; the
        // second waits for a change from the first post's tree.
        trees << form->ImageAfter(Tree, trees.value(trees.size() - 1));
    }
    EXPECT_NE(trees[0], trees[1]) << "the two posts tick the same categories";
    // More than two colours means the tree drew something beyond a plain background.
    EXPECT_GT(SessionCheck::ColoursIn(trees[0]), 2) << "the tree is empty";
}

} // namespace
