// Grid columns become cell edges in twips, rows are placed by their alignment, nested tables are
// fitted into their cells, and vertically merged regions are rebuilt as single host rows.
#include "frame/error.h"
#include "frame/integers.h"
#include "import/cf_import.h"
#include "import/tables/table_model.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

using namespace table_flag;

namespace {

// Left edge and width of every cell of a row from the grid's right edges.
void PlaceRow(TableRow& row, const std::vector<GridColumn>& grid)
{
    for (TableCell& cell : row.cells) {
        const auto first = static_cast<std::size_t>(std::max(cell.left, 0));
        const auto endColumn = static_cast<std::size_t>(std::max(cell.width, 0));
        const std::int32_t left = first == 0 || first > grid.size() ? 0 : grid[first - 1].right;
        const std::int32_t right =
            endColumn == 0 || endColumn > grid.size() ? left : grid[endColumn - 1].right;
        cell.left = ClampToInt32(std::int64_t{left} + row.indent);
        cell.width = ClampToInt32(std::int64_t{right} - left);
    }
}

void MoveRow(TableRow& row, std::int64_t by)
{
    row.indent = ClampToInt32(row.indent + by);
    for (TableCell& cell : row.cells)
        cell.left = ClampToInt32(cell.left + by);
}

std::int64_t RowWidth(const TableRow& row)
{
    return row.cells.empty() ? 0 : std::int64_t{row.cells.back().left} + row.cells.back().width - row.indent;
}

} // namespace

void CFTable::LayoutGrid(std::uint32_t depth)
{
    if (depth > 2 * kMaxTableDepth)
        ThrowFilterError(FilterResult::General);
    std::int64_t running = 0;
    for (GridColumn& column : grid) {
        running += column.width;
        column.right = ClampToInt32(running);
    }
    if (parent == nullptr) {
        std::int32_t smallest = 0;
        for (TableRow& row : rows) {
            PlaceRow(row, grid);
            if (row.alignment != kAlignLeft) {
                const std::int64_t width = RowWidth(row);
                std::int64_t target = 0;
                if (width <= textWidth) {
                    if (row.alignment == kAlignCenter)
                        target = (textWidth - width) / 2;
                    else if (row.alignment == kAlignRight)
                        target = textWidth - width;
                }
                MoveRow(row, target - row.indent);
            }
            smallest = std::min(smallest, row.indent);
        }
        if (smallest < 0)
            for (TableRow& row : rows)
                for (TableCell& cell : row.cells)
                    cell.left = ClampToInt32(std::int64_t{cell.left} - smallest);
    }
    for (auto& table : nested)
        table->FitInto(depth + 1);
}

