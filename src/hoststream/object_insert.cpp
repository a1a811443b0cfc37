#include "hoststream/object_insert.h"

#include "frame/error.h"
#include "hoststream/byte_io.h"
#include "hoststream/text_block.h"

#include <algorithm>
#include <cstring>

namespace {

// A block's positions are 16-bit, its final paragraph mark included.
constexpr std::uint64_t kMaxPosition = 0xFFFF;
constexpr std::uint64_t kMaxCount = 0xFFFF;
constexpr std::uint64_t kMaxBlockSize = 0xFFFFFFF0u;

constexpr char16_t kAnchorCharacter = u'\x01';

std::uint16_t Position16(std::uint64_t value)
{
    if (value > kMaxPosition)
        ThrowGeneralError();
    return static_cast<std::uint16_t>(value);
}

// Where the inline objects go, in the order in which they stand in the new text.
class PositionShift
{
public:
    explicit PositionShift(std::span<const std::uint32_t> sorted) : sorted_(sorted) {}

    // Objects that stand before position q of the block as written: those inserted below q.
    std::uint32_t Before(std::uint32_t q) const
    {
        return static_cast<std::uint32_t>(std::lower_bound(sorted_.begin(), sorted_.end(), q) -
                                          sorted_.begin());
    }
    // Objects inserted at or before q: a character at q, or the end of a range that reaches q,
    // moves past all of them.
    std::uint32_t AtOrBefore(std::uint32_t q) const
    {
        return static_cast<std::uint32_t>(std::upper_bound(sorted_.begin(), sorted_.end(), q) -
                                          sorted_.begin());
    }
    // A range [first, last] once the objects are in: it starts after the objects before it and
    // takes in those inserted inside it.
    void Range(Le16& first, Le16& last) const
    {
        const std::uint32_t f = first;
        const std::uint32_t l = last;
        first = Position16(std::uint64_t{f} + Before(f));
        last = Position16(std::uint64_t{l} + AtOrBefore(l));
    }

private:
    std::span<const std::uint32_t> sorted_;
};

template <typename T> void PutAll(ByteWriter& out, std::span<const T> records)
{
    out.PutBytes({reinterpret_cast<const std::uint8_t*>(records.data()), records.size_bytes()});
}

} // namespace

std::span<std::uint8_t> BlockObjectInsertions::AddObjectRecord(std::uint32_t size)
{
    if (size <= sizeof(ObjectRecord))
        return {};
    auto& bytes = records_.emplace_back(size, std::uint8_t{0});
    reinterpret_cast<ObjectRecord*>(bytes.data())->payloadSize =
        static_cast<std::uint32_t>(size - sizeof(ObjectRecord));
    return bytes;
}

std::span<std::uint8_t> BlockObjectInsertions::AddInlineObject(std::uint32_t size, std::uint32_t position)
{
    if (size < sizeof(ObjectItemHead))
        ThrowGeneralError();
    auto& entry = inlines_.emplace_back();
    entry.position = position;
    entry.bytes.assign(size, 0);
    reinterpret_cast<ObjectItemHead*>(entry.bytes.data())->payloadSize =
        static_cast<std::uint32_t>(size - sizeof(ObjectItemHead));
    return entry.bytes;
}

