// The property stream: the recorders, which turn the property elements of styles, list levels
// and table-style conditions into stream entries, and the compaction of a stream into one of
// the same effect that holds each property once. The compaction walks a stream as the merges of
// the run and paragraph properties do, and stops where they stop.
#include "import/cf_import.h"

#include "frame/text_utils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <span>

namespace {

// The product is formed in 64 bits because it leaves the 32-bit range above 107374182. A value of
// 8 becomes 160, and 200000000 is held at INT32_MAX instead of wrapping.
std::int32_t ClampedTimes20(std::int32_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{v} * 20, INT32_MIN, INT32_MAX));
}

// Two hexadecimal digits, -1 when they do not read.
std::int32_t HexByte(std::u16string_view value)
{
    std::uint32_t v = 0;
    return ParseHex(value, v, 2) ? static_cast<std::int32_t>(v) : -1;
}

// The 32 bits of the colour go into a signed stream slot, so code that reads the stream has to
// cast back to unsigned to get the colour.
std::int32_t ColorValue(std::u16string_view value)
{
    std::uint32_t colour = kAutoColor;
    ParseColor(value, colour);
    return static_cast<std::int32_t>(colour);
}

// The walkers test an id with this before casting it to its enumeration. A negative number, or one
// past the last id, then ends the walk instead of becoming an enumerator that does not exist.
template <typename Id> bool ValidId(std::int32_t id)
{
    return id >= 0 && static_cast<std::size_t>(id) < kIdCount<Id>;
}

// ---- Decoding ----

// The run-property elements whose entry is one value: the on/off ones first, in their order
// (the toggling ones lead), then those with a number.
constexpr ElementId kCharValued[] = {
    ElementId::sz,        ElementId::szCs, ElementId::position,
    ElementId::highlight, ElementId::u,    ElementId::vertAlign,
};
// The position in this table carries meaning: below kToggleCount an element toggles, below
// kOnOffCount it is on or off, and from there on it has a number. CharCompactor decides by these
// limits, so a new on/off element belongs in kOnOffRunElements and a new numeric one in
// kCharValued.
constexpr auto kCharSimple = [] {
    std::array<ElementId, kOnOffRunCount + std::size(kCharValued)> all{};
    for (std::size_t k = 0; k < kOnOffRunCount; ++k)
        all[k] = kOnOffRunElements[k].element;
    for (std::size_t k = 0; k < std::size(kCharValued); ++k)
        all[kOnOffRunCount + k] = kCharValued[k];
    return all;
}();
constexpr std::size_t kToggleCount = kToggleRunCount;
constexpr std::size_t kOnOffCount = kOnOffRunCount;

// The place of an attribute in the list is its slot in PairSlots. An initializer_list only refers
// to its array, and copying it does not copy the array, so groups are kept in static storage; the
// copies of kShading in the two tables below go on using the array that kShading holds.
struct PairGroup
{
    ElementId element;
    std::initializer_list<AttributeId> attributes;
};

const PairGroup kShading{ElementId::shd,
                         {AttributeId::val, AttributeId::color, AttributeId::fill, AttributeId::themeColor,
                          AttributeId::themeFill, AttributeId::themeShade, AttributeId::themeTint,
                          AttributeId::themeFillShade, AttributeId::themeFillTint}};
// A group's index here selects its row in PairSlots, and the compacted groups are written in this
// order.
const PairGroup kCharPairs[] = {
    {ElementId::color,
     {AttributeId::themeColor, AttributeId::themeShade, AttributeId::themeTint, AttributeId::val}},
    {ElementId::rFonts,
     {AttributeId::ascii, AttributeId::eastAsia, AttributeId::hAnsi, AttributeId::cs, AttributeId::asciiTheme,
      AttributeId::eastAsiaTheme, AttributeId::hAnsiTheme, AttributeId::cstheme, AttributeId::hint}},
    kShading,
};

// w:ilvl and w:numId stand here as plain entries because RecordNumPrChild writes them without a
// group for the w:numPr around them.
constexpr ElementId kParaSimple[] = {
    ElementId::widowControl,    ElementId::contextualSpacing,
    ElementId::keepLines,       ElementId::keepNext,
    ElementId::pageBreakBefore, ElementId::ilvl,
    ElementId::numId,           ElementId::jc,
};
const PairGroup kParaPairs[] = {
    {ElementId::ind, {AttributeId::firstLine, AttributeId::hanging, AttributeId::left, AttributeId::right}},
    {ElementId::spacing,
     {AttributeId::after, AttributeId::afterLines, AttributeId::before, AttributeId::beforeLines,
      AttributeId::line, AttributeId::afterAutospacing, AttributeId::beforeAutospacing,
      AttributeId::lineRule}},
    kShading,
};
// The sides of a paragraph border group, in BorderSide order, then the table sides, which mean
// nothing for a paragraph and are passed over.
constexpr ElementId kParaBorderSides[] = {
    ElementId::top,     ElementId::left, ElementId::bottom,  ElementId::right,
    ElementId::between, ElementId::bar,  ElementId::insideH, ElementId::insideV,
};
// A side at or past this position is decoded but not handed to the visitor. ParaCompactor's array
// of sides has the same length, so the limit also keeps its index in range.
constexpr int kParagraphSideCount = kBorderSideCount;

int PositionIn(std::span<const ElementId> list, ElementId element)
{
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k] == element)
            return static_cast<int>(k);
    return -1;
}

