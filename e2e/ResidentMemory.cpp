/*
 * Sums the Rss values of /proc/N/smaps, given in kB, into two byte totals chosen by each mapping's
 * name; an unreadable file leaves both at zero.
 */
#include "ResidentMemory.h"

#include <QByteArrayList>
#include <QFile>

ResidentMemory ResidentMemory::Of(qint64 pid)
{
    ResidentMemory memory;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return memory;
    double* counted = nullptr;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (!fields[0].endsWith(':')) { // a mapping's first line: address, mode, offset, device, inode, name
            const QByteArray name = fields.value(5);
            // Each header line retargets the Rss lines after it: memfd:xorg to pictures, unnamed
            // or heap mappings to heap, anything else to nothing.
            counted = name.startsWith("/memfd:xorg") ? &memory.pictures
                      : name.isEmpty() || name == "[heap]" ? &memory.heap
                                                          : nullptr;
        } else if (fields[0] == "Rss:" && counted) {
            *counted += fields[1].toDouble() * 1024;
        }
    }
    return memory;
}
