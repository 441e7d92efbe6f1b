/*
 * Mounts a size-limited tmpfs over a temporary folder for tests of full and read-only disks;
 * mounting needs the privilege to do so. Fill writes a hidden .fill file until the disk reports no
 * space, then gives back the requested room, and Free deletes that file. MakeReadOnly bind-mounts
 * the folder on itself and remounts that bind read-only. The destructor detaches the bind first,
 * then the tmpfs.
 */
#include "SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString kFillName = QStringLiteral(".fill");

} // namespace

SmallDisk::SmallDisk(qint64 bytes)
{
    if (!m_dir.isValid()) {
        m_strProblem = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_strProblem = QStringLiteral("no file system can be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_bMounted = true;
}

SmallDisk::~SmallDisk()
{
    const QByteArray path = QFile::encodeName(m_dir.path());
    if (m_bReadOnlyOver)
        ::umount2(path.constData(), MNT_DETACH);
    if (m_bMounted)
        ::umount2(path.constData(), MNT_DETACH);
}

QString SmallDisk::path() const
{
    return m_dir.path() + u'/';
}

QString SmallDisk::file(const QString& name) const
{
    return path() + name;
}

bool SmallDisk::Fill(qint64 roomLeft)
{
    const int fd = ::open(QFile::encodeName(file(kFillName)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Large pieces first, then single bytes into the last page taken.
    static const char zeros[64 * 1024] = {};
    // 64 KiB pieces run until a write fails, then single bytes take whatever room is left in the
    // last page.
    for (const size_t piece : {sizeof zeros, size_t(1)}) {
        while (::write(fd, zeros, piece) > 0) {
        }
    }
    // errno is read before lseek and ftruncate can change it; any error other than ENOSPC counts
    // as not full.
    const bool full = errno == ENOSPC;
    const off_t filled = ::lseek(fd, 0, SEEK_END);
    // With roomLeft 4096 and 1 MiB written, the file is cut to 1 MiB minus 4096 bytes; asking for
    // more room than was written fails.
    const bool left = roomLeft <= 0 || (filled >= roomLeft && ::ftruncate(fd, filled - off_t(roomLeft)) == 0);
    ::close(fd);
    return full && left;
}

void SmallDisk::Free()
{
    QFile::remove(file(kFillName));
}

bool SmallDisk::MakeReadOnly()
{
    const QByteArray path = QFile::encodeName(m_dir.path());
    if (!m_bMounted)
        return false;
    if (!m_bReadOnlyOver) {
        // Remounting with MS_BIND changes only this bind mount's flags, leaving the tmpfs beneath
        // writable; the bind is made once and reused.
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        m_bReadOnlyOver = true;
    }
    return ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}
