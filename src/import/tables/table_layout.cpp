// Grid columns become cell edges in twips, rows are placed by their alignment, nested tables are
// fitted into their cells, and vertically merged regions are rebuilt as single host rows.
#include "frame/error.h"
#include "import/cf_import.h"
#include "import/tables/table_model.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

using namespace table_flag;

namespace {

std::int32_t Clamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Left edge and width of every cell of a row from the grid's right edges.
void PlaceRow(TableRow& row, const std::vector<GridColumn>& grid)
{
    for (TableCell& cell : row.cells) {
        const auto first = static_cast<std::size_t>(std::max(cell.left, 0));
        const auto endColumn = static_cast<std::size_t>(std::max(cell.width, 0));
        const std::int32_t left = first == 0 || first > grid.size() ? 0 : grid[first - 1].right;
        const std::int32_t right =
            endColumn == 0 || endColumn > grid.size() ? left : grid[endColumn - 1].right;
        cell.left = Clamp32(std::int64_t{left} + row.indent);
        cell.width = Clamp32(std::int64_t{right} - left);
    }
}

void MoveRow(TableRow& row, std::int64_t by)
{
    row.indent = Clamp32(row.indent + by);
    for (TableCell& cell : row.cells)
        cell.left = Clamp32(cell.left + by);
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
        column.right = Clamp32(running);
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
                    cell.left = Clamp32(std::int64_t{cell.left} - smallest);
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
        column.right = Clamp32(running);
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
                column.width = Clamp32(std::int64_t{column.width} * target / maxExtent);
                running += column.width;
                column.right = Clamp32(running);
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
                        cell.width = Clamp32(cell.width - take);
                        taken += take;
                    }
                }
                if (taken == 0) {
                    TableCell& only = row.cells.front();
                    if (row.cells.size() == 1 && only.width > excess) {
                        only.width = Clamp32(only.width - excess);
                        CellFormat g = list->Format(only.format);
                        if (g.leftBorder != 0 || g.rightBorder != 0) {
                            g.leftBorder = 0;
                            g.rightBorder = 0;
                            only.format = list->AddCellFormat(g);
                        }
                        break;
                    }
                    ThrowFilterError(FilterResult::General);
                }
                excess -= taken;
            }
            std::int32_t left = 0;
            for (TableCell& cell : row.cells) {
                cell.left = left;
                left = Clamp32(std::int64_t{left} + cell.width);
            }
            row.indent = 0;
            continue;
        }
        std::int64_t target = row.indent;
        if (row.alignment == kAlignCenter)
            target = (available - width) / 2;
        else if (row.alignment == kAlignRight)
            target = available - width;
        else if (row.indent + width > available)
            target = available - width;
        MoveRow(row, target - row.indent);
    }
    for (auto& table : nested)
        table->FitInto(depth + 1);
}

// ---- Vertical merges ----

void CFTable::ResolveVerticalMerges(std::uint32_t depth)
{
    if (depth > 2 * kMaxTableDepth)
        ThrowFilterError(FilterResult::General);
    if ((flags & (kVMergeStart | kVMergeContinue)) != 0)
        RebuildMergedRows();
    // Tables nested in cells have merges of their own.
    for (auto& table : nested)
        table->ResolveVerticalMerges(depth + 1);
}

namespace {

// Sums of lengths over cells in their original order, with removal.
class LengthTree
{
public:
    explicit LengthTree(std::size_t n) : tree_(n + 1, 0) {}
    void Add(std::size_t i, std::int64_t v)
    {
        for (++i; i < tree_.size(); i += i & (~i + 1))
            tree_[i] += v;
    }
    std::int64_t Before(std::size_t i) const
    {
        std::int64_t s = 0;
        for (; i > 0; i -= i & (~i + 1))
            s += tree_[i];
        return s;
    }

private:
    std::vector<std::int64_t> tree_;
};

constexpr std::int32_t kSnapDistance = 6;

} // namespace

