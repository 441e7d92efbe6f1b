/*
 * Builds a small sales-and-cost grid and checks that QvPicture draws it as bars and panels. It
 * also checks that the buffered drawing is saved as a bitmap and that a loaded picture is fitted
 * into the widget. The fixture links a CListCtrlEx grid to a QvPicture, sets the two series and
 * the kind, and diverts messages into a list. Tests then render to an image and probe single
 * pixels, so every expected coordinate follows from the 600 x 400 size set here.
 */
#include "ChartTexts.h"
#include "QvPicture.h"
#include "TempFolder.h"
#include "grid/ListCtrlEx.h"
#include "state/MessageSink.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The thresholds allow for antialiased edges, so only solid bar interiors count as the series
// colour.
bool IsBlue(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 80 && qGreen(p) < 80;
}

bool IsGreen(QRgb p)
{
    return qGreen(p) > 100 && qRed(p) < 80 && qBlue(p) < 80;
}

bool IsWhite(QRgb p)
{
    return qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250;
}

// Counts the non-white pixels in the box, both bounds included; tests use it to see that text such
// as a label or title was drawn there.
int InkIn(const QImage& image, const QRect& box)
{
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ink += IsWhite(image.pixel(x, y)) ? 0 : 1;
    return ink;
}

// Every case starts with three rows (100/50, 200/150, 400/300) under a scale of 400. The expected
// bar tops in the tests come from these values.
class ReportChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = SetMessageSink([this](const QString& text) { m_messages.append(text); });
        m_grid = std::make_unique<CListCtrlEx>();
        const QStringList titles{"月份", "销售额", "成本"};
        for (int c = 0; c < titles.size(); ++c)
            m_grid->InsertColumn(c, titles[c]);
        AddRow("1月", "100", "50");
        AddRow("2月", "200", "150");
        AddRow("3月", "400", "300");
        m_picture = std::make_unique<QvPicture>();
        m_picture->resize(600, 400);
        m_picture->SetGrid(m_grid.get());
        // With a maximum of 400, the four grid lines checked below fall at 100, 200, 300 and 400.
        m_picture->m_nLabelColumn = 1;
        m_picture->m_strMax = "400";
        m_picture->m_nSpacing = 100;
        m_picture->m_nLabelShift = 60;
        // The expected heights show series 0 drawing the second column's values and series 1 the
        // third's. The colours are opaque blue and green as ARGB.
        SetSeries(0, 2, 0xFF0000FF);
        SetSeries(1, 3, 0xFF008000);
        m_picture->SetSeriesCount(2);
        m_picture->SetKind(QvPicture::KindReport);
    }
    void TearDown() override { SetMessageSink(m_previous); }

    // Fills the three grid columns of one new row appended after the last.
    void AddRow(const QString& a, const QString& b, const QString& c)
    {
        const int row = m_grid->InsertRow(m_grid->GetItemCount(), a);
        m_grid->SetItemText(row, 1, b);
        m_grid->SetItemText(row, 2, c);
    }
    // Every series gets a 30-pixel bar. The edge checks at x - 13 and x - 17 rely on this width.
    void SetSeries(int index, int column, quint32 colour)
    {
        QvChartSeries* series = m_picture->Series(index);
        series->m_nValueColumn = column;
        series->m_clrColour = colour;
        series->m_nBarWidth = 30;
    }

    std::unique_ptr<CListCtrlEx> m_grid;
    std::unique_ptr<QvPicture> m_picture;
    MessageSink m_previous;
    QStringList m_messages;
};

