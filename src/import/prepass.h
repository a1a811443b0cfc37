// What the structure pre-pass counts in a story part, for the main pass over the same part: the
// shape of every table (rows, cells per row, the paragraph that ends each cell) and the story's
// last paragraph. Elements are identified by their number within the parse, which both passes
// count alike.
#pragma once

#include "import/package_state.h"
#include "import/parse_state.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Consecutive rows of a table with the same number of cells.
struct RowRun
{
    std::uint32_t firstRow = 0; // 1-based
    std::uint32_t lastRow = 0;
    std::uint32_t cellCount = 0;
};

// One w:tbl of the part, in document order.
struct TablePrescanRecord
{
    std::uint32_t key = 0;       // element number of the w:tbl
    std::uint32_t parentKey = 0; // element number of the enclosing w:tbl, 0 at top level
    std::uint32_t rowCount = 0;
    std::uint32_t cellsInRow = 0; // cells of the row being counted
    std::vector<RowRun> rowRuns;
    std::vector<std::uint32_t> cellEnds; // the paragraph counter at the end of each cell
};

struct PrescanState
{
    std::vector<TablePrescanRecord> tables;
    // The tables open at the current point, innermost last (indexes into `tables`); the current
    // record is the innermost one.
    std::vector<std::size_t> openTables;
    // The context handler of each open structured document tag or custom XML element, whose
    // content stands for the element itself.
    std::vector<ElementHandler> containerContexts;
    // Element number of the story's last w:p, taken when the story root ends.
    std::uint32_t lastParagraph = 0;
    // The pool numbers of the header and footer parts that this part's relationships name, made
    // once for each relationship however many sections refer to it.
    using ReferencedParts = std::unordered_map<const RelationshipEntry*, std::uint32_t>;
    ReferencedParts referencedParts;

    TablePrescanRecord* Current() { return openTables.empty() ? nullptr : &tables[openTables.back()]; }
    std::uint32_t Depth() const { return static_cast<std::uint32_t>(openTables.size()); }
    void Clear()
    {
        tables.clear();
        openTables.clear();
        containerContexts.clear();
        lastParagraph = 0;
        // Clearing a hashed map zeroes all its buckets, which stay as many as it ever held: the
        // main part's thousands of sections would make every later header, footer and text box
        // pay for them. A new map gives the buckets back.
        ReferencedParts().swap(referencedParts);
    }
};
