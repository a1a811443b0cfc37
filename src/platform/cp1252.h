// The Windows-1252 code page as a table, for converting the host's 8-bit text and the ANSI page
// of Linux without a converter library. The five bytes the page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the units of the same value, both ways.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

namespace cp1252_detail {

// Bytes 0x80 to 0x9F; every other byte is the Latin-1 unit of the same value.
inline constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> MakeTable()
{
    std::array<char16_t, 256> table{};
    for (std::size_t b = 0; b < 256; ++b)
        table[b] = static_cast<char16_t>(b);
    for (std::size_t b = 0; b < 32; ++b)
        table[0x80 + b] = kHigh[b];
    return table;
}

} // namespace cp1252_detail

inline constexpr std::array<char16_t, 256> kCp1252ToUnit = cp1252_detail::MakeTable();

// The byte of one unit, or -1 when the page has none.
constexpr int Cp1252FromUnit(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (std::size_t b = 0; b < 32; ++b) {
        if (cp1252_detail::kHigh[b] == unit)
            return static_cast<int>(0x80 + b);
    }
    return -1;
}

} // namespace platform
