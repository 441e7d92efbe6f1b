/*
 * A widget that either fits a loaded image into its client area or draws a report chart from the
 * rows of a grid. The paint event and the offscreen renders share Paint, which picks the drawing
 * by kind. The grid is held through a QPointer, so once the grid is destroyed the row count
 * becomes zero and the texts come back empty. RenderBuffered draws the report chart offscreen and
 * hands the encoded bytes to WriteFileDurably.
 */
#include "QvPicture.h"

#include "ChartPainter.h"
#include "ChartTexts.h"
#include "grid/ListCtrlEx.h"
#include "grid/ListHelpers.h"

#include "durable/DurableFile.h"

#include <QBuffer>
#include <QPainter>

QvPicture::QvPicture(QWidget* parent)
    : QWidget(parent)
    , m_strTitle(ChartTexts::DefaultTitle)
{
}

QvPicture::~QvPicture() = default;

void QvPicture::SetKind(int kind)
{
    // The kind is not checked here; for a kind that is not drawn, the paint event paints nothing
    // at all.
    m_nKind = kind;
}

bool QvPicture::LoadPicture(const QString& path)
{
    // Resetting the image first means a failed load leaves a null image, which DrawPicture skips.
    m_image = QImage();
    return m_image.load(path);
}

bool QvPicture::LoadPictureData(const QByteArray& bytes)
{
    m_image = QImage();
    return m_image.loadFromData(bytes);
}

void QvPicture::SetGrid(CListCtrlEx* grid)
{
    m_pGrid = grid;
}

CListCtrlEx* QvPicture::Grid() const
{
    return m_pGrid.data();
}

QvChartSeries* QvPicture::Series(int index)
{
    // Returns null outside 0 to MaxSeries - 1, whatever the current series count.
    return index >= 0 && index < MaxSeries ? &m_series[static_cast<size_t>(index)] : nullptr;
}

bool QvPicture::SetSeriesCount(int count)
{
    // A refused count leaves the previous count in place.
    if (count < 0 || count > MaxSeries) {
        m_strError = ChartTexts::TooManySeries.arg(MaxSeries);
        return false;
    }
    m_strError.clear();
    m_nSeries = count;
    return true;
}

void QvPicture::Redraw()
{
    update();
}

QImage QvPicture::RenderImage()
{
    return RenderKind(m_nKind);
}

QImage QvPicture::RenderKind(int kind)
{
    // The image has the widget's current size; for a kind Paint does not draw, it stays plain
    // white.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint(painter, image.size(), kind);
    return image;
}

bool QvPicture::RenderBuffered(const QString& path, QString* failure)
{
    // The report kind is drawn whatever m_nKind holds, and the widget is then asked to repaint
    // separately.
    const QImage image = RenderKind(KindReport);
    update();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, qPrintable(ChartTexts::SaveFormat));
    return WriteFileDurably(path, bytes, failure);
}

void QvPicture::paintEvent(QPaintEvent*)
{
    // Returns before a painter is made, so an unknown kind leaves the widget unpainted, not even
    // white.
    if (m_nKind != KindPicture && m_nKind != KindReport && m_nKind != KindPanel && m_nKind != KindPanelRows)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    Paint(painter, size(), m_nKind);
}

void QvPicture::Paint(QPainter& painter, const QSize& client, int kind)
{
    // Only the chart kinds turn on antialiasing; the picture sets smooth scaling itself.
    if (kind == KindPicture) {
        DrawPicture(painter, client);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    CChartPainter g(painter);
    if (kind == KindReport)
        DrawReportChart(g, client.width(), client.height());
    else if (kind == KindPanel || kind == KindPanelRows)
        DrawPanelChart(g, client.width(), client.height());
}

void QvPicture::DrawPicture(QPainter& painter, const QSize& client)
{
    const int w = client.width();
    const int h = client.height();
    const int pw = m_image.width();
    const int ph = m_image.height();
    if (m_image.isNull() || w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return;
    QRect target;
    // Compares w/h with pw/ph by cross-multiplying in 64 bits. A 400x300 control showing an
    // 800x400 image gives 160000 < 240000, so the image takes the full width at 200 pixels high,
    // starting at y 50.
    if (static_cast<qint64>(w) * ph < static_cast<qint64>(h) * pw) {
        const int height = static_cast<int>(static_cast<qint64>(w) * ph / pw);
        target = QRect(0, (h - height) / 2, w, height);
    } else {
        // Otherwise the image takes the full height and is centred across the width.
        const int width = static_cast<int>(static_cast<qint64>(h) * pw / ph);
        target = QRect((w - width) / 2, 0, width, h);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

int QvPicture::GridRows() const
{
    return m_pGrid ? m_pGrid->GetItemCount() : 0;
}

QString QvPicture::GridText(int row, int column) const
{
    return m_pGrid ? m_pGrid->GetItemText(row, column) : QString();
}

QString QvPicture::ColumnTitle(int column) const
{
    return m_pGrid ? GetListColumnTitle(m_pGrid.data(), column) : QString();
}
