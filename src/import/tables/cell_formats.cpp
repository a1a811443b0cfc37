// Closing a row (cell formats and grid columns), joining horizontally merged cells, and writing
// a finished table into the story's rows, cells and cell formats.
#include "frame/error.h"
#include "import/cf_import.h"
#include "import/tables/table_model.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

using namespace table_flag;

namespace {

// The group decides which side of a condition's border set falls on a cell's side. A corner lends
// its outer sides all round, a column its outer left and right, a row edge its outer top and
// bottom; bands depend on where the cell lies in the band.
enum class ConditionGroup
{
    Corner,
    Column,  // first and last column
    RowEdge, // first and last row
    HBand,
    VBand,
};

// index picks the border set in CellProps::conditionBorders, and bit is the same condition in
// CellProps::borderMask. The two number the conditions differently, so each entry has to name
// both.
struct BorderCondition
{
    int index;
    std::uint32_t bit;
    ConditionGroup group;
};

// In the order in which the conditions are applied.
constexpr BorderCondition kBorderConditions[] = {
    {1, table_condition::kBand1Vert, ConditionGroup::VBand},
    {3, table_condition::kBand2Vert, ConditionGroup::VBand},
    {0, table_condition::kBand1Horz, ConditionGroup::HBand},
    {2, table_condition::kBand2Horz, ConditionGroup::HBand},
    {4, table_condition::kFirstColumn, ConditionGroup::Column},
    {6, table_condition::kLastColumn, ConditionGroup::Column},
    {5, table_condition::kFirstRow, ConditionGroup::RowEdge},
    {7, table_condition::kLastRow, ConditionGroup::RowEdge},
    {9, table_condition::kNwCell, ConditionGroup::Corner},
    {8, table_condition::kNeCell, ConditionGroup::Corner},
    {11, table_condition::kSwCell, ConditionGroup::Corner},
    {10, table_condition::kSeCell, ConditionGroup::Corner},
};

// A border that is given replaces what earlier formats set, whatever its width; one that is not
// given leaves them as they are.
bool Given(const Border& border)
{
    return border.style != keyword::kBorderNotGiven;
}

// Which side of a condition's border set counts for one side of a cell; kNone for none.
constexpr int kNone = -1;
constexpr int S(BorderSide side)
{
    return static_cast<int>(side);
}

// The first four members tell of the cell's place in the row and table, the others of its place in
// its column band and row band. With bands of two columns, the second cell of a band is
// lastOfColBand but not firstOfColBand.
struct CellPlace
{
    bool firstCell, lastCell, firstRow, lastRow;
    bool firstOfColBand, lastOfColBand, firstOfRowBand, lastOfRowBand;
};

// Maps a side of the cell to a side of the condition's own border set, insideH being that set's
// inner horizontal border. kNone makes the caller keep the border it has so far. The order of the
// tests matters, as several of them can hold for one cell.
int ConditionSide(BorderSide side, ConditionGroup group, const CellPlace& at, const Border& insideH)
{
    switch (side) {
    case BorderSide::Left:
        // Tested before the groups, so at the row's start a vertical band gives its left side too.
        if (at.firstCell)
            return S(BorderSide::Left);
        if (group == ConditionGroup::Corner || group == ConditionGroup::Column)
            return S(BorderSide::Left);
        if (group == ConditionGroup::VBand)
            return at.firstOfColBand ? S(BorderSide::Left) : kNone;
        return S(BorderSide::InsideV);
    case BorderSide::Right:
        // Here the band is tested before the row's end: a last cell that does not complete its
        // column band takes no right side from it.
        if (group == ConditionGroup::VBand)
            return at.lastOfColBand ? S(BorderSide::Right) : kNone;
        if (at.lastCell || group == ConditionGroup::Corner || group == ConditionGroup::Column)
            return S(BorderSide::Right);
        return S(BorderSide::InsideV);
    case BorderSide::Top:
        if (at.firstRow || group == ConditionGroup::Corner || group == ConditionGroup::RowEdge)
            return S(BorderSide::Top);
        if (group == ConditionGroup::HBand)
            return at.firstOfRowBand ? S(BorderSide::Top) : S(BorderSide::InsideH);
        // A vertical band's nil inner border is passed over; it would otherwise count as given and
        // wipe out the border found before it.
        if (group == ConditionGroup::VBand)
            return insideH.style == keyword::kBorderNil ? kNone : S(BorderSide::InsideH);
        return S(BorderSide::InsideH);
    case BorderSide::Bottom:
        // The band comes before the last row here: in a last row that does not complete its band,
        // the band lends its inner horizontal border, not its bottom one.
        if (group == ConditionGroup::HBand)
            return at.lastOfRowBand ? S(BorderSide::Bottom) : S(BorderSide::InsideH);
        if (at.lastRow || group == ConditionGroup::Corner || group == ConditionGroup::RowEdge)
            return S(BorderSide::Bottom);
        if (group == ConditionGroup::VBand)
            return insideH.style == keyword::kBorderNil ? kNone : S(BorderSide::InsideH);
        return S(BorderSide::InsideH);
    default:
        return kNone;
    }
}

// Finds the width in twips of one side, cut to 16 bits. The cell's own border wins outright;
// otherwise the whole-table set gives a start value, which the conditions in borderMask then
// replace in the order of kBorderConditions.
std::uint16_t BorderOf(const CellProps& props, BorderSide side, const CellPlace& at)
{
    if (Given(props.borders[side]))
        return static_cast<std::uint16_t>(
            std::min<std::uint32_t>(BorderWidthTwips(props.borders[side]), 0xFFFF));
    const BorderSet& table = props.conditionBorders[kWholeTableCondition];
    bool edge = false;
    switch (side) {
    case BorderSide::Left:
        edge = at.firstCell;
        break;
    case BorderSide::Right:
        edge = at.lastCell;
        break;
    case BorderSide::Top:
        edge = at.firstRow;
        break;
    default:
        edge = at.lastRow;
        break;
    }
    const bool vertical = side == BorderSide::Left || side == BorderSide::Right;
    // Inside the table the whole-table set lends its inner borders: the left side of a middle cell
    // starts from InsideV, that of a first cell from Left.
    Border result = table[edge ? side : (vertical ? BorderSide::InsideV : BorderSide::InsideH)];
    for (const BorderCondition& condition : kBorderConditions) {
        if ((props.borderMask & condition.bit) == 0)
            continue;
        const BorderSet& set = props.conditionBorders[static_cast<std::size_t>(condition.index)];
        const int from = ConditionSide(side, condition.group, at, set[BorderSide::InsideH]);
        // The last given border wins, so a corner overrides a first row, which overrides a band.
        // No widths are compared.
        if (from != kNone && Given(set.sides[from]))
            result = set.sides[from];
    }
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(BorderWidthTwips(result), 0xFFFF));
}

