// Formatting of the values that run and paragraph properties carry.
#pragma once

#include "hoststream/text_records.h"

#include <cstdint>
#include <string>

class CFXmlNode;

// ParaFormat flag bits that no paragraph of the document carries.
inline constexpr std::uint16_t kParaFlagsNotExported = 0x0004 | 0x3F00;

// A paragraph format as the export compares and writes it: without the bits it never carries,
// and with every widow-control bit set where any one is.
inline ParaFormat NormalisedParaFormat(const ParaFormat& source)
{
    ParaFormat format = source;
    auto flags = static_cast<std::uint16_t>(format.flags & ~kParaFlagsNotExported);
    if ((flags & kParaWidowControlBits) != 0)
        flags |= kParaWidowControlBits;
    format.flags = flags;
    return format;
}

// The six hexadecimal digits RRGGBB of a COLORREF (0x00BBGGRR); "auto" above 0xFFFFFF.
std::u16string ColorToHex(std::uint32_t colour);

// The face name of a character-format extension, up to its NUL. The record's units stand at any
// address, so they are read one by one, never through a pointer to char16_t.
std::u16string ExtensionFaceName(const CharFormatExtension& extension);

// w:shd with w:val "clear" and the colour as its fill.
void WriteShading(CFXmlNode& node, std::uint32_t colour);
