// Replaying a property stream onto the properties in force: what a style, a list level or a
// table-style condition states replaces what was there, and what it does not state stays. A walk
// stops at the first id it does not know, leaving the rest of the stream unapplied.
#include "import/text/char_props.h"

#include "frame/integers.h"
#include "import/text/para_props.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

namespace {

// Closes a group. Ids are never negative, so the mark cannot be mistaken for one, but it counts
// only where an id is expected: as the second half of a pair, -1 is an ordinary value.
constexpr std::int32_t kGroupEnd = -1;

// Reads the stream forwards only. Group readers take the cursor by reference, so after a group's
// end mark the outer walk goes on with the next element. A failed read may already have consumed a
// value, which is why callers give up instead of trying again.
class StreamCursor
{
public:
    explicit StreamCursor(std::span<const std::int32_t> stream) : stream_(stream) {}

    bool Next(std::int32_t& value)
    {
        if (at_ == stream_.size())
            return false;
        value = stream_[at_++];
        return true;
    }
    // The next element or attribute id; false at the end, at a group end and for a value that
    // is no id at all.
    template <typename Id> bool NextId(Id& id)
    {
        std::int32_t value = 0;
        // The range is tested before the cast, so a large number cannot be cut down to some valid
        // id.
        if (!Next(value) || value < 0 || value > INT16_MAX)
            return false;
        id = static_cast<Id>(value);
        return IsValidId(id);
    }
    // One {attribute, value} pair of a group; false at the group's end, at the stream's end and
    // for an attribute that is no id.
    bool NextPair(AttributeId& attribute, std::int32_t& value, bool& ended)
    {
        std::int32_t id = 0;
        // Tells the two kinds of false apart: `ended` is set only by the end mark, not by a broken
        // pair or a stream that runs out.
        ended = false;
        if (!Next(id))
            return false;
        if (id == kGroupEnd) {
            ended = true;
            return false;
        }
        // The id is only range-checked here; the callback given to MergePairs refuses attributes
        // it does not handle. An id with no value after it also fails.
        if (id < 0 || id > INT16_MAX || !Next(value))
            return false;
        attribute = static_cast<AttributeId>(id);
        return true;
    }

private:
    std::span<const std::int32_t> stream_;
    std::size_t at_ = 0;
};

// `last` itself is still accepted. With last = 3, the value 3 gives false and 4 gives true; -1
// becomes 4294967295 and gives true as well. `last` must not be negative.
bool Above(std::int32_t value, std::int32_t last)
{
    // -1 and other negative values count as the largest, so that they take the fallback.
    return static_cast<std::uint32_t>(value) > static_cast<std::uint32_t>(last);
}

// Applies every pair of a group with `apply`; false when the walk must stop (an unknown
// attribute, or the stream ending inside the group).
template <typename Apply> bool MergePairs(StreamCursor& in, Apply apply)
{
    AttributeId attribute{};
    std::int32_t value = 0;
    bool ended = false;
    // Pairs are applied as they are read, so those before a stop stay in force. A group holding
    // just the end mark changes nothing and succeeds.
    while (in.NextPair(attribute, value, ended)) {
        if (!apply(attribute, value))
            return false;
    }
    return ended;
}

// Elements followed by one on/off number instead of a group. MergeStream looks here before its
// switch.
constexpr std::pair<ElementId, ParaPropFlag> kParaFlags[] = {
    {ElementId::widowControl, ParaPropFlag::WidowControl},
    {ElementId::contextualSpacing, ParaPropFlag::ContextualSpacing},
    {ElementId::keepLines, ParaPropFlag::KeepLines},
    {ElementId::keepNext, ParaPropFlag::KeepNext},
    {ElementId::pageBreakBefore, ParaPropFlag::PageBreakBefore},
};

// Border sides of w:pBdr in the stream. The table sides inside a paragraph's borders mean
// nothing for it and are passed over.
struct BorderSideEntry
{
    ElementId element;
    BorderSide side;
    bool applies;
};
// `between` and `bar` are kept in the InsideH and InsideV slots. The real insideH and insideV name
// the same slots but do not apply, so they cannot overwrite those two; they are listed because
// their pairs must still be read to reach the next side.
constexpr BorderSideEntry kParagraphSides[] = {
    {ElementId::top, BorderSide::Top, true},          {ElementId::left, BorderSide::Left, true},
    {ElementId::bottom, BorderSide::Bottom, true},    {ElementId::right, BorderSide::Right, true},
    {ElementId::between, BorderSide::InsideH, true},  {ElementId::bar, BorderSide::InsideV, true},
    {ElementId::insideH, BorderSide::InsideH, false}, {ElementId::insideV, BorderSide::InsideV, false},
};

// The border group of a paragraph; false when the walk must stop.
bool MergeParagraphBorders(BorderSet& borders, StreamCursor& in)
{
    // Groups are nested: each side has its own pairs and end mark, and one more mark closes the
    // whole. A single top border reads as top, val, 1, sz, 4, -1, -1, where the first -1 ends the
    // side and the second the borders.
    for (;;) {
        std::int32_t value = 0;
        if (!in.Next(value))
            return false;
        if (value == kGroupEnd)
            return true;
        const BorderSideEntry* entry = nullptr;
        for (const BorderSideEntry& candidate : kParagraphSides) {
            if (value == static_cast<std::int32_t>(candidate.element))
                entry = &candidate;
        }
        if (entry == nullptr)
            return false;
        // A side that is stated replaces the old one whole: a width or space it leaves out becomes
        // 0 and is not taken from the border in force. Sides not named at all stay.
        Border border{keyword::kBorderNone, 0, 0};
        const bool complete = MergePairs(in, [&border](AttributeId attribute, std::int32_t v) {
            switch (attribute) {
            case AttributeId::val:
                border.style = Above(v, keyword::kBorderLast) ? keyword::kBorderNone : v;
                return true;
            case AttributeId::sz:
                border.width = v;
                return true;
            case AttributeId::space:
                border.space = v;
                return true;
            default:
                return false;
            }
        });
        // A side cut short is dropped, while the sides completed before it remain set.
        if (!complete)
            return false;
        if (entry->applies)
            borders[entry->side] = border;
    }
}

} // namespace

