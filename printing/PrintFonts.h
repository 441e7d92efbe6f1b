#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <map>
#include <tuple>

class QPainter;

// The fonts of one printed page, each made once with its metrics. Every cell
// of a printed table is measured before it is drawn, and a font and metrics
// made anew for each cell took most of the time of a page.
class CPrintFonts
{
public:
    explicit CPrintFonts(QPainter& painter);
    CPrintFonts(const CPrintFonts&) = delete;
    CPrintFonts& operator=(const CPrintFonts&) = delete;

    // Puts the face at the pixel size on the painter, stretched to the
    // percentage unless it is 0 (the face's own width); the metrics of the
    // font as the painter holds it.
    const QFontMetricsF& Use(const QString& face, int pixelSize, int stretch = 0);
    // The metrics of a point font (no stretch), which need not be on the
    // painter after it.
    const QFontMetricsF& Measure(const QString& face, int pixelSize);
    // The metrics of the font last put on the painter.
    const QFontMetricsF& Metrics() const { return m_pCurrent->metrics; }

private:
    struct Font
    {
        QFont font;
        QFontMetricsF metrics;
    };

    const Font& Find(const QString& face, int pixelSize, int stretch);

    QPainter& m_painter;
    std::map<std::tuple<QString, int, int>, Font> m_fonts;
    const Font* m_pCurrent = nullptr;
};
