// The outer records of a host document stream: its header, the head of a text block with its
// counts and flag word, section references, the code-page record, extra records, the document
// settings head and the section entry records.
#pragma once

#include "frame/endian.h"

#include <cstdint>

// Host format versions that the filter reads and writes.
inline constexpr std::uint16_t kLowestHostVersion = 1400;
inline constexpr std::uint16_t kHighestHostVersion = 1500;
// From this version on, blocks and the settings record carry string lists, section entries carry
// their column layout and the export follows every block's section references.
inline constexpr std::uint16_t kListsVersion = 1500;

struct HostStreamHeader
{
    Le16 version;
    Le16 blockCount;   // text blocks of the main story, at least 1
    Le32 headerLength; // offset of the first block; written as 14
    Le16 extraCount;   // written as 0
    Le32 extraOffset;  // written as 0
};
static_assert(sizeof(HostStreamHeader) == 14);

// Head of an extra record; the payload follows the 36 bytes.
struct ExtraRecordHead
{
    std::uint8_t reserved0[22]{};
    Le32 payloadSize;
    std::uint8_t reserved26[10]{};

    std::uint64_t PayloadSize() const { return payloadSize; }
};
static_assert(sizeof(ExtraRecordHead) == 36);

enum class TextKind : std::uint16_t
{
    Utf16 = 2, // any other value: 8-bit text
};

struct TextBlockHead
{
    Le16 charCount; // n: the characters before the final paragraph mark
    Le16 textKind;  // TextKind::Utf16, else 8-bit
};
static_assert(sizeof(TextBlockHead) == 4);

// Which extension tables follow the fixed tables of a block, in bit order.
enum class BlockFlag : std::uint16_t
{
    CharFormatExtensions = 1u << 0,
    CodePage = 1u << 1,
    ParaFormatExtensions = 1u << 2,
    RunExtensions = 1u << 3,
    ParagraphExtensions = 1u << 4,
    NestedRows = 1u << 5,
    ObjectRecords = 1u << 6,
    SectionRefs = 1u << 7,
    StringList = 1u << 8,
};
constexpr std::uint16_t operator|(BlockFlag a, BlockFlag b)
{
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}
constexpr std::uint16_t operator|(std::uint16_t a, BlockFlag b)
{
    return static_cast<std::uint16_t>(a | static_cast<std::uint16_t>(b));
}
constexpr bool HasFlag(std::uint32_t flags, BlockFlag flag)
{
    return (flags & static_cast<std::uint16_t>(flag)) != 0;
}

// Follows the text and its restLength word.
struct TextBlockCounts
{
    Le16 runCount;
    Le16 charFormatCount;
    Le16 paragraphCount;
    Le16 paraFormatCount;
    Le16 objectItemCount;
    Le16 tableRowCount;
    Le16 cellFormatCount; // only meaningful when tableRowCount is not 0
    Le16 markCount;
    Le16 flags; // BlockFlag bits
};
static_assert(sizeof(TextBlockCounts) == 18);

// Which part of a block's text belongs to which section.
struct SectionRefRecord
{
    Le16 section; // 1-based into the stream's section table
    Le16 first;   // position of the section's first character in this block
    Le16 last;    // its paragraph mark, or n + 1 when it goes on past the block
    std::uint8_t reserved[16]{};
};
static_assert(sizeof(SectionRefRecord) == 22);

struct CodePageRecord
{
    std::uint8_t reserved[16]{};
    Le32 codePage; // of the block's 8-bit text
};
static_assert(sizeof(CodePageRecord) == 20);

inline constexpr std::uint32_t kNoPageColour = 0x80000000;
// A page colour with any bit of the high byte set is no plain RGB value.
inline constexpr std::uint32_t kColourHighByte = 0xFF000000;

