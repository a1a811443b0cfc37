// Marks: bookmarks, hyperlinks, page numbers and fields, which runs join by their mark id.
#pragma once

#include "frame/endian.h"

#include <cstdint>

enum class MarkKind : std::uint8_t
{
    Plain = 0,       // kept apart in the story's first mark buffer
    Hyperlink = 1,   // data: UTF-16 target with its NUL
    LocalLink = 2,   // data: UTF-16 bookmark name with its NUL
    PageNumber = 3,  // value: style in the high 16 bits, start in the low 16; no data
    Bookmark = 4,    // data: UTF-16 name with its NUL
    FieldRecord = 7, // data: the tokenised field record
    Instruction = 8, // data: UTF-16 field instruction with its NUL
};

// Followed by dataLength bytes of data.
struct MarkRecord
{
    Le16 id;             // unique in the block
    std::uint8_t kind{}; // MarkKind
    std::uint8_t reserved[3]{};
    Le32 value;
    Le32 dataLength;

    std::uint64_t PayloadSize() const { return dataLength; }
};
static_assert(sizeof(MarkRecord) == 14);

constexpr std::uint32_t PageNumberMarkValue(std::uint16_t style, std::uint16_t start)
{
    return (std::uint32_t{style} << 16) | start;
}
constexpr std::uint16_t PageNumberStyle(std::uint32_t value)
{
    return static_cast<std::uint16_t>(value >> 16);
}
constexpr std::uint16_t PageNumberStart(std::uint32_t value)
{
    return static_cast<std::uint16_t>(value & 0xFFFF);
}
