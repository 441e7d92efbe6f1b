#pragma once

// What the process holds in memory, for tests and benchmarks of what the
// program gives back.

// Whether blocks come from glibc's heap, whose policy the program sets: not
// under AddressSanitizer, whose own allocator keeps freed blocks aside.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEMBRA_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TEMBRA_OWN_ALLOCATOR)
inline constexpr bool kGlibcHeap = false;
#else
inline constexpr bool kGlibcHeap = true;
#endif

// The process's resident set in bytes (/proc/self/statm); 0 when it cannot
// be read.
double ResidentBytes();

// The heap in use: glibc's allocated bytes, the blocks it mapped on its own
// included.
double HeapInUseBytes();
