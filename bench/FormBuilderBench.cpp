// Opening a form of 30, 300 and 3,000 controls with the real builder, timed
// in rounds with the same widgets created by hand at the same places: what
// the description, the builder and the form window cost on top of Qt itself,
// and whether the cost grows with the controls and no faster than Qt's own.
//
// The hand-made window looks and behaves as the form does, each setting made
// the plain way: a white background through the window's palette (which has
// Qt draw every control's frame afresh instead of from the style's pictures
// of the application palette), labels aligned to the top left and wrapping,
// buttons that never take Enter as a default button.
#include "D_T1.h"
#include "PairedRounds.h"
#include "QvControls.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

constexpr int Kinds = 5;

QRect PlaceOf(int i)
{
    return QRect((i % 10) * 95, (i / 10) * 26, 90, 22);
}

QString LargeForm(int controlCount)
{
    QString controls;
    for (int i = 0; i < controlCount; ++i) {
        const QRect r = PlaceOf(i);
        const QString pos = QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.right() + 1).arg(r.bottom() + 1);
        const int id = i + 1;
        switch (i % Kinds) {
        case 0:
            controls += QStringLiteral("<static id='%1' pos='%2' value='标签%1'/>").arg(id).arg(pos);
            break;
        case 1:
            controls += QStringLiteral("<textbox id='%1' pos='%2' value='文本%1'><ACTION><EN_CHANGE id='0'>"
                                       "<query_to_wnd sql='select 1'/></EN_CHANGE></ACTION></textbox>")
                            .arg(id).arg(pos);
            break;
        case 2:
            controls += QStringLiteral("<button id='%1' pos='%2' value='按钮%1' style='1'><ACTION><CLICK log='1'>"
                                       "<run_sql sql='update t set a=1 where uid_0={{c%1}}'/></CLICK></ACTION></button>")
                            .arg(id).arg(pos);
            break;
        case 3:
            controls += QStringLiteral("<droplist id='%1' pos='%2' value='甲;乙;丙'/>").arg(id).arg(pos);
            break;
        default:
            controls += QStringLiteral("<datectrl id='%1' pos='%2' value='2024-03-09'/>").arg(id).arg(pos);
            break;
        }
    }
    return QStringLiteral("<html version='1.0' id='0'><head title='大表单' pos='0,0,960,800'/>"
                          "<body><dialog>%1</dialog></body></html>").arg(controls);
}

// The same kinds of widgets made by hand with plain Qt classes at the same
// places, in a window that looks as the form's does, shown.
void SameWidgetsByHand(int controlCount, const QFont& font)
{
    QDialog window;
    window.setWindowTitle(QStringLiteral("大表单"));
    window.setGeometry(0, 0, 960, 800);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    for (int i = 0; i < controlCount; ++i) {
        const int id = i + 1;
        // Place and font first: a text laid out before them is laid out again.
        const auto placed = [&](QWidget* control) {
            control->setGeometry(PlaceOf(i));
            control->setFont(font);
        };
        switch (i % Kinds) {
        case 0: {
            auto* label = new QLabel(&window);
            placed(label);
            label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            label->setWordWrap(true);
            label->setText(QStringLiteral("标签%1").arg(id));
            break;
        }
        case 1: {
            auto* edit = new QLineEdit(&window);
            placed(edit);
            edit->setText(QStringLiteral("文本%1").arg(id));
            break;
        }
        case 2: {
            auto* button = new QPushButton(&window);
            placed(button);
            button->setAutoDefault(false);
            button->setText(QStringLiteral("按钮%1").arg(id));
            break;
        }
        case 3: {
            auto* list = new QComboBox(&window);
            placed(list);
            list->setEditable(true);
            list->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
            list->setCurrentIndex(-1);
            break;
        }
        default: {
            auto* date = new QDateTimeEdit(QDate(2024, 3, 9), &window);
            placed(date);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            date->setCalendarPopup(true);
            break;
        }
        }
    }
    window.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(&window);
}

// A form opened with the real builder and the same widgets made by hand,
// in rounds (PairedRounds.h).
void BM_OpenForm(benchmark::State& state)
{
    const int controlCount = int(state.range(0));
    const QString text = LargeForm(controlCount);
    const QFont font = QApplication::font();
    RunPairedRounds(
        state,
        [&] {
            D_T1 form;
            form.SetBuilder(std::make_unique<QvControls>());
            form.LoadDescription(text);
            form.Create();
            form.setAttribute(Qt::WA_DeleteOnClose, false);
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(form.GetDlgItem(controlCount + D_T1::ControlIdBase));
        },
        [&] { SameWidgetsByHand(controlCount, font); });
}
BENCHMARK(BM_OpenForm)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