void BlockObjectInsertions::Apply(CFSharedBuffer& block)
{
    if (Empty())
        return;
    CFTextBlock parsed;
    parsed.Parse(block.Bytes());
    if (parsed.UnitSize() != 2)
        ThrowGeneralError();
    const std::uint32_t n = parsed.CharCount();
    const std::span<const std::uint8_t> region = parsed.Region();
    auto at = [&](BlockPart part) { return parsed.Offset(part); };
    auto between = [&](BlockPart first, BlockPart last) {
        return region.subspan(at(first), at(last) - at(first));
    };

    // The inline objects in the order of the new text: by position, and in the order in which
    // they were added at one position.
    for (auto& entry : inlines_)
        entry.position = std::clamp<std::uint32_t>(entry.position, 1, n + 1);
    std::stable_sort(inlines_.begin(), inlines_.end(),
                     [](const Inline& a, const Inline& b) { return a.position < b.position; });
    std::vector<std::uint32_t> positions;
    positions.reserve(inlines_.size());
    std::uint64_t inlineBytes = 0;
    for (const auto& entry : inlines_) {
        positions.push_back(entry.position);
        inlineBytes += entry.bytes.size();
    }
    const PositionShift shift(positions);
    const std::uint64_t added = inlines_.size();
    const std::uint64_t newN = std::uint64_t{n} + added;
    if (newN + 1 > kMaxPosition)
        ThrowGeneralError();
    const std::uint32_t atEnd = static_cast<std::uint32_t>(added - shift.Before(n + 1));

    // Runs: each takes in the objects inside it. No run reaches the final paragraph mark, so the
    // objects placed there join the last run, or, when that run belongs to a mark, a run of
    // their own with its key and no mark.
    std::vector<RunRecord> runs(parsed.Runs().begin(), parsed.Runs().end());
    for (auto& run : runs) {
        const std::uint32_t start = run.start;
        const std::uint32_t length = run.length;
        const std::uint64_t newStart = start + std::uint64_t{shift.Before(start)};
        std::uint64_t newLength = 0;
        if (length != 0) {
            const std::uint32_t last = start + length - 1;
            newLength = last + std::uint64_t{shift.AtOrBefore(last)} - newStart + 1;
        }
        run.start = Position16(newStart);
        run.length = Position16(newLength);
    }
    bool addedRun = false;
    RunRecord endRun{};
    if (atEnd != 0) {
        RunRecord& last = runs.back();
        if (last.markId == 0) {
            last.length = Position16(std::uint64_t{last.length} + atEnd);
        } else {
            endRun = last;
            endRun.markId = 0;
            endRun.markState = 0;
            endRun.markKind = 0;
            endRun.start = Position16(std::uint64_t{last.start} + last.length);
            endRun.length = Position16(atEnd);
            addedRun = true;
        }
    }
    const bool runExtensions = parsed.Has(BlockFlag::RunExtensions);

    std::vector<ParagraphRecord> paragraphs(parsed.Paragraphs().begin(), parsed.Paragraphs().end());
    for (auto& paragraph : paragraphs)
        shift.Range(paragraph.start, paragraph.end);
    std::vector<SectionRefRecord> sectionRefs(parsed.SectionRefs().begin(), parsed.SectionRefs().end());
    for (auto& ref : sectionRefs)
        shift.Range(ref.first, ref.last);

    // Each new item follows the items of the objects before it in the text.
    std::vector<std::uint32_t> itemsBefore(inlines_.size());
    {
        const std::u16string_view text = parsed.Text();
        const std::uint32_t itemCount = parsed.ObjectItems().Count();
        std::uint32_t anchors = 0;
        std::uint32_t scanned = 1; // the next position to look at
        for (std::size_t i = 0; i < inlines_.size(); ++i) {
            for (; scanned < inlines_[i].position; ++scanned) {
                if (text[scanned - 1] == kAnchorCharacter)
                    ++anchors;
            }
            itemsBefore[i] = std::min(anchors, itemCount);
        }
    }

    const bool hadRecordList = parsed.Has(BlockFlag::ObjectRecords);
    const std::uint64_t oldRecords = parsed.ObjectRecords().Count();
    std::uint64_t recordBytes = 0;
    for (const auto& record : records_)
        recordBytes += record.size();
    if (parsed.ObjectItems().Count() + added > kMaxCount || oldRecords + records_.size() > kMaxCount ||
        std::uint64_t{parsed.Runs().size()} + (addedRun ? 1 : 0) > kMaxCount)
        ThrowGeneralError();

    const std::uint64_t tail = region.size() - at(BlockPart::End);
    std::uint64_t rest = parsed.RestLength() + inlineBytes + recordBytes;
    if (addedRun)
        rest += sizeof(RunRecord) + (runExtensions ? sizeof(RunExtension) : 0);
    if (!records_.empty() && !hadRecordList)
        rest += 2;
    const std::uint64_t size = sizeof(TextBlockHead) + 2 * (newN + 1) + 4 + rest;
    if (size > kMaxBlockSize)
        ThrowGeneralError();

    CFSharedBuffer rebuilt;
    auto* bytes = rebuilt.Resize(static_cast<std::uint32_t>(size), CFSharedBuffer::ResizeZeroTail);
    ByteWriter out({bytes, static_cast<std::size_t>(size)});

    auto& head = out.Emplace<TextBlockHead>();
    head.charCount = static_cast<std::uint16_t>(newN);
    head.textKind = static_cast<std::uint16_t>(TextKind::Utf16);
    {
        const std::u16string_view text = parsed.Text();
        std::size_t next = 0;
        for (std::uint32_t p = 1; p <= n + 1; ++p) {
            for (; next < inlines_.size() && inlines_[next].position == p; ++next)
                out.PutU16(kAnchorCharacter);
            out.PutU16(text[p - 1]);
        }
    }
    out.PutU32(static_cast<std::uint32_t>(rest));

    TextBlockCounts counts = *reinterpret_cast<const TextBlockCounts*>(region.data() + at(BlockPart::Counts));
    counts.runCount = static_cast<std::uint16_t>(runs.size() + (addedRun ? 1 : 0));
    counts.objectItemCount = static_cast<std::uint16_t>(parsed.ObjectItems().Count() + added);
    if (!records_.empty())
        counts.flags = static_cast<std::uint16_t>(counts.flags | BlockFlag::ObjectRecords);
    out.Put(counts);

    PutAll<RunRecord>(out, runs);
    if (addedRun)
        out.Put(endRun);
    PutAll(out, parsed.CharFormats());
    PutAll<ParagraphRecord>(out, paragraphs);
    PutAll(out, parsed.ParaFormats());

    {
        std::uint32_t index = 0;
        std::size_t next = 0;
        auto putNew = [&](std::uint32_t before) {
            for (; next < inlines_.size() && itemsBefore[next] == before; ++next)
                out.PutBytes(inlines_[next].bytes);
        };
        putNew(0);
        for (const auto& item : parsed.ObjectItems()) {
            out.Put(item.head);
            out.PutBytes(item.payload);
            putNew(++index);
        }
    }

    for (const auto& row : parsed.TableRows()) {
        out.Put(row.head);
        for (TableCellRecord cell : RowCells(row)) {
            shift.Range(cell.start, cell.end);
            out.Put(cell);
        }
    }
    // Cell formats, marks and the extension tables up to the run extensions.
    out.PutBytes(between(BlockPart::CellFormats, BlockPart::RunExtensions));
    if (runExtensions) {
        PutAll(out, parsed.RunExtensions());
        if (addedRun)
            out.Put(parsed.RunExtensions().back());
    }
    out.PutBytes(between(BlockPart::ParagraphExtensions, BlockPart::ObjectRecords));

    if (hadRecordList || !records_.empty()) {
        out.PutU16(static_cast<std::uint16_t>(oldRecords + records_.size()));
        out.PutBytes(parsed.ObjectRecords().Bytes());
        for (auto& record : records_) {
            auto& entry = *reinterpret_cast<ObjectRecord*>(record.data());
            const std::uint32_t anchor = entry.anchorPosition;
            entry.anchorPosition = Position16(anchor + std::uint64_t{shift.Before(anchor)});
            out.PutBytes(record);
        }
    }
    if (parsed.Has(BlockFlag::SectionRefs)) {
        out.PutU16(static_cast<std::uint16_t>(sectionRefs.size()));
        PutAll<SectionRefRecord>(out, sectionRefs);
    }
    out.PutBytes(between(BlockPart::StringList, BlockPart::End));
    out.PutBytes(region.subspan(at(BlockPart::End), static_cast<std::size_t>(tail)));
    if (out.Remaining() != 0)
        ThrowGeneralError();

    block = std::move(rebuilt);
    records_.clear();
    inlines_.clear();
}

std::span<const std::uint8_t> ObjectArchiveStorage(std::span<const std::uint8_t> payload)
{
    if (payload.size() <= sizeof(CQzobjItem))
        return {};
    const auto& head = *reinterpret_cast<const CQzobjItem*>(payload.data());
    const std::uint64_t size = payload.size();
    const std::uint64_t first = head.archiveSize;
    // The host counts everything after the first word; the import counts up to the end of the
    // data and leaves out the two reserved words and the size in pixels that follow it.
    constexpr std::uint64_t kHostForm = 4;
    constexpr std::uint64_t kImportForm = 16;
    if (first + kHostForm != size && first + kImportForm != size)
        return {};
    const std::uint64_t length = head.storageSize;
    if (length >= first || sizeof(CQzobjItem) + length > size)
        return {};
    if (head.classNameLength != sizeof(kObjectArchiveClass) ||
        std::memcmp(head.className, kObjectArchiveClass, sizeof(kObjectArchiveClass)) != 0)
        return {};
    return payload.subspan(sizeof(CQzobjItem), static_cast<std::size_t>(length));
}
