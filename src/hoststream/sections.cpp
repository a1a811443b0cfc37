/*
 * Turns the section table of a host stream into one record of header and footer stories for each
 * section met in the text. The table is first split into entries and missing distances are filled
 * in; the stories are then settled by walking the text blocks and their section references, since
 * a section may take a story from another one. A last pass marks where stories stop and drops
 * repeats. Entries and stories refer to bytes of the stream rather than owning them, so the stream
 * must outlive both.
 */
#include "hoststream/sections.h"

#include "hoststream/byte_io.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int16_t kStoryDistance = 567;   // a header or footer without its distance
constexpr std::int16_t kNoStoryDistance = 720; // a section without header or footer

// The three story tables share one index, which also selects an entry's blocks, distances and
// inheritance words. A reordering has to be made in all of them, and it changes the order in which
// blocks are read from an entry.
constexpr SectionContent kStoryContent[kSectionStoryCount] = {
    SectionContent::Header, SectionContent::FirstHeader, SectionContent::Footer, SectionContent::FirstFooter};
constexpr SectionFlag kStoryInherit[kSectionStoryCount] = {
    SectionFlag::InheritHeader, SectionFlag::InheritFirstHeader, SectionFlag::InheritFooter,
    SectionFlag::InheritFirstFooter};
constexpr HeaderFooterSlot kStorySlot[kSectionStoryCount] = {
    HeaderFooterSlot::Header, HeaderFooterSlot::FirstHeader, HeaderFooterSlot::Footer,
    HeaderFooterSlot::FirstFooter};
constexpr SectionContent kExtraContent[4] = {SectionContent::ExtraList1, SectionContent::ExtraList2,
                                             SectionContent::ExtraList3, SectionContent::ExtraList4};

std::uint32_t ReadU32At(std::span<const std::uint8_t> bytes, std::uint32_t index)
{
    // Whole values only: a list of 8 bytes accepts indexes 0 and 1 and raises at 2. An absent list
    // raises at index 0.
    if (std::size_t{index} >= bytes.size() / 4)
        ThrowFilterError(FilterResult::General);
    Le32 value;
    std::memcpy(&value, bytes.data() + 4 * std::size_t{index}, 4);
    return value;
}

// An empty span means that no story is given, while the built-in empty block is a story stated to
// be blank. Only a block that is neither counts as real.
bool IsRealBlock(std::span<const std::uint8_t> block)
{
    return !block.empty() && !IsBuiltInEmptyBlock(block);
}

bool IsMissingOrEmpty(std::span<const std::uint8_t> block)
{
    return block.empty() || IsBuiltInEmptyBlock(block);
}

} // namespace

std::uint32_t HostSectionEntry::ColumnWidth(std::uint32_t index) const
{
    return ReadU32At(columnWidths, index);
}

// Gaps lie between columns, so three columns have gaps 0 and 1 only.
std::uint32_t HostSectionEntry::ColumnGap(std::uint32_t index) const
{
    return ReadU32At(columnGaps, index);
}

