#pragma once

#include <string>

namespace updater {

// One update of a program folder at a time: an exclusive lock on the folder
// itself, taken without waiting and held for the life of the object. Two
// updaters at once would end each other's new program and put their files
// over each other's. Any user who may read the folder can take it, and the
// lock goes with the process that holds it, however that ends; the programs
// the updater starts do not inherit it.
//
// A file system without locks (an NFS mount without its lock service
// answers ENOLCK, some others EOPNOTSUPP) cannot keep two updaters apart;
// the update goes on there without the lock, as it did before there was one.
class InstallationLock
{
public:
    // How the lock is asked of the system: flock's signature; tests give
    // their own answer.
    using LockCall = int (*)(int fd, int operation);

    explicit InstallationLock(const std::string& folder, LockCall lock = nullptr);
    ~InstallationLock();
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    // The folder's file system takes no locks; Error() says how it answered.
    bool Unsupported() const;
    // Held, or there is no lock to take: no other updater is known to be at work.
    bool MayGoOn() const { return Held() || Unsupported(); }
    // Why it is not held: EWOULDBLOCK while another holds it, ENOLCK or
    // EOPNOTSUPP where there are no locks, else the system error of opening
    // the folder.
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

} // namespace updater
