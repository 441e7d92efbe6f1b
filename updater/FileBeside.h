#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace updater {

// A new file written beside its target and put in the target's place only
// when whole: every write, the mode, the sync and the close are checked, the
// rename is a single step within the folder, and the folder is synced after
// it, so that the target is the old file or the new one, also after a power
// cut. A failure leaves the target as it was; the new file is removed with
// the object unless it was put in place.
class FileBeside
{
public:
    explicit FileBeside(std::string target);
    ~FileBeside();
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    // Creates the new file beside the target.
    bool Open();
    // Writes all of the bytes.
    bool Write(const char* data, size_t size);
    // Gives the new file its mode, syncs and closes it.
    bool Finish(mode_t mode);
    // Renames the finished file over the target and syncs the folder.
    bool PutInPlace();
    // Removes the new file; the target stays as it was.
    void Discard();

    int Descriptor() const { return m_fd; }
    // The new file while there is one.
    const std::string& Path() const { return m_path; }
    // The system error number of the first failure; 0 while none.
    int Error() const { return m_error; }

private:
    bool Fail(int error);

    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
};

// Writes all of `size` bytes, going on after short writes and interruptions;
// false with errno set.
bool WriteAll(int fd, const char* data, size_t size);

// Syncs the folder that holds `path`: a rename in it then survives a power
// cut. The rename has happened either way, so a failing sync is not reported.
void SyncFolderOf(const std::string& path);

// Reads the whole file into `bytes`: 0, or the system error number.
int ReadWholeFile(const std::string& path, std::string& bytes);

// Replaces the file at `path` by `bytes` as FileBeside does, keeping the
// mode of the file there (0644 for a new one). 0, or the system error number
// of the step that failed.
int ReplaceFile(const std::string& path, const std::string& bytes);

} // namespace updater
