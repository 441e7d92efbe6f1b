// The report charts of QvPicture: bars and lines over categories (kind 2)
// and panel charts of several zero lines (kinds 3 and 5).
#include "QvPicture.h"

#include "ChartPainter.h"
#include "text/NumberText.h"
#include "text/TextSplit.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr quint32 TextColour = 0x64FF0000;
constexpr quint32 GridColour = 0x32FF0000;
constexpr quint32 CaptionColour = 0xC80A0AFF;
constexpr int TextPoints = 9;
constexpr int AxisGap = 30;     // kind 2: category axis above the bottom edge
constexpr int PlotMargin = 50;  // kind 2: value axis from the left, plot end from the right
constexpr int PlotTop = 120;    // kind 2: highest grid line
constexpr int LegendSwatch = 42;
constexpr int LegendCharWidth = 14;

quint32 TrendColour(quint32 argb)
{
    // Keeps the colour's red, green and blue and replaces its alpha with 0x64, so trend lines are
    // drawn partly transparent.
    return (argb & 0x00FFFFFF) | 0x64000000;
}

} // namespace

void QvPicture::DrawReportChart(CChartPainter& g, int w, int h)
{
    const int axisY = h - AxisGap;
    g.DrawArrowLine(QPointF(PlotMargin, axisY), QPointF(w - PlotMargin, axisY), 2, m_clrAxis);
    // The column fields are 1-based, and the grid's columns start at 0.
    g.DrawTextAligned(ColumnTitle(m_nLabelColumn - 1), QRectF(w - 150, h - 25, 115, 20),
                      Qt::AlignRight | Qt::AlignVCenter, TextPoints, m_clrAxis);
    g.DrawArrowLine(QPointF(PlotMargin, axisY), QPointF(PlotMargin, 100), 2, m_clrAxis);
    g.DrawTextAt(m_strYCaption, QPointF(36, 75), TextPoints, m_clrAxis);
    g.DrawTextAligned(m_strTitle, QRectF(0, 10, w, 100), Qt::AlignHCenter | Qt::AlignTop, 18, TextColour);

    const int max = TextToInt(m_strMax);
    const double quarter = max / 4.0;
    const int plotHeight = axisY - PlotTop;
    // The four grid lines run down from PlotTop, labelled max, three quarters, a half and a
    // quarter of max; the zero line on the axis gets no label. With h 400, axisY is 370,
    // plotHeight 250 and step 62, so the lines fall at 120, 182, 244 and 306.
    const int step = plotHeight / 4;
    for (int k = 0; k < 4; ++k) {
        const int y = PlotTop + k * step;
        g.DrawLine(QPointF(PlotMargin, y), QPointF(w - PlotMargin, y), 1, GridColour);
        g.DrawTextAligned(TrimNumberZeros(FormatFixedTwo(max - k * quarter)), QRectF(0, y - 20, PlotMargin, 40),
                          Qt::AlignRight | Qt::AlignVCenter, TextPoints, TextColour);
    }

    // Without a positive maximum there is no scale to place values on.
    const bool scaled = max > 0;
    const int rows = GridRows();
    const int series = m_nSeries;
    // Each series moves right by half the previous series' bar width plus half its own, so its
    // bars stand beside the earlier ones: widths 50 and 30 shift the second series by 40.
    int firstX = PlotMargin;
    for (int s = 0; s < series; ++s) {
        const QvChartSeries& record = m_series[static_cast<size_t>(s)];
        if (s > 0)
            firstX += m_series[static_cast<size_t>(s - 1)].m_nBarWidth / 2 + record.m_nBarWidth / 2;
        QVector<QPointF> points;
        for (int r = 0; r < rows; ++r) {
            // The division by the series count happens only inside the loop, where the count is at
            // least 1.
            const int x = firstX + m_nSpacing / series + r * m_nSpacing;
            if (s == 0) {
                // The category labels are drawn once, during the first series. The box is
                // m_nSpacing + 400 wide, so its centre comes to the first series' bar x, minus
                // half its bar width, plus half of m_nLabelShift.
                const int labelX = m_nSpacing / series + r * m_nSpacing + m_nLabelShift / 2
                                   - m_series[0].m_nBarWidth / 2 - m_nSpacing / 2 - 150;
                g.DrawTextAligned(GridText(r, m_nLabelColumn - 1), QRectF(labelX, h - 28, m_nSpacing + 400, 100),
                                  Qt::AlignHCenter | Qt::AlignTop, TextPoints, TextColour);
            }
            // Without a scale the labels are still drawn, but no bar, point or value text is, so
            // the points stay empty.
            if (!scaled)
                continue;
            const QString text = GridText(r, record.m_nValueColumn - 1);
            // A value equal to max reaches PlotTop: with max 100 and plotHeight 250, a value of 40
            // lands 100 pixels above the axis.
            const int y = static_cast<int>(axisY - TextToInt(text) * (static_cast<double>(plotHeight) / max));
            if (record.m_nBarFlag >= 1)
                g.DrawLine(QPointF(x, axisY), QPointF(x, y), record.m_nBarWidth, record.m_clrColour);
            points.append(QPointF(x, y));
            // The box ends at the point, and its text is bottom-aligned, so the value sits just
            // above its bar top.
            g.DrawTextAligned(text, QRectF(x - 100, y - 100, 200, 100), Qt::AlignHCenter | Qt::AlignBottom,
                              TextPoints, TextColour);
        }
        if (record.m_nLineStyle >= 1) {
            g.DrawPointMarks(points, 4, record.m_clrColour);
            g.DrawCurve(points, 2, record.m_clrColour);
        }
    }
    DrawLegend(g, w - PlotMargin);
}

