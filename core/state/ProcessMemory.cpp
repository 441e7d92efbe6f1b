#include "ProcessMemory.h"

#include <malloc.h>

void KeepFreedMemory()
{
    // glibc maps a block of more than 128 KiB on its own and unmaps it when
    // it is freed, and gives the heap's top back once 128 KiB of it are
    // free; the next call maps the memory again, page by page. A long
    // template filled, a script cut or a large grid made then pays page
    // faults on every call, which on a virtual machine cost more than the
    // work, and its time grows faster than its input. glibc raises both
    // limits itself once it frees a large mapped block, up to 32 MiB and
    // twice that for the top; they are set there from the start.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}
