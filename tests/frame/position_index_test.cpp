/*
 * Tests an index that finds the position of a key in a list kept by its caller. Add, Find and Move
 * are given a callback that reads the key at a position, and the tests put each key in the list
 * before they index it. A repeated key keeps its first position until Move changes it.
 */
#include "frame/position_index.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Keys
{
    std::vector<std::u16string> list;
    PositionIndex<std::u16string_view> index;

    // The list is read anew at each call because its growth moves the strings, and short ones hold
    // their units inside the object, so older views may dangle. Without the explicit return type
    // the lambda would return a copy of the string.
    auto KeyAt() const
    {
        return [this](std::size_t position) -> std::u16string_view { return list[position]; };
    }
    // Appends the key and indexes it; the position that the key has in the index afterwards.
    std::size_t Append(std::u16string key)
    {
        // The key goes into the list first, since the callback reads it there. A repeated key
        // still takes a list slot, which is why the empty key below lands at 3.
        list.push_back(std::move(key));
        return index.Add(list.back(), list.size() - 1, KeyAt()).first;
    }
    std::size_t Find(std::u16string_view key) const { return index.Find(key, KeyAt()); }
};

TEST(PositionIndex, KeepsTheFirstPositionOfAKeyUntilMoved)
{
    Keys keys;
    EXPECT_EQ(keys.Find(u"a"), kNoPosition) << "an empty index";
    EXPECT_EQ(keys.Append(u"a"), 0u);
    EXPECT_EQ(keys.Append(u"b"), 1u);
    EXPECT_EQ(keys.Append(u"a"), 0u) << "the first stays";
    EXPECT_EQ(keys.Append(u""), 3u) << "the empty key is a key";
    EXPECT_EQ(keys.index.Size(), 3u);
    EXPECT_EQ(keys.Find(u"a"), 0u);
    EXPECT_EQ(keys.Find(u""), 3u);
    EXPECT_EQ(keys.Find(u"c"), kNoPosition);
    EXPECT_EQ(keys.Find(std::u16string_view(u"ab", 1)), 0u) << "a view is compared by its units";

    keys.index.Move(u"a", 2, keys.KeyAt());
    EXPECT_EQ(keys.Find(u"a"), 2u);
    keys.index.Move(u"c", 0, keys.KeyAt());
    EXPECT_EQ(keys.Find(u"c"), kNoPosition) << "moving a key that is not held adds nothing";

    keys.index.Clear();
    EXPECT_EQ(keys.index.Size(), 0u);
    EXPECT_EQ(keys.Find(u"a"), kNoPosition);
    // Clear empties the index but not the list, which still holds four keys, so "b" is now found
    // at 4 and not at its old position 1.
    EXPECT_EQ(keys.Append(u"b"), 4u) << "usable again after it was emptied";
}

// Many keys, repeated and of every length, through several growths: the index answers as a map
// of first positions does.
TEST(PositionIndex, AnswersAsAMapOfFirstPositions)
{
    Keys keys;
    std::unordered_map<std::u16string, std::size_t> first;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps, so every run produces the same sequence. Up to six "x" and
        // one of 3000 final units allow at most 21000 keys, which makes repeats frequent in 20000
        // draws.
        state = state * 1103515245u + 12345u;
        std::u16string key(state % 7, u'x');
        key += std::u16string(1, static_cast<char16_t>(u'0' + (state >> 16) % 3000));
        first.try_emplace(key, i);
        ASSERT_EQ(keys.Append(key), first.at(key)) << i;
    }
    EXPECT_EQ(keys.index.Size(), first.size());
    for (const auto& [key, position] : first)
        ASSERT_EQ(keys.Find(key), position);
    EXPECT_EQ(keys.Find(u"absent"), kNoPosition);
}

// Numbers as keys, whose low bits are all alike.
TEST(PositionIndex, NumbersSpacedByPowersOfTwo)
{
    std::vector<std::int64_t> list;
    PositionIndex<std::int64_t> index;
    const auto keyAt = [&list](std::size_t position) { return list[position]; };
    for (std::int64_t i = 0; i < 5000; ++i) {
        // The low 24 bits are all zero, so a hash that used only those would send every key to the
        // same place.
        list.push_back(i << 24);
        ASSERT_EQ(index.Add(list.back(), list.size() - 1, keyAt), std::make_pair(list.size() - 1, true));
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(index.Find(list[i], keyAt), i);
    EXPECT_EQ(index.Find(std::int64_t{5000} << 24, keyAt), kNoPosition);
    // The key is already held, so the answer is its first position, 7, and false. Position 9999
    // lies beyond the list and must not be stored, or keyAt would read out of range.
    EXPECT_EQ(index.Add(list[7], 9999, keyAt), std::make_pair(std::size_t{7}, false));
}

} // namespace
