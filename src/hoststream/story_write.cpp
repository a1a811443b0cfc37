// Writing a story into host text blocks: the cut of a long story into pieces, the block writer
// and the truncation of header and footer stories.
#include "hoststream/story.h"

#include "hoststream/byte_io.h"
#include "hoststream/string_pool.h"
#include "platform/utf16.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// A story up to this length is one block.
constexpr std::uint32_t kWholeStoryLimit = 30000;
// A cut is sought in this window of positions.
constexpr std::uint32_t kCutWindowFirst = 10000;
constexpr std::uint32_t kCutWindowLast = 20000;
// The longest piece of one paragraph; a longer paragraph is broken here.
constexpr std::uint32_t kLongParagraphCut = 60000;
// The search for a line break runs backwards from position 60000 and looks at nothing before
// position 40001, so a paragraph broken at one still leaves a piece of more than 40000 characters.
constexpr std::uint32_t kSoftBreakSearchFirst = 40000;
// A block's positions are 16-bit, and its final paragraph mark takes one of them.
constexpr std::uint32_t kMaxBlockText = 0xFFFF;
// 65534: a piece of that length and its final paragraph mark together fill the 65535 positions
// exactly.
constexpr std::uint32_t kMaxCut = kMaxBlockText - 1;
constexpr std::uint32_t kMax16 = 0xFFFF;
// The flags a block takes over from its owner: those of the tables every block may carry.
constexpr std::uint16_t kOwnerBlockFlags = BlockFlag::CharFormatExtensions | BlockFlag::CodePage |
                                           BlockFlag::ParaFormatExtensions | BlockFlag::RunExtensions |
                                           BlockFlag::ParagraphExtensions;

// Takes 64 bits so that counts, sums and 32-bit positions arrive whole and are checked before the
// cast. 65535 passes; 65536 throws instead of wrapping to 0, which a reader of the block would
// take for a valid index or count.
std::uint16_t Narrow(std::uint64_t value)
{
    if (value > kMax16)
        ThrowFilterError(FilterResult::General);
    return static_cast<std::uint16_t>(value);
}

} // namespace

// ---- Cutting a long story ----

// Cuts pieces off the front of the story without moving what stays: the story's entries are
// read through cursors, and positions of what stays are taken relative to `base` until the end.
struct CFStory::Piece
{
    // A position after which the story can be cut without dividing a table row. `rowEnd` tells
    // that a row ends there; ChooseCut then has no paragraph end to fall back on, because anything
    // earlier would lie inside the row.
    struct Candidate
    {
        std::uint32_t position = 0;
        bool rowEnd = false;
    };

    CFStory& story;
    std::uint32_t base = 0; // characters cut off so far
    // The cursors give the first entry of each of the story's vectors that no piece has taken yet.
    // Entries before them are still in place but spent, until Settle erases them in one go.
    // Entries from the cursor on keep their absolute positions, so `base` has to be subtracted
    // wherever one is handed out.
    std::size_t run = 0;
    std::size_t paragraph = 0;
    std::size_t object = 0;
    std::size_t anchor = 0;
    std::size_t row = 0;
    std::size_t cell = 0;
    // One cursor for each of the story's two mark buffers. It moves on past a removed record as
    // well, because removed records stay in the list, flagged, until Settle compacts the buffers.
    std::size_t markFront[2] = {0, 0};
    // In the story's positions; those before `firstCandidate` lie in pieces already cut off.
    std::vector<Candidate> candidates;
    std::size_t firstCandidate = 0;
    // Set once a piece has been cut off. From then on the cell formats are no longer copied as a
    // whole, and Settle has to renumber the formats, since some may be used only by text that has
    // left.
    bool split = false;
    // The mark that the last written piece ended with, by its id in the story and in the block.
    std::uint32_t lastMarkStory = 0;
    std::uint32_t lastMarkBlock = 0;

    explicit Piece(CFStory& owner) : story(owner) {}

    // The number of characters not cut off yet, which is also the relative position of the story's
    // last character.
    std::uint32_t End() const { return story.Length() - base; }
    // The subtraction is unsigned, so the index must not be below `firstCandidate`: an earlier
    // position would wrap to a huge value.
    Candidate Relative(std::size_t index) const
    {
        return {candidates[index].position - base, candidates[index].rowEnd};
    }
    // Passes over the candidates that the cut leaves in the piece.
    void DropCandidatesUpTo(std::uint32_t cut)
    {
        // Has to run before MoveFront, while `cut` and `base` still belong together. The last
        // candidate is the end of the story and the caller has checked that the cut lies before
        // it, so running out of candidates means that the positions contradict each other.
        while (firstCandidate < candidates.size() && candidates[firstCandidate].position - base <= cut)
            ++firstCandidate;
        if (firstCandidate == candidates.size())
            ThrowFilterError(FilterResult::General);
    }
    // Positions count from 1 and the text from 0, hence the -1. The text of earlier pieces is
    // still in `text_`, hence `base`.
    char16_t At(std::uint32_t position) const { return story.text_[base + position - 1]; }

    // Candidates are the end of the text before a row, the end of each outermost row and the end
    // of the story, in ascending order. With text in 1-99, a row in 100-150 and text up to 200,
    // they are 99, 150 (a row end) and 200.
    void BuildCandidates()
    {
        const auto end = story.Length();
        std::uint32_t recorded = 0;
        for (const auto& entry : story.rows_) {
            if (entry.cellCount == 0 || std::size_t{entry.firstCell} + entry.cellCount > story.cells_.size())
                ThrowFilterError(FilterResult::General);
            auto lastEnd = story.cells_[entry.firstCell + entry.cellCount - 1].end;
            // This works because an outer row comes before the rows nested in it: its end is
            // already recorded when they are reached. A nested end taken as a candidate would
            // allow a cut through the middle of the outer row.
            if (lastEnd <= recorded)
                continue; // a nested row ends inside its outer row
            auto firstStart = story.cells_[entry.firstCell].start;
            // Only text between the previous row and this one gives a candidate. A row that starts
            // at position 1, or directly after another row, adds none, so no candidate is ever 0
            // and no position is listed twice here.
            if (firstStart > recorded + 1)
                candidates.push_back({firstStart - 1, false});
            candidates.push_back({lastEnd, true});
            recorded = lastEnd;
        }
        // A single character after the last row stays with that row: the candidate is moved onto
        // it and remains a row end. With a row ending at 199 in a story of 200, the last candidate
        // becomes 200 rather than 199 followed by 200.
        if (recorded != 0 && recorded + 1 == end)
            candidates.back().position = end;
        else
            candidates.push_back({end, false});
    }

