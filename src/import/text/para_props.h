// ParaProps: the paragraph formatting in force for the current paragraph. It is filled from the
// defaults, from styles and table style conditions and from the paragraph's own w:pPr, and is
// turned into the host's paragraph format once the paragraph's properties are complete.
#pragma once

#include "import/text/value_readers.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

enum class ParaPropFlag : std::uint32_t
{
    KeepLines = 0x1,
    KeepNext = 0x2,
    PageBreakBefore = 0x4,
    WidowControl = 0x8,
    BeforeAutospacing = 0x10,
    AfterAutospacing = 0x20,
    ContextualSpacing = 0x40,
    Frame = 0x80,    // the paragraph has w:framePr
    InTable = 0x100, // the paragraph lies in a table cell
};

struct TabEntry
{
    TabStopType kind = kNoId<TabStopType>;
    std::int32_t position = 0; // twips
};

// A paragraph's tab stops, in order of position. Stops copied from a template (a style, the
// document defaults) are shared with it once it is frozen, and the changes made since are kept
// beside them: copying a template costs nothing, however many stops it has.
class TabStops
{
public:
    // A change that costs no move of other stops, made at once; false when it is not one.
    bool SetAtOnce(TabStopType kind, std::int32_t position);
    // Changes sorted by position, one per position, each the last word there (kind clear: none).
    void SetSorted(std::span<const TabEntry> changes);
    // The stops become shared, so that copies made from now on share them.
    void Freeze();
    // No stops; the storage of the changes is kept.
    void Clear();
    bool Empty() const;
    // Visits the stops at `from` and after in order until `visit` returns false.
    template <typename Visit> void ForEachFrom(std::int32_t from, Visit&& visit) const;
    std::vector<TabEntry> List() const;
    std::size_t OwnCount() const { return own_.size(); }

private:
    bool SharedHas(std::int32_t position) const;

    std::shared_ptr<const std::vector<TabEntry>> shared_;
    std::vector<TabEntry> own_; // sorted; kind clear: a shared stop that is gone
};

template <typename Visit> void TabStops::ForEachFrom(std::int32_t from, Visit&& visit) const
{
    const auto before = [](const TabEntry& tab, std::int32_t p) { return tab.position < p; };
    static const std::vector<TabEntry> kNone;
    const std::vector<TabEntry>& shared = shared_ ? *shared_ : kNone;
    auto a = std::lower_bound(shared.begin(), shared.end(), from, before);
    auto b = std::lower_bound(own_.begin(), own_.end(), from, before);
    while (a != shared.end() || b != own_.end()) {
        const TabEntry* next = nullptr;
        if (b == own_.end() || (a != shared.end() && a->position < b->position)) {
            next = &*a++;
        } else {
            if (a != shared.end() && a->position == b->position)
                ++a; // replaced or cleared
            next = &*b++;
            if (next->kind == TabStopType::clear)
                continue;
        }
        if (!visit(*next))
            return;
    }
}

// Tab-stop changes gathered so that many of them cost n log n instead of n squared: a change
// that can be made at once (at the end of the list, or replacing a stop) is made at once; the
// others wait and are placed together by Flush. The result is that of applying each change in
// turn with ParaProps::MergeTab. The storage is kept between batches.
class TabStopBatch
{
public:
    // One change as MergeTab takes it; positions below 1, `bar` and unknown kinds are ignored.
    void Merge(TabStops& tabs, std::int32_t kind, std::int32_t position);
    // Applies the waiting changes; for one position the last change decides.
    void Flush(TabStops& tabs);
    void Clear() { pending_.clear(); }
    bool Empty() const { return pending_.empty(); }

private:
    struct Pending
    {
        std::int32_t position;
        std::uint32_t order; // keeps the changes of one position in their order
        TabStopType kind;
    };
    std::vector<Pending> pending_;
    std::vector<TabEntry> changes_;
};

struct ParaProps
{
    std::uint32_t style = 0; // 1-based paragraph style index; 0 none
    std::int32_t leftIndent = 0;
    std::int32_t firstLine = 0; // negative: hanging
    std::int32_t rightIndent = 0;
    Justification jc = Justification::left;
    std::uint32_t numId = 0;
    std::uint32_t ilvl = 0;
    BorderSet borders; // each side "none"
    ShadingSpec shading;
    std::int32_t spaceBefore = 0;
    std::int32_t beforeLines = 0; // hundredths of a line
    std::int32_t spaceAfter = 0;
    std::int32_t afterLines = 0;
    std::int32_t line = 240; // 240ths of a line for auto, else twips
    LineRule lineRule = LineRule::auto_;
    TabStops tabs;
    FrameAnchor frameAnchor = FrameAnchor::margin;
    std::int32_t frameX = 0;
    FrameXAlign frameXAlign = FrameXAlign::center;
    std::uint32_t flags = static_cast<std::uint32_t>(ParaPropFlag::WidowControl);

    // Keeps the tab stops' storage, so that resetting allocates nothing.
    void Reset();
    // Applies a property stream.
    void Merge(std::span<const std::int32_t> stream);
    // As Merge, leaving the tab stops that `batch` holds back for its Flush.
    void MergeStream(std::span<const std::int32_t> stream, TabStopBatch& batch);
    // Adds, replaces or (kind `clear`) removes one tab stop, keeping the stops sorted by
    // position. Positions below 1, `bar` and unknown kinds are ignored.
    void MergeTab(std::int32_t kind, std::int32_t position);

    bool Has(ParaPropFlag flag) const { return (flags & static_cast<std::uint32_t>(flag)) != 0; }
    void Set(ParaPropFlag flag, bool on)
    {
        flags = on ? (flags | static_cast<std::uint32_t>(flag)) : (flags & ~static_cast<std::uint32_t>(flag));
    }

    void SetJustification(std::u16string_view value);   // unknown word: left
    void SetLineRuleKeyword(std::u16string_view value); // unknown word: auto
    void SetLineRule(std::int32_t index);               // 0..2 kept, else auto
    void SetBeforeLines(std::u16string_view value);     // saturating
    void SetAfterLines(std::u16string_view value);
    // w:framePr: starts the frame fields, then takes one attribute at a time.
    void BeginFrame();
    void SetFrameAnchor(std::u16string_view value);
    void SetFrameX(std::u16string_view value);
    void SetFrameXAlign(std::u16string_view value);
};
