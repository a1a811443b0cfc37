#include "frame/name_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameSet, AddsEachNameOnceWhateverItsNeighbours)
{
    NameSet set;
    // Names that begin one another, and the empty name, are distinct; each comes back as held.
    for (const std::u16string_view name : {u"ab", u"a", u"abc", u"", u"b"})
        EXPECT_TRUE(set.Add(name)) << std::string(name.begin(), name.end());
    for (const std::u16string_view name : {u"abc", u"a", u"", u"ab", u"b"})
        EXPECT_FALSE(set.Add(name)) << std::string(name.begin(), name.end());
}

TEST(NameSet, KeepsItsNamesAsItGrows)
{
    NameSet set;
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i) {
        const std::string text = "bm" + std::to_string(i);
        ASSERT_TRUE(set.Add(std::u16string(text.begin(), text.end())));
    }
    for (int i = 0; i < kCount; i += 7) {
        const std::string text = "bm" + std::to_string(i);
        EXPECT_FALSE(set.Add(std::u16string(text.begin(), text.end())));
    }
    // A moved-to set holds the names; the moved-from one starts again empty.
    NameSet moved = std::move(set);
    EXPECT_FALSE(moved.Add(u"bm0"));
    NameSet fresh;
    fresh = std::move(moved);
    EXPECT_TRUE(moved.Add(u"bm0")); // NOLINT(bugprone-use-after-move): the moved-from state is what is tested
}

} // namespace
