// CharProps: the character formatting in force for the text being read. It is filled from the
// defaults, from styles, from a table cell's saved formats and from a run's own w:rPr, and is
// committed into host runs when text is added. A plain value: copying copies every field.
#pragma once

#include "import/text/value_readers.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

enum class CharPropFlag : std::uint32_t
{
    Bold = 0x1,
    Italic = 0x2,
    ComplexScript = 0x4, // size, bold and italic come from the complex-script fields
    BoldCs = 0x8,
    ItalicCs = 0x10,
    Caps = 0x20,
    Strike = 0x40,
    DoubleStrike = 0x80,
    Hidden = 0x100,
    SpecialHidden = 0x200,
};

// The four font slots of a run.
enum class FontSlot : std::uint8_t
{
    Ascii,
    EastAsia,
    HAnsi,
    ComplexScript,
};
inline constexpr int kFontSlotCount = 4;

// The on/off elements of w:rPr and the flag each sets. The toggling ones come first: along a
// chain of styles each one that sets such a property inverts it. The property stream keeps
// them in this order.
struct OnOffRunElement
{
    ElementId element;
    CharPropFlag flag;
    bool toggles;
};
inline constexpr OnOffRunElement kOnOffRunElements[] = {
    {ElementId::b, CharPropFlag::Bold, true},
    {ElementId::bCs, CharPropFlag::BoldCs, true},
    {ElementId::i, CharPropFlag::Italic, true},
    {ElementId::iCs, CharPropFlag::ItalicCs, true},
    {ElementId::caps, CharPropFlag::Caps, true},
    {ElementId::strike, CharPropFlag::Strike, true},
    {ElementId::vanish, CharPropFlag::Hidden, true},
    {ElementId::cs, CharPropFlag::ComplexScript, false},
    {ElementId::dstrike, CharPropFlag::DoubleStrike, false},
    {ElementId::specVanish, CharPropFlag::SpecialHidden, false},
};
inline constexpr std::size_t kOnOffRunCount = std::size(kOnOffRunElements);
inline constexpr std::size_t kToggleRunCount = 7;

// The entry of an on/off run element; null for any other element.
constexpr const OnOffRunElement* FindOnOffRunElement(ElementId element)
{
    for (const OnOffRunElement& entry : kOnOffRunElements)
        if (entry.element == element)
            return &entry;
    return nullptr;
}

// The face and theme attributes of w:rFonts, by font slot.
struct FontSlotAttributes
{
    AttributeId face;
    AttributeId theme;
};
inline constexpr FontSlotAttributes kFontSlotAttributes[kFontSlotCount] = {
    {AttributeId::ascii, AttributeId::asciiTheme},
    {AttributeId::eastAsia, AttributeId::eastAsiaTheme},
    {AttributeId::hAnsi, AttributeId::hAnsiTheme},
    {AttributeId::cs, AttributeId::cstheme},
};

struct CharProps
{
    std::uint32_t style = 0;   // 1-based style index whose properties were applied; 0 none
    std::uint32_t size = 20;   // half-points
    std::uint32_t sizeCs = 20; // half-points, complex script
    std::uint32_t highlight = kAutoColor;
    std::uint32_t color = kAutoColor;
    std::int32_t themeColor = keyword::kThemeColorNone;
    std::int32_t themeShade = -1;
    std::int32_t themeTint = -1;
    std::int32_t position = 0;                // half-points, positive raises
    std::uint32_t fonts[kFontSlotCount] = {}; // 0-based indexes into the font list
    std::int32_t hint = keyword::Pos(FontHint::default_);
    std::int32_t themeFonts[kFontSlotCount] = {-1, -1, -1, -1}; // theme-font positions, -1 none
    ShadingSpec shading;
    std::int32_t underline = keyword::kUnderlineNone;
    std::int32_t vertAlign = keyword::Pos(VertAlignRun::baseline);
    std::uint32_t flags = 0;

    void Reset() { *this = CharProps(); }
    // Applies a property stream. With `toggle` (styles and table-style conditions) an on value of
    // bold, italic, caps, strike, hidden and their complex-script forms inverts the property and
    // an off value clears it; without it the value is taken.
    void Merge(std::span<const std::int32_t> stream, bool toggle);

    bool Has(CharPropFlag flag) const { return (flags & static_cast<std::uint32_t>(flag)) != 0; }
    void Set(CharPropFlag flag, bool on)
    {
        flags = on ? (flags | static_cast<std::uint32_t>(flag)) : (flags & ~static_cast<std::uint32_t>(flag));
    }

    // Value readers of w:rPr attributes.
    void SetSize(std::u16string_view value);   // without saturation
    void SetSizeCs(std::u16string_view value); // without saturation
    void SetBoldCs(bool on) { Set(CharPropFlag::BoldCs, on); }
    void SetColor(std::u16string_view value); // automatic first, then the colour if it reads
    void SetThemeColor(std::int32_t index);   // -1 becomes "none"
    void SetThemeColorKeyword(std::u16string_view value);
    void SetThemeShade(std::u16string_view value); // -1 first, then two hexadecimal digits
    void SetThemeTint(std::u16string_view value);
    void SetHint(std::int32_t index); // 0..2 kept, anything else "default"
    void SetHintKeyword(std::u16string_view value);
    void SetThemeFont(FontSlot slot, std::u16string_view value); // unknown word: -1
    void SetThemeFontAscii(std::u16string_view value) { SetThemeFont(FontSlot::Ascii, value); }
    void SetThemeFontEastAsia(std::u16string_view value) { SetThemeFont(FontSlot::EastAsia, value); }
    void SetThemeFontHAnsi(std::u16string_view value) { SetThemeFont(FontSlot::HAnsi, value); }
    void SetThemeFontCs(std::u16string_view value) { SetThemeFont(FontSlot::ComplexScript, value); }
    void SetUnderline(std::u16string_view value); // unknown word: single
    void SetVertAlign(std::u16string_view value); // unknown word: baseline
};