// Appends `count` entries and returns the bytes they span in `table`. The result is the sum of the
// stated entry sizes, whatever the parts inside used.
std::size_t ReadHostSections(std::vector<HostSectionEntry>& entries, std::span<const std::uint8_t> table,
                             std::uint32_t count)
{
    std::size_t position = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        HostSectionEntry entry;
        auto& header = entry.header;
        // The defaults go in first, because a stored head may be shorter than SectionHeader and
        // then leaves the later fields untouched.
        header = UnnormalizedSectionHeader();

        if (position > table.size())
            ThrowFilterError(FilterResult::General);
        ByteReader start(table.subspan(position));
        const auto entrySize = start.ReadU32();
        const auto headSize = start.ReadU32();
        // Both sizes count from the first byte of the entry, their own words included. Comparing
        // with what is left of the table avoids a sum that could overflow.
        if (entrySize > table.size() - position || headSize > entrySize)
            ThrowFilterError(FilterResult::General);
        auto bytes = table.subspan(position, entrySize);
        // A head longer than SectionHeader is cut here; its extra bytes are passed over by the
        // skip of the full head size below.
        std::memcpy(&header, bytes.data(), std::min<std::size_t>(headSize, sizeof(SectionHeader)));

        // Every part must stand inside the entry.
        ByteReader reader(bytes);
        reader.Skip(headSize);
        for (int story = 0; story < kSectionStoryCount; ++story) {
            if (!HasFlag(header.contentKinds, kStoryContent[story]))
                continue;
            CFTextBlock block;
            // No length is stored before a story. The block is parsed from all that remains of the
            // entry, and its region tells how many bytes belong to it.
            block.Parse(reader.Rest());
            auto length = block.Region().size();
            entry.blocks[story] = reader.TakeBytes(length);
        }
        for (int list = 0; list < 4; ++list) {
            if (!HasFlag(header.contentKinds, kExtraContent[list]))
                continue;
            auto recordCount = reader.ReadU16();
            auto first = reader.Offset();
            for (std::uint32_t r = 0; r < recordCount; ++r) {
                const auto& head = reader.Read<ExtraRecordHead>();
                // The payload size comes from the stream, so it is checked against the remaining
                // bytes before the skip relies on it.
                if (head.PayloadSize() > reader.Remaining())
                    reader.Fail();
                reader.Skip(head.payloadSize);
            }
            // The kept span holds the records with their heads but not the count word before them.
            if (recordCount != 0)
                entry.extras[list] = {recordCount, bytes.subspan(first, reader.Offset() - first)};
        }

        // An entry may end without a column record. It then becomes one column with the
        // equal-columns flag set, so no width or gap list is expected.
        if (reader.Remaining() < sizeof(ColumnRecord)) {
            entry.columns.columnCount = 1;
            header.sectionFlags = header.sectionFlags | static_cast<std::uint32_t>(SectionFlag::EqualColumns);
        } else {
            entry.columns = reader.Read<ColumnRecord>();
            if (!HasFlag(header.sectionFlags, SectionFlag::EqualColumns)) {
                std::uint32_t columns = entry.columns.columnCount;
                // With three unequal columns the widths take 12 bytes and the gaps 8. The test for
                // two columns also keeps `columns - 1` from wrapping at zero.
                if (HasFlag(header.contentKinds, SectionContent::ColumnWidths) && columns != 0)
                    entry.columnWidths = reader.TakeBytes(4 * std::size_t{columns});
                if (HasFlag(header.contentKinds, SectionContent::ColumnGaps) && columns >= 2)
                    entry.columnGaps = reader.TakeBytes(4 * std::size_t{columns - 1});
            }
        }
        entries.push_back(entry);
        // Moves by the stated size, so unread bytes at the end of an entry do not shift the next
        // one.
        position += entrySize;
    }
    return position;
}

// Settles the plain header and footer distances; those of the first-page stories stay as read. A
// negative distance counts as not given. With only a first-page header at 400, the header distance
// becomes 400; if that one is -1 it becomes 567. With neither story, 720 replaces whatever was
// stored.
void ApplySectionDefaults(std::vector<HostSectionEntry>& entries)
{
    auto apply = [](HostSectionEntry& entry, SectionStory story, SectionStory first) {
        auto& distances = entry.header.distances;
        auto kinds = entry.header.contentKinds;
        auto& distance = distances[static_cast<int>(story)];
        if (HasFlag(kinds, kStoryContent[static_cast<int>(story)])) {
            if (distance < 0)
                distance = kStoryDistance;
        } else if (HasFlag(kinds, kStoryContent[static_cast<int>(first)])) {
            std::int16_t firstDistance = distances[static_cast<int>(first)];
            distance = firstDistance < 0 ? kStoryDistance : firstDistance;
        } else {
            distance = kNoStoryDistance;
        }
    };
    for (auto& entry : entries) {
        apply(entry, SectionStory::Header, SectionStory::FirstHeader);
        apply(entry, SectionStory::Footer, SectionStory::FirstFooter);
    }
}

// Raises on a count of zero, so a returned list has at least one entry, which ReadSectionStories
// requires.
std::vector<HostSectionEntry> ReadSectionTable(const HostStreamLayout& layout)
{
    ByteReader reader(layout.SectionTable());
    auto count = reader.ReadU16();
    if (count == 0)
        ThrowFilterError(FilterResult::General);
    std::vector<HostSectionEntry> entries;
    entries.reserve(count);
    ReadHostSections(entries, reader.Rest(), count);
    ApplySectionDefaults(entries);
    return entries;
}

