// The texts of grid rows (CGridRowTexts), beside a list of strings a row
// (a QStringList each), on 2,000 rows of 8 or 200 columns of short
// business texts, and on rows of 8 whose last cell holds 100 kB:
// - a cell read and its text set back while the text read is still held,
//   as ending an edit does (the editor shows the text it was given);
// - cells set with texts of other lengths than theirs (from another row and
//   column), turn about with their own texts.
#include "BusinessTexts.h"

#include "grid/GridRowTexts.h"

#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kRows = 2000;
constexpr int kBatch = 10000; // cells per iteration
constexpr int kLongCharacters = 50000; // 100 kB as UTF-16

// Arguments: the column count, and 1 for a long last cell.
int Columns(const benchmark::State& state)
{
    return int(state.range(0));
}

bool LongLast(const benchmark::State& state)
{
    return state.range(1) != 0;
}

// The text of a cell: a business text, or the long one.
QString CellText(int row, int column, int columns, bool longLast)
{
    if (longLast && column == columns - 1)
        return QString(kLongCharacters, QChar(u'长' + row % 50));
    return BusinessText(row, column % kBusinessColumns);
}

std::vector<QStringList> PlainRows(int columns, bool longLast)
{
    std::vector<QStringList> rows(kRows);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < columns; ++column)
            rows[size_t(row)].append(CellText(row, column, columns, longLast));
    return rows;
}

std::vector<CGridRowTexts> GridRows(int columns, bool longLast)
{
    std::vector<CGridRowTexts> rows(kRows);
    for (int row = 0; row < kRows; ++row) {
        std::vector<QString> texts;
        for (int column = 0; column < columns; ++column)
            texts.push_back(CellText(row, column, columns, longLast));
        rows[size_t(row)].SetTexts(texts);
    }
    return rows;
}

// Short cells spread over the rows, the same in every run.
std::vector<std::pair<int, int>> RandomCells(int columns, bool longLast)
{
    QRandomGenerator random(20261211);
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < kBatch; ++i)
        cells.emplace_back(random.bounded(kRows), random.bounded(longLast ? columns - 1 : columns));
    return cells;
}

void BM_GridRowTextsEditCells(benchmark::State& state)
{
    const size_t columns = size_t(Columns(state));
    std::vector<CGridRowTexts> rows = GridRows(Columns(state), LongLast(state));
    const auto cells = RandomCells(Columns(state), LongLast(state));
    for (auto _ : state) {
        for (const auto& [row, column] : cells) {
            const QString shown = rows[size_t(row)].Text(size_t(column), columns);
            rows[size_t(row)].SetText(size_t(column), columns, shown);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_PlainRowsEditCells(benchmark::State& state)
{
    std::vector<QStringList> rows = PlainRows(Columns(state), LongLast(state));
    const auto cells = RandomCells(Columns(state), LongLast(state));
    for (auto _ : state) {
        for (const auto& [row, column] : cells) {
            const QString shown = rows[size_t(row)][column];
            rows[size_t(row)][column] = shown;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The batch's texts: their own, and texts of other lengths.
struct BatchTexts
{
    QStringList own;
    QStringList other;
};

BatchTexts MakeBatchTexts(const std::vector<std::pair<int, int>>& cells)
{
    BatchTexts texts;
    for (const auto& [row, column] : cells) {
        texts.own.append(BusinessText(row, column % kBusinessColumns));
        texts.other.append(BusinessText(row + 1, (column + 3) % kBusinessColumns));
    }
    return texts;
}

// A text of its own for each cell, as an action or a query makes one.
QString Fresh(const QString& text)
{
    return QString(text.constData(), text.size());
}

void BM_GridRowTextsSetCells(benchmark::State& state)
{
    const size_t columns = size_t(Columns(state));
    std::vector<CGridRowTexts> rows = GridRows(Columns(state), LongLast(state));
    const auto cells = RandomCells(Columns(state), LongLast(state));
    const BatchTexts batch = MakeBatchTexts(cells);
    bool turn = false;
    for (auto _ : state) {
        const QStringList& texts = turn ? batch.own : batch.other;
        for (int i = 0; i < kBatch; ++i)
            rows[size_t(cells[size_t(i)].first)].SetText(size_t(cells[size_t(i)].second), columns, Fresh(texts[i]));
        turn = !turn;
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_PlainRowsSetCells(benchmark::State& state)
{
    std::vector<QStringList> rows = PlainRows(Columns(state), LongLast(state));
    const auto cells = RandomCells(Columns(state), LongLast(state));
    const BatchTexts batch = MakeBatchTexts(cells);
    bool turn = false;
    for (auto _ : state) {
        const QStringList& texts = turn ? batch.own : batch.other;
        for (int i = 0; i < kBatch; ++i)
            rows[size_t(cells[size_t(i)].first)][cells[size_t(i)].second] = Fresh(texts[i]);
        turn = !turn;
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void Shapes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"columns", "long_last"});
    benchmark->Args({8, 0})->Args({200, 0})->Args({8, 1});
}

BENCHMARK(BM_GridRowTextsEditCells)->Apply(Shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRowsEditCells)->Apply(Shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridRowTextsSetCells)->Apply(Shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRowsSetCells)->Apply(Shapes)->Unit(benchmark::kMicrosecond);
} // namespace
