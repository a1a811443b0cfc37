/*
 * Checks the memory probes against pages whose protection is set by hand, and the file helpers
 * against descriptors that are known to refuse data. The probes answer from the system's view of
 * the address space, so the tests never touch the forbidden bytes themselves. The remaining tests
 * cover the recognition of compound files and the screen resolution, which is overridden for a
 * moment and then reset.
 */
#include "frame/host_memory.h"

#include "frame/error.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Three pages: read-write, read-only, inaccessible.
class Pages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        memory_ = static_cast<char*>(
            mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // mmap reports failure with MAP_FAILED and not with null, so a test for null would miss
        // it.
        ASSERT_NE(memory_, MAP_FAILED);
        ASSERT_EQ(mprotect(memory_ + page_, page_, PROT_READ), 0);
        ASSERT_EQ(mprotect(memory_ + 2 * page_, page_, PROT_NONE), 0);
    }
    void TearDown() override { munmap(memory_, 3 * page_); }

    std::size_t page_ = 0;
    char* memory_ = nullptr;
};

TEST_F(Pages, RangesAreAskedOfTheSystem)
{
    EXPECT_FALSE(IsBadReadRange(nullptr, 0));
    EXPECT_TRUE(IsBadReadRange(nullptr, 1));
    EXPECT_FALSE(IsBadWriteRange(nullptr, 0));
    EXPECT_FALSE(IsBadReadRange(memory_ + 2 * page_, 0)) << "a count of 0 is never bad";

    EXPECT_FALSE(IsBadReadRange(memory_, 2 * page_)) << "two readable regions";
    EXPECT_TRUE(IsBadReadRange(memory_, 2 * page_ + 1)) << "into the inaccessible page";
    EXPECT_FALSE(IsBadWriteRange(memory_, page_));
    EXPECT_TRUE(IsBadWriteRange(memory_, page_ + 1)) << "into the read-only page";
    EXPECT_FALSE(IsBadReadRange(memory_ + page_, page_));
    EXPECT_TRUE(IsBadWriteRange(memory_ + page_, 1));
    EXPECT_TRUE(IsBadReadRange(memory_ + 2 * page_ + 10, 1));
    // Adding 16 to an address 5 below the end of the address space gives 11, so a plain comparison
    // of start and end would be misled.
    EXPECT_TRUE(IsBadReadRange(reinterpret_cast<void*>(UINTPTR_MAX - 4), 16)) << "wraps around";

    int onStack = 0;
    EXPECT_FALSE(IsBadWriteRange(&onStack, sizeof onStack));
    EXPECT_TRUE(IsBadWriteRange(reinterpret_cast<const void*>(&IsBadReadRange), 1)) << "code is not writable";
}

TEST_F(Pages, ReadableSizeIsThatOfTheRegion)
{
    // The count runs from the address to the end of the readable pages: 100 bytes into the
    // read-only page leaves the page size less 100, as the next page is inaccessible.
    EXPECT_EQ(ReadableSize(memory_ + page_ + 100), page_ - 100);
    EXPECT_EQ(ReadableSize(memory_ + 2 * page_), 0u);
    EXPECT_EQ(ReadableSize(nullptr), 0u);
    EXPECT_GE(ReadableSize(memory_), page_) << "at least its own region";
}

// A mapped file whose name makes its line of the system's mapping list longer than a page must
// not hide the regions after it.
TEST(HostMemory, RangesAfterAFileWithALongName)
{
    std::string path = (std::filesystem::temp_directory_path() / "vk15-ranges-XXXXXX").string();
    ASSERT_NE(mkdtemp(path.data()), nullptr);
    const std::string top = path;
    // The path grows by 201 characters a step, since one name may not exceed 255. Under /tmp it
    // starts at 23, reaches 4043 after 20 steps, and the file name brings it to 4081, still below
    // the system's limit of 4096. The columns ahead of the name in the mapping list then push the
    // entry past 4096.
    while (path.size() < 4000) {
        path += '/' + std::string(200, 'd');
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    }
    path += '/' + std::string(4080 - path.size(), 'f');
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Gives the file a full page, so that the mapping below has content behind it.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(page)), 0);

    // The file's page, then a readable page above it, which the list shows after the file.
    auto* memory = static_cast<char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    // MAP_FIXED replaces the lower of the two reserved pages, which guarantees that the file's
    // page and the anonymous one are neighbours. One munmap later frees both.
    ASSERT_NE(mmap(memory, page, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0), MAP_FAILED);
    // The range crosses from the file into the page above, so it passes only if the region listed
    // after the long name is found.
    EXPECT_FALSE(IsBadReadRange(memory, 2 * page));
    EXPECT_TRUE(IsBadWriteRange(memory, 1));
    EXPECT_FALSE(IsBadWriteRange(memory + page, page));
    EXPECT_GE(ReadableSize(memory + page), page);

    munmap(memory, 2 * page);
    close(fd);
    std::filesystem::remove_all(top);
}

TEST(HostMemory, IsCompoundFile)
{
    // One byte more than 512, because exactly 512 bytes are refused even with the right signature.
    std::vector<std::uint8_t> bytes(513, 0);
    std::copy(std::begin(kCompoundFileSignature), std::end(kCompoundFileSignature), bytes.begin());
    EXPECT_TRUE(IsCompoundFile(bytes));
    EXPECT_FALSE(IsCompoundFile(std::span(bytes).first(512)));
    // Spoils the last of the eight signature bytes, so a check of only the first few would be
    // noticed.
    bytes[7] = 0;
    EXPECT_FALSE(IsCompoundFile(bytes));
}

TEST(HostMemory, WriteAllReportsOrRaises)
{
    // The device /dev/full refuses each write as if the disk were full.
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const auto file = platform::FileFromDescriptor(full);
    const char data[] = "bytes";
    // With a last argument of 0 the failure is only returned; any other value, 5 below, is raised
    // as the error's code.
    EXPECT_FALSE(WriteAll(file, data, 5, 0));
    try {
        WriteAll(file, data, 5, 5);
        ADD_FAILURE() << "no error raised";
    } catch (const CFError& error) {
        EXPECT_EQ(error.Code(), 5u);
    }
    platform::FileRelease(file);
    close(full);

    // A short write counts as a failed one: a pipe that takes less than asked.
    int pipeEnds[2];
    // Nobody reads from this pipe, so a blocking write of 4 MiB would wait forever. Without
    // blocking it takes what fits and reports a short count.
    ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK), 0);
    const auto pipeFile = platform::FileFromDescriptor(pipeEnds[1]);
    const std::vector<char> big(4 << 20, 'x');
    EXPECT_FALSE(WriteAll(pipeFile, big.data(), static_cast<std::uint32_t>(big.size()), 0));
    platform::FileRelease(pipeFile);
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    EXPECT_FALSE(WriteAll(0x7654321u, data, 5, 0)) << "an unknown handle";
}

TEST(HostMemory, ScreenResolution)
{
    int x = 0;
    int y = 0;
    GetScreenResolution(x, y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 120);
    platform::SetScreenDpiForTesting({96, 72});
    GetScreenResolution(x, y);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(y, 72);
    // Replaces the 96 by 72 set above, so that it does not carry over into later tests.
    platform::SetScreenDpiForTesting({});
}

} // namespace
