#include "state/ProcessMemory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

// A block of a few MiB comes from the heap rather than a mapping of its own,
// and once freed stays with the process for the next one: the heap's size
// is the same after the free as with the block held.
TEST(ProcessMemoryTest, FreedLargeBlocksStayWithTheProcess)
{
    KeepFreedMemory();
    constexpr size_t Size = 4 * 1024 * 1024;
    const size_t mappedBefore = mallinfo2().hblkhd;
    char* block = static_cast<char*>(std::malloc(Size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, Size);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
    const size_t heapHeld = mallinfo2().arena;
    std::free(block);
    EXPECT_EQ(mallinfo2().arena, heapHeld);
}

} // namespace
