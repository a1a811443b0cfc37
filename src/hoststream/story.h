// CFStory: the import's model of one story (the main text, a header or footer, a text box)
// while it is built, and its serialisation into host text blocks.
//
// Positions are 1-based character positions into the story's text and ranges are inclusive.
// The story holds them, and format indexes and mark ids, in 32 bits; only a written block
// narrows them to 16 bits, and a block whose values do not fit is cut earlier or refused.
//
// Characters with a fixed role: U+000A ends every paragraph but the last; U+0000 is the mark of
// the final paragraph and stands only at the very end; U+0001 anchors an inline object; U+000B
// is a line break inside a paragraph.
#pragma once

#include "frame/error.h"
#include "frame/shared_buffer.h"
#include "hoststream/records.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr char16_t kParagraphMark = u'\n';
inline constexpr char16_t kFinalParagraphMark = u'\0';
inline constexpr char16_t kObjectAnchor = u'\x01';
inline constexpr char16_t kLineBreak = u'\x0B';

// What a run carries besides its range; two runs with equal keys are merged.
struct StoryRunKey
{
    std::uint32_t charFormatIndex = 0; // 1-based into the story's character formats
    std::int16_t baselineOffset = 0;
    std::uint32_t textColor = kAutoTextColor;
    std::uint32_t markId = 0;
    std::uint8_t markState = 0;
    std::uint8_t markKind = 0; // MarkKind
    std::uint32_t backColor = kNoBackColor;
    std::uint16_t styleIndex = 0;

    bool operator==(const StoryRunKey&) const = default;
};

struct StoryRun
{
    std::uint32_t start = 1;
    std::uint32_t length = 0; // 0 for a run that only carries a mark
    StoryRunKey key;
};

struct StoryParagraph
{
    std::uint32_t start = 0;
    std::uint32_t end = 0;             // position of the paragraph mark
    std::uint32_t paraFormatIndex = 0; // 1-based into the story's paragraph formats
    std::uint16_t styleIndex = 0;
};

// A character format: the LOGFONT head and the UTF-16 face name. Equal when all 82 bytes are.
struct StoryCharFormat
{
    LogFontHead font;
    Le16 faceName[32];

    void SetFaceName(std::u16string_view name); // cut to 31 units
    std::u16string FaceName() const;
};
static_assert(sizeof(StoryCharFormat) == 82);

// A paragraph format with its list attributes. Equal when all 82 bytes are. In the story the
// prefix and suffix strings are numbers in the owner's document string list.
struct StoryParaFormat
{
    ParaFormat format;
    ListAttributes list;
};
static_assert(sizeof(StoryParaFormat) == 82);

struct StoryRowEntry
{
    std::uint32_t rows = 1;
    std::uint32_t cellCount = 0;
    std::uint32_t firstCell = 0; // 0-based into the story's cells
    std::uint32_t endIndex = 0;  // the cell count after this row and its nested tables
};

struct StoryCellEntry
{
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::int32_t left = 0;
    std::int32_t width = 0;
    std::uint32_t cellFormatIndex = 0; // 1-based into the story's cell formats
};

// A floating object anchored in the story.
struct AnchorRecord
{
    std::uint32_t reserved = 0;
    std::uint32_t sectionIndex = 0;
    std::uint32_t position = 0;    // 1-based anchor position
    std::uint32_t objectIndex = 0; // 1-based in the importer's drawing objects
    std::uint32_t flags = 0;
};

// An inline object of the story: the owner derives its items from this and writes them.
class StoryInlineItem
{
public:
    virtual ~StoryInlineItem() = default;
    std::uint32_t position = 0; // of its anchor character
};

// The argument of CFStory::AddMark.
struct MarkDescriptor
{
    std::uint32_t id = 0;
    std::uint32_t kind = 0; // MarkKind; only the low byte is kept
    std::uint32_t value = 0;
    std::uint32_t dataLength = 0;
    std::uint32_t copyLength = 0; // 0: dataLength bytes are copied; fewer leave the rest 0
    const void* data = nullptr;
};

