// The bits by which a table style's conditions are named, and those of the look that turns them on.
#pragma once

#include "package/xml/vocabulary.h"

#include <cstdint>

// The condition bits of a table style: which conditions a style defines, and which ones a row or
// a cell meets.
namespace table_condition {
inline constexpr std::uint32_t kSwCell = 0x1;
inline constexpr std::uint32_t kSeCell = 0x2;
inline constexpr std::uint32_t kNwCell = 0x4;
inline constexpr std::uint32_t kNeCell = 0x8;
inline constexpr std::uint32_t kBand2Horz = 0x10;
inline constexpr std::uint32_t kBand1Horz = 0x20;
inline constexpr std::uint32_t kBand2Vert = 0x40;
inline constexpr std::uint32_t kBand1Vert = 0x80;
inline constexpr std::uint32_t kLastColumn = 0x100;
inline constexpr std::uint32_t kFirstColumn = 0x200;
inline constexpr std::uint32_t kLastRow = 0x400;
inline constexpr std::uint32_t kFirstRow = 0x800;
inline constexpr std::uint32_t kWholeTable = 0x1000;
inline constexpr std::uint32_t kRowBands = kBand1Horz | kBand2Horz;
inline constexpr std::uint32_t kColumnBands = kBand1Vert | kBand2Vert;
} // namespace table_condition

// The bits of w:tblLook: which conditions of the table's style apply.
namespace table_look {
inline constexpr std::uint32_t kFirstRow = 0x20;
inline constexpr std::uint32_t kLastRow = 0x40;
inline constexpr std::uint32_t kFirstColumn = 0x80;
inline constexpr std::uint32_t kLastColumn = 0x100;
inline constexpr std::uint32_t kNoRowBands = 0x200;
inline constexpr std::uint32_t kNoColumnBands = 0x400;
} // namespace table_look

// A condition as a style's token lists number it (its keyword position), and its bit.
struct TableConditionStep
{
    TableStyleCondition condition;
    std::uint32_t bit;

    constexpr int Index() const { return static_cast<int>(condition); }
};

// The conditions that a row or a cell meets, in the order in which their formats apply: the
// bands, then the edges, then the corners; a later one wins.
inline constexpr TableConditionStep kTableConditionOrder[] = {
    {TableStyleCondition::band1Vert, table_condition::kBand1Vert},
    {TableStyleCondition::band2Vert, table_condition::kBand2Vert},
    {TableStyleCondition::band1Horz, table_condition::kBand1Horz},
    {TableStyleCondition::band2Horz, table_condition::kBand2Horz},
    {TableStyleCondition::firstCol, table_condition::kFirstColumn},
    {TableStyleCondition::lastCol, table_condition::kLastColumn},
    {TableStyleCondition::firstRow, table_condition::kFirstRow},
    {TableStyleCondition::lastRow, table_condition::kLastRow},
    {TableStyleCondition::nwCell, table_condition::kNwCell},
    {TableStyleCondition::neCell, table_condition::kNeCell},
    {TableStyleCondition::swCell, table_condition::kSwCell},
    {TableStyleCondition::seCell, table_condition::kSeCell},
};
