// The host's paragraph format from the paragraph properties in force: one alignment, three
// indents, spacing, one line-spacing value, one border line for the sides that have one, and
// exactly fourteen tab stops, the explicit ones followed by default ones. Also the readers of a
// paragraph's tab stops and borders.
#include "frame/text_utils.h"
#include "import/cf_import.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// Every field is computed wide and clamped, so that an extreme value stops at the field's end
// instead of wrapping into another meaning.
std::uint16_t ClampUnsigned16(std::int64_t v)
{
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, UINT16_MAX));
}

std::int16_t ClampSigned16(std::int64_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

// Line spacing keeps its top bit for the kind of value.
std::uint16_t ClampLineValue(std::int64_t v)
{
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, kLineSpacingTwips - 1));
}

constexpr std::int64_t kTabRounding = 28;     // a default stop lies this far beyond the text at least
constexpr std::int64_t kRightMarginSlack = 4; // a right stop this close to the edge is at the margin

constexpr std::pair<ParaPropFlag, ParaFlag> kFlagBits[] = {
    {ParaPropFlag::KeepLines, ParaFlag::KeepLines},
    {ParaPropFlag::KeepNext, ParaFlag::KeepWithNext},
    {ParaPropFlag::PageBreakBefore, ParaFlag::PageBreakBefore},
    {ParaPropFlag::WidowControl, ParaFlag::WidowControl},
};

std::uint16_t AlignmentOf(Justification jc)
{
    switch (jc) {
    case Justification::both:
        return static_cast<std::uint16_t>(ParaFlag::AlignJustify);
    case Justification::center:
        return static_cast<std::uint16_t>(ParaFlag::AlignCenter);
    case Justification::right:
        return static_cast<std::uint16_t>(ParaFlag::AlignRight);
    default:
        return 0; // left, distribute, the kashida kinds and the rest
    }
}

// The sides in the order in which the first bordered one gives the line, with the bit of each.
constexpr std::pair<BorderSide, BorderFlag> kBorderSides[] = {
    {BorderSide::Top, BorderFlag::Top},
    {BorderSide::Left, BorderFlag::Left},
    {BorderSide::Bottom, BorderFlag::Bottom},
    {BorderSide::Right, BorderFlag::Right},
};

// The host kind of a tab keyword position; 0 for a kind that makes no stop.
std::uint8_t HostTabKind(TabStopType kind)
{
    switch (kind) {
    case TabStopType::left:
    case TabStopType::num:
        return static_cast<std::uint8_t>(TabKind::Left);
    case TabStopType::center:
        return static_cast<std::uint8_t>(TabKind::Center);
    case TabStopType::decimal:
        return static_cast<std::uint8_t>(TabKind::Decimal);
    case TabStopType::right:
        return static_cast<std::uint8_t>(TabKind::Right);
    default:
        return 0; // bar, clear
    }
}

constexpr std::uint8_t kLeftTab = static_cast<std::uint8_t>(TabKind::Left);
constexpr std::uint8_t kRightMarginTab = static_cast<std::uint8_t>(TabKind::RightMargin);

// The stops of one format while they are chosen.
struct StopList
{
    TabStop (&stops)[kTabStopCount];
    int count = 0;

    bool Full() const { return count == kTabStopCount; }
    void Add(std::uint8_t kind, std::int64_t position)
    {
        stops[count].kind = kind;
        stops[count].position =
            static_cast<std::uint16_t>(std::clamp<std::int64_t>(position, 0, kTabListEnd));
        ++count;
    }
    // The unused stops end the list.
    void FillFrom(int first)
    {
        for (int i = first; i < kTabStopCount; ++i) {
            stops[i].kind = kLeftTab;
            stops[i].position = kTabListEnd;
        }
        count = kTabStopCount;
    }
    // Left stops every `width` twips after `last`, on a grid of the width, while they fit.
    void Continue(std::int64_t last, std::int64_t width)
    {
        if (width > 0) {
            for (std::int64_t p = ((last + kTabRounding) / width + 1) * width;
                 !Full() && p != 0 && p < kTabListEnd; p += width)
                Add(kLeftTab, p);
        }
        FillFrom(count);
    }
};

} // namespace

