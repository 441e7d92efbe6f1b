#pragma once

#include "durable/FileSystem.h"
#include "durable/WritersLock.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

// Whole files written for keeps (File.h), files updated in place of their old
// bytes, appends, and reads, kept apart between processes by locks (flock):
// a read of a file written in place takes a shared lock on it, a write in
// place or an append an exclusive one, so that no program reads half of
// another's write or writes over it; the updates of one file (cfg.ini) take
// the writers' lock beside it (WritersLock.h). No wait for a lock outlasts
// the bounded wait of Lock.h. A file system without locks is written as
// before there were any.
//
// Every function answers 0 or the system's error number of the step that
// failed.
namespace durable {

class File;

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

// Writes the bytes as one file for keeps through the file's writer: after
// it, file.Committed() tells whether they are in place (also when the
// folder's sync failed). A write in place goes through lockedTarget when the
// caller holds the target open and locked.
int WriteFile(File& file, std::string_view bytes, WriteMode mode, int lockedTarget = -1);
// The same for the file at path.
int WriteFile(const std::string& path, std::string_view bytes, WriteMode mode = WriteMode::BesideOnly,
              FileSystem& files = SystemFileSystem());

// A read and a write of one file that no other update of it comes between
// (cfg.ini, written by two programs at once): the writers' lock is held
// from Begin until the object goes.
class FileUpdate
{
public:
    explicit FileUpdate(std::string path, WriteMode mode, FileSystem& files = SystemFileSystem());

    // Takes the writers' lock, waiting for other writers: ETIMEDOUT when
    // one holds it past the wait.
    int Begin();
    // The file's bytes as they are now; none for a missing file.
    int Read(std::string& bytes);
    // Replaces the file by the bytes as WriteFile does.
    int Write(std::string_view bytes);
    // The last Write put the bytes in place, also where it then failed (the
    // folder's sync).
    bool InPlace() const { return m_inPlace; }

private:
    FileSystem& m_files;
    std::string m_path;
    WriteMode m_mode;
    WritersLock m_lock;
    bool m_inPlace = false;
};

// Reads a file that FileUpdate updates, under the writers' lock shared. A
// reader who may not write the file, and one that found the lock held past
// the wait (busy then set), reads it without, as it is on the disk, read
// again should it change meanwhile. identity, when given, gets the identity
// of the file read. ENOENT for a missing file.
int ReadUpdatedFile(const std::string& path, std::string& bytes, struct stat* identity, bool& busy,
                    FileSystem& files = SystemFileSystem());

// Appends the bytes to the file (made when missing) and syncs it. When not
// all of them can be written, what was written of them is cut off again
// (and a file made for them removed), unless another program has appended
// after them meanwhile, whose bytes stay.
int AppendFile(const std::string& path, std::string_view bytes, FileSystem& files = SystemFileSystem());

// Reads the whole file into bytes, never half of a write in place (unless
// its writer holds the file past the wait: it is then read as it is).
// identity, when given, gets the identity of the file read.
int ReadFile(const std::string& path, std::string& bytes, struct stat* identity = nullptr);

// Makes the folder and the folders above it that are missing.
int MakeFolders(const std::string& path);

} // namespace durable
