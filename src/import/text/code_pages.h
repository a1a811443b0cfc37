// The Windows code pages that the host's character sets stand for, which of them can encode a
// character, and which of a run's four font slots a character is written in.
#pragma once

#include "import/text/char_props.h"

#include <cstdint>
#include <span>

struct CodePageEntry
{
    std::uint32_t codePage;
    std::uint32_t bit; // the page's bit in the first code-page word of a font signature
    std::uint8_t charset;
};

// The fifteen pages a font signature can name, in the order in which a choice prefers them.
std::span<const CodePageEntry> CodePageTable();
// The entry of a page; null for a page outside the table.
const CodePageEntry* FindCodePageEntry(std::uint32_t codePage);
// The code-page bits of the pages that encode `c` exactly; 0 for a character below U+00A0 and
// for one whose script the table does not follow.
std::uint32_t CoverageMask(char16_t c);
// The slot of a character of text that is not complex script.
FontSlot SlotOfChar(char16_t c);
