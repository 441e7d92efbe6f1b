#pragma once

#include "TempFolder.h"

#include <QByteArray>
#include <QStringList>

// The desktop's opener (xdg-open) played by a script while the object lives:
// PATH leads to it first. It notes each target it is given and ends with the
// exit status given, as xdg-open ends with 3 and "no method available" when
// it finds no program for the target. The shell seam must be empty for the
// program to call it.
class FakeOpener
{
public:
    // A viewer for every file, ended by its shell commands: the opener runs it
    // on the target, waits for it and ends as xdg-open does where it knows no
    // desktop environment, with 0 when the viewer ended with 0, else 4.
    struct Viewer
    {
        QByteArray commands;
    };

    explicit FakeOpener(int exitStatus);
    explicit FakeOpener(const Viewer& viewer);
    ~FakeOpener();
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The targets it was given, in order.
    QStringList Targets() const;
    // Turns the event loop until it was given `count` targets in all, and a
    // moment more, so that the program has heard how each ended.
    bool WaitForTargets(int count) const;

private:
    void PutFirstOnPath(const QString& name, const QByteArray& script);

    TempFolder m_folder;
    QByteArray m_oldPath;
};
