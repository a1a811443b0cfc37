// The table model: tables, rows and cells opened and closed at story positions, the state that
// each row and cell starts from, and how the model follows deletions of story text.
#include "import/tables/table_model.h"

#include "frame/error.h"
#include "frame/text_utils.h"
#include "import/cf_import.h"

#include <algorithm>
#include <cstring>

using namespace table_flag;

// ---- CFTable ----

CFTable::CFTable(CFImport& importer, CFTableList& tableList, CFTable* parentTable, std::uint32_t row,
                 std::uint32_t cell, TableOrigin origin)
    : parent(parentTable), parentRow(row), parentCell(cell), owner(&importer), list(&tableList),
      textWidth(importer.CurrentTextWidth()),
      reading_(origin == TableOrigin::Read ? std::make_unique<TableReading>() : nullptr)
{
}

// An empty table has no row to return, so the call ends in a filter error. Callers for which a
// missing row is normal test `rows` or HasCell() first.
TableRow& CFTable::CurrentRow()
{
    if (rows.empty())
        ThrowFilterError(FilterResult::General);
    return rows.back();
}

TableCell& CFTable::CurrentCell()
{
    TableRow& row = CurrentRow();
    if (row.cells.empty())
        ThrowFilterError(FilterResult::General);
    return row.cells.back();
}

// The parent indexes name the row and cell open at this moment, or 0 when there is none yet. They
// hold only until rows or cells are removed; ReassignNestedTables then works them out again.
CFTable& CFTable::BeginNestedTable()
{
    const auto row = rows.empty() ? 0 : static_cast<std::uint32_t>(rows.size() - 1);
    const auto cell = rows.empty() || rows.back().cells.empty()
                          ? 0
                          : static_cast<std::uint32_t>(rows.back().cells.size() - 1);
    // Nested tables are held by pointer, so `current_` and the `parent` links stay valid when this
    // list grows or is sorted.
    nested.push_back(std::make_unique<CFTable>(*owner, *list, this, row, cell));
    if (HasCell()) {
        rows.back().flags |= kNested;
        rows.back().cells.back().flags |= kNested;
    }
    flags |= kNested;
    return *nested.back();
}

// The first row saves the state left by the table's own properties. Later rows go back to that
// saved state, so that nothing set inside one row leaks into the next.
void CFTable::BeginRow(std::uint32_t /*pos*/)
{
    if (!rows.empty()) {
        // Runs before the new row is added, while the row just finished is still the last one. The
        // final row gets the same call from CloseLevel.
        FinishCells();
        owner->CurrentPara() = Reading().tableParaProps;
        owner->CurrentChars() = Reading().tableCharProps;
        Reading().tableProps = Reading().savedTableProps;
        Reading().rowProps = Reading().savedRowProps;
        Reading().cellProps = Reading().savedCellProps;
        rows.emplace_back();
    } else {
        Reading().tableParaProps = owner->CurrentPara();
        Reading().tableCharProps = owner->CurrentChars();
        Reading().savedTableProps = Reading().tableProps;
        Reading().savedRowProps = Reading().rowProps;
        Reading().savedCellProps = Reading().cellProps;
        rows.emplace_back().flags = kFirstRow;
    }
    // Counts from 1, so it can be compared directly with the row count of the pre-pass: with a
    // count of 3, the third call marks its row as the last.
    ++rowCounter;
    if (prescan != nullptr && rowCounter == prescan->rowCount)
        rows.back().flags |= kLastRow;
    // Cell count and column band restart with each row, while `cellOrdinal` is left alone because
    // CurrentCellEnd uses it to count cells across the whole table.
    cellCounter = 0;
    colBandCount = 0;
    colBand = table_condition::kBand1Vert;
    // The row starts from the table's values; its own w:tblPrEx and w:trPr come on top.
    Reading().rowProps.look = Reading().tableProps.look;
    Reading().rowProps.fixedLayout = Reading().tableProps.fixedLayout;
    Reading().rowProps.bidiVisual = Reading().tableProps.bidiVisual;
    Reading().rowProps.colBandSize = Reading().tableProps.colBandSize;
    Reading().rowProps.rowBandSize = Reading().tableProps.rowBandSize;
    Reading().rowProps.indent = Reading().tableProps.indent;
    Reading().rowProps.borders = Reading().tableProps.borders;
    Reading().rowProps.cellMargins = Reading().tableProps.cellMargins;
    Reading().rowProps.shading = Reading().tableProps.shading;
    Reading().rowProps.mask = 0;
    ComputeRowMask();
}

