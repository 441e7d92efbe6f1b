/*
 * Sums texts' bytes as UTF-16 and UTF-8, and reports heap and resident growth since construction
 * in megabytes and per byte of text.
 */
#include "HeldMemory.h"

#include "ResidentSet.h"

void TextBytes::Add(const QString& text)
{
    utf16 += double(text.size()) * sizeof(QChar);
    utf8 += double(text.toUtf8().size());
}

HeldMemory::HeldMemory() : m_heap(HeapInUseBytes()), m_resident(ResidentBytes()) {}

void HeldMemory::Report(benchmark::State& state, const TextBytes& texts) const
{
    const double utf16 = texts.utf16;
    const double utf8 = texts.utf8;
    const double heap = HeapInUseBytes() - m_heap;
    const double resident = ResidentBytes() - m_resident;
    state.counters["heap_MB"] = heap / 1e6;
    state.counters["rss_MB"] = resident / 1e6;
    state.counters["utf16_MB"] = utf16 / 1e6;
    // With no text added the divisors are zero, so these ratios come out infinite or NaN as
    // doubles.
    state.counters["heap_per_utf16"] = heap / utf16;
    state.counters["rss_per_utf16"] = resident / utf16;
    state.counters["heap_per_utf8"] = heap / utf8;
}
