// Readers that turn one attribute value (UTF-16 text) into a number, a colour, a length or a
// keyword index, and the shading, border and width records that several property records share.
// None of them keeps state; none raises: an unusable value is reported by the result.
#pragma once

#include "hoststream/stream_records.h"
#include "hoststream/text_records.h"
#include "package/xml/vocabulary.h"

#include <cstdint>
#include <string_view>

// ---- Colours (COLORREF 0x00BBGGRR) ----

// kAutoColor (automatic, as read), kAutoTextColor and kNoBackColor (a host run's automatic text
// colour and absent background) come with the host's run records.
inline constexpr std::uint32_t kColorNone = kNoPageColour; // no colour: shading, page background
inline constexpr std::uint32_t kColorWhite = 0x00FFFFFF;

// ---- Keyword positions ----
//
// Keyword values are positions in the vocabulary's sorted lists (BreakType, Justification,
// ShadingPattern, ...); kNoId of the list stands for a word that is not in it. Property records
// keep some of them as plain 32-bit words, with these special values beside the positions.

namespace keyword {
template <typename Id> constexpr std::int32_t Pos(Id id)
{
    return static_cast<std::int32_t>(id);
}
inline constexpr std::int32_t kThemeColorNone = Pos(ThemeColor::none);
inline constexpr std::int32_t kUnderlineNone = Pos(UnderlineType::none);
inline constexpr std::int32_t kUnderlineSingle = Pos(UnderlineType::single);
inline constexpr std::int32_t kUnderlineLast = Pos(UnderlineType::words);
inline constexpr std::int32_t kShadingClear = Pos(ShadingPattern::clear);
inline constexpr std::int32_t kShadingNil = Pos(ShadingPattern::nil);
inline constexpr std::int32_t kShadingSolid = Pos(ShadingPattern::solid);
inline constexpr std::int32_t kShadingLast = Pos(ShadingPattern::vertStripe);
inline constexpr std::int32_t kShadingNone = -1;     // no pattern
inline constexpr std::int32_t kShadingNotGiven = -2; // table records: nothing stated
inline constexpr std::int32_t kBorderDouble = Pos(BorderStyle::double_);
inline constexpr std::int32_t kBorderNil = Pos(BorderStyle::nil);
inline constexpr std::int32_t kBorderNone = Pos(BorderStyle::none);
inline constexpr std::int32_t kBorderThick = Pos(BorderStyle::thick);
inline constexpr std::int32_t kBorderTriple = Pos(BorderStyle::triple);
inline constexpr std::int32_t kBorderLast = Pos(BorderStyle::zigZagStitch);
inline constexpr std::int32_t kBorderNotGiven = -2;
} // namespace keyword

// Length units of a VML style value: the VmlLengthUnit positions, and two that only callers give.
enum class CssUnit : std::int32_t
{
    Emu = -3,
    AsIs = -2,
    Unknown = -1,
    Percent,
    Cm,
    Em,
    Ex,
    In,
    Mm,
    Pc,
    Pt,
    Px,
};

// ---- Numbers and on/off ----

// Exactly the first n characters must be hexadecimal digits; the rest is ignored.
bool ParseHex(std::u16string_view value, std::uint32_t& out, unsigned n);
// As ParseHex, each digit standing for two equal digits (the three-digit colour form).
bool ParseShortHex(std::u16string_view value, std::uint32_t& out, unsigned n);
// Decimal without saturation (an overflow gives -1); always true.
bool ReadInt(std::u16string_view value, std::int32_t& out);
// Decimal, saturated to the 32-bit range.
std::int32_t WStrValueToInt(std::u16string_view value);
// "0", "false", "off" and "1", "on", "true"; any other word returns false and leaves out.
bool ParseOnOff(std::u16string_view value, bool& out);
bool ParseOnOffDefaultTrue(std::u16string_view value);
// The XML Schema boolean: "0", "false", "1", "true" only.
bool ParseXmlBoolean(std::u16string_view value, bool& out);
// A CSS length in twips, clamped to the 32-bit range. `dpi` is the screen resolution, `unit`
// what a value without a unit is in.
std::int32_t ParseCssLength(std::u16string_view value, std::uint32_t dpi, CssUnit unit);
// EMU to twips, rounding half up and truncating toward zero, clamped to the 32-bit range; no
// step overflows, whatever the value. The unsigned form is for sizes and distances: a negative
// value gives 0.
std::int32_t EmuToTwips(std::int64_t emu);
std::int32_t UnsignedEmuToTwips(std::int64_t emu);

// ---- Colours ----

