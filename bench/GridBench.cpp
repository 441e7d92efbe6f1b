// The grid at 10,000, 100,000 and 1,000,000 rows of 8 columns:
// - filled from a query and shown, beside a plain QSqlQuery loop that reads
//   every value as a QString into a list, and beside the same list shown in
//   a plain QTableView (SQLite, kind 2, and the PostgreSQL test server,
//   kind 3);
// - sorted by an amount column ("12,345.68") from a shuffled order, beside
//   the same texts parsed, stable-sorted and put in order in each iteration;
// - built cell by cell from short business texts, beside the same texts
//   made into a plain list;
// - the memory it holds for its rows (filled from the query, and built from
//   the business texts), beside the bytes of their texts and beside a plain
//   list of the same texts; and what the texts of one column hold, kept
//   after the grid or the list is gone.
#include "BenchDatabase.h"
#include "BusinessTexts.h"
#include "HeldMemory.h"
#include "PlainTextsModel.h"

#include "grid/ListCtrlEx.h"
#include "text/NumberText.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSqlQuery>
#include <QStringList>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <numeric>
#include <random>

namespace
{
constexpr int kColumns = 8;
constexpr int kKeyColumn = 0;
constexpr int kAmountColumn = 3;

// Reads the rows into a shown grid; false when the query failed.
bool FillGrid(CListCtrlEx& grid, QSqlDatabase& database, int rows)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(BenchSelect(rows)))
        return false;
    int row = 0;
    while (query.next()) {
        grid.InsertRow(row, query.value(0).toString());
        for (int column = 1; column < kColumns; ++column)
            grid.SetItemText(row, column, query.value(column).toString());
        ++row;
    }
    QCoreApplication::processEvents();
    return row == rows;
}

std::unique_ptr<CListCtrlEx> MakeGrid()
{
    auto grid = std::make_unique<CListCtrlEx>();
    for (int column = 0; column < kColumns; ++column)
        grid->InsertColumn(column, QStringLiteral("列%1").arg(column + 1));
    grid->resize(1000, 600);
    grid->show();
    QCoreApplication::processEvents();
    return grid;
}

// The database of the kind, or the reason the benchmark is skipped.
BenchDatabase* Database(benchmark::State& state, int kind)
{
    BenchDatabase& bench = GetBenchDatabase(kind);
    if (!bench.problem.isEmpty()) {
        state.SkipWithError(bench.problem.toUtf8().constData());
        return nullptr;
    }
    return &bench;
}