// The border takes its share of the margin: a margin of 108 with a border of 15 leaves 93, and a
// margin of 10 with the same border leaves 0, never a negative inset.
std::int16_t Inset(std::int32_t margin, std::int32_t border)
{
    if (margin == kMarginNotGiven)
        return 0;
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(margin - border, 0, INT16_MAX));
}

// The top and bottom insets are the margins themselves, negative ones included.
std::int16_t EdgeInset(std::int32_t margin)
{
    if (margin == kMarginNotGiven)
        return 0;
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(margin, INT16_MIN, INT16_MAX));
}

// The second operand is 64 bits wide so that callers can pass a difference of widths without
// cutting it first; the sum is held at the ends of the 32-bit range.
std::int32_t SaturatedAdd(std::int32_t a, std::int64_t b)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// value * numerator / denominator, rounded half away from zero; the denominator is positive and at
// least the numerator, so the result fits the value's range.
std::int64_t ScaleRounded(std::int64_t value, std::int64_t numerator, std::int64_t denominator)
{
    const std::int64_t product = value * numerator;
    const std::int64_t half = denominator / 2;
    // Division truncates towards zero, so a negative product is rounded by its magnitude: -5 * 1 /
    // 2 gives -((5 + 1) / 2) = -3, as 5 gives 3.
    return product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
}

