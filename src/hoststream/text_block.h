// CFTextBlock: decodes one text block of a host stream in place.
//
// A block is the text of one piece of a story followed by every table that describes it. The
// reader checks that each part lies inside the block (the block's own restLength bounds it, and
// the stream bounds the block), records where each table stands, and gives the text as UTF-16
// whatever the block holds. It points into the stream, which must outlive the reader.
#pragma once

#include "frame/shared_buffer.h"
#include "hoststream/records.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The parts of a block in the order in which they stand. For the lists that carry their own
// count (NestedRows to StringList) the part begins at the count word. An absent part has the
// offset at which it would stand.
enum class BlockPart : std::uint8_t
{
    Text,
    RestLength,
    Counts,
    Runs,
    CharFormats,
    Paragraphs,
    ParaFormats,
    ObjectItems,
    TableRows,
    CellFormats,
    Marks,
    CharFormatExtensions,
    CodePage,
    ParaFormatExtensions,
    RunExtensions,
    ParagraphExtensions,
    NestedRows,
    ObjectRecords,
    SectionRefs,
    StringList,
    End, // the end of the last part
};
inline constexpr int kBlockPartCount = static_cast<int>(BlockPart::End) + 1;

// Entries that are a head followed by a payload whose size the head gives
// (Head::PayloadSize()). The reader has checked that every entry lies inside the block.
template <typename Head> class EntryList
{
public:
    struct Entry
    {
        const Head& head;
        std::span<const std::uint8_t> payload;
    };

    class Iterator
    {
    public:
        Iterator(const std::uint8_t* at, std::uint32_t left) : at_(at), left_(left) {}
        Entry operator*() const
        {
            const auto& head = *reinterpret_cast<const Head*>(at_);
            return {head, {at_ + sizeof(Head), static_cast<std::size_t>(head.PayloadSize())}};
        }
        Iterator& operator++()
        {
            at_ += sizeof(Head) + static_cast<std::size_t>((**this).head.PayloadSize());
            --left_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return left_ == other.left_; }

    private:
        const std::uint8_t* at_ = nullptr;
        std::uint32_t left_ = 0;
    };

    EntryList() = default;
    EntryList(std::span<const std::uint8_t> bytes, std::uint32_t count) : bytes_(bytes), count_(count) {}

    std::uint32_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    Iterator begin() const { return {bytes_.data(), count_}; }
    Iterator end() const { return {bytes_.data() + bytes_.size(), 0}; }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint32_t count_ = 0;
};

using MarkList = EntryList<MarkRecord>;
using ObjectItemList = EntryList<ObjectItemHead>;
using ObjectRecordList = EntryList<ObjectRecord>;
using TableRowList = EntryList<TableRowRecord>;

// The cells of one row entry.
inline std::span<const TableCellRecord> RowCells(const TableRowList::Entry& row)
{
    return {reinterpret_cast<const TableCellRecord*>(row.payload.data()),
            row.payload.size() / sizeof(TableCellRecord)};
}

class CFTextBlock
{
public:
    CFTextBlock() = default;
    CFTextBlock(const CFTextBlock& other) { *this = other; }
    // Copies every field, shares the widened text and copies the collected strings.
    CFTextBlock& operator=(const CFTextBlock& other);

    // Decodes the block at the start of `bytes`, which reach to the end of the stream. Raises 1
    // when a run, character-format, paragraph or paragraph-format count is 0, and 9 when a part
    // runs past the block or the block past the stream, or when 8-bit text does not convert to
    // the length that its last paragraph gives. With collectStrings the block's string list is
    // collected into Strings().
    void Parse(std::span<const std::uint8_t> bytes, bool collectStrings = false);
    // Parses at Next().
    void ParseNext(bool collectStrings = false) { Parse(next_, collectStrings); }
    // Forgets the parsed block; the widened text and the strings stay.
    void Reset();
    // Reset, and drops the widened text and the strings.
    void Clear();

    // The bytes after the block last parsed, to the end of the stream.
    std::span<const std::uint8_t> Next() const { return next_; }
    void SetNext(std::span<const std::uint8_t> next) { next_ = next; }
    bool Parsed() const { return !region_.empty(); }

    // From the head to the end that restLength gives.
    std::span<const std::uint8_t> Region() const { return region_; }
    const std::uint8_t* BlockStart() const { return region_.data(); }
    // From the head to the end of the last part.
    std::uint32_t BlockLength() const { return offsets_[static_cast<int>(BlockPart::End)]; }
    std::uint32_t Offset(BlockPart part) const { return offsets_[static_cast<int>(part)]; }

    std::uint32_t CharCount() const { return charCount_; }
    std::uint32_t RestLength() const { return restLength_; }
    std::uint32_t UnitSize() const { return unitSize_; }
    std::uint16_t Flags() const { return flags_; }
    bool Has(BlockFlag flag) const { return HasFlag(flags_, flag); }
    // The code page of 8-bit text; 0 when the block has no code-page record.
    std::uint32_t CodePage() const { return codePage_; }

