// Assembling the host document stream once every story has been written into text blocks.
#include "frame/error.h"
#include "hoststream/byte_io.h"
#include "hoststream/host_stream.h"
#include "hoststream/story.h"
#include "hoststream/stream_records.h"
#include "import/cf_import.h"

namespace {

// The header and footer stories that a section entry holds, in the order of their blocks, with
// the slot that each is read into and its bit in the entry's content kinds.
struct EntryStory
{
    int slot;
    std::uint16_t kind;
};
// The section's content kinds and flags, as the host stream's records name them.
constexpr std::uint16_t kHeaderKind = static_cast<std::uint16_t>(SectionContent::Header);
constexpr std::uint16_t kFirstHeaderKind = static_cast<std::uint16_t>(SectionContent::FirstHeader);
constexpr std::uint16_t kFooterKind = static_cast<std::uint16_t>(SectionContent::Footer);
constexpr std::uint16_t kFirstFooterKind = static_cast<std::uint16_t>(SectionContent::FirstFooter);
constexpr std::uint16_t kColumnWidthsPresent = static_cast<std::uint16_t>(SectionContent::ColumnWidths);
constexpr std::uint16_t kColumnGapsPresent = static_cast<std::uint16_t>(SectionContent::ColumnGaps);
constexpr std::uint32_t kEqualColumnsFlag = static_cast<std::uint32_t>(SectionFlag::EqualColumns);

constexpr EntryStory kEntryStories[] = {
    {1, kHeaderKind}, {4, kFirstHeaderKind}, {3, kFooterKind}, {5, kFirstFooterKind}};
constexpr std::uint16_t kStoryKinds = kHeaderKind | kFirstHeaderKind | kFooterKind | kFirstFooterKind;
constexpr int kFirstHeaderSlot = 4;
constexpr int kFirstFooterSlot = 5;

constexpr std::uint16_t kLineBetweenColumns = 15;

constexpr std::uint64_t kMaxCount = 0xFFFF;

// A stream size or count that does not fit its field would make a corrupt stream.
std::uint32_t Fits32(std::uint64_t value)
{
    if (value > UINT32_MAX)
        ThrowGeneralError();
    return static_cast<std::uint32_t>(value);
}

std::uint16_t Fits16(std::uint64_t value)
{
    if (value > kMaxCount)
        ThrowGeneralError();
    return static_cast<std::uint16_t>(value);
}

} // namespace

void CFImport::ClearStoryTables()
{
    Story().Reset();
}

void CFImport::WriteOutput()
{
    ClearStoryTables();
    std::uint64_t blockBytes = 0;
    for (TextBlockRecord& block : blocks_) {
        // Floating objects go into the block that anchors them, which grows.
        LayoutDrawingObjects(block);
        blockBytes += block.bytes.Size();
    }
    const std::uint16_t blockCount = Fits16(blocks_.size());
    const std::uint16_t sectionCount = Fits16(sections_.records.size());
    const std::uint32_t sectionBytes = ComputeSectionsSize();
    // Every object has been written into its block.
    ClearDrawingLists();
    drawings_.oleEntries.clear();
    drawings_.oleEntryById.Clear();

    // Header, blocks, the reserved word, the settings record with its size word, the section
    // count and the section entries: every byte of the block is written.
    const std::uint32_t total = Fits32(std::uint64_t{kHostStreamHeaderSize} + blockBytes + 4 +
                                       settings_.WrittenSize() + 2 + std::uint64_t{sectionBytes});
    output_.handle = platform::MemAlloc(total);
    if (output_.handle == platform::kNoMemory)
        ThrowFilterError(FilterResult::OutOfMemory);
    output_.locked = platform::MemLock(output_.handle);
    if (output_.locked == nullptr)
        ThrowFilterError(FilterResult::OutOfMemory);

    ByteWriter out({static_cast<std::uint8_t*>(output_.locked), total});
    WriteHostStreamHeader(out, run_.hostVersion, blockCount);
    for (const TextBlockRecord& block : blocks_)
        out.PutBytes(block.bytes.Bytes());
    out.PutU32(0);
    settings_.Write(out);
    out.PutU16(sectionBytes == 0 ? 0 : sectionCount);
    if (sectionBytes != 0)
        WriteSections(out);
    if (out.Remaining() != 0)
        ThrowGeneralError();

    platform::MemUnlock(output_.handle);
    output_.locked = nullptr;
}

