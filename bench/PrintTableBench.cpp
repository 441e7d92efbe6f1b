// A grid printed as a table of 50 rows a page through its form's print
// description: its pages made for the print preview and printed to a PDF
// file, with short business texts and with texts two to three times the
// width of their cells, beside the same pages drawn with plain QPainter
// calls: the same ruling, headers, footer and cells, each cell's text
// measured and, when too wide, drawn in the largest smaller font that fits.
#include "BusinessTexts.h"
#include "QtBenchmarkMain.h"

#include "FormPrinter.h"
#include "PrintSource.h"
#include "xml/XmlDocument.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace
{
constexpr int kColumns = 5;
constexpr int kRowsPerPage = 50;
constexpr int kRowHeight = 48;
constexpr int kHeaderHeight = 60;
constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr int kTableHeight = 2700;
constexpr int kFontPixels = 33;   // the table font "30": -250 tenths of a point
constexpr std::array<int, kColumns> kWidths{300, 400, 200, 250, 300};
constexpr std::array<int, kColumns> kAligns{37, 37, 38, 38, 37};
const QString kFace = QStringLiteral("宋体");
const std::array<QString, kColumns> kTitles{QStringLiteral("单号"), QStringLiteral("品名"), QStringLiteral("数量"),
                                           QStringLiteral("单价"), QStringLiteral("日期")};

void Sizes(benchmark::internal::Benchmark* bench)
{
    // Arguments: rows, and 1 for texts wider than their cells.
    for (const int rows : {1000, 10000, 100000})
        bench->Args({rows, 0});
    for (const int rows : {1000, 3000, 10000})
        bench->Args({rows, 1});
}

// The text of a cell; a wide one repeats it to 2.5 times its cell's width
// in the table font.
QString CellText(int row, int column, bool wide)
{
    const QString text = BusinessText(row, column);
    if (!wide)
        return text;
    QString longer = text;
    const int characters = kWidths[size_t(column)] * 5 / 2 / kFontPixels;
    while (longer.size() < characters)
        longer += text;
    return longer.left(characters);
}

// The grid of a form, as the print description reads it.
class TableSource : public IPrintSource
{
public:
    TableSource(int rows, bool wide)
    {
        m_rows.resize(size_t(rows));
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < kColumns; ++column)
                m_rows[size_t(row)][size_t(column)] = CellText(row, column, wide);
    }
    int Rows() const { return int(m_rows.size()); }
    const QString& Text(int row, int column) const { return m_rows[size_t(row)][size_t(column)]; }

    QString ControlText(int) const override { return {}; }
    bool IsChecked(int) const override { return false; }
    int TableRowCount(int) const override { return Rows(); }
    int TableHeaderCount(int) const override { return kColumns; }
    QString TableHeaderText(int, int column) const override { return kTitles[size_t(column)]; }
    QString TableItemText(int, int row, int column) const override
    {
        return row < Rows() && column >= 0 && column < kColumns ? Text(row, column) : QString();
    }
    void SetControlTextById(int, const QString&) override {}
    void PostClick(int) override {}

private:
    std::vector<std::array<QString, kColumns>> m_rows;
};

QString TableXml()
{
    QString head;
    QString columns;
    for (int column = 0; column < kColumns; ++column) {
        head += QStringLiteral(R"(<c row_id="1" row_height="%1" title="%2"/>)").arg(kHeaderHeight).arg(kTitles[size_t(column)]);
        columns += QStringLiteral(R"(<c width="%1" col_id="%2" align="%3"/>)")
                       .arg(kWidths[size_t(column)])
                       .arg(column + 1)
                       .arg(kAligns[size_t(column)]);
    }
    return QStringLiteral(R"(<print><print_para left="%1" top="%2">
  <table_print font="30" value="5" pos="0,0,1900,%3" format="0">
    <head_info_print row_height="%4">%5</head_info_print>
    <col_info_print count_in_page="%6" row_height="%7">%8</col_info_print>
  </table_print></print_para></print>)")
        .arg(kLeft)
        .arg(kTop)
        .arg(kTableHeight)
        .arg(kHeaderHeight)
        .arg(head)
        .arg(kRowsPerPage)
        .arg(kRowHeight)
        .arg(columns);
}

// The pages of a job: (painter, device, page), page from 1.
using PageDrawer = std::function<void(QPainter&, const QPaintDevice&, int)>;

// The program's pages: the form printer over the grid.
struct FormPages
{
    FormPages(int rows, bool wide) : source(rows, wide), printer(source)
    {
        document.LoadXml(TableXml());
        printer.m_printElement = document.GetRoot();
    }
    int Count() { return printer.OnPrintBegin(); }
    void Draw(QPainter& painter, const QPaintDevice& device, int page) { printer.OnPrintPage(painter, device, page); }

    TableSource source;
    CXmlDocument document;
    CFormPrinter printer;
};

// The same pages drawn plainly, in tenths of a millimetre.
class PlainPages
{
public:
    PlainPages(int rows, bool wide) : m_source(rows, wide) {}
    int Count() const { return (m_source.Rows() + kRowsPerPage - 1) / kRowsPerPage; }