    // The n characters and the final paragraph mark, as UTF-16.
    std::u16string_view Text() const { return text_; }
    // The block's own 8-bit text (n + 1 bytes); empty for a UTF-16 block.
    std::span<const std::uint8_t> RawText() const { return rawText_; }

    std::span<const RunRecord> Runs() const { return runs_; }
    std::span<const CharFormat> CharFormats() const { return charFormats_; }
    std::span<const ParagraphRecord> Paragraphs() const { return paragraphs_; }
    std::span<const ParaFormat> ParaFormats() const { return paraFormats_; }
    ObjectItemList ObjectItems() const { return objectItems_; }
    TableRowList TableRows() const { return tableRows_; }
    // Only when the block has table rows.
    std::span<const BlockCellFormat> CellFormats() const { return cellFormats_; }
    MarkList Marks() const { return marks_; }

    // Empty when the block lacks the table.
    std::span<const CharFormatExtension> CharFormatExtensions() const { return charFormatExtensions_; }
    const CodePageRecord* CodePageEntry() const { return codePageRecord_; }
    std::span<const ParaFormatExtension> ParaFormatExtensions() const { return paraFormatExtensions_; }
    std::span<const RunExtension> RunExtensions() const { return runExtensions_; }
    std::span<const ParagraphExtension> ParagraphExtensions() const { return paragraphExtensions_; }
    TableRowList NestedRows() const { return nestedRows_; }
    ObjectRecordList ObjectRecords() const { return objectRecords_; }
    std::span<const SectionRefRecord> SectionRefs() const { return sectionRefs_; }
    std::uint32_t StringCount() const { return stringCount_; }
    // The strings after their count, each with its NUL unit.
    std::span<const std::uint8_t> StringBytes() const { return stringBytes_; }

    // Collected by Parse with collectStrings; a parse without it keeps the previous list empty.
    const std::vector<std::u16string>& Strings() const { return strings_; }
    bool StringsCollected() const { return stringsCollected_; }

private:
    void Widen8BitText(std::span<const std::uint8_t> raw);

    std::span<const std::uint8_t> next_;
    std::span<const std::uint8_t> region_;
    std::uint32_t offsets_[kBlockPartCount] = {};
    std::uint32_t charCount_ = 0;
    std::uint32_t restLength_ = 0;
    std::uint32_t unitSize_ = 0;
    std::uint16_t flags_ = 0;
    std::uint32_t codePage_ = 0;

    std::u16string_view text_;
    std::span<const std::uint8_t> rawText_;
    bool textConverted_ = false; // text_ points into conversion_

    std::span<const RunRecord> runs_;
    std::span<const CharFormat> charFormats_;
    std::span<const ParagraphRecord> paragraphs_;
    std::span<const ParaFormat> paraFormats_;
    ObjectItemList objectItems_;
    TableRowList tableRows_;
    std::span<const BlockCellFormat> cellFormats_;
    MarkList marks_;
    std::span<const CharFormatExtension> charFormatExtensions_;
    const CodePageRecord* codePageRecord_ = nullptr;
    std::span<const ParaFormatExtension> paraFormatExtensions_;
    std::span<const RunExtension> runExtensions_;
    std::span<const ParagraphExtension> paragraphExtensions_;
    TableRowList nestedRows_;
    ObjectRecordList objectRecords_;
    std::span<const SectionRefRecord> sectionRefs_;
    std::uint32_t stringCount_ = 0;
    std::span<const std::uint8_t> stringBytes_;

    // UTF-16 text of an 8-bit block, or of a UTF-16 block whose text stands at an odd address.
    CFSharedBuffer conversion_;
    std::vector<std::u16string> strings_;
    bool stringsCollected_ = false;
};

// The exporter's walk over the main story: the current block and the block after it, parsed
// once each. `blocksLeft` counts the blocks still to visit, the current one included.
class CFTextBlockWalk
{
public:
    // The first block starts `first`; `blockCount` blocks belong to the story.
    void Start(std::span<const std::uint8_t> first, std::uint32_t blockCount);
    // Advances to the next block; with collectStrings its string list is collected.
    void NextTextBlock(bool collectStrings);
    // The block after the current one, parsed without collecting strings; null when none.
    const CFTextBlock* PeekNext();
    // Whether the next block's first run carries the mark `openMarkId` (0: no mark is open).
    bool NextBlockContinuesMark(std::uint32_t openMarkId);

    CFTextBlock& Current() { return current_; }
    const CFTextBlock& Current() const { return current_; }
    std::uint32_t BlocksLeft() const { return blocksLeft_; }
    bool HasNext() const { return blocksLeft_ > 1; }

private:
    CFTextBlock current_;
    CFTextBlock lookAhead_;
    bool lookAheadValid_ = false;
    std::uint32_t blocksLeft_ = 0;
};

// The built-in empty block: a story of no characters, with one run, one character format (Arial,
// 10 pt), one paragraph and one paragraph format. The export knows it by its address, so a copy
// of its bytes elsewhere is an ordinary block.
std::span<const std::uint8_t> BuiltInEmptyBlock();
inline bool IsBuiltInEmptyBlock(std::span<const std::uint8_t> block)
{
    return block.data() == BuiltInEmptyBlock().data();
}
