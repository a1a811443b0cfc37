/*
 * Tests binary searches over sorted tables of UTF-16 names, which return a position or -1. The
 * variants differ in how the key ends, whether names stand alone, inside records or behind an
 * index, and whether ASCII case counts. Each table must be sorted in the order its search compares
 * by.
 */
#include "frame/search.h"

#include <gtest/gtest.h>

namespace {

// Sorted by unit value: the empty name first, a prefix before longer names, and capitals before
// small letters, so "bCs" precedes "body".
constexpr const char16_t* kNames[] = {u"", u"b", u"bCs", u"body", u"p", u"pPr", u"r"};
constexpr const char16_t* kNonEmpty[] = {u"b", u"bCs", u"body"};

TEST(Search, ExactTerminatedAndCounted)
{
    EXPECT_EQ(BSearchWStr(u"b", kNames), 1);
    EXPECT_EQ(BSearchWStr(u"pPr", kNames), 5);
    EXPECT_EQ(BSearchWStr(u"", kNames), 0);
    EXPECT_EQ(BSearchWStr(u"", kNonEmpty), -1);
    EXPECT_EQ(BSearchWStr(nullptr, kNonEmpty), -1);
    EXPECT_EQ(BSearchWStr(u"a", kNames), -1) << "before the first";
    EXPECT_EQ(BSearchWStr(u"z", kNames), -1) << "after the last";
    EXPECT_EQ(BSearchWStr(u"B", kNames), -1);

    // The count ends the key here, not a terminator, so one array serves as "b", "bC" and "bCs".
    const char16_t key[] = u"bCsX";
    EXPECT_EQ(BSearchWStrN(key, 1, kNames, 7), 1) << "the one-unit key finds b, not bCs";
    EXPECT_EQ(BSearchWStrN(key, 2, kNames, 7), -1);
    EXPECT_EQ(BSearchWStrN(key, 3, kNames, 7), 2);
    const char16_t withNul[] = {u'b', 0, u'C'};
    EXPECT_EQ(BSearchWStrN(withNul, 3, kNames, 7), -1) << "a 0 inside the key is one more unit";
    EXPECT_EQ(BSearchWStrN(std::u16string_view(u"body"), kNames), 3);
    EXPECT_EQ(BSearchWStr(u"x", kNames, 0), -1);
    const char16_t* one[] = {u"only"};
    EXPECT_EQ(BSearchWStr(u"only", one), 0);
}

TEST(Search, Records)
{
    struct Record
    {
        const char16_t* name;
        int value;
    };
    constexpr Record records[] = {{u"amp", 1}, {u"gt", 2}, {u"lt", 3}};
    EXPECT_EQ(BSearchWStrRecords(u"gt", std::span<const Record>(records)), 1);
    EXPECT_EQ(BSearchWStrRecords(u"quot", std::span<const Record>(records)), -1);
    EXPECT_EQ(BSearchWStrNRecords(std::u16string_view(u"ltx", 2), std::span<const Record>(records)), 2);
    // The untyped form steps through the table by the record size, with the name as the first
    // member. The first 3 is the key length, the last the number of records.
    EXPECT_EQ(BSearchWStrNRecords(u"amp", 3, records, sizeof(Record), 3), 0);
}

TEST(Search, IndexedGivesThePositionInTheTable)
{
    const char16_t* table[] = {u"time", u"date", u"number", u"text"};
    // Lists table positions in name order. "text" is third in this order, yet the search returns
    // 3, its position in the table.
    const std::int32_t index[] = {1, 2, 3, 0}; // date, number, text, time
    EXPECT_EQ(BSearchWStrIndexed(u"text", table, index), 3);
    EXPECT_EQ(BSearchWStrIndexed(u"time", table, index), 0);
    EXPECT_EQ(BSearchWStrIndexed(u"Time", table, index), -1);
}

TEST(Search, NoCaseFoldsAsciiOnly)
{
    // Sorted as if case were folded: by plain unit value "REF" would come before "page".
    constexpr const char16_t* table[] = {u"HYPERLINK", u"page", u"REF", u"\u00C9t\u00E9"};
    EXPECT_EQ(BSearchWStrNoCase(u"hyperlink", table), 0);
    EXPECT_EQ(BSearchWStrNoCase(u"Ref", table), 2);
    EXPECT_EQ(BSearchWStrNoCase(u"PAGE", table), 1);
    EXPECT_EQ(BSearchWStrNoCase(u"\u00E9t\u00E9", table), -1) << "non-ASCII case is not folded";
    EXPECT_EQ(BSearchWStr(u"Ref", table), -1);
}

} // namespace