TEST_F(ReportChartTest, BarsStandOnTheAxisAtTheirValues)
{
    // Worked example: 250 pixels for 400 units is 0.625 per unit, so 200 rises 125 above 370 to
    // 245.
    const QImage image = m_picture->RenderImage();
    // Axis at 370, plot 250 high for 400: 100 -> y 307, 200 -> 245, 400 -> 120.
    struct Case
    {
        int x;
        int top;
        bool blue;
    };
    const Case cases[] = {
        {100, 307, true}, {200, 245, true}, {300, 120, true},
        {130, 339, false}, {230, 276, false}, {330, 183, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Blue cases are the first series at 100, 200 and 300; green ones sit 30 pixels to their
        // right, one bar width.
        const auto colour = c.blue ? IsBlue : IsGreen;
        EXPECT_TRUE(colour(image.pixel(c.x, c.top + 3)));
        EXPECT_TRUE(colour(image.pixel(c.x, 365)));
        EXPECT_TRUE(colour(image.pixel(c.x - 13, 365)));
        EXPECT_FALSE(colour(image.pixel(c.x, c.top - 3)));
        EXPECT_FALSE(colour(image.pixel(c.x - 17, 365)));
    }
}

TEST_F(ReportChartTest, FourLabelledGridLinesAndALegend)
{
    const QImage image = m_picture->RenderImage();
    // The lines lie about 62.5 pixels apart, one per 100 units, from 400 at the top to 100.
    for (const int y : {120, 182, 244, 306}) {
        SCOPED_TRACE(y);
        const QRgb line = image.pixel(530, y);
        EXPECT_EQ(qRed(line), 255);
        EXPECT_LT(qGreen(line), 240);
        EXPECT_TRUE(IsWhite(image.pixel(530, y + 8)));
        EXPECT_GT(InkIn(image, QRect(0, y - 10, 49, 20)), 10);  // its label
    }
    // Legend, right to left from 550: "成本" is 28 wide, "销售额" 42.
    EXPECT_TRUE(IsGreen(image.pixel(486, 60)));
    EXPECT_TRUE(IsBlue(image.pixel(402, 60)));
    EXPECT_TRUE(IsWhite(image.pixel(470, 60)));
    EXPECT_GT(InkIn(image, QRect(494, 52, 28, 16)), 10);
    // Category labels under the axis, centred under each pair of bars.
    EXPECT_GT(InkIn(image, QRect(100, 372, 30, 16)), 10);
}

TEST_F(ReportChartTest, EmptyDataDrawsAnEmptyChartWithItsTexts)
{
    struct Case
    {
        const char* name;
        int series;
        bool rows;
        const char* max;
    };
    const Case cases[] = {
        {"no series", 0, true, "400"}, {"no rows", 2, false, "400"}, {"zero maximum", 2, true, "0"},
        {"no number", 2, true, "abc"},
    };
    for (const int kind : {QvPicture::KindReport, QvPicture::KindPanel, QvPicture::KindPanelRows}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind));
            // Rebuilds a fresh grid and picture for each case, so no case sees the changes of the
            // one before.
            SetUp();
            m_picture->SetKind(kind);
            m_picture->m_nRowCount = 3;
            ASSERT_TRUE(m_picture->SetSeriesCount(c.series));
            m_picture->m_strMax = c.max;
            if (!c.rows)
                m_grid->DeleteAllRows();
            const QImage image = m_picture->RenderImage();
            EXPECT_GT(InkIn(image, QRect(250, 10, 100, 30)), 10);  // the title
            // Along the row just above the axis no bar colour may appear, for any empty case and
            // any kind.
            for (int x = 60; x < 540; x += 7)
                EXPECT_FALSE(IsBlue(image.pixel(x, 360)) || IsGreen(image.pixel(x, 360))) << x;
        }
    }
}

TEST_F(ReportChartTest, MoreThanTwentySeriesAreRefused)
{
    // The limit is inclusive: exactly MaxSeries is accepted. One more is refused and leaves the
    // count, error text and series lookup as the last accepted call set them.
    EXPECT_TRUE(m_picture->SetSeriesCount(QvPicture::MaxSeries));
    EXPECT_FALSE(m_picture->SetSeriesCount(QvPicture::MaxSeries + 1));
    EXPECT_EQ(m_picture->ErrorText(), ChartTexts::TooManySeries.arg(20));
    EXPECT_EQ(m_picture->SeriesCount(), QvPicture::MaxSeries);
    EXPECT_EQ(m_picture->Series(QvPicture::MaxSeries), nullptr);
    EXPECT_EQ(m_picture->Series(-1), nullptr);
    m_picture->RenderImage();
}

TEST_F(ReportChartTest, PanelBarsRiseFromTheirZeroLineAndKindFiveShowsARowWindow)
{
    QvChartSeries* series = m_picture->Series(0);
    // A panel position of 0.5 puts the zero line halfway down the 380-pixel base. A maximum of 400
    // over 360 pixels gives the 0.9 per unit used below.
    series->m_fPanelPos = 0.5f;
    series->m_fPanelMax = 400;
    m_picture->SetSeriesCount(1);
    m_picture->SetKind(QvPicture::KindPanel);
    // Base 380, zero line at 190, 0.9 pixel per unit: 100 -> 100, 200 -> 10;
    // rows at x 110, 210, 310.
    QImage image = m_picture->RenderImage();
    EXPECT_TRUE(IsBlue(image.pixel(110, 105)));
    EXPECT_TRUE(IsBlue(image.pixel(110, 185)));
    EXPECT_FALSE(IsBlue(image.pixel(110, 95)));
    EXPECT_FALSE(IsBlue(image.pixel(110, 195)));
    EXPECT_TRUE(IsBlue(image.pixel(210, 15)));

    m_picture->SetKind(QvPicture::KindPanelRows);
    // Starting at row 1 in the first slot, a window of 20 still shows only the two rows that
    // remain, so the third slot stays empty.
    m_picture->m_nFirstRow = 1;
    m_picture->m_nRowCount = 20;
    image = m_picture->RenderImage();
    EXPECT_TRUE(IsBlue(image.pixel(110, 15)));   // row 1 drawn first
    EXPECT_FALSE(IsBlue(image.pixel(310, 185)));  // only rows 1 and 2
}

