#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Checks and markers for the program files an update puts in place.

// True when the file is a whole ELF executable for this machine (see
// updater/ProgramImage.h): what the service or the database hands over must be
// a program before anything is replaced by it. A download whose reply gave no
// length and was cut off is caught here too, as its image is not whole.
bool IsProgramFile(const QString& path);
bool IsProgramImage(const QByteArray& bytes);

// Makes the file executable by everyone, writable by its owner.
bool MakeExecutable(const QString& path);

// The SHA-256 digest of a program's bytes as the update record keeps it (hex);
// empty for a file that cannot be read.
QByteArray ProgramDigest(const QByteArray& bytes);
QByteArray FileDigest(const QString& path);

// The update record in the program folder (updater/UpdateRecord.h): the
// version last handed to the updater and the digest of the program file
// handed over with it, marked by `up` when that program did not start. When
// the source keeps offering a version whose program, once installed, still
// reports an older version, or whose program does not start here, every
// start would replace and restart the program again. The record stops that
// loop, yet lets the offer stand when the user declined it in `up` (the
// running program is then not the one handed over, and nothing is marked).
class UpdateMarker
{
public:
    explicit UpdateMarker(const QString& programFolder);

    // False when `version` was handed over before and the running program
    // is the very file handed over with it.
    bool MayInstall(const QString& version, const QString& runningProgram) const;
    // True when `version` with the program of this digest was handed over
    // and did not start.
    bool DidNotStart(const QString& version, const QByteArray& programDigest) const;
    void Note(const QString& version, const QString& handedOverProgram) const;

private:
    QList<QByteArray> Lines() const;

    QString m_strPath;
};