namespace {

// Follows the chains of inheritance words of one story kind, once for every section.
class InheritanceChains
{
public:
    // Keeps a reference to `entries`, which must stay alive and unchanged while the chains are in
    // use.
    InheritanceChains(const std::vector<HostSectionEntry>& entries, int story)
        : entries_(entries), story_(story), state_(entries.size(), State::Unknown), result_(entries.size())
    {
    }

    // The block that section `number` (1-based) takes through its inheritance word.
    std::span<const std::uint8_t> Resolve(std::uint32_t number)
    {
        // Walk to a section whose word is 0, or to a section already settled, or round a loop.
        std::vector<std::uint32_t> path;
        // `number` must lie between 1 and the section count, as it is used as an index unchecked.
        // If section 3 names 2, 2 names 1 and 1 has word 0, all three get the block of section 1;
        // blocks that 2 or 3 hold themselves are not looked at.
        auto current = number;
        std::span<const std::uint8_t> found;
        for (;;) {
            auto index = current - 1;
            if (state_[index] == State::Done) {
                found = result_[index];
                break;
            }
            if (state_[index] == State::OnPath) {
                found = {}; // a loop: nothing applies
                break;
            }
            // Marked before the next step, so that a chain coming back to this section is
            // recognised and the walk ends.
            state_[index] = State::OnPath;
            path.push_back(index);
            std::uint32_t next = entries_[index].header.inheritFrom[story_];
            if (next == 0) {
                found = entries_[index].blocks[story_];
                break;
            }
            if (next > entries_.size())
                ThrowFilterError(FilterResult::BadStructure);
            current = next;
        }
        // Everything on the path shares the outcome, a loop's empty one included. Later calls stop
        // at the first settled section, so a long chain is walked once.
        for (auto index : path) {
            state_[index] = State::Done;
            result_[index] = found;
        }
        return found;
    }

private:
    enum class State : std::uint8_t
    {
        Unknown,
        OnPath,
        Done,
    };
    const std::vector<HostSectionEntry>& entries_;
    int story_ = 0;
    std::vector<State> state_;
    // Meaningful only where the state is Done.
    std::vector<std::span<const std::uint8_t>> result_;
};

// Takes the entry's blocks as they are, without following inheritance words or flags.
SectionStories OwnStories(const HostSectionEntry& entry, std::uint32_t number)
{
    SectionStories stories;
    stories.sectionNumber = number;
    for (int story = 0; story < kSectionStoryCount; ++story)
        stories.Block(kStorySlot[story]) = entry.blocks[story];
    stories.titlePage = !stories.Block(HeaderFooterSlot::FirstHeader).empty() ||
                        !stories.Block(HeaderFooterSlot::FirstFooter).empty();
    return stories;
}

// Runs forward over the records, because a blank put into a later record must be seen when that
// record's turn comes.
void Tidy(std::vector<SectionStories>& records)
{
    const auto empty = BuiltInEmptyBlock();
    for (std::size_t r = 0; r < records.size(); ++r) {
        auto& record = records[r];
        auto* next = r + 1 < records.size() ? &records[r + 1] : nullptr;
        // A story ends where the next section has none of its own.
        for (auto slot : {HeaderFooterSlot::Header, HeaderFooterSlot::Footer})
            if (next != nullptr && IsRealBlock(record.Block(slot)) && next->Block(slot).empty())
                next->Block(slot) = empty;
        if (!record.titlePage) {
            record.Block(HeaderFooterSlot::FirstHeader) = {};
            record.Block(HeaderFooterSlot::FirstFooter) = {};
            continue;
        }
        const std::pair<HeaderFooterSlot, HeaderFooterSlot> pairs[] = {
            {HeaderFooterSlot::FirstHeader, HeaderFooterSlot::Header},
            {HeaderFooterSlot::FirstFooter, HeaderFooterSlot::Footer}};
        for (auto [first, plain] : pairs) {
            // A title page can exist for one story only. With a first footer and a real header but
            // no first header, the first page takes the plain header.
            if (!IsMissingOrEmpty(record.Block(first)) || !IsRealBlock(record.Block(plain)))
                continue;
            record.Block(first) = record.Block(plain);
            // The copy would otherwise carry on to the next title page that states no story of its
            // own. Only the nearest one needs the blank, and it may still take its own plain story
            // when its turn comes.
            for (auto later = r + 1; later < records.size(); ++later) {
                if (records[later].titlePage) {
                    if (records[later].Block(first).empty())
                        records[later].Block(first) = empty;
                    break;
                }
            }
        }
    }
}

} // namespace

