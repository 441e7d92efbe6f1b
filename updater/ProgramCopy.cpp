/*
 * Stages a checked copy of the new program through durable::File. Commit then gives the old target
 * a second name before the new file takes its place, so that Restore or DropOld can settle it
 * later. m_staged and m_error carry the state between these calls.
 */
#include "ProgramCopy.h"

#include "ProgramImage.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {

constexpr const char* kOldSuffix = ".old";
constexpr mode_t kProgramMode = 0755;

} // namespace

ProgramCopy::ProgramCopy(std::string target)
    : m_target(durable::TargetOf(target)), m_old(m_target + kOldSuffix)
{
}

ProgramCopy::~ProgramCopy() = default;

bool ProgramCopy::Stage(const std::string& source)
{
    m_new.reset();
    m_staged = false;
    m_new.emplace(m_target);
    int error = 0;
    if (!(m_new->Open() && m_new->CopyFrom(source) && m_new->SetMode(kProgramMode) && m_new->Sync()))
        error = m_new->Error();
    // The copy itself is checked: it is what will be put in place.
    if (error == 0 && !IsProgramFile(m_new->NewFilePath()))
        error = ENOEXEC;
    if (error != 0) {
        m_new.reset();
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
    // ENOENT means there is no old target yet: the commit goes on and keeps no old program.
    if (::link(m_target.c_str(), m_old.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        m_new.reset();
        return Fail(error);
    }
    if (!m_new->Commit()) {
        const int error = m_new->Error();
        m_new.reset();
        // The second name made just before is removed, so no old program is left to be found
        // later.
        DropOld();
        return Fail(error);
    }
    m_new.reset();
    m_error = 0;
    return true;
}

bool ProgramCopy::Restore()
{
    // Renaming the old name over the target drops the new program from that name and leaves no old
    // name behind.
    if (::rename(m_old.c_str(), m_target.c_str()) != 0)
        return Fail(errno);
    durable::SyncFolderOf(m_target);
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
