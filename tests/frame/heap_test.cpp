/*
 * Allocates through the heap functions and checks zero filling, alignment and the two ways to
 * report failure: the variants with Safe in their name return null, while HeapNew and
 * HeapNewAligned throw bad_alloc.
 */
#include "frame/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// These tests ask for more memory than exists and expect to be refused, not stopped.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

TEST(Heap, BlocksAreZeroFilledAndDistinct)
{
    ASSERT_TRUE(InitHeap(1));
    auto* a = static_cast<std::uint8_t*>(HeapNew(4096));
    // Even an empty request must give a block with its own address, so two of them can be told
    // apart and each is freed.
    auto* empty1 = HeapNew(0);
    auto* empty2 = HeapNew(0);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(a[i], 0) << i;
    EXPECT_NE(empty1, nullptr);
    EXPECT_NE(empty1, empty2);
    HeapDelete(a);
    HeapDelete(empty1);
    HeapDelete(empty2);
    HeapDelete(nullptr);
}

TEST(Heap, FailureRaisesOnlyInHeapNew)
{
    EXPECT_EQ(HeapAllocSafe(SIZE_MAX - 64, kHeapZeroMemory), nullptr);
    EXPECT_THROW(HeapNew(SIZE_MAX - 64), std::bad_alloc);
    EXPECT_THROW(HeapNewAligned(SIZE_MAX - 64, 64), std::bad_alloc);
}

TEST(Heap, AlignedBlocks)
{
    for (const std::size_t alignment : {32, 64, 4096}) {
        auto* block = static_cast<std::uint8_t*>(HeapNewAligned(100, alignment));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(block[i], 0);
        HeapDeleteAligned(block);
    }
    // 48 is a multiple of 16, yet it is refused with null and not rounded up to 64.
    EXPECT_EQ(HeapAllocAlignedSafe(8, 48), nullptr) << "not a power of two";
}
