// Every benchmark program runs under the program's policy for freed memory,
// set before its main and before any benchmark allocates: ours and the
// references alike.
#include "state/HeapPolicy.h"

namespace {

[[maybe_unused]] const bool MemoryKept = (KeepFreedMemory(), true);

} // namespace
