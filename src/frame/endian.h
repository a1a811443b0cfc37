// Little-endian integer fields that may stand at any byte offset.
//
// The records of the host stream and of the ZIP archive are byte-packed, so their 16- and 32-bit
// fields often stand at odd offsets. A record is declared as a struct of these fields (alignment
// 1, no padding) and its size is asserted next to it; readers and writers share the declaration,
// and neither depends on the machine's byte order or alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <typename T> struct LeInt
{
    static_assert(std::is_integral_v<T>);
    using Unsigned = std::make_unsigned_t<T>;

    std::uint8_t bytes[sizeof(T)] = {};

    constexpr LeInt() = default;
    constexpr LeInt(T value) { Set(value); }

    constexpr T Get() const
    {
        Unsigned v = 0;
        for (std::size_t i = sizeof(T); i-- > 0;)
            v = static_cast<Unsigned>((v << 8) | bytes[i]);
        return static_cast<T>(v);
    }
    constexpr void Set(T value)
    {
        auto v = static_cast<Unsigned>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bytes[i] = static_cast<std::uint8_t>(v & 0xFF);
            v = static_cast<Unsigned>(v >> 8);
        }
    }
    constexpr operator T() const { return Get(); }
    constexpr LeInt& operator=(T value)
    {
        Set(value);
        return *this;
    }
};

using Le16 = LeInt<std::uint16_t>;
using LeI16 = LeInt<std::int16_t>;
using Le32 = LeInt<std::uint32_t>;
using LeI32 = LeInt<std::int32_t>;

static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1);
static_assert(sizeof(Le32) == 4 && alignof(Le32) == 1);
static_assert(std::is_trivially_copyable_v<Le32>);

// A record type that may be laid over stream bytes.
template <typename T>
inline constexpr bool kIsPackedRecord = alignof(T) == 1 && std::is_trivially_copyable_v<T>;