struct StoryMarkRecord
{
    std::uint32_t id = 0;
    std::uint8_t kind = 0;
    std::uint32_t value = 0;
    std::uint32_t dataLength = 0;
    std::uint32_t dataOffset = 0; // into the buffer's data
    bool removed = false;
};

// Mark records in order. Ids are 32-bit here; a block renumbers them from 1.
class StoryMarkBuffer
{
public:
    std::uint32_t Count() const { return live_; }
    bool Empty() const { return live_ == 0; }
    bool Contains(std::uint32_t id) const;
    void Append(const MarkDescriptor& mark);
    void AppendRecord(const StoryMarkRecord& record, std::span<const std::uint8_t> data);
    // Removes every record with the id; returns how many.
    std::uint32_t Remove(std::uint32_t id);
    void Clear();

    // f(const StoryMarkRecord&, std::span<const std::uint8_t> data) for each record in order.
    template <typename F> void ForEach(F&& f) const
    {
        for (const auto& record : records_)
            if (!record.removed)
                f(record, Data(record));
    }
    std::span<const std::uint8_t> Data(const StoryMarkRecord& record) const
    {
        return {data_.data() + record.dataOffset, record.dataLength};
    }
    // The records as a block holds them.
    std::uint64_t BlockBytes() const { return std::uint64_t{live_} * sizeof(MarkRecord) + liveData_; }

    // Every record in order, removed ones included (flagged), for walks by position.
    std::span<const StoryMarkRecord> Records() const { return records_; }
    // Removes one record; its place stays until the next Compact.
    void RemoveAt(std::size_t index);
    // Replaces the records by `records`, whose data offsets refer to this buffer.
    void ReplaceRecords(std::vector<StoryMarkRecord> records);
    // Drops the places of removed records.
    void Compact();
    // The live records from `from` on take the order of `order`, which lists each of them by
    // its index once.
    void ReorderFrom(std::size_t from, std::span<const std::size_t> order);
    // Where the live record of the id stands, or Records().size() when there is none.
    std::size_t IndexOf(std::uint32_t id) const;
    // The id of the first bookmark whose name is `name`, ASCII letters compared without case;
    // 0 for none or an empty name.
    std::uint32_t FindBookmark(std::u16string_view name) const;

private:
    // The record at `index` became live, or stopped being live.
    void NoteAdded(std::size_t index);
    void NoteRemoved(const StoryMarkRecord& record);
    void DropNameIndex()
    {
        decltype(bookmarkNames_)().swap(bookmarkNames_);
        namesIndexed_ = false;
    }

    // How many live records an id has, and where the last of them stands.
    struct IdEntry
    {
        std::uint32_t count = 0;
        std::size_t last = 0;
    };

    std::vector<StoryMarkRecord> records_;
    std::vector<std::uint8_t> data_;
    std::unordered_map<std::uint32_t, IdEntry> idCount_;
    // The ids of the live bookmarks by name, ASCII letters in upper case, once FindBookmark has
    // been asked: until then no name is folded or stored.
    mutable std::unordered_map<std::u16string, std::vector<std::uint32_t>> bookmarkNames_;
    mutable bool namesIndexed_ = false;
    std::uint32_t live_ = 0;
    std::uint64_t liveData_ = 0;
};

// One section of the owner's section list, in positions of the story being written.
struct StorySectionRef
{
    std::uint32_t section = 0; // 1-based
    std::uint32_t first = 0;
    std::uint32_t last = 0; // 0 while the section is open
};
using StorySectionList = std::deque<StorySectionRef>;

// What the object writer will write for a run of inline items.
struct ObjectItemsSize
{
    std::uint32_t count = 0; // items it writes; an item it leaves out is not counted
    std::uint64_t bytes = 0;
};

// What the story needs of the importer that owns it.
class StoryOwner
{
public:
    virtual ~StoryOwner() = default;

