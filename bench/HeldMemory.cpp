#include "HeldMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

void TextBytes::Add(const QString& text)
{
    utf16 += double(text.size()) * sizeof(QChar);
    utf8 += double(text.toUtf8().size());
}

HeldMemory::HeldMemory()
{
    malloc_trim(0);
    m_heap = Heap();
    m_resident = Resident();
}

void HeldMemory::Report(benchmark::State& state, const TextBytes& texts) const
{
    const double utf16 = texts.utf16;
    const double utf8 = texts.utf8;
    const double heap = Heap() - m_heap;
    const double resident = Resident() - m_resident;
    state.counters["heap_MB"] = heap / 1e6;
    state.counters["rss_MB"] = resident / 1e6;
    state.counters["utf16_MB"] = utf16 / 1e6;
    state.counters["heap_per_utf16"] = heap / utf16;
    state.counters["rss_per_utf16"] = resident / utf16;
    state.counters["heap_per_utf8"] = heap / utf8;
}

double HeldMemory::Heap()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

double HeldMemory::Resident()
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
