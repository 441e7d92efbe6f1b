// 100 cell edits near the last row of a shown grid of 10,000, 100,000 and
// 1,000,000 keyed rows (each row with its record, as a query with a key
// column fills it), beside the same edits on a plain QTableView over a
// plain model: the editor laid over the cell and given its text, then
// hidden, the new text written back and the row marked changed.
#include "BusinessTexts.h"
#include "GridForm.h"
#include "QtBenchmarkMain.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr int kColumns = 4;
constexpr int kEdits = 100;
constexpr int kEditColumn = 1; // the product name

void GridSizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(10000)->Arg(100000)->Arg(1000000);
}

// The form measured is made the active window, as the user's form is: edits
// in a form that is not active cost several times as much, varying with the
// windows made before it.
void Activate(QWidget& form)
{
    form.activateWindow();
    QCoreApplication::processEvents();
}

// The form made, shown and its first events handled, to be measured.
template <typename Form>
std::unique_ptr<Form> Shown(std::unique_ptr<Form> made)
{
    made->form.show();
    QCoreApplication::processEvents();
    return made;
}

// The next text of an edit: one character more, or less again.
QString Edited(const QString& shown)
{
    return shown.endsWith(u'x') ? shown.chopped(1) : shown + u'x';
}

// A grid of each size, made once for every repetition.
GridForm& Grid(int rows)
{
    return KeptForBenchmarks<GridForm>(rows, [rows] {
        auto bench = std::make_unique<GridForm>(kColumns, kEditColumn);
        CListCtrlEx& grid = *bench->grid;
        for (int row = 0; row < rows; ++row) {
            grid.InsertRow(row, BusinessText(row, 0));
            grid.SetRowData(row, nullptr, QString::number(row + 1), kRowUnchanged);
            for (int column = 1; column < kColumns; ++column)
                grid.SetItemText(row, column, BusinessText(row, column));
        }
        return Shown(std::move(bench));
    });
}

void BM_GridEditsNearTheLastRow(benchmark::State& state)
{
    const int rows = int(state.range(0));
    GridForm& bench = Grid(rows);
    CListCtrlEx& grid = *bench.grid;
    Activate(bench.form);
    for (auto _ : state) {
        for (int row = rows - kEdits; row < rows; ++row) {
            grid.BeginEdit(row, kEditColumn);
            bench.editor->setText(Edited(bench.editor->text()));
            grid.EndEdit(true);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}
BENCHMARK(BM_GridEditsNearTheLastRow)->Apply(GridSizes)->Unit(benchmark::kMicrosecond);

// Rows of texts with a changed mark each, shown as they are.
class PlainRows : public QAbstractTableModel
{
public:
    explicit PlainRows(int rows)
        : m_rows(size_t(rows)), m_changed(size_t(rows), false)
    {
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < kColumns; ++column)
                m_rows[size_t(row)][size_t(column)] = BusinessText(row, column);
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return m_rows[size_t(index.row())][size_t(index.column())];
    }
    void SetText(const QModelIndex& index, const QString& text)
    {
        m_rows[size_t(index.row())][size_t(index.column())] = text;
        m_changed[size_t(index.row())] = true;
        emit dataChanged(index, index, {Qt::DisplayRole});
    }

private:
    std::vector<std::array<QString, kColumns>> m_rows;
    std::vector<bool> m_changed;
};

// A form of the grid form's size holding a table view of the rows and a
// line edit over its cells.
struct PlainForm
{
    explicit PlainForm(int rows)
        : model(rows), view(new QTableView(&form)), editor(new QLineEdit(view->viewport()))
    {
        form.resize(1000, 600);
        view->resize(1000, 600);
        view->setModel(&model);
        editor->hide();
    }
    QWidget form;
    PlainRows model;
    QTableView* view;
    QLineEdit* editor;
};

PlainForm& Plain(int rows)
{
    return KeptForBenchmarks<PlainForm>(rows, [rows] { return Shown(std::make_unique<PlainForm>(rows)); });
}

void BM_PlainEditsNearTheLastRow(benchmark::State& state)
{
    const int rows = int(state.range(0));
    PlainForm& bench = Plain(rows);
    Activate(bench.form);
    for (auto _ : state) {
        for (int row = rows - kEdits; row < rows; ++row) {
            const QModelIndex cell = bench.model.index(row, kEditColumn);
            bench.view->scrollTo(cell, QAbstractItemView::EnsureVisible);
            bench.editor->setText(bench.model.data(cell, Qt::DisplayRole).toString());
            bench.editor->setGeometry(bench.view->visualRect(cell));
            bench.editor->show();
            bench.editor->setFocus();
            bench.editor->setText(Edited(bench.editor->text()));
            bench.editor->hide();
            bench.model.SetText(cell, bench.editor->text());
        }
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}
BENCHMARK(BM_PlainEditsNearTheLastRow)->Apply(GridSizes)->Unit(benchmark::kMicrosecond);
} // namespace
