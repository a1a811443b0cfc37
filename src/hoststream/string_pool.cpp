/*
 * Interns strings under 1-based numbers while keeping a running byte total, and writes or measures
 * string lists as NUL-terminated UTF-16.
 */
#include "hoststream/string_pool.h"

std::uint32_t CFStringPool::FindOrAdd(std::u16string_view text)
{
    // Lookups are by hash; numbers follow the order of first addition, which is all that the
    // string lists need.
    if (auto found = numbers_.find(text); found != numbers_.end())
        return found->second;
    if (text.empty())
        return 0;
    strings_.emplace_back(text);
    // Taken after the append, so the first string gets 1 and 0 stays free for the empty string.
    auto number = static_cast<std::uint32_t>(strings_.size());
    numbers_.emplace(strings_.back(), number);
    // Two bytes per unit plus the NUL: "ab" adds 6.
    totalBytes_ += static_cast<std::uint32_t>(2 * text.size() + 2);
    return number;
}

std::uint32_t CFStringPool::Add(const char16_t* units, std::uint32_t length)
{
    if (units == nullptr || length == 0)
        return 0;
    return FindOrAdd({units, length});
}

void WriteStringList(std::span<const std::u16string> strings, ByteWriter& out)
{
    for (const auto& text : strings)
        out.PutUtf16z(text);
}

std::uint64_t StringListBytes(std::span<const std::u16string> strings)
{
    std::uint64_t bytes = 0;
    // Widened before doubling, so the product is computed in 64 bits.
    for (const auto& text : strings)
        bytes += 2 * std::uint64_t{text.size()} + 2;
    return bytes;
}