// The lowest set bit of i: 12 (binary 1100) gives 4, and 0 gives 0. In GridWidthIndex it is the
// number of columns that node i sums up.
std::size_t LowBit(std::size_t i)
{
    return i & (~i + 1);
}

// Gives a column whose working width changed its entry in the index; entries made before are
// passed over from now on, and dropped when they come to outnumber the columns.
void IndexColumn(GridWidthIndex& index, std::vector<GridColumn>& grid, std::size_t column)
{
    std::vector<GridWidthIndex::Entry>& heap = index.heap;
    GridColumn& changed = grid[column];
    // Entries already in the heap keep the old stamp, which is how AddGridWidth knows them as
    // outdated. The column's new width must be stored before this call, since it is read from the
    // grid below.
    ++changed.stamp;
    // The rebuild leaves one current entry for each column, the changed one included, hence the
    // return. Its cost is spread over the at least 3 * columns + 64 pushes that must come before
    // the next one at the same grid size.
    if (heap.size() >= 4 * grid.size() + 64) {
        heap.clear();
        for (std::size_t c = 0; c < grid.size(); ++c)
            heap.push_back(
                {std::llabs(std::int64_t{grid[c].width}), static_cast<std::uint32_t>(c), grid[c].stamp});
        std::make_heap(heap.begin(), heap.end());
        return;
    }
    heap.push_back(
        {std::llabs(std::int64_t{changed.width}), static_cast<std::uint32_t>(column), changed.stamp});
    std::push_heap(heap.begin(), heap.end());
}

// Positions other than center and bottom fall back to the top.
CellVertAlign HostVertAlign(std::uint32_t vertAlign)
{
    switch (static_cast<CellVertPosition>(vertAlign)) {
    case CellVertPosition::Center:
        return CellVertAlign::Center;
    case CellVertPosition::Bottom:
        return CellVertAlign::Bottom;
    default:
        return CellVertAlign::Top;
    }
}

} // namespace

void GridWidthIndex::Append(std::int32_t width)
{
    // The new node covers the LowBit(i) columns that end with it.
    const std::size_t i = sums.size();
    // Needs sums to hold its element 0 already, as nodes are numbered from 1. Node 4 covers
    // columns 1 to 4, so it becomes the new width plus SumBefore(3) less SumBefore(0); node 5
    // holds the new width alone.
    sums.push_back(width + SumBefore(i - 1) - SumBefore(i - LowBit(i)));
}

// Columns count from 0 and nodes from 1. In a grid of 8 columns, a change to column 2 goes to
// nodes 3, 4 and 8, the ones whose ranges contain it, so the cost grows with the logarithm of the
// grid's size.
void GridWidthIndex::Add(std::size_t column, std::int64_t delta)
{
    for (std::size_t i = column + 1; i < sums.size(); i += LowBit(i))
        sums[i] += delta;
}

// Sums the columns 0 to end - 1; an end past the grid means all of them. For end = 6 it adds node
// 6 (the fifth and sixth columns) and node 4 (the first four).
std::int64_t GridWidthIndex::SumBefore(std::size_t end) const
{
    std::int64_t total = 0;
    for (std::size_t i = std::min(end, sums.size() - 1); i > 0; i -= LowBit(i))
        total += sums[i];
    return total;
}

