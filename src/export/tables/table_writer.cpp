// Tables: the tree of a block's row records, and the w:tbl, w:tr and w:tc elements that the text
// walk opens around the cells' paragraphs and closes where the cells end.
#include "export/tables/table_writer.h"

#include "export/cf_export.h"
#include "export/run_properties.h"
#include "export/xml_writing.h"
#include "frame/error.h"
#include "frame/integers.h"

#include <algorithm>
#include <numeric>

namespace {

// w:sz of a border is in eighths of a point, the host's widths in twips; a wider border is
// written this wide, the widest that the document's borders allow.
constexpr std::uint32_t kMaxBorderSize = 96;

constexpr ElementId kSideElements[kExportTableSideCount] = {ElementId::top,     ElementId::left,
                                                            ElementId::bottom,  ElementId::right,
                                                            ElementId::insideH, ElementId::insideV};
constexpr ElementId kMarginElements[kExportCellMarginCount] = {ElementId::top, ElementId::left,
                                                               ElementId::bottom, ElementId::right};

// Vertical alignment codes of a cell format that the document has a name for.
constexpr CellVerticalAlign kVertAligns[] = {CellVerticalAlign::top, CellVerticalAlign::center,
                                             CellVerticalAlign::bottom};

void SetNumber(CFXmlNode& node, AttributeId id, std::int64_t value)
{
    SetWInt(node, id, ClampToInt32(value));
}

// A width element: w:w in twips, then w:type "dxa".
void WriteDxa(CFXmlNode& parent, ElementId id, std::int64_t value)
{
    CFXmlNode& width = AddW(parent, id);
    SetNumber(width, AttributeId::w, value);
    SetW(width, AttributeId::type, NameOf(WidthType::dxa));
}

// A single black border of the width, or `whenZero` for none.
void WriteBorder(CFXmlNode& borders, ElementId side, std::uint32_t width, BorderStyle whenZero)
{
    CFXmlNode& border = AddW(borders, side);
    if (width == 0) {
        SetWVal(border, whenZero);
        return;
    }
    SetWVal(border, BorderStyle::single);
    SetWInt(border, AttributeId::sz, static_cast<std::int32_t>(std::min(width * 8 / 20, kMaxBorderSize)));
    SetWInt(border, AttributeId::space, 0);
    SetW(border, AttributeId::color, u"000000");
}

std::uint32_t CellBorder(const CellFormat& format, ExportTableSide side)
{
    switch (side) {
    case ExportTableSide::Top:
        return format.topBorder;
    case ExportTableSide::Left:
        return format.leftBorder;
    case ExportTableSide::Bottom:
        return format.bottomBorder;
    case ExportTableSide::Right:
        return format.rightBorder;
    default:
        return 0;
    }
}

// The margins of a cell as the document counts them: an inset and the border beside it.
void CellMarginsOf(const CellFormat& format, std::int32_t (&margins)[kExportCellMarginCount])
{
    margins[static_cast<int>(ExportCellMargin::Top)] = format.topInset;
    margins[static_cast<int>(ExportCellMargin::Left)] = format.leftInset + format.leftBorder;
    margins[static_cast<int>(ExportCellMargin::Bottom)] = format.bottomInset;
    margins[static_cast<int>(ExportCellMargin::Right)] = format.rightInset + format.rightBorder;
}

// ---- Record pools ----

// Checks the records of one list and orders them by start. A record without cells, or with a
// range that runs backwards, has no place in the text.
void PreparePool(ExportTableRecords& pool, const TableRowList& list)
{
    if (pool.ready)
        return;
    pool.entries.clear();
    pool.entries.reserve(list.Count());
    for (const auto entry : list) {
        if (entry.head.rows == 0 || entry.head.cells == 0)
            ThrowGeneralError();
        const std::span<const TableCellRecord> cells = RowCells(entry);
        for (const TableCellRecord& cell : cells)
            if (cell.start > cell.end)
                ThrowGeneralError();
        ExportTableRecords::Entry item{cells.front().start, cells.back().end, &entry.head, cells};
        if (item.start > item.end)
            ThrowGeneralError();
        pool.entries.push_back(item);
    }
    // The import writes records in the order of their starts; only a stream from elsewhere needs
    // the sort, which keeps records of equal start in their order.
    const auto byStart = [](const ExportTableRecords::Entry& a, const ExportTableRecords::Entry& b) {
        return a.start < b.start;
    };
    if (!std::is_sorted(pool.entries.begin(), pool.entries.end(), byStart))
        std::stable_sort(pool.entries.begin(), pool.entries.end(), byStart);
    pool.nextFree.resize(pool.entries.size() + 1);
    std::iota(pool.nextFree.begin(), pool.nextFree.end(), 0u);
    pool.ready = true;
}

// The first record at or after `index` that no node uses yet.
std::uint32_t NextFree(ExportTableRecords& pool, std::uint32_t index)
{
    std::uint32_t root = index;
    while (pool.nextFree[root] != root)
        root = pool.nextFree[root];
    while (pool.nextFree[index] != root) {
        const std::uint32_t next = pool.nextFree[index];
        pool.nextFree[index] = root;
        index = next;
    }
    return root;
}

ExportTableNode& MakeNode(ExportTableState& state, const CFTextBlock& block,
                          const ExportTableRecords::Entry& entry, ExportTableNode* parent)
{
    ExportTableNode& node = state.nodes.emplace_back();
    node.start = entry.start;
    node.end = entry.end;
    node.parent = parent;
    node.record = entry.record;
    node.depth = parent != nullptr ? parent->depth + 1 : 1;
    node.rowCount = entry.record->rows;
    node.cellsPerRow = entry.record->cells;
    node.cells.resize(entry.cells.size());

    const auto formats = block.CellFormats();
    for (std::uint32_t row = 0; row < node.rowCount; ++row) {
        // A cell of width 0 is made 1 twip wide, taken from the next cell wide enough to give it.
        bool shift = false;
        for (std::uint32_t column = 0; column < node.cellsPerRow; ++column) {
            const std::size_t at = std::size_t{row} * node.cellsPerRow + column;
            const TableCellRecord& record = entry.cells[at];
            ExportTableCell& cell = node.cells[at];
            cell.start = record.start;
            cell.end = record.end;
            cell.left = record.left;
            cell.width = record.width;
            const std::uint32_t format = record.cellFormatIndex;
            if (format == 0 || format > formats.size())
                ThrowGeneralError();
            cell.format = &formats[format - 1].format;
            if (shift) {
                ++cell.left;
                if (cell.width > 1) {
                    --cell.width;
                    shift = false;
                }
            }
            if (cell.width == 0) {
                cell.width = 1;
                shift = true;
            }
        }
    }
    return node;
}

} // namespace

