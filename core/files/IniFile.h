#pragma once

#include "durable/FileSystem.h"

#include <QByteArray>
#include <QString>

// Private-profile files (cfg.ini) in the program folder: sectioned key=value
// lines. A file that starts with FF FE is UTF-16LE; a file without a
// byte-order mark is code page 936 and stays so. Section and key names match
// without regard to case; values are taken as they stand (no escaping).

// The most characters a read gives back: the read buffer of the
// private-profile functions held 512.
inline constexpr qsizetype IniValueMaxLength = 511;

// The value of key in section of the named file (a bare name such as
// "cfg.ini") in the program folder; empty when the file, section or key is
// missing. At most IniValueMaxLength characters come back. Never creates the
// file. The file is read once for as long as it stays unchanged
// (files/IniIndex.h), and never in the middle of a write, unless another
// program holds its writers' lock past a short wait (a stopped program):
// the user is then told which file is busy, once while it stays so, and the
// file is read as it is on the disk.
QString ReadIniString(const QString& file, const QString& section, const QString& key);

// Writes value under key in section of the named file in the program folder,
// creating the file as UTF-16LE with a byte-order mark when it is missing.
// The file is replaced whole or not at all (durable/DurableFile.h), so a full
// disk never leaves it empty or half written; when the folder allows no new
// file but the file itself is writable (a folder closed to users, cfg.ini
// open to them), it is written in place instead, its old bytes given back
// should that fail. The read and the write hold the writers' lock of the
// file, beside it, that other programs writing it wait for
// (durable/WritersLock.h), so that two programs, also of two users, writing
// at once lose no key and never leave the file torn; a program that holds it
// past a short wait (a stopped one) makes the write fail as busy. False when
// nothing could be written: the file then stays as it was, and failure, when
// given, says what could not be written, where and why; without it the user
// is told so, once until a write succeeds again. (A folder whose sync fails
// after the file was replaced fails the write too, and says so.) A file that
// cannot be read is not written either: its keys would be lost. The file is
// written through files (a test's failing disk).
bool WriteIniString(const QString& file, const QString& section, const QString& key,
                    const QString& value, QString* failure = nullptr,
                    durable::FileSystem& files = durable::SystemFileSystem());

// The work of the two functions above over the bytes of a file, without any
// file access. A broken file is read as far as it makes sense.
QString ReadIniValue(const QByteArray& fileBytes, const QString& section, const QString& key);

// The bytes of the file after writing one key: every other line is kept, a new
// key goes after the last entry of its section, a new section at the end. An
// empty input gives a new UTF-16LE file with a byte-order mark.
QByteArray WriteIniValue(const QByteArray& fileBytes, const QString& section,
                         const QString& key, const QString& value);
