// The sections of the main document as the importer collects them: one SectionRecord per
// section, filled by the structure pre-pass from each w:sectPr (which WordprocessingML states
// after the section's content), completed by the header and footer reader and written into the
// section table of the host stream.
#pragma once

#include "hoststream/story.h"
#include "hoststream/stream_records.h"
#include "package/xml/vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr std::uint32_t kMaxColumns = 45;

enum class SectionPropFlag : std::uint32_t
{
    EqualColumns = 0x1,    // w:equalWidth
    Separator = 0x2,       // w:sep: a line between columns
    TitlePage = 0x4,       // w:titlePg: the first page has its own header and footer
    PageNumberStart = 0x8, // w:pgNumType gave w:start
};

// The six header and footer references of a section, by the slot that each w:headerReference or
// w:footerReference fills.
enum class SectionSlot : std::uint8_t
{
    EvenHeader = 0,
    Header = 1,
    EvenFooter = 2,
    Footer = 3,
    FirstHeader = 4,
    FirstFooter = 5,
};
inline constexpr int kSectionSlotCount = 6;

// What a w:sectPr states, with the defaults of a section that states nothing (US Letter,
// portrait, one-inch margins).
struct SectionProps
{
    SectionBreakType type = SectionBreakType::nextPage;
    std::uint32_t pageHeight = 15840; // twips
    std::uint32_t pageWidth = 12240;
    std::int32_t leftMargin = 1440;
    std::int32_t topMargin = 1440;
    std::int32_t rightMargin = 1440;
    std::int32_t bottomMargin = 1440;
    PageOrientation orientation = PageOrientation::portrait;
    std::uint32_t columnCount = 1;
    std::uint32_t columnWidths[kMaxColumns] = {};
    // The first is the equal spacing; with unequal columns, entry n is the space after column n.
    std::uint32_t columnSpaces[kMaxColumns] = {720};
    std::int32_t headerDistance = 720;
    std::int32_t footerDistance = 720;
    std::uint32_t pageNumberFormat = static_cast<std::uint32_t>(NumberFormat::decimal);
    std::uint32_t pageNumberStart = 1;
    std::uint32_t flags = static_cast<std::uint32_t>(SectionPropFlag::EqualColumns);

    bool Has(SectionPropFlag flag) const { return (flags & static_cast<std::uint32_t>(flag)) != 0; }
    void Set(SectionPropFlag flag, bool on)
    {
        flags = on ? (flags | static_cast<std::uint32_t>(flag)) : (flags & ~static_cast<std::uint32_t>(flag));
    }
};

// Header and footer part names, each held once however many sections name it; sections hold
// their numbers. Number 0 is no part.
class PartNamePool
{
public:
    std::uint32_t Intern(std::u16string name);
    const std::u16string& Name(std::uint32_t number) const
    {
        return names_[number < names_.size() ? number : 0];
    }

private:
    std::deque<std::u16string> names_{std::u16string()}; // stays in place for the views below
    std::unordered_map<std::u16string_view, std::uint32_t> numbers_;
};

struct SectionRecord : SectionProps
{
    // Header and footer part names by slot, as numbers in the list's pool; a section without its
    // own references keeps the previous section's.
    std::uint32_t partNames[kSectionSlotCount] = {};
    std::uint32_t lastParagraph = 0; // element number of the paragraph that ends the section
    bool started = false;            // the main pass has entered the section
    std::uint32_t startPosition = 0; // main-story position of the section's first character
    std::uint32_t endPosition = 0;   // story position where the main pass left the section
    std::uint16_t presentKinds = 0;  // header and footer kinds the section has, own or inherited
    SectionHeader header = UnnormalizedSectionHeader();
    ColumnRecord columns;
    // The header and footer stories read for each slot.
    std::vector<TextBlockRecord> subStreams[kSectionSlotCount];

    std::uint32_t PartName(SectionSlot slot) const { return partNames[static_cast<int>(slot)]; }
    void SetPartName(SectionSlot slot, std::uint32_t number) { partNames[static_cast<int>(slot)] = number; }
    std::vector<TextBlockRecord>& SubStream(SectionSlot slot) { return subStreams[static_cast<int>(slot)]; }
};

// The sections of the main document, in document order, and where the reading stands.
struct SectionList
{
    // The host numbers sections in 16 bits.
    static constexpr std::size_t kMaxSections = 0xFFFF;

    std::vector<SectionRecord> records;
    PartNamePool partNames;
    std::size_t cursor = 0;    // the current section (an index into records)
    std::uint32_t counter = 0; // the current section's 0-based number

    bool Empty() const { return records.empty(); }
    SectionRecord* Current() { return cursor < records.size() ? &records[cursor] : nullptr; }
    const SectionRecord* Current() const { return cursor < records.size() ? &records[cursor] : nullptr; }
    void MoveTo(std::size_t index)
    {
        cursor = index;
        counter = static_cast<std::uint32_t>(index);
    }
};

// Makes a section's page geometry usable (margins not negative and inside the page, at least one
// column, distances inside half the page), drops the even-page references, and builds the
// section's host header from it.
void NormalizeSection(SectionRecord& section);

// The width that text may take in a section: the page less its side margins, divided among equal
// columns; 0 for unequal columns. `perColumn` is false for stories that ignore columns.
std::int32_t SectionTextWidth(const SectionProps& section, bool perColumn);