// Works like BeginRow one level down: the first cell of a row completes the cell defaults and
// saves them, and the following cells start from that saved copy.
void CFTable::BeginCell(std::uint32_t pos)
{
    TableRow& row = CurrentRow();
    if (!row.cells.empty()) {
        owner->CurrentPara() = Reading().rowParaProps;
        owner->CurrentChars() = Reading().rowCharProps;
        Reading().cellProps = Reading().rowCellProps;
        row.cells.emplace_back();
    } else {
        Reading().rowParaProps = owner->CurrentPara();
        Reading().rowCharProps = owner->CurrentChars();
        Reading().cellProps.mask = Reading().rowProps.mask;
        // Row borders fill only the sides that the whole-table condition left open; a side already
        // given keeps its value. Margins and shading below follow the same rule.
        BorderSet& whole = Reading().cellProps.conditionBorders[kWholeTableCondition];
        for (int i = 0; i < kBorderSideCount; ++i)
            if (whole.sides[i].style == keyword::kBorderNotGiven)
                whole.sides[i] = Reading().rowProps.borders.sides[i];
        for (std::size_t i = 0; i < Reading().cellProps.margins.size(); ++i)
            if (Reading().cellProps.margins[i] == kMarginNotGiven)
                Reading().cellProps.margins[i] = Reading().rowProps.cellMargins[i];
        if (Reading().cellProps.shading.pattern == keyword::kShadingNotGiven)
            Reading().cellProps.shading = Reading().rowProps.shading;
        // Saved only after the row's values are merged in, so later cells of the row need no
        // merging of their own.
        Reading().rowCellProps = Reading().cellProps;
        row.cells.emplace_back().flags = kFirstCell;
    }
    TableCell& cell = row.cells.back();
    // Positions count from 1 and `pos` is the story length, so the cell begins at the next
    // character. With a length of 10 the cell starts at 11; if its text brings the length to 15,
    // EndCell stores 15 as the inclusive end.
    cell.start = pos + 1;
    ++cellCounter;
    ++cellOrdinal;
    // A run covers consecutive rows with the same number of cells, and EndRow moves `frontRun` on
    // after the run's last row. The flag is set here so that it is already in place when the cell
    // mask is computed; without a pre-pass record it comes only in EndRow.
    if (prescan != nullptr && frontRun < prescan->rowRuns.size() &&
        prescan->rowRuns[frontRun].cellCount == cellCounter)
        cell.flags |= kLastCell;
    ComputeCellMask();
    // This snapshot is what RestoreCellFormats puts back while the cell is open.
    Reading().cellParaProps = owner->CurrentPara();
    Reading().cellCharProps = owner->CurrentChars();
}

// Adds one entry to `cellPropsList` per closed cell, in closing order. The merge flags are copied
// to the cell because `cellProps` is overwritten when the next cell begins.
void CFTable::EndCell(std::uint32_t pos)
{
    TableCell& cell = CurrentCell();
    cell.end = pos;
    cell.flags |= Reading().cellProps.mergeFlags;
    Reading().cellPropsList.push_back(Reading().cellProps);
}

void CFTable::EndRow(std::uint32_t /*pos*/)
{
    if (HasCell())
        rows.back().cells.back().flags |= kLastCell;
    // If a run ends at row 4, rows 1 to 4 use it and row 5 sees the next one. The index may move
    // past the last run, hence the size checks before each use.
    if (prescan != nullptr && frontRun < prescan->rowRuns.size() &&
        prescan->rowRuns[frontRun].lastRow == rowCounter)
        ++frontRun;
}

