#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <ostream>

// Filled command lines run the way the cmd action runs them (dash -c, the
// value's variable in the environment, no input), many at a time, in a
// throw-away folder that holds one file, "file1", for a pattern to find.
// A value that runs shows it by making the file named by RanMarker.

// What a hostile value runs to show that it ran.
inline const QString RanCommand = QStringLiteral("touch tembra-ran");
inline const QString RanMarker = QStringLiteral("tembra-ran");
// The variable that carries the one value of each run.
inline const QString RunVariable = QStringLiteral("tembra_v");

struct ShellRun
{
    QString command;
    QString value;
};

struct ShellRunResult
{
    QByteArray output; // standard output and error together
    bool ran = false;  // the marker file appeared
};

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Runs every command, several shells side by side.
QList<ShellRunResult> RunInDash(const QList<ShellRun>& runs);
