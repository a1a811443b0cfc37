/*
 * Tests a reference-counted byte buffer whose copies share one block until a call gives one of
 * them its own. Size is what was asked for; Capacity may be larger, because a new block can
 * include the growth step as spare room. The tests fill a buffer, apply one operation, and then
 * check the bytes, the block's address and the reference count.
 */
#include "frame/shared_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

using B = CFSharedBuffer;

// A buffer of `bytes`, in a block of exactly their size; the growth step is set afterwards.
CFSharedBuffer Filled(std::vector<std::uint8_t> bytes, std::uint32_t growthStep = 0)
{
    CFSharedBuffer buffer;
    std::memcpy(buffer.Resize(static_cast<std::uint32_t>(bytes.size()), 0), bytes.data(), bytes.size());
    // Set only after the Resize, since a step in force earlier would have enlarged the block.
    buffer.SetGrowthStep(growthStep);
    return buffer;
}

std::vector<std::uint8_t> Contents(const CFSharedBuffer& buffer, std::uint32_t count)
{
    // The count may go past Size to show the spare bytes, but must stay within Capacity.
    return {buffer.Data(), buffer.Data() + count};
}

TEST(SharedBuffer, CopiesShareOneBlock)
{
    CFSharedBuffer a = Filled({1, 2, 3});
    {
        CFSharedBuffer b;
        b = a;
        EXPECT_EQ(a.RefCount(), 2u);
        EXPECT_EQ(b.Data(), a.Data());
        b.Release();
        EXPECT_EQ(b.Data(), nullptr);
        EXPECT_EQ(a.RefCount(), 1u);
    }
    // Self-assignment at a count of 1: dropping the old block before taking the new one would free
    // the very bytes being assigned.
    a = a;
    EXPECT_EQ(a.RefCount(), 1u);
    EXPECT_EQ(Contents(a, 3), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(SharedBuffer, GrowthKeepsContentsAndZeroesTheRest)
{
    CFSharedBuffer buffer = Filled({1, 2, 3, 4});
    buffer.Resize(2, 0); // in place: capacity stays 4
    // Bytes 2 and 3 still hold 3 and 4 from before the shrink. ResizeZeroTail does not clear them
    // when the size grows within the block.
    buffer.Resize(4, B::ResizeZeroTail);
    EXPECT_EQ(Contents(buffer, 4), (std::vector<std::uint8_t>{1, 2, 3, 4}))
        << "growth in place keeps what was";
    buffer.SetGrowthStep(10);
    // Six bytes no longer fit in 4, so a new block of 6 + 10 = 16 is made, and the zeroing covers
    // its spare part too.
    buffer.Resize(6, B::ResizeZeroTail);
    EXPECT_EQ(buffer.Capacity(), 16u);
    EXPECT_EQ(Contents(buffer, 16),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SharedBuffer, ShrinkingByFlags)
{
    struct Case
    {
        std::uint32_t newSize;
        std::uint32_t flags;
        std::uint32_t capacity;
        std::vector<std::uint8_t> bytes; // the first `capacity` bytes afterwards
    };
    // Every row starts with 4 bytes and a growth step of 3. Shrinking keeps the block of 4 unless
    // ResizeExact asks for one of just 2. Growing to 6 still adds the step and gives 9, even with
    // ResizeExact. With ResizeDiscard the old bytes are not kept, so zeroing starts at byte 0.
    const Case cases[] = {
        {2, 0, 4, {1, 2, 3, 4}},
        {2, B::ResizeZeroTail, 4, {1, 2, 0, 0}},
        {2, B::ResizeExact, 2, {1, 2}},
        {2, B::ResizeZeroTail | B::ResizeExact | B::ResizeDiscard, 2, {0, 0}},
        {2, B::ResizeZeroTail | B::ResizeDiscard, 4, {0, 0, 0, 0}},
        {6, B::ResizeZeroTail | B::ResizeExact | B::ResizeDiscard, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CFSharedBuffer buffer = Filled({1, 2, 3, 4}, 3);
        buffer.Resize(c.newSize, c.flags);
        EXPECT_EQ(buffer.Size(), c.newSize) << c.flags;
        EXPECT_EQ(buffer.Capacity(), c.capacity) << c.flags;
        EXPECT_EQ(Contents(buffer, c.capacity), c.bytes) << c.flags;
    }
}

TEST(SharedBuffer, ResizeToZeroGivesTheBlockUp)
{
    for (const std::uint32_t flags : {0u, 1u, 13u, 24u}) {
        CFSharedBuffer buffer = Filled({1, 2});
        EXPECT_EQ(buffer.Resize(0, flags), nullptr);
        EXPECT_EQ(buffer.RefCount(), 0u);
    }
    CFSharedBuffer empty = Filled({1});
    empty.Resize(0, 0);
    CFSharedBuffer kept;
    kept.Resize(4, 0);
    kept.Resize(0, 0);
    // The block is already gone here, so a repeated resize to zero must cope with having none.
    kept.Resize(0, 0);
    EXPECT_EQ(kept.Size(), 0u);
}

TEST(SharedBuffer, UnsharingCopiesOnlyTheNewSize)
{
    CFSharedBuffer a = Filled({1, 2, 3, 4});
    CFSharedBuffer b = a;
    // The new block holds just the 2 bytes asked for, and leaving the shared one brings its count
    // from 2 back to 1.
    b.Resize(2, B::ResizeUnshare);
    EXPECT_NE(b.Data(), a.Data());
    EXPECT_EQ(b.Capacity(), 2u);
    EXPECT_EQ(Contents(b, 2), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(a.RefCount(), 1u);
    EXPECT_EQ(Contents(a, 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(SharedBuffer, CopyFromGivesAnOwnBlock)
{
    CFSharedBuffer source = Filled({5, 6, 7}, 8);
    CFSharedBuffer third = source;
    CFSharedBuffer copy = Filled({9, 9, 9, 9, 9});
    copy.CopyFrom(source);
    EXPECT_NE(copy.Data(), source.Data());
    EXPECT_EQ(copy.Size(), 3u);
    EXPECT_EQ(Contents(copy, 3), (std::vector<std::uint8_t>{5, 6, 7}));
    EXPECT_EQ(copy.GrowthStep(), 8u);
    // Still 2, for source and third: the copy did not join their block.
    EXPECT_EQ(third.RefCount(), 2u);

    // A buffer that shares its block with the source still ends with a block of its own.
    third.CopyFrom(source);
    EXPECT_NE(third.Data(), source.Data());
    // Exactly the 3 bytes of content, although the source has a growth step of 8.
    EXPECT_EQ(third.Capacity(), 3u);
    EXPECT_EQ(source.RefCount(), 1u);
}

TEST(SharedBuffer, CopyFromItselfChangesNothing)
{
    CFSharedBuffer buffer = Filled({1, 2, 3}, 5);
    const std::uint8_t* data = buffer.Data();
    // Giving up its own block before copying would destroy the source, so the address must stay
    // the same.
    buffer.CopyFrom(buffer);
    EXPECT_EQ(buffer.Data(), data);
    EXPECT_EQ(buffer.GrowthStep(), 5u);
    EXPECT_EQ(Contents(buffer, 3), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(SharedBuffer, TakeEmptiesTheSource)
{
    CFSharedBuffer source = Filled({1, 2}, 7);
    const std::uint8_t* data = source.Data();
    CFSharedBuffer target;
    target.Take(source);
    EXPECT_EQ(target.Data(), data);
    EXPECT_EQ(target.GrowthStep(), 7u);
    EXPECT_EQ(source.Data(), nullptr);
    EXPECT_EQ(source.GrowthStep(), 0u);
    // Taking from itself must not run the step that empties the source, or the buffer would lose
    // its block.
    target.Take(target);
    EXPECT_EQ(target.Data(), data);
}

TEST(SharedBuffer, SizeBeyondThirtyTwoBitsRaisesAndKeepsTheBuffer)
{
    CFSharedBuffer buffer = Filled({1, 2, 3});
    buffer.SetGrowthStep(0x80000000u);
    // Size plus step is 0x100000000, which would wrap to 0 in 32 bits. The exception has to come
    // before the old block is touched, as the next checks show.
    EXPECT_THROW(buffer.Resize(0x80000000u, B::ResizeZeroTail), std::bad_alloc);
    EXPECT_EQ(buffer.Size(), 3u);
    EXPECT_EQ(Contents(buffer, 3), (std::vector<std::uint8_t>{1, 2, 3}));
}

} // namespace
