#pragma once

#include <QtGlobal>

// What a process holds, from /proc/N/smaps: the resident bytes of the
// shared-memory pictures of windows (the X server's MIT-SHM segments,
// /memfd:xorg, mapped by both the program and the server) and of its private
// anonymous memory (its heap). Zero for a process that is not there.
struct ResidentMemory
{
    double pictures = 0;
    double heap = 0;

    static ResidentMemory Of(qint64 pid);
};