void CFTable::FitInto(std::uint32_t depth)
{
    // The room inside the cell that holds this table.
    std::int64_t available = 0;
    if (parent != nullptr && parentRow < parent->rows.size() &&
        parentCell < parent->rows[parentRow].cells.size()) {
        const TableCell& holder = parent->rows[parentRow].cells[parentCell];
        const CellFormat& f = list->Format(holder.format);
        available = std::int64_t{holder.width} - f.leftBorder - f.rightBorder - f.leftInset - f.rightInset;
    }
    std::int64_t running = 0;
    for (GridColumn& column : grid) {
        running += column.width;
        column.right = ClampToInt32(running);
    }
    std::int64_t maxExtent = 0;
    std::int64_t maxIndent = 0;
    for (const TableRow& row : rows) {
        if (row.cells.empty())
            continue;
        const std::size_t endColumn = static_cast<std::size_t>(std::max(row.cells.back().width, 0));
        const std::int64_t right = endColumn == 0 || endColumn > grid.size() ? 0 : grid[endColumn - 1].right;
        const std::int64_t indent = row.alignment == kAlignLeft && row.indent > 0 ? row.indent : 0;
        if (indent + right > available) {
            maxExtent = std::max(maxExtent, indent + right);
            maxIndent = std::max(maxIndent, indent);
        }
    }
    bool scaled = false;
    if (maxExtent != 0) {
        const std::int64_t target = available - maxIndent;
        if (target > 1) {
            running = 0;
            for (GridColumn& column : grid) {
                column.width = ClampToInt32(std::int64_t{column.width} * target / maxExtent);
                running += column.width;
                column.right = ClampToInt32(running);
            }
            scaled = true;
        }
    }
    for (TableRow& row : rows) {
        PlaceRow(row, grid);
        if (scaled)
            for (TableCell& cell : row.cells) {
                const CellFormat& f = list->Format(cell.format);
                if (cell.width < f.leftBorder + f.rightBorder + f.leftInset + f.rightInset) {
                    CellFormat g = f;
                    g.leftInset = 0;
                    g.rightInset = 0;
                    if (cell.width < f.leftBorder + f.rightBorder) {
                        g.leftBorder = 0;
                        g.rightBorder = 0;
                    }
                    cell.format = list->AddCellFormat(g);
                }
            }
        if (row.cells.empty())
            continue;
        std::int64_t width = RowWidth(row);
        if (width > available) {
            for (TableCell& cell : row.cells) {
                CellFormat g = list->Format(cell.format);
                if (g.leftInset != 0 || g.rightInset != 0) {
                    g.leftInset = 0;
                    g.rightInset = 0;
                    cell.format = list->AddCellFormat(g);
                }
            }
            std::int64_t excess = width - available;
            while (excess > 0) {
                const std::int64_t share = excess / static_cast<std::int64_t>(row.cells.size()) + 1;
                std::int64_t taken = 0;
                for (TableCell& cell : row.cells) {
                    const CellFormat& f = list->Format(cell.format);
                    const std::int64_t take = std::min(share, excess - taken);
                    if (take > 0 && cell.width - (f.leftBorder + f.rightBorder) > share) {
                        cell.width = ClampToInt32(cell.width - take);
                        taken += take;
                    }
                }
                if (taken == 0) {
                    TableCell& only = row.cells.front();
                    if (row.cells.size() == 1 && only.width > excess) {
                        only.width = ClampToInt32(only.width - excess);
                        CellFormat g = list->Format(only.format);
                        if (g.leftBorder != 0 || g.rightBorder != 0) {
                            g.leftBorder = 0;
                            g.rightBorder = 0;
                            only.format = list->AddCellFormat(g);
                        }
                        break;
                    }
                    // No room is left: each cell keeps only its borders (and at least one twip, so
                    // that its edges stay apart), and the row stands out of its cell rather than the
                    // document being refused.
                    for (TableCell& cell : row.cells) {
                        const CellFormat& f = list->Format(cell.format);
                        const std::int64_t least =
                            std::max<std::int64_t>(std::int64_t{f.leftBorder} + f.rightBorder, 1);
                        cell.width = ClampToInt32(std::min<std::int64_t>(cell.width, least));
                    }
                    break;
                }
                excess -= taken;
            }
            std::int32_t left = 0;
            for (TableCell& cell : row.cells) {
                cell.left = left;
                left = ClampToInt32(std::int64_t{left} + cell.width);
            }
            row.indent = 0;
            continue;
        }
        std::int64_t target = row.indent;
        if (row.alignment == kAlignCenter)
            target = (available - width) / 2;
        else if (row.alignment == kAlignRight || row.indent + width > available)
            target = available - width;
        MoveRow(row, target - row.indent);
    }
    for (auto& table : nested)
        table->FitInto(depth + 1);
}

// ---- Vertical merges ----
//
// A run of rows whose cells continue a merge above them becomes one host row. The region is cut
// into column strips at the cell edges that all of its rows share; a strip whose first row holds
// a merge start and whose later rows hold only its continuations becomes one cell, every other
// strip becomes a cell holding a table of its own with one row per row of the region. The text
// is then reordered so that each strip's text is contiguous.
//
// Tables are handled level by level, so that all deletions and all moves of one nesting level go
// to the story at once, whatever the number of tables.

