/*
 * Builds and edits a story kept as flat tables: text, runs, paragraphs, shared formats, rows and
 * two buffers of marks. Text goes in first, then AppendRun and EndParagraph extend the tables up
 * to the current length, and Close adds the final paragraph. Runs and paragraphs name their
 * formats by 1-based index; use counts tell when a format can go, and a hash look-up finds equal
 * ones. A mark is an id in the runs and a record in a buffer, while markSpans_ narrows the search
 * for its runs. An edit has to keep all of these in step.
 */
#include "hoststream/story.h"

#include "frame/text_utils.h"
#include "hoststream/byte_io.h"
#include "hoststream/text_block.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <unordered_set>
#include <utility>

namespace {

// FNV-1a over the bytes of a format, for the look-up by content.
// Eight bytes at a time: formats are looked up for every run.
template <typename T> std::uint64_t HashOf(const T& value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    std::uint64_t hash = 0xCBF29CE484222325ull;
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= sizeof(T); i += sizeof(std::uint64_t)) {
        // The copy reads a word whatever the alignment of the bytes. A value of 20 bytes gives two
        // words here and leaves 4 bytes for the loop below.
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, sizeof word);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        // The multiplication carries changes only towards the high bits; this brings them back
        // down, so that the low bits depend on the whole word too.
        hash ^= hash >> 32;
    }
    for (; i < sizeof(T); ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

// Compares raw bytes, padding included, just as HashOf reads them. Two formats with equal fields
// but different padding count as different, which costs a second entry but never mixes up two
// formats.
template <typename T> bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The smallest 1-based index of an entry equal to `value`, which a search from the start finds.
template <typename T>
std::uint32_t FindIndexed(const std::unordered_multimap<std::uint64_t, std::uint32_t>& index,
                          const std::vector<T>& entries, const T& value)
{
    std::uint32_t found = 0;
    // Different formats can share a hash, so the bytes decide. The range has no order to rely on
    // and is walked to its end for the smallest index; 0 stays as the answer when nothing matches.
    auto [begin, end] = index.equal_range(HashOf(value));
    for (auto it = begin; it != end; ++it)
        if (SameBytes(entries[it->second - 1], value) && (found == 0 || it->second < found))
            found = it->second;
    return found;
}

// Needed whenever entries change place, since the look-up holds their indexes. The first entry is
// stored as 1, which leaves 0 free for "not found".
template <typename T>
void RebuildIndex(std::unordered_multimap<std::uint64_t, std::uint32_t>& index, const std::vector<T>& entries)
{
    index.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
        index.emplace(HashOf(entries[i]), static_cast<std::uint32_t>(i + 1));
}

// The unused formats among `candidates` leave the look-up, so that no equal format is found in
// them again. Those at the end of the list leave it too, with any unused ones before them; the
// answer is whether unused ones stay in the list, to be dropped when it is next read.
template <typename T>
bool SetUnusedAside(std::vector<T>& formats, std::vector<std::uint32_t>& use,
                    std::unordered_multimap<std::uint64_t, std::uint32_t>& index,
                    std::vector<std::uint32_t>& candidates)
{
    // Index 0, indexes past the list and formats still in use are passed over, so a caller may
    // hand in every index it touched, repeats included.
    std::erase_if(candidates, [&](std::uint32_t i) { return i == 0 || i > use.size() || use[i - 1] != 0; });
    for (auto i : candidates) {
        // The hash comes from the entry's own bytes, so this has to happen before the list is cut
        // below.
        auto [begin, end] = index.equal_range(HashOf(formats[i - 1]));
        for (auto it = begin; it != end; ++it) {
            if (it->second == i) {
                index.erase(it);
                break;
            }
        }
    }
    bool left = false;
    // From the highest down, so that one removal can bring the next candidate to the end. With 5
    // formats and candidates 4 and 5, 5 goes and then 4 is last and goes too; with candidates 3
    // and 5, 3 stays inside the list if 4 is in use.
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    for (auto i : candidates) {
        if (i == formats.size()) {
            formats.pop_back();
            use.pop_back();
        } else if (i < formats.size()) {
            left = true;
        }
    }
    // Unused formats set aside earlier may now stand at the end.
    while (!use.empty() && use.back() == 0) {
        formats.pop_back();
        use.pop_back();
    }
    // This can be true although the loop above took the last unused format. RemoveUnusedFormats
    // then finds nothing to drop and renumbers nothing.
    return left;
}

// A bookmark's name as its data holds it, up to its NUL, ASCII letters in upper case.
std::u16string FoldedName(std::span<const std::uint8_t> data)
{
    std::u16string name = Utf16UpToNul(data);
    ToUpperAscii(name);
    return name;
}

bool IsBookmark(const StoryMarkRecord& record)
{
    return record.kind == static_cast<std::uint8_t>(MarkKind::Bookmark);
}

} // namespace

// ---- StoryCharFormat ----

