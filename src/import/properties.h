// What the document properties, the settings and the theme contribute: the title, the producing
// application, the hyperlink base, the compatibility switches, and the theme's fonts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Compatibility switches, all on unless the document says otherwise.
enum class CompatBit : std::uint32_t
{
    HangingIndentTab = 0x1,     // a hanging indent also sets a tab stop at the left indent
    CellMarginsInBorders = 0x2, // cell margins are measured against the cell borders
};

// The theme font slots, in the order of the theme-font words (majorAscii .. minorHAnsi).
inline constexpr int kThemeFontSlotCount = 8;

struct DocumentPropsState
{
    std::u16string title;
    std::u16string application;
    std::u16string hyperlinkBase;
    std::uint32_t compatibility = static_cast<std::uint32_t>(CompatBit::HangingIndentTab) |
                                  static_cast<std::uint32_t>(CompatBit::CellMarginsInBorders);
    // Indexes into the importer's font list.
    std::uint32_t themeFonts[kThemeFontSlotCount] = {};

    bool Has(CompatBit bit) const { return (compatibility & static_cast<std::uint32_t>(bit)) != 0; }
    void Clear(CompatBit bit) { compatibility &= ~static_cast<std::uint32_t>(bit); }
};

// Reads the version that follows the filter's own producer name at the start of an application
// string: four numbers separated by full stops, anything after the fourth. False when the name
// is another or fewer than four numbers follow it.
bool ReadProducerVersion(std::u16string_view application, std::uint32_t (&version)[4]);
