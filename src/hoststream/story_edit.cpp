// Deleting ranges of a story. A deletion touches only what lies from its first range on, so that a
// table's cells can be reworked at the end of a long story without rewriting all of it.
#include "hoststream/story.h"

#include "frame/error.h"

#include <algorithm>

namespace {

// Positions removed before a position, for sorted disjoint ranges.
class RangeShift
{
public:
    explicit RangeShift(std::span<const StoryRange> ranges) : ranges_(ranges) {}

    // The range holding the position, or null; positions must be asked in increasing order.
    const StoryRange* Advance(std::uint32_t position)
    {
        while (next_ < ranges_.size() && ranges_[next_].last < position) {
            removed_ += ranges_[next_].last - ranges_[next_].first + 1;
            ++next_;
        }
        if (next_ < ranges_.size() && ranges_[next_].first <= position)
            return &ranges_[next_];
        return nullptr;
    }
    // Positions removed before `position` by ranges that end before it.
    std::uint32_t Removed() const { return removed_; }
    std::size_t NextRange() const { return next_; }

private:
    std::span<const StoryRange> ranges_;
    std::size_t next_ = 0;
    std::uint32_t removed_ = 0;
};

bool InsideAny(std::span<const StoryRange> ranges, std::uint32_t position)
{
    auto it = std::lower_bound(ranges.begin(), ranges.end(), position,
                               [](const StoryRange& range, std::uint32_t p) { return range.last < p; });
    return it != ranges.end() && it->first <= position;
}

} // namespace

