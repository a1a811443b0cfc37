// Deleting and moving ranges of a story. Both touch only what lies from the range on, so that a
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
    FlushMarkOrder();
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

void CFStory::MoveRange(std::uint32_t first, std::uint32_t last, std::uint32_t dest)
{
    if (first == 0 || first > last || last > Length())
        ThrowFilterError(FilterResult::General);
    const auto d = last - first + 1;
    const auto remaining = Length() - d;
    // `dest` counts positions of the text without the range: the range's first character ends
    // up at dest.
    if (dest > remaining)
        dest = std::max<std::uint32_t>(remaining, 1);
    if (dest == 0)
        dest = 1;
    if (dest == first)
        return;
    FlushMarkOrder();
    const bool backwards = dest < first;
    auto textAt = [this](std::uint32_t position) { return text_.begin() + (position - 1); };

    // 1. The text.
    if (backwards)
        std::rotate(textAt(dest), textAt(first), textAt(last + 1));
    else
        std::rotate(textAt(first), textAt(last + 1), textAt(dest + d));

    // 2. Paragraphs, when the range is made of whole paragraphs.
    {
        auto startsAt =
            std::lower_bound(paragraphs_.begin(), paragraphs_.end(), first,
                             [](const StoryParagraph& p, std::uint32_t v) { return p.start < v; });
        auto endsAt = std::lower_bound(paragraphs_.begin(), paragraphs_.end(), last,
                                       [](const StoryParagraph& p, std::uint32_t v) { return p.end < v; });
        if (startsAt != paragraphs_.end() && startsAt->start == first && endsAt != paragraphs_.end() &&
            endsAt->end == last && startsAt <= endsAt) {
            auto a = startsAt - paragraphs_.begin();
            auto b = endsAt - paragraphs_.begin() + 1;
            // The paragraph that starts at dest once the range is taken out.
            std::ptrdiff_t k = static_cast<std::ptrdiff_t>(paragraphs_.size());
            if (backwards) {
                auto it =
                    std::lower_bound(paragraphs_.begin(), startsAt, dest,
                                     [](const StoryParagraph& p, std::uint32_t v) { return p.start < v; });
                if (it != startsAt && it->start == dest)
                    k = it - paragraphs_.begin();
            } else {
                auto it =
                    std::lower_bound(paragraphs_.begin() + b, paragraphs_.end(), dest + d,
                                     [](const StoryParagraph& p, std::uint32_t v) { return p.start < v; });
                if (it != paragraphs_.end() && it->start == dest + d)
                    k = it - paragraphs_.begin();
            }
            std::ptrdiff_t from = 0;
            std::ptrdiff_t to = 0;
            if (k < a) {
                std::rotate(paragraphs_.begin() + k, paragraphs_.begin() + a, paragraphs_.begin() + b);
                from = k;
                to = b;
            } else {
                std::rotate(paragraphs_.begin() + a, paragraphs_.begin() + b, paragraphs_.begin() + k);
                from = a;
                to = k;
            }
            // Lengths are kept; the positions are counted again over what changed order.
            auto position = from == 0 ? 1 : paragraphs_[from - 1].end + 1;
            for (auto i = from; i < to; ++i) {
                auto length = paragraphs_[i].end - paragraphs_[i].start + 1;
                paragraphs_[i].start = position;
                paragraphs_[i].end = position + length - 1;
                position += length;
            }
        }
    }

    // 3. Runs.
    if (runs_.size() >= 2)
        MoveRuns(first, last, dest);

    // 4. Mark records follow the runs.
    RebuildMarkSpans();
    SortMarksByRuns(marks_[0]);
    SortMarksByRuns(marks_[1]);

    // 5. Objects and anchors.
    auto movePosition = [&](std::uint32_t& position) {
        if (position >= first && position <= last)
            position = position - first + dest;
        else if (backwards && position >= dest && position < first)
            position += d;
        else if (!backwards && position > last && position < dest + d)
            position -= d;
    };
    for (auto& item : objectItems_)
        movePosition(item->position);
    for (auto& anchor : anchors_)
        movePosition(anchor.position);
    std::stable_sort(objectItems_.begin(), objectItems_.end(),
                     [](const auto& a, const auto& b) { return a->position < b->position; });
    std::stable_sort(anchors_.begin(), anchors_.end(),
                     [](const AnchorRecord& a, const AnchorRecord& b) { return a.position < b.position; });
}