std::vector<SectionStories> ReadSectionStories(const HostStreamLayout& layout,
                                               const std::vector<HostSectionEntry>& entries)
{
    if (entries.empty())
        ThrowFilterError(FilterResult::General);
    std::vector<SectionStories> records;
    // The result when the text gives no section references to follow: one record from the first
    // entry.
    auto single = [&] {
        records.assign(1, OwnStories(entries[0], 1));
        Tidy(records);
        return records;
    };
    if (layout.version < kListsVersion)
        return single();

    const auto sectionCount = static_cast<std::uint32_t>(entries.size());
    std::vector<InheritanceChains> chains;
    chains.reserve(kSectionStoryCount);
    for (int story = 0; story < kSectionStoryCount; ++story)
        chains.emplace_back(entries, story);

    CFTextBlock block;
    block.SetNext(layout.FirstBlock());
    // Kept across blocks to recognise a section that continues. Zero matches nothing, since
    // section number 0 is rejected.
    std::uint32_t previousSection = 0;
    for (std::uint32_t b = 0; b < layout.blockCount; ++b) {
        block.ParseNext();
        auto refs = block.SectionRefs();
        if (refs.empty()) {
            // Only the first block may lack references; once one block has them, a later block
            // without them is an error.
            if (b == 0)
                return single();
            ThrowFilterError(FilterResult::BadStructure);
        }
        if (refs[0].first != 1 || refs[0].last == 0)
            ThrowFilterError(FilterResult::BadStructure);
        for (const auto& ref : refs) {
            std::uint32_t number = ref.section;
            if (number == 0 || number > sectionCount)
                ThrowFilterError(FilterResult::BadStructure);
            // A section that goes on from the previous block keeps its one record, so its stories
            // stay with it wherever its text is cut. Within a block a reference that names the
            // section before it again is a section of its own, with that section's stories.
            if (number == previousSection) {
                // Tells whether this is the first reference of its block. Blocks with references
                // 1, 2 and then 2, 2, 3 give records 1, 2, 2, 3.
                if (&ref != refs.data())
                    records.push_back(records.back());
                continue;
            }
            const auto& entry = entries[number - 1];
            SectionStories record;
            record.sectionNumber = number;
            // The previous section in text order, not in table order. The pointer is good only
            // until the push below, which may move the records.
            const auto* previous = records.empty() ? nullptr : &records.back();
            for (int story = 0; story < kSectionStoryCount; ++story) {
                auto slot = kStorySlot[story];
                std::uint32_t from = entry.header.inheritFrom[story];
                // Word 0 means the section's own block or, if that is missing and the flag is set,
                // the story the previous record ended up with. A word naming another section
                // follows the chain, and one naming the section itself leaves the story empty.
                if (from == 0) {
                    record.Block(slot) = entry.blocks[story];
                    if (record.Block(slot).empty() && previous != nullptr &&
                        HasFlag(entry.header.sectionFlags, kStoryInherit[story]))
                        record.Block(slot) = previous->Block(slot);
                } else if (from != number) {
                    if (from > sectionCount)
                        ThrowFilterError(FilterResult::BadStructure);
                    record.Block(slot) = chains[story].Resolve(number);
                }
            }
            // Decided after inheritance, so an inherited first-page story also makes a title page.
            record.titlePage = !record.Block(HeaderFooterSlot::FirstHeader).empty() ||
                               !record.Block(HeaderFooterSlot::FirstFooter).empty();
            records.push_back(record);
            previousSection = number;
        }
    }
    // Has to come before the repeats are dropped: a repeat already emptied would look like a
    // section without a story and be given a blank.
    Tidy(records);

    // A story written once needs no repeat in the sections that follow it.
    for (auto slot : kHeaderFooterSlots) {
        // Repeats are found by address, not by content. Stories A, A, B, A become A, none, B, A.
        // Empty ones are passed over without resetting `last`, and the title-page mark stays even
        // when its story is dropped.
        const std::uint8_t* last = nullptr;
        for (auto& record : records) {
            auto& story = record.Block(slot);
            if (story.empty())
                continue;
            if (story.data() == last)
                story = {};
            else
                last = story.data();
        }
    }
    return records;
}
