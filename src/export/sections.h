// State of the section writer: the section table and, for every section of the main text, the
// header and footer stories that apply, the parts written for them and its page-number start.
#pragma once

#include "hoststream/document_settings.h"
#include "hoststream/sections.h"

#include <array>
#include <cstdint>
#include <vector>

struct HeaderFooterRecord
{
    SectionStories stories;
    // By slot number: the relationship number of the part written for the slot, 0 for none.
    std::array<std::uint32_t, 6> relationshipIds{};
    std::int32_t pageNumberStart = -1; // -1: none
    // The host's page-number style of the first page-number mark of its stories; 0 none.
    std::uint16_t pageNumberStyle = 0;
};

// What a story's first page-number mark tells of its section's page numbers.
struct PageNumbering
{
    std::int32_t start = -1; // -1: none given
    std::uint16_t style = 0; // 0: no page-number mark
};

// A section's page size and margins. A section value of "the document's own" (0 for a size,
// 0xFFFF for a margin) gives way to the document's value.
std::uint32_t SectionPageWidth(const SectionHeader& section, const PageSettings& page);
std::uint32_t SectionPageHeight(const SectionHeader& section, const PageSettings& page);
std::int16_t SectionMargin(const SectionHeader& section, const PageSettings& page, MarginSide side);

struct SectionState
{
    std::vector<HostSectionEntry> entries;
    // One record per section of the main text, in text order; their number is the section count.
    std::vector<HeaderFooterRecord> records;
};