void CharProps::Merge(std::span<const std::int32_t> stream, bool toggle)
{
    StreamCursor in(stream);
    ElementId element{};
    while (in.NextId(element)) {
        if (const OnOffRunElement* flagEntry = FindOnOffRunElement(element)) {
            std::int32_t value = 0;
            if (!in.Next(value))
                return;
            // With `toggle`, a stated "on" flips the flag: on over off gives on, on over on gives
            // off. A stated "off" still clears it in either mode.
            if (toggle && flagEntry->toggles)
                Set(flagEntry->flag, value != 0 && !Has(flagEntry->flag));
            else
                Set(flagEntry->flag, value != 0);
            continue;
        }
        bool complete = true;
        std::int32_t value = 0;
        switch (element) {
        case ElementId::sz:
        case ElementId::szCs:
        case ElementId::position:
        case ElementId::highlight:
        case ElementId::u:
        case ElementId::vertAlign:
            if (!in.Next(value))
                return;
            // An underline out of range becomes single, not none, so the text stays underlined; a
            // vertAlign out of range becomes 0.
            if (element == ElementId::sz)
                size = static_cast<std::uint32_t>(value);
            else if (element == ElementId::szCs)
                sizeCs = static_cast<std::uint32_t>(value);
            else if (element == ElementId::position)
                position = value;
            else if (element == ElementId::highlight)
                highlight = static_cast<std::uint32_t>(value);
            else if (element == ElementId::u)
                underline = Above(value, keyword::kUnderlineLast) ? keyword::kUnderlineSingle : value;
            else
                vertAlign = Above(value, keyword::Pos(VertAlignRun::superscript)) ? 0 : value;
            break;
        case ElementId::color:
            // Each attribute sets its own part. A stream that states only `val` leaves the shade
            // and tint of an earlier one as they were.
            complete = MergePairs(in, [this](AttributeId attribute, std::int32_t v) {
                switch (attribute) {
                case AttributeId::themeColor:
                    SetThemeColor(v);
                    return true;
                case AttributeId::themeShade:
                    themeShade = v;
                    return true;
                case AttributeId::themeTint:
                    themeTint = v;
                    return true;
                case AttributeId::val:
                    color = static_cast<std::uint32_t>(v);
                    return true;
                default:
                    return false;
                }
            });
            break;
        case ElementId::rFonts:
            complete = MergePairs(in, [this](AttributeId attribute, std::int32_t v) {
                if (attribute == AttributeId::hint) {
                    SetHint(v);
                    return true;
                }
                // A slot has two attributes, a face and a theme font, kept in separate arrays;
                // setting one does not clear the other.
                for (int slot = 0; slot < kFontSlotCount; ++slot) {
                    if (attribute == kFontSlotAttributes[slot].face) {
                        fonts[slot] = static_cast<std::uint32_t>(v);
                        return true;
                    }
                    if (attribute == kFontSlotAttributes[slot].theme) {
                        themeFonts[slot] = v;
                        return true;
                    }
                }
                return false;
            });
            break;
        case ElementId::shd:
            complete = MergePairs(in, [this](AttributeId attribute, std::int32_t v) {
                return SetShadingField(shading, attribute, v);
            });
            break;
        default:
            // The stream carries no lengths, so an element not handled here cannot be skipped:
            // where the next one starts is unknown.
            return;
        }
        if (!complete)
            return;
    }
}