void StoryCharFormat::SetFaceName(std::u16string_view name)
{
    // Units after a short name must be 0, because formats are compared byte by byte: a name of 5
    // units set over one of 11 would otherwise leave 6 old units and make equal formats differ.
    for (auto& unit : faceName)
        unit = 0;
    // Of a name of 40 units, the first 31 are kept.
    auto length = std::min<std::size_t>(name.size(), 31);
    for (std::size_t i = 0; i < length; ++i)
        faceName[i] = name[i];
}

std::u16string StoryCharFormat::FaceName() const
{
    return UnitsUpToNul(faceName);
}

TextBlockRecord MakeEmptyBlockRecord()
{
    TextBlockRecord record;
    auto block = BuiltInEmptyBlock();
    std::memcpy(record.bytes.Resize(static_cast<std::uint32_t>(block.size()), 0), block.data(), block.size());
    return record;
}

// ---- StoryMarkBuffer ----

bool StoryMarkBuffer::Contains(std::uint32_t id) const
{
    auto found = idCount_.find(id);
    return found != idCount_.end() && found->second.count != 0;
}

// Copies the mark's data to the end of data_ and keeps its offset in the record. The source must
// not lie in data_ itself, as the resize can move that storage before the copy reads it.
void StoryMarkBuffer::Append(const MarkDescriptor& mark)
{
    StoryMarkRecord record;
    record.id = mark.id;
    record.kind = static_cast<std::uint8_t>(mark.kind & 0xFF);
    record.value = mark.value;
    record.dataLength = mark.dataLength;
    record.dataOffset = static_cast<std::uint32_t>(data_.size());
    data_.resize(data_.size() + mark.dataLength, 0);
    // A copyLength of 0 stands for the whole data. With a dataLength of 10, a copyLength of 4
    // copies 4 bytes and leaves 6 at 0, and one of 12 is cut to 10. Null data leaves the whole
    // stretch at 0.
    auto copy = mark.copyLength == 0 ? mark.dataLength : std::min(mark.copyLength, mark.dataLength);
    if (copy != 0 && mark.data != nullptr)
        std::memcpy(data_.data() + record.dataOffset, mark.data, copy);
    records_.push_back(record);
    NoteAdded(records_.size() - 1);
}

// Append and ReplaceRecords both come through here. Records have to be noted in rising order of
// index: `last` is overwritten without a comparison, and Remove starts its walk there.
void StoryMarkBuffer::NoteAdded(std::size_t index)
{
    const auto& record = records_[index];
    auto& entry = idCount_[record.id];
    ++entry.count;
    entry.last = index;
    ++live_;
    liveData_ += record.dataLength;
    if (namesIndexed_ && IsBookmark(record))
        bookmarkNames_[FoldedName(Data(record))].push_back(record.id);
}

// Undoes NoteAdded except for idCount_, which the caller settles: Remove erases the id's entry,
// RemoveAt lowers its count. The bookmark's name is read from data_ again, so the bytes of a
// record must still be there when it is removed.
void StoryMarkBuffer::NoteRemoved(const StoryMarkRecord& record)
{
    --live_;
    liveData_ -= record.dataLength;
    if (namesIndexed_ && IsBookmark(record)) {
        auto found = bookmarkNames_.find(FoldedName(Data(record)));
        if (found != bookmarkNames_.end()) {
            auto& ids = found->second;
            if (auto at = std::find(ids.begin(), ids.end(), record.id); at != ids.end())
                ids.erase(at);
            if (ids.empty())
                bookmarkNames_.erase(found);
        }
    }
}

std::uint32_t StoryMarkBuffer::FindBookmark(std::u16string_view name) const
{
    if (name.empty())
        return 0;
    if (!namesIndexed_) {
        // Only a form field's bookmark is looked for by name, in few documents: the index is
        // made when it is first asked, and kept from then on.
        namesIndexed_ = true;
        for (const auto& record : records_)
            if (!record.removed && IsBookmark(record))
                bookmarkNames_[FoldedName(Data(record))].push_back(record.id);
    }
    std::u16string folded(name);
    ToUpperAscii(folded);
    auto found = bookmarkNames_.find(folded);
    if (found == bookmarkNames_.end())
        return 0;
    // With several of the name, the one that stands first counts.
    std::uint32_t first = 0;
    // Starts past the last record. IndexOf gives the same value for an id without records, so such
    // an id is never chosen.
    std::size_t at = records_.size();
    for (auto id : found->second) {
        auto index = IndexOf(id);
        if (index < at) {
            at = index;
            first = id;
        }
    }
    return first;
}

std::size_t StoryMarkBuffer::IndexOf(std::uint32_t id) const
{
    auto found = idCount_.find(id);
    if (found == idCount_.end() || found->second.count == 0)
        return records_.size();
    return found->second.last;
}

void StoryMarkBuffer::AppendRecord(const StoryMarkRecord& record, std::span<const std::uint8_t> data)
{
    MarkDescriptor mark;
    mark.id = record.id;
    mark.kind = record.kind;
    mark.value = record.value;
    mark.dataLength = static_cast<std::uint32_t>(data.size());
    mark.data = data.data();
    Append(mark);
}