void BM_FillGridFromQuery(benchmark::State& state)
{
    const int rows = int(state.range(1));
    BenchDatabase* bench = Database(state, int(state.range(0)));
    if (!bench)
        return;
    const std::unique_ptr<CListCtrlEx> grid = MakeGrid();
    // Emptying the grid counts, as the plain loop's list is freed in its time.
    for (auto _ : state) {
        grid->DeleteAllRows();
        if (!FillGrid(*grid, bench->plain, rows)) {
            state.SkipWithError("query failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// Every value of the rows read as a QString into a list, nothing else; empty
// when the query failed.
QStringList ReadStrings(QSqlDatabase& database, int rows)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(BenchSelect(rows)))
        return {};
    QStringList values;
    while (query.next())
        for (int column = 0; column < kColumns; ++column)
            values.append(query.value(column).toString());
    return values;
}

// Reads the rows into strings in each iteration; with a model, shows them in
// its view.
void RunPlainQuery(benchmark::State& state, PlainTextsModel* shown)
{
    const int rows = int(state.range(1));
    BenchDatabase* bench = Database(state, int(state.range(0)));
    if (!bench)
        return;
    for (auto _ : state) {
        if (shown)
            shown->SetTexts({});
        QStringList values = ReadStrings(bench->plain, rows);
        if (values.size() != rows * kColumns) {
            state.SkipWithError("query failed");
            return;
        }
        if (shown) {
            shown->SetTexts(std::move(values));
            QCoreApplication::processEvents();
        } else {
            benchmark::DoNotOptimize(values.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_PlainQueryToStrings(benchmark::State& state)
{
    RunPlainQuery(state, nullptr);
}

// The same rows read into strings and shown in a plain table view of the
// grid's size, rows and columns: the grid's first page is painted by the
// same view code, which costs the same for 10,000 rows as for 1,000,000.
void BM_PlainQueryToStringsShown(benchmark::State& state)
{
    PlainTextsModel model(kColumns);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(20);
    view.horizontalHeader()->setDefaultSectionSize(100);
    view.setWordWrap(false);
    view.resize(1000, 600);
    view.show();
    QCoreApplication::processEvents();
    RunPlainQuery(state, &model);
}

// The amounts of the rows in a shuffled order, written with thousands
// separators; the same for every run of the same size.
QStringList ShuffledAmounts(int rows)
{
    std::vector<int> values(static_cast<size_t>(rows));
    std::iota(values.begin(), values.end(), 1);
    std::shuffle(values.begin(), values.end(), std::mt19937(20261211));
    QStringList amounts;
    amounts.reserve(rows);
    for (const int value : values)
        amounts.append(FormatThousands(QString::number(value * 12.34, 'f', 2)));
    return amounts;
}

// A grid of the rows: a key column in row order (integers) and the amounts.
std::unique_ptr<CListCtrlEx> AmountGrid(int rows)
{
    auto grid = MakeGrid();
    const QStringList amounts = ShuffledAmounts(rows);
    for (int row = 0; row < rows; ++row) {
        grid->InsertRow(row, QString::number(row + 1));
        grid->SetItemText(row, kAmountColumn, amounts[row]);
    }
    grid->SetColumnSort(kKeyColumn, kSortAscending, 4);
    grid->SetColumnSort(kAmountColumn, kSortAscending, 2);
    return grid;
}

// Each iteration starts from the shuffled order (the rows sorted back by
// their key, not timed) and sorts by the amounts.
void BM_SortGridByAmount(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::unique_ptr<CListCtrlEx> grid = AmountGrid(rows);
    for (auto _ : state) {
        state.PauseTiming();
        grid->SortByColumn(kKeyColumn, false);
        state.ResumeTiming();
        grid->SortByColumn(kAmountColumn, false);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// An amount's value, its grouping commas passed over, read by the standard
// library.
double PlainAmount(const QString& text)
{
    char digits[64];
    size_t length = 0;
    for (const QChar c : text) {
        if (c != u',' && length < sizeof digits)
            digits[length++] = char(c.unicode());
    }
    double value = 0;
    std::from_chars(digits, digits + length, value);
    return value;
}

// The same texts in the same shuffled order, parsed, stable-sorted and put
// in their new order in each iteration: what the grid's sort does, without
// the grid.
void BM_StableSortParsedAmounts(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QStringList amounts = ShuffledAmounts(rows);
    for (auto _ : state) {
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row)
            keyed.emplace_back(PlainAmount(amounts[row]), row);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList sorted;
        sorted.reserve(rows);
        for (const auto& entry : keyed)
            sorted.append(amounts[entry.second]);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

TextBytes GridTextBytes(const CListCtrlEx& grid)
{
    TextBytes bytes;
    for (int row = 0; row < grid.GetItemCount(); ++row)
        for (int column = 0; column < grid.GetColumnCount(); ++column)
            bytes.Add(grid.GetItemText(row, column));
    return bytes;
}

TextBytes ListTextBytes(const QStringList& texts)
{
    TextBytes bytes;
    for (const QString& text : texts)
        bytes.Add(text);
    return bytes;
}

// The memory a grid filled from the query holds.
void BM_GridMemory(benchmark::State& state)
{
    const int rows = int(state.range(0));
    BenchDatabase* bench = Database(state, 2);
    if (!bench)
        return;
    for (auto _ : state) {
        const HeldMemory held;
        const std::unique_ptr<CListCtrlEx> grid = MakeGrid();
        if (!FillGrid(*grid, bench->plain, rows)) {
            state.SkipWithError("query failed");
            return;
        }
        held.Report(state, GridTextBytes(*grid));
    }
}

// The reference: the same texts in a plain list of strings.
void BM_PlainListMemory(benchmark::State& state)
{
    const int rows = int(state.range(0));
    BenchDatabase* bench = Database(state, 2);
    if (!bench)
        return;
    for (auto _ : state) {
        const HeldMemory held;
        const QStringList values = ReadStrings(bench->plain, rows);
        held.Report(state, ListTextBytes(values));
    }
}

// A grid of short business texts built cell by cell, as a form's actions
// build one.
void BuildBusinessGrid(CListCtrlEx& grid, int rows)
{
    for (int row = 0; row < rows; ++row) {
        grid.InsertRow(row, BusinessText(row, 0));
        for (int column = 1; column < kBusinessColumns; ++column)
            grid.SetItemText(row, column, BusinessText(row, column));
    }
    QCoreApplication::processEvents();
}

// The reference: the same texts made one by one into a plain list.
QStringList BusinessList(int rows)
{
    QStringList values;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < kBusinessColumns; ++column)
            values.append(BusinessText(row, column));
    return values;
}

void BM_BusinessGridMemory(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        const HeldMemory held;
        const std::unique_ptr<CListCtrlEx> grid = MakeGrid();
        BuildBusinessGrid(*grid, rows);
        held.Report(state, GridTextBytes(*grid));
    }
}

void BM_BusinessListMemory(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        const HeldMemory held;
        const QStringList values = BusinessList(rows);
        held.Report(state, ListTextBytes(values));
    }
}

// What the texts of column 0, kept once the grid or list they came from is
// gone, still hold.
void BM_KeptTextsMemory(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        const HeldMemory held;
        QStringList kept;
        kept.reserve(rows);
        {
            const std::unique_ptr<CListCtrlEx> grid = MakeGrid();
            BuildBusinessGrid(*grid, rows);
            for (int row = 0; row < rows; ++row)
                kept.append(grid->GetItemText(row, 0));
        }
        held.Report(state, ListTextBytes(kept));
    }
}

void BM_PlainKeptTextsMemory(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        const HeldMemory held;
        QStringList kept;
        kept.reserve(rows);
        {
            const QStringList values = BusinessList(rows);
            for (int row = 0; row < rows; ++row)
                kept.append(values[row * kBusinessColumns]);
        }
        held.Report(state, ListTextBytes(kept));
    }
}

// The time of the same builds; emptying the grid counts, as the list is
// freed in its time.
void BM_BuildBusinessGrid(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::unique_ptr<CListCtrlEx> grid = MakeGrid();
    for (auto _ : state) {
        grid->DeleteAllRows();
        BuildBusinessGrid(*grid, rows);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_BuildBusinessList(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BusinessList(rows).data());
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_FillGridFromQuery)->Apply(BenchSizesAndKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQueryToStrings)->Apply(BenchSizesAndKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQueryToStringsShown)->Apply(BenchSizesAndKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortGridByAmount)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortParsedAmounts)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildBusinessGrid)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildBusinessList)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// One at a time (--benchmark_filter=Memory), in a process of their own: what
// other benchmarks left behind in the allocator blurs the resident set.
BENCHMARK(BM_GridMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainListMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusinessGridMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusinessListMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptTextsMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainKeptTextsMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