    // The markKind of the run that holds the character at `position` (relative).
    std::uint8_t MarkKindAt(std::uint32_t position) const
    {
        auto absolute = base + position;
        auto begin = story.runs_.begin() + static_cast<std::ptrdiff_t>(run);
        // The search finds the first uncut run that starts after the character, so the run before
        // it is the one that can hold the character. The answer is 0 both when that run has no
        // mark and when no run covers the position.
        auto it = std::upper_bound(begin, story.runs_.end(), absolute,
                                   [](std::uint32_t p, const StoryRun& r) { return p < r.start; });
        while (it != begin) {
            --it;
            if (it->length != 0 && it->start <= absolute && absolute < it->start + it->length)
                return it->key.markKind;
            if (it->start + it->length <= absolute)
                break;
        }
        return 0;
    }

    // Chooses the cut C (relative); `forced` when a paragraph is broken without a soft break.
    std::uint32_t ChooseCut(bool& forced)
    {
        forced = false;
        if (firstCandidate >= candidates.size())
            ThrowFilterError(FilterResult::General);
        const Candidate first = Relative(firstCandidate);
        // Short stretches are gathered until one ends at 10000 or later, but a step is taken only
        // if it does not pass 20000. Candidates 4000, 9000 and 15000 give 15000; 4000, 9000 and
        // 26000 give 9000, as the next step would be too long.
        if (first.position < kCutWindowFirst) {
            for (auto i = firstCandidate;; ++i) {
                auto position = Relative(i).position;
                if (position >= kCutWindowFirst)
                    return position;
                if (i + 1 == candidates.size() || Relative(i + 1).position > kCutWindowLast)
                    return position;
            }
        }
        // Reached with a row end at 10000 or later and no candidate before it, so the whole row
        // has to go into this piece, even past the usual window.
        if (first.rowEnd) {
            // A table row cannot be cut, and the block's final mark must still fit.
            if (first.position > kMaxCut)
                ThrowFilterError(FilterResult::General);
            return first.position;
        }
        if (first.position <= kCutWindowLast)
            return first.position;

        // From here on the first candidate lies beyond 20000 and is not a row end. The text before
        // it is free of tables, so paragraph ends can serve as cuts too.
        auto relativeEnd = [&](std::size_t index) { return story.paragraphs_[index].end - base; };
        if (paragraph >= story.paragraphs_.size())
            ThrowFilterError(FilterResult::General);
        auto firstEnd = relativeEnd(paragraph);
        if (firstEnd > kCutWindowLast) {
            // A paragraph that ends between 20001 and 60000 is a piece of its own; only a longer
            // one has to be broken.
            if (firstEnd <= kLongParagraphCut)
                return firstEnd;
            // A soft break late in the window becomes a paragraph end.
            for (auto index = kLongParagraphCut - 1; index >= kSoftBreakSearchFirst; --index) {
                if (At(index + 1) == kLineBreak) {
                    // The line break is overwritten in the story itself, before MoveFront copies
                    // the text, so the piece ends with a paragraph mark without growing. That is
                    // why `forced` stays false here: no position after the cut has to shift.
                    story.text_[base + index] = kParagraphMark;
                    return index + 1;
                }
            }
            // No line break was found, so MoveFront will append a paragraph mark that the story
            // does not contain. The piece gets one character more than `cut`, which its runs, its
            // last paragraph and the section list have to follow.
            forced = true;
            // The added paragraph mark must not come between the halves of a surrogate pair.
            return platform::IsHighSurrogate(At(kLongParagraphCut)) ? kLongParagraphCut - 1
                                                                    : kLongParagraphCut;
        }
        // Looks for a paragraph end at 20000 or later whose character has no mark kind, and goes
        // on towards 60000 to find one. With unmarked ends at 12000 and 19000, a marked one at
        // 24000 and an unmarked one at 33000, the cut is 33000. If all ends from 24000 to 60000
        // were marked, it would be 19000.
        std::uint32_t lastGood = 0;
        std::uint32_t previous = 0;
        for (auto index = paragraph; index < story.paragraphs_.size(); ++index) {
            auto end = relativeEnd(index);
            // `previous` is the last resort, when every end so far was marked. It cannot be 0
            // here: the first paragraph ends at 20000 or earlier, so the loop has passed at least
            // once before an end reaches 60000.
            if (end >= kLongParagraphCut)
                return lastGood != 0 ? lastGood : previous;
            if (end >= first.position)
                return first.position;
            if (MarkKindAt(end) == 0) {
                if (end >= kCutWindowLast)
                    return end;
                lastGood = end;
            }
            previous = end;
        }
        return first.position;
    }