// Books a change of the grid's total and, when the total exceeds a positive table width, shrinks
// the columns to fit. The caller changes the columns first, for the scaling works on the widths in
// the grid; a delta of 0 merely enforces the limit.
void CFTable::AddGridWidth(std::int32_t delta)
{
    gridWidth += delta;
    const std::int64_t tableWidth = Reading().tableProps.widthTwips;
    if (tableWidth <= 0 || gridWidth <= tableWidth || grid.empty())
        return;
    // Every column is scaled by tableWidth / gridWidth, rounded. That leaves a width w as it is
    // exactly when |w| * (gridWidth - tableWidth) <= gridWidth / 2, so only the wider columns are
    // visited; the sum of all is kept as they change.
    const std::int64_t unchanged = gridWidth / 2 / (gridWidth - tableWidth);
    GridWidthIndex& gridIndex = Reading().gridIndex;
    std::vector<GridWidthIndex::Entry>& heap = gridIndex.heap;
    std::vector<std::uint32_t>& moved = gridIndex.moved;
    moved.clear();
    while (!heap.empty() && heap.front().magnitude > unchanged) {
        std::pop_heap(heap.begin(), heap.end());
        const GridWidthIndex::Entry entry = heap.back();
        heap.pop_back();
        GridColumn& column = grid[entry.column];
        // The column has changed since this entry was made; its current width has an entry of its
        // own.
        if (entry.stamp != column.stamp)
            continue;
        const auto scaled = static_cast<std::int32_t>(ScaleRounded(column.width, tableWidth, gridWidth));
        gridIndex.sum += std::int64_t{scaled} - column.width;
        gridIndex.Add(entry.column, std::int64_t{scaled} - column.width);
        column.width = scaled;
        // Put back into the heap after the loop: a scaled column is often still wider than the
        // limit and would be taken out and scaled again.
        moved.push_back(entry.column);
    }
    for (const std::uint32_t column : moved)
        IndexColumn(gridIndex, grid, column);
    // The last column absorbs what rounding leaves over. Three columns of 100 in a table of 200
    // become 67 each, 201 in all, so the last one ends at 66.
    SetColumnWidth(grid.size() - 1, SaturatedAdd(grid.back().width, tableWidth - gridIndex.sum));
    gridWidth = tableWidth;
}

// Enters the column in the grid, the running sum, the prefix sums and the heap, which must stay in
// step. gridWidth is left to the caller.
void CFTable::AppendGridColumn(std::int32_t width)
{
    grid.push_back({width, width, 0});
    GridWidthIndex& gridIndex = Reading().gridIndex;
    gridIndex.sum += width;
    gridIndex.Append(width);
    IndexColumn(gridIndex, grid, grid.size() - 1);
}

// The sums take the difference from the old width, so they are updated before it is overwritten,
// and the heap entry is made after. gridWidth does not change here; callers that widen a column
// follow with AddGridWidth.
void CFTable::SetColumnWidth(std::size_t column, std::int32_t width)
{
    GridColumn& entry = grid[column];
    GridWidthIndex& gridIndex = Reading().gridIndex;
    gridIndex.sum += std::int64_t{width} - entry.width;
    gridIndex.Add(column, std::int64_t{width} - entry.width);
    entry.width = width;
    IndexColumn(gridIndex, grid, column);
}

