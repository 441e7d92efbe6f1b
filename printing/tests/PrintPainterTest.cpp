// Texts too large for their cells are drawn in the largest smaller point
// font that fits, as trying the sizes one by one from the top finds it.
#include "PrintPainter.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>

namespace
{

constexpr int Dpi = 300;
const QString Face = QStringLiteral("宋体");

QImage Page()
{
    QImage image(1200, 600, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
    image.fill(Qt::white);
    return image;
}

// The pixel size of a point font of size tenths of a point at 96 dpi.
int Pixels(int size)
{
    return std::max(1, int(std::abs(std::lround(96.0 * size / 720))));
}

QFont PointFont(int pixels)
{
    QFont font(Face);
    font.setPixelSize(pixels);
    return font;
}

// The size the text is drawn in: the starting font when it fits, else the
// first of the sizes below it, from the top, that fits; the smallest when
// none does.
int ExpectedPixels(int size, const std::function<bool(const QFontMetricsF&)>& fits)
{
    if (fits(QFontMetricsF(PointFont(Pixels(size)))))
        return Pixels(size);
    for (int pixels = Pixels(size + 1); pixels > 1; --pixels) {
        if (fits(QFontMetricsF(PointFont(pixels))))
            return pixels;
    }
    return 1;
}

TEST(PrintPainterTest, ATooLargeTextTakesTheLargestPointFontThatFits)
{
    const QString wide = QStringLiteral("很宽的品名文字1号产品规格型号ABC-123");
    const QString address = QStringLiteral("北京市海淀区中关村大街一号院二号楼三单元四层五零六室收货人张三电话一三八零零");
    struct Case
    {
        QString text;
        QRect cell; // in tenths of a millimetre
        int format;
        int size;   // of the point font, tenths of a point
    };
    // A cell one size too narrow for the text at -250 (33 pixels).
    const QString name = QStringLiteral("螺栓螺母垫圈");
    const int oneSizeLess = int(std::ceil(QFontMetricsF(PointFont(32)).horizontalAdvance(name))) + 6;
    const Case cases[] = {
        {QStringLiteral("螺栓"), {0, 0, 300, 48}, 37, -250},                 // fits as it is
        {name, {0, 0, oneSizeLess, 48}, 37, -250},
        {wide, {0, 0, 300, 48}, 37, -250},                                   // two to three times too wide
        {wide, {0, 0, 300, 48}, 37, -300},
        {QStringLiteral("Quantity 12345.678"), {0, 0, 160, 48}, 37, -250},
        {wide.repeated(20), {0, 0, 60, 48}, 37, -250},                       // nothing fits: the smallest
        {address, {0, 0, 400, 120}, 2064, -250},                             // broken into lines
        {address, {0, 0, 1000, 200}, 2064, -250},                            // fits as it is
        {address.repeated(10), {0, 0, 200, 30}, 2064, -250},
        {name, {0, 0, 5, 48}, 37, -250},                                     // cells narrower than their inset
        {address, {0, 0, 400, 3}, 2064, -250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(12).toStdString() + " " + std::to_string(c.format));
        QRect inner = c.cell.adjusted(3, 2, -3, -2);
        const int flags = QtTextFlags(c.format);
        const auto fits = [&](const QFontMetricsF& metrics) {
            return c.format == 37 ? metrics.horizontalAdvance(c.text) <= inner.width()
                                  : metrics.boundingRect(QRectF(inner), flags, c.text).height() <= inner.height();
        };
        const int pixels = ExpectedPixels(c.size, fits);

        QImage drawn = Page();
        QPainter painter(&drawn);
        double scaleX = 0;
        double scaleY = 0;
        {
            PrintPainter print(painter, drawn);
            print.SetFont(c.size, Face);
            print.DrawTextFit(c.text, c.cell, c.format);
            // The shrinking lasts for the one text.
            EXPECT_EQ(painter.font().pixelSize(), Pixels(c.size));
            scaleX = print.scaleX;
            scaleY = print.scaleY;
        }
        painter.end();

        QImage expected = Page();
        QPainter plain(&expected);
        plain.scale(scaleX, scaleY);
        plain.setFont(PointFont(pixels));
        if (c.format != 37) {
            const double height = QFontMetricsF(plain.font()).boundingRect(QRectF(inner), flags, c.text).height();
            if (height < inner.height())
                inner.setTop(inner.top() + int((inner.height() - height) / 2));
        }
        plain.drawText(inner, flags, c.text);
        plain.end();
        EXPECT_TRUE(drawn == expected) << "expected " << pixels << " pixels";
    }
}

// After an exact font a fitted text leaves the painter on the point font,
// whether the text was shrunk or not.
TEST(PrintPainterTest, AFittedTextAfterAnExactFontLeavesThePointFont)
{
    QImage image = Page();
    QPainter painter(&image);
    PrintPainter print(painter, image);
    print.SetFont(-250, Face);
    for (const QString& text : {QStringLiteral("短"), QStringLiteral("很宽很宽很宽很宽很宽很宽很宽很宽很宽很宽很宽")}) {
        print.SetFontExact(60, 20, Face);
        EXPECT_NE(painter.font().pixelSize(), Pixels(-250));
        print.DrawTextFit(text, QRect(0, 0, 200, 80), 37);
        EXPECT_EQ(painter.font().pixelSize(), Pixels(-250)) << text.toStdString();
        EXPECT_EQ(painter.font().stretch(), PointFont(1).stretch());
    }
}

} // namespace
