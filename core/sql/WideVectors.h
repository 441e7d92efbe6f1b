#pragma once

#include <QtGlobal>

// Marks a loop that the compiler turns into vector code (many characters
// compared at once) to be built twice: for processors with AVX2 (made since
// 2013), with vectors twice as wide, and for every x86-64; the loader picks
// the one the machine runs. A long value or template goes through such a
// loop several times, and the baseline's narrow vectors cost more there than
// the rest of the filling.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TEMBRA_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TEMBRA_WIDE_VECTORS
#endif

// The loader's choice is reached by a call through a table, which costs
// more than the loop over a shorter text: such a text is gone through by
// the baseline's code, inlined where it is asked.
inline constexpr qsizetype WideVectorsFrom = 256;
