#include "durable/Leftovers.h"

#include "durable/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

namespace {

// Removes the file when no writer holds it: its lock can be had at once.
// It is removed under that lock, so that a writer that made it a moment ago
// cannot take it meanwhile (its write then fails and says so). A file that
// cannot be opened or locked is left alone.
bool RemoveUnlessHeld(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    const bool removed = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::unlinkat(folder, name, 0) == 0;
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
