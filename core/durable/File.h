#pragma once

#include "durable/FileSystem.h"

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace durable {

class FileFamily;

// A file written for keeps: replaced whole or not at all.
//
// The bytes go into a new file beside the target, in the target's folder, so
// that putting it in place is a rename within one file system. Every write
// is checked, the bytes are synced to the disk, and only then is the new file
// renamed over the target and the folder synced: after a crash or a cut power
// the target is the old file or the new one. Any failure before the rename
// removes the new file and leaves the target as it was; Error() then gives
// the system's reason. A folder that cannot be synced after the rename is a
// failure too (the disk is failing), though the target is then the new file:
// Committed() tells.
//
// An existing target's owners (where this process may give them) and mode
// carry over to the new file; a new target gets the mode of any new file
// (0666 less the umask). A target that is a symbolic link keeps its link: the
// file it names is replaced.
//
// The new file is named after the target, NewFileMark and six letters, and is
// locked (flock) before it has a name, so that the removal of files a killed
// writer left (Leftovers.h) passes over the files of writers at work; it
// stays open and locked until it is in place or removed. A file of a family
// (FileFamily.h) may be closed before that: the family's lock keeps it.
class File
{
public:
    explicit File(const std::string& path, FileSystem& files = SystemFileSystem(), FileFamily* family = nullptr);
    // A file not put in place is removed; the target stays as it was.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Creates the new file beside the target.
    bool Open();
    // Writes every byte or fails. After a failure every later step fails.
    bool Write(std::string_view bytes);
    // Writes every byte of the file at source.
    bool CopyFrom(const std::string& source);
    // Gives the new file this mode in place of the target's (a program).
    bool SetMode(mode_t mode);
    // Syncs the new file's bytes to the disk; it stays open and locked.
    bool Sync();
    // Closes a family's new file unsynced, checking that all of it was
    // taken: a working file of a group, of which hundreds must not hold as
    // many descriptors. It is put in place by PutInPlace.
    bool Close();
    // Syncs the new file (unless done), renames it over the target and syncs
    // the folder.
    bool Commit();
    // Renames the closed new file over the target, without any sync.
    bool PutInPlace();
    // Writes the bytes over the target itself, synced, its old bytes written
    // back should that fail (a folder that takes no new file, with a target
    // that may be written). Other programs' writes in place wait for it; a
    // caller that holds the target open and locked already gives it.
    bool WriteInPlace(std::string_view bytes, int lockedTarget = -1);
    // Drops the new file; the target stays as it was.
    void Cancel();

    // The file replaced: the path, or the file a link there names.
    const std::string& Target() const { return m_target; }
    // The new file while there is one.
    const std::string& NewFilePath() const { return m_newFile; }
    // The bytes are in place, also when the folder's sync then failed.
    bool Committed() const { return m_committed; }
    // The system's error number of the first failure; 0 while none.
    int Error() const { return m_error; }

private:
    bool Fail(int error);
    int Create();
    int CreateNamed();
    int LinkNamed(int fd);
    int TakeName(const std::function<int(const std::string&)>& make);
    int FamilyLetters(std::string& letters);
    void KeepTargetsOwners(const struct stat& old);
    bool Rename();
    void RemoveNewFile();

    FileSystem& m_files;
    FileFamily* m_family;
    std::string m_target;
    std::string m_newFile; // empty while none exists
    int m_fd = -1;
    int m_error = 0;
    bool m_synced = false;
    bool m_committed = false;
};

// The mark between a target's name and the six letters of its new file.
inline constexpr std::string_view NewFileMark = ".new-";
inline constexpr size_t NewFileLetters = 6;

// The error a writer gives when its new file was removed before it was put
// in place (another program took it): no file call gives it otherwise, and
// ENOENT would read as a missing folder.
inline constexpr int NewFileRemoved = EIDRM;

// The folder of a path, "." for a bare name.
std::string FolderOf(const std::string& path);

// Syncs the folder that holds path: a rename in it then survives a power cut.
// 0, or the error of a disk that failed the sync; a file system that cannot
// sync a folder at all still holds the renamed file, which is no failure.
int SyncFolderOf(const std::string& path, FileSystem& files = SystemFileSystem());

// The file that writing path replaces: the path itself, or the file a
// symbolic link there names (also one not made yet).
std::string TargetOf(const std::string& path);

} // namespace durable
