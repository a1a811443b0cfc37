// Bounded cursors over the bytes of a host stream.
//
// A reader never reads past its span: a record that does not fit raises CFError with the code
// that the reader was made with (9 unless a caller names another). A writer raises 9 when the
// output is too small, which is always a sizing fault of the writer's caller.
#pragma once

#include "frame/endian.h"
#include "frame/error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

class ByteReader
{
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes, FilterResult failure = FilterResult::General)
        : bytes_(bytes), failure_(failure)
    {
    }

    // One record, in place.
    template <typename T> const T& Read()
    {
        static_assert(kIsPackedRecord<T>);
        return *reinterpret_cast<const T*>(TakeBytes(sizeof(T)).data());
    }
    // `count` records back to back, in place.
    template <typename T> std::span<const T> Take(std::size_t count)
    {
        static_assert(kIsPackedRecord<T>);
        if (count > Remaining() / sizeof(T))
            Fail();
        auto bytes = TakeBytes(count * sizeof(T));
        return {reinterpret_cast<const T*>(bytes.data()), count};
    }
    std::uint16_t ReadU16() { return Read<Le16>(); }
    std::uint32_t ReadU32() { return Read<Le32>(); }

    std::span<const std::uint8_t> TakeBytes(std::size_t count)
    {
        if (count > Remaining())
            Fail();
        auto taken = bytes_.subspan(offset_, count);
        offset_ += count;
        return taken;
    }
    void Skip(std::size_t count) { TakeBytes(count); }
    // `count` UTF-16 units (unaligned in the stream), copied out.
    std::u16string TakeUtf16(std::size_t count);
    // UTF-16 units up to and including a NUL unit; returns the text without the NUL.
    std::u16string TakeUtf16z();
    // Like TakeUtf16z, but the text may also end where the bytes do (an odd last byte stays).
    std::u16string TakeUtf16UpToNul();

    std::size_t Offset() const { return offset_; }
    std::size_t Remaining() const { return bytes_.size() - offset_; }
    std::span<const std::uint8_t> Rest() const { return bytes_.subspan(offset_); }
    std::span<const std::uint8_t> All() const { return bytes_; }
    const std::uint8_t* Here() const { return bytes_.data() + offset_; }
    FilterResult Failure() const { return failure_; }

    [[noreturn]] void Fail() const { ThrowFilterError(failure_); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    FilterResult failure_ = FilterResult::General;
};

// UTF-16 units up to the first NUL unit, or all of them: a name in a fixed field of a record, or
// text whose bytes may end without a NUL (an odd last byte is dropped).
inline std::u16string UnitsUpToNul(std::span<const Le16> units)
{
    std::u16string text;
    for (const Le16& unit : units) {
        if (unit == 0)
            break;
        text.push_back(static_cast<char16_t>(unit.Get()));
    }
    return text;
}
inline std::u16string Utf16UpToNul(std::span<const std::uint8_t> bytes)
{
    return ByteReader(bytes).TakeUtf16UpToNul();
}

class ByteWriter
{
public:
    ByteWriter() = default;
    explicit ByteWriter(std::span<std::uint8_t> out) : out_(out) {}

    // Room for `count` bytes, returned for the caller to fill.
    std::span<std::uint8_t> Reserve(std::size_t count)
    {
        if (count > Remaining())
            ThrowFilterError(FilterResult::General);
        auto room = out_.subspan(offset_, count);
        offset_ += count;
        return room;
    }
    // A zero-filled record in place, for the caller to fill.
    template <typename T> T& Emplace()
    {
        static_assert(kIsPackedRecord<T>);
        auto room = Reserve(sizeof(T));
        std::memset(room.data(), 0, room.size());
        return *reinterpret_cast<T*>(room.data());
    }
    template <typename T> void Put(const T& record)
    {
        static_assert(kIsPackedRecord<T>);
        std::memcpy(Reserve(sizeof(T)).data(), &record, sizeof(T));
    }
    void PutU16(std::uint16_t v) { Put(Le16(v)); }
    void PutU32(std::uint32_t v) { Put(Le32(v)); }
    void PutBytes(std::span<const std::uint8_t> bytes)
    {
        if (!bytes.empty())
            std::memcpy(Reserve(bytes.size()).data(), bytes.data(), bytes.size());
    }
    void PutZeros(std::size_t count)
    {
        auto room = Reserve(count);
        if (count != 0)
            std::memset(room.data(), 0, count);
    }
    // The units as little-endian UTF-16, without a terminator.
    void PutUtf16(std::u16string_view text);
    // The units and a NUL unit.
    void PutUtf16z(std::u16string_view text)
    {
        PutUtf16(text);
        PutU16(0);
    }

    std::size_t Offset() const { return offset_; }
    std::size_t Remaining() const { return out_.size() - offset_; }
    std::uint8_t* Here() const { return out_.data() + offset_; }
    std::span<std::uint8_t> All() const { return out_; }

private:
    std::span<std::uint8_t> out_;
    std::size_t offset_ = 0;
};
