#pragma once

#include "durable/FileSystem.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace durable {

// A file written for keeps: replaced whole or not at all.
//
// The bytes go into a new file beside the target, in the target's folder, so
// that putting it in place is a rename within one file system. Every write
// is checked, the bytes are synced to the disk, and only then is the new file
// renamed over the target and the folder synced: after a crash or a cut power
// the target is the old file or the new one. Any failure removes the new file
// and leaves the target as it was; Error() then gives the system's reason.
//
// An existing target's owners (where this process may give them) and mode
// carry over to the new file; a new target gets the mode of any new file
// (0666 less the umask). A target that is a symbolic link keeps its link: the
// file it names is replaced.
//
// The new file is named after the target, NewFileMark and six letters, and is
// locked (flock) for as long as it is open, so that the removal of files a
// killed writer left (Leftovers.h) passes over the files of writers at work;
// it stays open until it is in place, unless it is closed as a working file.
class File
{
public:
    explicit File(const std::string& path, FileSystem& files = CurrentFileSystem());
    // A file not put in place is removed; the target stays as it was.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Creates the new file beside the target.
    bool Open();
    // Writes every byte or fails. After a failure every later step fails.
    bool Write(std::string_view bytes);
    // Gives the new file this mode in place of the target's (a program).
    bool SetMode(mode_t mode);
    // Syncs the new file's bytes to the disk; it stays open and locked.
    bool Sync();
    // Closes the new file unsynced, checking that all of it was taken: a
    // working file of a group, of which hundreds must not hold as many
    // descriptors. It is put in place by PutInPlace.
    bool Close();
    // Syncs the new file (unless done), renames it over the target and syncs
    // the folder.
    bool Commit();
    // Renames the closed new file over the target, without any sync.
    bool PutInPlace();
    // Drops the new file; the target stays as it was.
    void Cancel();

    // The file replaced: the path, or the file a link there names.
    const std::string& Target() const { return m_target; }
    // The new file while there is one.
    const std::string& NewFilePath() const { return m_newFile; }
    bool Committed() const { return m_committed; }
    // The system's error number of the first failure; 0 while none.
    int Error() const { return m_error; }

private:
    bool Fail(int error);
    bool Rename();
    void RemoveNewFile();

    FileSystem& m_files;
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

// The folder of a path, "." for a bare name.
std::string FolderOf(const std::string& path);

// Syncs the folder that holds path: a rename in it then survives a power cut.
// The rename has happened either way, and a file system that cannot sync a
// folder still holds the renamed file, so a failing sync is not reported.
void SyncFolderOf(const std::string& path);

// The file that writing path replaces: the path itself, or the file a
// symbolic link there names (also one not made yet).
std::string TargetOf(const std::string& path);

} // namespace durable
