// The tables of one text block as the export writes them: a tree of row records, nested tables
// under the cells that hold them, and the cursor that the text walk drives from paragraph to
// paragraph and character to character.
//
// Every row record of the block becomes a node of its own and is written as a w:tbl of its own,
// so the rows of one host table come out as consecutive tables. Nodes point into the parsed
// block and live only as long as it; their cells hold copies of the positions and widths, because
// widths of 0 are repaired and the host's input is never written.
#pragma once

#include "hoststream/records.h"
#include "hoststream/text_block.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

class CFXmlNode;
struct ExportTableNode;

// Tables inside tables deeper than this are refused (result 9): no document needs them, and the
// tree is built by recursion.
inline constexpr std::uint32_t kMaxExportTableDepth = 64;

// The sides of tableBorders.
enum class ExportTableSide : std::uint8_t
{
    Top,
    Left,
    Bottom,
    Right,
    InsideH,
    InsideV,
};
inline constexpr int kExportTableSideCount = 6;

// The sides of cellMargins.
enum class ExportCellMargin : std::uint8_t
{
    Top,
    Left,
    Bottom,
    Right,
};
inline constexpr int kExportCellMarginCount = 4;

struct ExportTableCell
{
    std::uint32_t start = 0; // first character
    std::uint32_t end = 0;   // the cell's last paragraph mark
    std::int64_t left = 0;   // twips, after the repair of zero widths
    std::int64_t width = 0;
    const CellFormat* format = nullptr;

    std::int64_t gridSpan = 1;
    std::int64_t gridBefore = 0; // the row's first cell only
    std::int64_t widthBefore = 0;
    std::int64_t gridAfter = 0; // the row's last cell only
    std::int64_t widthAfter = 0;

    // The tables nested in this cell, in the order of their records.
    std::vector<ExportTableNode*> children;

    CFXmlNode* element = nullptr; // the w:tc while it is open
};

struct ExportTableNode
{
    std::uint32_t start = 0; // the first cell's start
    std::uint32_t end = 0;   // the end of the last cell of the last row
    ExportTableNode* parent = nullptr;
    const TableRowRecord* record = nullptr;
    std::uint32_t depth = 1; // 1 at the top level

    std::uint32_t rowCount = 0;
    std::uint32_t cellsPerRow = 0;
    // The cell being written; rowIndex == rowCount once every row is done.
    std::uint32_t rowIndex = 0;
    std::uint32_t cellIndex = 0;

    std::uint32_t tableBorders[kExportTableSideCount] = {}; // twips
    std::int32_t cellMargins[kExportCellMarginCount] = {};  // twips
    std::vector<std::int64_t> boundaries;                   // distinct column edges, ascending
    std::vector<ExportTableCell> cells;                     // row by row

    // The list that holds the node (the block's top-level list or a cell's children).
    const std::vector<ExportTableNode*>* siblings = nullptr;
    std::size_t siblingIndex = 0;

    CFXmlNode* tableElement = nullptr; // the w:tbl once it is open
    CFXmlNode* rowElement = nullptr;   // the w:tr while it is open

    ExportTableCell& Cell(std::uint32_t row, std::uint32_t column);
    const ExportTableCell& Cell(std::uint32_t row, std::uint32_t column) const;
    // The cell being written; null after the last row.
    ExportTableCell* CurrentCell();
};

// Where the walk stands in the tree: the node being written (its cell is the node's current
// one); null when the block's tables are done.
struct ExportTableCursor
{
    ExportTableNode* node = nullptr;
};

// The row records of one list of the block (its row table, or its nested-row list), ordered by
// start so that the records that may lie in a cell are found by a search, and each used once.
struct ExportTableRecords
{
    struct Entry
    {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        const TableRowRecord* record = nullptr;
        std::span<const TableCellRecord> cells;
    };

    std::vector<Entry> entries;
    // The next record from each place that no node uses yet (entries.size() for none).
    std::vector<std::uint32_t> nextFree;
    bool ready = false;
};

struct ExportTableState
{
    std::deque<ExportTableNode> nodes;  // every node of the block's tree
    std::vector<ExportTableNode*> tree; // the top-level nodes
    ExportTableCursor cursor;
    ExportTableRecords rows;   // the block's row table
    ExportTableRecords nested; // the block's nested-row list
};

// Builds the nodes of the records that lie in from..to into `list`: from the nested-row list
// below a parent when the block has one, else from the row table. Raises 9 for an empty record,
// a cell whose range is inverted, a cell format the block lacks, or nesting beyond
// kMaxExportTableDepth.
void BuildTableTree(ExportTableState& state, const CFTextBlock& block, std::uint32_t from, std::uint32_t to,
                    std::vector<ExportTableNode*>& list, ExportTableNode* parent);
// The column edges, spans and the widths before and after each row.
void ComputeColumnGrid(ExportTableNode& node);
// The table borders and the cell margins that the cells share.
void GetCellSpacing(ExportTableNode& node);
// The largest row height of the formats of one row.
std::uint32_t MaxOverCells(const ExportTableNode& node, std::uint32_t rowIndex);
// A w:gridCol for each pair of neighbouring column edges.
void WriteGridColumns(CFXmlNode& tblGrid, const ExportTableNode& node);
// Drops every node and empties the cursor.
void ClearTableTree(ExportTableState& state);
