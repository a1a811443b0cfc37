// Binary searches over constant tables of UTF-16 names, sorted by unsigned 16-bit code units.
//
// Each returns the 0-based position of the exactly equal entry, or -1; the position is the id of
// the name. No allocation, no locale: these run for every element and attribute that is read.
// A table that is not sorted gives wrong misses, never wrong hits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace search_detail {

constexpr char16_t SameUnit(char16_t c)
{
    return c;
}

constexpr char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// Compares a counted key with a terminated entry as if both ended with a 0 unit, unit by unit as
// `fold` gives them; an entry that ends while the key goes on sorts first, even when the key goes
// on with a 0 unit.
template <char16_t (*fold)(char16_t)>
int CompareUnits(const char16_t* key, std::size_t length, const char16_t* entry)
{
    for (std::size_t i = 0;; ++i) {
        const char16_t e = entry[i];
        if (i == length)
            return e == 0 ? 0 : -1;
        if (e == 0)
            return 1;
        const char16_t k = fold(key[i]);
        const char16_t f = fold(e);
        if (k != f)
            return k < f ? -1 : 1;
    }
}

inline constexpr auto CompareCounted = CompareUnits<SameUnit>;
inline constexpr auto CompareFolded = CompareUnits<FoldAscii>;

// entryAt(mid) gives the terminated name at a probe, resultAt(mid) the position to return.
template <class Compare, class EntryAt, class ResultAt>
int Search(const char16_t* key, std::size_t length, std::size_t count, Compare compare, EntryAt entryAt,
           ResultAt resultAt)
{
    std::ptrdiff_t lo = -1;
    std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(count);
    while (hi - lo > 1) {
        const std::ptrdiff_t mid = (lo + hi) / 2;
        const int order = compare(key, length, entryAt(mid));
        if (order == 0)
            return resultAt(mid);
        if (order > 0)
            lo = mid;
        else
            hi = mid;
    }
    return -1;
}

inline std::size_t Length(const char16_t* key)
{
    return key == nullptr ? 0 : std::char_traits<char16_t>::length(key);
}

inline const char16_t* RecordName(const void* records, std::size_t recordSize, std::ptrdiff_t i)
{
    const char16_t* name = nullptr;
    // The name pointer is the record's first member.
    std::memcpy(&name, static_cast<const std::uint8_t*>(records) + static_cast<std::size_t>(i) * recordSize,
                sizeof name);
    return name;
}

} // namespace search_detail

// ---- Counted keys (the form the XML reader hands over) ----

inline int BSearchWStrN(const char16_t* key, std::size_t keyLength, const char16_t* const* table,
                        std::size_t count)
{
    return search_detail::Search(
        key, keyLength, count, search_detail::CompareCounted, [&](std::ptrdiff_t i) { return table[i]; },
        [](std::ptrdiff_t i) { return static_cast<int>(i); });
}

inline int BSearchWStrNRecords(const char16_t* key, std::size_t keyLength, const void* records,
                               std::size_t recordSize, std::size_t count)
{
    return search_detail::Search(
        key, keyLength, count, search_detail::CompareCounted,
        [&](std::ptrdiff_t i) { return search_detail::RecordName(records, recordSize, i); },
        [](std::ptrdiff_t i) { return static_cast<int>(i); });
}

// ---- Terminated keys (null counts as empty) ----

inline int BSearchWStr(const char16_t* key, const char16_t* const* table, std::size_t count)
{
    return BSearchWStrN(key, search_detail::Length(key), table, count);
}

inline int BSearchWStrRecords(const char16_t* key, const void* records, std::size_t recordSize,
                              std::size_t count)
{
    return BSearchWStrNRecords(key, search_detail::Length(key), records, recordSize, count);
}

// The table in any order, reached through `index`, whose positions list it in ascending order;
// gives the position in `table`.
inline int BSearchWStrIndexed(const char16_t* key, const char16_t* const* table, const std::int32_t* index,
                              std::size_t count)
{
    return search_detail::Search(
        key, search_detail::Length(key), count, search_detail::CompareCounted,
        [&](std::ptrdiff_t i) { return table[index[i]]; }, [&](std::ptrdiff_t i) { return index[i]; });
}

// ASCII letters compared without regard to case; the table is sorted in that folded order.
inline int BSearchWStrNoCase(const char16_t* key, const char16_t* const* table, std::size_t count)
{
    return search_detail::Search(
        key, search_detail::Length(key), count, search_detail::CompareFolded,
        [&](std::ptrdiff_t i) { return table[i]; }, [](std::ptrdiff_t i) { return static_cast<int>(i); });
}

// ---- The same over spans ----

inline int BSearchWStrN(std::u16string_view key, std::span<const char16_t* const> table)
{
    return BSearchWStrN(key.data(), key.size(), table.data(), table.size());
}
inline int BSearchWStr(const char16_t* key, std::span<const char16_t* const> table)
{
    return BSearchWStr(key, table.data(), table.size());
}
inline int BSearchWStrNoCase(const char16_t* key, std::span<const char16_t* const> table)
{
    return BSearchWStrNoCase(key, table.data(), table.size());
}
inline int BSearchWStrIndexed(const char16_t* key, std::span<const char16_t* const> table,
                              std::span<const std::int32_t> index)
{
    return BSearchWStrIndexed(key, table.data(), index.data(), index.size());
}

// Records whose first member is `const char16_t* name`.
template <class Record> int BSearchWStrNRecords(std::u16string_view key, std::span<const Record> records)
{
    static_assert(std::is_standard_layout_v<Record>);
    return BSearchWStrNRecords(key.data(), key.size(), records.data(), sizeof(Record), records.size());
}
template <class Record> int BSearchWStrRecords(const char16_t* key, std::span<const Record> records)
{
    static_assert(std::is_standard_layout_v<Record>);
    return BSearchWStrRecords(key, records.data(), sizeof(Record), records.size());
}
