// A form holding a grid of 1,000,000 rows of eight short business texts
// (built cell by cell, as a form's actions build one) opened, shown and
// closed as its user closes it: the process's resident set before the form
// opened, while it was open and once it is gone and the application's loop
// has run on. Under the program's policy for freed memory, with nothing
// trimmed but what the program trims. Beside it, a plain dialog with
// delete-on-close showing the same texts in a QTableView over a plain model,
// closed the same way. Run each alone (--benchmark_filter), in a process of
// its own.
#include "BusinessTexts.h"
#include "D_T1.h"
#include "PlainTextsModel.h"
#include "QtBenchmarkMain.h"
#include "QvControls.h"
#include "ResidentSet.h"
#include "grid/ListCtrlEx.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <functional>

namespace {

const char* const kForm =
    "<html id='0'><head title='出库明细' pos='0,0,1000,600'/><body><dialog>"
    "<table id='7' pos='0,0,1000,600'><PARA><col_info>"
    "<col id='1' title='单号' width='90'/><col id='2' title='品名' width='120'/><col id='3' title='数量' width='60'/>"
    "<col id='4' title='单价' width='70'/><col id='5' title='金额' width='80'/><col id='6' title='日期' width='90'/>"
    "<col id='7' title='仓库' width='60'/><col id='8' title='经办' width='60'/>"
    "</col_info></PARA></table></dialog></body></html>";

// Closes the window as its user does and runs the loop until it is gone,
// then once more for the work its end posted.
void CloseAndLetGo(QWidget* window)
{
    const QPointer<QWidget> alive(window);
    window->close();
    while (alive) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

// Opens the window open() makes, fills it, closes it, and reports the
// resident set before, while open and after, in MB, and after over before.
void RunOpenAndClose(benchmark::State& state, const std::function<QWidget*(int rows)>& open)
{
    const int rows = int(state.range(0));
    // What any first window makes once (fonts, the style's pictures) is not
    // the form's: a small one goes first.
    if (QWidget* first = open(100))
        CloseAndLetGo(first);
    for (auto _ : state) {
        const double before = ResidentBytes();
        QWidget* window = open(rows);
        if (!window) {
            state.SkipWithError("the window was not made");
            return;
        }
        const double opened = ResidentBytes();
        CloseAndLetGo(window);
        const double after = ResidentBytes();
        state.counters["rss_before_MB"] = before / 1e6;
        state.counters["rss_open_MB"] = opened / 1e6;
        state.counters["rss_after_MB"] = after / 1e6;
        state.counters["after_per_before"] = after / before;
    }
}

void BM_ClosedGridFormMemory(benchmark::State& state)
{
    RunOpenAndClose(state, [](int rows) -> QWidget* {
        auto* form = new D_T1;
        form->SetBuilder(std::make_unique<QvControls>());
        if (!form->LoadDescription(QString::fromUtf8(kForm)) || !form->Create()) {
            delete form;
            return nullptr;
        }
        auto* grid = qobject_cast<CListCtrlEx*>(form->GetDlgItem(7 + D_T1::ControlIdBase));
        if (!grid) {
            delete form;
            return nullptr;
        }
        form->show();
        for (int row = 0; row < rows; ++row) {
            grid->InsertRow(row, BusinessText(row, 0));
            for (int column = 1; column < kBusinessColumns; ++column)
                grid->SetItemText(row, column, BusinessText(row, column));
        }
        QCoreApplication::processEvents();
        return form;
    });
}

// The plain dialog and its model, which the dialog owns.
void BM_ClosedPlainDialogMemory(benchmark::State& state)
{
    RunOpenAndClose(state, [](int rows) -> QWidget* {
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->resize(1000, 600);
        auto* model = new PlainTextsModel(kBusinessColumns);
        model->setParent(dialog);
        auto* view = new QTableView(dialog);
        view->resize(1000, 600);
        view->setModel(model);
        dialog->show();
        QStringList texts;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < kBusinessColumns; ++column)
                texts.append(BusinessText(row, column));
        model->SetTexts(std::move(texts));
        QCoreApplication::processEvents();
        return dialog;
    });
}

} // namespace

BENCHMARK(BM_ClosedGridFormMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosedPlainDialogMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
