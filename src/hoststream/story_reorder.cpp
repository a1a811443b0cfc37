// Putting many ranges of a story in a new order at once. Rebuilding a vertically merged table
// region moves every one of its cells; moving them one at a time would walk the text, the runs
// and the anchors after each move, so all of them are laid out in a single pass instead.
#include "hoststream/story.h"

#include "frame/error.h"

#include <algorithm>
#include <numeric>

namespace {

// The ranges of a reorder sorted by start, with where each one goes.
class PieceMap
{
public:
    PieceMap(std::span<const StoryRange> order, std::span<const std::uint32_t> dest)
        : order_(order), dest_(dest), byStart_(order.size())
    {
        std::iota(byStart_.begin(), byStart_.end(), std::uint32_t{0});
        std::sort(byStart_.begin(), byStart_.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return order_[a].first < order_[b].first; });
    }

    std::size_t Count() const { return byStart_.size(); }
    const StoryRange& Sorted(std::size_t k) const { return order_[byStart_[k]]; }

    // The sorted index of the range holding the position, or Count().
    std::size_t Find(std::uint32_t position) const
    {
        const std::size_t k = FirstEndingAtOrAfter(position);
        return k < Count() && Sorted(k).first <= position ? k : Count();
    }
    // The sorted index of the first range that ends at or after the position.
    std::size_t FirstEndingAtOrAfter(std::uint32_t position) const
    {
        auto it = std::lower_bound(byStart_.begin(), byStart_.end(), position,
                                   [this](std::uint32_t i, std::uint32_t p) { return order_[i].last < p; });
        return static_cast<std::size_t>(it - byStart_.begin());
    }
    std::uint32_t MapIn(std::size_t k, std::uint32_t position) const
    {
        return position - Sorted(k).first + dest_[byStart_[k]];
    }
    std::uint32_t Map(std::uint32_t position) const
    {
        const std::size_t k = Find(position);
        return k < Count() ? MapIn(k, position) : position;
    }

private:
    std::span<const StoryRange> order_;
    std::span<const std::uint32_t> dest_;
    // Indexes into `order`: there are fewer ranges than positions, which are 32-bit.
    std::vector<std::uint32_t> byStart_;
};

} // namespace

std::vector<std::uint32_t> ReorderDestinations(std::span<const StoryRange> order)
{
    // Indexes into `order` are 32-bit: there are fewer ranges than positions.
    std::vector<std::uint32_t> byStart(order.size());
    std::iota(byStart.begin(), byStart.end(), std::uint32_t{0});
    std::sort(byStart.begin(), byStart.end(),
              [&](std::uint32_t a, std::uint32_t b) { return order[a].first < order[b].first; });
    // Each range belongs to the stretch that it helps to cover; a stretch is refilled from its
    // first position on.
    std::vector<std::uint32_t> stretchOf(order.size(), 0);
    std::vector<std::uint32_t> running;
    for (std::size_t k = 0; k < byStart.size(); ++k) {
        const StoryRange& range = order[byStart[k]];
        if (k == 0 || range.first != order[byStart[k - 1]].last + 1)
            running.push_back(range.first);
        stretchOf[byStart[k]] = static_cast<std::uint32_t>(running.size() - 1);
    }
    std::vector<std::uint32_t> dest(order.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::uint32_t& next = running[stretchOf[i]];
        dest[i] = next;
        next += order[i].last - order[i].first + 1;
    }
    return dest;
}