    void Draw(QPainter& painter, const QPaintDevice& device, int page)
    {
        m_fonts.clear();
        painter.save();
        painter.resetTransform();
        painter.scale(device.logicalDpiX() / 254.0, device.logicalDpiY() / 254.0);
        const int right = kLeft + std::accumulate(kWidths.begin(), kWidths.end(), 0);
        const QPen thick(Qt::black, 2, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
        const QPen thin(Qt::black, 0);
        UseFont(painter, kFontPixels);
        painter.drawText(QRect(QPoint(kLeft, kTop + kTableHeight - 50), QPoint(right - 1, kTop + kTableHeight - 1)),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         QStringLiteral("第 %1/%2 页").arg(page).arg(Count()));
        const int headerBottom = kTop + kHeaderHeight;
        painter.setPen(thick);
        painter.drawLine(kLeft, kTop, right, kTop);
        painter.drawLine(kLeft, headerBottom, right, headerBottom);
        painter.setPen(thin);
        int x = kLeft;
        for (int column = 0; column < kColumns; ++column) {
            DrawFitted(painter, kTitles[size_t(column)], QRect(x, kTop, kWidths[size_t(column)], kHeaderHeight), 37);
            x += kWidths[size_t(column)];
        }
        const int first = (page - 1) * kRowsPerPage;
        const int rows = std::min(kRowsPerPage, m_source.Rows() - first);
        const int bottom = headerBottom + rows * kRowHeight;
        for (int r = 1; r <= rows; ++r) {
            painter.setPen(r == rows ? thick : thin);
            painter.drawLine(kLeft, headerBottom + r * kRowHeight, right, headerBottom + r * kRowHeight);
        }
        painter.setPen(thick);
        painter.drawLine(kLeft, kTop, kLeft, bottom);
        x = kLeft;
        for (int column = 0; column < kColumns; ++column) {
            x += kWidths[size_t(column)];
            painter.setPen(column + 1 == kColumns ? thick : thin);
            painter.drawLine(x, kTop, x, bottom);
        }
        for (int r = 0; r < rows; ++r) {
            x = kLeft;
            for (int column = 0; column < kColumns; ++column) {
                DrawFitted(painter, m_source.Text(first + r, column),
                           QRect(x, headerBottom + r * kRowHeight, kWidths[size_t(column)], kRowHeight),
                           kAligns[size_t(column)]);
                x += kWidths[size_t(column)];
            }
        }
        painter.restore();
    }

private:
    const QFontMetricsF& UseFont(QPainter& painter, int pixels)
    {
        auto found = m_fonts.find(pixels);
        if (found == m_fonts.end()) {
            QFont font(kFace);
            font.setPixelSize(pixels);
            found = m_fonts.insert(pixels, {font, QFontMetricsF(font)});
        }
        painter.setFont(found->first);
        return found->second;
    }

    // The text inset as the program insets it; one too wide shrinks to the
    // size its width gives, then down to the first that fits.
    void DrawFitted(QPainter& painter, const QString& text, QRect cell, int align)
    {
        cell.adjust(3, 2, -3, -2);
        const int flags = (align & 2 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter | Qt::TextSingleLine;
        const double width = m_fonts.find(kFontPixels)->second.horizontalAdvance(text);
        if (align == 37 && width > cell.width()) {
            int pixels = std::max(1, int(kFontPixels * cell.width() / width));
            while (pixels > 1 && UseFont(painter, pixels).horizontalAdvance(text) > cell.width())
                --pixels;
            UseFont(painter, pixels);
            painter.drawText(cell, flags, text);
            UseFont(painter, kFontPixels);
            return;
        }
        painter.drawText(cell, flags, text);
    }

    TableSource m_source;
    QHash<int, std::pair<QFont, QFontMetricsF>> m_fonts;
};

// Every page of the job onto the printer.
template <typename Pages>
void PrintJob(Pages& pages, QPrinter& printer)
{
    QPainter painter(&printer);
    const int count = pages.Count();
    for (int page = 1; page <= count; ++page) {
        if (page > 1)
            printer.newPage();
        pages.Draw(painter, printer, page);
    }
}

// The pages made for the preview widget, as the print preview makes them.
template <typename Pages>
void Preview(benchmark::State& state)
{
    Pages pages(int(state.range(0)), state.range(1) != 0);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                     [&pages](QPrinter* target) { PrintJob(pages, *target); });
    for (auto _ : state)
        preview.updatePreview();
    if (preview.pageCount() != pages.Count())
        state.SkipWithError("the preview lacks pages");
}

// The pages printed into a PDF file.
template <typename Pages>
void PrintToPdf(benchmark::State& state)
{
    Pages pages(int(state.range(0)), state.range(1) != 0);
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("table.pdf")));
    for (auto _ : state)
        PrintJob(pages, printer);
}

void BM_PreviewTable(benchmark::State& state)
{
    Preview<FormPages>(state);
}
void BM_PlainPreviewTable(benchmark::State& state)
{
    Preview<PlainPages>(state);
}
void BM_PrintTableToPdf(benchmark::State& state)
{
    PrintToPdf<FormPages>(state);
}
void BM_PlainPrintTableToPdf(benchmark::State& state)
{
    PrintToPdf<PlainPages>(state);
}
BENCHMARK(BM_PreviewTable)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPreviewTable)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintTableToPdf)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPrintTableToPdf)->Apply(Sizes)->Unit(benchmark::kMillisecond);
} // namespace
