/*
 * ReadAll reads with pread from offset 0, so the descriptor's own position never moves. A positive
 * size from fstat sizes the buffer up front; a zero size or a failed fstat reads 4096-byte pieces
 * until the end.
 */
#include "durable/FileBytes.h"

#include <cerrno>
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
        // A sized read stops at the size fstat gave, even if the file has grown since.
        if (sized && done == bytes.size())
            return 0;
        const ssize_t count = sized ? ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done))
                                    : ::pread(fd, piece, sizeof piece, off_t(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            bytes.resize(done);
            // On a short file or a read error, bytes keeps what was read so far; only an error
            // gives a nonzero answer.
            return count < 0 ? errno : 0;
        }
        if (!sized)
            bytes.append(piece, size_t(count));
        done += size_t(count);
    }
}

} // namespace durable