void CFStory::DeleteRanges(std::span<const StoryRange> input)
{
    if (input.empty())
        return;
    std::vector<StoryRange> ranges(input.begin(), input.end());
    std::sort(ranges.begin(), ranges.end(),
              [](const StoryRange& a, const StoryRange& b) { return a.first < b.first; });
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        const auto& range = ranges[r];
        if (range.first == 0 || range.first > range.last || range.last > Length() ||
            (r > 0 && ranges[r - 1].last >= range.first))
            ThrowFilterError(FilterResult::General);
    }
    std::uint32_t total = 0;
    std::vector<std::uint32_t> removedBeforeRange;
    removedBeforeRange.reserve(ranges.size());
    for (const auto& range : ranges) {
        removedBeforeRange.push_back(total);
        total += range.last - range.first + 1;
    }

    // Only what lies from the first range on changes.
    const auto firstPosition = ranges.front().first;
    const auto p0 = static_cast<std::size_t>(
        std::lower_bound(paragraphs_.begin(), paragraphs_.end(), firstPosition,
                         [](const StoryParagraph& p, std::uint32_t first) { return p.end < first; }) -
        paragraphs_.begin());

    // Paragraphs: each range must begin the first paragraph that ends in or after it. The ranges
    // are taken from the last, as one deletion after another would be.
    std::vector<std::uint8_t> paragraphGone(paragraphs_.size() - p0, 0);
    auto paragraphIsGone = [&](std::size_t index) -> std::uint8_t& { return paragraphGone[index - p0]; };
    for (auto r = ranges.size(); r-- > 0;) {
        const auto& range = ranges[r];
        auto it = std::lower_bound(
            paragraphs_.begin() + static_cast<std::ptrdiff_t>(p0), paragraphs_.end(), range.first,
            [](const StoryParagraph& p, std::uint32_t first) { return p.end < first; });
        auto index = static_cast<std::size_t>(it - paragraphs_.begin());
        while (index < paragraphs_.size() && paragraphIsGone(index))
            ++index;
        if (index == paragraphs_.size())
            continue;
        const auto& paragraph = paragraphs_[index];
        if (paragraph.start != range.first || paragraph.end > range.last)
            ThrowFilterError(FilterResult::General);
        for (auto j = index; j < paragraphs_.size() && paragraphs_[j].start <= range.last; ++j)
            paragraphIsGone(j) = 1;
        lastParagraphEnd_ -= std::min(lastParagraphEnd_, range.last - range.first + 1);
    }
    {
        std::size_t kept = p0;
        RangeShift shift(ranges);
        std::vector<std::uint32_t> formats;
        for (std::size_t i = p0; i < paragraphs_.size(); ++i) {
            auto paragraph = paragraphs_[i];
            if (paragraphIsGone(i)) {
                UseParaFormat(paragraph.paraFormatIndex, -1);
                formats.push_back(paragraph.paraFormatIndex);
                continue;
            }
            shift.Advance(paragraph.start);
            paragraph.start -= shift.Removed();
            paragraph.end -= shift.Removed();
            paragraphs_[kept++] = paragraph;
        }
        paragraphs_.resize(kept);
        DropFormatsIfUnused({}, std::move(formats));
    }

    // Runs: what survives of each run, from the first surviving character on.
    {
        std::vector<StoryRun> kept;
        // From the run before the first one that reaches the first range: runs before it stay.
        auto r0 = static_cast<std::size_t>(std::lower_bound(runs_.begin(), runs_.end(), firstPosition,
                                                            [](const StoryRun& run, std::uint32_t p) {
                                                                return run.start + run.length < p;
                                                            }) -
                                           runs_.begin());
        const std::size_t rStart = r0 > 0 ? r0 - 1 : 0;
        kept.reserve(runs_.size() - rStart);
        const std::uint32_t markFrom = rStart < runs_.size() ? runs_[rStart].start : 0;
        const std::vector<std::uint32_t> marksBefore = MarksFrom(rStart);
        std::vector<std::uint8_t> seam; // the run now standing where a range began
        RangeShift shift(ranges);
        std::size_t seamRange = 0; // the first range whose seam is still to be found
        // Removed runs, each with the marks of the runs around its group of removed runs.
        struct Gone
        {
            std::uint32_t beforeMark = 0;
            std::uint32_t markId = 0;
            std::size_t group = 0;
        };
        std::vector<Gone> gone;
        std::vector<std::uint32_t> groupAfter; // per group: the mark of the first run after it
        bool inGroup = false;
        std::vector<std::uint32_t> formats;
        const StoryRun* previousRun = rStart > 0 ? &runs_[rStart - 1] : nullptr;
        std::uint32_t groupBeforeMark = 0;

        for (std::size_t i = rStart; i < runs_.size(); ++i) {
            const auto& run = runs_[i];
            std::uint32_t survive = 0;
            std::uint32_t firstSurvivor = 0;
            if (run.length == 0) {
                const auto* range = shift.Advance(run.start);
                if (range == nullptr || range->first == run.start) {
                    survive = 1;
                    firstSurvivor = run.start;
                }
            } else {
                auto end = run.start + run.length - 1;
                // Walk the ranges that meet the run without moving the shared cursor past it.
                RangeShift local = shift;
                auto position = run.start;
                std::uint32_t overlap = 0;
                while (position <= end) {
                    const auto* range = local.Advance(position);
                    if (range == nullptr) {
                        if (firstSurvivor == 0)
                            firstSurvivor = position;
                        auto nextIndex = local.NextRange();
                        auto stop =
                            nextIndex < ranges.size() ? std::min(end, ranges[nextIndex].first - 1) : end;
                        position = stop + 1;
                    } else {
                        auto stop = std::min(end, range->last);
                        overlap += stop - position + 1;
                        position = stop + 1;
                    }
                }
                survive = run.length - overlap;
                shift.Advance(run.start);
            }

            if (survive == 0) {
                UseCharFormat(run.key.charFormatIndex, -1);
                formats.push_back(run.key.charFormatIndex);
                if (!inGroup) {
                    inGroup = true;
                    groupBeforeMark = previousRun != nullptr ? previousRun->key.markId : 0;
                    groupAfter.push_back(0);
                }
                gone.push_back({groupBeforeMark, run.key.markId, groupAfter.size() - 1});
                previousRun = &run;
                continue;
            }
            if (inGroup) {
                groupAfter.back() = run.key.markId;
                inGroup = false;
            }
            previousRun = &run;
            StoryRun moved = run;
            RangeShift at = shift;
            at.Advance(firstSurvivor);
            moved.start = firstSurvivor - at.Removed();
            moved.length = run.length == 0 ? 0 : survive;
            bool isSeam = false;
            while (seamRange < ranges.size() && ranges[seamRange].first <= run.start) {
                auto mapped = ranges[seamRange].first - removedBeforeRange[seamRange];
                if (moved.start == mapped)
                    isSeam = true;
                ++seamRange;
            }
            kept.push_back(moved);
            seam.push_back(isSeam ? 1 : 0);
        }

        // Records of a removed mark go, unless a run beside the removed ones keeps the mark.
        for (std::size_t g = 0; g < gone.size(); ++g) {
            auto id = gone[g].markId;
            if (id == 0 || gone[g].beforeMark == id || groupAfter[gone[g].group] == id)
                continue;
            marks_[0].Remove(id);
            marks_[1].Remove(id);
        }

        std::vector<StoryRun> merged;
        merged.reserve(kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (seam[i] && !merged.empty() && merged.back().key == kept[i].key) {
                merged.back().length += kept[i].length;
                UseCharFormat(kept[i].key.charFormatIndex, -1);
                continue;
            }
            merged.push_back(kept[i]);
        }
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(rStart), runs_.end());
        runs_.insert(runs_.end(), merged.begin(), merged.end());
        if (rStart < runs_.size() || !marksBefore.empty())
            RespanMarks(markFrom, marksBefore);
        DropFormatsIfUnused(std::move(formats), {});
    }

    paragraphBase_ -= std::min(paragraphBase_, total);

    // Objects and anchors by their anchor positions.
    auto removedBefore = [&](std::uint32_t position) {
        auto it = std::lower_bound(ranges.begin(), ranges.end(), position,
                                   [](const StoryRange& range, std::uint32_t p) { return range.last < p; });
        return it == ranges.end() ? total : removedBeforeRange[static_cast<std::size_t>(it - ranges.begin())];
    };
    // Both lists are in text order: what stands before the first range stays as it is.
    {
        auto item = std::lower_bound(objectItems_.begin(), objectItems_.end(), firstPosition,
                                     [](const auto& it, std::uint32_t p) { return it->position < p; });
        auto out = item;
        for (; item != objectItems_.end(); ++item) {
            if (InsideAny(ranges, (*item)->position))
                continue;
            (*item)->position -= removedBefore((*item)->position);
            *out++ = std::move(*item);
        }
        objectItems_.erase(out, objectItems_.end());
        auto anchor = std::lower_bound(anchors_.begin(), anchors_.end(), firstPosition,
                                       [](const AnchorRecord& a, std::uint32_t p) { return a.position < p; });
        auto kept = anchor;
        for (; anchor != anchors_.end(); ++anchor) {
            if (InsideAny(ranges, anchor->position))
                continue;
            anchor->position -= removedBefore(anchor->position);
            *kept++ = *anchor;
        }
        anchors_.erase(kept, anchors_.end());
    }

    // The characters, then the table model, from the last range to the first so that each
    // deletion is reported in the positions that it had.
    {
        std::size_t out = ranges.front().first - 1;
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            std::size_t in = ranges[r].last;
            auto stop = r + 1 < ranges.size() ? ranges[r + 1].first - 1 : text_.size();
            for (; in < stop; ++in)
                text_[out++] = text_[in];
        }
        text_.resize(out);
    }
    for (auto r = ranges.size(); r-- > 0;)
        owner_->OnRangeDeleted(ranges[r].first, ranges[r].last);
    CheckRuns(false);
}