// Flags every record of the id and returns how many there were, 0 for an unknown id. The records
// stay in place, which spares moving those behind them.
std::uint32_t StoryMarkBuffer::Remove(std::uint32_t id)
{
    auto found = idCount_.find(id);
    if (found == idCount_.end() || found->second.count == 0)
        return 0;
    auto left = found->second.count;
    auto removed = left;
    // The last record of the id is known; others of the same id stand before it.
    for (auto index = found->second.last + 1; index-- > 0 && left != 0;) {
        auto& record = records_[index];
        if (record.removed || record.id != id)
            continue;
        record.removed = true;
        --left;
        NoteRemoved(record);
    }
    idCount_.erase(found);
    // Compacting waits until the removed records outnumber the live ones by more than 64, which
    // spreads its cost over many removals: with 10 live records it comes at 85 in all. Indexes
    // taken before it no longer hold.
    if (records_.size() > 2 * std::size_t{live_} + 64)
        Compact();
    return removed;
}

void StoryMarkBuffer::Clear()
{
    records_.clear();
    data_.clear();
    idCount_.clear();
    DropNameIndex();
    live_ = 0;
    liveData_ = 0;
}

// Takes out a single record, where Remove takes all of an id. It never compacts, so a caller can
// go through the records by index. `last` is not moved back; it stays an upper bound, and Remove
// steps over removed records on its way down.
void StoryMarkBuffer::RemoveAt(std::size_t index)
{
    auto& record = records_.at(index);
    if (record.removed)
        return;
    record.removed = true;
    NoteRemoved(record);
    if (auto it = idCount_.find(record.id); it != idCount_.end() && --it->second.count == 0)
        idCount_.erase(it);
}

// The records' offsets must still refer to the present data_. Only their bytes are copied to the
// new store, so the data of records left out goes. Each record passed in becomes live, so removed
// ones have to be filtered out before, as Compact does.
void StoryMarkBuffer::ReplaceRecords(std::vector<StoryMarkRecord> records)
{
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(liveData_));
    for (auto& record : records) {
        auto offset = static_cast<std::uint32_t>(data.size());
        data.insert(data.end(), data_.begin() + record.dataOffset,
                    data_.begin() + record.dataOffset + record.dataLength);
        record.dataOffset = offset;
        record.removed = false;
    }
    records_ = std::move(records);
    data_ = std::move(data);
    // Ids and indexes may all have changed, so the tables start empty and the counters at 0;
    // NoteAdded then counts each record in again.
    idCount_.clear();
    DropNameIndex();
    live_ = 0;
    liveData_ = 0;
    for (std::size_t i = 0; i < records_.size(); ++i)
        NoteAdded(i);
}

// `order` holds the present indexes of the records that are to stand from `from` on. It must name
// each live record there once, because one left out is dropped while live_ still counts it.
// Removed records can be left out and so disappear.
void StoryMarkBuffer::ReorderFrom(std::size_t from, std::span<const std::size_t> order)
{
    std::vector<StoryMarkRecord> tail;
    tail.reserve(order.size());
    // Copied out first: the indexes refer to the old places, which the pushes below overwrite.
    for (auto index : order)
        tail.push_back(records_.at(index));
    records_.resize(from);
    for (auto& record : tail) {
        records_.push_back(record);
        idCount_[record.id].last = records_.size() - 1;
    }
}

void StoryMarkBuffer::Compact()
{
    std::vector<StoryMarkRecord> records;
    records.reserve(live_);
    for (const auto& record : records_)
        if (!record.removed)
            records.push_back(record);
    ReplaceRecords(std::move(records));
}

// ---- CFStory: building ----

CFStory::CFStory(StoryOwner& owner) : owner_(&owner) {}

// Makes room for a typical story and clears nothing; Reset is what empties the tables.
void CFStory::Reserve()
{
    if (notifyOwner_)
        owner_->OnStoryReset();
    paragraphs_.reserve(1000);
    paraFormats_.reserve(20);
    runs_.reserve(500);
    charFormats_.reserve(20);
    objectItems_.reserve(5);
    anchors_.reserve(5);
    rows_.reserve(20);
    cells_.reserve(20);
    cellFormats_.reserve(5);
}

void CFStory::Reset()
{
    if (notifyOwner_)
        owner_->OnStoryReset();
    text_.clear();
    paragraphs_.clear();
    paraFormats_.clear();
    runs_.clear();
    charFormats_.clear();
    objectItems_.clear();
    anchors_.clear();
    rows_.clear();
    cells_.clear();
    cellFormats_.clear();
    marks_[0].Clear();
    marks_[1].Clear();
    lastParagraphEnd_ = 0;
    paragraphBase_ = 0;
    charFormatIndex_.clear();
    paraFormatIndex_.clear();
    charFormatUse_.clear();
    paraFormatUse_.clear();
    charFormatsSetAside_ = false;
    paraFormatsSetAside_ = false;
    markSpans_.clear();
    marksAddedSinceMove_.clear();
}