    // Moves the first `cut` characters into `piece`.
    void MoveFront(CFStory& piece, std::uint32_t cut, bool forced)
    {
        // Entries are copied with piece positions, while the story's text stays where it is;
        // erasing it for each piece would move the rest of a long story every time. `cut` is
        // relative to `base`, `limit` is the same position in the whole story, and the two must
        // not be mixed.
        auto& text = story.text_;
        piece.text_.assign(text, base, cut);
        if (forced)
            piece.text_.push_back(kParagraphMark);
        const auto limit = base + cut;

        // Paragraphs, with their formats in the order of first use.
        std::unordered_map<std::uint32_t, std::uint32_t> paraMap;
        // Copies a format into the piece when it is first needed and returns its new number.
        // Format numbers count from 1, which leaves 0 free as the placeholder until the copy is
        // made. If the story uses formats 7, 2, 7, the piece gets two formats and the numbers 1,
        // 2, 1.
        auto mapPara = [&](std::uint32_t index) {
            auto [it, added] = paraMap.try_emplace(index, 0);
            if (added) {
                piece.paraFormats_.push_back(story.paraFormats_.at(index - 1));
                it->second = static_cast<std::uint32_t>(piece.paraFormats_.size());
            }
            return it->second;
        };
        auto& paragraphs = story.paragraphs_;
        for (; paragraph < paragraphs.size() && paragraphs[paragraph].end <= limit; ++paragraph) {
            auto entry = paragraphs[paragraph];
            entry.start -= base;
            entry.end -= base;
            entry.paraFormatIndex = mapPara(entry.paraFormatIndex);
            piece.paragraphs_.push_back(entry);
        }
        if (paragraph < paragraphs.size() && paragraphs[paragraph].start <= limit) {
            // The cut falls inside this paragraph: the piece ends its own copy at the cut.
            auto entry = paragraphs[paragraph];
            // `entry` is a copy, so the part that stays keeps its end and the story's own format
            // number. A paragraph of 1-70000 with a forced cut at 60000 becomes 1-60001 in the
            // piece, added mark included, and 60001-70000 in the story.
            entry.start -= base;
            entry.end = cut + (forced ? 1 : 0);
            entry.paraFormatIndex = mapPara(entry.paraFormatIndex);
            piece.paragraphs_.push_back(entry);
            paragraphs[paragraph].start = limit + 1;
        }
        // Checked because back() on an empty vector would be undefined.
        if (piece.paragraphs_.empty())
            ThrowFilterError(FilterResult::General);
        piece.lastParagraphEnd_ = piece.paragraphs_.back().end;
        piece.paragraphBase_ = piece.lastParagraphEnd_;

        // Runs, with their formats in the order of first use.
        std::unordered_map<std::uint32_t, std::uint32_t> charMap;
        auto mapChar = [&](std::uint32_t index) {
            auto [it, added] = charMap.try_emplace(index, 0);
            if (added) {
                piece.charFormats_.push_back(story.charFormats_.at(index - 1));
                it->second = static_cast<std::uint32_t>(piece.charFormats_.size());
            }
            return it->second;
        };
        auto& runs = story.runs_;
        for (; run < runs.size() && runs[run].start <= limit; ++run) {
            auto entry = runs[run];
            // The run is shared between both sides. A run at 59991 with length 100 and a limit of
            // 60000 gives the piece 10 characters and leaves 90 from 60001 on. The break leaves
            // the cursor on this run, so the next piece begins with the rest. Both parts keep the
            // mark id, which SplitMarksInto relies on.
            if (entry.length != 0 && entry.start + entry.length - 1 > limit) {
                // The run reaches past the cut: the piece keeps its part up to the cut.
                auto keep = limit - entry.start + 1;
                runs[run].start = limit + 1;
                runs[run].length -= keep;
                entry.length = keep;
                entry.start -= base;
                entry.key.charFormatIndex = mapChar(entry.key.charFormatIndex);
                piece.runs_.push_back(entry);
                break;
            }
            entry.start -= base;
            entry.key.charFormatIndex = mapChar(entry.key.charFormatIndex);
            piece.runs_.push_back(entry);
        }
        // The added paragraph mark needs a run that covers it. Normally the last run grows by one.
        // An empty run that carries a mark must stay empty, or the mark would suddenly cover text,
        // so a plain run of one character with the same format follows it.
        if (forced && !piece.runs_.empty()) {
            auto& last = piece.runs_.back();
            if (last.length == 0 && last.key.markKind != 0) {
                auto plain = last;
                plain.start = last.start + last.length;
                plain.length = 1;
                plain.key.markId = 0;
                plain.key.markState = 0;
                plain.key.markKind = 0;
                piece.runs_.push_back(plain);
            } else {
                ++last.length;
            }
        }

        // Objects and anchors at or before the cut.
        auto& items = story.objectItems_;
        // The items themselves move to the piece. Their emptied slots remain before the cursor,
        // and must not be dereferenced until Settle has erased them.
        for (; object < items.size() && items[object]->position <= limit; ++object) {
            items[object]->position -= base;
            piece.objectItems_.push_back(std::move(items[object]));
        }
        auto& anchors = story.anchors_;
        for (; anchor < anchors.size() && anchors[anchor].position <= limit; ++anchor) {
            auto entry = anchors[anchor];
            entry.position -= base;
            piece.anchors_.push_back(entry);
        }

        // MoveRows needs the old `base`, and SplitMarksInto needs both the piece's runs and the
        // advanced `run` cursor, so they stand after the runs and before `base` changes.
        MoveRows(piece, limit);
        piece.CountFormatUse();
        piece.RebuildFormatIndexes();
        piece.Close();
        SplitMarksInto(piece);

        if (forced) {
            // The section list belongs to the owner and counts from the front of the current
            // piece, so it must follow the character that was added. The first section that
            // contains the cut grows by one and all later ones shift by one: with a cut at 60000,
            // 1-80000 becomes 1-80001 and a section from 80001 starts at 80002. A `last` of 0
            // means an open end and stays 0.
            if (auto* sections = story.owner_->Sections()) {
                bool after = false;
                for (auto& entry : *sections) {
                    if (after) {
                        ++entry.first;
                        if (entry.last != 0)
                            ++entry.last;
                    } else if (entry.first <= cut && (entry.last == 0 || entry.last >= cut)) {
                        if (entry.last != 0)
                            ++entry.last;
                        after = true;
                    }
                }
            }
        }
        // Comes last: everything above subtracts the `base` that was valid when the cut was
        // chosen.
        base = limit;
        split = true;
    }

