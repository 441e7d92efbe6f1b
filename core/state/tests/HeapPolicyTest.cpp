#include "state/HeapPolicy.h"

#include "ResidentSet.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr size_t MiB = 1024 * 1024;

// A block with every page written, so that it is resident. The writes go
// through a volatile pointer: a block freed right after would otherwise be
// neither written nor taken.
char* TouchedBlock(size_t size)
{
    char* block = static_cast<char*>(std::malloc(size));
    volatile char* pages = block;
    for (size_t at = 0; block && at < size; at += 4096)
        pages[at] = 1;
    return block;
}

class HeapPolicyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kGlibcHeap)
            GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks itself";
        KeepFreedMemory();
        HandBackFreedMemory();
        m_before = ResidentBytes();
    }

    // The resident set above what it was when the test began, in MiB.
    double GrownMiB() const { return (ResidentBytes() - m_before) / double(MiB); }

    double m_before = 0;
};

// A block larger than glibc would take from its heap by itself (32 MiB)
// comes from the heap and, once freed, stays with the process for the next
// call: nothing is mapped on its own, nothing handed back by the heap.
TEST_F(HeapPolicyTest, FreedBlocksOfAnySizeStayUntilHandedBack)
{
    for (const size_t size : {4 * MiB, 48 * MiB}) {
        const size_t mappedBefore = mallinfo2().hblkhd;
        char* block = TouchedBlock(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << size / MiB << " MiB";
        const size_t heapHeld = mallinfo2().arena;
        std::free(block);
        EXPECT_EQ(mallinfo2().arena, heapHeld) << size / MiB << " MiB";
    }
    EXPECT_GT(GrownMiB(), 40);
    HandBackFreedMemory();
    EXPECT_LT(GrownMiB(), 8);
}

// Blocks that worker threads took and freed go back with the rest once the
// threads have ended: every thread takes from the one heap.
TEST_F(HeapPolicyTest, WhatEndedThreadsFreedIsHandedBack)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([] { std::free(TouchedBlock(24 * MiB)); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(GrownMiB(), 20);
    HandBackFreedMemory();
    EXPECT_LT(GrownMiB(), 8);
}

// Handing back later waits for the application's loop (the shared test
// main makes the application), and does so again for a later call.
TEST_F(HeapPolicyTest, HandingBackLaterWaitsForTheLoop)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    for (int round = 0; round < 2; ++round) {
        std::free(TouchedBlock(48 * MiB));
        HandBackFreedMemoryLater();
        HandBackFreedMemoryLater();
        EXPECT_GT(GrownMiB(), 40) << "round " << round;
        QCoreApplication::processEvents();
        EXPECT_LT(GrownMiB(), 8) << "round " << round;
    }
}

} // namespace