std::vector<std::uint32_t> CFStory::ReorderRanges(std::span<const StoryRange> order)
{
    if (order.empty())
        return {};
    for (const StoryRange& range : order)
        if (range.first == 0 || range.first > range.last || range.last > Length())
            ThrowFilterError(FilterResult::General);
    std::vector<std::uint32_t> dest = ReorderDestinations(order);
    const PieceMap pieces(order, dest);
    for (std::size_t k = 1; k < pieces.Count(); ++k)
        if (pieces.Sorted(k).first <= pieces.Sorted(k - 1).last)
            ThrowFilterError(FilterResult::General);
    const std::uint32_t spanFirst = pieces.Sorted(0).first;
    const std::uint32_t spanLast = pieces.Sorted(pieces.Count() - 1).last;

    // Paragraphs must lie inside one range or outside all of them; checked before anything
    // changes.
    const auto p0 = static_cast<std::size_t>(
        std::lower_bound(paragraphs_.begin(), paragraphs_.end(), spanFirst,
                         [](const StoryParagraph& p, std::uint32_t v) { return p.end < v; }) -
        paragraphs_.begin());
    std::size_t p1 = p0;
    for (; p1 < paragraphs_.size() && paragraphs_[p1].start <= spanLast; ++p1) {
        const StoryParagraph& paragraph = paragraphs_[p1];
        const std::size_t k = pieces.FirstEndingAtOrAfter(paragraph.start);
        const bool inside = k < pieces.Count() && pieces.Sorted(k).first <= paragraph.start;
        if (inside ? paragraph.end > pieces.Sorted(k).last
                   : k < pieces.Count() && pieces.Sorted(k).first <= paragraph.end)
            ThrowFilterError(FilterResult::General);
    }

    // 1. The text.
    {
        const std::u16string copy(text_, spanFirst - 1, spanLast - spanFirst + 1);
        for (std::size_t i = 0; i < order.size(); ++i)
            std::copy_n(copy.begin() + (order[i].first - spanFirst), order[i].last - order[i].first + 1,
                        text_.begin() + (dest[i] - 1));
    }

    // 2. Paragraphs keep their lengths and follow their ranges.
    for (std::size_t i = p0; i < p1; ++i) {
        StoryParagraph& paragraph = paragraphs_[i];
        const std::uint32_t start = pieces.Map(paragraph.start);
        paragraph.end = paragraph.end - paragraph.start + start;
        paragraph.start = start;
    }
    std::stable_sort(paragraphs_.begin() + static_cast<std::ptrdiff_t>(p0),
                     paragraphs_.begin() + static_cast<std::ptrdiff_t>(p1),
                     [](const StoryParagraph& a, const StoryParagraph& b) { return a.start < b.start; });

    // 3. Runs: cut where ranges begin and end, moved, and joined again where equal runs meet.
    std::uint32_t markFrom = spanFirst;
    if (!runs_.empty()) {
        auto endOf = [](const StoryRun& run) {
            return run.length == 0 ? run.start : run.start + run.length - 1;
        };
        auto r0 = static_cast<std::size_t>(
            std::lower_bound(runs_.begin(), runs_.end(), spanFirst,
                             [&](const StoryRun& run, std::uint32_t v) { return endOf(run) < v; }) -
            runs_.begin());
        auto r1 = static_cast<std::size_t>(
            std::upper_bound(runs_.begin(), runs_.end(), spanLast,
                             [](std::uint32_t v, const StoryRun& run) { return v < run.start; }) -
            runs_.begin());
        // One run on either side takes part, so that it can join what arrives next to it.
        const std::size_t segBegin = r0 > 0 ? r0 - 1 : 0;
        const std::size_t segEnd = std::min(runs_.size(), r1 + 1);
        markFrom = runs_[segBegin].start;
        const std::vector<std::uint32_t> marksBefore = MarksFrom(segBegin);

        // The runs cut at the ranges' ends, each part where its text went; walked once to count
        // the parts and once to make them, so that only the room they take is taken.
        const auto cut = [&](auto&& take) {
            for (std::size_t r = segBegin; r < segEnd; ++r) {
                const StoryRun& run = runs_[r];
                if (run.length == 0) {
                    take(StoryRun{pieces.Map(run.start), 0, run.key});
                    continue;
                }
                const std::uint32_t end = endOf(run);
                std::uint32_t position = run.start;
                std::size_t k = pieces.FirstEndingAtOrAfter(position);
                while (position <= end) {
                    std::uint32_t stop = end;
                    std::uint32_t mapped = position;
                    if (k < pieces.Count() && pieces.Sorted(k).first <= position) {
                        stop = std::min(end, pieces.Sorted(k).last);
                        mapped = pieces.MapIn(k, position);
                    } else if (k < pieces.Count()) {
                        stop = std::min(end, pieces.Sorted(k).first - 1);
                    }
                    StoryRun part{mapped, stop - position + 1, run.key};
                    if (position != run.start) {
                        part.key.markId = 0;
                        part.key.markState = 0;
                        part.key.markKind = 0;
                    }
                    take(part);
                    position = stop + 1;
                    if (k < pieces.Count() && pieces.Sorted(k).last < position)
                        ++k;
                }
            }
        };
        std::size_t parts = 0;
        cut([&](const StoryRun&) { ++parts; });
        std::vector<StoryRun> joined;
        joined.reserve(parts);
        cut([&](const StoryRun& part) { joined.push_back(part); });
        std::stable_sort(joined.begin(), joined.end(),
                         [](const StoryRun& a, const StoryRun& b) { return a.start < b.start; });
        // Equal runs that now meet become one, in place.
        std::size_t kept = 0;
        for (const StoryRun& run : joined) {
            if (kept != 0 && joined[kept - 1].key == run.key) {
                joined[kept - 1].length += run.length;
                continue;
            }
            joined[kept++] = run;
        }
        joined.resize(kept);
        for (std::size_t r = segBegin; r < segEnd; ++r)
            UseCharFormat(runs_[r].key.charFormatIndex, -1);
        for (const StoryRun& run : joined)
            UseCharFormat(run.key.charFormatIndex, +1);
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(segBegin),
                    runs_.begin() + static_cast<std::ptrdiff_t>(segEnd));
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(segBegin), joined.begin(), joined.end());
        RespanMarks(markFrom, marksBefore);
    }

    // 4. Mark records follow the runs that moved; those of marks that no run carries go.
    ReorderMarksFrom(markFrom);
    DropMarksWithoutRuns();
    CheckRuns(false);

    // 5. Objects and anchors, both in text order: only those inside the ranges move, and they
    // stay between the ones before and after them.
    {
        auto begin = std::lower_bound(objectItems_.begin(), objectItems_.end(), spanFirst,
                                      [](const auto& item, std::uint32_t v) { return item->position < v; });
        auto end = std::upper_bound(begin, objectItems_.end(), spanLast,
                                    [](std::uint32_t v, const auto& item) { return v < item->position; });
        for (auto it = begin; it != end; ++it)
            (*it)->position = pieces.Map((*it)->position);
        std::stable_sort(begin, end, [](const auto& a, const auto& b) { return a->position < b->position; });
    }
    {
        auto begin = std::lower_bound(anchors_.begin(), anchors_.end(), spanFirst,
                                      [](const AnchorRecord& a, std::uint32_t v) { return a.position < v; });
        auto end = std::upper_bound(begin, anchors_.end(), spanLast,
                                    [](std::uint32_t v, const AnchorRecord& a) { return v < a.position; });
        for (auto it = begin; it != end; ++it)
            it->position = pieces.Map(it->position);
        std::stable_sort(
            begin, end, [](const AnchorRecord& a, const AnchorRecord& b) { return a.position < b.position; });
    }
    return dest;
}
