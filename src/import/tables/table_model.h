// The importer's working model of the table being read: one CFTable per table level, held by
// the CFTableList of the converter. Cell content is read as ordinary paragraphs of the story;
// the model records where rows and cells begin and end, their properties and the grid. When
// the top-level table ends it is laid out, its vertical merges are rebuilt and its rows, cells
// and cell formats are appended to the story.
//
// Positions are 1-based story positions; a range is inclusive; an end of 0 means still open.
#pragma once

#include "frame/error.h"
#include "hoststream/story.h"
#include "hoststream/table_records.h"
#include "import/prepass.h"
#include "import/styles/table_conditions.h"
#include "import/text/char_props.h"
#include "import/text/para_props.h"
#include "import/text/value_readers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class CFImport;
struct StyleRecord;

// Flags of tables, rows and cells. A row carries the OR of its cells' flags once it is finished,
// and a table the OR of its rows'.
namespace table_flag {
inline constexpr std::uint32_t kFirstCell = 0x1;
inline constexpr std::uint32_t kLastCell = 0x2;
inline constexpr std::uint32_t kHMergeStart = 0x4;
inline constexpr std::uint32_t kHMergeContinue = 0x8;
inline constexpr std::uint32_t kVMergeStart = 0x10;
inline constexpr std::uint32_t kVMergeContinue = 0x20;
inline constexpr std::uint32_t kNested = 0x40; // holds nested tables
inline constexpr std::uint32_t kFirstRow = 0x80;
inline constexpr std::uint32_t kLastRow = 0x100;
inline constexpr std::uint32_t kStrip = 0x400; // made by the vertical-merge rebuild
inline constexpr std::uint32_t kHMergeBits = kHMergeStart | kHMergeContinue;
inline constexpr std::uint32_t kVMergeBits = kVMergeStart | kVMergeContinue;
inline constexpr std::uint32_t kMergeBits = kHMergeBits | kVMergeBits;
} // namespace table_flag

// Table nesting deeper than this is refused rather than risking the stack.
inline constexpr std::uint32_t kMaxTableDepth = 64;
// A host row holds at most this many grid columns; spans are capped to it.
inline constexpr std::uint32_t kMaxGridColumns = 4096;
// Position of "left" in the w:jc keyword list, the default alignment of rows.
inline constexpr std::uint32_t kAlignLeft = 4;
inline constexpr std::uint32_t kAlignCenter = 1;
inline constexpr std::uint32_t kAlignRight = 8;
inline constexpr std::int32_t kMarginNotGiven = INT32_MIN;

enum class CellVertPosition : std::uint32_t
{
    Both = 0,
    Bottom = 1,
    Center = 2,
    Top = 3,
};

// Margins are held in the order of MarginSide: left, top, right, bottom.
using Margins = std::array<std::int32_t, 4>;

struct TableProps
{
    std::uint32_t styleIndex = 0;
    std::uint32_t look = 0;
    std::uint8_t fixedLayout = 0;
    std::uint8_t bidiVisual = 0;
    std::uint32_t colBandSize = 1;
    std::uint32_t rowBandSize = 1;
    std::int32_t indent = 0;
    std::uint32_t alignment = kAlignLeft;
    WidthPair width{WidthType::dxa, 0};
    std::int32_t widthTwips = 0;
    BorderSet borders;
    Margins cellMargins{108, 0, 108, 0};
    ShadingSpec shading;
    std::int32_t firstCellMargin = -1;

    TableProps() { borders.Init(keyword::kBorderNone); }
};

struct RowProps
{
    std::uint32_t look = 0;
    std::uint8_t fixedLayout = 0;
    std::uint8_t bidiVisual = 0;
    std::uint32_t colBandSize = 1;
    std::uint32_t rowBandSize = 1;
    std::int32_t indent = 0;
    std::int32_t alignment = -1; // -1: the table's
    WidthPair width{WidthType::dxa, 0};
    BorderSet borders;
    Margins cellMargins{108, 0, 108, 0};
    ShadingSpec shading;
    WidthPair widthBefore{WidthType::dxa, 0};
    WidthPair widthAfter{WidthType::dxa, 0};
    std::uint32_t gridBefore = 0;
    std::uint32_t gridAfter = 0;
    std::uint32_t mask = 0;
    std::int32_t height = 0; // > 0 at least, < 0 exact, 0 automatic
    std::uint8_t cantSplit = 0;

    RowProps() { borders.Init(keyword::kBorderNone); }
};

inline constexpr int kWholeTableCondition = 12;

struct CellProps
{
    WidthPair width{WidthType::dxa, 0};
    std::array<BorderSet, 13> conditionBorders;
    BorderSet borders;
    std::uint32_t borderMask = 0;
    Margins margins{kMarginNotGiven, kMarginNotGiven, kMarginNotGiven, kMarginNotGiven};
    ShadingSpec shading;
    std::uint32_t mask = 0;
    std::uint32_t gridSpan = 1;
    std::uint32_t vertAlign = static_cast<std::uint32_t>(CellVertPosition::Top);
    std::uint32_t mergeFlags = 0;
    std::uint32_t bandPosition = 0;