    void MoveRows(CFStory& piece, std::uint32_t limit)
    {
        auto& rows = story.rows_;
        auto& cells = story.cells_;
        const auto firstRow = row;
        const auto firstCell = cell;
        for (; row < rows.size(); ++row) {
            const auto& entry = rows[row];
            // The index needs no check here, because BuildCandidates has already refused rows
            // without cells and rows whose cells lie outside the vector.
            auto lastEnd = cells[entry.firstCell + entry.cellCount - 1].end;
            if (lastEnd > limit) {
                if (cells[entry.firstCell].start <= limit)
                    ThrowFilterError(FilterResult::General); // the cut would divide the row
                break;
            }
        }
        if (row == firstRow)
            return;
        // The cells of the rows that go end where those of the first remaining row begin. This
        // relies on the cells being stored in the order of the rows.
        auto cellEnd = row < rows.size() ? std::size_t{rows[row].firstCell} : cells.size();
        if (cellEnd < firstCell)
            ThrowFilterError(FilterResult::General);
        for (auto r = firstRow; r < row; ++r) {
            auto entry = rows[r];
            entry.firstCell -= static_cast<std::uint32_t>(firstCell);
            // `endIndex` is lowered by the same amount as `firstCell` but stops at 0, so a row
            // whose `endIndex` is 0 keeps it instead of wrapping.
            entry.endIndex -= std::min(entry.endIndex, static_cast<std::uint32_t>(firstCell));
            piece.rows_.push_back(entry);
        }
        // The first piece that takes every row takes the cell formats as they stand.
        bool asTheyAre = !split && firstRow == 0 && row == rows.size();
        std::unordered_map<std::uint32_t, std::uint32_t> formatMap;
        if (asTheyAre)
            piece.cellFormats_ = story.cellFormats_;
        for (auto c = firstCell; c < cellEnd; ++c) {
            auto entry = cells[c];
            entry.start -= base;
            entry.end -= base;
            if (!asTheyAre) {
                auto [it, added] = formatMap.try_emplace(entry.cellFormatIndex, 0);
                if (added) {
                    piece.cellFormats_.push_back(story.cellFormats_.at(entry.cellFormatIndex - 1));
                    it->second = static_cast<std::uint32_t>(piece.cellFormats_.size());
                }
                entry.cellFormatIndex = it->second;
            }
            piece.cells_.push_back(entry);
        }
        cell = cellEnd;
    }

    // The records at the front of each buffer that the piece's runs carry go with it; those of
    // a mark that goes on in the story stay there as well.
    void SplitMarksInto(CFStory& piece)
    {
        std::unordered_set<std::uint32_t> carried;
        for (const auto& entry : piece.runs_)
            if (entry.key.markId != 0)
                carried.insert(entry.key.markId);
        // The id at the front of what stays. If the cut went through a marked run, it equals the
        // id at the end of the piece, and the record is then needed on both sides. `run` must
        // therefore already point past the piece.
        std::uint32_t continuing = run < story.runs_.size() ? story.runs_[run].key.markId : 0;
        for (int b = 0; b < 2; ++b) {
            auto& buffer = story.marks_[b];
            auto records = buffer.Records();
            auto& front = markFront[b];
            for (; front < records.size(); ++front) {
                const auto& record = records[front];
                if (record.removed)
                    continue;
                // Stops at the first record that the piece does not carry, so the records have to
                // be in the order of the runs. With ids 3 and 4 in the piece and 4 continuing,
                // record 3 is copied and removed, while record 4 is copied and stays at the front.
                if (carried.count(record.id) == 0)
                    break;
                piece.marks_[b].AppendRecord(record, buffer.Data(record));
                if (record.id == continuing)
                    break; // it stays at the front for the next piece
                buffer.RemoveAt(front);
            }
        }
    }

    // Gives the block's marks 16-bit ids when the story's own ids do not fit, keeping the id of a
    // mark that goes on from the piece before.
    void FitMarkIds(CFStory& block)
    {
        std::uint32_t largest = 0;
        for (const auto& entry : block.runs_)
            largest = std::max(largest, entry.key.markId);
        for (auto& buffer : block.marks_)
            buffer.ForEach(
                [&](const StoryMarkRecord& record, auto) { largest = std::max(largest, record.id); });
        auto firstMark = block.runs_.empty() ? 0 : block.runs_.front().key.markId;
        auto lastMark = block.runs_.empty() ? 0 : block.runs_.back().key.markId;
        // Ids that fit are written unchanged, but the last one is still remembered, since the next
        // piece may begin with the same mark and need renaming.
        if (largest <= kMax16) {
            lastMarkStory = lastMark;
            lastMarkBlock = lastMark;
            return;
        }
        std::unordered_map<std::uint32_t, std::uint32_t> renamed;
        // The number that the previous block ended with is kept out of the new numbering, so that
        // only a mark that really continues gets it. If story id 70000 was written as 12 and this
        // block starts with 70000, it is 12 again, and new marks get 1 to 11 and then 13.
        std::uint32_t reserved = lastMarkBlock;
        if (firstMark != 0 && firstMark == lastMarkStory)
            renamed[firstMark] = lastMarkBlock;
        std::uint32_t next = 1;
        auto rename = [&](std::uint32_t id) {
            if (id == 0)
                return id;
            auto [it, added] = renamed.try_emplace(id, 0);
            if (added) {
                if (next == reserved)
                    ++next;
                it->second = next++;
            }
            return it->second;
        };
        for (auto& entry : block.runs_)
            entry.key.markId = rename(entry.key.markId);
        for (auto& buffer : block.marks_) {
            // The records are visited as const, so renamed copies replace them. The runs were
            // renamed first; a record therefore finds the number its run already has, and ids that
            // occur only in records are numbered after those.
            std::vector<StoryMarkRecord> records;
            buffer.ForEach([&](const StoryMarkRecord& record, auto) {
                auto copy = record;
                copy.id = rename(record.id);
                records.push_back(copy);
            });
            buffer.ReplaceRecords(std::move(records));
        }
        lastMarkStory = lastMark;
        // Read after the renaming, as this is the number that the block will really contain, while
        // `lastMarkStory` keeps the id from before it.
        lastMarkBlock = block.runs_.empty() ? 0 : block.runs_.back().key.markId;
    }