// Keeps the number of runs per format. Index 0 stands for no format. The count is unsigned, so -1
// may only follow a run that was counted: from 0 it would wrap to a huge number and the format
// would never be dropped.
void CFStory::UseCharFormat(std::uint32_t index, int delta)
{
    if (index != 0 && index <= charFormatUse_.size())
        charFormatUse_[index - 1] = static_cast<std::uint32_t>(charFormatUse_[index - 1] + delta);
}

void CFStory::UseParaFormat(std::uint32_t index, int delta)
{
    if (index != 0 && index <= paraFormatUse_.size())
        paraFormatUse_[index - 1] = static_cast<std::uint32_t>(paraFormatUse_[index - 1] + delta);
}

// Call this once the run's characters are in text_, since the run reaches to the current length.
// After a run at 1 of length 4, with 10 characters in the text, a new key gives a run at 5 of
// length 6, while the same key stretches the old run to 10. Without new text, a new key gives a
// run of length 0.
void CFStory::AppendRun(const StoryRunKey& key)
{
    auto length = Length();
    if (runs_.empty()) {
        runs_.push_back({1, length, key});
    } else if (auto& last = runs_.back(); last.key == key) {
        last.length = length + 1 >= last.start ? length + 1 - last.start : 0;
        // A stretched run was counted and its mark noted when it was first added.
        return;
    } else {
        auto start = last.start + last.length;
        runs_.push_back({start, length + 1 >= start ? length + 1 - start : 0, key});
    }
    UseCharFormat(key.charFormatIndex, +1);
    NoteRunMark(runs_.size() - 1);
}

// Covers all text since the previous paragraph: after an end at 10 and with 25 characters in the
// text, it runs from 11 to 25. The start, end and format index that the caller put in `paragraph`
// are overwritten.
void CFStory::EndParagraph(StoryParagraph paragraph, const StoryParaFormat& format)
{
    paragraph.start = lastParagraphEnd_ + 1;
    lastParagraphEnd_ = paragraph.end = Length();
    auto index = FindIndexed(paraFormatIndex_, paraFormats_, format);
    if (index == 0) {
        paraFormats_.push_back(format);
        // The count must exist before UseParaFormat is called, which ignores an index beyond the
        // counts.
        paraFormatUse_.push_back(0);
        index = static_cast<std::uint32_t>(paraFormats_.size());
        paraFormatIndex_.emplace(HashOf(format), index);
    }
    paragraph.paraFormatIndex = index;
    UseParaFormat(index, +1);
    paragraphs_.push_back(paragraph);
}

// The closing paragraph takes the style and format of the last one, without its borders and list.
// When there is no paragraph to copy from, the answer is false, and the final mark is in the text
// all the same.
bool CFStory::Close()
{
    text_.push_back(kFinalParagraphMark);
    if (paragraphs_.empty())
        return false;
    const auto& last = paragraphs_.back();
    auto format = paraFormats_.at(last.paraFormatIndex - 1);
    format.format.borderFlags = 0;
    format.format.borderWidth = 0;
    format.format.borderSpace = 0;
    format.list = ListAttributes{};
    format.list.listKind = static_cast<std::uint16_t>(ListKind::None);
    StoryParagraph final;
    final.styleIndex = last.styleIndex;
    EndParagraph(final, format);
    return true;
}

// Returns the 1-based row number, or 0 for a row without cells, which is not stored. firstCell is
// the place of the next cell to be added, so a row goes in before its cells.
std::uint32_t CFStory::AddRow(StoryRowEntry row)
{
    if (row.cellCount == 0)
        return 0;
    row.firstCell = static_cast<std::uint32_t>(cells_.size());
    rows_.push_back(row);
    return static_cast<std::uint32_t>(rows_.size());
}

// Within a buffer the first record of an id wins and later ones are ignored. A new id is also
// listed for DropMarksWithoutRuns, as no run need carry it yet.
void CFStory::AddMark(const MarkDescriptor& mark)
{
    auto& buffer = mark.kind == 0 ? marks_[0] : marks_[1];
    if (!buffer.Contains(mark.id)) {
        buffer.Append(mark);
        marksAddedSinceMove_.push_back(mark.id);
    }
}

std::uint32_t CFStory::FindCharFormat(const StoryCharFormat& format) const
{
    return FindIndexed(charFormatIndex_, charFormats_, format);
}

// Adds the format without looking for an equal one; FindCharFormat does that. Its use count stays
// 0 until a run takes it.
std::uint32_t CFStory::AddCharFormat(const StoryCharFormat& format)
{
    charFormats_.push_back(format);
    charFormatUse_.push_back(0);
    auto index = static_cast<std::uint32_t>(charFormats_.size());
    charFormatIndex_.emplace(HashOf(format), index);
    return index;
}

// ---- Marks ----

StoryMarkBuffer& CFStory::PlainMarks()
{
    return marks_[0];
}

StoryMarkBuffer& CFStory::OtherMarks()
{
    return marks_[1];
}

const StoryMarkBuffer& CFStory::PlainMarks() const
{
    return marks_[0];
}

const StoryMarkBuffer& CFStory::OtherMarks() const
{
    return marks_[1];
}