void CFImport::BuildParaFormat()
{
    const ParaProps& para = text_.para;
    ParaFormat& format = text_.paraFormat.format;
    format = ParaFormat{};
    const std::uint32_t bits = text_.paragraphBits;

    std::uint16_t flags = AlignmentOf(para.jc);
    if ((bits & kParagraphPageNumber) != 0) {
        // A page number follows its frame's horizontal alignment.
        switch (para.frameXAlign) {
        case FrameXAlign::center:
            flags = static_cast<std::uint16_t>(ParaFlag::AlignCenter);
            break;
        case FrameXAlign::inside:
            flags = 0;
            break;
        case FrameXAlign::outside:
        case FrameXAlign::right:
            flags = static_cast<std::uint16_t>(ParaFlag::AlignRight);
            break;
        default:
            break;
        }
    }
    for (const auto& [from, to] : kFlagBits) {
        if (para.Has(from))
            flags = static_cast<std::uint16_t>(flags | static_cast<std::uint16_t>(to));
    }

    // Indents: a hanging first line never starts left of the page's text.
    std::int64_t left = std::max<std::int64_t>(para.leftIndent, 0);
    const std::int64_t firstLine = std::clamp<std::int64_t>(para.firstLine, INT16_MIN, INT16_MAX);
    if (firstLine < 0 && left + firstLine < 0)
        left = -firstLine;
    left = std::min<std::int64_t>(left, INT16_MAX);
    const std::int64_t right = std::clamp<std::int64_t>(para.rightIndent, 0, UINT16_MAX);
    format.leftIndent = ClampSigned16(left);
    format.rightIndent = ClampUnsigned16(right);
    format.firstLine = ClampSigned16(firstLine);
    format.spaceBefore = ClampUnsigned16(para.spaceBefore);
    format.spaceAfter = ClampUnsigned16(para.spaceAfter);

    const std::int64_t line = para.line;
    std::uint16_t lineSpacing = 100; // single
    if (line < 0) {
        lineSpacing = static_cast<std::uint16_t>(ClampLineValue(-line) | kLineSpacingTwips);
        flags = static_cast<std::uint16_t>(flags | static_cast<std::uint16_t>(ParaFlag::ExactLineSpacing));
    } else if (para.lineRule == LineRule::auto_) {
        lineSpacing = ClampLineValue((line * 10 + 12) / 24); // 240ths of a line to percent
    } else if (para.lineRule == LineRule::exact) {
        lineSpacing = static_cast<std::uint16_t>(ClampLineValue(line) | kLineSpacingTwips);
        flags = static_cast<std::uint16_t>(flags | static_cast<std::uint16_t>(ParaFlag::ExactLineSpacing));
    } else if (para.lineRule == LineRule::atLeast && line > 0) {
        lineSpacing = static_cast<std::uint16_t>(ClampLineValue(line) | kLineSpacingTwips);
    }
    format.lineSpacing = lineSpacing;
    format.flags = flags;

    // One line for all bordered sides: the first of them gives its kind, width and distance.
    std::uint16_t borderFlags = 0;
    for (const auto& [side, bit] : kBorderSides) {
        const Border& border = para.borders[side];
        if (border.style == keyword::kBorderNone || border.style == keyword::kBorderNil)
            continue;
        if (borderFlags == 0) {
            const std::int64_t w = border.width; // eighths of a point
            BorderFlag kind = BorderFlag::Single;
            std::int64_t twips = (w * 20 + 4) / 8;
            if (border.style == keyword::kBorderDouble || border.style == keyword::kBorderTriple) {
                kind = BorderFlag::Double;
            } else if (border.style == keyword::kBorderThick) {
                twips = (w * 40 + 4) / 8;
            }
            borderFlags = static_cast<std::uint16_t>(kind);
            format.borderWidth = ClampUnsigned16(twips);
            format.borderSpace = ClampUnsigned16(border.space);
        }
        borderFlags = static_cast<std::uint16_t>(borderFlags | static_cast<std::uint16_t>(bit));
    }
    if (borderFlags != 0 && para.borders[BorderSide::InsideH].style == keyword::kBorderNone)
        borderFlags =
            static_cast<std::uint16_t>(borderFlags | static_cast<std::uint16_t>(BorderFlag::NoBetween));
    format.borderFlags = borderFlags;

    BuildTabStops(left, right, firstLine);
}