TEST_F(ReportChartTest, ATrendChannelOfOnePointDrawsNoSlantedLine)
{
    m_grid->DeleteRow(2);
    m_grid->DeleteRow(1);
    QvChartSeries* series = m_picture->Series(0);
    // Flag 2 asks for a trend channel. With a single row left there is nothing to slant between,
    // so only the horizontal line at value 100 (y 100) may show.
    series->m_nBarFlag = 2;
    series->m_fPanelPos = 0.5f;
    series->m_fPanelMax = 400;
    m_picture->SetSeriesCount(1);
    m_picture->SetKind(QvPicture::KindPanel);
    const QImage image = m_picture->RenderImage();
    // The faint line at the last point's height crosses the width; nothing else.
    EXPECT_FALSE(IsWhite(image.pixel(500, 100)));
    EXPECT_TRUE(IsWhite(image.pixel(300, 300)));
    EXPECT_TRUE(IsWhite(image.pixel(110, 330)));
    EXPECT_TRUE(IsWhite(image.pixel(110, 60)));
}

TEST_F(ReportChartTest, BufferedDrawingSavesTheBarChartWhateverTheKind)
{
    TempFolder folder;
    m_picture->SetKind(QvPicture::KindReport);
    // The reference is the bar chart of the report kind, converted so formats compare equal
    // whatever the renderer produced.
    const QImage bars = m_picture->RenderImage().convertToFormat(QImage::Format_RGB32);
    for (const int kind : {QvPicture::KindReport, QvPicture::KindPanel, QvPicture::KindPanelRows}) {
        m_picture->SetKind(kind);
        const QString path = folder.file(QStringLiteral("chart%1.png").arg(kind));
        EXPECT_TRUE(m_picture->RenderBuffered(path)) << kind;
        QImage saved;
        // The file is read back as BMP although its name ends in .png, so the saved format does
        // not follow the extension.
        ASSERT_TRUE(saved.load(path, "BMP"));
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), bars) << kind;
    }
    // Saving left the kind set to the last loop value, so the on-screen rendering is a panel and
    // differs from the saved bars.
    EXPECT_NE(m_picture->RenderImage().convertToFormat(QImage::Format_RGB32), bars);

    // A path that cannot be written leaves no file and says nothing itself:
    // its caller is told why.
    const QString missing = folder.file("no/such/folder/chart.bmp");
    QString failure;
    EXPECT_FALSE(m_picture->RenderBuffered(missing, &failure));
    EXPECT_EQ(failure, "无法写入文件(" + missing + ")：找不到文件夹（错误号 2）");
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(ReportChartTest, AGridThatIsGoneLeavesAnEmptyChart)
{
    // Destroying the grid must clear the picture's link to it. Rendering then draws no bars
    // instead of reading a freed grid.
    m_grid.reset();
    EXPECT_EQ(m_picture->Grid(), nullptr);
    const QImage image = m_picture->RenderImage();
    EXPECT_TRUE(IsWhite(image.pixel(100, 360)));
}

// The picture keeps its aspect ratio and is centred in the 100 x 100 widget. A smaller one (30 x
// 30) is scaled up to fill it, not drawn at its own size.
TEST(PictureTest, PicturesAreFittedAndCentred)
{
    struct Case
    {
        QSize picture;
        QRect expected;
    };
    const Case cases[] = {
        {{200, 100}, {0, 25, 100, 50}},
        {{100, 200}, {25, 0, 50, 100}},
        {{30, 30}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        QImage source(c.picture, QImage::Format_RGB32);
        source.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        source.save(&buffer, "PNG");

        QvPicture picture;
        picture.resize(100, 100);
        ASSERT_TRUE(picture.LoadPictureData(bytes));
        const QImage image = picture.RenderImage();
        // Probing two pixels inside the expected rectangle keeps smoothed edges from deciding the
        // result.
        const QRect inner = c.expected.adjusted(2, 2, -2, -2);
        EXPECT_TRUE(IsBlue(image.pixel(inner.topLeft())));
        EXPECT_TRUE(IsBlue(image.pixel(inner.bottomRight())));
        if (c.expected.top() > 0) {
            EXPECT_TRUE(IsWhite(image.pixel(50, c.expected.top() - 3)));
            EXPECT_TRUE(IsWhite(image.pixel(50, c.expected.bottom() + 3)));
        }
        if (c.expected.left() > 0) {
            EXPECT_TRUE(IsWhite(image.pixel(c.expected.left() - 3, 50)));
            EXPECT_TRUE(IsWhite(image.pixel(c.expected.right() + 3, 50)));
        }
    }
    QvPicture empty;
    empty.resize(50, 50);
    // Bytes or a path that yield no image are refused, and an empty widget renders plain white.
    EXPECT_FALSE(empty.LoadPictureData("not a picture"));
    EXPECT_FALSE(empty.LoadPicture("/no/such/file.png"));
    EXPECT_TRUE(IsWhite(empty.RenderImage().pixel(25, 25)));

    // A picture that cannot be read replaces the one shown by nothing.
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    blue.save(&pngBuffer, "PNG");
    ASSERT_TRUE(empty.LoadPictureData(png));
    EXPECT_TRUE(IsBlue(empty.RenderImage().pixel(25, 25)));
    // After a good picture, a failed load clears it rather than keeping the old one on screen.
    EXPECT_FALSE(empty.LoadPicture("/no/such/file.png"));
    EXPECT_TRUE(IsWhite(empty.RenderImage().pixel(25, 25)));
}

} // namespace