// Each run must start right after the one before: lengths 4 and 6 need starts 1 and 5 and cover
// 10. A run of length 0 passes, sharing its start with the next. At a gap or overlap, `covered`
// holds the length reached so far.
bool CFStory::RunsTileText(std::uint32_t& covered) const
{
    covered = 0;
    for (const auto& run : runs_) {
        if (run.start != covered + 1)
            return false;
        covered += run.length;
    }
    return covered <= Length();
}

void CFStory::CheckRuns([[maybe_unused]] bool wholeText) const
{
#ifndef NDEBUG
    // Every character lies in exactly one run; a written story leaves out at most its final mark.
    std::uint32_t covered = 0;
    assert(RunsTileText(covered));
    assert(!wholeText || runs_.empty() || covered + 1 >= Length());
#endif
}

void CFStory::DropMarksWithoutRuns()
{
    // Only a mark added since the last move can lack a run: once a run carries a mark, a run
    // carries it until its records go.
    for (auto id : marksAddedSinceMove_) {
        // This search goes through markSpans_, so the spans have to match the runs by now, or a
        // mark in use would lose its records.
        if (RunCarries(id))
            continue;
        marks_[0].Remove(id);
        marks_[1].Remove(id);
    }
    marksAddedSinceMove_.clear();
}

bool CFStory::RunCarries(std::uint32_t id) const
{
    auto [begin, end] = MarkRunRange(id);
    for (auto i = begin; i < end; ++i)
        if (runs_[i].key.markId == id)
            return true;
    return false;
}

// Spans hold text positions rather than run indexes, so joining or splitting runs elsewhere does
// not upset them. Runs of a mark have to be noted in text order, because lastStart is simply
// overwritten.
void CFStory::NoteRunMark(std::size_t runIndex)
{
    const auto& run = runs_[runIndex];
    if (run.key.markId == 0)
        return;
    auto [it, added] = markSpans_.try_emplace(run.key.markId, MarkSpan{run.start, run.start});
    if (!added)
        it->second.lastStart = run.start;
}

void CFStory::RebuildMarkSpans()
{
    markSpans_.clear();
    for (std::size_t i = 0; i < runs_.size(); ++i)
        NoteRunMark(i);
}

// `from` is a run index here, but a text position in RespanMarks and ReorderMarksFrom. Only
// repeats in a row are left out: marks 7, 7, 3, 7 give 7, 3, 7.
std::vector<std::uint32_t> CFStory::MarksFrom(std::size_t from) const
{
    std::vector<std::uint32_t> ids;
    for (auto i = from; i < runs_.size(); ++i)
        if (runs_[i].key.markId != 0 && (ids.empty() || ids.back() != runs_[i].key.markId))
            ids.push_back(runs_[i].key.markId);
    return ids;
}

// `before` lists the marks that the runs from `from` on carried before they changed. Without it, a
// mark that lost all those runs would keep a span reaching into the new ones. Repeats in the list
// do no harm.
void CFStory::RespanMarks(std::uint32_t from, std::span<const std::uint32_t> before)
{
    // Runs starting before `from` did not change: a span that begins there keeps its start.
    // The runs from `from` on are walked again; a mark that kept none of them ends before
    // `from`, or is gone when it began there.
    std::unordered_map<std::uint32_t, MarkSpan> seen;
    auto first = std::lower_bound(runs_.begin(), runs_.end(), from,
                                  [](const StoryRun& run, std::uint32_t v) { return run.start < v; });
    for (auto it = first; it != runs_.end(); ++it) {
        if (it->key.markId == 0)
            continue;
        auto [at, added] = seen.try_emplace(it->key.markId, MarkSpan{it->start, it->start});
        if (!added)
            at->second.lastStart = it->start;
    }
    for (auto id : before) {
        if (seen.count(id) != 0)
            continue;
        auto found = markSpans_.find(id);
        if (found == markSpans_.end())
            continue;
        // The mark's true last run is not searched for. A span may be too wide but not too narrow,
        // so one from 3 to 20 cut at 10 becomes 3 to 10.
        if (found->second.firstStart < from)
            found->second.lastStart = std::min(found->second.lastStart, from);
        else
            markSpans_.erase(found);
    }
    for (const auto& [id, span] : seen) {
        auto [it, added] = markSpans_.try_emplace(id, span);
        if (!added) {
            if (it->second.firstStart >= from)
                it->second.firstStart = span.firstStart;
            it->second.lastStart = span.lastStart;
        }
    }
}

