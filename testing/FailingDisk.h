#pragma once

#include "durable/FileSystem.h"

#include <cstddef>
#include <functional>
#include <utility>

// A disk that fails a step of writing files, as a full or failing disk fails
// it: while the object lives, every writer of files for keeps (durable/) in
// the process uses it in place of the system's. Steps it is not asked to fail
// are the system's.
class FailingDisk : public durable::FileSystem
{
public:
    enum class Step
    {
        Write,
        Sync,
        Close,
        Truncate,
        Rename,
    };

    // The step's next `times` calls fail with the error.
    FailingDisk(Step step, int error, int times = 1);

    // A failing write first takes this many bytes, as a disk that fills up.
    void TakeBeforeFailing(size_t bytes) { m_bytesTaken = bytes; }
    // Runs just before a failure is answered: another program at work meanwhile.
    void BeforeFailing(std::function<void()> work) { m_beforeFailing = std::move(work); }
    // How many calls failed.
    int Failures() const { return m_failures; }

    int Write(int fd, const char* data, size_t size, off_t offset, size_t& written) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    int Truncate(int fd, off_t size) override;
    int Rename(const char* from, const char* to) override;

private:
    // The error when this call of the step fails; else 0.
    int Failure(Step step);

    Step m_step;
    int m_error;
    int m_left;
    int m_failures = 0;
    size_t m_bytesTaken = 0;
    std::function<void()> m_beforeFailing;
    durable::UseFileSystem m_use{*this}; // last: the rest is ready when writers see it
};