// The result is used as the slot number, so the order of a group's list is also the order in which
// its pairs are written back, whatever order the stream had.
int AttributePosition(const PairGroup& group, AttributeId attribute)
{
    int k = 0;
    for (const AttributeId known : group.attributes) {
        if (known == attribute)
            return k;
        ++k;
    }
    return -1;
}

// The pointer leads into the table itself and not to a copy, which GroupIndex needs to turn it
// back into an index.
template <std::size_t N> const PairGroup* GroupOf(const PairGroup (&groups)[N], ElementId element)
{
    for (const PairGroup& group : groups)
        if (group.element == element)
            return &group;
    return nullptr;
}

class TokenCursor
{
public:
    explicit TokenCursor(std::span<const std::int32_t> tokens) : tokens_(tokens) {}
    // At the end of the stream the value is left unchanged and false comes back. The walkers take
    // that as a regular end where an entry could begin, and as a broken stream inside an entry.
    bool Next(std::int32_t& value)
    {
        if (at_ >= tokens_.size())
            return false;
        value = tokens_[at_++];
        return true;
    }
    bool AtEnd() const { return at_ >= tokens_.size(); }

private:
    std::span<const std::int32_t> tokens_;
    std::size_t at_ = 0;
};

// The {attribute, value} pairs of one entry up to its end; false when the stream stops inside.
template <typename F> bool WalkPairs(TokenCursor& cursor, const PairGroup& group, F&& pair)
{
    for (;;) {
        std::int32_t attribute = 0;
        std::int32_t value = 0;
        if (!cursor.Next(attribute))
            return false;
        // The end mark is tested before the id check, so it need not be a valid attribute id
        // itself.
        if (attribute == kStreamGroupEnd)
            return true;
        if (!ValidId<AttributeId>(attribute))
            return false;
        const int slot = AttributePosition(group, static_cast<AttributeId>(attribute));
        // An attribute foreign to the group, or one whose value is missing, ends the walk of the
        // whole stream and not just of this group. Pairs already handed on stay in effect.
        if (slot < 0 || !cursor.Next(value))
            return false;
        pair(slot, static_cast<AttributeId>(attribute), value);
    }
}

// Visitor: Simple(position in kCharSimple, value), Pair(group, slot, attribute, value).
// Returns true when the whole stream was walked, false when it stopped at an id it does not know.
template <typename Visitor> bool WalkCharTokens(std::span<const std::int32_t> tokens, Visitor& visitor)
{
    // A run stream is a row of entries of two shapes: {element, value} for those in kCharSimple,
    // and {element, attribute, value, ..., end mark} for the groups. Nothing in the stream says
    // which shape follows, so the element alone decides, and an unknown one makes everything after
    // it unreadable.
    TokenCursor cursor(tokens);
    std::int32_t id = 0;
    while (cursor.Next(id)) {
        if (!ValidId<ElementId>(id))
            return false;
        const auto element = static_cast<ElementId>(id);
        if (const int simple = PositionIn(kCharSimple, element); simple >= 0) {
            std::int32_t value = 0;
            if (!cursor.Next(value))
                return false;
            visitor.Simple(simple, value);
            continue;
        }
        const PairGroup* group = GroupOf(kCharPairs, element);
        if (group == nullptr)
            return false;
        const auto pair = [&](int slot, AttributeId attribute, std::int32_t value) {
            visitor.Pair(*group, slot, attribute, value);
        };
        // The callback has already passed on the pairs read before the break, so a group that is
        // cut short still counts with what it held.
        if (!WalkPairs(cursor, *group, pair))
            return false;
    }
    return true;
}