void CFStory::ReorderMarksFrom(std::uint32_t from)
{
    // The marks whose first run stands from `from` on are the last in text order, so their
    // records end each buffer (records of marks that no run carries stand among them, and
    // keep their order after them).
    std::vector<std::uint32_t> order;
    std::unordered_set<std::uint32_t> met;
    auto first = std::lower_bound(runs_.begin(), runs_.end(), from,
                                  [](const StoryRun& run, std::uint32_t v) { return run.start < v; });
    for (auto it = first; it != runs_.end(); ++it) {
        auto id = it->key.markId;
        if (id == 0 || !met.insert(id).second)
            continue;
        if (auto span = markSpans_.find(id); span != markSpans_.end() && span->second.firstStart >= from)
            order.push_back(id);
    }
    for (auto& buffer : marks_) {
        auto records = buffer.Records();
        auto begin = records.size();
        // Steps back over removed records, records without a span and those of marks that start at
        // `from` or later, and stops behind the last live record of an earlier mark. This relies
        // on the records of earlier marks being in text order already.
        while (begin > 0) {
            const auto& record = records[begin - 1];
            if (!record.removed) {
                auto span = markSpans_.find(record.id);
                if (span != markSpans_.end() && span->second.firstStart < from)
                    break;
            }
            --begin;
        }
        std::vector<std::size_t> placed;
        placed.reserve(records.size() - begin);
        std::unordered_set<std::size_t> taken;
        for (auto id : order) {
            auto index = buffer.IndexOf(id);
            if (index >= begin && index < records.size()) {
                placed.push_back(index);
                taken.insert(index);
            }
        }
        // IndexOf gives one record per id, so any further record of that id is placed here, along
        // with those that no run carries. Removed ones are left out, and ReorderFrom drops them.
        for (auto index = begin; index < records.size(); ++index)
            if (!records[index].removed && taken.count(index) == 0)
                placed.push_back(index);
        buffer.ReorderFrom(begin, placed);
    }
}

// Finds by binary search the half-open range of run indexes between the mark's first and last
// start; it is empty for an unknown mark. Runs of other marks can lie inside, and a run of length
// 0 shares its start with the next, so each run's markId still has to be checked. With starts 1,
// 5, 5, 9 and a span of 5 to 5, the range is 1 to 3.
std::pair<std::size_t, std::size_t> CFStory::MarkRunRange(std::uint32_t id) const
{
    auto found = markSpans_.find(id);
    if (found == markSpans_.end())
        return {0, 0};
    auto begin = std::lower_bound(runs_.begin(), runs_.end(), found->second.firstStart,
                                  [](const StoryRun& run, std::uint32_t start) { return run.start < start; });
    auto end = std::upper_bound(begin, runs_.end(), found->second.lastStart,
                                [](std::uint32_t start, const StoryRun& run) { return start < run.start; });
    return {static_cast<std::size_t>(begin - runs_.begin()), static_cast<std::size_t>(end - runs_.begin())};
}

// A last run that already has a mark keeps it. The key changes in place, so the format's use count
// stays right and only the span needs noting.
void CFStory::SetLastRunMark(std::uint32_t id, std::uint8_t state, std::uint8_t kind)
{
    if (runs_.empty() || runs_.back().key.markId != 0)
        return;
    StoryRunKey& key = runs_.back().key;
    key.markId = id;
    key.markState = state;
    key.markKind = kind;
    NoteRunMark(runs_.size() - 1);
}

// Clears the mark from its runs, joins runs that have become equal, and takes its records out of
// both buffers. Id 0 means no mark.
void CFStory::RemoveMark(std::uint32_t id)
{
    if (id == 0)
        return;
    auto [first, last] = MarkRunRange(id);
    bool carried = false;
    for (auto i = first; i < last && !carried; ++i)
        carried = runs_[i].key.markId == id;
    if (!carried) {
        // No run carries the mark yet; its records still go, or the next mark to take this id
        // would find them and keep them as its own.
        marks_[0].Remove(id);
        marks_[1].Remove(id);
        markSpans_.erase(id);
        return;
    }

    // Rebuild the neighbourhood of the mark's runs in one pass.
    auto begin = first > 0 ? first - 1 : first;
    auto end = std::min(last + 1, runs_.size());
    std::vector<StoryRun> rebuilt;
    rebuilt.reserve(end - begin);
    bool merged = false;
    std::size_t lastCleared = 0;
    std::uint8_t clearedKind = 0;
    for (auto i = begin; i < end; ++i) {
        auto run = runs_[i];
        if (run.key.markId != id) {
            rebuilt.push_back(run);
            continue;
        }
        clearedKind = run.key.markKind;
        run.key.markId = 0;
        run.key.markState = 0;
        run.key.markKind = 0;
        if (!rebuilt.empty() && i > begin && rebuilt.back().key == run.key) {
            rebuilt.back().length += run.length;
            // Equal keys mean the same format, which the surviving run still uses, so this count
            // cannot reach 0 and no format has to be dropped here.
            UseCharFormat(run.key.charFormatIndex, -1);
            merged = true;
        } else {
            rebuilt.push_back(run);
        }
        // The following run is taken in at once, unless it carries the mark too; then the next
        // round clears and joins it.
        if (i + 1 < end && runs_[i + 1].key.markId != id && runs_[i + 1].key == rebuilt.back().key) {
            rebuilt.back().length += runs_[i + 1].length;
            UseCharFormat(runs_[i + 1].key.charFormatIndex, -1);
            merged = true;
            ++i;
        }
        // The place of the cleared run in runs_ once the rebuilt part has been put back.
        lastCleared = begin + rebuilt.size() - 1;
    }
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(begin),
                runs_.begin() + static_cast<std::ptrdiff_t>(end));
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(begin), rebuilt.begin(), rebuilt.end());
    // The spans of other marks still hold: only unmarked runs were joined, and no marked run
    // changed its start.
    markSpans_.erase(id);

    // A cleared run of length 0 that joined no neighbour covers no text. It goes if the mark was a
    // bookmark or the run is the last, and its format may have lost its last use with it.
    if (!merged) {
        const auto& run = runs_[lastCleared];
        bool isLast = lastCleared + 1 == runs_.size();
        if (run.length == 0 && (clearedKind == static_cast<std::uint8_t>(MarkKind::Bookmark) || isLast)) {
            auto format = run.key.charFormatIndex;
            UseCharFormat(format, -1);
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(lastCleared));
            RemoveCharFormatIfUnused(format);
        }
    }
    marks_[0].Remove(id);
    marks_[1].Remove(id);
}