void ParaProps::Merge(std::span<const std::int32_t> stream)
{
    // Tab stops out of order wait in the batch; whatever ends the walk, those read are applied.
    TabStopBatch batch;
    MergeStream(stream, batch);
    batch.Flush(tabs);
}

// Everything but the waiting tab stops is in force on return. One batch can serve several streams
// in a row, but it must be flushed into the same `tabs` before the stops are read or copied, or
// the waiting ones are missing.
void ParaProps::MergeStream(std::span<const std::int32_t> stream, TabStopBatch& batch)
{
    StreamCursor in(stream);
    ElementId element{};
    while (in.NextId(element)) {
        const auto flag = std::find_if(std::begin(kParaFlags), std::end(kParaFlags),
                                       [element](const auto& entry) { return entry.first == element; });
        std::int32_t value = 0;
        if (flag != std::end(kParaFlags)) {
            if (!in.Next(value))
                return;
            Set(flag->second, value != 0);
            continue;
        }
        bool complete = true;
        switch (element) {
        case ElementId::ilvl:
        case ElementId::numId:
        case ElementId::jc:
            if (!in.Next(value))
                return;
            // An index past the last justification, or a negative one, becomes left, the same
            // fallback that SetJustification uses for an unknown word.
            if (element == ElementId::ilvl)
                ilvl = static_cast<std::uint32_t>(value);
            else if (element == ElementId::numId)
                numId = static_cast<std::uint32_t>(value);
            else
                jc = Above(value, static_cast<std::int32_t>(kIdCount<Justification>) - 1)
                         ? Justification::left
                         : static_cast<Justification>(value);
            break;
        case ElementId::ind:
            // `firstLine` and `hanging` share one field, with hanging held as a negative: hanging
            // 360 is stored as -360. If a group has both, the later pair counts.
            complete = MergePairs(in, [this](AttributeId attribute, std::int32_t v) {
                switch (attribute) {
                case AttributeId::firstLine:
                    firstLine = v;
                    return true;
                case AttributeId::hanging:
                    firstLine = Negated(v);
                    return true;
                case AttributeId::left:
                    leftIndent = v;
                    return true;
                case AttributeId::right:
                    rightIndent = v;
                    return true;
                default:
                    return false;
                }
            });
            break;
        case ElementId::spacing:
            complete = MergePairs(in, [this](AttributeId attribute, std::int32_t v) {
                switch (attribute) {
                case AttributeId::after:
                    spaceAfter = v;
                    return true;
                case AttributeId::afterLines:
                    afterLines = v;
                    return true;
                case AttributeId::before:
                    spaceBefore = v;
                    return true;
                case AttributeId::beforeLines:
                    beforeLines = v;
                    return true;
                case AttributeId::line:
                    line = v;
                    return true;
                case AttributeId::afterAutospacing:
                    Set(ParaPropFlag::AfterAutospacing, v != 0);
                    return true;
                case AttributeId::beforeAutospacing:
                    Set(ParaPropFlag::BeforeAutospacing, v != 0);
                    return true;
                case AttributeId::lineRule:
                    // The stream holds the rule as an index, so this goes through the range check
                    // instead of the keyword reader.
                    SetLineRule(v);
                    return true;
                default:
                    return false;
                }
            });
            break;
        case ElementId::shd:
            complete = MergePairs(in, [this](AttributeId attribute, std::int32_t v) {
                return SetShadingField(shading, attribute, v);
            });
            break;
        case ElementId::pBdr:
            complete = MergeParagraphBorders(borders, in);
            break;
        case ElementId::tab: {
            // Starting values that the batch ignores: a tab without `val` keeps kind -1 and one
            // without `pos` keeps position 0, and neither makes a stop.
            std::int32_t kind = -1;
            std::int32_t position = 0;
            complete = MergePairs(in, [&kind, &position](AttributeId attribute, std::int32_t v) {
                if (attribute == AttributeId::pos)
                    position = v;
                else if (attribute == AttributeId::val)
                    kind = v;
                else
                    return false;
                return true;
            });
            // The pairs may come in either order, so the stop is handed over only when its group
            // is complete.
            if (complete)
                batch.Merge(tabs, kind, position);
            break;
        }
        default:
            return;
        }
        if (!complete)
            return;
    }
}