std::uint32_t CFImport::ComputeSectionsSize()
{
    const bool columnRecords = run_.hostVersion >= kListsVersion;
    std::uint64_t total = 0;
    for (SectionRecord& section : sections_.records) {
        SectionHeader& header = section.header;

        // A title page asks for its own header and footer: where the section has only the
        // default one, the title page gets an empty one instead of the default.
        if (section.Has(SectionPropFlag::TitlePage)) {
            if ((section.presentKinds & (kHeaderKind | kFirstHeaderKind)) == kHeaderKind) {
                section.subStreams[kFirstHeaderSlot].assign(1, MakeEmptyBlockRecord());
                section.presentKinds |= kFirstHeaderKind;
            }
            if ((section.presentKinds & (kFooterKind | kFirstFooterKind)) == kFooterKind) {
                section.subStreams[kFirstFooterSlot].assign(1, MakeEmptyBlockRecord());
                section.presentKinds |= kFirstFooterKind;
            }
        }

        // The entry holds exactly the stories that were read for it; each is one block.
        std::uint16_t kinds = static_cast<std::uint16_t>(header.contentKinds & ~kStoryKinds);
        std::uint64_t entry = sizeof(SectionHeader);
        for (const EntryStory& story : kEntryStories) {
            std::vector<TextBlockRecord>& blocks = section.subStreams[story.slot];
            if (blocks.empty())
                continue;
            LayoutDrawingObjects(blocks.front());
            kinds |= story.kind;
            entry += blocks.front().bytes.Size();
        }

        if (columnRecords) {
            entry += sizeof(ColumnRecord);
            ColumnRecord& columns = section.columns;
            std::uint32_t flags = header.sectionFlags;
            const std::uint32_t count = section.columnCount;
            if (count > 1) {
                columns.columnCount = static_cast<std::uint16_t>(count);
                if (section.Has(SectionPropFlag::Separator))
                    columns.lineBetween = kLineBetweenColumns;
                if (section.Has(SectionPropFlag::EqualColumns)) {
                    columns.columnSpacing = section.columnSpaces[0];
                    flags |= kEqualColumnsFlag;
                } else {
                    // Each column's width, and the gap after every column but the last.
                    entry += 8 * std::uint64_t{count} - 4;
                    kinds |= kColumnWidthsPresent | kColumnGapsPresent;
                }
            } else {
                columns.columnCount = 1;
                flags |= kEqualColumnsFlag;
            }
            header.sectionFlags = flags;
        }

        header.contentKinds = kinds;
        header.headSize = sizeof(SectionHeader);
        header.entrySize = Fits32(entry);
        total += entry;
    }
    return Fits32(total);
}

void CFImport::WriteSections(ByteWriter& out)
{
    const bool columnRecords = run_.hostVersion >= kListsVersion;
    for (const SectionRecord& section : sections_.records) {
        const SectionHeader& header = section.header;
        out.Put(header);
        for (const EntryStory& story : kEntryStories) {
            if ((header.contentKinds & story.kind) != 0)
                out.PutBytes(section.subStreams[story.slot].front().bytes.Bytes());
        }
        if (!columnRecords)
            continue;
        out.Put(section.columns);
        const std::uint32_t count = section.columns.columnCount;
        if ((header.contentKinds & kColumnWidthsPresent) != 0) {
            for (std::uint32_t i = 0; i < count; ++i)
                out.PutU32(section.columnWidths[i]);
        }
        if ((header.contentKinds & kColumnGapsPresent) != 0) {
            for (std::uint32_t i = 0; i + 1 < count; ++i)
                out.PutU32(section.columnSpaces[i]);
        }
    }
}
