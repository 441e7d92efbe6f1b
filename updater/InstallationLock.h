#pragma once

#include <string>

namespace updater {

// One update of a program folder at a time: an exclusive lock on the folder
// itself, taken without waiting and held for the life of the object. Two
// updaters at once would end each other's new program and put their files
// over each other's. Any user who may read the folder can take it, and the
// lock goes with the process that holds it, however that ends; the programs
// the updater starts do not inherit it.
class InstallationLock
{
public:
    explicit InstallationLock(const std::string& folder);
    ~InstallationLock();
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    // Why it is not held: EWOULDBLOCK while another holds it, else the
    // system error of opening the folder.
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

} // namespace updater