void CFTable::RebuildMergedRows()
{
    CFTable* root = this;
    while (root->parent != nullptr)
        root = root->parent;
    CFStory& story = owner->Story();
    std::vector<TableRow> out;
    out.reserve(rows.size());
    std::vector<std::unique_ptr<CFTable>> kept;
    bool changed = false;

    // Find every merge group first, so that the text of all continuation cells goes in a single
    // deletion: each deletion walks the whole story and the whole table model.
    struct Group
    {
        std::size_t first, end;
        std::vector<bool> merged;
        bool merge;
    };
    std::vector<Group> groups;
    std::vector<StoryRange> deletions;
    for (std::size_t r = 0; r < rows.size();) {
        const auto hasAny = [](const TableRow& row, std::uint32_t bit) {
            return std::any_of(row.cells.begin(), row.cells.end(),
                               [bit](const TableCell& c) { return (c.flags & bit) != 0; });
        };
        std::size_t groupEnd = r + 1;
        if (hasAny(rows[r], kVMergeStart) && !rows[r].cells.empty()) {
            while (groupEnd < rows.size() && hasAny(rows[groupEnd], kVMergeContinue) &&
                   rows[groupEnd].cells.size() == rows[r].cells.size())
                ++groupEnd;
        }
        // Rows of the group must share the first row's cell edges, within a few twips.
        bool aligned = groupEnd - r > 1;
        for (std::size_t g = r + 1; aligned && g < groupEnd; ++g)
            for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
                const TableCell& a = rows[r].cells[c];
                const TableCell& b = rows[g].cells[c];
                if (std::abs(a.left - b.left) >= kSnapDistance ||
                    std::abs((a.left + a.width) - (b.left + b.width)) >= kSnapDistance)
                    aligned = false;
            }
        std::vector<bool> merged(rows[r].cells.size(), aligned);
        bool anyMerged = false;
        for (std::size_t c = 0; aligned && c < merged.size(); ++c) {
            merged[c] = (rows[r].cells[c].flags & kVMergeStart) != 0;
            for (std::size_t g = r + 1; merged[c] && g < groupEnd; ++g)
                merged[c] = (rows[g].cells[c].flags & kVMergeContinue) != 0;
            anyMerged = anyMerged || merged[c];
        }
        const bool merge = aligned && anyMerged;
        // The text of continuation cells of merged strips goes, with what is nested in them.
        for (std::size_t g = r + 1; merge && g < groupEnd; ++g)
            for (std::size_t c = 0; c < merged.size(); ++c)
                if (merged[c]) {
                    const TableCell& cell = rows[g].cells[c];
                    deletions.push_back({cell.start, cell.end});
                }
        groups.push_back({r, groupEnd, std::move(merged), merge});
        r = groupEnd;
    }
    if (!deletions.empty())
        DeleteTableText(story, *list, *root, deletions);

    for (Group& group : groups) {
        const std::size_t r = group.first;
        const std::size_t groupEnd = group.end;
        const std::vector<bool>& merged = group.merged;
        if (!group.merge) {
            for (std::size_t g = r; g < groupEnd; ++g) {
                for (TableCell& cell : rows[g].cells)
                    cell.flags &= ~(kVMergeStart | kVMergeContinue);
                out.push_back(std::move(rows[g]));
            }
            continue;
        }
        changed = true;
        const std::size_t cellCount = rows[r].cells.size();
        // Bottom borders come from the last continuation cell.
        for (std::size_t c = 0; c < cellCount; ++c)
            if (merged[c]) {
                TableCell& head = rows[r].cells[c];
                const TableCell& tail = rows[groupEnd - 1].cells[c];
                if (tail.format != head.format) {
                    CellFormat f = list->Format(head.format);
                    f.bottomBorder = list->Format(tail.format).bottomBorder;
                    head.format = list->AddCellFormat(f);
                }
            }

        // Strip order: each strip's cells row by row; positions now follow the deletion.
        struct Piece
        {
            std::size_t row, cell;
        };
        std::vector<Piece> original;
        for (std::size_t g = r; g < groupEnd; ++g)
            for (std::size_t c = 0; c < cellCount; ++c)
                if (!(merged[c] && g > r))
                    original.push_back({g, c});
        std::vector<std::size_t> order;
        order.reserve(original.size());
        std::vector<std::size_t> indexOf((groupEnd - r) * cellCount, 0);
        for (std::size_t i = 0; i < original.size(); ++i)
            indexOf[(original[i].row - r) * cellCount + original[i].cell] = i;
        for (std::size_t c = 0; c < cellCount; ++c)
            for (std::size_t g = r; g < groupEnd; ++g)
                if (!(merged[c] && g > r))
                    order.push_back(indexOf[(g - r) * cellCount + c]);
        LengthTree lengths(original.size());
        for (std::size_t i = 0; i < original.size(); ++i) {
            const TableCell& cell = rows[original[i].row].cells[original[i].cell];
            lengths.Add(i, std::int64_t{cell.end} - cell.start + 1);
        }
        const std::uint32_t groupStart = rows[r].cells.front().start;
        std::int64_t running = groupStart;
        // Nested tables by the cell that holds them.
        const auto nestedOf = [this](std::size_t row, std::size_t cell) {
            std::vector<std::size_t> found;
            for (std::size_t k = 0; k < nested.size(); ++k)
                if (nested[k] && nested[k]->parentRow == row && nested[k]->parentCell == cell)
                    found.push_back(k);
            return found;
        };
        std::vector<std::vector<std::size_t>> nestedIn(original.size());
        for (std::size_t i = 0; i < original.size(); ++i)
            if ((rows[original[i].row].cells[original[i].cell].flags & kNested) != 0)
                nestedIn[i] = nestedOf(original[i].row, original[i].cell);
        for (std::size_t i : order) {
            TableCell& cell = rows[original[i].row].cells[original[i].cell];
            const std::int64_t length = std::int64_t{cell.end} - cell.start + 1;
            const std::int64_t now = running + lengths.Before(i);
            if (now != running)
                story.MoveRange(static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now + length - 1),
                                static_cast<std::uint32_t>(running));
            const std::int64_t delta = running - cell.start;
            for (std::size_t k : nestedIn[i])
                nested[k]->Shift(delta);
            cell.start = static_cast<std::uint32_t>(running);
            cell.end = static_cast<std::uint32_t>(running + length - 1);
            lengths.Add(i, -length);
            running += length;
        }

        TableRow merged_row;
        merged_row.flags = (rows[r].flags & kFirstRow) | (rows[groupEnd - 1].flags & kLastRow);
        merged_row.alignment = rows[r].alignment;
        merged_row.indent = rows[r].indent;
        for (std::size_t c = 0; c < cellCount; ++c) {
            const TableCell& head = rows[r].cells[c];
            if (merged[c]) {
                TableCell cell = head;
                cell.flags &= ~(kVMergeStart | kVMergeContinue | kNested);
                merged_row.cells.push_back(cell);
                continue;
            }
            auto strip = std::make_unique<CFTable>(
                *owner, *list, this, static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(c));
            strip->flags = kStrip;
            TableCell holder;
            holder.flags = head.flags & (kFirstCell | kLastCell);
            holder.left = head.left;
            holder.width = head.width;
            holder.format = 1;
            holder.start = UINT32_MAX;
            for (std::size_t g = r; g < groupEnd; ++g) {
                TableCell cell = rows[g].cells[c];
                cell.flags &= ~(kVMergeStart | kVMergeContinue);
                cell.flags |= kFirstCell | kLastCell;
                cell.left -= head.left;
                TableRow& stripRow = strip->rows.emplace_back();
                stripRow.flags = (g == r ? kFirstRow : 0) | (g + 1 == groupEnd ? kLastRow : 0);
                if ((cell.flags & kNested) != 0) {
                    for (std::size_t k : nestedOf(g, c)) {
                        nested[k]->parent = strip.get();
                        nested[k]->parentRow = static_cast<std::uint32_t>(strip->rows.size() - 1);
                        nested[k]->parentCell = 0;
                        strip->nested.push_back(std::move(nested[k]));
                    }
                    stripRow.flags |= kNested;
                    strip->flags |= kNested;
                }
                holder.start = std::min(holder.start, cell.start);
                holder.end = std::max(holder.end, cell.end);
                stripRow.cells.push_back(cell);
            }
            strip->ReassignNestedTables();
            strip->start = holder.start;
            strip->end = holder.end;
            holder.flags |= kNested;
            merged_row.flags |= kNested;
            merged_row.cells.push_back(holder);
            kept.push_back(std::move(strip));
        }
        out.push_back(std::move(merged_row));
    }
    if (!changed) {
        rows = std::move(out);
        flags &= ~(kVMergeStart | kVMergeContinue);
        return;
    }
    rows = std::move(out);
    for (auto& table : nested)
        if (table)
            kept.push_back(std::move(table));
    nested = std::move(kept);
    flags &= ~(kVMergeStart | kVMergeContinue);
    flags |= nested.empty() ? 0 : kNested;
    ReassignNestedTables();
}
