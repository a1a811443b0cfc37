// State of the font table: every font that the document uses, in the order in which it was first
// met, and the font index of each character format of the current text block.
#pragma once

#include "hoststream/text_records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The well-known character sets that the font table distinguishes.
enum class FontCharset : std::uint8_t
{
    Ansi = 0,
    Default = 1,
    Symbol = 2,
    ShiftJis = 128,
    Hangul = 129,
    Gb2312 = 134,
    ChineseBig5 = 136,
};

inline constexpr std::size_t kFaceNameUnits = 32;

struct ExportFontRecord
{
    LogFontHead font{}; // only charSet and pitchAndFamily are used
    char16_t faceName[kFaceNameUnits] = {};

    std::u16string_view FaceName() const;
};
static_assert(sizeof(ExportFontRecord) == 82);

struct FontTableState
{
    std::vector<ExportFontRecord> fonts;
    // Face names with A to Z folded to lower case, to their 1-based index.
    std::unordered_map<std::u16string, std::uint32_t> byName;
    // One font index per character format of the current block, in table order.
    std::vector<std::uint32_t> blockMap;
};