// Returns 0 when the end is not known: no pre-pass record, no cell begun, or more cells than were
// recorded. The ordinal counts from 1, so the third cell of the table reads entry 2.
std::uint32_t CFTable::CurrentCellEnd() const
{
    if (prescan == nullptr || cellOrdinal == 0 || cellOrdinal > prescan->cellEnds.size())
        return 0;
    return prescan->cellEnds[cellOrdinal - 1];
}

// Closes one table level. Horizontal merges are resolved here, and the text ranges they give up
// are collected over all rows and deleted in one go, so positions stay unchanged while rows are
// still being merged.
void CFTable::CloseLevel(std::uint32_t pos)
{
    end = pos;
    if (rows.empty())
        return;
    rows.back().flags |= kLastRow;
    FinishCells();
    if ((flags & kHMergeContinue) == 0)
        return;
    std::vector<StoryRange> deletions;
    for (TableRow& row : rows)
        if ((row.flags & kHMergeContinue) != 0)
            MergeHorizontal(row, deletions);
    // The deletion also moves positions in the enclosing tables, so the mapping has to start at
    // the outermost one.
    CFTable* root = this;
    while (root->parent != nullptr)
        root = root->parent;
    if (!deletions.empty())
        DeleteTableText(owner->Story(), *list, *root, deletions);
    if ((flags & kNested) != 0)
        ReassignNestedTables();
}

void CFTable::Shift(std::int64_t delta)
{
    // Zero means that a position is not set yet and must stay zero. With a delta of -5, a start of
    // 20 becomes 15, while the end of an open cell remains 0.
    const auto move = [delta](std::uint32_t& p) {
        if (p != 0)
            p = static_cast<std::uint32_t>(static_cast<std::int64_t>(p) + delta);
    };
    move(start);
    move(end);
    for (TableRow& row : rows)
        for (TableCell& cell : row.cells) {
            move(cell.start);
            move(cell.end);
        }
    for (auto& table : nested)
        table->Shift(delta);
}

// Rebuilds the link from nested tables to their cells from positions alone. Both lists are in text
// order, so `next` only moves forward. With cells 11–20 and 21–40, a nested table at 25–30 fails
// the end test of the first cell and lands in the second.
void CFTable::ReassignNestedTables()
{
    std::stable_sort(nested.begin(), nested.end(),
                     [](const auto& a, const auto& b) { return a->start < b->start; });
    flags &= ~kNested;
    for (TableRow& row : rows) {
        row.flags &= ~kNested;
        for (TableCell& cell : row.cells)
            cell.flags &= ~kNested;
    }
    std::size_t next = 0;
    for (std::size_t r = 0; r < rows.size() && next < nested.size(); ++r) {
        TableRow& row = rows[r];
        for (std::size_t c = 0; c < row.cells.size() && next < nested.size(); ++c) {
            TableCell& cell = row.cells[c];
            // Passes over tables that end before this cell and were claimed by no earlier one;
            // otherwise they would block every table behind them.
            while (next < nested.size() && nested[next]->start < cell.start &&
                   (nested[next]->end != 0 && nested[next]->end < cell.start))
                ++next;
            // A cell that is still open has no end to test against, so it takes all remaining
            // tables that start at or after its own start.
            while (next < nested.size() && nested[next]->start >= cell.start &&
                   (cell.end == 0 || nested[next]->end <= cell.end)) {
                nested[next]->parentRow = static_cast<std::uint32_t>(r);
                nested[next]->parentCell = static_cast<std::uint32_t>(c);
                cell.flags |= kNested;
                row.flags |= kNested;
                flags |= kNested;
                ++next;
            }
        }
    }
}

