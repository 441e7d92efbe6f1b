#pragma once

#include "durable/FileSystem.h"

#include <string>

namespace durable {

// A folder that programs work in for a while and then empty and remove (the
// update folder: the menu merge's downloads, the downloaded program that
// `up` installs). Each program at work there holds the folder under a shared
// lock for as long as it works; the folder is emptied only by a program that
// has it alone at once (RemoveFolderUnlessInUse), so a second program that
// starts meanwhile takes nothing of the first's. The lock goes with the
// process however it ends, and the programs it starts do not inherit it.
class FolderUse
{
public:
    // Makes the folder where it is missing and holds it, waiting at most
    // LockWait (Lock.h) for a program emptying it. A folder removed by one
    // while this waited is made anew.
    explicit FolderUse(const std::string& folder, FileSystem& files = SystemFileSystem());
    ~FolderUse();
    FolderUse(const FolderUse&) = delete;
    FolderUse& operator=(const FolderUse&) = delete;

    // 0 while held, or where the file system takes no locks; else why it is
    // not: the error number of making or opening the folder, or ETIMEDOUT.
    // The work goes on either way, as it did before there was a lock: what a
    // program emptying the folder then takes fails that work with its cause.
    int Error() const { return m_error; }

private:
    FileSystem& m_files;
    int m_fd = -1;
    int m_error = 0;
};

// Removes the folder's files, and the folder when nothing is left in it,
// unless a program at work holds it (FolderUse): then everything stays, for
// that program or a later start to remove. Folders below it are not entered.
// Whether the folder was emptied (also where it is missing).
bool RemoveFolderUnlessInUse(const std::string& folder, FileSystem& files = SystemFileSystem());

} // namespace durable