    CellProps()
    {
        for (BorderSet& set : conditionBorders)
            set.Init(keyword::kBorderNotGiven);
        borders.Init(keyword::kBorderNotGiven);
        shading.pattern = keyword::kShadingNotGiven;
    }
};

struct GridColumn
{
    std::int32_t declared = 0;
    std::int32_t width = 0;  // working width
    std::int32_t right = 0;  // right edge, set by the layout
    std::uint32_t stamp = 0; // counts the changes of the working width
};

// The columns of a grid by the size of their working widths, for shrinking the grid to the table
// width: a shrink moves only the columns wide enough for its rounding to change them, and those
// are found from the widest down. An entry made before its column last changed is passed over.
struct GridWidthIndex
{
    struct Entry
    {
        std::int64_t magnitude = 0; // of the working width
        std::uint32_t column = 0;
        std::uint32_t stamp = 0;
        bool operator<(const Entry& other) const { return magnitude < other.magnitude; }
    };
    std::vector<Entry> heap;          // a max-heap
    std::int64_t sum = 0;             // of the working widths
    std::vector<std::uint32_t> moved; // scratch of a shrink
    // The working widths as a Fenwick tree (1-based), for the sum of any first columns.
    std::vector<std::int64_t> sums{0};

    void Append(std::int32_t width);
    void Add(std::size_t column, std::int64_t delta);
    std::int64_t SumBefore(std::size_t end) const; // of columns [0, end)
};

struct TableCell
{
    std::uint32_t flags = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::int32_t left = 0;  // first grid column, then the left edge in twips
    std::int32_t width = 0; // column after the last covered, then the width in twips
    std::uint32_t format = 0;
    std::uint32_t gridSpan = 1;
    WidthPair preferredWidth{WidthType::dxa, 0};
};

struct TableRow
{
    std::uint32_t flags = 0;
    std::vector<TableCell> cells;
    std::uint32_t alignment = kAlignLeft;
    std::int32_t indent = 0;
    std::uint32_t bandRow = 0; // position of the row in its horizontal band (1 = first)
    bool lastOfBand = false;
};

class CFTableList;

// What a table needs only while its XML is read. It is most of a table's size, so the strips that
// the vertical-merge rebuild makes, which are never read, are made without it.
struct TableReading
{
    TableProps tableProps;
    RowProps rowProps;
    CellProps cellProps;
    TableProps savedTableProps;
    RowProps savedRowProps;
    CellProps savedCellProps;
    CellProps rowCellProps;
    ParaProps tableParaProps;
    CharProps tableCharProps;
    std::vector<CellProps> cellPropsList;
    std::vector<RowProps> rowPropsList; // the row properties of each finished row
    ParaProps rowParaProps;
    CharProps rowCharProps;
    ParaProps cellParaProps;
    CharProps cellCharProps;
    // The grid's working widths by size and as sums, kept only while cells may still widen it.
    GridWidthIndex gridIndex;
};

// How a table comes to be: read from the document, or made from the rows of a vertical merge.
enum class TableOrigin
{
    Read,
    Strip,
};

class CFTable
{
public:
    CFTable(CFImport& owner, CFTableList& list, CFTable* parent, std::uint32_t parentRow,
            std::uint32_t parentCell, TableOrigin origin = TableOrigin::Read);
    CFTable(const CFTable&) = delete;
    CFTable& operator=(const CFTable&) = delete;

    // ---- Model (table_model.cpp) ----
    CFTable& BeginNestedTable();
    void BeginRow(std::uint32_t pos);
    void BeginCell(std::uint32_t pos);
    void EndCell(std::uint32_t pos);
    void EndRow(std::uint32_t pos);
    void CloseLevel(std::uint32_t pos);
    TableRow& CurrentRow();
    TableCell& CurrentCell();
    bool HasCell() const { return !rows.empty() && !rows.back().cells.empty(); }
    // The paragraph counter at the end of the current cell, from the pre-pass; 0 when unknown.
    std::uint32_t CurrentCellEnd() const;
    // Follows a deletion of start..end that someone else made in the story.
    void OnDeleteRange(std::uint32_t start, std::uint32_t end);
    void ReassignNestedTables();
    void Shift(std::int64_t delta);

    // ---- Properties and style conditions (table_props.cpp) ----
    void SetStyle(std::uint32_t index);
    void SetLook(std::uint32_t bits);
    void ApplyTablePropsList(std::span<const std::int32_t> tokens);
    void ApplyRowPropsList(std::span<const std::int32_t> tokens);
    bool ApplyCellPropsList(std::span<const std::int32_t> tokens, BorderSet& borderTarget);
    void ApplyConditionalFormats();
    void ComputeRowMask();
    void ComputeCellMask();
    std::uint32_t RowAlignment() const;

