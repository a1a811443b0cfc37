// CFStringPool: interns strings and numbers them 1, 2, ... in the order they were first added;
// 0 stands for the empty string. Numbers stay valid for the pool's life.
#pragma once

#include "hoststream/byte_io.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CFStringPool
{
public:
    // The number of an equal string, else a new number for a non-empty string; 0 for an empty
    // string that is not in the pool.
    std::uint32_t FindOrAdd(std::u16string_view text);
    // 0 for a null pointer or a length of 0.
    std::uint32_t Add(const char16_t* units, std::uint32_t length);

    std::uint32_t Count() const { return static_cast<std::uint32_t>(strings_.size()); }
    bool Empty() const { return strings_.empty(); }
    // Number k is Strings()[k - 1].
    const std::vector<std::u16string>& Strings() const { return strings_; }
    // The string of a number; empty for 0 and for a number the pool does not have.
    std::u16string_view Text(std::uint32_t number) const
    {
        return number != 0 && number <= strings_.size() ? std::u16string_view(strings_[number - 1])
                                                        : std::u16string_view();
    }
    // Each string as UTF-16 with its NUL unit.
    std::uint32_t TotalBytes() const { return totalBytes_; }

private:
    // Looks strings up by view, so that a look-up copies nothing.
    struct ViewHash
    {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view text) const
        {
            return std::hash<std::u16string_view>{}(text);
        }
    };

    std::vector<std::u16string> strings_;
    std::unordered_map<std::u16string, std::uint32_t, ViewHash, std::equal_to<>> numbers_;
    std::uint32_t totalBytes_ = 0;
};

// Writes each string with its NUL unit as UTF-16.
void WriteStringList(std::span<const std::u16string> strings, ByteWriter& out);
// The bytes that WriteStringList writes.
std::uint64_t StringListBytes(std::span<const std::u16string> strings);
