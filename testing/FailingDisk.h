#pragma once

#include "durable/FileSystem.h"

#include <cstddef>
#include <functional>
#include <utility>

// A disk that fails a step of writing files, as a full or failing disk fails
// it. Given to a writer of files for keeps (durable/) in place of the
// system's; the steps it is not asked to fail are the system's.
class FailingDisk : public durable::FileSystem
{
public:
    enum class Step
    {
        Open,
        Lock,
        Chown,
        Write,
        Sync,
        SyncFolder,
        Close,
        Truncate,
        Rename,
    };

    // The step's next `times` calls fail with the error. With an error of 0
    // they do not fail: the work of BeforeFailing runs at each, as another
    // program at work while the writer waits there.
    FailingDisk(Step step, int error, int times = 1);

    // The step's first calls pass: the disk fills up, or fails, only later.
    void PassFirst(int calls) { m_passing = calls; }
    // A failing write first takes this many bytes, as a disk that fills up.
    void TakeBeforeFailing(size_t bytes) { m_bytesTaken = bytes; }
    // Runs just before a failure is answered: another program at work meanwhile.
    void BeforeFailing(std::function<void()> work) { m_beforeFailing = std::move(work); }
    // How many calls failed.
    int Failures() const { return m_failures; }

    int Open(const char* path, int flags, mode_t mode, int& fd) override;
    int Lock(int fd, int operation) override;
    int Chown(int fd, uid_t owner, gid_t group) override;
    int Write(int fd, const char* data, size_t size, off_t offset, size_t& written) override;
    int Sync(int fd) override;
    int SyncFolder(const char* folder) override;
    int Close(int fd) override;
    int Truncate(int fd, off_t size) override;
    int Rename(const char* from, const char* to) override;

private:
    // The error when this call of the step fails; else 0.
    int Failure(Step step);

    Step m_step;
    int m_error;
    int m_left;
    int m_passing = 0;
    int m_failures = 0;
    size_t m_bytesTaken = 0;
    std::function<void()> m_beforeFailing;
};