void CFImport::BuildTabStops(std::int64_t left, std::int64_t right, std::int64_t firstLine)
{
    const ParaProps& para = text_.para;
    const std::uint32_t bits = text_.paragraphBits;
    const bool listParagraph = (bits & kParagraphInList) != 0;
    StopList list{text_.paraFormat.format.tabs};

    // The paragraph's own stops. In a header or footer a stop at or beyond the right margin
    // would fall off the page: the first one is drawn back inside it.
    const std::int64_t edge = std::int64_t{text_.textWidth} - right;
    bool clip = stories_.kind == StoryKind::HeaderFooter && !para.tabs.Empty() && text_.textWidth > 0;
    const bool marginStops = !para.Has(ParaPropFlag::InTable) && !text_.styleTransfer;
    // A list paragraph with an indent takes no stop before it; however many stops there are,
    // no more than the list holds are looked at.
    const bool fromIndent = listParagraph && left != 0;
    const auto from = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(fromIndent ? left : 1, 1, std::numeric_limits<std::int32_t>::max()));
    para.tabs.ForEachFrom(from, [&](const TabEntry& tab) {
        if (list.Full())
            return false;
        std::uint8_t kind = HostTabKind(tab.kind);
        std::int64_t position = tab.position;
        if (kind == 0 || position <= 0 || (fromIndent && position < left))
            return true;
        if (clip && (left == 0 || position > left) && position >= edge) {
            position = edge - 1;
            clip = false;
        }
        if (tab.kind == TabStopType::right && marginStops && std::abs(position - edge) <= kRightMarginSlack)
            kind = kRightMarginTab;
        list.Add(kind, position);
        return true;
    });

    if (text_.styleTransfer) {
        list.FillFrom(list.count);
        return;
    }

    // A stop at the left indent, where the text after a hanging first line begins.
    const bool listBit = (bits & kParagraphListApplied) != 0;
    if (left > 0 && !listBit && props_.Has(CompatBit::HangingIndentTab)) {
        int at = 0;
        while (at < list.count && list.stops[at].position < left)
            ++at;
        const bool present = at < list.count && list.stops[at].position == left;
        if (!present && at < kTabStopCount) {
            const int last = std::min(list.count, kTabStopCount - 1);
            for (int i = last; i > at; --i)
                list.stops[i] = list.stops[i - 1];
            list.stops[at].kind = kLeftTab;
            list.stops[at].position = static_cast<std::uint16_t>(left);
            list.count = last + 1;
        }
    }

    // A hanging paragraph without stops: default stops from the end of the hanging part on.
    const std::int64_t width = text_.defaultTabWidth;
    const std::int64_t hangingEnd = left + firstLine;
    if (list.count == 0 && firstLine < 0 && hangingEnd >= 0 && -firstLine > kTabRounding && !listParagraph &&
        width > 0) {
        if (((hangingEnd + kTabRounding) / width + 1) * width == width)
            std::copy(std::begin(text_.defaultTabs), std::end(text_.defaultTabs), list.stops);
        else
            list.Continue(hangingEnd, width);
        return;
    }

    int margin = -1;
    for (int i = 0; i < list.count; ++i) {
        if (list.stops[i].kind == kRightMarginTab) {
            margin = i;
            break;
        }
    }
    if (list.count == kTabStopCount && margin < 0)
        return;
    if (TableOpen() && list.count > 0 && list.stops[0].kind == static_cast<std::uint8_t>(TabKind::Decimal)) {
        list.FillFrom(list.count);
    } else if (margin >= 0) {
        // The reader places this stop at the text width; nothing can follow it.
        list.stops[margin].position = 0;
        list.FillFrom(margin + 1);
    } else if (list.count == 0) {
        std::copy(std::begin(text_.defaultTabs), std::end(text_.defaultTabs), list.stops);
    } else {
        list.Continue(list.stops[list.count - 1].position, width);
    }
}

