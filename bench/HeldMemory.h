#pragma once

#include <QString>
#include <benchmark/benchmark.h>

// The bytes of texts as UTF-16 (the form every text has in memory) and as
// UTF-8.
struct TextBytes
{
    double utf16 = 0;
    double utf8 = 0;

    void Add(const QString& text);
};

// What a build holds once it is done, measured from just before it: the
// heap in use (glibc's allocated bytes, the blocks it maps on its own
// included) and the growth of the resident set, which also counts what the
// heap keeps free under the program's policy (nothing is trimmed here that
// the program would not trim).
class HeldMemory
{
public:
    HeldMemory();

    // Reported beside the bytes of the texts held: heap_MB, rss_MB,
    // utf16_MB and the heap and resident growth per byte of text.
    void Report(benchmark::State& state, const TextBytes& texts) const;

private:
    double m_heap = 0;
    double m_resident = 0;
};
