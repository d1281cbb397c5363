#include "platform/linux/HeapTuning.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <gtest/gtest.h>

namespace {
#if defined(__GLIBC__)
// How many of 100 blocks of this size, allocated together, were mapped on their own (and so go back to the
// system when freed). Blocks are mapped only once the heap has no room left, hence a hundred of them.
std::size_t mappedOfAHundred(std::size_t bytes)
{
    const std::size_t before = mallinfo2().hblks;
    void *blocks[100];
    for (void *&block : blocks)
        block = std::malloc(bytes);
    const std::size_t mapped = mallinfo2().hblks - before;
    for (void *block : blocks)
        std::free(block);
    return mapped;
}
#endif
}

TEST(HeapTuning, PassingCopiesOfACopiedTextAreMappedAndKeptContentsStayInTheHeap)
{
#if defined(__GLIBC__)
    TuneHeapForCapturedContents();
    // A 10 KiB text: its UTF-16 copies (20 KiB) are passing, its Latin-1 copy (10 KiB) is kept.
    EXPECT_GE(mappedOfAHundred(20 * 1024), 50u);
    EXPECT_GE(mappedOfAHundred(kLargeTransientBytes), 50u);
    EXPECT_EQ(mappedOfAHundred(10 * 1024), 0u) << "a mapping per kept content would waste up to a page each";
#else
    GTEST_SKIP() << "the allocator is tuned only with glibc";
#endif
}