bool ParseColor(std::u16string_view value, std::uint32_t& out); // "auto" or hexadecimal
bool ParseHexColor(std::u16string_view value, std::uint32_t& out);
bool ParseColorName(std::u16string_view value, std::uint32_t& out); // the 140 preset names
std::int32_t FindBasicColorName(std::u16string_view value);         // index, or -1
bool ParseSystemColor(std::u16string_view value, std::uint32_t& out);
bool ParseHighlightColor(std::u16string_view value, std::uint32_t& out);
bool ParseVmlColor(std::u16string_view value, std::uint32_t& out);

// ---- Keywords (kNoId of the list for an unknown word) ----

template <typename Id> Id ReadKeyword(std::u16string_view value)
{
    return FindName<Id>(value);
}
// The same as the word's position in its list.
template <typename Id> std::int32_t KeywordOf(std::u16string_view value)
{
    return keyword::Pos(ReadKeyword<Id>(value));
}

// A section's page-number format: decimal, lowerLetter, lowerRoman, upperLetter and upperRoman
// keep their position; every other word gives decimal.
std::uint32_t SetPageNumberFormat(std::u16string_view value);
// The host's numbering code for a number-format position (255 for none or an unknown one).
std::uint32_t NumberFormatCode(NumberFormat format);
// Whether a table layout is fixed (any other word clears it).
bool IsFixedLayout(std::u16string_view value);
// -1 (none) becomes the "none" theme colour; any other index is kept.
std::int32_t SetThemeColorIndex(std::int32_t index);
// -1..37 are kept, anything else becomes -1.
std::int32_t SetShadingPattern(std::int32_t index);

// ---- Shading, borders, widths ----

struct ShadingSpec
{
    std::int32_t pattern = keyword::kShadingNil;
    std::uint32_t color = kAutoColor;
    std::uint32_t fill = kAutoColor;
    std::int32_t themeColor = keyword::kThemeColorNone;
    std::int32_t themeShade = -1;
    std::int32_t themeTint = -1;
    std::int32_t themeFill = keyword::kThemeColorNone;
    std::int32_t themeFillShade = -1;
    std::int32_t themeFillTint = -1;

    bool operator==(const ShadingSpec&) const = default;
};

struct Border
{
    std::int32_t style = keyword::kBorderNone;
    std::int32_t width = 0; // eighths of a point
    std::int32_t space = 0; // twips

    bool operator==(const Border&) const = default;
};

enum class BorderSide : std::uint8_t
{
    Top,
    Left,
    Bottom,
    Right,
    InsideH, // between paragraphs
    InsideV, // bar
};
inline constexpr int kBorderSideCount = 6;

struct BorderSet
{
    Border sides[kBorderSideCount];

    Border& operator[](BorderSide side) { return sides[static_cast<int>(side)]; }
    const Border& operator[](BorderSide side) const { return sides[static_cast<int>(side)]; }
    void Init(std::int32_t style);
    // Every side of `other` that was given replaces ours.
    void Merge(const BorderSet& other);
    bool operator==(const BorderSet&) const = default;
};

struct WidthPair
{
    WidthType type = WidthType::dxa;
    std::int32_t value = 0; // twips for dxa, fiftieths of a percent for pct
};

// The colour a shading shows: `none` when it shows nothing. `windowText` stands in for an
// automatic foreground.
std::uint32_t ShadingColor(const ShadingSpec& shading, std::uint32_t none, std::uint32_t windowText);
// Blends the foreground share of `pattern` of `color` into `fill`; false when the pattern has
// no share.
bool BlendShading(std::uint32_t color, std::uint32_t& fill, std::int32_t pattern);
std::uint32_t BorderWidthTwips(const Border& border);
std::int32_t WidthToTwips(const WidthPair& width, std::int32_t base);

// ---- Record readers, one attribute at a time ----
//
// The importer's record readers (CFImport::ReadShading, ReadBorder, ReadWidth) walk the
// attributes of a w:shd, a border element or a width element and hand each to these;
// attributes that the record does not name are ignored. A record starts from BeginBorder /
// BeginWidth; a shading keeps the fields whose attributes are absent.

void ReadShadingAttribute(ShadingSpec& shading, AttributeId attribute, std::u16string_view value);
// A w:shd attribute as a property stream keeps it: the position of its pattern or theme colour,
// its colour, or its theme byte (-1 when that does not read). False for an attribute that
// shading does not have.
bool ShadingStreamValue(AttributeId attribute, std::u16string_view value, std::int32_t& out);
// Sets the field of a w:shd attribute from its stream value; false for an attribute that
// shading does not have.
bool SetShadingField(ShadingSpec& shading, AttributeId attribute, std::int32_t value);
inline Border BeginBorder()
{
    return Border{keyword::kBorderNone, 0, 0};
}
void ReadBorderAttribute(Border& border, AttributeId attribute, std::u16string_view value);
inline WidthPair BeginWidth()
{
    return WidthPair{WidthType::dxa, 0};
}
void ReadWidthAttribute(WidthPair& width, AttributeId attribute, std::u16string_view value);