void CFImport::SetDefaultTabs(std::int32_t width)
{
    text_.defaultTabWidth = width;
    FillDefaultTabStops(text_.defaultTabs, width);
}

// ---- Readers of w:pPr children ----

void CFImport::OnTabChild()
{
    if (!IsW(ElementId::tab))
        return;
    std::int32_t kind = -1;
    std::int32_t position = 0;
    while (NextAttribute()) {
        if (Attribute() == AttributeId::pos)
            position = WStrToInt(AttributeValue(), true);
        else if (Attribute() == AttributeId::val)
            kind = KeywordOf<TabStopType>(AttributeValue());
    }
    text_.tabBatch.Merge(text_.para.tabs, kind, position);
}

void CFImport::EndTabs()
{
    text_.tabBatch.Flush(text_.para.tabs);
}

void CFImport::BeginParagraphBorders()
{
    text_.borderScratch.Init(keyword::kBorderNone);
    PushHandler(&CFImport::OnParagraphBorderChild, &CFImport::EndParagraphBorders);
}

void CFImport::OnParagraphBorderChild()
{
    static constexpr std::pair<ElementId, BorderSide> kSides[] = {
        {ElementId::top, BorderSide::Top},         {ElementId::left, BorderSide::Left},
        {ElementId::bottom, BorderSide::Bottom},   {ElementId::right, BorderSide::Right},
        {ElementId::between, BorderSide::InsideH}, {ElementId::bar, BorderSide::InsideV},
    };
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    for (const auto& [element, side] : kSides) {
        if (CurrentElement() == element) {
            ReadBorder(text_.borderScratch[side]);
            return;
        }
    }
}

void CFImport::EndParagraphBorders()
{
    // Every side is replaced: one that w:pBdr does not name has no border.
    text_.para.borders.Merge(text_.borderScratch);
}

// ---- Table styles ----

void CFImport::ApplyTableStyleFormats(std::uint32_t tableStyle)
{
    const StyleRecord* style = StyleAt(tableStyle);
    if (style == nullptr)
        return;
    text_.para = style->paraProps;
    text_.chars = style->charProps;
    if (!style->table)
        return;
    const int whole = keyword::Pos(TableStyleCondition::wholeTable);
    text_.para.Merge(style->table->Condition(whole, TableTokenKind::Paragraph));
    text_.chars.Merge(style->table->Condition(whole, TableTokenKind::Character), true);
}

void CFImport::ApplyCellConditionalFormats(std::uint32_t tableStyle, std::uint32_t cellMask)
{
    const StyleRecord* style = StyleAt(tableStyle);
    if (style == nullptr || !style->table)
        return;
    std::uint32_t left = cellMask;
    for (const auto& [condition, bit] : kTableConditionOrder) {
        if (left == 0)
            break;
        if ((left & bit) == 0)
            continue;
        left &= ~bit;
        const int index = keyword::Pos(condition);
        text_.para.Merge(style->table->Condition(index, TableTokenKind::Paragraph));
        text_.chars.Merge(style->table->Condition(index, TableTokenKind::Character), true);
    }
}