// Returns the id after the mark has gone from runs and buffers, so it is free for a new mark. With
// no bookmark of that name the answer is 0 and nothing changes.
std::uint32_t CFStory::TakeNamedMark(std::u16string_view name)
{
    auto id = marks_[1].FindBookmark(name);
    if (id != 0)
        RemoveMark(id);
    return id;
}

// Puts records in the order in which runs first carry their ids; several records of one id stay
// together in their old order. Records that no run carries are not taken over and are lost, data
// included.
void CFStory::SortMarksByRuns(StoryMarkBuffer& buffer)
{
    auto records = buffer.Records();
    if (records.empty())
        return;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> byId;
    for (std::uint32_t i = 0; i < records.size(); ++i)
        if (!records[i].removed)
            byId[records[i].id].push_back(i);
    std::vector<StoryMarkRecord> sorted;
    sorted.reserve(buffer.Count());
    std::uint32_t lastId = 0;
    for (const auto& run : runs_) {
        auto id = run.key.markId;
        if (id == 0 || id == lastId)
            continue;
        lastId = id;
        auto found = byId.find(id);
        if (found == byId.end())
            continue;
        for (auto index : found->second)
            sorted.push_back(records[index]);
        byId.erase(found);
    }
    buffer.ReplaceRecords(std::move(sorted));
}

void CFStory::RenumberMarks(std::uint32_t firstId)
{
    // Each group of consecutive runs of one mark takes the next id; its records follow the
    // first group of their old id. Records that no run carries get ids after all of them, so
    // that no two marks of a block share an id.
    std::unordered_map<std::uint32_t, std::uint32_t> renamed;
    // With firstId 1, runs with marks 7, 7, none, 7, 3 become 1, 1, none, 2, 3, and the records of
    // 7 take id 1.
    auto next = firstId;
    std::uint32_t groupOld = 0;
    std::uint32_t groupNew = 0;
    for (auto& run : runs_) {
        auto old = run.key.markId;
        if (old == 0) {
            groupOld = 0;
            continue;
        }
        if (old != groupOld) {
            groupOld = old;
            groupNew = next++;
            renamed.try_emplace(old, groupNew);
        }
        run.key.markId = groupNew;
    }
    // Shared by both buffers, so that an id with records in each gets the same new id in both.
    std::unordered_map<std::uint32_t, std::uint32_t> orphans;
    for (auto& buffer : marks_) {
        std::vector<StoryMarkRecord> records;
        records.reserve(buffer.Count());
        for (auto record : buffer.Records()) {
            if (record.removed)
                continue;
            if (auto found = renamed.find(record.id); found != renamed.end()) {
                record.id = found->second;
            } else {
                auto [it, added] = orphans.try_emplace(record.id, 0);
                if (added)
                    it->second = next++;
                record.id = it->second;
            }
            records.push_back(record);
        }
        // The new ids follow the text, so in their order the records follow their runs, as the
        // cut of a long story expects; records that no run carries come last.
        std::stable_sort(records.begin(), records.end(),
                         [](const StoryMarkRecord& a, const StoryMarkRecord& b) { return a.id < b.id; });
        buffer.ReplaceRecords(std::move(records));
    }
    // The spans are still keyed by the old ids.
    RebuildMarkSpans();
}

// ---- Formats ----

void CFStory::RemoveCharFormatIfUnused(std::uint32_t index)
{
    DropFormatsIfUnused({index}, {});
}

// The use counts have to be lowered before this call, as a format that is still counted stays.
void CFStory::DropFormatsIfUnused(std::vector<std::uint32_t> chars, std::vector<std::uint32_t> paras)
{
    // Every other format is in use, so only these can go. Dropping one from inside a list
    // renumbers every run or paragraph after it, so that waits until the list is read.
    if (SetUnusedAside(charFormats_, charFormatUse_, charFormatIndex_, chars))
        charFormatsSetAside_ = true;
    if (SetUnusedAside(paraFormats_, paraFormatUse_, paraFormatIndex_, paras))
        paraFormatsSetAside_ = true;
}

