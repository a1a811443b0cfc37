// Records of a text block that carry tables: a row record with its cells, and cell formats.
#pragma once

#include "frame/endian.h"

#include <cstdint>

struct TableCellRecord
{
    Le16 start; // first character of the cell
    Le16 end;   // its final paragraph mark
    LeI32 left; // twips from the left edge of the text area
    LeI32 width;
    Le16 cellFormatIndex; // 1-based into the block's cell formats
    Le16 reserved14;
    Le16 reserved16;
};
static_assert(sizeof(TableCellRecord) == 18);

// Followed by rows x cells TableCellRecords, row by row.
struct TableRowRecord
{
    Le16 rows; // 1 as the import writes it
    Le16 cells;
    std::uint8_t reserved[8]{};

    std::uint64_t PayloadSize() const
    {
        return std::uint64_t{rows} * std::uint64_t{cells} * sizeof(TableCellRecord);
    }
};
static_assert(sizeof(TableRowRecord) == 12);

enum class CellVertAlign : std::uint8_t
{
    Top = 0,
    Center = 1,
    Bottom = 2,
};

enum class RowBreak : std::uint8_t
{
    Unset = 0,
    Allowed = 1,
    Forbidden = 2,
};

// Two cell formats are the same format exactly when all 24 bytes are equal.
struct CellFormat
{
    Le16 leftBorder; // widths in twips
    Le16 topBorder;
    Le16 rightBorder;
    Le16 bottomBorder;
    LeI16 leftInset;
    LeI16 topInset;
    LeI16 rightInset;
    LeI16 bottomInset;
    Le32 backColor;           // kNoBackColor for no shading
    std::uint8_t vertAlign{}; // CellVertAlign
    std::uint8_t rowBreak{};  // RowBreak
    Le16 rowHeight;           // twips, 0 automatic
};
static_assert(sizeof(CellFormat) == 24);

// A cell format as a block holds it.
struct BlockCellFormat
{
    CellFormat format;
    std::uint8_t reserved[4]{};
};
static_assert(sizeof(BlockCellFormat) == 28);