    virtual std::uint16_t HostVersion() const { return kHighestHostVersion; }
    // The block flag word that every block starts from: character-format extensions always,
    // and the code page, list, run and paragraph extensions as the import decides.
    virtual std::uint16_t BlockFlags() const
    {
        return BlockFlag::CharFormatExtensions | BlockFlag::RunExtensions | BlockFlag::ParagraphExtensions;
    }
    // Written into the code-page record.
    virtual std::uint32_t AnsiCodePage() const { return 1252; }
    // The sections of the story being written, consumed block by block; null when the story
    // carries no section references.
    virtual StorySectionList* Sections() { return nullptr; }
    // A string of the document string list by its 1-based number.
    virtual std::u16string_view DocumentString(std::uint32_t /*number*/) const { return {}; }

    virtual ObjectItemsSize SizeObjectItems(std::span<std::unique_ptr<StoryInlineItem>> /*items*/)
    {
        return {};
    }
    // Writes exactly the bytes that SizeObjectItems announced.
    virtual void WriteObjectItems(std::span<std::uint8_t> /*destination*/,
                                  std::span<std::unique_ptr<StoryInlineItem>> /*items*/)
    {
    }

    // The story was emptied; the table state bound to it goes with it.
    virtual void OnStoryReset() {}
    // Characters first to last were deleted from the story.
    virtual void OnRangeDeleted(std::uint32_t /*first*/, std::uint32_t /*last*/) {}
};

// One written block waiting for the output.
struct TextBlockRecord
{
    CFSharedBuffer bytes; // the complete block; copies share it
    std::uint32_t carried = 0;
    std::vector<AnchorRecord> anchors; // the story's anchors when the block was written
};

// A TextBlockRecord holding a copy of the built-in empty block.
TextBlockRecord MakeEmptyBlockRecord();

// An inclusive range of positions.
struct StoryRange
{
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    bool operator==(const StoryRange&) const = default;
};

// Where each range of `order` starts once CFStory::ReorderRanges has run: ranges that cover a
// stretch of text without a gap are laid into that stretch in the order listed.
std::vector<std::uint32_t> ReorderDestinations(std::span<const StoryRange> order);

class CFStory
{
public:
    explicit CFStory(StoryOwner& owner);
    CFStory(const CFStory&) = delete;
    CFStory& operator=(const CFStory&) = delete;

    StoryOwner& Owner() const { return *owner_; }

    // Room for an ordinary document; once per import.
    void Reserve();
    // Empties the story; lastNestedTableEnd stays.
    void Reset();

    // ---- Building ----

    // The handlers append characters here, then call AppendRun with their key.
    std::u16string& Text() { return text_; }
    const std::u16string& Text() const { return text_; }
    std::uint32_t Length() const { return static_cast<std::uint32_t>(text_.size()); }

    // Covers the characters appended since the last run: the last run grows when its key is the
    // same, else a new run (of length 0 when nothing was appended) follows it.
    void AppendRun(const StoryRunKey& key);
    // The caller has appended the paragraph mark and set paragraph.styleIndex.
    void EndParagraph(StoryParagraph paragraph, const StoryParaFormat& format);
    // Appends U+0000 and, when the story has paragraphs, ends the final paragraph with the last
    // paragraph's format less its borders and list. False without paragraphs.
    bool Close();
    // Returns the row's 1-based number, or 0 (and adds nothing) for a row without cells.
    std::uint32_t AddRow(StoryRowEntry row);
    // Nothing when the buffer for the kind already holds the id.
    void AddMark(const MarkDescriptor& mark);

    // 1-based index of an equal character format, 0 when none.
    std::uint32_t FindCharFormat(const StoryCharFormat& format) const;
    // Appends a format (the caller has found no equal one); returns its 1-based index.
    std::uint32_t AddCharFormat(const StoryCharFormat& format);