namespace {

// The test relies on the order of the ids: the accepted kinds, `clear` among them, must lie
// between center and right, with `bar` outside.
bool IsMergedTabKind(std::int32_t kind, std::int32_t position)
{
    return position >= 1 && kind >= keyword::Pos(TabStopType::center) &&
           kind <= keyword::Pos(TabStopType::right);
}

} // namespace

// Goes through a batch of one so that the rules are the same. A change that has to wait makes
// Flush rebuild the list of own changes, so for many stops a shared batch is cheaper.
void ParaProps::MergeTab(std::int32_t kind, std::int32_t position)
{
    TabStopBatch one;
    one.Merge(tabs, kind, position);
    one.Flush(tabs);
}

// The shared list comes from List and so has no `clear` entries: a position found here is a real
// stop.
bool TabStops::SharedHas(std::int32_t position) const
{
    if (!shared_)
        return false;
    const auto at = std::lower_bound(shared_->begin(), shared_->end(), position,
                                     [](const TabEntry& tab, std::int32_t p) { return tab.position < p; });
    return at != shared_->end() && at->position == position;
}

bool TabStops::SetAtOnce(TabStopType kind, std::int32_t position)
{
    // A clear needs an entry only to hide a shared stop.
    const bool clear = kind == TabStopType::clear;
    // Beyond the last own change an entry is simply appended. A clear with no shared stop under it
    // stores nothing, yet returns true because there is nothing left to do.
    if (own_.empty() || own_.back().position < position) {
        if (!clear || SharedHas(position))
            own_.push_back(TabEntry{kind, position});
        return true;
    }
    // Cannot reach the end: the last own position is at least `position` here.
    const auto at = std::lower_bound(own_.begin(), own_.end(), position,
                                     [](const TabEntry& tab, std::int32_t p) { return tab.position < p; });
    // With own stops at 720 and 1440, a new stop at 1000 would have to move 1440, so the answer is
    // false.
    if (at->position != position)
        return clear && !SharedHas(position); // clearing nothing
    // The entry is overwritten in place. A clear above a shared stop stays as an entry, since
    // removing it would let the shared stop show again.
    if (!clear || SharedHas(position)) {
        at->kind = kind;
        return true;
    }
    // A clear with nothing shared below removes the entry itself, which is free only at the end of
    // the list.
    if (at + 1 == own_.end()) {
        own_.pop_back();
        return true;
    }
    return false;
}

