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
    explicit FakeOpener(int exitStatus);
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
