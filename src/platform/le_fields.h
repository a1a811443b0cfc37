// Little-endian fields for the binary records that the platform layer reads and writes (compound
// files, presentation streams, metafiles). A record is a struct of these fields, alignment 1 and
// no padding, with its size asserted beside it; reader and writer share the declaration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace platform {

template <typename T> struct LeField
{
    static_assert(std::is_integral_v<T>);
    using Unsigned = std::make_unsigned_t<T>;

    std::uint8_t bytes[sizeof(T)] = {};

    constexpr LeField() = default;
    constexpr LeField(T value) { Set(value); }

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
    constexpr LeField& operator=(T value)
    {
        Set(value);
        return *this;
    }
};

using LeU16 = LeField<std::uint16_t>;
using LeS16 = LeField<std::int16_t>;
using LeU32 = LeField<std::uint32_t>;
using LeS32 = LeField<std::int32_t>;
using LeU64 = LeField<std::uint64_t>;

static_assert(sizeof(LeU32) == 4 && alignof(LeU32) == 1);

// One little-endian integer at any address, read or written byte by byte.
template <typename T> T LoadLe(const std::uint8_t* at)
{
    return reinterpret_cast<const LeField<T>*>(at)->Get();
}
template <typename T> void StoreLe(std::uint8_t* at, T value)
{
    reinterpret_cast<LeField<T>*>(at)->Set(value);
}

// A record laid over bytes at `offset`; null when the bytes are too short.
template <typename Record> const Record* RecordAt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    static_assert(alignof(Record) == 1 && std::is_trivially_copyable_v<Record>);
    if (offset > bytes.size() || bytes.size() - offset < sizeof(Record))
        return nullptr;
    return reinterpret_cast<const Record*>(bytes.data() + offset);
}

// Appends a record's bytes.
template <typename Record> void AppendRecord(std::vector<std::uint8_t>& out, const Record& record)
{
    static_assert(alignof(Record) == 1 && std::is_trivially_copyable_v<Record>);
    // Grown, then copied: the 32-bit MinGW compiler reports a range insert here as an overflow.
    const std::size_t at = out.size();
    out.resize(at + sizeof(Record));
    std::memcpy(out.data() + at, &record, sizeof(Record));
}

} // namespace platform
