#pragma once

#include "durable/FileSystem.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

// Whole files written for keeps (File.h), files updated in place of their old
// bytes, appends, and reads, kept apart between processes by locks (flock)
// on the files themselves: a read takes a shared lock, an update or a write
// in place an exclusive one, so that no program reads half of another's
// write or writes over it. A file system without locks (an NFS mount without
// its lock service) is written as before there were any.
//
// Every function answers 0 or the system's error number of the step that
// failed.
namespace durable {

// How a whole file may be written.
enum class WriteMode
{
    BesideOnly,
    // When the folder takes no new file but the target may be written (a
    // program folder closed to users, with cfg.ini open to them), the target
    // is written in place and synced; should that fail, its old bytes are
    // written back and it is cut to its old length.
    InPlaceWhenFolderIsClosed,
};

// Writes the bytes as one file for keeps.
int WriteFile(const std::string& path, std::string_view bytes, WriteMode mode = WriteMode::BesideOnly,
              FileSystem& files = CurrentFileSystem());

// A read and a write of one file that no other update, write in place or
// read of it comes between (cfg.ini, written by two programs at once): the
// file is locked from Begin until the object goes. A missing file is made
// empty, so that there is something to lock; when nothing is written it is
// removed again.
class FileUpdate
{
public:
    explicit FileUpdate(std::string path, WriteMode mode, FileSystem& files = CurrentFileSystem());
    ~FileUpdate();
    FileUpdate(const FileUpdate&) = delete;
    FileUpdate& operator=(const FileUpdate&) = delete;

    // Opens and locks the file, waiting for other writers.
    int Begin();
    // The file's bytes as they are now.
    int Read(std::string& bytes);
    // Replaces the file by the bytes as WriteFile does.
    int Write(std::string_view bytes);

private:
    void Release();

    FileSystem& m_files;
    std::string m_path;
    WriteMode m_mode;
    int m_fd = -1;
    bool m_writable = false;
    bool m_made = false;    // made empty by Begin
    bool m_written = false;
};

// Appends the bytes to the file (made when missing) and syncs it. When not
// all of them can be written, what was written of them is cut off again
// (and a file made for them removed), unless another program has appended
// after them meanwhile, whose bytes stay.
int AppendFile(const std::string& path, std::string_view bytes, FileSystem& files = CurrentFileSystem());

// Reads the whole file into bytes, never half of a write in place.
// identity, when given, gets the identity of the file read.
int ReadFile(const std::string& path, std::string& bytes, struct stat* identity = nullptr);

// Makes the folder and the folders above it that are missing.
int MakeFolders(const std::string& path);

} // namespace durable