// Until this runs, formats set aside inside a list stay there with a count of 0, so the indexes in
// runs and paragraphs keep their meaning.
void CFStory::SettleFormats()
{
    if (charFormatsSetAside_ || paraFormatsSetAside_)
        RemoveUnusedFormats(charFormatsSetAside_, paraFormatsSetAside_);
    charFormatsSetAside_ = false;
    paraFormatsSetAside_ = false;
}

void CFStory::RemoveUnusedFormats(bool characters, bool paragraphs)
{
    // Drops every format that nothing uses and renumbers the rest in their order.
    if (characters) {
        // Maps old indexes to new ones, with 0 staying 0. Use counts 2, 0, 1 give the map 0, 1, 0,
        // 2: runs with format 3 move to 2, and no run has format 2.
        std::vector<std::uint32_t> renumber(charFormats_.size() + 1, 0);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < charFormats_.size(); ++i) {
            if (charFormatUse_[i] == 0)
                continue;
            charFormats_[kept] = charFormats_[i];
            charFormatUse_[kept] = charFormatUse_[i];
            renumber[i + 1] = static_cast<std::uint32_t>(++kept);
        }
        if (kept != charFormats_.size()) {
            charFormats_.resize(kept);
            charFormatUse_.resize(kept);
            for (auto& run : runs_)
                if (run.key.charFormatIndex < renumber.size())
                    run.key.charFormatIndex = renumber[run.key.charFormatIndex];
            RebuildIndex(charFormatIndex_, charFormats_);
        }
    }
    if (paragraphs) {
        std::vector<std::uint32_t> renumber(paraFormats_.size() + 1, 0);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < paraFormats_.size(); ++i) {
            if (paraFormatUse_[i] == 0)
                continue;
            paraFormats_[kept] = paraFormats_[i];
            paraFormatUse_[kept] = paraFormatUse_[i];
            renumber[i + 1] = static_cast<std::uint32_t>(++kept);
        }
        if (kept != paraFormats_.size()) {
            paraFormats_.resize(kept);
            paraFormatUse_.resize(kept);
            for (auto& paragraph : paragraphs_)
                if (paragraph.paraFormatIndex < renumber.size())
                    paragraph.paraFormatIndex = renumber[paragraph.paraFormatIndex];
            RebuildIndex(paraFormatIndex_, paraFormats_);
        }
    }
}

void CFStory::RebuildFormatIndexes()
{
    RebuildIndex(charFormatIndex_, charFormats_);
    RebuildIndex(paraFormatIndex_, paraFormats_);
}

void CFStory::CountFormatUse()
{
    // Sized to the lists before counting, because UseCharFormat and UseParaFormat ignore an index
    // beyond the counts.
    charFormatUse_.assign(charFormats_.size(), 0);
    paraFormatUse_.assign(paraFormats_.size(), 0);
    for (const auto& run : runs_)
        UseCharFormat(run.key.charFormatIndex, +1);
    for (const auto& paragraph : paragraphs_)
        UseParaFormat(paragraph.paraFormatIndex, +1);
}

// Leaves no two runs of length 0 side by side. No text is touched and the remaining runs keep
// their starts.
void CFStory::CompactRuns()
{
    std::vector<StoryRun> kept;
    kept.reserve(runs_.size());
    std::vector<std::uint32_t> dropped;
    // A mark can stretch over several runs, so its records stay while a neighbour still carries
    // it: of two empty runs with mark 5 the second goes, but the records remain for the first.
    auto dropRecords = [&](const StoryRun& removed, const StoryRun* before, const StoryRun* after) {
        auto id = removed.key.markId;
        if (id == 0 || (before != nullptr && before->key.markId == id) ||
            (after != nullptr && after->key.markId == id))
            return;
        marks_[0].Remove(id);
        marks_[1].Remove(id);
    };
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const auto& run = runs_[i];
        if (kept.empty() || kept.back().length != 0 || run.length != 0) {
            kept.push_back(run);
            continue;
        }
        // Two runs of length 0 in a row: one of them goes.
        const auto* after = i + 1 < runs_.size() ? &runs_[i + 1] : nullptr;
        // The marked run is the one to keep, since dropping it could take the mark's records
        // along. In the other cases the later run goes.
        if (kept.back().key.markId == 0 && run.key.markId != 0) {
            // The one without a mark goes; the survivor starts the next pair.
            auto removed = kept.back();
            kept.pop_back();
            dropRecords(removed, kept.empty() ? nullptr : &kept.back(), &run);
            UseCharFormat(removed.key.charFormatIndex, -1);
            dropped.push_back(removed.key.charFormatIndex);
            kept.push_back(run);
        } else {
            dropRecords(run, &kept.back(), after);
            UseCharFormat(run.key.charFormatIndex, -1);
            dropped.push_back(run.key.charFormatIndex);
        }
    }
    // Positions stay, so every mark's window still holds its runs.
    runs_ = std::move(kept);
    // This must follow the replacement of runs_, because SettleFormats renumbers the formats in
    // runs_. Formats in `dropped` that other runs still use are passed over.
    DropFormatsIfUnused(std::move(dropped), {});
    SettleFormats();
}
