// Records of a text block that carry character and paragraph formatting: runs, character
// formats, paragraphs, paragraph formats with their tab stops, list attributes and the
// per-entry extensions.
#pragma once

#include "frame/endian.h"

#include <cstdint>

// Colours as the run records hold them.
inline constexpr std::uint32_t kAutoTextColor = 0x40000000; // automatic text colour
inline constexpr std::uint32_t kNoBackColor = 0x50000000;   // no run or cell background
inline constexpr std::uint32_t kAutoColor = 0xFF000000;     // automatic, in the importer's own records

struct RunRecord
{
    Le16 charFormatIndex; // 1-based into the block's character formats
    Le16 start;           // position of the run's first character
    Le16 length;          // characters; 0 for a run that only carries a mark
    LeI16 baselineOffset; // twips, positive raises
    Le32 textColor;       // COLORREF; above 0xFFFFFF automatic
    Le16 markId;          // 0 none
    std::uint8_t markState{};
    std::uint8_t markKind{}; // MarkKind of the run's mark
    Le32 backColor;          // COLORREF; above 0xFFFFFF none
};
static_assert(sizeof(RunRecord) == 20);

struct RunExtension
{
    Le16 styleIndex; // 1-based host style, 0 none
    std::uint8_t reserved[16]{};
};
static_assert(sizeof(RunExtension) == 18);

// The first 18 bytes of a character format: a 16-bit LOGFONT without its face name.
struct LogFontHead
{
    LeI16 height; // twips; negative = character height
    LeI16 width;
    LeI16 escapement;
    LeI16 orientation;
    Le16 weight; // 400 normal, 700 bold
    std::uint8_t italic{};
    std::uint8_t underline{}; // Underline
    std::uint8_t strikeOut{};
    std::uint8_t charSet{};
    std::uint8_t outPrecision{};
    std::uint8_t clipPrecision{};
    std::uint8_t quality{};
    std::uint8_t pitchAndFamily{};
};
static_assert(sizeof(LogFontHead) == 18);
inline constexpr std::uint8_t kPitchMask = 0x03;  // the low bits of pitchAndFamily
inline constexpr std::uint8_t kFamilyMask = 0xF0; // the high bits
inline constexpr std::uint8_t kVariablePitch = 0x02;
inline constexpr std::uint8_t kFamilyRoman = 0x10;
inline constexpr std::uint8_t kFamilySwiss = 0x20;

enum class Underline : std::uint8_t
{
    None = 0,
    Single = 1,
    Double = 2,
    Words = 5, // bit 2: words only
    Wave = 8,
};

inline constexpr std::uint16_t kWeightNormal = 400;
inline constexpr std::uint16_t kWeightBold = 700;

struct CharFormat
{
    LogFontHead font;
    char faceName8[32]{}; // read only when the extension's face name is empty
};
static_assert(sizeof(CharFormat) == 50);

struct CharFormatExtension
{
    std::uint8_t reserved[16]{};
    Le16 faceName[32]; // UTF-16, NUL-terminated within the 32 units
};
static_assert(sizeof(CharFormatExtension) == 80);

struct ParagraphRecord
{
    Le16 paraFormatIndex; // 1-based into the block's paragraph formats
    Le16 start;
    Le16 end; // position of the paragraph mark
};
static_assert(sizeof(ParagraphRecord) == 6);

struct ParagraphExtension
{
    Le16 styleIndex; // 1-based host style, 0 none
    std::uint8_t reserved[16]{};
};
static_assert(sizeof(ParagraphExtension) == 18);

enum class TabKind : std::uint8_t
{
    Left = 1,
    Right = 2,
    Center = 3,
    Decimal = 4,
    RightMargin = 5, // right-aligned at the text width; its position is written as 0
};
// A list of stops ends at the first stop with this position whose kind is not RightMargin;
// unused stops hold {Left, kTabListEnd}.
inline constexpr std::uint16_t kTabListEnd = 32767;
inline constexpr int kTabStopCount = 14;

struct TabStop
{
    std::uint8_t kind{}; // TabKind
    Le16 position;       // twips
};
static_assert(sizeof(TabStop) == 3);

// ParaFormat::flags
enum class ParaFlag : std::uint16_t
{
    KeepLines = 0x1,
    ExactLineSpacing = 0x2,
    KeepWithNext = 0x8,
    PageBreakBefore = 0x10,
    WidowControl = 0x20,
    AlignRight = 0x4000,
    AlignCenter = 0x8000,
    AlignJustify = 0xC000,
};
inline constexpr std::uint16_t kParaAlignMask = 0xC000;
// WidowControl and the two bits above it: the host sets them together, and any one stands for all.
inline constexpr std::uint16_t kParaWidowControlBits = 0x00E0;
// ParaFormat::lineSpacing: with this bit, twips in the other bits; without, percent.
inline constexpr std::uint16_t kLineSpacingTwips = 0x8000;

// ParaFormat::borderFlags
enum class BorderFlag : std::uint16_t
{
    Left = 0x1,
    Right = 0x2,
    Top = 0x4,
    Bottom = 0x8,
    Single = 0x20,
    Double = 0x40,
    NoBetween = 0x80,
};

struct ParaFormat
{
    Le16 flags; // ParaFlag
    LeI16 leftIndent;
    Le16 rightIndent;
    LeI16 firstLine; // negative = hanging
    Le16 spaceBefore;
    Le16 spaceAfter;
    Le16 lineSpacing;
    Le16 borderFlags; // BorderFlag
    Le16 borderWidth;
    Le16 borderSpace;
    TabStop tabs[kTabStopCount];
};
static_assert(sizeof(ParaFormat) == 62);

enum class ListKind : std::uint16_t
{
    None = 1,
    Bullet = 2,
    Decimal = 3,
    LowerLetter = 4,
    UpperLetter = 5,
    UpperRoman = 6,
    LowerRoman = 7,
};

// ListAttributes::listFlags
enum class ListFlag : std::uint16_t
{
    Restart = 0x1,
    Continue = 0x2,
    SimpleNumber = 0x4,
    CompoundNumber = 0x8,
};

// ListAttributes::suffixCode
enum class ListSuffix : std::uint8_t
{
    Nothing = 1,
    Tab = 9,
    Space = 32,
};

inline constexpr std::uint8_t kDefaultBulletChar = 0xB7;

// The list attributes of a paragraph format: the used part of its extension.
struct ListAttributes
{
    Le16 listKind;  // ListKind
    Le16 listLevel; // level + 1, 0 none
    std::uint8_t suffixCode{};
    Le16 listFlags; // ListFlag
    Le16 startNumber;
    Le16 prefixChar;
    Le16 suffixChar;
    std::uint8_t bulletChar{}; // Symbol-font code
    LeI16 bulletSize;          // twips, -1 = the text's size
    Le16 prefixString;         // 1-based into the string list that travels with the record, 0 none
    Le16 suffixString;
};
static_assert(sizeof(ListAttributes) == 20);

struct ParaFormatExtension
{
    ListAttributes list;
    std::uint8_t reserved[12]{};
};
static_assert(sizeof(ParaFormatExtension) == 32);