namespace {

constexpr std::int32_t kSnapDistance = 6;

bool HasFlag(const TableRow& row, std::uint32_t bit)
{
    return std::any_of(row.cells.begin(), row.cells.end(),
                       [bit](const TableCell& c) { return (c.flags & bit) != 0; });
}

void ClearMergeFlags(TableRow& row)
{
    row.flags &= ~(kVMergeStart | kVMergeContinue);
    for (TableCell& cell : row.cells)
        cell.flags &= ~(kVMergeStart | kVMergeContinue);
}

// The cell edges of a row, left to right; false when its cells do not follow each other
// without gap or overlap.
bool RowEdges(const TableRow& row, std::vector<std::int32_t>& edges)
{
    edges.clear();
    if (row.cells.empty())
        return false;
    edges.push_back(row.cells.front().left);
    for (const TableCell& cell : row.cells) {
        const std::int64_t right = std::int64_t{cell.left} + cell.width;
        if (cell.left != edges.back() || right <= cell.left)
            return false;
        edges.push_back(static_cast<std::int32_t>(right));
    }
    return true;
}

struct MergeGroup
{
    CFTable* table = nullptr;
    std::size_t first = 0; // rows [first, end) of the table
    std::size_t end = 0;
    std::vector<std::int32_t> edges; // strip boundaries, one more than strips
    std::vector<std::uint8_t> merged;
    std::size_t pieces = 0; // the cells whose text the rebuild moves: see RebuildTable
};

// Matches a later row of a group against its strips. Edges of the row that lie within reach of a
// strip edge are moved onto it; strip edges that the row lacks are dropped, which joins the
// strips beside them; a row narrower than the strips is padded at either end, and one wider
// widens them. The row is taken only when at least two strips remain and one of them stays
// merged, and only then are the strips and the row changed.
bool MatchRow(TableRow& row, MergeGroup& group)
{
    std::vector<std::int32_t> rowEdges;
    if (!RowEdges(row, rowEdges))
        return false;
    std::vector<std::int32_t> edges = group.edges;
    std::vector<std::int32_t> snapped = rowEdges;
    std::size_t j = 0;
    for (std::int32_t& x : snapped) {
        while (j + 1 < edges.size() && edges[j + 1] <= x)
            ++j;
        std::int32_t best = edges[j];
        if (j + 1 < edges.size() &&
            std::llabs(std::int64_t{edges[j + 1]} - x) < std::llabs(std::int64_t{x} - best))
            best = edges[j + 1];
        if (std::llabs(std::int64_t{best} - x) < kSnapDistance)
            x = best;
    }
    for (std::size_t i = 1; i < snapped.size(); ++i)
        if (snapped[i] <= snapped[i - 1])
            return false;
    // A row wider than the strips widens the outer ones, which the narrower rows then fill only in
    // part. A merged first strip keeps its left edge, where its merge start cell stands.
    if (snapped.front() < edges.front()) {
        if (group.merged.front() != 0)
            return false;
        edges.front() = snapped.front();
    }
    edges.back() = std::max(edges.back(), snapped.back());

    std::vector<std::int32_t> kept;
    std::vector<std::uint8_t> keptMerged;
    std::size_t i = 0; // into snapped
    std::size_t previous = 0;
    bool anyMerged = false;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        while (i < snapped.size() && snapped[i] < edges[e])
            ++i;
        const bool shared = i < snapped.size() && snapped[i] == edges[e];
        if (e != 0 && e + 1 != edges.size() && !shared)
            continue;
        if (e != 0) {
            // The new strip runs from edge `previous` to edge `e`: it stays merged when it is one
            // old merged strip and the row has one continuation cell exactly across it.
            bool stays = e == previous + 1 && group.merged[previous] != 0 && shared && i > 0 &&
                         snapped[i - 1] == edges[previous];
            if (stays)
                stays = (row.cells[i - 1].flags & kVMergeContinue) != 0;
            keptMerged.push_back(stays ? 1 : 0);
            anyMerged = anyMerged || stays;
        }
        kept.push_back(edges[e]);
        previous = e;
    }
    // A region that would shrink to a single strip is no longer cut into strips: the group ends
    // before this row, as it does when no strip would stay merged.
    if (!anyMerged || kept.size() < 3)
        return false;
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        row.cells[c].left = snapped[c];
        row.cells[c].width = snapped[c + 1] - snapped[c];
    }
    group.edges = std::move(kept);
    group.merged = std::move(keptMerged);
    return true;
}

