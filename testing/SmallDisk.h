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

    // A file of its own takes all the room that is left but roomLeft bytes
    // (counted in whole pages): a file that needs more than that beyond the
    // room it holds cannot be written.
    bool Fill(qint64 roomLeft = 0);
    // Gives back the room the fill took.
    void Free();
    // Makes the folder read-only, as a disk mounted so: its files and folders
    // are there, nothing can be made or written in them, and files a program
    // holds open stay as they were opened (a read-only mount of the folder
    // over it).
    bool MakeReadOnly();

private:
    QTemporaryDir m_dir;
    QString m_strProblem;
    bool m_bMounted = false;
    bool m_bReadOnlyOver = false;
};
