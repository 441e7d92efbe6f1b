#pragma once

#include <cstddef>
#include <sys/types.h>

namespace durable {

// The steps of writing a file at which a disk or a file system fails: the
// writers of this folder make them through the FileSystem they are given, so
// that a test can give one that fails a step as a full or failing disk would.
// Each answers 0 or the system's error number; this class makes the system
// call.
class FileSystem
{
public:
    virtual ~FileSystem();

    // open(2); fd gets the descriptor.
    virtual int Open(const char* path, int flags, mode_t mode, int& fd);
    // One flock(2) call: with LOCK_NB it does not wait.
    virtual int Lock(int fd, int operation);
    virtual int Chown(int fd, uid_t owner, gid_t group);
    // Writes as much of the bytes as the disk takes (at the file's position,
    // or at offset when it is not negative), going on after short writes and
    // interruptions; written counts what was taken, also on a failure.
    virtual int Write(int fd, const char* data, size_t size, off_t offset, size_t& written);
    virtual int Sync(int fd);
    // Syncs the folder itself, so that a rename in it survives a power cut.
    virtual int SyncFolder(const char* folder);
    // The descriptor is released whatever the answer (as Linux does).
    virtual int Close(int fd);
    virtual int Truncate(int fd, off_t size);
    virtual int Rename(const char* from, const char* to);
};

// The system's file system: the one writers use unless they are given another.
FileSystem& SystemFileSystem();

} // namespace durable
