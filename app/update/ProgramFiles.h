#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class CDurableFile;

// Checks and markers for the program files an update puts in place.

// True when the file is a whole ELF executable for this machine (see
// updater/ProgramImage.h): what the service or the database hands over must be
// a program before anything is replaced by it. A download whose reply gave no
// length and was cut off is caught here too, as its image is not whole.
bool IsProgramFile(const QString& path);
bool IsProgramImage(const QByteArray& bytes);

// Puts the program written into the file (durable/DurableFile.h) in place
// when it is a whole program: made executable by everyone and writable by
// its owner, synced and renamed over its target. Otherwise, and when that
// fails, the target stays as it was (the file's ErrorText says why a write
// failed; a file that is no program is dropped without a text).
bool CommitProgram(CDurableFile& file);

// The SHA-256 digest of a program's bytes as the update record keeps it (hex);
// empty for a file that cannot be read.
QByteArray ProgramDigest(const QByteArray& bytes);
QByteArray FileDigest(const QString& path);

// The update record in the program folder (updater/UpdateRecord.h): the
// version last handed to the updater and the digest of the program file
// handed over with it, marked by `up` with what its trial showed. When the
// source keeps offering a version whose program, once installed, still
// reports an older version, or whose program does not start here, every
// start would replace and restart the program again. The record stops that
// loop, yet lets the offer stand when the user declined it in `up` (the
// running program is then not the one handed over, and nothing is marked),
// and hands a program over once more whose trial gave no verdict. A damaged
// record counts as no failure recorded and is written anew by the next note.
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
    // Notes the hand-over of `version` with that program, written whole
    // (durable/DurableFile.h). False, with errorText saying what could not be
    // written, where and why, when the note could not be written: the
    // updater must not be started then, as a program that does not start
    // could not be marked, and would be handed over at every start.
    bool Note(const QString& version, const QString& handedOverProgram, QString& errorText) const;

private:
    QString m_strPath;
};
