#pragma once

#include "durable/FileSystem.h"

#include <string>
#include <string_view>

namespace durable {

// The lock between programs that read and update one file in turn (cfg.ini,
// written by two programs at once, also of two users). It is held on a file
// beside it, the file's name and LockFileSuffix, which only those who may
// write the file can open: its owners are the file's and it is readable and
// writable by exactly those whom the file's mode lets write. It is never
// held on the file itself, which any reader could lock and so hold up every
// writer. Updates take it alone, reads shared, and neither waits past the
// bounded wait of Lock.h.
class WritersLock
{
public:
    explicit WritersLock(std::string path, FileSystem& files = SystemFileSystem());
    ~WritersLock();
    WritersLock(const WritersLock&) = delete;
    WritersLock& operator=(const WritersLock&) = delete;

    // Takes the lock alone, making the lock file when it is missing. Where
    // it is missing and cannot be made (a folder closed to the user), the
    // file itself is locked, opened for writing, so that only a writer holds
    // it. 0 (also where nothing can be locked: the write then says why it
    // cannot be made); ETIMEDOUT when another program holds it past the
    // wait; the error of a lock file there that may not be opened.
    int TakeForUpdate();
    // Takes the lock shared. A reader who may not write the file, or finds
    // no lock file, takes none (Held() is false). 0, or ETIMEDOUT.
    int TakeForRead();
    bool Held() const { return m_fd >= 0; }
    // The file itself, open for writing, when the lock is held on it; else -1.
    int LockedFile() const { return m_onLockFile ? -1 : m_fd; }
    // The lock file's owners and mode follow the file's again, where this
    // process may set them: after a write, which may have made the file.
    void FollowFile();
    void Release();

private:
    int OpenLockFile();
    int MakeLockFile();
    int LockTheLockFile(int operation);
    int LockTheFileItself();

    FileSystem& m_files;
    std::string m_path;
    std::string m_lockPath;
    int m_fd = -1;
    bool m_onLockFile = false;
};

inline constexpr std::string_view LockFileSuffix = ".lock";

} // namespace durable
