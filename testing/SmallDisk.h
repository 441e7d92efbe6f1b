#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of its own and of the given size (a tmpfs over a new
// temporary folder), to run a disk full on; unmounted with the object.
// Mounting takes root: when it cannot be made, Problem() says why and the
// test skips.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString Problem() const { return m_strProblem; }
    // Ends in "/".
    QString path() const;
    QString file(const QString& name) const;

    // A file of its own takes all the room that is left: the next byte any
    // file needs beyond the room it holds cannot be written.
    bool Fill();
    // Gives back the room the fill took.
    void Free();

private:
    QTemporaryDir m_dir;
    QString m_strProblem;
    bool m_bMounted = false;
};
