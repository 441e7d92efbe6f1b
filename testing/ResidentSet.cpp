/*
 * Reads memory use on Linux: resident pages from /proc/self/statm times the page size, and glibc's
 * heap in use through mallinfo2.
 */
#include "ResidentSet.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

double ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

double HeapInUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}
