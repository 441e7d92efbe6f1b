#include "ProcessMemory.h"

#include <malloc.h>

void KeepFreedMemory()
{
    // glibc maps a block of more than 128 KiB on its own and unmaps it when
    // it is freed, and gives the heap's top back once 128 KiB of it are
    // free; the next call maps the memory again, page by page. A long
    // template filled, a script cut or a large grid made then pays page
    // faults on every call, which on a virtual machine cost more than the
    // work, and its time grows faster than its input. Blocks of up to 4 MiB
    // (a template or value of a million characters) come from the heap, and
    // up to 8 MiB of its top stay for the next call. Larger blocks are still
    // mapped on their own, so that a large grid or board, once closed, does
    // not leave its memory behind.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
}
