/*
 * Caches each face, pixel size and stretch as a font with its metrics, and remembers which one is
 * on the painter, so reusing it skips setFont.
 */
#include "PrintFonts.h"

#include <QPainter>

CPrintFonts::CPrintFonts(QPainter& painter)
    : m_painter(painter)
{
}

const QFontMetricsF& CPrintFonts::Use(const QString& face, int pixelSize, int stretch)
{
    const Font& font = Find(face, pixelSize, stretch);
    // Comparing addresses works because std::map entries keep their addresses as more are added.
    if (&font != m_pCurrent) {
        m_painter.setFont(font.font);
        m_pCurrent = &font;
    }
    return font.metrics;
}

const QFontMetricsF& CPrintFonts::Measure(const QString& face, int pixelSize)
{
    return Find(face, pixelSize, 0).metrics;
}

const CPrintFonts::Font& CPrintFonts::Find(const QString& face, int pixelSize, int stretch)
{
    auto found = m_fonts.find({face, pixelSize, stretch});
    if (found != m_fonts.end())
        return found->second;
    QFont font(face);
    font.setPixelSize(pixelSize);
    if (stretch != 0)
        font.setStretch(stretch);
    // Measured as the painter holds it, resolved for its device, and left
    // on it.
    m_painter.setFont(font);
    const QFont held = m_painter.font();
    found = m_fonts.emplace(std::tuple(face, pixelSize, stretch), Font{held, QFontMetricsF(held)}).first;
    m_pCurrent = &found->second;
    return found->second;
}
