/*
 * Checks the numeric handles that stand for memory blocks and for file descriptors. A block is
 * allocated, locked to get its address and freed, after which its handle is unknown; a descriptor
 * is wrapped in a handle that is later released. Memory calls must refuse file handles and file
 * calls memory handles, and refusals show in the return value. The last test runs the memory calls
 * from several threads at once.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace platform;

TEST(MemoryHandles, AllocLockSizeFree)
{
    const MemoryHandle memory = MemAlloc(64);
    ASSERT_NE(memory, kNoMemory);
    EXPECT_TRUE(MemIsValid(memory));
    EXPECT_EQ(MemSize(memory), 64u);
    auto* first = static_cast<std::uint8_t*>(MemLock(memory));
    ASSERT_NE(first, nullptr);
    // A new block must be filled with zeros; the thread test below relies on this too.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(first[i], 0);
    std::memset(first, 7, 64);
    EXPECT_EQ(MemLock(memory), first) << "locks nest and the bytes stay where they are";
    // MemUnlock returns the locks still held: after two locks it gives 1, then 0. One call too
    // many stays at 0 and does not wrap.
    EXPECT_EQ(MemUnlock(memory), 1u);
    EXPECT_EQ(MemUnlock(memory), 0u);
    EXPECT_EQ(MemUnlock(memory), 0u);
    EXPECT_TRUE(MemFree(memory));

    EXPECT_FALSE(MemIsValid(memory)) << "a freed handle is unknown";
    EXPECT_EQ(MemLock(memory), nullptr);
    EXPECT_EQ(MemSize(memory), 0u);
    EXPECT_FALSE(MemFree(memory));
}

TEST(MemoryHandles, UnknownAndSpecialHandles)
{
    for (const MemoryHandle handle : {kNoMemory, kNoFile, MemoryHandle{0x7FFFFFF0}}) {
        EXPECT_EQ(MemLock(handle), nullptr);
        EXPECT_FALSE(MemFree(handle));
        // No bytes are asked for, so the missing result comes from the handle, and differs from a
        // successful read of 0 bytes.
        EXPECT_FALSE(FileRead(handle, nullptr, 0).has_value());
    }
    const MemoryHandle empty = MemAlloc(0);
    ASSERT_NE(empty, kNoMemory);
    EXPECT_EQ(MemSize(empty), 0u);
    EXPECT_NE(MemLock(empty), nullptr) << "an empty block still has an address";
    MemFree(empty);

    const MemoryHandle copy = MemFromBytes(std::vector<std::uint8_t>{1, 2, 3});
    MemoryLock lock(copy);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock.Bytes()[2], 3);
    // The block is freed while lock is still in scope, so lock's address must not be used from
    // here on, and its destructor runs after the free.
    MemFree(copy);
}

TEST(MemoryHandles, FileHandlesAreNotMemory)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const FileHandle file = FileFromDescriptor(ends[1]);
    ASSERT_NE(file, 0u);
    EXPECT_EQ(MemLock(file), nullptr);
    EXPECT_FALSE(MemFree(file));
    const MemoryHandle memory = MemAlloc(4);
    EXPECT_FALSE(FileWrite(memory, "x", 1).has_value());
    EXPECT_FALSE(FileRelease(memory));
    MemFree(memory);

    // The same thread writes first and reads afterwards. This does not block, because three bytes
    // fit in the pipe's buffer.
    EXPECT_EQ(FileWrite(file, "abc", 3), 3u);
    const FileHandle reader = FileFromDescriptor(ends[0]);
    char got[4] = {};
    EXPECT_EQ(FileRead(reader, got, 3), 3u);
    EXPECT_STREQ(got, "abc");
    EXPECT_FALSE(FileSize(reader).has_value()) << "a pipe has no size";
    // A handle can be released once; the second call finds it unknown. The descriptors are closed
    // separately below, as releasing is not relied on to do it.
    EXPECT_TRUE(FileRelease(file));
    EXPECT_FALSE(FileRelease(file));
    FileRelease(reader);
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(FileFromDescriptor(-1), 0u);
}

TEST(MemoryHandles, FilePositionAndSize)
{
    // mkstemp replaces the X characters in place, so the name has to be a string that can be
    // modified.
    std::string name = (std::filesystem::temp_directory_path() / "vk15-handles-XXXXXX").string();
    const int fd = mkstemp(name.data());
    ASSERT_GE(fd, 0);
    // An unlinked file lives on until its descriptor is closed, so nothing stays behind in the
    // directory even if a later check ends the test.
    unlink(name.c_str());
    ASSERT_EQ(write(fd, "0123456789", 10), 10);
    lseek(fd, 4, SEEK_SET);
    const FileHandle file = FileFromDescriptor(fd);
    // The handle takes up the descriptor's own offset, 4. The size is still that of the whole
    // file, and asking for 16 bytes yields the 10 - 4 = 6 that remain.
    EXPECT_EQ(FilePosition(file), 4u);
    EXPECT_EQ(FileSize(file), 10u);
    char rest[16] = {};
    EXPECT_EQ(FileRead(file, rest, 16), 6u) << "reads to the end";
    EXPECT_STREQ(rest, "456789");
    FileRelease(file);
    close(fd);
}

TEST(MemoryHandles, TableIsThreadSafe)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while threads run. The other captures
        // are references, which stay valid as the threads are joined before the function ends.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const MemoryHandle memory = MemAlloc(16);
                auto* bytes = static_cast<std::uint8_t*>(MemLock(memory));
                // Each thread marks its block with t + 1, which is never 0. A nonzero first byte
                // therefore means that the block was not cleared or is in use by another thread.
                if (bytes == nullptr || bytes[0] != 0) {
                    ++failures;
                    continue;
                }
                bytes[0] = static_cast<std::uint8_t>(t + 1);
                if (static_cast<std::uint8_t*>(MemLock(memory))[0] != t + 1)
                    ++failures;
                // The block is still locked twice here; MemFree must succeed all the same.
                if (!MemFree(memory))
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