// Visitor: Simple(position in kParaSimple, value), Pair(group, slot, attribute, value),
// Side(side, border), Tab(kind, position).
template <typename Visitor> bool WalkParaTokens(std::span<const std::int32_t> tokens, Visitor& visitor)
{
    // Plain entries and attribute groups are read as in a run stream. Borders and tab stops need
    // steps of their own, because borders nest one group per side inside another and a tab stop
    // counts as a whole and not attribute by attribute.
    TokenCursor cursor(tokens);
    std::int32_t id = 0;
    while (cursor.Next(id)) {
        if (!ValidId<ElementId>(id))
            return false;
        const auto element = static_cast<ElementId>(id);
        if (const int simple = PositionIn(kParaSimple, element); simple >= 0) {
            std::int32_t value = 0;
            if (!cursor.Next(value))
                return false;
            visitor.Simple(simple, value);
            continue;
        }
        if (const PairGroup* group = GroupOf(kParaPairs, element)) {
            const auto pair = [&](int slot, AttributeId attribute, std::int32_t value) {
                visitor.Pair(*group, slot, attribute, value);
            };
            if (!WalkPairs(cursor, *group, pair))
                return false;
            continue;
        }
        if (element == ElementId::pBdr) {
            static const PairGroup kSidePairs{ElementId::pBdr,
                                              {AttributeId::val, AttributeId::sz, AttributeId::space}};
            // The groups nest: WalkPairs consumes the end mark of one side, and the mark tested
            // here closes the whole border. A border with a top side alone reads {pBdr, top, val,
            // style, sz, width, space, distance, end, end}.
            for (;;) {
                std::int32_t sideId = 0;
                if (!cursor.Next(sideId))
                    return false;
                if (sideId == kStreamGroupEnd)
                    break;
                const int side = ValidId<ElementId>(sideId)
                                     ? PositionIn(kParaBorderSides, static_cast<ElementId>(sideId))
                                     : -1;
                if (side < 0)
                    return false;
                // Each side starts from a fresh border, so attributes that the stream leaves out
                // have the values of BeginBorder and not those of an earlier entry for the same
                // side.
                Border border = BeginBorder();
                const auto pair = [&](int, AttributeId attribute, std::int32_t value) {
                    switch (attribute) {
                    case AttributeId::val:
                        // Compared unsigned, so that an unknown style (-1) falls back too.
                        border.style = static_cast<std::uint32_t>(value) >
                                               static_cast<std::uint32_t>(keyword::kBorderLast)
                                           ? keyword::kBorderNone
                                           : value;
                        break;
                    case AttributeId::sz:
                        border.width = value;
                        break;
                    default:
                        border.space = value;
                        break;
                    }
                };
                if (!WalkPairs(cursor, kSidePairs, pair))
                    return false;
                // The pairs of a table side have been read by now even though they are dropped,
                // which leaves the cursor at the start of the next side.
                if (side < kParagraphSideCount)
                    visitor.Side(static_cast<BorderSide>(side), border);
            }
            continue;
        }
        if (element == ElementId::tab) {
            static const PairGroup kTabPairs{ElementId::tab, {AttributeId::pos, AttributeId::val}};
            // These values stand for attributes the entry does not give. A tab without a position
            // ends up at 0, which ParaCompactor::Tab turns away because it takes positions from 1
            // on.
            std::int32_t kind = -1;
            std::int32_t position = 0;
            const auto pair = [&](int, AttributeId attribute, std::int32_t value) {
                (attribute == AttributeId::pos ? position : kind) = value;
            };
            if (!WalkPairs(cursor, kTabPairs, pair))
                return false;
            visitor.Tab(kind, position);
            continue;
        }
        // The length of an unknown entry cannot be told, so there is no way to skip it and go on
        // with the next.
        return false;
    }
    return true;
}

// ---- Compaction ----

// What a run of on/off entries does to a toggling property: nothing, invert, clear, or set
// (clear, then invert).
enum class ToggleEffect : std::uint8_t
{
    Keep,
    Invert,
    Clear,
    Set,
};

// Folds one more value into the effect so far. Two "on" values go from Keep to Invert and back to
// Keep; off, on gives Set; off, on, on ends at Clear again. An "off" makes whatever came before
// irrelevant.
ToggleEffect Then(ToggleEffect before, bool on)
{
    if (!on)
        return ToggleEffect::Clear;
    switch (before) {
    case ToggleEffect::Keep:
        return ToggleEffect::Invert;
    case ToggleEffect::Invert:
        return ToggleEffect::Keep;
    case ToggleEffect::Clear:
        return ToggleEffect::Set;
    // Inverting a property that is set clears it, so this case leaves the switch for the Clear
    // below.
    case ToggleEffect::Set:
        break;
    }
    return ToggleEffect::Clear;
}

struct Slot
{
    bool present = false;
    std::int32_t value = 0;
    // Kept beside the value because a slot may hold either of two attributes: the first-line slot
    // of w:ind also takes the hanging indent, and the id written back must be the one that came
    // last.
    AttributeId attribute = kNoAttribute;
};

// Each entry once: a toggling property as the fewest values that give both its toggled effect
// and, taken plainly, its last value.
void EmitSimple(PropertyTokens& out, ElementId element, const Slot& slot, bool toggles, ToggleEffect effect)
{
    if (!slot.present)
        return;
    const auto id = static_cast<std::int32_t>(element);
    // If the last value is 0 the effect is Clear, whatever came before, and a single 0 expresses
    // both readings. An entry that does not toggle needs just its last value.
    if (!toggles || slot.value == 0) {
        out.insert(out.end(), {id, toggles ? 0 : slot.value});
        return;
    }
    // From here on the last value is 1, so each sequence has to end in 1. The values 0, 1, 1, 1, 1
    // come to Clear and shrink to 0, 1, 1, while three times 1 comes to Invert and shrinks to a
    // single 1.
    switch (effect) {
    case ToggleEffect::Keep:
        out.insert(out.end(), {id, 1, id, 1});
        break;
    case ToggleEffect::Set:
        out.insert(out.end(), {id, 0, id, 1});
        break;
    case ToggleEffect::Clear: // set, then inverted
        out.insert(out.end(), {id, 0, id, 1, id, 1});
        break;
    default:
        out.insert(out.end(), {id, 1});
        break;
    }
}

template <std::size_t Groups> struct PairSlots
{
    // Nine is the length of the longest attribute lists, those of w:rFonts and w:shd. A group with
    // more attributes needs a larger number here, since the slot is used as an index without a
    // check.
    std::array<std::array<Slot, 9>, Groups> slots;

    void Note(std::size_t group, int slot, AttributeId attribute, std::int32_t value)
    {
        // A later value replaces the earlier one, attribute by attribute: a second w:rFonts that
        // gives w:cs alone leaves w:ascii from the first in place.
        slots[group][static_cast<std::size_t>(slot)] = {true, value, attribute};
    }
    void Emit(PropertyTokens& out, std::size_t group, ElementId element) const
    {
        bool any = false;
        for (const Slot& slot : slots[group])
            any = any || slot.present;
        // A group that was recorded without attributes, such as an empty w:ind, has no effect and
        // disappears at this point.
        if (!any)
            return;
        out.push_back(static_cast<std::int32_t>(element));
        for (const Slot& slot : slots[group])
            if (slot.present)
                out.insert(out.end(), {static_cast<std::int32_t>(slot.attribute), slot.value});
        out.push_back(kStreamGroupEnd);
    }
};