// Follows the deletion of the inclusive range `first` to `last`. Closed nested tables, rows and
// cells that lie wholly inside the range are dropped, those after it move back by `n`, and open
// ones are never dropped because their end is still 0.
void CFTable::OnDeleteRange(std::uint32_t first, std::uint32_t last)
{
    const std::uint32_t n = last - first + 1;
    if (end != 0 && end < first)
        return;
    bool changed = false;
    // Nested tables follow each other in the text: those that end before the range are passed
    // over at once, since deletions usually happen at the end of what was read.
    auto firstNested =
        std::lower_bound(nested.begin(), nested.end(), first,
                         [](const auto& t, std::uint32_t v) { return t->end != 0 && t->end < v; });
    for (auto it = firstNested; it != nested.end();) {
        CFTable& table = **it;
        if (table.end != 0 && table.end < first) {
            ++it;
            continue;
        }
        if (first <= table.start && table.end != 0 && table.end <= last) {
            it = nested.erase(it);
            changed = true;
            continue;
        }
        table.OnDeleteRange(first, last);
        ++it;
    }
    // The whole table lies after the range. Only its own positions move here, since the nested
    // tables were already adjusted in the loop above.
    if (last < start) {
        start -= n;
        if (end != 0)
            end -= n;
        for (TableRow& row : rows)
            for (TableCell& cell : row.cells) {
                cell.start -= n;
                if (cell.end != 0)
                    cell.end -= n;
            }
        return;
    }
    // Rows that end before the range stay as they are.
    auto firstRow =
        std::lower_bound(rows.begin(), rows.end(), first, [](const TableRow& row, std::uint32_t v) {
            return !row.cells.empty() && row.cells.back().end != 0 && row.cells.back().end < v;
        });
    for (auto r = firstRow; r != rows.end();) {
        TableRow& row = *r;
        if (row.cells.empty()) {
            ++r;
            continue;
        }
        const TableCell& firstCell = row.cells.front();
        const TableCell& lastCell = row.cells.back();
        if (lastCell.end != 0 && lastCell.end < first) {
            ++r;
            continue;
        }
        if (firstCell.start > last) {
            for (TableCell& cell : row.cells) {
                cell.start -= n;
                if (cell.end != 0)
                    cell.end -= n;
            }
            ++r;
            continue;
        }
        if (first <= firstCell.start && lastCell.end != 0 && lastCell.end <= last) {
            r = rows.erase(r);
            changed = true;
            continue;
        }
        // Cells that end before the range stay as they are; the open cell ends the row.
        auto reached = std::lower_bound(
            row.cells.begin(), row.cells.end(), first,
            [](const TableCell& cell, std::uint32_t v) { return cell.end != 0 && cell.end < v; });
        for (auto c = static_cast<std::size_t>(reached - row.cells.begin()); c < row.cells.size();) {
            TableCell& cell = row.cells[c];
            if (cell.start > last) {
                cell.start -= n;
                if (cell.end != 0)
                    cell.end -= n;
            } else if (cell.end == 0) {
                // The end of an open cell is set later by EndCell from the story length at that
                // time, so there is nothing to shorten.
                break;
            } else if (cell.end < first) {
            } else if (first <= cell.start && cell.end <= last) {
                // The cells to the right close the gap. With left edges 0, 100, 250 and widths
                // 100, 150, 80, removing the second cell puts the third at 100.
                std::int32_t left = cell.left;
                row.cells.erase(row.cells.begin() + static_cast<std::ptrdiff_t>(c));
                for (std::size_t k = c; k < row.cells.size(); ++k) {
                    row.cells[k].left = left;
                    left += row.cells[k].width;
                }
                changed = true;
                continue;
            } else {
                // Takes off only the part of the range that overlaps the cell. For a cell 11–20
                // and a range 18–25, `n` is 8 but the overlap is 3, so the end becomes 17.
                cell.end -= std::min(n, cell.end - std::max(first, cell.start) + 1);
            }
            ++c;
        }
        ++r;
    }
    if (end != 0)
        end -= n;
    if (changed)
        ReassignNestedTables();
}

// ---- CFTableList ----