// ---- The tree ----

ExportTableCell& ExportTableNode::Cell(std::uint32_t row, std::uint32_t column)
{
    if (row >= rowCount || column >= cellsPerRow)
        ThrowGeneralError();
    return cells[std::size_t{row} * cellsPerRow + column];
}

const ExportTableCell& ExportTableNode::Cell(std::uint32_t row, std::uint32_t column) const
{
    return const_cast<ExportTableNode*>(this)->Cell(row, column);
}

ExportTableCell* ExportTableNode::CurrentCell()
{
    return rowIndex < rowCount ? &Cell(rowIndex, cellIndex) : nullptr;
}

void BuildTableTree(ExportTableState& state, const CFTextBlock& block, std::uint32_t from, std::uint32_t to,
                    std::vector<ExportTableNode*>& list, ExportTableNode* parent)
{
    list.clear();
    const bool nested = parent != nullptr && !block.NestedRows().Empty();
    ExportTableRecords& pool = nested ? state.nested : state.rows;
    PreparePool(pool, nested ? block.NestedRows() : block.TableRows());
    const std::uint32_t depth = parent != nullptr ? parent->depth + 1 : 1;

    // The records that start in from..to, in order; a record already in the tree (this node's
    // own, its ancestors', or one that an overlapping sibling took) is not used again.
    const auto& entries = pool.entries;
    const auto startBefore = [](const ExportTableRecords::Entry& entry, std::uint32_t value) {
        return entry.start < value;
    };
    const auto startAfter = [](std::uint32_t value, const ExportTableRecords::Entry& entry) {
        return value < entry.start;
    };
    const auto first = static_cast<std::uint32_t>(
        std::lower_bound(entries.begin(), entries.end(), from, startBefore) - entries.begin());
    const auto last = static_cast<std::uint32_t>(
        std::upper_bound(entries.begin(), entries.end(), to, startAfter) - entries.begin());

    // The records come in order of start, so one lies inside a node already in the list exactly
    // when it ends no later than the furthest end of those nodes.
    std::int64_t furthestEnd = -1;
    for (std::uint32_t i = NextFree(pool, first); i < last; i = NextFree(pool, i + 1)) {
        const ExportTableRecords::Entry& entry = entries[i];
        if (entry.end > to || entry.end <= furthestEnd)
            continue;
        if (depth > kMaxExportTableDepth)
            ThrowGeneralError();
        pool.nextFree[i] = i + 1;
        ExportTableNode& node = MakeNode(state, block, entry, parent);
        for (ExportTableCell& cell : node.cells)
            BuildTableTree(state, block, cell.start, cell.end, cell.children, &node);
        ComputeColumnGrid(node);
        GetCellSpacing(node);
        furthestEnd = std::max<std::int64_t>(furthestEnd, entry.end);
        list.push_back(&node);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]->siblings = &list;
        list[i]->siblingIndex = i;
    }
}

