/*
 * Helpers the durable writers share: a whole-file read by offset, a check that a descriptor still
 * names the file at a path, recognition of the errors that mean O_TMPFILE is unavailable, and
 * naming an unnamed file through /proc.
 */
#include "durable/FileSteps.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

int ReadAll(int fd, std::string& bytes)
{
    struct stat info;
    const bool sized = ::fstat(fd, &info) == 0 && info.st_size > 0;
    bytes.resize(sized ? size_t(info.st_size) : 0);
    size_t done = 0;
    char piece[4096];
    for (;;) {
        if (sized && done == bytes.size())
            return 0;
        const ssize_t count = sized ? ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done))
                                    : ::pread(fd, piece, sizeof piece, off_t(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            bytes.resize(done);
            // If the file shrank after fstat, the read ends at 0 and the result is cut to what was
            // read.
            return count < 0 ? errno : 0;
        }
        if (!sized)
            bytes.append(piece, size_t(count));
        done += size_t(count);
    }
}

bool IsFileAt(int fd, const std::string& path)
{
    struct stat opened, named;
    // Same device and inode means the same file. stat follows links, so a link to it also matches;
    // either call failing counts as not the file.
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

bool MakesNoUnnamedFiles(int error)
{
    // A kernel without O_TMPFILE takes it for O_DIRECTORY and answers EISDIR.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int NameUnnamedFile(int fd, const std::string& name)
{
    // Named through /proc, which any user may: a link from the descriptor
    // itself (AT_EMPTY_PATH) takes a capability.
    const std::string unnamed = "/proc/self/fd/" + std::to_string(fd);
    // AT_SYMLINK_FOLLOW makes linkat link the open file that the /proc entry points to, not the
    // entry itself. A taken name answers EEXIST, so TakeName can try other letters.
    return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

} // namespace durable
