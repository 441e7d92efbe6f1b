#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

class QPainter;

// Small helpers of the application shell.

// Seconds since the file was last written; -1 when it does not exist.
int64_t GetFileAgeSeconds(const QString& path);

// "%Y-%m-%d" of today plus days (negative: days ago), local time.
QString GetDateAfterDaysText(int days);

// Removes what writes cut off by a kill or a cut power left in the folders
// the program writes of its own (the program folder, its temp, xltx and
// update folders): the new files of the writer of files for keeps that no
// writer holds (durable/Leftovers.h). Another program at work there keeps
// its files.
void RemoveCutOffWrites(const QString& programFolder);

// Starts the program file in its own folder as the current one, detached
// from this process; false when it cannot be started.
bool StartProgramFile(const QString& path);

// Fills the rectangle from top to bottom in bands of band pixels whose colour
// runs from start to end. The height must be above 0 and band at least 1.
void FillVerticalGradient(QPainter& painter, int left, int top, int right, int bottom,
                          const QColor& start, const QColor& end, int band);

// The file's last write time as "yyyy-MM-dd h:m" (hour and minute without
// leading zeros); empty for a missing file.
QString GetFileTimeText(const QString& path);