void ComputeColumnGrid(ExportTableNode& node)
{
    std::vector<std::int64_t>& edges = node.boundaries;
    edges.clear();
    edges.reserve(std::size_t{node.rowCount} * (node.cellsPerRow + 1));
    for (std::uint32_t row = 0; row < node.rowCount; ++row) {
        edges.push_back(node.Cell(row, 0).left);
        for (std::uint32_t column = 0; column < node.cellsPerRow; ++column) {
            const ExportTableCell& cell = node.Cell(row, column);
            edges.push_back(cell.left + cell.width);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Rows that share all their edges need no spans.
    if (edges.size() == std::size_t{node.cellsPerRow} + 1)
        return;

    const auto indexOf = [&edges](std::int64_t edge) {
        return static_cast<std::int64_t>(std::lower_bound(edges.begin(), edges.end(), edge) - edges.begin());
    };
    const auto lastEdge = static_cast<std::int64_t>(edges.size()) - 1;
    for (std::uint32_t row = 0; row < node.rowCount; ++row) {
        ExportTableCell& first = node.Cell(row, 0);
        std::int64_t side = indexOf(first.left);
        first.gridBefore = side;
        first.widthBefore = first.left - edges.front();
        for (std::uint32_t column = 0; column < node.cellsPerRow; ++column) {
            ExportTableCell& cell = node.Cell(row, column);
            const std::int64_t right = indexOf(cell.left + cell.width);
            cell.gridSpan = right - side;
            side = right;
        }
        ExportTableCell& final = node.Cell(row, node.cellsPerRow - 1);
        final.gridAfter = lastEdge - side;
        final.widthAfter = edges.back() - (final.left + final.width);
    }
}

void GetCellSpacing(ExportTableNode& node)
{
    const CellFormat& first = *node.Cell(0, 0).format;
    const CellFormat& last = *node.Cell(node.rowCount - 1, node.cellsPerRow - 1).format;
    auto& borders = node.tableBorders;
    borders[static_cast<int>(ExportTableSide::Top)] = first.topBorder;
    borders[static_cast<int>(ExportTableSide::Left)] = first.leftBorder;
    borders[static_cast<int>(ExportTableSide::Bottom)] = last.bottomBorder;
    borders[static_cast<int>(ExportTableSide::Right)] = last.rightBorder;
    // Every row record is a table of its own, and readers join adjacent tables: the line between
    // rows is the first cell's bottom border even in a table of one row.
    borders[static_cast<int>(ExportTableSide::InsideH)] = first.bottomBorder;
    borders[static_cast<int>(ExportTableSide::InsideV)] =
        node.cellsPerRow >= 2 ? first.rightBorder.Get() : 0u;
    // The first cell often differs (the table's left edge), so the second one gives the margins.
    CellMarginsOf(*node.Cell(0, node.cellsPerRow >= 2 ? 1 : 0).format, node.cellMargins);
}

std::uint32_t MaxOverCells(const ExportTableNode& node, std::uint32_t rowIndex)
{
    std::uint32_t height = 0;
    for (std::uint32_t column = 0; column < node.cellsPerRow; ++column)
        height = std::max<std::uint32_t>(height, node.Cell(rowIndex, column).format->rowHeight);
    return height;
}

void WriteGridColumns(CFXmlNode& tblGrid, const ExportTableNode& node)
{
    for (std::size_t i = 1; i < node.boundaries.size(); ++i)
        SetNumber(AddW(tblGrid, ElementId::gridCol), AttributeId::w,
                  node.boundaries[i] - node.boundaries[i - 1]);
}

void ClearTableTree(ExportTableState& state)
{
    state.cursor = {};
    state.tree.clear();
    state.nodes.clear();
    state.rows.ready = false;
    state.nested.ready = false;
}

// ---- The walk's calls ----

void CFExport::BeginBlockTables()
{
    ClearTableTree(tables_);
    UpdateCellState();
    const CFTextBlock& block = walk_.blocks.Current();
    if (block.TableRows().Empty())
        return;
    BuildTableTree(tables_, block, 0, block.CharCount() + 1, tables_.tree, nullptr);
    if (!tables_.tree.empty())
        tables_.cursor.node = tables_.tree.front();
}

std::uint32_t CFExport::NextTableStart() const
{
    return tables_.cursor.node != nullptr ? tables_.cursor.node->start : kNoTextPosition;
}

void CFExport::WriteTable(CFXmlNode*& container, std::uint32_t position)
{
    // A nested table that begins with its cell opens with it, and so on inwards.
    for (;;) {
        ExportTableNode* node = tables_.cursor.node;
        if (node == nullptr)
            return;
        if (node->tableElement == nullptr && node->start == position)
            OpenTableElement(container, *node);
        ExportTableCell* cell = node->CurrentCell();
        if (cell == nullptr || cell->start != position || cell->element != nullptr)
            return;
        OpenTableCell(container, *node, *cell);
        if (cell->children.empty())
            return;
        tables_.cursor.node = cell->children.front();
        if (tables_.cursor.node->start != position)
            return;
    }
}

void CFExport::AdvanceTableCell(CFXmlNode*& container, std::uint32_t position)
{
    for (;;) {
        ExportTableNode* node = tables_.cursor.node;
        if (node == nullptr)
            return;
        // A table that has not begun yet may still begin here.
        if (node->tableElement == nullptr && position <= node->start)
            return;

        // A cell that was never opened (its text did not begin a paragraph) is passed by.
        if (ExportTableCell* cell = node->CurrentCell(); cell != nullptr && cell->end <= position) {
            if (cell->element != nullptr) {
                container = cell->element->Parent();
                cell->element = nullptr;
            }
            if (++node->cellIndex == node->cellsPerRow) {
                node->cellIndex = 0;
                if (node->rowElement != nullptr) {
                    container = node->rowElement->Parent();
                    node->rowElement = nullptr;
                }
                ++node->rowIndex;
            }
            UpdateCellState();
        }
        if (node->end > position)
            return;

        // The table ends: whatever of it is still open closes with it.
        const bool written = node->tableElement != nullptr;
        if (written)
            container = node->tableElement->Parent();
        node->rowElement = nullptr;
        if (node->siblingIndex + 1 < node->siblings->size()) {
            tables_.cursor.node = (*node->siblings)[node->siblingIndex + 1];
        } else {
            tables_.cursor.node = node->parent;
            // A cell ends with a paragraph, also when a table inside it ends it.
            ExportTableCell* outer = node->parent != nullptr ? node->parent->CurrentCell() : nullptr;
            if (written && outer != nullptr && outer->element != nullptr && outer->end == node->end)
                AddW(*outer->element, ElementId::p);
        }
        UpdateCellState();
    }
}

std::uint32_t CFExport::TableCellsQuietUntil() const
{
    ExportTableNode* node = tables_.cursor.node;
    if (node == nullptr)
        return kNoTextPosition;
    // Nothing happens before the current cell or the table ends, nor up to the start of a table
    // that has not begun.
    std::uint32_t until = node->end;
    if (const ExportTableCell* cell = node->CurrentCell(); cell != nullptr)
        until = std::min(until, cell->end);
    if (node->tableElement == nullptr && node->start != kNoTextPosition)
        until = std::max(until, node->start + 1);
    return until;
}

void CFExport::FreeTableTree()
{
    ClearTableTree(tables_);
}

// ---- Elements ----

void CFExport::OpenTableElement(CFXmlNode*& container, ExportTableNode& node)
{
    CFXmlNode& tbl = AddW(*container, ElementId::tbl);
    CFXmlNode& tblPr = AddW(tbl, ElementId::tblPr);

    CFXmlNode& tblW = AddW(tblPr, ElementId::tblW);
    SetWInt(tblW, AttributeId::w, 0);
    SetW(tblW, AttributeId::type, NameOf(WidthType::auto_));
    SetWVal(AddW(tblPr, ElementId::jc), Justification::left);

    // A top-level table stands where its first cell's text begins.
    std::int64_t indent = node.boundaries.front();
    if (node.parent == nullptr) {
        const ExportTableCell* cell = node.CurrentCell();
        const CellFormat& format = *(cell != nullptr ? cell : &node.Cell(0, 0))->format;
        indent += format.leftBorder + format.leftInset;
    }
    CFXmlNode& tblInd = AddW(tblPr, ElementId::tblInd);
    SetW(tblInd, AttributeId::type, NameOf(WidthType::dxa));
    SetNumber(tblInd, AttributeId::w, indent);

    CFXmlNode& tblBorders = AddW(tblPr, ElementId::tblBorders);
    for (int side = 0; side < kExportTableSideCount; ++side)
        WriteBorder(tblBorders, kSideElements[side], node.tableBorders[side], BorderStyle::none);
    SetW(AddW(tblPr, ElementId::tblLayout), AttributeId::type, NameOf(TableLayoutType::fixed));
    CFXmlNode& tblCellMar = AddW(tblPr, ElementId::tblCellMar);
    for (int side = 0; side < kExportCellMarginCount; ++side)
        WriteDxa(tblCellMar, kMarginElements[side], node.cellMargins[side]);

    WriteGridColumns(AddW(tbl, ElementId::tblGrid), node);
    node.tableElement = &tbl;
    container = &tbl;
}

void CFExport::OpenTableCell(CFXmlNode*& container, ExportTableNode& node, ExportTableCell& cell)
{
    if (node.tableElement == nullptr)
        OpenTableElement(container, node);
    const CellFormat& format = *cell.format;
    const std::uint32_t row = node.rowIndex;
    const std::uint32_t column = node.cellIndex;

    if (node.rowElement == nullptr) {
        CFXmlNode& tr = AddW(*node.tableElement, ElementId::tr);
        CFXmlNode& trPr = AddW(tr, ElementId::trPr);
        if (format.rowBreak == static_cast<std::uint8_t>(RowBreak::Forbidden))
            AddW(trPr, ElementId::cantSplit);
        const ExportTableCell& first = node.Cell(row, 0);
        if (first.gridBefore != 0) {
            SetNumber(AddW(trPr, ElementId::gridBefore), AttributeId::val, first.gridBefore);
            WriteDxa(trPr, ElementId::wBefore, first.widthBefore);
        }
        const ExportTableCell& final = node.Cell(row, node.cellsPerRow - 1);
        if (final.gridAfter != 0) {
            SetNumber(AddW(trPr, ElementId::gridAfter), AttributeId::val, final.gridAfter);
            WriteDxa(trPr, ElementId::wAfter, final.widthAfter);
        }
        // Exact heights come back as minimums: the host keeps one value for both.
        CFXmlNode& trHeight = AddW(trPr, ElementId::trHeight);
        SetNumber(trHeight, AttributeId::val, MaxOverCells(node, row));
        SetW(trHeight, AttributeId::hRule, NameOf(HeightRule::atLeast));
        node.rowElement = &tr;
    }

    CFXmlNode& tc = AddW(*node.rowElement, ElementId::tc);
    CFXmlNode& tcPr = AddW(tc, ElementId::tcPr);
    WriteDxa(tcPr, ElementId::tcW, cell.width);
    if (cell.gridSpan > 1)
        SetNumber(AddW(tcPr, ElementId::gridSpan), AttributeId::val, cell.gridSpan);

    // Only the sides that the table's borders do not already give.
    const auto& table = node.tableBorders;
    const auto tableSide = [&table](ExportTableSide side) { return table[static_cast<int>(side)]; };
    const std::uint32_t expected[4] = {
        tableSide(row == 0 ? ExportTableSide::Top : ExportTableSide::InsideH),
        tableSide(column == 0 ? ExportTableSide::Left : ExportTableSide::InsideV),
        tableSide(row + 1 == node.rowCount ? ExportTableSide::Bottom : ExportTableSide::InsideH),
        tableSide(column + 1 == node.cellsPerRow ? ExportTableSide::Right : ExportTableSide::InsideV),
    };
    // A reader that joins the tables of consecutive records draws insideH between their rows, so
    // a cell at the record's top or bottom edge also states a side that only insideH lacks.
    const std::uint32_t insideH = tableSide(ExportTableSide::InsideH);
    CFXmlNode* tcBorders = nullptr;
    for (int side = 0; side < 4; ++side) {
        const std::uint32_t width = CellBorder(format, static_cast<ExportTableSide>(side));
        const bool recordEdge =
            (static_cast<ExportTableSide>(side) == ExportTableSide::Top && row == 0) ||
            (static_cast<ExportTableSide>(side) == ExportTableSide::Bottom && row + 1 == node.rowCount);
        if (width == expected[side] && (!recordEdge || width == insideH))
            continue;
        if (tcBorders == nullptr)
            tcBorders = &AddW(tcPr, ElementId::tcBorders);
        WriteBorder(*tcBorders, kSideElements[side], width, BorderStyle::nil);
    }

    WriteShading(tcPr, format.backColor);

    std::int32_t margins[kExportCellMarginCount] = {};
    CellMarginsOf(format, margins);
    CFXmlNode* tcMar = nullptr;
    for (int side = 0; side < kExportCellMarginCount; ++side) {
        if (margins[side] == node.cellMargins[side])
            continue;
        if (tcMar == nullptr)
            tcMar = &AddW(tcPr, ElementId::tcMar);
        WriteDxa(*tcMar, kMarginElements[side], margins[side]);
    }

    if (format.vertAlign < std::size(kVertAligns))
        SetWVal(AddW(tcPr, ElementId::vAlign), kVertAligns[format.vertAlign]);

    cell.element = &tc;
    container = &tc;
    UpdateCellState();
}

void CFExport::UpdateCellState()
{
    // The innermost open cell: the current node's, else the cell that holds the current node.
    for (ExportTableNode* node = tables_.cursor.node; node != nullptr; node = node->parent) {
        const ExportTableCell* cell = node->CurrentCell();
        if (cell == nullptr || cell->element == nullptr)
            continue;
        const CellFormat& format = *cell->format;
        std::int32_t margins[kExportCellMarginCount] = {};
        CellMarginsOf(format, margins);
        SetFlag(ExportFlag::InTableCell, true);
        walk_.cellTextWidth = ClampToInt32(cell->width - margins[static_cast<int>(ExportCellMargin::Left)] -
                                           margins[static_cast<int>(ExportCellMargin::Right)]);
        return;
    }
    SetFlag(ExportFlag::InTableCell, false);
    walk_.cellTextWidth = 0;
}
