// Loaded before the C library into `up` by its tests, it stands for a file
// system without locks: every flock is answered as on an NFS mount whose
// lock service does not run.
#include <cerrno>

extern "C" int flock(int, int)
{
    errno = ENOLCK;
    return -1;
}
