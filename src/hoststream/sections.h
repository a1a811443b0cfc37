// The section table: one entry per section with its page values, its header and footer stories
// as nested text blocks, extra record lists and its column layout; and the header and footer
// stories that apply to each section of the main text.
#pragma once

#include "hoststream/host_stream.h"
#include "hoststream/records.h"
#include "hoststream/text_block.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct HostSectionEntry
{
    struct ExtraList
    {
        std::uint32_t count = 0;
        std::span<const std::uint8_t> records; // count extra records, heads with payloads
    };

    SectionHeader header;
    // By SectionStory; empty when the entry has no such block.
    std::array<std::span<const std::uint8_t>, kSectionStoryCount> blocks{};
    std::array<ExtraList, 4> extras{};
    ColumnRecord columns;
    std::span<const std::uint8_t> columnWidths; // columnCount u32, twips
    std::span<const std::uint8_t> columnGaps;   // columnCount - 1 u32, twips

    std::uint32_t ColumnWidth(std::uint32_t index) const;
    std::uint32_t ColumnGap(std::uint32_t index) const;
};

// Reads `count` entries from the start of `table` into `entries`; returns the bytes read. An
// entry whose parts run past its size, or past the stream, raises 9.
std::size_t ReadHostSections(std::vector<HostSectionEntry>& entries, std::span<const std::uint8_t> table,
                             std::uint32_t count);
// Header and footer distances that are not given: 567 with a story, else 720.
void ApplySectionDefaults(std::vector<HostSectionEntry>& entries);
// The section table of a checked stream, with its defaults; a count of 0 raises 9.
std::vector<HostSectionEntry> ReadSectionTable(const HostStreamLayout& layout);

// The header and footer stories that apply to one section of the main text.
enum class HeaderFooterSlot : std::uint8_t
{
    Header = 1,
    Footer = 3,
    FirstHeader = 4,
    FirstFooter = 5,
};
inline constexpr std::array<HeaderFooterSlot, 4> kHeaderFooterSlots = {
    HeaderFooterSlot::Header, HeaderFooterSlot::Footer, HeaderFooterSlot::FirstHeader,
    HeaderFooterSlot::FirstFooter};

struct SectionStories
{
    std::uint32_t sectionNumber = 0; // 1-based into the section table
    // By slot number (0 and 2 stay empty); a block's bytes from its head, or empty.
    std::array<std::span<const std::uint8_t>, 6> blocks{};
    bool titlePage = false;

    std::span<const std::uint8_t>& Block(HeaderFooterSlot slot) { return blocks[static_cast<int>(slot)]; }
    std::span<const std::uint8_t> Block(HeaderFooterSlot slot) const
    {
        return blocks[static_cast<int>(slot)];
    }
};

// One record for each run of the main text that one section covers, in text order; a section
// that goes on across several blocks keeps one record. Below version 1500, or when the first
// block has no section references, the stream has one section: one record for section 1 with
// the first entry's own stories. Inconsistent references raise 2.
std::vector<SectionStories> ReadSectionStories(const HostStreamLayout& layout,
                                               const std::vector<HostSectionEntry>& entries);