template <std::size_t N> std::size_t GroupIndex(const PairGroup (&groups)[N], const PairGroup& group)
{
    // The index comes from the address, so the group must be an element of this very table. A
    // copy, or kShading itself, would give a meaningless number.
    return static_cast<std::size_t>(&group - &groups[0]);
}

// Visitor for WalkCharTokens that keeps the state of each run property while the stream goes by.
// Emit then writes what is left: the plain entries in the order of kCharSimple, followed by the
// groups.
struct CharCompactor
{
    std::array<Slot, std::size(kCharSimple)> simple;
    // Value-initialised to Keep, the first enumerator, which is the effect of having seen no entry
    // yet.
    std::array<ToggleEffect, kToggleCount> effects{};
    PairSlots<std::size(kCharPairs)> pairs;

    void Simple(int k, std::int32_t value)
    {
        const auto at = static_cast<std::size_t>(k);
        // On/off values are brought to 0 or 1, since EmitSimple tests for 0 and writes back a 1 of
        // its own for toggling properties. Numbers such as a size pass unchanged.
        if (at < kOnOffCount)
            value = value != 0 ? 1 : 0;
        if (at < kToggleCount)
            effects[at] = Then(effects[at], value != 0);
        simple[at] = {true, value, kNoAttribute};
    }
    void Pair(const PairGroup& group, int slot, AttributeId attribute, std::int32_t value)
    {
        pairs.Note(GroupIndex(kCharPairs, group), slot, attribute, value);
    }
    void Emit(PropertyTokens& out) const
    {
        for (std::size_t k = 0; k < simple.size(); ++k)
            EmitSimple(out, kCharSimple[k], simple[k], k < kToggleCount,
                       k < kToggleCount ? effects[k] : ToggleEffect::Keep);
        for (std::size_t g = 0; g < std::size(kCharPairs); ++g)
            pairs.Emit(out, g, kCharPairs[g].element);
    }
};

// Visitor for WalkParaTokens. No paragraph property toggles, so for plain entries the last value
// is enough. The tab stops are merely collected during the walk and need SettleTabs before Emit.
struct ParaCompactor
{
    std::array<Slot, std::size(kParaSimple)> simple;
    PairSlots<std::size(kParaPairs)> pairs;
    std::array<std::optional<Border>, kBorderSideCount> sides;
    // (position, kind) as the stream gives them; `clear` removes an inherited stop. For one
    // position the last entry decides, and they are emitted in order of position.
    std::vector<std::pair<std::int32_t, std::int32_t>> tabs;

    void Simple(int k, std::int32_t value)
    {
        simple[static_cast<std::size_t>(k)] = {true, value, kNoAttribute};
    }
    // The two indents share the slot of firstLine, while the attribute id is stored as it came. A
    // firstLine of 200 followed by a hanging of 300 therefore leaves {hanging, 300} alone, and
    // Emit cannot write both.
    void Pair(const PairGroup& group, int slot, AttributeId attribute, std::int32_t value)
    {
        // The first line and the hanging indent are one property.
        if (group.element == ElementId::ind && attribute == AttributeId::hanging)
            slot = AttributePosition(group, AttributeId::firstLine);
        pairs.Note(GroupIndex(kParaPairs, group), slot, attribute, value);
    }
    // A later entry replaces the whole border of the side and is not merged with the earlier one,
    // as WalkParaTokens hands over complete borders.
    void Side(BorderSide side, const Border& border) { sides[static_cast<std::size_t>(side)] = border; }
    void Tab(std::int32_t kind, std::int32_t position)
    {
        // What the merge ignores leaves nothing; otherwise the last entry at a position decides.
        if (position < 1 || kind < keyword::Pos(TabStopType::center) ||
            kind > keyword::Pos(TabStopType::right))
            return;
        tabs.emplace_back(position, kind);
    }
    // One entry per position, the last one given there, in order of position. A style's stops
    // nearly always come in order, and are then only walked once.
    void SettleTabs()
    {
        // The comparison looks at the position alone, and the sort must be a stable one: stops at
        // the same position then keep their stream order, and the last one given is still the last
        // of its run.
        const auto byPosition = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(tabs.begin(), tabs.end(), byPosition))
            std::stable_sort(tabs.begin(), tabs.end(), byPosition);
        auto kept = tabs.begin();
        for (auto at = tabs.begin(); at != tabs.end(); ++at) {
            // An entry is passed over while its successor has the same position. For (720, a),
            // (720, b), (1440, c) this keeps (720, b) and (1440, c). The kept ones move forward in
            // place, and the rest is erased after the loop.
            if (std::next(at) != tabs.end() && std::next(at)->first == at->first)
                continue;
            *kept++ = *at;
        }
        tabs.erase(kept, tabs.end());
    }
    // Writes the tab stops as they stand, so SettleTabs must have run. The order is fixed by the
    // tables and not by the stream: plain entries, groups, borders, tabs.
    void Emit(PropertyTokens& out) const
    {
        for (std::size_t k = 0; k < simple.size(); ++k)
            EmitSimple(out, kParaSimple[k], simple[k], false, ToggleEffect::Keep);
        for (std::size_t g = 0; g < std::size(kParaPairs); ++g)
            pairs.Emit(out, g, kParaPairs[g].element);
        if (std::any_of(sides.begin(), sides.end(), [](const auto& side) { return side.has_value(); })) {
            out.push_back(static_cast<std::int32_t>(ElementId::pBdr));
            for (std::size_t k = 0; k < sides.size(); ++k) {
                if (!sides[k])
                    continue;
                // The three attributes are written out even where the stream gave fewer, so that
                // reading the entry again yields this very border. Two end marks follow the last
                // side, its own and that of the group.
                out.insert(out.end(),
                           {static_cast<std::int32_t>(kParaBorderSides[k]),
                            static_cast<std::int32_t>(AttributeId::val), sides[k]->style,
                            static_cast<std::int32_t>(AttributeId::sz), sides[k]->width,
                            static_cast<std::int32_t>(AttributeId::space), sides[k]->space, kStreamGroupEnd});
            }
            out.push_back(kStreamGroupEnd);
        }
        for (const auto& [position, kind] : tabs)
            out.insert(out.end(), {static_cast<std::int32_t>(ElementId::tab),
                                   static_cast<std::int32_t>(AttributeId::pos), position,
                                   static_cast<std::int32_t>(AttributeId::val), kind, kStreamGroupEnd});
    }
};

} // namespace

