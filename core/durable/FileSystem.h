#pragma once

#include <cstddef>
#include <sys/types.h>

namespace durable {

// The steps of writing a file at which a disk fails: the writers of this
// folder make them through a FileSystem, so that a test can give one that
// fails a step as a full or failing disk would. Each answers 0 or the
// system's error number; the default makes the system call.
class FileSystem
{
public:
    virtual ~FileSystem();

    // Writes as much of the bytes as the disk takes (at the file's position,
    // or at offset when it is not negative), going on after short writes and
    // interruptions; written counts what was taken, also on a failure.
    virtual int Write(int fd, const char* data, size_t size, off_t offset, size_t& written);
    virtual int Sync(int fd);
    // The descriptor is released whatever the answer (as Linux does).
    virtual int Close(int fd);
    virtual int Truncate(int fd, off_t size);
    virtual int Rename(const char* from, const char* to);
};

// The file system the writers use unless they are given one: the system's.
FileSystem& CurrentFileSystem();

// Makes the writers use another file system while the object lives (tests:
// a disk that fails a step), and the one before it afterwards.
class UseFileSystem
{
public:
    explicit UseFileSystem(FileSystem& files);
    ~UseFileSystem();
    UseFileSystem(const UseFileSystem&) = delete;
    UseFileSystem& operator=(const UseFileSystem&) = delete;

private:
    FileSystem* m_previous;
};

} // namespace durable