void QvPicture::DrawLegend(CChartPainter& g, int right)
{
    // The legend runs right to left from the last series, with each name estimated at 14 pixels
    // per character. A 5-character name takes 70 pixels, its swatch spans from 42 to 30 pixels
    // left of that, and the next entry ends where this swatch starts.
    int x = right;
    for (int s = m_nSeries - 1; s >= 0; --s) {
        const QvChartSeries& record = m_series[static_cast<size_t>(s)];
        const QString name = ColumnTitle(record.m_nValueColumn - 1);
        const int left = x - LegendCharWidth * static_cast<int>(name.size());
        g.DrawLine(QPointF(left - LegendSwatch, 60), QPointF(left - 30, 60), 12, record.m_clrColour);
        g.DrawTextAt(name, QPointF(left - 28, 52), TextPoints, TextColour);
        x = left - LegendSwatch;
    }
}

void QvPicture::DrawPanelChart(CChartPainter& g, int w, int h)
{
    const int base = h - 20;
    g.DrawTextAligned(m_strTitle, QRectF(0, 10, w, 50), Qt::AlignHCenter | Qt::AlignTop, 12, TextColour);
    g.DrawTextAt(m_strText4, QPointF(w - TextToInt(m_strText3), 20), TextPoints, CaptionColour);
    g.DrawTextAt(m_strYCaption, QPointF(TextToInt(m_strMax), 20), TextPoints, CaptionColour);

    const double chartMax = TextToDouble(m_strMax);
    int first = 0;
    int last = GridRows() - 1;
    // Kind 5 shows only a window of rows: first is clamped at 0, and last is no more than first +
    // m_nRowCount - 1. A count of 0 or less leaves no rows to draw.
    if (m_nKind == KindPanelRows) {
        first = std::max(m_nFirstRow, 0);
        last = std::min(last, first + m_nRowCount - 1);
    }
    const int series = m_nSeries;
    int firstX = 0;
    for (int s = 0; s < series; ++s) {
        const QvChartSeries& record = m_series[static_cast<size_t>(s)];
        if (s > 0)
            firstX += m_series[static_cast<size_t>(s - 1)].m_nBarWidth / 2 + record.m_nBarWidth / 2;
        const double panelMax = record.m_fPanelMax != 0 ? record.m_fPanelMax : chartMax;
        // The panel position is a fraction of base measured up from it: 0 puts the zero line at
        // base, and 0.5 puts it halfway up.
        const double zeroY = base - record.m_fPanelPos * base;
        g.DrawArrowLine(QPointF(0, zeroY), QPointF(w - 5, zeroY), 1, m_clrAxis);
        // Holds, for this series, the window index of the last row with a marker text; case 4
        // reads it. The value left after painting is that of the last series drawn.
        m_nCurvePoints = -1;
        // A scale maximum of 0 leaves nothing to place the values on.
        if (panelMax == 0 || !std::isfinite(panelMax))
            continue;
        // A value of panelMax rises base - 20 pixels above the zero line: to y 20 when the zero
        // line sits at base.
        const double unit = (base - 20) / panelMax;
        QVector<QPointF> points;
        double x = firstX + 10;
        for (int r = first; r <= last; ++r) {
            const int index = r - first;
            const QString text = GridText(r, record.m_nValueColumn - 1);
            const double value = TextToDouble(text);
            // The offset is added to the value before scaling, so it shifts every point of the
            // series by the same amount.
            const double y = zeroY - value * unit - record.m_fOffset * unit;
            // The first row steps in by m_nSpacing / series from firstX + 10, and every later row
            // by a whole m_nSpacing.
            x += index == 0 ? m_nSpacing / series : m_nSpacing;
            const QString marker = record.m_nMarkerColumn >= 1 ? GridText(r, record.m_nMarkerColumn - 1) : QString();
            if (!marker.isEmpty())
                m_nCurvePoints = index;
            // Bars are drawn only when the flag is exactly 1; a flag of 2 draws the trend channel
            // instead.
            if (record.m_nBarFlag == 1)
                g.DrawLine(QPointF(x, zeroY), QPointF(x, y), record.m_nBarWidth, record.m_clrColour);
            points.append(QPointF(x, y));
            // The labels are drawn once, during the first series, just under that series' zero
            // line.
            if (s == 0 && m_nLabelColumn >= 1) {
                const int labelX = m_nSpacing / series + index * m_nSpacing + m_nLabelShift / 2
                                   - m_series[0].m_nBarWidth / 2 - m_nSpacing / 2;
                g.DrawTextAligned(GridText(r, m_nLabelColumn - 1), QRectF(labelX, zeroY + 2, m_nSpacing, 100),
                                  Qt::AlignHCenter | Qt::AlignTop, TextPoints, TextColour);
            }
            // The series is named beside its first point, in its own colour.
            if (index == 0)
                g.DrawTextAt(ColumnTitle(record.m_nValueColumn - 1), QPointF(x + 6, y - 18), TextPoints,
                             record.m_clrColour);
            if (record.m_nMarkerColumn >= 1 && !text.isEmpty()) {
                // The marker's box ends 100 pixels above a point at or above the zero line and 80
                // pixels above one below it. The text is bottom-aligned in a box 100 * m_nSpacing
                // + 200 wide, centred on x.
                const double top = y <= zeroY ? y - 100 : y - 80;
                g.DrawTextAligned(marker, QRectF(x - 50.0 * m_nSpacing - 100, top, 100.0 * m_nSpacing + 200, 100),
                                  Qt::AlignHCenter | Qt::AlignBottom, TextPoints, TextColour);
            }
        }
        switch (record.m_nLineStyle) {
        case 1:
            g.DrawPointMarks(points, record.m_nMarkSize, record.m_clrColour);
            g.DrawCurve(points, record.m_nMarkSize, record.m_clrColour);
            break;
        case 2:
            g.DrawPointMarks(points, record.m_nMarkSize, record.m_clrColour);
            break;
        case 3:
            g.DrawCurve(points, record.m_nMarkSize, record.m_clrColour);
            break;
        case 4:
            g.DrawPointMarks(points, record.m_nMarkSize, record.m_clrColour);
            // The curve stops at the last marked point when that point lies strictly inside the
            // series. With 10 points and a marker last on index 6, the first 7 points are joined;
            // a marker only on the first or last point leaves the full curve.
            g.DrawCurve(m_nCurvePoints > 0 && m_nCurvePoints < points.size() - 1 ? points.first(m_nCurvePoints + 1)
                                                                                  : points,
                        record.m_nMarkSize, record.m_clrColour);
            break;
        default:
            break;
        }
        if (record.m_nBarFlag == 2)
            DrawTrendChannel(g, points, record.m_clrColour, w, h);
        if (!points.isEmpty())
            DrawTrendLine(g, QPointF(0, points.last().y()), QPointF(w, points.last().y()), record.m_clrColour, w, h);
    }
    DrawLegend(g, w - 5);
}