void CompactCharTokens(std::span<const std::int32_t> tokens, PropertyTokens& out)
{
    CharCompactor compactor;
    const bool whole = WalkCharTokens(tokens, compactor);
    // The walk is finished and the compactor holds the result, so the old contents of the output
    // can go. EndLevel relies on this when it passes the buffer that still holds the other tokens
    // after a swap.
    out.clear();
    compactor.Emit(out);
    // A stream that could not be read to its end keeps a mark of that. Without it the compacted
    // form would look complete, and entries appended later would count although the walk of the
    // original stops before them.
    if (!whole)
        out.push_back(kStreamStop);
}

void CompactParaTokens(std::span<const std::int32_t> tokens, PropertyTokens& out)
{
    ParaCompactor compactor;
    const bool whole = WalkParaTokens(tokens, compactor);
    // Has to come before Emit, which writes the tab stops exactly as they are stored.
    compactor.SettleTabs();
    out.clear();
    compactor.Emit(out);
    if (!whole)
        out.push_back(kStreamStop);
}

// ---- Recorders ----

void CFImport::PushStreamPair(std::int32_t a, std::int32_t b)
{
    stream_.push_back(a);
    stream_.push_back(b);
}

// Appends and does not replace, so a target can gather tokens from several elements. The shared
// stream is empty afterwards, ready for the next recorder.
void CFImport::MoveStreamTo(PropertyTokens& target)
{
    target.insert(target.end(), stream_.begin(), stream_.end());
    stream_.clear();
}

namespace {

// What a recorded run property tells the style sheet about the style being read.
struct MaskedElement
{
    ElementId element;
    StyleProperty property;
};
// An element may share its property with another, as w:strike and w:dstrike do. w:color, w:rFonts
// and w:shd are left out because RecordRunProps sets their bits itself, depending on which
// attributes are present.
constexpr MaskedElement kMaskedElements[] = {
    {ElementId::b, StyleProperty::Bold},
    {ElementId::i, StyleProperty::Italic},
    {ElementId::strike, StyleProperty::StrikeOut},
    {ElementId::dstrike, StyleProperty::StrikeOut},
    {ElementId::sz, StyleProperty::Size},
    {ElementId::u, StyleProperty::Underline},
    {ElementId::vertAlign, StyleProperty::Position},
    {ElementId::position, StyleProperty::Position},
    {ElementId::highlight, StyleProperty::Background},
};

} // namespace