// The index of the strip that holds a left edge.
std::size_t StripOf(const std::vector<std::int32_t>& edges, std::int32_t left, std::size_t from)
{
    while (from + 2 < edges.size() && edges[from + 1] <= left)
        ++from;
    return from;
}

// Finds the groups of one table and the text of the continuation cells that go.
void PlanMergeGroups(CFTable& table, std::vector<MergeGroup>& groups, std::vector<StoryRange>& deletions)
{
    auto& rows = table.rows;
    bool afterGroup = false;
    for (std::size_t r = 0; r < rows.size();) {
        TableRow& head = rows[r];
        MergeGroup group;
        group.table = &table;
        group.first = r;
        group.end = r + 1;
        const bool begins = HasFlag(head, kVMergeStart) || (afterGroup && HasFlag(head, kVMergeContinue));
        if (begins && RowEdges(head, group.edges)) {
            bool anyMerged = false;
            for (const TableCell& cell : head.cells) {
                group.merged.push_back((cell.flags & kVMergeStart) != 0 ? 1 : 0);
                anyMerged = anyMerged || (cell.flags & kVMergeStart) != 0;
            }
            while (anyMerged && group.end < rows.size() && HasFlag(rows[group.end], kVMergeContinue) &&
                   MatchRow(rows[group.end], group))
                ++group.end;
        }
        if (group.end - group.first < 2) {
            ClearMergeFlags(head);
            afterGroup = false;
            ++r;
            continue;
        }
        // A merged strip keeps the text of its first cell and loses that of the others; every
        // cell of the other strips keeps its own.
        for (const std::uint8_t merged : group.merged)
            group.pieces += merged;
        for (std::size_t g = group.first; g < group.end; ++g) {
            std::size_t s = 0;
            for (const TableCell& cell : rows[g].cells) {
                s = StripOf(group.edges, cell.left, s);
                if (group.merged[s] == 0)
                    ++group.pieces;
                else if (g != group.first && cell.end >= cell.start && cell.start != 0)
                    deletions.push_back({cell.start, cell.end});
            }
        }
        r = group.end;
        afterGroup = true;
        groups.push_back(std::move(group));
    }
}

// A cell whose text moves, where it ends up, and the nested tables that move with it. There is
// one for nearly every cell of a merged region, so it is kept small.
struct PieceRef
{
    StoryRange range;
    CFTable* table = nullptr;
    std::uint32_t row = 0;
    std::uint32_t cell = 0;
    std::uint32_t nestedBegin = 0; // into LevelRebuild::movedNested
    std::uint32_t nestedEnd = 0;
};

// Rows, cells and tables number fewer than the story's positions, which are 32-bit.
std::uint32_t Index32(std::size_t index)
{
    return static_cast<std::uint32_t>(index);
}

struct StripRef
{
    CFTable* table = nullptr; // the table whose new row holds the strip cell
    std::size_t row = 0;
    std::size_t cell = 0;
    CFTable* strip = nullptr;
    std::size_t firstPiece = 0;
    std::size_t lastPiece = 0;
};

struct LevelRebuild
{
    std::vector<PieceRef> pieces;
    std::vector<StripRef> strips;
    std::vector<CFTable*> movedNested;
    std::vector<CFTable*> touched;
};

