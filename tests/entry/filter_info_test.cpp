#include "vk15_dox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The 56 bytes that the filter writes, worked out by hand.
const std::uint8_t kImage[56] = {
    56,   0, 0, 0,               // size filled
    0x78, 5, 0, 0,               // 1400
    0xDC, 5, 0, 0,               // 1500
    1,    0, 0, 0,               // fixed
    4,    0, 0, 0, 31, 0, 33, 0, // four 16-bit fixed values
};

std::vector<std::uint8_t> Record(std::uint32_t size, std::size_t bytes)
{
    std::vector<std::uint8_t> record(bytes, 0xEE);
    std::memcpy(record.data(), &size, 4);
    return record;
}

TEST(FilterInfo, RecordLayouts)
{
    struct Case
    {
        std::uint32_t size;
        std::size_t written; // bytes of the image written
    };
    for (const Case c : {Case{3, 0}, Case{0, 0}, Case{8, 8}, Case{23, 23}, Case{56, 56}, Case{100, 56}}) {
        std::vector<std::uint8_t> record = Record(c.size, 120);
        std::vector<std::uint8_t> expected = record;
        if (c.written > 0) {
            std::memcpy(expected.data() + 4, kImage + 4, c.written - 4);
            // The size field says how much was filled: unchanged below 56, 56 from there on.
            const std::uint32_t filled = static_cast<std::uint32_t>(c.written);
            std::memcpy(expected.data(), &filled, 4);
        }
        GetFilterInfo(record.data());
        EXPECT_EQ(record, expected) << "size " << c.size;
    }
}

TEST(FilterInfo, FullImage)
{
    std::vector<std::uint8_t> record = Record(100, 100);
    GetFilterInfo(record.data());
    EXPECT_EQ(std::memcmp(record.data(), kImage, 56), 0);
    for (std::size_t i = 56; i < 100; ++i)
        ASSERT_EQ(record[i], 0xEE) << i;
}

TEST(FilterInfo, UnwritableOrUnreadableRecordsAreLeftAlone)
{
    GetFilterInfo(nullptr);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* memory = static_cast<std::uint8_t*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);

    // The size field readable, but the 56 bytes run into a page that cannot be written.
    std::uint8_t* nearEnd = memory + page - 20;
    const std::uint32_t size = 56;
    std::memcpy(nearEnd, &size, 4);
    ASSERT_EQ(mprotect(memory + page, page, PROT_READ), 0);
    GetFilterInfo(nearEnd);
    EXPECT_EQ(std::memcmp(nearEnd, &size, 4), 0);
    EXPECT_EQ(nearEnd[4], 0);

    // A read-only record.
    std::memcpy(memory, &size, 4);
    ASSERT_EQ(mprotect(memory, page, PROT_READ), 0);
    GetFilterInfo(memory);
    EXPECT_EQ(memory[4], 0);

    // No readable size at all.
    ASSERT_EQ(mprotect(memory + page, page, PROT_NONE), 0);
    GetFilterInfo(memory + page);
    munmap(memory, 2 * page);
}

} // namespace