// Works on the last row, pairing its cells by position with the properties gathered in
// cellPropsList. It settles the row's indent, gives each paired cell a format and a range of grid
// columns, and adds or widens columns as the cells need.
void CFTable::FinishCells()
{
    if (rows.empty())
        return;
    TableRow& row = rows.back();
    const std::int32_t reference =
        Reading().tableProps.widthTwips != 0 ? Reading().tableProps.widthTwips : textWidth;
    row.alignment = RowAlignment();
    // Only a left-aligned row stands at its w:tblInd; the layout places the others.
    row.indent = row.alignment == kAlignLeft ? Reading().rowProps.indent : 0;
    // A negative firstCellMargin stands for one not yet taken. Nested tables are left out, here
    // and in the shift below.
    if (parent == nullptr && (row.flags & kFirstRow) != 0 && Reading().tableProps.firstCellMargin < 0 &&
        !row.cells.empty() && !Reading().cellPropsList.empty()) {
        // The text of the first cell, not its border, lines up with the text outside the table;
        // the margin is that of the first row's first cell, whatever the later rows hold.
        const CellProps& first = Reading().cellPropsList.front();
        std::int32_t margin = first.margins[0] == kMarginNotGiven ? 0 : first.margins[0];
        // The left side of a row's first cell depends on nothing else of its place.
        const CellPlace at{true, row.cells.size() == 1, true, (row.flags & kLastRow) != 0, true, false, true,
                           false};
        const std::int32_t half = BorderOf(first, BorderSide::Left, at) / 2;
        // With this compatibility setting the text starts no nearer than half the border's width:
        // a margin of 10 under a border of 30 becomes 15.
        if (margin < half && owner->HasCompat(CompatBit::CellMarginsInBorders))
            margin = half;
        Reading().tableProps.firstCellMargin = margin;
        Reading().savedTableProps.firstCellMargin = margin;
    }
    // The row moves left by the margin so that its text, not its edge, stands at the indent: an
    // indent of 0 with a margin of 108 gives -108.
    if (parent == nullptr && row.alignment == kAlignLeft && Reading().tableProps.firstCellMargin > 0)
        row.indent = SaturatedAdd(row.indent, -std::int64_t{Reading().tableProps.firstCellMargin});

    std::uint32_t gridBefore = Reading().rowProps.gridBefore;
    if (grid.size() < gridBefore) {
        // Columns skipped that the grid does not have: the row starts at the first column, and its
        // cells keep their own spans, so that it is no wider than the table.
        gridBefore = 0;
    } else if (gridBefore > 0) {
        // A width before the row widens the columns that it skips.
        const std::int32_t before = WidthToTwips(Reading().rowProps.widthBefore, textWidth);
        const std::int64_t sum = Reading().gridIndex.SumBefore(gridBefore);
        // If the skipped columns measure 300 together and the width before the row is 500, the
        // last skipped column gains 200. A smaller width never narrows them.
        if (before != 0 && before > sum) {
            SetColumnWidth(gridBefore - 1, SaturatedAdd(grid[gridBefore - 1].width, before - sum));
            AddGridWidth(static_cast<std::int32_t>(std::min<std::int64_t>(before - sum, INT32_MAX)));
        }
    }

    const bool firstRow = (row.flags & kFirstRow) != 0;
    const bool lastRow = (row.flags & kLastRow) != 0;
    std::uint32_t column = gridBefore;
    const std::size_t count = std::min(row.cells.size(), Reading().cellPropsList.size());
    for (std::size_t i = 0; i < count; ++i) {
        TableCell& cell = row.cells[i];
        const CellProps& props = Reading().cellPropsList[i];
        // Even past the column limit a cell keeps one column, so the span is at least 1 and the
        // clamp's bounds stay in order.
        const std::uint32_t room = kMaxGridColumns > column ? kMaxGridColumns - column : 1;
        cell.gridSpan = std::clamp<std::uint32_t>(props.gridSpan, 1, std::max<std::uint32_t>(room, 1));
        cell.preferredWidth = props.width;
        // A row's first cell has nothing to its left to continue, nor has a cell of the first row
        // anything above it. Both flags go before the row gathers its cells' flags, which the
        // table gathers in turn.
        if (i == 0)
            cell.flags &= ~kHMergeContinue;
        if (firstRow)
            cell.flags &= ~kVMergeContinue;
        row.flags |= cell.flags;

        const CellPlace at{(cell.flags & kFirstCell) != 0 || i == 0,
                           (cell.flags & kLastCell) != 0 || i + 1 == row.cells.size(),
                           firstRow,
                           lastRow,
                           props.bandPosition <= 1,
                           props.bandPosition == Reading().rowProps.colBandSize,
                           row.bandRow <= 1,
                           row.lastOfBand};
        CellFormat format{};
        format.leftBorder = BorderOf(props, BorderSide::Left, at);
        format.rightBorder = BorderOf(props, BorderSide::Right, at);
        // Inside a vertical merge no line is drawn between the cells: a continuing cell has no top
        // border, and the cell that starts the merge has no bottom one.
        format.topBorder = (cell.flags & kVMergeContinue) != 0 ? 0 : BorderOf(props, BorderSide::Top, at);
        format.bottomBorder = (cell.flags & kVMergeStart) != 0 ? 0 : BorderOf(props, BorderSide::Bottom, at);
        const Margins& margins = props.margins;
        const auto margin = [&](MarginSide side) {
            const std::int32_t own = margins[static_cast<std::size_t>(side)];
            // A margin the cell does not give comes from the row; if that is not given either, the
            // inset becomes 0.
            return own != kMarginNotGiven ? own
                                          : Reading().rowProps.cellMargins[static_cast<std::size_t>(side)];
        };
        // The side insets need the border widths set above, since the border is taken out of the
        // margin; top and bottom insets do not subtract it.
        format.leftInset = Inset(margin(MarginSide::Left), format.leftBorder);
        format.topInset = EdgeInset(margin(MarginSide::Top));
        format.rightInset = Inset(margin(MarginSide::Right), format.rightBorder);
        format.bottomInset = EdgeInset(margin(MarginSide::Bottom));
        format.backColor = props.shading.pattern == keyword::kShadingNotGiven
                               ? kNoBackColor
                               : ShadingColor(props.shading, kNoBackColor, owner->WindowTextColor());
        format.vertAlign = static_cast<std::uint8_t>(HostVertAlign(props.vertAlign));
        format.rowBreak = static_cast<std::uint8_t>(Reading().rowProps.cantSplit != 0 ? RowBreak::Forbidden
                                                                                      : RowBreak::Allowed);
        // The sign of the height is dropped. Taking the absolute value in 64 bits keeps the lowest
        // 32-bit value from overflowing.
        format.rowHeight =
            static_cast<std::uint16_t>(std::min<std::int64_t>(std::llabs(Reading().rowProps.height), 0xFFFF));
        cell.format = list->AddCellFormat(format);

        const std::uint32_t endColumn = column + cell.gridSpan;
        const std::int32_t preferred = WidthToTwips(props.width, reference);
        if (grid.size() < endColumn) {
            const bool atEnd = column == grid.size();
            const auto missing = static_cast<std::int32_t>(endColumn - grid.size());
            // A cell that begins at the grid's end shares its preferred width among the new
            // columns: 1000 over 3 gives 333 each. If it begins on existing columns, or has no
            // preferred width, each new column gets 283 twips.
            const std::int32_t each = preferred != 0 && atEnd ? preferred / missing : 283;
            while (grid.size() < endColumn) {
                AppendGridColumn(each);
                gridWidth += each;
            }
        }
        const GridWidthIndex& gridIndex = Reading().gridIndex;
        // Measured after the missing columns are added, so a remainder of the division counts as
        // well: 3 columns of 333 cover 999, and the last one then grows by 1.
        const std::int64_t covered = gridIndex.SumBefore(endColumn) - gridIndex.SumBefore(column);
        if (preferred > covered) {
            const auto grow =
                static_cast<std::int32_t>(std::min<std::int64_t>(preferred - covered, INT32_MAX));
            SetColumnWidth(endColumn - 1, SaturatedAdd(grid[endColumn - 1].width, grow));
            AddGridWidth(grow);
        } else {
            // The columns added above raised gridWidth directly, without the check against the
            // table's width; this call makes it.
            AddGridWidth(0);
        }
        // left and width hold grid columns, not twips: the first column and the one after the
        // last. A cell at column 2 with a span of 3 gets 2 and 5.
        cell.left = static_cast<std::int32_t>(column);
        cell.width = static_cast<std::int32_t>(endColumn);
        column = endColumn;
    }
    // A table without a width takes that of its grid so far; while this value stands, AddGridWidth
    // shrinks the grid back to it.
    if (Reading().tableProps.widthTwips == 0)
        Reading().tableProps.widthTwips =
            static_cast<std::int32_t>(std::min<std::int64_t>(gridWidth, INT32_MAX));
    Reading().cellPropsList.clear();
    flags |= row.flags;
}