// Builds the new rows of one table from its groups (after the deletion); the pieces of text
// are noted for the reorder that follows.
void RebuildTable(CFTable& table, std::span<MergeGroup> groups, LevelRebuild& level)
{
    CFTableList& list = *table.list;
    std::stable_sort(table.nested.begin(), table.nested.end(),
                     [](const auto& a, const auto& b) { return a->start < b->start; });
    std::vector<TableRow> out;
    std::size_t joined = 0;
    for (const MergeGroup& group : groups)
        joined += group.end - group.first - 1;
    out.reserve(table.rows.size() - joined);
    std::vector<std::unique_ptr<CFTable>> strips;
    std::size_t r = 0;
    // Per cell of the group, row by row: its strip, and the run of nested tables inside it.
    std::vector<std::size_t> cellStrip;
    std::vector<std::pair<std::size_t, std::size_t>> cellNested;
    std::vector<std::size_t> rowOffset;
    std::vector<std::size_t> rowCursor;
    for (MergeGroup& group : groups) {
        for (; r < group.first; ++r) {
            ClearMergeFlags(table.rows[r]);
            out.push_back(std::move(table.rows[r]));
        }
        const std::size_t stripCount = group.edges.size() - 1;
        cellStrip.clear();
        cellNested.clear();
        rowOffset.clear();
        const std::uint32_t groupStart = table.rows[group.first].cells.front().start;
        std::size_t k = static_cast<std::size_t>(
            std::lower_bound(table.nested.begin(), table.nested.end(), groupStart,
                             // Tables taken by the strips of earlier groups stand before.
                             [](const auto& t, std::uint32_t v) { return !t || t->start < v; }) -
            table.nested.begin());
        for (std::size_t g = group.first; g < group.end; ++g) {
            rowOffset.push_back(cellStrip.size());
            std::size_t s = 0;
            for (const TableCell& cell : table.rows[g].cells) {
                s = StripOf(group.edges, cell.left, s);
                cellStrip.push_back(s);
                const bool gone = g > group.first && group.merged[s] != 0;
                if (gone || (cell.flags & kNested) == 0) {
                    cellNested.emplace_back(0, 0);
                    continue;
                }
                while (k < table.nested.size() && table.nested[k]->start < cell.start)
                    ++k;
                const std::size_t begin = k;
                while (k < table.nested.size() && table.nested[k]->start <= cell.end)
                    ++k;
                cellNested.emplace_back(begin, k);
            }
        }
        const auto cellIndex = [&](std::size_t g, std::size_t c) { return rowOffset[g - group.first] + c; };
        // The strips of a row's cells grow from left to right, and the strips are visited in
        // order: each row keeps its place, so that every cell is looked at once.
        rowCursor.assign(group.end - group.first, 0);
        const auto firstOfStrip = [&](std::size_t g, std::size_t s) {
            std::size_t& c = rowCursor[g - group.first];
            const std::size_t count = table.rows[g].cells.size();
            while (c < count && cellStrip[cellIndex(g, c)] < s)
                ++c;
            return c;
        };

        TableRow& head = table.rows[group.first];
        TableRow row;
        row.cells.reserve(stripCount);
        row.flags = (head.flags & kFirstRow) | (table.rows[group.end - 1].flags & kLastRow);
        row.alignment = head.alignment;
        row.indent = head.indent;
        row.bandRow = head.bandRow;
        row.lastOfBand = table.rows[group.end - 1].lastOfBand;
        const std::size_t newRow = out.size();
        std::size_t headCell = 0;
        for (std::size_t s = 0; s < stripCount; ++s) {
            const std::uint32_t place = (s == 0 ? kFirstCell : 0) | (s + 1 == stripCount ? kLastCell : 0);
            const std::int32_t left = group.edges[s];
            const std::int32_t width = group.edges[s + 1] - left;
            while (headCell < head.cells.size() && cellStrip[cellIndex(group.first, headCell)] < s)
                ++headCell;
            if (group.merged[s] != 0) {
                if (headCell >= head.cells.size() || head.cells[headCell].left != left)
                    ThrowFilterError(FilterResult::General);
                TableCell cell = head.cells[headCell];
                cell.flags = (cell.flags & ~(kMergeBits | kNested | kFirstCell | kLastCell)) | place;
                cell.left = left;
                cell.width = width;
                // The merged cell ends where its last continuation ended.
                const TableRow& last = table.rows[group.end - 1];
                const std::size_t c = firstOfStrip(group.end - 1, s);
                if (c < last.cells.size() && cellStrip[cellIndex(group.end - 1, c)] == s &&
                    last.cells[c].format != cell.format) {
                    CellFormat f = list.Format(cell.format);
                    f.bottomBorder = list.Format(last.cells[c].format).bottomBorder;
                    cell.format = list.AddCellFormat(f);
                }
                const auto nested = cellNested[cellIndex(group.first, headCell)];
                PieceRef piece{{cell.start, cell.end},
                               &table,
                               Index32(newRow),
                               Index32(row.cells.size()),
                               Index32(level.movedNested.size()),
                               0};
                for (std::size_t n = nested.first; n < nested.second; ++n)
                    level.movedNested.push_back(table.nested[n].get());
                piece.nestedEnd = Index32(level.movedNested.size());
                level.pieces.push_back(piece);
                row.cells.push_back(cell);
                continue;
            }
            auto strip =
                std::make_unique<CFTable>(*table.owner, list, &table, static_cast<std::uint32_t>(newRow),
                                          static_cast<std::uint32_t>(s), TableOrigin::Strip);
            strip->flags = kStrip;
            StripRef ref{&table, newRow, row.cells.size(), strip.get(), level.pieces.size(), 0};
            strip->rows.reserve(group.end - group.first);
            for (std::size_t g = group.first; g < group.end; ++g) {
                TableRow& source = table.rows[g];
                TableRow& stripRow = strip->rows.emplace_back();
                stripRow.flags = (g == group.first ? kFirstRow : 0) | (g + 1 == group.end ? kLastRow : 0);
                stripRow.alignment = source.alignment;
                const std::size_t from = firstOfStrip(g, s);
                std::size_t to = from;
                while (to < source.cells.size() && cellStrip[cellIndex(g, to)] == s)
                    ++to;
                stripRow.cells.reserve(to - from);
                for (std::size_t c = from; c < to; ++c) {
                    TableCell cell = source.cells[c];
                    cell.flags &= ~(kVMergeStart | kVMergeContinue | kFirstCell | kLastCell);
                    if (stripRow.cells.empty())
                        cell.flags |= kFirstCell;
                    cell.left -= left;
                    const auto nested = cellNested[cellIndex(g, c)];
                    PieceRef piece{{cell.start, cell.end},
                                   strip.get(),
                                   Index32(strip->rows.size() - 1),
                                   Index32(stripRow.cells.size()),
                                   Index32(level.movedNested.size()),
                                   0};
                    for (std::size_t n = nested.first; n < nested.second; ++n) {
                        CFTable* moved = table.nested[n].get();
                        moved->parent = strip.get();
                        level.movedNested.push_back(moved);
                        strip->nested.push_back(std::move(table.nested[n]));
                        stripRow.flags |= kNested;
                        strip->flags |= kNested;
                    }
                    piece.nestedEnd = Index32(level.movedNested.size());
                    level.pieces.push_back(piece);
                    stripRow.cells.push_back(cell);
                }
                if (!stripRow.cells.empty())
                    stripRow.cells.back().flags |= kLastCell;
            }
            ref.lastPiece = level.pieces.size() - 1;
            level.strips.push_back(ref);
            TableCell holder;
            holder.flags = place | kNested;
            holder.left = left;
            holder.width = width;
            holder.format = 1;
            row.flags |= kNested;
            row.cells.push_back(holder);
            strips.push_back(std::move(strip));
        }
        out.push_back(std::move(row));
        // The region's rows are read no more: their cells go now, not with the whole table.
        for (std::size_t g = group.first; g < group.end; ++g)
            table.rows[g].cells = std::vector<TableCell>();
        r = group.end;
    }
    for (; r < table.rows.size(); ++r) {
        ClearMergeFlags(table.rows[r]);
        out.push_back(std::move(table.rows[r]));
    }
    table.rows = std::move(out);
    std::erase_if(table.nested, [](const auto& t) { return t == nullptr; });
    for (auto& strip : strips)
        table.nested.push_back(std::move(strip));
    level.touched.push_back(&table);
}