    // What stays becomes the story again, in positions from 1.
    void Settle()
    {
        // Does for all pieces at once what would otherwise be repeated after each cut: spent
        // entries are erased and the rest is moved down by `base`. Without a cut, the positions
        // stay as they are.
        auto& s = story;
        s.text_.erase(0, base);
        s.paragraphs_.erase(s.paragraphs_.begin(),
                            s.paragraphs_.begin() + static_cast<std::ptrdiff_t>(paragraph));
        for (auto& entry : s.paragraphs_) {
            entry.start -= base;
            entry.end -= base;
        }
        s.runs_.erase(s.runs_.begin(), s.runs_.begin() + static_cast<std::ptrdiff_t>(run));
        for (auto& entry : s.runs_)
            entry.start -= base;
        // The erase has to come before the loop, as the slots in front were emptied when their
        // items moved to a piece.
        s.objectItems_.erase(s.objectItems_.begin(),
                             s.objectItems_.begin() + static_cast<std::ptrdiff_t>(object));
        for (auto& item : s.objectItems_)
            item->position -= base;
        s.anchors_.erase(s.anchors_.begin(), s.anchors_.begin() + static_cast<std::ptrdiff_t>(anchor));
        for (auto& entry : s.anchors_)
            entry.position -= base;
        s.rows_.erase(s.rows_.begin(), s.rows_.begin() + static_cast<std::ptrdiff_t>(row));
        for (auto& entry : s.rows_) {
            entry.firstCell -= static_cast<std::uint32_t>(cell);
            entry.endIndex -= std::min(entry.endIndex, static_cast<std::uint32_t>(cell));
        }
        s.cells_.erase(s.cells_.begin(), s.cells_.begin() + static_cast<std::ptrdiff_t>(cell));
        for (auto& entry : s.cells_) {
            entry.start -= base;
            entry.end -= base;
        }
        // Both values may lie before the cut, so the subtraction stops at 0 instead of wrapping.
        s.lastParagraphEnd_ -= std::min(s.lastParagraphEnd_, base);
        s.paragraphBase_ -= std::min(s.paragraphBase_, base);
        s.marks_[0].Compact();
        s.marks_[1].Compact();
        if (split)
            s.KeepFormatsInOrderOfUse();
        // The use counts and the lookup indexes describe the format vectors, so they are rebuilt
        // only after these have been renumbered.
        s.CountFormatUse();
        s.RebuildFormatIndexes();
        s.RebuildMarkSpans();
        // The cursors are not set back, so this object cannot cut any further; afterwards only
        // FitMarkIds, which does not use them, is called.
        base = 0;
    }
};

void CFStory::KeepFormatsInOrderOfUse()
{
    // Character and paragraph formats, and cell formats, renumbered in the order of first use.
    std::vector<std::uint32_t> map(charFormats_.size() + 1, 0);
    // The map is indexed by the old number, and 0 means not met yet. With formats A, B, C and runs
    // that use 3, 1, 3, the result is C, A and the runs get 1, 2, 1; B is dropped. Use counts and
    // lookup indexes are out of date afterwards, and Settle rebuilds them.
    std::vector<StoryCharFormat> chars;
    for (auto& entry : runs_) {
        auto& to = map.at(entry.key.charFormatIndex);
        if (to == 0) {
            chars.push_back(charFormats_.at(entry.key.charFormatIndex - 1));
            to = static_cast<std::uint32_t>(chars.size());
        }
        entry.key.charFormatIndex = to;
    }
    charFormats_ = std::move(chars);

    map.assign(paraFormats_.size() + 1, 0);
    std::vector<StoryParaFormat> paras;
    for (auto& entry : paragraphs_) {
        auto& to = map.at(entry.paraFormatIndex);
        if (to == 0) {
            paras.push_back(paraFormats_.at(entry.paraFormatIndex - 1));
            to = static_cast<std::uint32_t>(paras.size());
        }
        entry.paraFormatIndex = to;
    }
    paraFormats_ = std::move(paras);

    map.assign(cellFormats_.size() + 1, 0);
    std::vector<CellFormat> cellFormats;
    for (auto& entry : cells_) {
        auto& to = map.at(entry.cellFormatIndex);
        if (to == 0) {
            cellFormats.push_back(cellFormats_.at(entry.cellFormatIndex - 1));
            to = static_cast<std::uint32_t>(cellFormats.size());
        }
        entry.cellFormatIndex = to;
    }
    cellFormats_ = std::move(cellFormats);
}

void CFStory::WriteTextBlocks(std::vector<TextBlockRecord>& out)
{
    // Writes the story as one block up to 30000 characters, and otherwise cuts pieces off the
    // front until the rest is that short. The ids are renumbered before any cutting, so that all
    // pieces start from the same numbering.
    SettleFormats();
    RenumberMarks(1);
    if (Length() <= kWholeStoryLimit) {
        WriteTextBlock(out, true);
        return;
    }
    Piece cutter(*this);
    cutter.BuildCandidates();
    for (;;) {
        auto end = cutter.End();
        if (end <= kWholeStoryLimit)
            break;
        bool forced = false;
        auto cut = cutter.ChooseCut(forced);
        // ChooseCut can return the end of the story, for example when it ends in one long table
        // row. The rest is then written as a single block after the loop, and WriteTextBlock
        // refuses it if it is over 65535 characters.
        if (cut >= end)
            break;
        // A cut of 0 would leave everything in place and the loop would never end.
        if (cut == 0)
            ThrowFilterError(FilterResult::General);
        cutter.DropCandidatesUpTo(cut);

        // A temporary story with the same owner, so that WriteTextBlock reads the owner's flags
        // and advances the same section list for every piece.
        CFStory piece(*owner_);
        piece.notifyOwner_ = false;
        cutter.MoveFront(piece, cut, forced);
        cutter.FitMarkIds(piece);
        // A piece that has taken all runs is written as the last one. The story is then emptied,
        // and no further block follows.
        bool lastPiece = cutter.run == runs_.size();
        piece.WriteTextBlock(out, lastPiece);
        if (lastPiece) {
            cutter.Settle();
            Reset();
            return;
        }
    }
    // The rest is written from this story itself, so its positions have to count from 1 first.
    // FitMarkIds comes next, so that a mark that continues from the last piece keeps its number.
    cutter.Settle();
    cutter.FitMarkIds(*this);
    WriteTextBlock(out, true);
}

// ---- Writing one block ----

