#include "durable/Leftovers.h"

#include "durable/File.h"
#include "durable/FileFamily.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

namespace {

// Whether a writer at work holds the file: its lock cannot be had at once.
// Had, the lock stays with the descriptor given back. A file that cannot be
// opened or is no regular file counts as held: it is left alone.
bool Held(int folder, const std::string& name, int& fd)
{
    fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return false;
    ::close(fd);
    fd = -1;
    return true;
}

// Whether the mark of the file's family is held. A family's files are made
// after its mark and removed or renamed before it, so a file whose mark is
// missing or free belongs to no writer at work.
bool FamilyHeld(int folder, std::string_view name)
{
    std::string mark(FamilyMarkName);
    mark.append(NewFileMark).append(name.substr(name.size() - NewFileLetters));
    if (mark == name || ::faccessat(folder, mark.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    int fd = -1;
    const bool held = Held(folder, mark, fd);
    if (fd >= 0)
        ::close(fd);
    return held;
}

// Removes the file when no writer holds it. It is removed under its own lock
// and after its family's mark was found free, so that a writer that makes
// it a moment later cannot take it meanwhile.
bool RemoveUnlessHeld(int folder, const char* name)
{
    int fd = -1;
    if (Held(folder, name, fd))
        return false;
    const bool removed = !FamilyHeld(folder, name) && ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return removed;
}

} // namespace

bool IsNewFileName(std::string_view name)
{
    // The target's name is not empty.
    if (name.size() <= NewFileMark.size() + NewFileLetters)
        return false;
    const size_t mark = name.size() - NewFileLetters - NewFileMark.size();
    if (name.substr(mark, NewFileMark.size()) != NewFileMark)
        return false;
    for (const char c : name.substr(name.size() - NewFileLetters))
        if (c < 'a' || c > 'z')
            return false;
    return true;
}

int RemoveLeftovers(const std::string& folder)
{
    DIR* entries = ::opendir(folder.c_str());
    if (!entries)
        return 0;
    const int fd = ::dirfd(entries);
    int removed = 0;
    while (const dirent* entry = ::readdir(entries)) {
        if (IsNewFileName(entry->d_name) && RemoveUnlessHeld(fd, entry->d_name))
            ++removed;
    }
    ::closedir(entries);
    return removed;
}

} // namespace durable