    const std::vector<StoryRun>& Runs() const { return runs_; }
    const std::vector<StoryParagraph>& Paragraphs() const { return paragraphs_; }
    // Formats that an edit left unused are dropped when the lists are read.
    const std::vector<StoryCharFormat>& CharFormats()
    {
        SettleFormats();
        return charFormats_;
    }
    const std::vector<StoryParaFormat>& ParaFormats()
    {
        SettleFormats();
        return paraFormats_;
    }
    std::vector<StoryRowEntry>& Rows() { return rows_; }
    const std::vector<StoryRowEntry>& Rows() const { return rows_; }
    std::vector<StoryCellEntry>& Cells() { return cells_; }
    const std::vector<StoryCellEntry>& Cells() const { return cells_; }
    std::vector<CellFormat>& CellFormats() { return cellFormats_; }
    const std::vector<CellFormat>& CellFormats() const { return cellFormats_; }
    std::vector<std::unique_ptr<StoryInlineItem>>& ObjectItems() { return objectItems_; }
    std::vector<AnchorRecord>& Anchors() { return anchors_; }
    const std::vector<AnchorRecord>& Anchors() const { return anchors_; }

    std::uint32_t LastParagraphEnd() const { return lastParagraphEnd_; }
    std::uint32_t ParagraphBase() const { return paragraphBase_; }
    void SetParagraphBase(std::uint32_t base) { paragraphBase_ = base; }
    std::uint32_t LastNestedTableEnd() const { return lastNestedTableEnd_; }
    void SetLastNestedTableEnd(std::uint32_t end) { lastNestedTableEnd_ = end; }

    // ---- Marks ----

    // The first buffer holds marks of kind 0, the second every other kind.
    StoryMarkBuffer& PlainMarks();
    StoryMarkBuffer& OtherMarks();
    const StoryMarkBuffer& PlainMarks() const;
    const StoryMarkBuffer& OtherMarks() const;

    // Detaches the mark from its runs, merging runs that become equal, and drops its records.
    void RemoveMark(std::uint32_t id);
    // Removes the bookmark of that name (ASCII letters compared without case); returns its id.
    std::uint32_t TakeNamedMark(std::u16string_view name);
    // The last run, empty and without a mark, takes one: a mark at a position where an empty
    // run stands already.
    void SetLastRunMark(std::uint32_t id, std::uint8_t state, std::uint8_t kind);
    // Puts the buffer's records in the order of the runs that carry them, dropping the rest.
    void SortMarksByRuns(StoryMarkBuffer& buffer);
    // Gives the marks ids firstId, firstId + 1, ... in text order.
    void RenumberMarks(std::uint32_t firstId);

    // ---- Formats ----

    void RemoveCharFormatIfUnused(std::uint32_t index);
    // Of two adjacent runs of length 0 one goes (the one without a mark when only one has one).
    void CompactRuns();

    // ---- Editing ----

    // Removes characters first to last with their paragraphs, runs, objects and anchors. The
    // range must begin a paragraph when a paragraph ends inside or after it, else 9.
    void DeleteRange(std::uint32_t first, std::uint32_t last)
    {
        const StoryRange range{first, last};
        DeleteRanges({&range, 1});
    }
    // Several disjoint ranges at once, in positions before any of them is deleted; the same as
    // deleting them one by one from the last to the first.
    void DeleteRanges(std::span<const StoryRange> ranges);
    // Puts disjoint ranges of whole paragraphs in a new order, all in one pass: `order` lists
    // them in their new order, and each stretch of text that they cover without a gap is
    // filled again with its ranges in the order listed (see ReorderDestinations). What they
    // carry moves with them, and a run cut by a range keeps its mark only on its first piece.
    // Overlapping ranges, ranges past the end or a paragraph that crosses a range raise 9.
    // Returns where each range now starts, as ReorderDestinations gives it.
    std::vector<std::uint32_t> ReorderRanges(std::span<const StoryRange> order);

    // ---- Serialisation ----

    // Writes the story as one or more blocks (a long story is cut) and empties it.
    void WriteTextBlocks(std::vector<TextBlockRecord>& out);
    // Writes the whole story as one block and empties it.
    void WriteTextBlock(std::vector<TextBlockRecord>& out, bool lastPiece);
    // Cuts the story back to whole paragraphs of at most `limit` characters, its final mark
    // included.
    void Truncate(std::uint32_t limit);

private:
    struct Piece;