void CFStory::WriteTextBlock(std::vector<TextBlockRecord>& out, bool lastPiece)
{
    SettleFormats();
    CheckRuns(true);
    const auto total = Length();
    if (total == 0 || total > kMaxBlockText)
        ThrowFilterError(FilterResult::General);
    // The characters without the final paragraph mark. The head stores this count, and the
    // sections of later blocks move down by it, although the text is written with the mark.
    const std::uint32_t n = total - 1;

    // 1. Section references.
    std::vector<SectionRefRecord> refs;
    bool sectionRefs = false;
    if (auto* sections = owner_->Sections()) {
        auto& list = *sections;
        // In the last block the final mark's position belongs to the text. In an earlier one,
        // position `total` is already the first character of the next block, so a section that
        // starts there is not counted here. The counting relies on the list being sorted by
        // `first`.
        const auto limit = lastPiece ? total : n;
        std::size_t counted = 0;
        while (counted < list.size() && list[counted].first <= limit)
            ++counted;
        sectionRefs = counted != 0;
        bool startsAtEnd = !lastPiece && counted < list.size() && list[counted].first == total;
        // Sections that start later are made relative to the next block. With `n` at 20000, a
        // section from 20001 starts at 1.
        for (auto i = counted; i < list.size(); ++i) {
            list[i].first -= n;
            if (list[i].last != 0)
                list[i].last -= n;
        }
        auto reference = [&](std::uint32_t section, std::uint32_t first, std::uint32_t last) {
            SectionRefRecord record{};
            record.section = Narrow(section);
            record.first = Narrow(first);
            record.last = Narrow(last);
            refs.push_back(record);
        };
        std::size_t finished = 0;
        for (std::size_t i = 0; i < counted; ++i) {
            auto& entry = list[i];
            if (entry.last == 0 || entry.last > limit) {
                // The section goes on in the next block.
                reference(entry.section, entry.first, total);
                // The section stays in the list, because `finished` is not raised, and starts at 1
                // in the next block. An end of 25000 with `n` at 20000 becomes 5000; an open end
                // stays 0.
                entry.first = 1;
                if (entry.last != 0)
                    entry.last -= n;
                break;
            }
            // The section ends right before the final mark, which has to belong to some section as
            // well. With `n` at 500, a following section that starts at 501 gives the references
            // 1-500 and 501-501; without one, this section is written as 1-501.
            if (entry.last == n && i + 1 == counted) {
                if (startsAtEnd) {
                    reference(entry.section, entry.first, n);
                    reference(list[counted].section, total, total);
                } else {
                    reference(entry.section, entry.first, total);
                }
            } else {
                reference(entry.section, entry.first, entry.last);
            }
            finished = i + 1;
        }
        // Only sections that ended in this block leave the list, since the next block continues
        // from what remains.
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(finished));
    }

    // 2. The list texts of the paragraph formats, numbered for this block.
    const auto ownerFlags = owner_->BlockFlags();
    // A copy, because the string numbers in it are replaced by numbers from this block's pool,
    // while the story's formats must keep the document's numbers. A 0 stands for no string and is
    // left alone.
    std::vector<StoryParaFormat> formats = paraFormats_;
    CFStringPool pool;
    if (owner_->HostVersion() >= kListsVersion && HasFlag(ownerFlags, BlockFlag::ParaFormatExtensions)) {
        for (auto& format : formats) {
            for (auto* word : {&format.list.prefixString, &format.list.suffixString}) {
                if (*word != 0)
                    *word = Narrow(pool.FindOrAdd(owner_->DocumentString(*word)));
            }
        }
    }
    // The character-format extensions are always written, so the flag that announces them is
    // always set; tables that only later steps add (nested rows, object records) are not
    // announced here.
    std::uint16_t flags = (ownerFlags & kOwnerBlockFlags) | BlockFlag::CharFormatExtensions;
    if (sectionRefs)
        flags |= static_cast<std::uint16_t>(BlockFlag::SectionRefs);
    if (!pool.Empty())
        flags |= static_cast<std::uint16_t>(BlockFlag::StringList);

    // 3. The record, with the story's anchors.
    out.emplace_back();
    auto& record = out.back();
    record.anchors = anchors_;

    // 4. Counts and sizes.
    ObjectItemsSize objects;
    if (!objectItems_.empty())
        objects = owner_->SizeObjectItems(objectItems_);
    std::uint64_t rowBytes = 0;
    std::uint64_t cellsNeeded = 0;
    if (!rows_.empty()) {
        // Counted in 64 bits, so that rows times cells cannot overflow before the check. The check
        // guarantees that every cell read by the writing loop below exists.
        for (const auto& entry : rows_) {
            cellsNeeded += std::uint64_t{entry.rows} * entry.cellCount;
            rowBytes += sizeof(TableRowRecord) +
                        sizeof(TableCellRecord) * std::uint64_t{entry.rows} * entry.cellCount;
        }
        if (cellsNeeded > cells_.size())
            ThrowFilterError(FilterResult::General);
        rowBytes += sizeof(BlockCellFormat) * std::uint64_t{cellFormats_.size()};
    }
    const auto markCount = std::uint64_t{marks_[0].Count()} + marks_[1].Count();
    const auto markBytes = marks_[0].BlockBytes() + marks_[1].BlockBytes();

    TextBlockCounts counts{};
    counts.runCount = Narrow(runs_.size());
    counts.charFormatCount = Narrow(charFormats_.size());
    counts.paragraphCount = Narrow(paragraphs_.size());
    counts.paraFormatCount = Narrow(formats.size());
    counts.objectItemCount = Narrow(objects.count);
    counts.tableRowCount = Narrow(rows_.size());
    counts.cellFormatCount = rows_.empty() ? 0 : Narrow(cellFormats_.size());
    counts.markCount = Narrow(markCount);
    counts.flags = flags;

    // The bytes that follow the length field. Every table written below must be added here under
    // the same condition, or the writer runs out of room or ends with bytes left over.
    std::uint64_t rest = sizeof(TextBlockCounts) + sizeof(RunRecord) * runs_.size() +
                         (sizeof(CharFormat) + sizeof(CharFormatExtension)) * charFormats_.size() +
                         sizeof(ParagraphRecord) * paragraphs_.size() + sizeof(ParaFormat) * formats.size() +
                         objects.bytes + rowBytes + markBytes;
    if (HasFlag(flags, BlockFlag::CodePage))
        rest += sizeof(CodePageRecord);
    if (HasFlag(flags, BlockFlag::ParaFormatExtensions))
        rest += sizeof(ParaFormatExtension) * formats.size();
    if (HasFlag(flags, BlockFlag::RunExtensions))
        rest += sizeof(RunExtension) * runs_.size();
    if (HasFlag(flags, BlockFlag::ParagraphExtensions))
        rest += sizeof(ParagraphExtension) * paragraphs_.size();
    if (sectionRefs)
        rest += 2 + sizeof(SectionRefRecord) * refs.size();
    if (!pool.Empty())
        rest += 2 + std::uint64_t{pool.TotalBytes()};
    // The text takes two bytes for each character, final mark included, and the 4 is the length
    // field that holds `rest`. The limit keeps the size within the 32 bits that Resize takes.
    const std::uint64_t size = sizeof(TextBlockHead) + 2 * std::uint64_t{total} + 4 + rest;
    if (size > 0xFFFFFFF0u)
        ThrowFilterError(FilterResult::General);

    // 5. The block.
    auto* bytes = record.bytes.Resize(static_cast<std::uint32_t>(size), CFSharedBuffer::ResizeZeroTail);
    // Clears the buffer, so that reserved or unassigned bytes in the records do not carry old
    // memory into the block.
    std::memset(bytes, 0, static_cast<std::size_t>(size));
    ByteWriter w({bytes, static_cast<std::size_t>(size)});
    auto& head = w.Emplace<TextBlockHead>();
    head.charCount = Narrow(n);
    head.textKind = static_cast<std::uint16_t>(TextKind::Utf16);
    w.PutUtf16(text_);
    w.PutU32(static_cast<std::uint32_t>(rest));
    w.Put(counts);
    for (const auto& run : runs_) {
        auto& entry = w.Emplace<RunRecord>();
        entry.charFormatIndex = Narrow(run.key.charFormatIndex);
        entry.start = Narrow(run.start);
        entry.length = Narrow(run.length);
        entry.baselineOffset = run.key.baselineOffset;
        entry.textColor = run.key.textColor;
        entry.markId = Narrow(run.key.markId);
        entry.markState = run.key.markState;
        entry.markKind = run.key.markKind;
        entry.backColor = run.key.backColor;
    }
    for (const auto& format : charFormats_) {
        auto& entry = w.Emplace<CharFormat>();
        entry.font = format.font;
    }
    for (const auto& paragraph : paragraphs_) {
        auto& entry = w.Emplace<ParagraphRecord>();
        entry.paraFormatIndex = Narrow(paragraph.paraFormatIndex);
        entry.start = Narrow(paragraph.start);
        entry.end = Narrow(paragraph.end);
    }
    for (const auto& format : formats)
        w.Put(format.format);
    if (objects.bytes != 0)
        owner_->WriteObjectItems(w.Reserve(static_cast<std::size_t>(objects.bytes)), objectItems_);
    if (!rows_.empty()) {
        // `next` runs through the cells without starting again for each row, so they have to be
        // stored in the order of the rows; `firstCell` is not used here.
        std::size_t next = 0;
        for (const auto& entry : rows_) {
            auto& rowRecord = w.Emplace<TableRowRecord>();
            rowRecord.rows = Narrow(entry.rows);
            rowRecord.cells = Narrow(entry.cellCount);
            for (std::uint64_t c = 0; c < std::uint64_t{entry.rows} * entry.cellCount; ++c) {
                const auto& cellEntry = cells_[next++];
                auto& cellRecord = w.Emplace<TableCellRecord>();
                cellRecord.start = Narrow(cellEntry.start);
                cellRecord.end = Narrow(cellEntry.end);
                cellRecord.left = cellEntry.left;
                cellRecord.width = cellEntry.width;
                cellRecord.cellFormatIndex = Narrow(cellEntry.cellFormatIndex);
            }
        }
        for (const auto& format : cellFormats_) {
            auto& entry = w.Emplace<BlockCellFormat>();
            entry.format = format;
        }
    }
    for (const auto& buffer : marks_) {
        buffer.ForEach([&](const StoryMarkRecord& mark, std::span<const std::uint8_t> data) {
            auto& entry = w.Emplace<MarkRecord>();
            entry.id = Narrow(mark.id);
            entry.kind = mark.kind;
            entry.value = mark.value;
            entry.dataLength = mark.dataLength;
            w.PutBytes(data);
        });
    }
    // The extensions of the character formats are always there, whatever the flag says.
    for (const auto& format : charFormats_) {
        auto& entry = w.Emplace<CharFormatExtension>();
        std::memcpy(entry.faceName, format.faceName, sizeof(entry.faceName));
    }
    if (HasFlag(flags, BlockFlag::CodePage)) {
        auto& entry = w.Emplace<CodePageRecord>();
        entry.codePage = owner_->AnsiCodePage();
    }
    if (HasFlag(flags, BlockFlag::ParaFormatExtensions)) {
        for (const auto& format : formats) {
            auto& entry = w.Emplace<ParaFormatExtension>();
            entry.list = format.list;
        }
    }
    if (HasFlag(flags, BlockFlag::RunExtensions)) {
        for (const auto& run : runs_) {
            auto& entry = w.Emplace<RunExtension>();
            entry.styleIndex = run.key.styleIndex;
        }
    }
    if (HasFlag(flags, BlockFlag::ParagraphExtensions)) {
        for (const auto& paragraph : paragraphs_) {
            auto& entry = w.Emplace<ParagraphExtension>();
            entry.styleIndex = paragraph.styleIndex;
        }
    }
    if (sectionRefs) {
        // The count is 16 bits wide, the 2 that was added to `rest` along with the references. The
        // string list below begins in the same way.
        w.PutU16(Narrow(refs.size()));
        for (const auto& ref : refs)
            w.Put(ref);
    }
    if (!pool.Empty()) {
        w.PutU16(Narrow(pool.Count()));
        WriteStringList(pool.Strings(), w);
    }
    // Everything that was sized must have been written. Bytes left over mean that the calculation
    // of `rest` and the writing have drifted apart.
    if (w.Remaining() != 0)
        ThrowFilterError(FilterResult::General);

    // The content now lives in the record, so a story can be written only once.
    Reset();
}

