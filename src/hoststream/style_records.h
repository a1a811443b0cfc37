// The host style sheet record, which the document settings record carries.
#pragma once

#include "frame/endian.h"
#include "hoststream/text_records.h"

#include <cstdint>

enum class StyleKind : std::uint16_t
{
    Paragraph = 1,
    Character = 2,
};

// HostStyleRecord::propertyMask of a character style: what the style sets.
enum class StyleProperty : std::uint32_t
{
    Fonts = 0x1,
    Size = 0x2,
    Bold = 0x4,
    Italic = 0x8,
    Underline = 0x10,
    StrikeOut = 0x20,
    Position = 0x40,
    Color = 0x80,
    Background = 0x100,
};

// Followed by the name: nameBytes bytes of UTF-16 with its NUL.
struct HostStyleRecord
{
    Le32 recordSize;       // the whole record: sizeof(HostStyleRecord) + nameBytes
    Le16 kind;             // StyleKind
    Le16 builtIn;          // 1 when builtInId holds a built-in id
    Le16 basedOn;          // 1-based host index, 0 none
    CharFormat charFormat; // faceName8 filled, unlike in text blocks
    CharFormatExtension charFormatExtension;
    LeI16 baselineOffset;
    Le32 textColor;
    Le32 backColor;
    ParaFormat paraFormat;
    ParaFormatExtension paraFormatExtension;
    Le16 next; // paragraph styles: the following paragraph's style, 0 = this one
    Le16 nameBytes;
    Le32 propertyMask; // StyleProperty bits of a character style
    std::uint8_t reserved252[4]{};
    Le16 builtInId;
    std::uint8_t reserved258[16]{};
};
static_assert(sizeof(HostStyleRecord) == 274);