void CFTableList::BeginTable(CFImport& owner, std::uint32_t pos)
{
    if (depth_ >= kMaxTableDepth)
        ThrowFilterError(FilterResult::General);
    ++depth_;
    CFTable* table = nullptr;
    if (depth_ == 1) {
        // Each outermost table starts a fresh format list whose first entry, number 1, is the
        // format without a back colour.
        root_ = std::make_unique<CFTable>(owner, *this, nullptr, 0, 0);
        table = root_.get();
        cellFormats_.clear();
        formatIndex_.clear();
        CellFormat none{};
        none.backColor = kNoBackColor;
        AddCellFormat(none);
    } else {
        table = &current_->BeginNestedTable();
    }
    current_ = table;
    // The pre-pass kept the tables of the part in the order of their element numbers.
    const auto& records = owner.Prescan().tables;
    const std::uint32_t key = owner.ElementCounter();
    // The search relies on the records being sorted by key. The table keeps a pointer into them,
    // so they must stay in place while it is being read; without a match, the row and cell code
    // does without the pre-pass.
    auto it = std::lower_bound(records.begin(), records.end(), key,
                               [](const TablePrescanRecord& r, std::uint32_t k) { return r.key < k; });
    if (it != records.end() && it->key == key)
        table->prescan = &*it;
    table->start = pos + 1;
}

// A nested table only closes its level and hands control back to its parent. Layout, vertical
// merges and output wait for the outermost table, because closing an outer level can still delete
// text and move positions.
void CFTableList::EndTable(CFImport& owner, std::uint32_t pos)
{
    if (current_ == nullptr)
        return;
    CFTable& table = *current_;
    table.CloseLevel(pos);
    flags |= table.flags;
    if (depth_ > 1) {
        table.EndReading();
        current_ = table.parent;
        --depth_;
        return;
    }
    table.LayoutGrid(0);
    table.ResolveVerticalMerges(0);
    // Format numbers start at 1, so the map has one slot more than there are formats.
    std::vector<std::uint32_t> formatMap(cellFormats_.size() + 1, 0);
    table.Emit(owner.Story(), cellFormats_, formatMap, 0);
    Reset();
}

void CFTableList::Reset()
{
    // `current_` points into the tree owned by `root_`, so both are cleared together.
    root_.reset();
    current_ = nullptr;
    cellFormats_.clear();
    formatIndex_.clear();
    depth_ = 0;
    flags = 0;
}

bool CFTableList::RestoreCellFormats(CFImport& owner)
{
    if (current_ == nullptr || current_->style == nullptr)
        return false;
    owner.CurrentPara() = current_->Reading().cellParaProps;
    owner.CurrentChars() = current_->Reading().cellCharProps;
    return true;
}

namespace {

std::uint64_t HashFormat(const CellFormat& format)
{
    std::uint8_t bytes[sizeof(CellFormat)];
    std::memcpy(bytes, &format, sizeof bytes);
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// Compares the same raw bytes that HashFormat reads, so formats found equal here also have equal
// hashes.
bool SameFormat(const CellFormat& a, const CellFormat& b)
{
    return std::memcmp(&a, &b, sizeof(CellFormat)) == 0;
}

// Returns a number counted from 1, which leaves 0 free for "not found". Index entries may be out
// of date, so each is checked against the list's size and content. Among equal formats the lowest
// number wins, whatever order the index yields them in.
std::uint32_t FindOrAdd(std::vector<CellFormat>& formats,
                        std::unordered_multimap<std::uint64_t, std::uint32_t>& index,
                        const CellFormat& format)
{
    const std::uint64_t h = HashFormat(format);
    auto [lo, hi] = index.equal_range(h);
    std::uint32_t found = 0;
    for (auto it = lo; it != hi; ++it)
        if (it->second <= formats.size() && SameFormat(formats[it->second - 1], format) &&
            (found == 0 || it->second < found))
            found = it->second;
    if (found != 0)
        return found;
    formats.push_back(format);
    const auto n = static_cast<std::uint32_t>(formats.size());
    index.emplace(h, n);
    return n;
}

} // namespace

std::uint32_t CFTableList::AddCellFormat(const CellFormat& format)
{
    return FindOrAdd(cellFormats_, formatIndex_, format);
}

std::uint32_t CFTableList::AddStoryFormat(CFStory& story, const CellFormat& format)
{
    auto& formats = story.CellFormats();
    // The story may have dropped or reordered its formats since the index was built.
    if (storyFormatsIndexed_ != formats.size()) {
        storyFormatIndex_.clear();
        for (std::size_t i = 0; i < formats.size(); ++i)
            storyFormatIndex_.emplace(HashFormat(formats[i]), static_cast<std::uint32_t>(i + 1));
    }
    const std::uint32_t index = FindOrAdd(formats, storyFormatIndex_, format);
    // Noted after the possible addition, so that a format added here does not cause a rebuild on
    // the next call.
    storyFormatsIndexed_ = formats.size();
    return index;
}

void CFTableList::OnDeleteRange(std::uint32_t first, std::uint32_t last)
{
    // While DeleteTableText runs, the model is mapped separately afterwards; handling the deletion
    // here as well would move positions twice.
    if (!root_ || deleting_ || first > last)
        return;
    if (root_->end != 0 && root_->end < first)
        return;
    if (root_->end != 0 && first <= root_->start && root_->end <= last) {
        Reset();
        return;
    }
    root_->OnDeleteRange(first, last);
}

// ---- Deleting text that the model itself removes ----

namespace {

struct RangeMap
{
    std::span<const StoryRange> ranges;
    std::vector<std::uint32_t> before; // characters removed before each range

