#include "durable/FolderUse.h"

#include "durable/FileSteps.h"
#include "durable/FileWrites.h"
#include "durable/Lock.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

namespace {

// A folder another program empties and removes while this one waits for it
// is made anew; past this many rounds something keeps removing it.
constexpr int kAttempts = 3;

int OpenFolder(FileSystem& files, const std::string& folder, int& fd)
{
    return files.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, fd);
}

} // namespace

FolderUse::FolderUse(const std::string& folder, FileSystem& files)
    : m_files(files)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if ((m_error = MakeFolders(folder)) != 0 || (m_error = OpenFolder(m_files, folder, m_fd)) != 0)
            return;
        m_error = LockWithin(m_files, m_fd, LOCK_SH);
        if (TakesNoLocks(m_error))
            m_error = 0;
        // Held, or no lock to be had: the folder is ours to work in, unless
        // the program that emptied it removed it before letting go.
        if (m_error == ETIMEDOUT || IsFileAt(m_fd, folder))
            return;
        m_files.Close(m_fd);
        m_fd = -1;
    }
    m_error = ENOENT;
}

FolderUse::~FolderUse()
{
    if (m_fd >= 0)
        m_files.Close(m_fd);
}

bool RemoveFolderUnlessInUse(const std::string& folder, FileSystem& files)
{
    int fd = -1;
    if (const int error = OpenFolder(files, folder, fd))
        return error == ENOENT;
    const int locked = files.Lock(fd, LOCK_EX | LOCK_NB);
    if (locked && !TakesNoLocks(locked)) {
        files.Close(fd);
        return false;
    }
    // Emptied and removed under the lock, so that a program that opened the
    // folder meanwhile finds it gone once it has the lock, and makes it anew.
    const int listing = ::dup(fd);
    if (DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        while (const dirent* entry = ::readdir(entries)) {
            struct stat info;
            if (::fstatat(::dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
                ::unlinkat(::dirfd(entries), entry->d_name, 0);
        }
        ::closedir(entries);
    } else if (listing >= 0) {
        ::close(listing);
    }
    ::rmdir(folder.c_str());
    files.Close(fd);
    return true;
}

} // namespace durable
