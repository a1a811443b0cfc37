#include "frame/position_index.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Keys
{
    std::vector<std::u16string> list;
    PositionIndex index;

    auto KeyAt() const
    {
        return [this](std::size_t position) -> std::u16string_view { return list[position]; };
    }
    // Appends the key and indexes it; the position that the key has in the index afterwards.
    std::size_t Append(std::u16string key)
    {
        list.push_back(std::move(key));
        return index.Add(list.back(), list.size() - 1, KeyAt()).first;
    }
    std::size_t Find(std::u16string_view key) const { return index.Find(key, KeyAt()); }
};

TEST(PositionIndex, KeepsTheFirstPositionOfAKeyUntilMoved)
{
    Keys keys;
    EXPECT_EQ(keys.Find(u"a"), PositionIndex::kNone) << "an empty index";
    EXPECT_EQ(keys.Append(u"a"), 0u);
    EXPECT_EQ(keys.Append(u"b"), 1u);
    EXPECT_EQ(keys.Append(u"a"), 0u) << "the first stays";
    EXPECT_EQ(keys.Append(u""), 3u) << "the empty key is a key";
    EXPECT_EQ(keys.index.Size(), 3u);
    EXPECT_EQ(keys.Find(u"a"), 0u);
    EXPECT_EQ(keys.Find(u""), 3u);
    EXPECT_EQ(keys.Find(u"c"), PositionIndex::kNone);
    EXPECT_EQ(keys.Find(std::u16string_view(u"ab", 1)), 0u) << "a view is compared by its units";

    keys.index.Move(u"a", 2, keys.KeyAt());
    EXPECT_EQ(keys.Find(u"a"), 2u);
    keys.index.Move(u"c", 0, keys.KeyAt());
    EXPECT_EQ(keys.Find(u"c"), PositionIndex::kNone) << "moving a key that is not held adds nothing";

    keys.index.Clear();
    EXPECT_EQ(keys.index.Size(), 0u);
    EXPECT_EQ(keys.Find(u"a"), PositionIndex::kNone);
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
        state = state * 1103515245u + 12345u;
        std::u16string key(state % 7, u'x');
        key += std::u16string(1, static_cast<char16_t>(u'0' + (state >> 16) % 3000));
        first.try_emplace(key, i);
        ASSERT_EQ(keys.Append(key), first.at(key)) << i;
    }
    EXPECT_EQ(keys.index.Size(), first.size());
    for (const auto& [key, position] : first)
        ASSERT_EQ(keys.Find(key), position);
    EXPECT_EQ(keys.Find(u"absent"), PositionIndex::kNone);
}

} // namespace