// Handles one child of a w:rPr and appends its entry to the stream in the shape WalkCharTokens
// reads. The same recorder serves list levels, where EndLevelTokens collects the result, and
// styles, which are also told through a mask which properties they set.
void CFImport::RecordRunProps()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    const ElementId element = CurrentElement();
    const auto id = static_cast<std::int32_t>(element);
    // Remembered so that the end of the method can see whether the element left an entry. A w:sz
    // of 0 leaves none and so does not mark the style's size as set.
    const std::size_t before = stream_.size();
    std::uint32_t mask = 0;
    if (FindOnOffRunElement(element) != nullptr) {
        PushStreamPair(id, ReadOnOffVal() ? 1 : 0);
    } else {
        switch (element) {
        case ElementId::sz:
        case ElementId::szCs:
            if (FindAttribute(AttributeId::val)) {
                if (const std::int32_t size = WStrToInt(AttributeValue(), false); size != 0)
                    PushStreamPair(id, size);
            }
            break;
        case ElementId::position:
            // Unlike the sizes above, a position of 0 is recorded, and a missing w:val counts as
            // 0, so an entry can bring text back to the baseline.
            PushStreamPair(id, FindAttribute(AttributeId::val) ? WStrToInt(AttributeValue(), true) : 0);
            break;
        case ElementId::vertAlign:
            if (FindAttribute(AttributeId::val))
                PushStreamPair(id, KeywordOf<VertAlignRun>(AttributeValue()));
            break;
        case ElementId::u:
            while (NextAttribute()) {
                if (Attribute() == AttributeId::val)
                    PushStreamPair(id, KeywordOf<UnderlineType>(AttributeValue()));
            }
            break;
        case ElementId::highlight: {
            // An entry is written even without w:val and then carries kAutoColor, so the style's
            // background counts as set in that case too.
            std::uint32_t colour = kAutoColor;
            if (FindAttribute(AttributeId::val))
                ParseHighlightColor(AttributeValue(), colour);
            PushStreamPair(id, static_cast<std::int32_t>(colour));
            break;
        }
        case ElementId::color:
            PushStreamValue(id);
            while (NextAttribute()) {
                const auto attribute = static_cast<std::int32_t>(Attribute());
                switch (Attribute()) {
                case AttributeId::themeColor:
                    PushStreamPair(attribute, KeywordOf<ThemeColor>(AttributeValue()));
                    break;
                case AttributeId::themeShade:
                case AttributeId::themeTint:
                    PushStreamPair(attribute, HexByte(AttributeValue()));
                    break;
                case AttributeId::val:
                    PushStreamPair(attribute, ColorValue(AttributeValue()));
                    break;
                default:
                    // This goes on with the next attribute and skips the mask below, so a w:color
                    // with none of the known attributes does not mark the style's colour as set.
                    // The group is recorded all the same, but empty.
                    continue;
                }
                mask |= static_cast<std::uint32_t>(StyleProperty::Color);
            }
            EndStreamGroup();
            break;
        case ElementId::rFonts:
            PushStreamValue(id);
            while (NextAttribute()) {
                const auto attribute = static_cast<std::int32_t>(Attribute());
                switch (Attribute()) {
                case AttributeId::ascii:
                case AttributeId::eastAsia:
                case AttributeId::hAnsi:
                case AttributeId::cs:
                    PushStreamPair(attribute, static_cast<std::int32_t>(FindOrAddRunFont(AttributeValue())));
                    break;
                case AttributeId::asciiTheme:
                case AttributeId::eastAsiaTheme:
                case AttributeId::hAnsiTheme:
                case AttributeId::cstheme:
                    PushStreamPair(attribute, KeywordOf<ThemeFontRef>(AttributeValue()));
                    break;
                case AttributeId::hint:
                    // An unknown hint is left out altogether, so that a hint recorded earlier
                    // stays in force when the stream is compacted.
                    if (const FontHint hint = ReadKeyword<FontHint>(AttributeValue()); IsValidId(hint))
                        PushStreamPair(attribute, keyword::Pos(hint));
                    break;
                default:
                    break;
                }
                // The style's font counts as set for the ascii attributes alone. A w:rFonts with
                // just w:eastAsia or w:cs is recorded but leaves the mask unchanged.
                if (Attribute() == AttributeId::ascii || Attribute() == AttributeId::asciiTheme)
                    mask |= static_cast<std::uint32_t>(StyleProperty::Fonts);
            }
            EndStreamGroup();
            break;
        case ElementId::shd:
            if (RecordShading())
                mask |= static_cast<std::uint32_t>(StyleProperty::Background);
            break;
        default:
            break;
        }
    }
    // The table applies only if the stream has grown. Colour, fonts and shading have put their
    // bits into the mask by now, so the two sources add up.
    if (stream_.size() != before) {
        for (const MaskedElement& masked : kMaskedElements)
            if (masked.element == element)
                mask |= static_cast<std::uint32_t>(masked.property);
    }
    // While the styles part is read, the style learns which of the host's properties it sets.
    if (StyleRecord* style = styles_.readingStyles ? styles_.Current() : nullptr)
        style->propertyMask |= mask;
}

// Shared by run, paragraph, table and cell properties. The result tells RecordRunProps whether to
// mark the style's background; the other callers do not use it.
bool CFImport::RecordShading()
{
    const std::size_t start = stream_.size();
    PushStreamValue(static_cast<std::int32_t>(ElementId::shd));
    while (NextAttribute()) {
        if (std::int32_t value = 0; ShadingStreamValue(Attribute(), AttributeValue(), value))
            PushStreamPair(static_cast<std::int32_t>(Attribute()), value);
    }
    // One token more than at the start means that the element id stands alone, with no pair after
    // it.
    if (stream_.size() == start + 1) {
        // An empty w:shd records nothing.
        stream_.resize(start);
        return false;
    }
    EndStreamGroup();
    return true;
}