// Folds each run of continuing cells into the cell that starts it, and reports the text range of
// the absorbed cells in deletions instead of removing it here. It relies on the column ranges and
// formats set by FinishCells.
void CFTable::MergeHorizontal(TableRow& row, std::vector<StoryRange>& deletions)
{
    std::vector<TableCell> kept;
    kept.reserve(row.cells.size());
    bool removed = false;
    for (std::size_t i = 0; i < row.cells.size();) {
        TableCell cell = row.cells[i++];
        if ((cell.flags & kHMergeStart) != 0) {
            std::uint32_t lastEnd = 0;
            // A cell flagged both as continuing and as starting a merge ends the run and opens its
            // own.
            while (i < row.cells.size() && (row.cells[i].flags & kHMergeContinue) != 0 &&
                   (row.cells[i].flags & kHMergeStart) == 0) {
                const TableCell& next = row.cells[i++];
                cell.gridSpan += next.gridSpan;
                // As width is the end column, the last absorbed cell's value is the merged cell's;
                // adding the two would be wrong.
                cell.width = next.width;
                if (next.format != cell.format) {
                    // Works on a copy, as other cells may share the format. The merged cell keeps
                    // its own left side, insets and color, and takes the right border of the cell
                    // where it now ends.
                    CellFormat format = list->Format(cell.format);
                    format.rightBorder = list->Format(next.format).rightBorder;
                    cell.format = list->AddCellFormat(format);
                }
                cell.flags |= next.flags & kLastCell;
                lastEnd = next.end;
                removed = true;
            }
            // The text of the absorbed cells goes with them.
            if (lastEnd != 0 && cell.end != 0 && lastEnd > cell.end)
                deletions.push_back({cell.end + 1, lastEnd});
        }
        kept.push_back(cell);
    }
    if (removed)
        row.cells = std::move(kept);
}