void QvPicture::DrawTrendLine(CChartPainter& g, QPointF a, QPointF b, quint32 argb, int w, int h)
{
    const quint32 colour = TrendColour(argb);
    // Two equal points give no direction, so nothing is drawn; this also covers a channel whose
    // two ends are the same point.
    if (a == b)
        return;
    if (a.x() == b.x()) {
        g.DrawLine(QPointF(a.x(), 0), QPointF(a.x(), h), 1, colour);
        return;
    }
    // The line through a and b is extended to x 0 and x w: a (10,100) and b (20,80) give a slope
    // of -2 and a y of 120 at x 0.
    const double slope = (b.y() - a.y()) / (b.x() - a.x());
    g.DrawLine(QPointF(0, a.y() - slope * a.x()), QPointF(w, a.y() + slope * (w - a.x())), 1, colour);
}

void QvPicture::DrawTrendChannel(CChartPainter& g, const QVector<QPointF>& points, quint32 argb, int w, int h)
{
    if (points.isEmpty())
        return;
    // Returns the index, within [from, to), of the smallest y (the highest point on screen) when
    // highest is true, or of the largest y otherwise; ties keep the earliest index.
    const auto extreme = [&points](qsizetype from, qsizetype to, bool highest) {
        qsizetype best = from;
        for (qsizetype i = from; i < to; ++i) {
            if (highest ? points[i].y() < points[best].y() : points[i].y() > points[best].y())
                best = i;
        }
        return best;
    };
    const qsizetype n = points.size();
    // The highest point a, the lowest point b at or after a, and the highest point c at or after b
    // give the upper line a–c. The lower line joins b to the lowest point d at or before a, or to
    // the lowest point overall when a is the first point.
    const qsizetype a = extreme(0, n, true);
    const qsizetype b = extreme(a, n, false);
    const qsizetype c = extreme(b, n, true);
    const qsizetype d = a == 0 ? extreme(0, n, false) : extreme(0, a + 1, false);
    DrawTrendLine(g, points[a], points[c], argb, w, h);
    DrawTrendLine(g, points[b], points[d], argb, w, h);
}
