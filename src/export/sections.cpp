// Section properties, and the header and footer parts with their page-number starts.
#include "export/cf_export.h"
#include "export/xml_writing.h"

#include "frame/error.h"
#include "frame/text_utils.h"

#include <algorithm>
#include <array>

namespace {

// What each slot of a record is written as: its part and its reference in w:sectPr. Slot 2
// (even pages) is never filled.
struct SlotPart
{
    HeaderFooterSlot slot;
    const char16_t* kind; // the part name's stem
    bool firstPage;
    ContentTypeIndex contentType;
    ElementId root;
    ElementId reference;
    HeaderFooterType type;
};

constexpr std::array<SlotPart, 4> kSlotParts = {{
    {HeaderFooterSlot::Header, u"header", false, ContentTypeIndex::Header, ElementId::hdr,
     ElementId::headerReference, HeaderFooterType::default_},
    {HeaderFooterSlot::Footer, u"footer", false, ContentTypeIndex::Footer, ElementId::ftr,
     ElementId::footerReference, HeaderFooterType::default_},
    {HeaderFooterSlot::FirstHeader, u"header", true, ContentTypeIndex::Header, ElementId::hdr,
     ElementId::headerReference, HeaderFooterType::first},
    {HeaderFooterSlot::FirstFooter, u"footer", true, ContentTypeIndex::Footer, ElementId::ftr,
     ElementId::footerReference, HeaderFooterType::first},
}};

// The host's page-number style that a start of 0 keeps as 0; any other style counts from 1.
constexpr std::uint16_t kDecimalPageNumbers = 3;
// Letters, then Roman numerals: lower-case letters first, lower-case Roman numerals last.
constexpr std::uint16_t kFirstOtherPageNumbers = 4;
constexpr std::uint16_t kLastPageNumbers = 7;
// The most columns a section can have in the document; later ones are merged into the last.
constexpr std::uint32_t kMaxColumns = 45;

// "/word/header0002_first.xml": the record position with four digits at least.
std::u16string PartName(const SlotPart& part, std::uint32_t position)
{
    std::u16string digits = UIntToWStr(position);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), u'0');
    std::u16string name = u"/word/";
    name += part.kind;
    name += digits;
    if (part.firstPage)
        name += u"_first";
    name += u".xml";
    return name;
}

const HostSectionEntry& EntryOf(const SectionState& sections, std::uint32_t number)
{
    if (number == 0 || number > sections.entries.size())
        ThrowGeneralError();
    return sections.entries[number - 1];
}

void WritePageSize(CFXmlNode& sectPr, const HostSectionEntry& entry, const PageSettings& page)
{
    CFXmlNode& size = AddW(sectPr, ElementId::pgSz);
    SetWUnsigned(size, AttributeId::w, SectionPageWidth(entry.header, page));
    SetWUnsigned(size, AttributeId::h, SectionPageHeight(entry.header, page));
    if (HasFlag(entry.header.sectionFlags, SectionFlag::Landscape))
        SetW(size, AttributeId::orient, NameOf(PageOrientation::landscape));
}

void WritePageMargins(CFXmlNode& sectPr, const HostSectionEntry& entry, const PageSettings& page)
{
    const auto margin = [&](MarginSide side) { return SectionMargin(entry.header, page, side); };
    // Only the top and bottom margins may be negative in the document (the text then overlaps a
    // header or footer); the other margins and the distances are 0 at least.
    CFXmlNode& margins = AddW(sectPr, ElementId::pgMar);
    SetWInt(margins, AttributeId::top, margin(MarginSide::Top));
    SetWUnsigned(margins, AttributeId::right, margin(MarginSide::Right));
    SetWInt(margins, AttributeId::bottom, margin(MarginSide::Bottom));
    SetWUnsigned(margins, AttributeId::left, margin(MarginSide::Left));
    SetWUnsigned(margins, AttributeId::header,
                 entry.header.distances[static_cast<int>(SectionStory::Header)]);
    SetWUnsigned(margins, AttributeId::footer,
                 entry.header.distances[static_cast<int>(SectionStory::Footer)]);
    SetWInt(margins, AttributeId::gutter, 0);
}

void WriteColumns(CFXmlNode& sectPr, const HostSectionEntry& entry)
{
    const std::uint32_t count = entry.columns.columnCount;
    if (count < 2)
        return;
    const std::uint32_t n = std::min(count, kMaxColumns);
    CFXmlNode& cols = AddW(sectPr, ElementId::cols);
    // Columns whose widths the entry does not hold are written as equal columns.
    const bool equal =
        HasFlag(entry.header.sectionFlags, SectionFlag::EqualColumns) || entry.columnWidths.empty();
    if (equal)
        SetWUnsigned(cols, AttributeId::space, entry.columns.columnSpacing);
    else
        SetW(cols, AttributeId::equalWidth, u"0");
    SetWInt(cols, AttributeId::num, static_cast<std::int32_t>(n));
    if (entry.columns.lineBetween != 0)
        SetW(cols, AttributeId::sep, u"1");
    if (equal)
        return;
    for (std::uint32_t i = 0; i < n; ++i) {
        CFXmlNode& col = AddW(cols, ElementId::col);
        const bool last = i + 1 == n;
        // The sum of up to 65535 unsigned widths needs more than 32 bits.
        std::int64_t width = entry.ColumnWidth(i);
        if (last)
            for (std::uint32_t later = n; later < count; ++later)
                width += entry.ColumnWidth(later);
        // Without gaps the columns keep the section's spacing between them.
        std::uint32_t space = 0;
        if (!last)
            space = entry.columnGaps.empty() ? entry.columns.columnSpacing.Get() : entry.ColumnGap(i);
        SetWUnsigned(col, AttributeId::w, width);
        SetWUnsigned(col, AttributeId::space, space);
    }
}

} // namespace