TableCell& CellAt(CFTable& table, std::size_t row, std::size_t cell)
{
    return table.rows.at(row).cells.at(cell);
}

} // namespace

void CFTable::ResolveVerticalMerges(std::uint32_t depth)
{
    CFStory& story = owner->Story();
    std::vector<CFTable*> level{this};
    for (std::uint32_t d = depth; !level.empty(); ++d) {
        if (d > 2 * kMaxTableDepth)
            ThrowFilterError(FilterResult::General);
        std::vector<MergeGroup> groups;
        std::vector<StoryRange> deletions;
        for (CFTable* table : level)
            if ((table->flags & (kVMergeStart | kVMergeContinue)) != 0)
                PlanMergeGroups(*table, groups, deletions);
        if (!deletions.empty())
            DeleteTableText(story, *list, *this, deletions);

        LevelRebuild rebuild;
        std::size_t pieces = 0;
        for (const MergeGroup& group : groups)
            pieces += group.pieces;
        rebuild.pieces.reserve(pieces);
        for (std::size_t g = 0; g < groups.size();) {
            std::size_t e = g + 1;
            while (e < groups.size() && groups[e].table == groups[g].table)
                ++e;
            RebuildTable(*groups[g].table, std::span<MergeGroup>(groups).subspan(g, e - g), rebuild);
            g = e;
        }
        if (!rebuild.pieces.empty()) {
            std::vector<StoryRange> order;
            order.reserve(rebuild.pieces.size());
            for (const PieceRef& piece : rebuild.pieces)
                order.push_back(piece.range);
            const std::vector<std::uint32_t> dest = story.ReorderRanges(order);
            for (std::size_t i = 0; i < rebuild.pieces.size(); ++i) {
                const PieceRef& piece = rebuild.pieces[i];
                const std::int64_t delta = std::int64_t{dest[i]} - piece.range.first;
                TableCell& cell = CellAt(*piece.table, piece.row, piece.cell);
                cell.start = dest[i];
                cell.end = static_cast<std::uint32_t>(piece.range.last + delta);
                if (delta != 0)
                    for (std::size_t n = piece.nestedBegin; n < piece.nestedEnd; ++n)
                        rebuild.movedNested[n]->Shift(delta);
            }
            for (const StripRef& ref : rebuild.strips) {
                const std::uint32_t first =
                    CellAt(*rebuild.pieces[ref.firstPiece].table, rebuild.pieces[ref.firstPiece].row,
                           rebuild.pieces[ref.firstPiece].cell)
                        .start;
                const std::uint32_t last =
                    CellAt(*rebuild.pieces[ref.lastPiece].table, rebuild.pieces[ref.lastPiece].row,
                           rebuild.pieces[ref.lastPiece].cell)
                        .end;
                TableCell& holder = CellAt(*ref.table, ref.row, ref.cell);
                holder.start = first;
                holder.end = last;
                ref.strip->start = first;
                ref.strip->end = last;
                ref.strip->ReassignNestedTables();
            }
        }
        for (CFTable* table : rebuild.touched)
            table->ReassignNestedTables();

        std::vector<CFTable*> next;
        for (CFTable* table : level) {
            table->flags &= ~(kVMergeStart | kVMergeContinue);
            for (auto& child : table->nested)
                next.push_back(child.get());
        }
        level = std::move(next);
    }
}