// Handles one child of a w:pPr. Simple elements become {id, value}, those with several attributes
// become a group closed by an end mark, and w:numPr, w:tabs and w:pBdr pass their children on to
// further handlers.
void CFImport::RecordParaProps()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    const ElementId element = CurrentElement();
    const auto id = static_cast<std::int32_t>(element);
    switch (element) {
    case ElementId::keepLines:
    case ElementId::keepNext:
    case ElementId::pageBreakBefore:
    case ElementId::widowControl:
    case ElementId::contextualSpacing:
        PushStreamPair(id, ReadOnOffVal() ? 1 : 0);
        break;
    case ElementId::jc:
        if (FindAttribute(AttributeId::val))
            PushStreamPair(id, KeywordOf<Justification>(AttributeValue()));
        break;
    case ElementId::ind:
        PushStreamValue(id);
        while (NextAttribute()) {
            const auto attribute = static_cast<std::int32_t>(Attribute());
            switch (Attribute()) {
            case AttributeId::firstLine:
            case AttributeId::hanging:
                // Both indents are recorded if both are given. Which one holds is settled by their
                // order when the stream is compacted.
                PushStreamPair(attribute, WStrToInt(AttributeValue(), false));
                break;
            case AttributeId::left:
            case AttributeId::right:
                PushStreamPair(attribute, WStrToInt(AttributeValue(), true));
                break;
            default:
                break;
            }
        }
        EndStreamGroup();
        break;
    case ElementId::spacing:
        PushStreamValue(id);
        while (NextAttribute()) {
            const auto attribute = static_cast<std::int32_t>(Attribute());
            switch (Attribute()) {
            case AttributeId::after:
            case AttributeId::before:
                PushStreamPair(attribute, WStrToInt(AttributeValue(), false));
                break;
            case AttributeId::afterLines:
            case AttributeId::beforeLines:
            case AttributeId::line:
                PushStreamPair(attribute, WStrToInt(AttributeValue(), true));
                break;
            case AttributeId::afterAutospacing:
            case AttributeId::beforeAutospacing:
                PushStreamPair(attribute, ParseOnOffDefaultTrue(AttributeValue()) ? 1 : 0);
                break;
            case AttributeId::lineRule:
                PushStreamPair(attribute, KeywordOf<LineRule>(AttributeValue()));
                break;
            default:
                break;
            }
        }
        EndStreamGroup();
        break;
    case ElementId::numPr:
        // Nothing is written for w:numPr itself. Its children go into the stream as entries of
        // their own, the form kParaSimple expects.
        PushChildHandler(&CFImport::RecordNumPrChild);
        break;
    case ElementId::tabs:
        PushChildHandler(&CFImport::RecordTab);
        break;
    case ElementId::pBdr:
        RecordBorderGroup(element);
        break;
    case ElementId::shd:
        RecordShading();
        break;
    default:
        break;
    }
}

void CFImport::RecordNumPrChild()
{
    if (!IsW(ElementId::ilvl) && !IsW(ElementId::numId))
        return;
    // A child without w:val leaves no entry, so the level and the list can be given independently
    // of each other.
    if (FindAttribute(AttributeId::val))
        PushStreamPair(static_cast<std::int32_t>(CurrentElement()), WStrToInt(AttributeValue(), false));
}

void CFImport::RecordTab()
{
    if (!IsW(ElementId::tab))
        return;
    // One group per stop, with no group for the w:tabs around them. Position and kind are stored
    // with their attribute ids, so their order in the element does not matter to WalkParaTokens.
    PushStreamValue(static_cast<std::int32_t>(ElementId::tab));
    while (NextAttribute()) {
        if (Attribute() == AttributeId::val)
            PushStreamPair(static_cast<std::int32_t>(AttributeId::val),
                           KeywordOf<TabStopType>(AttributeValue()));
        else if (Attribute() == AttributeId::pos)
            PushStreamPair(static_cast<std::int32_t>(AttributeId::pos), WStrToInt(AttributeValue(), true));
    }
    EndStreamGroup();
}

// Opens the group and leaves it open: the sides are appended while the children are read, and
// EndStreamGroup closes it when the element ends. A border without sides therefore becomes {id,
// end}.
void CFImport::RecordBorderGroup(ElementId element)
{
    PushStreamValue(static_cast<std::int32_t>(element));
    PushHandler(&CFImport::RecordBorderSide, &CFImport::EndStreamGroup);
}

void CFImport::RecordBorderSide()
{
    static constexpr ElementId kSides[] = {
        ElementId::top,     ElementId::left, ElementId::bottom,  ElementId::right,
        ElementId::between, ElementId::bar,  ElementId::insideH, ElementId::insideV,
    };
    // These are the same sides as in kParaBorderSides. Any other child must be left out, since
    // WalkParaTokens would stop at it and lose the rest of the stream.
    if (CurrentNamespace() != NamespaceId::WordMain || PositionIn(kSides, CurrentElement()) < 0)
        return;
    PushStreamValue(static_cast<std::int32_t>(CurrentElement()));
    while (NextAttribute()) {
        const auto attribute = static_cast<std::int32_t>(Attribute());
        switch (Attribute()) {
        case AttributeId::val:
            PushStreamPair(attribute, KeywordOf<BorderStyle>(AttributeValue()));
            break;
        case AttributeId::sz:
            PushStreamPair(attribute, WStrToInt(AttributeValue(), false));
            break;
        case AttributeId::space:
            // Points to twips.
            PushStreamPair(attribute, ClampedTimes20(WStrToInt(AttributeValue(), false)));
            break;
        default:
            break;
        }
    }
    // Closes this one side. The group of the whole border stays open for the next.
    EndStreamGroup();
}

// Nested like the borders: one group per side inside the group of the element, which
// EndStreamGroup closes at the element's end.
void CFImport::RecordMarginGroup(ElementId element)
{
    PushStreamValue(static_cast<std::int32_t>(element));
    PushHandler(&CFImport::RecordMarginSide, &CFImport::EndStreamGroup);
}

void CFImport::RecordMarginSide()
{
    static constexpr ElementId kSides[] = {ElementId::top, ElementId::left, ElementId::bottom,
                                           ElementId::right};
    if (CurrentNamespace() != NamespaceId::WordMain || PositionIn(kSides, CurrentElement()) < 0)
        return;
    PushStreamValue(static_cast<std::int32_t>(CurrentElement()));
    // This writes the pairs and also the end mark of the side, so no further mark may follow here.
    RecordWidthPairs();
}

