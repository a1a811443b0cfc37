/*
 * Checks that the pool gives equal strings one number, counting from 1, and that its byte total
 * matches the written list.
 */
#include "hoststream/string_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StringPool, NumbersStringsInTheOrderFirstAdded)
{
    CFStringPool pool;
    EXPECT_EQ(pool.FindOrAdd(u"b"), 1u);
    EXPECT_EQ(pool.FindOrAdd(u"a"), 2u);
    EXPECT_EQ(pool.FindOrAdd(u"ab"), 3u);
    EXPECT_EQ(pool.FindOrAdd(u"b"), 1u);
    // Each string counts two bytes per character plus two for its NUL, so "ab" takes 6.
    EXPECT_EQ(pool.TotalBytes(), 4u + 4u + 6u);
    EXPECT_EQ(pool.FindOrAdd(u""), 0u);
    EXPECT_EQ(pool.Add(nullptr, 3), 0u);
    EXPECT_EQ(pool.Add(u"ab", 0), 0u);
    // The length limits what is read: two characters of "abc" match the existing "ab".
    EXPECT_EQ(pool.Add(u"abc", 2), 3u);
    EXPECT_EQ(pool.Count(), 3u);

    std::vector<std::uint8_t> bytes(pool.TotalBytes());
    ByteWriter out(bytes);
    WriteStringList(pool.Strings(), out);
    const std::vector<std::uint8_t> expected = {'b', 0, 0, 0, 'a', 0, 0, 0, 'a', 0, 'b', 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(StringListBytes(pool.Strings()), pool.TotalBytes());
}

} // namespace