    void UseCharFormat(std::uint32_t index, int delta);
    void UseParaFormat(std::uint32_t index, int delta);
    void CountFormatUse();
    void RebuildFormatIndexes();
    // Drops formats that nothing uses, keeping the order of the rest.
    void RemoveUnusedFormats(bool characters, bool paragraphs);
    // The same when only the given formats can have lost their last use: they leave the
    // look-up at once, and the lists when SettleFormats runs (at once when they stand last).
    void DropFormatsIfUnused(std::vector<std::uint32_t> chars, std::vector<std::uint32_t> paras);
    void SettleFormats();
    // Renumbers character, paragraph and cell formats in the order of first use.
    void KeepFormatsInOrderOfUse();
    // Whether the runs follow each other from position 1 without gap or overlap and end at or
    // before the end of the text; `covered` is the last position they cover. Checked after every
    // edit in builds with assertions.
    bool RunsTileText(std::uint32_t& covered) const;
    void CheckRuns(bool wholeText) const;
    // Drops the records of marks that no run carries, after a move.
    void DropMarksWithoutRuns();
    bool RunCarries(std::uint32_t id) const;
    void NoteRunMark(std::size_t runIndex);
    void RebuildMarkSpans();
    // The marks of the runs from index `from` on, taken before those runs are rewritten.
    std::vector<std::uint32_t> MarksFrom(std::size_t from) const;
    // The runs starting at or after position `from` were rewritten; `before` are the marks they
    // carried.
    void RespanMarks(std::uint32_t from, std::span<const std::uint32_t> before);
    // The records of the marks whose first run starts at or after `from` follow their runs again.
    void ReorderMarksFrom(std::uint32_t from);
    // The runs that may carry the mark: [first, last) by index.
    std::pair<std::size_t, std::size_t> MarkRunRange(std::uint32_t id) const;

    StoryOwner* owner_ = nullptr;
    std::u16string text_;
    std::vector<StoryParagraph> paragraphs_;
    std::vector<StoryParaFormat> paraFormats_;
    std::vector<StoryRun> runs_;
    std::vector<StoryCharFormat> charFormats_;
    std::vector<std::unique_ptr<StoryInlineItem>> objectItems_;
    std::vector<AnchorRecord> anchors_;
    std::vector<StoryRowEntry> rows_;
    std::vector<StoryCellEntry> cells_;
    std::vector<CellFormat> cellFormats_;
    StoryMarkBuffer marks_[2];
    std::uint32_t lastNestedTableEnd_ = 0;
    std::uint32_t lastParagraphEnd_ = 0;
    std::uint32_t paragraphBase_ = 0;

    // Format look-ups by content, and how many runs or paragraphs use each format.
    std::unordered_multimap<std::uint64_t, std::uint32_t> charFormatIndex_;
    std::unordered_multimap<std::uint64_t, std::uint32_t> paraFormatIndex_;
    std::vector<std::uint32_t> charFormatUse_;
    std::vector<std::uint32_t> paraFormatUse_;
    // Unused formats wait inside the lists, out of the look-up.
    bool charFormatsSetAside_ = false;
    bool paraFormatsSetAside_ = false;

    // For each mark id that runs carry: a window of run starts that holds all its runs. The
    // first start is exact; the last may lie beyond its last run. Every change of the runs
    // updates the windows of what it rewrote.
    struct MarkSpan
    {
        std::uint32_t firstStart = 0;
        std::uint32_t lastStart = 0;
    };
    std::unordered_map<std::uint32_t, MarkSpan> markSpans_;
    // Each buffer holds at most one record per mark, and the records stand in the text order of
    // their marks' first runs: a mark is added when its first run is the last one, or before it
    // has a run at all, and while it waits for one no other mark is added. A deletion keeps that
    // order; a move puts the records of the marks it moved back in it and drops the records of
    // marks that no run carries, as a sort of every record by its runs would.
    std::vector<std::uint32_t> marksAddedSinceMove_;
    // A piece cut off a long story does not own the importer's table state.
    bool notifyOwner_ = true;
};