void TabStops::SetSorted(std::span<const TabEntry> changes)
{
    std::vector<TabEntry> merged;
    merged.reserve(own_.size() + changes.size());
    auto old = own_.begin();
    // Merges two sorted lists in one pass. Own stops 720 and 1440 with the changes "clear 720" and
    // "right at 1000", nothing shared, give 1000 and 1440. Changes out of order or repeated would
    // break the sorting that the binary searches need.
    for (const TabEntry& change : changes) {
        while (old != own_.end() && old->position < change.position)
            merged.push_back(*old++);
        // The change takes the place of the own entry at its position, so the old one is skipped.
        if (old != own_.end() && old->position == change.position)
            ++old;
        if (change.kind != TabStopType::clear || SharedHas(change.position))
            merged.push_back(change);
    }
    merged.insert(merged.end(), old, own_.end());
    own_.swap(merged);
}

void TabStops::Freeze()
{
    // Without own changes the shared list is already complete, and copies share it as it is.
    if (own_.empty())
        return;
    // A new list is built, with hidden stops left out, and the old one is not touched: copies made
    // earlier still point to it. List must run before own_ is cleared, as it reads both.
    shared_ = std::make_shared<const std::vector<TabEntry>>(List());
    own_.clear();
}

void TabStops::Clear()
{
    shared_.reset();
    own_.clear();
}

bool TabStops::Empty() const
{
    bool empty = true;
    // The sizes of the two lists cannot answer this, since own entries may only hide shared stops.
    // The assignment yields false, which ends the visit at the first visible stop.
    ForEachFrom(std::numeric_limits<std::int32_t>::min(), [&](const TabEntry&) { return empty = false; });
    return empty;
}

std::vector<TabEntry> TabStops::List() const
{
    std::vector<TabEntry> list;
    // ForEachFrom passes over `clear` entries, so the result holds just the stops in effect, in
    // order.
    ForEachFrom(std::numeric_limits<std::int32_t>::min(), [&](const TabEntry& tab) {
        list.push_back(tab);
        return true;
    });
    return list;
}

void TabStopBatch::Merge(TabStops& tabs, std::int32_t kind, std::int32_t position)
{
    if (!IsMergedTabKind(kind, position))
        return;
    const auto type = static_cast<TabStopType>(kind);
    // Once one change waits, the later ones must wait too. If a stop at 1000 is waiting and "clear
    // 1000" were made at once, it would find nothing to clear, and Flush would then add the stop
    // after all.
    if (pending_.empty() && tabs.SetAtOnce(type, position))
        return;
    pending_.push_back(Pending{position, static_cast<std::uint32_t>(pending_.size()), type});
}

void TabStopBatch::Flush(TabStops& tabs)
{
    if (pending_.empty())
        return;
    // std::sort does not keep equal elements in order, so `order` settles ties and the latest
    // change at a position comes last.
    std::sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        return a.position != b.position ? a.position < b.position : a.order < b.order;
    });
    changes_.clear();
    for (auto change = pending_.begin(); change != pending_.end(); ++change) {
        // The last change at a position decides what is left there.
        while (change + 1 != pending_.end() && (change + 1)->position == change->position)
            ++change;
        changes_.push_back(TabEntry{change->kind, change->position});
    }
    tabs.SetSorted(changes_);
    // Emptied so that a second Flush does nothing and new changes can again be made at once.
    pending_.clear();
}