void CFStory::MoveRuns(std::uint32_t first, std::uint32_t last, std::uint32_t dest)
{
    const auto d = last - first + 1;
    auto endOf = [](const StoryRun& run) { return run.length == 0 ? run.start : run.start + run.length - 1; };
    auto clearMark = [](StoryRun& run) {
        run.key.markId = 0;
        run.key.markState = 0;
        run.key.markKind = 0;
    };

    // The runs of the range: from the first run ending at or after `first` to the first run with
    // characters ending at or after `last`, and the empty runs right behind it.
    std::size_t i0 = 0;
    while (i0 < runs_.size() && endOf(runs_[i0]) < first)
        ++i0;
    std::size_t i1 = i0;
    while (i1 < runs_.size() && (runs_[i1].length == 0 || endOf(runs_[i1]) < last))
        ++i1;
    if (i1 == runs_.size())
        ThrowFilterError(FilterResult::General);
    std::size_t iEnd = i1 + 1;
    if (endOf(runs_[i1]) == last)
        while (iEnd < runs_.size() && runs_[iEnd].length == 0 && runs_[iEnd].start == last + 1)
            ++iEnd;

    // Where the range goes, counted over the runs that stay: the first run starting at dest, or
    // the run that holds dest.
    std::size_t target = 0;
    if (dest < first) {
        auto it = std::upper_bound(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(i0), dest,
                                   [](std::uint32_t v, const StoryRun& run) { return v < run.start; });
        // Step back to the first run that starts at dest, or to the run that holds it.
        while (it != runs_.begin() && ((it - 1)->start == dest || endOf(*(it - 1)) >= dest))
            --it;
        target = static_cast<std::size_t>(it - runs_.begin());
    } else {
        auto remainingDest = dest + d;
        for (target = iEnd; target < runs_.size(); ++target)
            if (runs_[target].start == remainingDest ||
                (runs_[target].length != 0 && endOf(runs_[target]) >= remainingDest))
                break;
    }

    // The segment to rebuild: from one run before the earlier of range and target to one run past
    // the later of them.
    std::size_t segBegin = std::min(i0, target);
    if (segBegin > 0)
        --segBegin;
    std::size_t segEnd = std::min(runs_.size(), std::max(iEnd, target + 1) + 1);

    std::vector<StoryRun> moved;
    std::vector<StoryRun> before; // remaining runs of the segment before the range
    std::vector<StoryRun> after;  // remaining runs of the segment after the range
    for (auto i = segBegin; i < i0; ++i)
        before.push_back(runs_[i]);
    for (auto i = i0; i < iEnd; ++i) {
        auto run = runs_[i];
        auto end = endOf(run);
        if (run.length != 0 && run.start < first && end > last) {
            // The whole range lies inside one run: the run keeps the rest, a copy without mark
            // carries the range.
            auto copy = run;
            clearMark(copy);
            copy.start = first;
            copy.length = d;
            run.length -= d;
            before.push_back(run);
            moved.push_back(copy);
            continue;
        }
        if (run.length != 0 && run.start < first) {
            auto copy = run;
            clearMark(copy);
            copy.start = first;
            copy.length = end - first + 1;
            run.length = first - run.start;
            before.push_back(run);
            moved.push_back(copy);
            continue;
        }
        if (run.length != 0 && end > last) {
            auto rest = run;
            clearMark(rest);
            rest.start = last + 1;
            rest.length = end - last;
            run.length = last - run.start + 1;
            moved.push_back(run);
            after.push_back(rest);
            continue;
        }
        moved.push_back(run);
    }
    for (auto i = iEnd; i < segEnd; ++i)
        after.push_back(runs_[i]);

    // Put the range into the remaining runs of the segment.
    std::vector<StoryRun> rebuilt;
    rebuilt.reserve(before.size() + after.size() + moved.size() + 1);
    auto insertInto = [&](std::vector<StoryRun>& part, std::size_t index, std::uint32_t splitAt) {
        // index: the run before which the range goes; splitAt: the position inside it, or 0.
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (i == index) {
                if (splitAt != 0) {
                    auto head = part[i];
                    auto tail = part[i];
                    head.length = splitAt - head.start;
                    tail.length -= head.length;
                    clearMark(tail);
                    rebuilt.push_back(head);
                    rebuilt.insert(rebuilt.end(), moved.begin(), moved.end());
                    rebuilt.push_back(tail);
                    continue;
                }
                rebuilt.insert(rebuilt.end(), moved.begin(), moved.end());
            }
            rebuilt.push_back(part[i]);
        }
        if (index >= part.size())
            rebuilt.insert(rebuilt.end(), moved.begin(), moved.end());
    };
    if (dest < first) {
        auto index = target - segBegin;
        std::uint32_t splitAt = 0;
        if (index < before.size() && before[index].start < dest)
            splitAt = dest;
        insertInto(before, index, splitAt);
        rebuilt.insert(rebuilt.end(), after.begin(), after.end());
    } else {
        rebuilt.insert(rebuilt.end(), before.begin(), before.end());
        // Runs after the range stand d positions further in the text that still holds it.
        std::size_t index = after.size();
        std::uint32_t splitAt = 0;
        auto remainingDest = dest + d;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i].start == remainingDest) {
                index = i;
                break;
            }
            if (after[i].length != 0 && after[i].start < remainingDest && endOf(after[i]) >= remainingDest) {
                index = i;
                splitAt = remainingDest;
                break;
            }
        }
        insertInto(after, index, splitAt);
    }

    // Starts counted again from the segment's first position; equal neighbours are joined.
    auto position = segBegin < runs_.size() ? runs_[segBegin].start : 1;
    std::vector<StoryRun> joined;
    joined.reserve(rebuilt.size());
    for (auto run : rebuilt) {
        run.start = position;
        position += run.length;
        if (!joined.empty() && joined.back().key == run.key) {
            joined.back().length += run.length;
            continue;
        }
        joined.push_back(run);
    }
    // The run after the segment joins too when it has the same key.
    if (segEnd < runs_.size() && !joined.empty() && joined.back().key == runs_[segEnd].key) {
        joined.back().length += runs_[segEnd].length;
        ++segEnd;
    }
    for (auto i = segBegin; i < segEnd; ++i)
        UseCharFormat(runs_[i].key.charFormatIndex, -1);
    for (const auto& run : joined)
        UseCharFormat(run.key.charFormatIndex, +1);
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(segBegin),
                runs_.begin() + static_cast<std::ptrdiff_t>(segEnd));
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(segBegin), joined.begin(), joined.end());
}
