// delrow on 5,000 selected rows (every tenth) of a 50,000-row grid of a real
// form, stored rows with keys listed by the last fill, beside the same rows
// removed plainly: a QTableView over a plain model of the rows' texts and
// keys, the selected rows' keys kept, the other rows kept in one pass and
// the deleted keys taken out of the keys the last fill listed.
// The grid and the table are filled (and the rows selected) outside the
// timing.
#include "D_T1.h"
#include "QvControls.h"
#include "grid/GridModel.h"
#include "grid/ListCtrlEx.h"
#include "xml/XmlDocument.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QSet>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
constexpr int kRows = 50000;
constexpr int kEvery = 10; // every tenth row is selected: 5,000 rows
constexpr int kKept = kRows - kRows / kEvery;

const char* const kForm =
    "<html id='0'><head title='t' pos='0,0,640,480'/><body><dialog>"
    "<table id='7' pos='0,0,600,460'><PARA><col_info><col id='1' title='名称' width='120'/>"
    "<col id='2' title='编码' width='80'/><col id='3' title='数量' width='80'/></col_info></PARA></table>"
    "</dialog></body></html>";

const char* const kAction = "<delrow><para_info table_id='7'/></delrow>";

// Empties the grid and appends rows 1 to kRows as stored rows, row n with
// key n; gives the keys joined by ",".
QString Refill(CListCtrlEx* grid)
{
    grid->DeleteAllRows();
    QStringList keys;
    for (int n = 1; n <= kRows; ++n) {
        const int row = grid->InsertRow(grid->GetItemCount(), QStringLiteral("名称 %1").arg(n));
        grid->SetItemText(row, 1, QStringLiteral("C%1").arg(n));
        grid->SetItemText(row, 2, QString::number(n % 97));
        grid->SetRowData(row, nullptr, QString::number(n), kRowUnchanged);
        keys.append(QString::number(n));
    }
    QCoreApplication::processEvents();
    return keys.join(u',');
}

// A form with the grid, or a skipped benchmark.
struct BenchForm
{
    explicit BenchForm(benchmark::State& state)
    {
        form.SetBuilder(std::make_unique<QvControls>());
        if (form.LoadDescription(QString::fromUtf8(kForm)) && form.Create())
            grid = qobject_cast<CListCtrlEx*>(form.GetDlgItem(7 + D_T1::ControlIdBase));
        if (!grid)
            state.SkipWithError("form not built");
    }

    D_T1 form;
    CListCtrlEx* grid = nullptr;
};

void BM_DelrowSelected(benchmark::State& state)
{
    BenchForm bench(state);
    CXmlDocument document;
    document.LoadXml(QString::fromUtf8(kAction));
    const CXmlNode action = *document.GetRoot();
    CFormActions& actions = bench.form.m_actions;
    for (auto _ : state) {
        state.PauseTiming();
        actions.m_strListedUids = Refill(bench.grid);
        QItemSelection selection;
        for (int row = kEvery - 1; row < kRows; row += kEvery)
            selection.select(bench.grid->GetModel()->index(row, 0), bench.grid->GetModel()->index(row, 0));
        bench.grid->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        actions.EndEvent(bench.form, true);
        state.ResumeTiming();

        if (!actions.Delrow(action, bench.form) || bench.grid->GetItemCount() != kKept) {
            state.SkipWithError("rows not deleted");
            break;
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * (kRows / kEvery));
}

// The rows of the plain table: three texts and a key each.
class PlainKeyedRows : public QAbstractTableModel
{
public:
    void Fill()
    {
        beginResetModel();
        m_rows.clear();
        QStringList keys;
        for (int n = 1; n <= kRows; ++n) {
            m_rows.push_back({{QStringLiteral("名称 %1").arg(n), QStringLiteral("C%1").arg(n), QString::number(n % 97)},
                              QString::number(n)});
            keys.append(QString::number(n));
        }
        m_listed = keys.join(u',');
        endResetModel();
    }
    // Removes the rows of the selection's ranges and gives their keys.
    QStringList Remove(const QItemSelection& selected)
    {
        std::vector<bool> gone(m_rows.size(), false);
        QStringList keys;
        for (const QItemSelectionRange& range : selected) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (!gone[size_t(row)])
                    keys.append(m_rows[size_t(row)].key);
                gone[size_t(row)] = true;
            }
        }
        beginResetModel();
        size_t kept = 0;
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (!gone[row])
                m_rows[kept++] = std::move(m_rows[row]);
        }
        m_rows.resize(kept);
        endResetModel();
        // The keys the last fill listed, but those deleted.
        const QSet<QString> deleted(keys.cbegin(), keys.cend());
        QStringList listed = m_listed.split(u',');
        listed.removeIf([&deleted](const QString& key) { return deleted.contains(key); });
        m_listed = listed.join(u',');
        return keys;
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_rows[size_t(index.row())].texts[size_t(index.column())]) : QVariant();
    }

private:
    struct Row
    {
        std::array<QString, 3> texts;
        QString key;
    };
    std::vector<Row> m_rows;
    QString m_listed;
};

void BM_PlainDeleteSelected(benchmark::State& state)
{
    PlainKeyedRows model;
    QTableView view;
    view.resize(600, 460);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setModel(&model);
    for (auto _ : state) {
        state.PauseTiming();
        model.Fill();
        QItemSelection selection;
        for (int row = kEvery - 1; row < kRows; row += kEvery)
            selection.select(model.index(row, 0), model.index(row, 2));
        view.selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        state.ResumeTiming();

        const QStringList keys = model.Remove(view.selectionModel()->selection());
        if (model.rowCount() != kKept || keys.size() != kRows / kEvery) {
            state.SkipWithError("rows not deleted");
            break;
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * (kRows / kEvery));
}

BENCHMARK(BM_DelrowSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDeleteSelected)->Unit(benchmark::kMillisecond);
} // namespace
