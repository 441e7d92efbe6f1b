/*
 * Small shell helpers: file age and time text, date text, removal of leftover writes in the
 * program's own folders, starting a program detached, and painting a banded vertical gradient.
 */
#include "ShellHelpers.h"

#include "AppTexts.h"
#include "ExcelTexts.h"
#include "FileTexts.h"
#include "durable/Leftovers.h"
#include "durable/DurableFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdlib>

int64_t GetFileAgeSeconds(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    // The result is negative for a file whose time lies in the future.
    return info.lastModified().secsTo(QDateTime::currentDateTime());
}

QString GetDateAfterDaysText(int days)
{
    // The product is taken in 64 bits, so a large count of days cannot overflow int.
    return QDateTime::currentDateTime().addSecs(int64_t(days) * 86400).toString(QStringLiteral("yyyy-MM-dd"));
}

void RemoveCutOffWrites(const QString& programFolder)
{
    // The empty first entry stands for the program folder itself. The other entries are appended
    // to programFolder as they are.
    for (const QString& folder : {QString(), FileTexts::TempFolder, ExcelTexts::WorkbookFolder,
                                  ExcelTexts::TemplateFolder, AppText::UpdateFolder})
        durable::RemoveLeftovers(SystemPath(programFolder + folder));
}

bool StartProgramFile(const QString& path)
{
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

void FillVerticalGradient(QPainter& painter, int left, int top, int right, int bottom,
                          const QColor& start, const QColor& end, int band)
{
    if (band < 1 || top == bottom)
        return;
    // With top 0, bottom 50 and band 10, steps is 5 and i runs 0–5. Each band's colour moves by a
    // fifth of the difference, and the last band (50–50) is empty. With bottom 55, steps is 5.5
    // and the last band, 50–55, uses i=5 and does not reach end.
    const double steps = std::abs(top - bottom) / double(band);
    const double red = (end.red() - start.red()) / steps;
    const double green = (end.green() - start.green()) / steps;
    const double blue = (end.blue() - start.blue()) / steps;
    for (int i = 0; i <= steps; ++i) {
        const int y1 = std::min(top + i * band, bottom);
        const int y2 = std::min(top + i * band + band, bottom);
        const QColor colour(int(start.red() + i * red), int(start.green() + i * green),
                            int(start.blue() + i * blue));
        painter.fillRect(left, y1, right + 1 - left, y2 - y1, colour);
    }
}

QString GetFileTimeText(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    const QDateTime time = info.lastModified();
    // A time of 09:05 gives "9:5".
    return time.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + QString::number(time.time().hour())
        + u':' + QString::number(time.time().minute());
}