    // ---- Cell formats, horizontal merges, emission (cell_formats.cpp) ----
    void FinishCells();
    void AddGridWidth(std::int32_t delta);
    // The working widths of the grid change only through these two while the table is read.
    void AppendGridColumn(std::int32_t width);
    void SetColumnWidth(std::size_t column, std::int32_t width);
    void MergeHorizontal(TableRow& row, std::vector<StoryRange>& deletions);
    void Emit(CFStory& story, std::vector<CellFormat>& formats, std::vector<std::uint32_t>& formatMap,
              std::uint32_t depth);

    // ---- Layout and vertical merges (table_layout.cpp) ----
    void LayoutGrid(std::uint32_t depth);
    void ResolveVerticalMerges(std::uint32_t depth);
    void FitInto(std::uint32_t depth);

    std::uint32_t flags = 0;
    CFTable* parent = nullptr;
    std::uint32_t parentRow = 0;
    std::uint32_t parentCell = 0;
    const TablePrescanRecord* prescan = nullptr;
    std::size_t frontRun = 0;      // the pre-pass row run that holds the current row
    std::uint32_t cellOrdinal = 0; // cells begun in the whole table
    std::vector<std::unique_ptr<CFTable>> nested;
    std::vector<TableRow> rows;
    std::uint32_t rowCounter = 0;
    std::uint32_t cellCounter = 0;
    const StyleRecord* style = nullptr;
    CFImport* owner = nullptr;
    CFTableList* list = nullptr;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::vector<GridColumn> grid;
    std::int64_t gridWidth = 0;
    std::int32_t textWidth = 0;
    std::uint32_t rowBand = table_condition::kBand1Horz;
    std::uint32_t rowBandCount = 0;
    std::uint32_t colBand = table_condition::kBand1Vert;
    std::uint32_t colBandCount = 0;

    // The properties as the table's XML is read; strips are never read and go without them.
    TableReading& Reading()
    {
        if (!reading_)
            ThrowFilterError(FilterResult::General);
        return *reading_;
    }
    const TableReading& Reading() const
    {
        if (!reading_)
            ThrowFilterError(FilterResult::General);
        return *reading_;
    }

    // A nested table that has ended is read no more: what its reading took goes before its
    // outer table ends, so that many nested tables cost no more than their rows.
    void EndReading() { reading_.reset(); }

private:
    std::unique_ptr<TableReading> reading_;
};

class CFTableList
{
public:
    bool Open() const { return root_ != nullptr; }
    CFTable* Current() { return current_; }
    CFTable* Root() { return root_.get(); }
    std::uint32_t Depth() const { return depth_; }

    void BeginTable(CFImport& owner, std::uint32_t pos);
    void EndTable(CFImport& owner, std::uint32_t pos);
    void Reset();
    // Starts the importer's paragraph and character properties from the cell's conditional
    // formats, which the table keeps for each cell; false when the table has no style.
    bool RestoreCellFormats(CFImport& owner);
    // 1-based index of a byte-equal table-local format; appended when new.
    std::uint32_t AddCellFormat(const CellFormat& format);
    const CellFormat& Format(std::uint32_t index) const { return cellFormats_.at(index - 1); }
    std::vector<CellFormat>& Formats() { return cellFormats_; }
    // A story deletion of start..end.
    void OnDeleteRange(std::uint32_t start, std::uint32_t end);
    // While the model deletes text itself it keeps its own positions right.
    bool Deleting() const { return deleting_; }
    void SetDeleting(bool on) { deleting_ = on; }
    // The story's cell formats by content, so that emission finds equal ones at once.
    std::uint32_t AddStoryFormat(CFStory& story, const CellFormat& format);
    void ForgetStoryFormats()
    {
        storyFormatIndex_.clear();
        storyFormatsIndexed_ = 0;
    }

    std::uint32_t flags = 0;

private:
    std::unique_ptr<CFTable> root_;
    CFTable* current_ = nullptr;
    std::uint32_t depth_ = 0;
    std::vector<CellFormat> cellFormats_;
    std::unordered_multimap<std::uint64_t, std::uint32_t> formatIndex_;
    std::unordered_multimap<std::uint64_t, std::uint32_t> storyFormatIndex_;
    std::size_t storyFormatsIndexed_ = 0; // the story's format count when the index was last right
    bool deleting_ = false;
};

// Removes the ranges (sorted, disjoint, in positions before any deletion) from the story and
// moves every position of the table tree to match. Cells inside a range must have been taken
// out of their rows by the caller; nested tables wholly inside one are dropped.
void DeleteTableText(CFStory& story, CFTableList& list, CFTable& root, std::vector<StoryRange>& ranges);

// Where the property handlers of w:tblPr, w:tblPrEx and w:tcPr put a border or margin group
// while its sides are read.
struct TablePropsReader
{
    BorderSet borders; // sides read so far, others not given
    BorderSet* borderTarget = nullptr;
    Margins margins{};
    Margins* marginTarget = nullptr;
};