// ---- Truncation ----

void CFStory::Truncate(std::uint32_t limit)
{
    if (Length() <= limit) {
        RenumberMarks(1);
        return;
    }
    SettleFormats();
    // What is kept must leave room for the final paragraph mark.
    limit = limit == 0 ? 0 : limit - 1;

    // Table rows that reach beyond the limit go, with every row after them.
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const auto& entry = rows_[r];
        if (std::size_t{entry.firstCell} + entry.cellCount > cells_.size() || entry.cellCount == 0)
            ThrowFilterError(FilterResult::General);
        // With a limit of 99 and a row in 90-120, the limit drops to 89, so that the paragraphs of
        // the row go as well. A row that starts at 1 brings the limit to 0, and the story ends up
        // empty.
        if (cells_[entry.firstCell + entry.cellCount - 1].end <= limit)
            continue;
        auto before = cells_[entry.firstCell].start - 1;
        limit = std::min(limit, before);
        cells_.resize(entry.firstCell);
        rows_.resize(r);
        break;
    }
    {
        // The map is used twice: first 1 marks a format as used, then the entry becomes its new
        // number. With cells using formats 1 and 3 of three, they become 1 and 2. The order is
        // kept, unlike in KeepFormatsInOrderOfUse.
        std::vector<std::uint32_t> map(cellFormats_.size() + 1, 0);
        for (const auto& entry : cells_)
            map.at(entry.cellFormatIndex) = 1;
        std::vector<CellFormat> kept;
        for (std::size_t i = 0; i < cellFormats_.size(); ++i) {
            if (map[i + 1] != 0) {
                kept.push_back(cellFormats_[i]);
                map[i + 1] = static_cast<std::uint32_t>(kept.size());
            }
        }
        for (auto& entry : cells_)
            entry.cellFormatIndex = map[entry.cellFormatIndex];
        cellFormats_ = std::move(kept);
    }

    // The cut: the end of the last paragraph that ends within the limit.
    auto beyond = std::find_if(paragraphs_.begin(), paragraphs_.end(),
                               [&](const StoryParagraph& p) { return p.end > limit; });
    // With paragraphs 1-40 and 41-90 and a limit of 60, the cut is 40. If the first paragraph
    // already passes the limit, the cut is 0, as no part of a paragraph is kept.
    std::uint32_t cut = 0;
    if (limit != 0)
        cut = beyond == paragraphs_.end() ? (paragraphs_.empty() ? 0 : paragraphs_.back().end)
                                          : beyond->start - 1;

    if (cut != 0) {
        // The use counts are lowered while the entries still exist; RemoveUnusedFormats depends on
        // them.
        for (auto it = beyond; it != paragraphs_.end(); ++it)
            UseParaFormat(it->paraFormatIndex, -1);
        paragraphs_.erase(beyond, paragraphs_.end());
        // A run of no characters ends where it stands: one just past the cut (a bookmark that
        // begins the first dropped paragraph) goes with what follows it.
        auto over = std::find_if(runs_.begin(), runs_.end(), [&](const StoryRun& r) {
            return (r.length == 0 ? r.start : r.start + r.length - 1) > cut;
        });
        // The run that crosses the cut is shortened and stays: from 35 with length 20 and a cut at
        // 40, it keeps 6 characters. Only the runs after it are dropped.
        if (over != runs_.end() && over->start <= cut) {
            over->length = cut - over->start + 1;
            ++over;
        }
        for (auto it = over; it != runs_.end(); ++it)
            UseCharFormat(it->key.charFormatIndex, -1);
        runs_.erase(over, runs_.end());
        RemoveUnusedFormats(false, true);
        SortMarksByRuns(marks_[0]);
        SortMarksByRuns(marks_[1]);
    } else {
        if (!paragraphs_.empty()) {
            for (std::size_t i = 1; i < paragraphs_.size(); ++i)
                UseParaFormat(paragraphs_[i].paraFormatIndex, -1);
            // An emptied story keeps its first paragraph, reduced to position 1, where the final
            // mark will stand. It keeps its format, but its list attributes are cleared, so that
            // no list number or bullet remains on an empty line. No other paragraph is left that
            // could share the changed format.
            paragraphs_.resize(1);
            paragraphs_[0].start = 1;
            paragraphs_[0].end = 1;
            RemoveUnusedFormats(false, true);
            auto& list = paraFormats_.at(paragraphs_[0].paraFormatIndex - 1).list;
            list = ListAttributes{};
            list.listKind = static_cast<std::uint16_t>(ListKind::None);
        }
        if (!runs_.empty()) {
            for (std::size_t i = 1; i < runs_.size(); ++i)
                UseCharFormat(runs_[i].key.charFormatIndex, -1);
            runs_.resize(1);
            // The first run stays for its character format, with no characters. Its mark fields
            // are cleared because both mark buffers are emptied below, and its id would otherwise
            // refer to a record that is gone.
            runs_[0].length = 0;
            runs_[0].key.markId = 0;
            runs_[0].key.markState = 0;
            runs_[0].key.markKind = 0;
        }
        marks_[0].Clear();
        marks_[1].Clear();
    }
    RemoveUnusedFormats(true, false);

    text_.resize(cut);
    // Both are set before Close is called, in the same order as in MoveFront.
    lastParagraphEnd_ = cut;
    paragraphBase_ = cut;
    if (cut != 0)
        Close();
    else
        text_.push_back(kFinalParagraphMark);

    // Objects and anchors at the cut itself stay. With a cut of 0, everything from position 1 on
    // goes.
    objectItems_.erase(std::remove_if(objectItems_.begin(), objectItems_.end(),
                                      [&](const auto& item) { return item->position > cut; }),
                       objectItems_.end());
    anchors_.erase(std::remove_if(anchors_.begin(), anchors_.end(),
                                  [&](const AnchorRecord& a) { return a.position > cut; }),
                   anchors_.end());
    RebuildFormatIndexes();
    RenumberMarks(1);
}