// The caller must have pushed the id of the element or side already, as this adds the type and
// width pairs and the end mark that completes the group. An attribute that is missing leaves no
// pair.
void CFImport::RecordWidthPairs()
{
    while (NextAttribute()) {
        if (Attribute() == AttributeId::type)
            PushStreamPair(static_cast<std::int32_t>(AttributeId::type),
                           KeywordOf<WidthType>(AttributeValue()));
        else if (Attribute() == AttributeId::w)
            PushStreamPair(static_cast<std::int32_t>(AttributeId::w), WStrToInt(AttributeValue(), true));
    }
    EndStreamGroup();
}

void CFImport::RecordWidth(ElementId element)
{
    PushStreamValue(static_cast<std::int32_t>(element));
    RecordWidthPairs();
}

// Handles one child of a w:tblPr. Entries have the same shapes as those of runs and paragraphs,
// but the walkers above do not know elements such as w:tblW and would stop at the first of them,
// so this stream is not one for the two compactors.
void CFImport::RecordTableProps()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    const ElementId element = CurrentElement();
    const auto id = static_cast<std::int32_t>(element);
    switch (element) {
    case ElementId::jc:
        if (FindAttribute(AttributeId::val))
            PushStreamPair(id, KeywordOf<Justification>(AttributeValue()));
        break;
    case ElementId::bidiVisual:
        PushStreamPair(id, ReadOnOffVal() ? 1 : 0);
        break;
    case ElementId::tblBorders:
        RecordBorderGroup(element);
        break;
    case ElementId::shd:
        RecordShading();
        break;
    case ElementId::tblLook:
        PushStreamPair(id, static_cast<std::int32_t>(ReadHexVal(4)));
        break;
    case ElementId::tblCellMar:
        RecordMarginGroup(element);
        break;
    case ElementId::tblInd:
    case ElementId::tblW:
        RecordWidth(element);
        break;
    case ElementId::tblLayout:
        // The layout is given by w:type and not by w:val, yet the entry has the plain {id, value}
        // shape.
        if (FindAttribute(AttributeId::type))
            PushStreamPair(id, KeywordOf<TableLayoutType>(AttributeValue()));
        break;
    case ElementId::tblStyleColBandSize:
    case ElementId::tblStyleRowBandSize:
        if (FindAttribute(AttributeId::val)) {
            // A band of fewer than one row or column is not recorded, which leaves an earlier or
            // inherited size in force.
            if (const std::int32_t size = WStrToInt(AttributeValue(), false); size >= 1)
                PushStreamPair(id, size);
        }
        break;
    default:
        break;
    }
}

// Works on one child of a w:trPr, with the same entry shapes as the table recorder.
void CFImport::RecordRowProps()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    const ElementId element = CurrentElement();
    const auto id = static_cast<std::int32_t>(element);
    switch (element) {
    case ElementId::jc:
        if (FindAttribute(AttributeId::val))
            PushStreamPair(id, KeywordOf<Justification>(AttributeValue()));
        break;
    case ElementId::cantSplit:
        PushStreamPair(id, ReadOnOffVal() ? 1 : 0);
        break;
    case ElementId::gridAfter:
    case ElementId::gridBefore:
        if (FindAttribute(AttributeId::val))
            PushStreamPair(id, WStrToInt(AttributeValue(), false));
        break;
    case ElementId::trHeight:
        // A group and not a plain entry, because rule and height are given independently and
        // either may be missing.
        PushStreamValue(id);
        while (NextAttribute()) {
            if (Attribute() == AttributeId::hRule)
                PushStreamPair(static_cast<std::int32_t>(AttributeId::hRule),
                               KeywordOf<HeightRule>(AttributeValue()));
            else if (Attribute() == AttributeId::val)
                PushStreamPair(static_cast<std::int32_t>(AttributeId::val),
                               WStrToInt(AttributeValue(), false));
        }
        EndStreamGroup();
        break;
    case ElementId::wAfter:
    case ElementId::wBefore:
        RecordWidth(element);
        break;
    default:
        break;
    }
}

// Works on one child of a w:tcPr. Margins and borders open nested groups that close with their
// element, while width and shading are complete when their call returns.
void CFImport::RecordCellProps()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    const ElementId element = CurrentElement();
    const auto id = static_cast<std::int32_t>(element);
    switch (element) {
    case ElementId::tcMar:
        RecordMarginGroup(element);
        break;
    case ElementId::tcBorders:
        RecordBorderGroup(element);
        break;
    case ElementId::shd:
        RecordShading();
        break;
    case ElementId::gridSpan:
        if (FindAttribute(AttributeId::val))
            PushStreamPair(id, WStrToInt(AttributeValue(), false));
        break;
    case ElementId::hMerge:
    case ElementId::vMerge:
        // Without w:val a merge continues the one above or before.
        PushStreamPair(id, FindAttribute(AttributeId::val) ? KeywordOf<MergeValue>(AttributeValue())
                                                           : keyword::Pos(MergeValue::continue_));
        break;
    case ElementId::tcW:
        RecordWidth(element);
        break;
    case ElementId::vAlign:
        if (FindAttribute(AttributeId::val))
            PushStreamPair(id, KeywordOf<CellVerticalAlign>(AttributeValue()));
        break;
    default:
        break;
    }
}