// Writes each row's cells followed by the tables nested in that row. formatMap is shared by the
// whole recursion and is indexed by format number, so it needs formats.size() + 1 elements; 0
// marks a format not yet added to the story.
void CFTable::Emit(CFStory& story, std::vector<CellFormat>& formats, std::vector<std::uint32_t>& formatMap,
                   std::uint32_t depth)
{
    if (depth > 2 * kMaxTableDepth)
        ThrowFilterError(FilterResult::General);
    // Kept from row to row, so tables already passed are not searched again; this relies on nested
    // being ordered by start.
    std::size_t next = 0;
    for (TableRow& row : rows) {
        if (row.cells.empty())
            continue;
        StoryRowEntry entry;
        entry.rows = 1;
        entry.cellCount = static_cast<std::uint32_t>(row.cells.size());
        const std::uint32_t rowIndex = story.AddRow(entry);
        // Row numbers count from 1; for 0 the row is left out together with its cells and nested
        // tables.
        if (rowIndex == 0)
            continue;
        for (TableCell& cell : row.cells) {
            if (cell.format == 0 || cell.format > formats.size())
                ThrowFilterError(FilterResult::General);
            std::uint32_t& mapped = formatMap.at(cell.format);
            if (mapped == 0)
                mapped = list->AddStoryFormat(story, formats[cell.format - 1]);
            StoryCellEntry out;
            out.start = cell.start;
            out.end = cell.end;
            out.left = cell.left;
            out.width = cell.width;
            out.cellFormatIndex = mapped;
            story.Cells().push_back(out);
        }
        if ((row.flags & kNested) != 0 && !nested.empty()) {
            const std::uint32_t first = row.cells.front().start;
            const std::uint32_t last = row.cells.back().end;
            const auto inside = [&](const CFTable& t) { return t.start >= first && t.end <= last; };
            bool found = false;
            // If nothing is found going on from the last position, the second pass searches from
            // the first nested table, for a row whose text lies before that of an earlier row.
            for (int pass = 0; pass < 2 && !found; ++pass) {
                if (pass == 1)
                    next = 0;
                while (next < nested.size() && nested[next]->start < first)
                    ++next;
                while (next < nested.size() && inside(*nested[next])) {
                    nested[next++]->Emit(story, formats, formatMap, depth + 1);
                    found = true;
                }
            }
            // The flag stays only on rows after which a nested table was really visited.
            if (!found)
                row.flags &= ~kNested;
        } else {
            row.flags &= ~kNested;
        }
        // Set last, so that it takes in the nested cells: a row of 3 cells with 4 nested ones,
        // after 10 earlier cells, ends at 17 while its cellCount is 3. The row is looked up by
        // number because nested tables may have added rows since.
        story.Rows().at(rowIndex - 1).endIndex = static_cast<std::uint32_t>(story.Cells().size());
    }
}