std::uint32_t SectionPageWidth(const SectionHeader& section, const PageSettings& page)
{
    return section.pageWidth != 0 ? section.pageWidth.Get() : page.width;
}

std::uint32_t SectionPageHeight(const SectionHeader& section, const PageSettings& page)
{
    return section.pageHeight != 0 ? section.pageHeight.Get() : page.height;
}

std::int16_t SectionMargin(const SectionHeader& section, const PageSettings& page, MarginSide side)
{
    const auto i = static_cast<std::size_t>(side);
    return section.margins[i] != 0xFFFF ? static_cast<std::int16_t>(section.margins[i].Get())
                                        : page.margins[i];
}

// ---- Page-number starts ----

PageNumbering CFExport::FindHostRecordById(std::span<const std::uint8_t> block)
{
    if (block.empty())
        return {};
    CFTextBlock reader;
    reader.Parse(block);
    for (const auto& mark : reader.Marks()) {
        if (mark.head.kind != static_cast<std::uint8_t>(MarkKind::PageNumber))
            continue;
        PageNumbering numbering;
        numbering.style = PageNumberStyle(mark.head.value);
        const std::uint16_t start = PageNumberStart(mark.head.value);
        // The import gives 1 to a restart at 1 and to numbers that run on alike: 1 runs on.
        if (start == 1)
            numbering.start = -1;
        else if (start != 0)
            numbering.start = start;
        else
            numbering.start = numbering.style == kDecimalPageNumbers ? 0 : 1;
        return numbering;
    }
    return {};
}

void CFExport::ResolveHeaderFooterRefs()
{
    if (run_.parent != nullptr || run_.stream.empty())
        return;
    // The style of the first story with a page number, the start of the first that gives one.
    for (HeaderFooterRecord& record : sections_.records) {
        for (std::size_t slot = 1; slot < record.stories.blocks.size(); ++slot) {
            const auto block = record.stories.blocks[slot];
            if (block.empty())
                continue;
            const PageNumbering numbering = FindHostRecordById(block);
            if (record.pageNumberStyle == 0)
                record.pageNumberStyle = numbering.style;
            record.pageNumberStart = numbering.start;
            if (record.pageNumberStart != -1)
                break;
        }
    }
}

// ---- Header and footer parts ----

void CFExport::WriteHeadersFooters()
{
    if (Package() == nullptr || sections_.entries.empty())
        ThrowGeneralError();
    run_.mode = ExportMode::HeadersFooters;
    for (std::uint32_t position = 1; position <= sections_.records.size(); ++position) {
        HeaderFooterRecord& record = sections_.records[position - 1];
        // The story is laid out with its section's page values.
        CopySectionEntry(walk_.currentSection, EntryOf(sections_, record.stories.sectionNumber));
        for (const SlotPart& part : kSlotParts) {
            const auto block = record.stories.Block(part.slot);
            if (block.empty())
                continue;
            CFRelationship* relationship = nullptr;
            CFXmlDocument* document = AddPart(PartName(part, position), part.contentType, &relationship);
            if (document == nullptr || relationship == nullptr || relationship->Id() == 0)
                ThrowGeneralError();
            record.relationshipIds[static_cast<int>(part.slot)] = relationship->Id();
            CFXmlNode& root = CreateStoryRoot(*document, part.root);
            ResetListCounters();
            walk_.blocks.Start(block, 1);
            WriteTextRange(root, static_cast<std::uint32_t>(ExportStoryKind::HeaderFooter),
                           {position, static_cast<std::uint32_t>(part.slot)});
            root.Close();
        }
    }
    run_.mode = ExportMode::MainText;
}

// ---- Section properties ----

bool CFExport::WriteSectionProperties(CFXmlNode* node, std::uint32_t number)
{
    if (node == nullptr || number == 0 || number > sections_.records.size())
        return false;
    const HeaderFooterRecord& record = sections_.records[number - 1];
    const HostSectionEntry& entry = EntryOf(sections_, record.stories.sectionNumber);
    const PageSettings& page = document_.settings.page;

    CFXmlNode& sectPr = AddW(*node, ElementId::sectPr);
    for (const SlotPart& part : kSlotParts) {
        const std::uint32_t id = record.relationshipIds[static_cast<int>(part.slot)];
        if (id == 0)
            continue;
        CFXmlNode& reference = AddW(sectPr, part.reference);
        SetW(reference, AttributeId::type, NameOf(part.type));
        reference.SetAttributeStringNs(AttributeId::id, NamespaceId::Relationships, MakeRelationshipId(id));
    }
    if (HasFlag(entry.header.sectionFlags, SectionFlag::StartContinuous))
        SetWVal(AddW(sectPr, ElementId::type), SectionBreakType::continuous);
    WritePageSize(sectPr, entry, page);
    WritePageMargins(sectPr, entry, page);
    // Decimal numbers are the default; the host's other styles are those of its lists.
    const bool ownFormat =
        record.pageNumberStyle >= kFirstOtherPageNumbers && record.pageNumberStyle <= kLastPageNumbers;
    if (record.pageNumberStart != -1 || ownFormat) {
        CFXmlNode& numbering = AddW(sectPr, ElementId::pgNumType);
        if (ownFormat)
            SetW(numbering, AttributeId::fmt, NumFmtFromHostType(record.pageNumberStyle));
        if (record.pageNumberStart != -1)
            SetWInt(numbering, AttributeId::start, record.pageNumberStart);
    }
    WriteColumns(sectPr, entry);
    if (record.stories.titlePage)
        AddW(sectPr, ElementId::titlePg);
    return true;
}
