#include "ProgramCopy.h"

#include "ProgramImage.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace updater {

namespace {

constexpr const char* kOldSuffix = ".old";
constexpr mode_t kProgramMode = 0755;

// Copies everything from `in` into the new file; false with errno set.
bool CopyAll(int in, FileBeside& out)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!out.Write(buffer, static_cast<size_t>(got))) {
            errno = out.Error();
            return false;
        }
    }
}

} // namespace

ProgramCopy::ProgramCopy(std::string target)
    : m_target(std::move(target)), m_old(m_target + kOldSuffix), m_new(m_target)
{
}

ProgramCopy::~ProgramCopy() = default;

bool ProgramCopy::Stage(const std::string& source)
{
    m_new.Discard();
    m_staged = false;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Fail(errno);
    if (!m_new.Open()) {
        ::close(in);
        return Fail(m_new.Error());
    }
    int error = CopyAll(in, m_new) ? 0 : errno;
    ::close(in);
    if (error == 0 && !m_new.Finish(kProgramMode))
        error = m_new.Error();
    // The copy itself is checked: it is what will be put in place.
    if (error == 0 && !IsProgramFile(m_new.Path()))
        error = ENOEXEC;
    if (error != 0) {
        m_new.Discard();
        return Fail(error);
    }
    m_staged = true;
    m_error = 0;
    return true;
}

bool ProgramCopy::Commit()
{
    if (!m_staged)
        return Fail(ENOENT);
    m_staged = false;
    // A second name for the old file: the target is never missing.
    ::unlink(m_old.c_str());
    if (::link(m_target.c_str(), m_old.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        m_new.Discard();
        return Fail(error);
    }
    if (!m_new.PutInPlace()) {
        const int error = m_new.Error();
        m_new.Discard();
        DropOld();
        return Fail(error);
    }
    m_error = 0;
    return true;
}

bool ProgramCopy::Restore()
{
    if (::rename(m_old.c_str(), m_target.c_str()) != 0)
        return Fail(errno);
    SyncFolderOf(m_target);
    return true;
}

void ProgramCopy::DropOld()
{
    ::unlink(m_old.c_str());
}

const std::string& ProgramCopy::OldPath() const
{
    return m_old;
}

int ProgramCopy::Error() const
{
    return m_error;
}

bool ProgramCopy::Fail(int error)
{
    m_error = error;
    return false;
}

} // namespace updater