    // Counts the characters removed before `p`. For ranges 5–7 and 12–13, `before` holds 0 and 3:
    // position 10 loses 3 and becomes 7, position 20 loses 3 + 2 and becomes 15. The ranges must
    // be sorted, separate and not empty.
    std::uint32_t Removed(std::uint32_t p) const
    {
        auto it = std::lower_bound(ranges.begin(), ranges.end(), p,
                                   [](const StoryRange& r, std::uint32_t v) { return r.last < v; });
        const auto i = static_cast<std::size_t>(it - ranges.begin());
        return i < before.size() ? before[i] : before.back() + (ranges.back().last - ranges.back().first + 1);
    }
    bool Inside(std::uint32_t p) const
    {
        auto it = std::lower_bound(ranges.begin(), ranges.end(), p,
                                   [](const StoryRange& r, std::uint32_t v) { return r.last < v; });
        return it != ranges.end() && it->first <= p;
    }
};

// Applies all ranges in one pass instead of one OnDeleteRange per range. Rows and cells are only
// moved here, never erased; a nested table goes when both its ends were deleted.
void MapTable(CFTable& table, const RangeMap& map)
{
    const auto move = [&map](std::uint32_t& p) {
        if (p != 0)
            p -= map.Removed(p);
    };
    // What ends before the first range keeps its positions.
    const std::uint32_t first = map.ranges.front().first;
    auto endsBefore = [first](std::uint32_t end) { return end != 0 && end < first; };
    bool dropped = false;
    auto from = std::lower_bound(table.nested.begin(), table.nested.end(), first,
                                 [&](const auto& t, std::uint32_t) { return endsBefore(t->end); });
    for (auto it = from; it != table.nested.end();) {
        if (map.Inside((*it)->start) && (*it)->end != 0 && map.Inside((*it)->end)) {
            it = table.nested.erase(it);
            dropped = true;
            continue;
        }
        MapTable(**it, map);
        ++it;
    }
    move(table.start);
    move(table.end);
    auto row =
        std::lower_bound(table.rows.begin(), table.rows.end(), first, [&](const TableRow& r, std::uint32_t) {
            return !r.cells.empty() && endsBefore(r.cells.back().end);
        });
    for (; row != table.rows.end(); ++row) {
        auto cell = std::lower_bound(row->cells.begin(), row->cells.end(), first,
                                     [&](const TableCell& c, std::uint32_t) { return endsBefore(c.end); });
        for (; cell != row->cells.end(); ++cell) {
            move(cell->start);
            move(cell->end);
        }
    }
    if (dropped)
        table.ReassignNestedTables();
}

} // namespace

// The ranges hold positions from before the deletion and must not overlap, or characters would be
// counted twice. The model is mapped only after the story has deleted the text, so an exception
// leaves its positions as they were.
void DeleteTableText(CFStory& story, CFTableList& list, CFTable& root, std::vector<StoryRange>& ranges)
{
    if (ranges.empty())
        return;
    std::sort(ranges.begin(), ranges.end(),
              [](const StoryRange& a, const StoryRange& b) { return a.first < b.first; });
    list.SetDeleting(true);
    try {
        story.DeleteRanges(ranges);
    } catch (...) {
        list.SetDeleting(false);
        throw;
    }
    list.SetDeleting(false);
    RangeMap map{ranges, {}};
    map.before.reserve(ranges.size());
    std::uint32_t total = 0;
    for (const StoryRange& r : ranges) {
        map.before.push_back(total);
        total += r.last - r.first + 1;
    }
    MapTable(root, map);
}

// ---- Element handlers ----

std::uint32_t CFImport::CurrentCellEnd() const
{
    const CFTable* table = const_cast<CFTableList&>(tables_).Current();
    return table != nullptr ? table->CurrentCellEnd() : 0;
}

void CFImport::BeginTable()
{
    tables_.BeginTable(*this, Story().Length());
    // The table's paragraphs start from the defaults, not from what came before it.
    text_.para = text_.defaultPara;
    text_.chars = text_.defaultChars;
}

void CFImport::OnTableEnd()
{
    CFStory& story = Story();
    story.SetLastNestedTableEnd(story.Length());
    tables_.EndTable(*this, story.Length());
    PopHandler();
}

void CFImport::BeginRow()
{
    if (CFTable* table = tables_.Current())
        table->BeginRow(Story().Length());
}

void CFImport::OnRowEnd()
{
    if (CFTable* table = tables_.Current())
        table->EndRow(Story().Length());
    PopHandler();
}

void CFImport::BeginCell()
{
    if (CFTable* table = tables_.Current(); table != nullptr && !table->rows.empty())
        table->BeginCell(Story().Length());
}

void CFImport::OnCellEnd()
{
    CFStory& story = Story();
    CFTable* table = tables_.Current();
    if (table == nullptr || !table->HasCell()) {
        PopHandler();
        return;
    }
    const std::uint32_t nestedEnd = story.LastNestedTableEnd();
    // True when exactly one character follows the nested table. With the table ending at 40, a
    // length of 41 means that only the mark at 41 was added; any longer text is kept.
    if (nestedEnd != 0 && story.Length() == nestedEnd + 1) {
        // The empty paragraph that follows a nested table goes, unless something is anchored
        // in it.
        const std::uint32_t at = nestedEnd + 1;
        // Objects are added in text order, so anything anchored in that last paragraph stands
        // at the end of the lists.
        const auto& anchors = story.Anchors();
        const auto& items = story.ObjectItems();
        const bool anchored = !anchors.empty() && anchors.back().position == at;
        const bool holdsItem = !items.empty() && items.back()->position == at;
        if (!anchored && !holdsItem)
            story.DeleteRange(at, at);
    }
    // Cleared so that the next cell to close does not take this table for one of its own.
    story.SetLastNestedTableEnd(0);
    // BeginCell set the start to one past the length, so a length still below it means that
    // nothing was added to the cell.
    if (story.Length() < table->CurrentCell().start) {
        // A cell without a paragraph still needs one to hold its range.
        BeginParagraph();
        text_.paraPropsApplied = true;
        MergeParagraphStyle();
        EndParagraphProps();
        CloseParagraph(false);
    }
    table->EndCell(story.Length());
    PopHandler();
}

void CFImport::OnTableGrid()
{
    CFTable* table = tables_.Current();
    if (table == nullptr || !IsW(ElementId::gridCol))
        return;
    // A column without a width attribute is still added, with width 0, so that the columns after
    // it keep their index.
    std::int32_t w = 0;
    if (FindAttribute(AttributeId::w))
        w = WStrToInt(AttributeValue(), true);
    table->AppendGridColumn(w);
    table->gridWidth += w;
}

void ImportStoryOwner::OnStoryReset()
{
    owner_.Tables().Reset();
    // Reset leaves the index of story formats alone, because it also runs after each outermost
    // table; a story reset has to drop it separately.
    owner_.Tables().ForgetStoryFormats();
}

void ImportStoryOwner::OnRangeDeleted(std::uint32_t first, std::uint32_t last)
{
    owner_.OnStoryTextDeleted(first, last);
    owner_.Tables().OnDeleteRange(first, last);
}