struct DocumentSettingsHead
{
    Le16 headLength; // 48 as written; the title starts this far into the head
    Le16 reserved2;
    Le32 pageWidth;   // twips, 0 = not given
    Le32 pageHeight;  // twips, 0 = not given
    LeI16 margins[4]; // left, top, right, bottom; negative = not given
    Le32 pageColour;  // COLORREF, kNoPageColour for none
    Le32 reserved24;
    Le16 titleBytes; // with its NUL unit, 0 = none
    Le16 pathBytes;  // with its NUL unit, 0 = none
    Le16 styleCount;
    Le16 borderWidth; // 0 in a document; a text box's stroke weight in a nested stream
    Le16 stringCount;
    Le32 stringBytes;
    std::uint8_t reserved42[6] = {};
};
static_assert(sizeof(DocumentSettingsHead) == 48);

enum class MarginSide : std::uint8_t
{
    Left = 0,
    Top = 1,
    Right = 2,
    Bottom = 3,
};

// SectionHeader::contentKinds
enum class SectionContent : std::uint16_t
{
    Header = 0x1,
    FirstHeader = 0x2,
    Footer = 0x4,
    FirstFooter = 0x8,
    ExtraList1 = 0x100,
    ExtraList2 = 0x200,
    ExtraList3 = 0x400,
    ExtraList4 = 0x800,
    ColumnWidths = 0x1000,
    ColumnGaps = 0x2000,
};

// SectionHeader::sectionFlags
enum class SectionFlag : std::uint32_t
{
    EqualColumns = 0x20,
    StartContinuous = 0x100, // also a new column
    StartNewPage = 0x200,    // also an even or odd page
    InheritHeader = 0x10000,
    InheritFirstHeader = 0x20000,
    InheritFooter = 0x40000,
    InheritFirstFooter = 0x80000,
    Landscape = 0x40000000,
    Portrait = 0x80000000,
};
constexpr bool HasFlag(std::uint32_t flags, SectionFlag flag)
{
    return (flags & static_cast<std::uint32_t>(flag)) != 0;
}
constexpr bool HasFlag(std::uint32_t kinds, SectionContent kind)
{
    return (kinds & static_cast<std::uint16_t>(kind)) != 0;
}

// The four header and footer stories of a section, in the order in which the entry holds their
// blocks (contentKinds bits 0 to 3) and in which distances and inheritance words stand.
enum class SectionStory : std::uint8_t
{
    Header = 0,
    FirstHeader = 1,
    Footer = 2,
    FirstFooter = 3,
};
inline constexpr int kSectionStoryCount = 4;

struct SectionHeader
{
    Le32 entrySize; // the whole entry, this field included
    Le32 headSize;  // 50 as written
    Le16 contentKinds;
    Le32 reserved10;
    LeI16 distances[4]; // by SectionStory; twips, negative = not given
    Le32 pageWidth;     // twips, 0 = the document's
    Le32 pageHeight;
    Le16 margins[4]; // left, top, right, bottom; 0xFFFF = the document's
    Le32 sectionFlags;
    Le16 inheritFrom[4]; // by SectionStory: 0 own, else the 1-based section whose story applies
};
static_assert(sizeof(SectionHeader) == 50);

inline constexpr std::int16_t kSectionDistanceNotGiven = -1;
inline constexpr std::uint16_t kSectionMarginOfDocument = 0xFFFF;

// A section's header before the section is read or normalised: no distances or margins of its
// own, its entry as long as the header alone.
inline SectionHeader UnnormalizedSectionHeader()
{
    SectionHeader header;
    header.entrySize = sizeof(SectionHeader);
    header.headSize = sizeof(SectionHeader);
    for (auto& distance : header.distances)
        distance = kSectionDistanceNotGiven;
    for (auto& margin : header.margins)
        margin = kSectionMarginOfDocument;
    return header;
}

struct ColumnRecord
{
    Le16 columnCount;
    Le16 lineBetween; // not 0: a line between columns (written as 15)
    Le32 reserved4;
    Le32 columnSpacing; // twips, for equal-width columns
    std::uint8_t reserved12[16]{};
};
static_assert(sizeof(ColumnRecord) == 28);
