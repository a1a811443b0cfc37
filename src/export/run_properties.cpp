// Run and paragraph properties: w:rPr and w:pPr as differences from the style they are measured
// against, the default tab stops and the formats of colours, shading and face names.
#include "export/run_properties.h"

#include "export/cf_export.h"
#include "export/sections.h"
#include "export/xml_writing.h"
#include "hoststream/byte_io.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Above this a colour is "automatic" (or none).
constexpr std::uint32_t kLargestColour = 0xFFFFFF;

constexpr std::uint32_t kAllProperties = 0xFFFFFFFF;

constexpr bool Considers(std::uint32_t mask, StyleProperty property)
{
    return (mask & static_cast<std::uint32_t>(property)) != 0;
}

std::int32_t FontSize(std::int16_t height)
{
    return std::abs(std::int32_t{height}) / 10;
}

// The face name of a character format, held in place: the extension's UTF-16 name up to its NUL;
// when that is empty (or there is no extension), the 8-bit name with each byte taken as the code
// unit of the same value. Runs compare it with their style's, and only those that differ write it.
class FaceName
{
public:
    FaceName() = default;
    FaceName(const CharFormat& format, const CharFormatExtension* extension)
    {
        if (extension != nullptr) {
            wide_ = extension->faceName;
            while (length_ < std::size(extension->faceName) && wide_[length_] != 0)
                ++length_;
        }
        if (length_ != 0)
            return;
        wide_ = nullptr;
        narrow_ = format.faceName8;
        while (length_ < std::size(format.faceName8) && narrow_[length_] != '\0')
            ++length_;
    }
    std::u16string Text() const
    {
        std::u16string text(length_, u'\0');
        for (std::size_t i = 0; i < length_; ++i)
            text[i] = Unit(i);
        return text;
    }
    bool operator==(const FaceName& other) const
    {
        if (length_ != other.length_)
            return false;
        for (std::size_t i = 0; i < length_; ++i) {
            if (Unit(i) != other.Unit(i))
                return false;
        }
        return true;
    }

private:
    char16_t Unit(std::size_t i) const
    {
        return wide_ != nullptr ? static_cast<char16_t>(wide_[i].Get())
                                : static_cast<char16_t>(static_cast<std::uint8_t>(narrow_[i]));
    }

    const Le16* wide_ = nullptr;   // the extension's name, when it has one
    const char* narrow_ = nullptr; // else the 8-bit name
    std::size_t length_ = 0;
};

// What a run (or a style) shows, as the run properties compare it.
struct RunLook
{
    FaceName face;
    std::int32_t size = 0;
    std::uint16_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t underline = 0;
    std::uint32_t textColor = 0;
    std::uint32_t backColor = 0;
};

RunLook LookOf(const CharFormat& format, const CharFormatExtension* extension, std::uint32_t textColor,
               std::uint32_t backColor)
{
    RunLook look;
    look.face = FaceName(format, extension);
    look.size = FontSize(format.font.height);
    look.weight = format.font.weight;
    look.italic = format.font.italic;
    look.strikeOut = format.font.strikeOut;
    look.underline = format.font.underline;
    look.textColor = textColor;
    look.backColor = backColor;
    return look;
}

// w:u of an underline byte that is not 0: the words-only bit wins; kinds the document cannot
// show become none.
UnderlineType UnderlineOf(std::uint8_t underline)
{
    constexpr std::uint8_t kWordsOnly = 0x4;
    if ((underline & kWordsOnly) != 0)
        return UnderlineType::words;
    switch (static_cast<Underline>(underline)) {
    case Underline::Single:
        return UnderlineType::single;
    case Underline::Double:
        return UnderlineType::double_;
    case Underline::Wave:
        return UnderlineType::wave;
    default:
        return UnderlineType::none;
    }
}

OnOffValue OnOff(bool on)
{
    return on ? OnOffValue::on : OnOffValue::off;
}

// ---- Paragraph values ----

// The on/off flags written as elements of their own, in the order of w:pPr.
struct FlagElement
{
    ElementId element;
    ParaFlag flag;
};
constexpr FlagElement kFlagElements[] = {
    {ElementId::keepNext, ParaFlag::KeepWithNext},
    {ElementId::keepLines, ParaFlag::KeepLines},
    {ElementId::pageBreakBefore, ParaFlag::PageBreakBefore},
};

constexpr bool Has(std::uint16_t flags, ParaFlag flag)
{
    return (flags & static_cast<std::uint16_t>(flag)) != 0;
}
constexpr bool Has(std::uint16_t flags, BorderFlag flag)
{
    return (flags & static_cast<std::uint16_t>(flag)) != 0;
}

Justification JustificationOf(std::uint16_t flags)
{
    switch (flags & kParaAlignMask) {
    case static_cast<std::uint16_t>(ParaFlag::AlignRight):
        return Justification::right;
    case static_cast<std::uint16_t>(ParaFlag::AlignCenter):
        return Justification::center;
    case static_cast<std::uint16_t>(ParaFlag::AlignJustify):
        return Justification::both;
    default:
        return Justification::left;
    }
}

// The line spacing as w:spacing gives it.
struct LineSpacing
{
    std::int32_t line = 0;
    LineRule rule = LineRule::auto_;

    bool operator==(const LineSpacing&) const = default;
};

LineSpacing LineSpacingOf(const ParaFormat& format)
{
    const std::uint16_t value = format.lineSpacing;
    if ((value & kLineSpacingTwips) != 0)
        return {value & ~kLineSpacingTwips,
                Has(format.flags, ParaFlag::ExactLineSpacing) ? LineRule::exact : LineRule::atLeast};
    // Percent of single spacing, in 240ths of a line, rounded half up (the value is not negative).
    return {(std::int32_t{value} * 240 + 50) / 100, LineRule::auto_};
}

// The one border line of a paragraph, as its sides show it.
constexpr std::uint16_t kBorderSides = 0x000F;
// The widest border a side can have, in eighths of a point.
constexpr std::int32_t kWidestBorder = 96;

struct BorderLook
{
    BorderStyle line = BorderStyle::single;
    std::int32_t size = 0;  // eighths of a point
    std::int32_t space = 0; // points

    bool operator==(const BorderLook&) const = default;
};

BorderLook BorderLookOf(const ParaFormat& format)
{
    BorderLook look;
    const std::uint16_t flags = format.borderFlags;
    if (!Has(flags, BorderFlag::Single) && Has(flags, BorderFlag::Double))
        look.line = BorderStyle::double_;
    // Twips to eighths of a point is * 0.4; both values are unsigned, so nothing rounds below 0.
    look.size = std::min<std::int32_t>(std::int32_t{format.borderWidth} * 2 / 5, kWidestBorder);
    look.space = (std::int32_t{format.borderSpace} + 10) / 20;
    return look;
}

void WriteBorderSide(CFXmlNode& pBdr, ElementId side, bool present, const BorderLook& look)
{
    CFXmlNode& border = AddW(pBdr, side);
    if (!present) {
        SetWVal(border, BorderStyle::none);
        return;
    }
    SetWVal(border, look.line);
    if (look.size != 0)
        SetWInt(border, AttributeId::sz, look.size);
    SetWInt(border, AttributeId::space, look.space);
}

// The sides of w:pBdr in their order, with their flags.
struct BorderSide
{
    ElementId element;
    BorderFlag flag;
};
constexpr BorderSide kBorderSideOrder[] = {
    {ElementId::top, BorderFlag::Top},
    {ElementId::left, BorderFlag::Left},
    {ElementId::bottom, BorderFlag::Bottom},
    {ElementId::right, BorderFlag::Right},
};

// The tab stops of a format up to the end of its list, at most 14.
std::span<const TabStop> TabList(const ParaFormat& format, bool stopAtRightMargin)
{
    std::size_t count = 0;
    for (const TabStop& stop : format.tabs) {
        const bool rightMargin = stop.kind == static_cast<std::uint8_t>(TabKind::RightMargin);
        if ((stop.position == kTabListEnd && !rightMargin) || (rightMargin && stopAtRightMargin))
            break;
        ++count;
    }
    return {format.tabs, count};
}

// A package that names no stops past a point gets left stops every 720 twips from there on, in
// Word as in LibreOffice. The import completes every paragraph with stops like these, so the
// trailing left stops that each fall on the next multiple of 720 after the stop before them are
// left to the reader.
constexpr std::int32_t kReaderDefaultTabWidth = 720;

std::span<const TabStop> WithoutReaderDefaultStops(std::span<const TabStop> stops)
{
    std::size_t count = stops.size();
    while (count > 0) {
        const TabStop& last = stops[count - 1];
        const std::int32_t before = count > 1 ? static_cast<std::int32_t>(stops[count - 2].position) : 0;
        const std::int32_t next = (before / kReaderDefaultTabWidth + 1) * kReaderDefaultTabWidth;
        if (last.kind != static_cast<std::uint8_t>(TabKind::Left) || last.position != next)
            break;
        --count;
    }
    return stops.first(count);
}

TabStopType TabTypeOf(std::uint8_t kind)
{
    switch (static_cast<TabKind>(kind)) {
    case TabKind::Right:
    case TabKind::RightMargin:
        return TabStopType::right;
    case TabKind::Center:
        return TabStopType::center;
    case TabKind::Decimal:
        return TabStopType::decimal;
    default:
        return TabStopType::left;
    }
}

void WriteTab(CFXmlNode& tabs, TabStopType type, std::int32_t position)
{
    CFXmlNode& tab = AddW(tabs, ElementId::tab);
    SetWVal(tab, type);
    SetWInt(tab, AttributeId::pos, position);
}

} // namespace

std::u16string ColorToHex(std::uint32_t colour)
{
    if (colour > kLargestColour)
        return u"auto";
    std::u16string text;
    AppendHexByte(text, static_cast<std::uint8_t>(colour));
    AppendHexByte(text, static_cast<std::uint8_t>(colour >> 8));
    AppendHexByte(text, static_cast<std::uint8_t>(colour >> 16));
    return text;
}

std::u16string ExtensionFaceName(const CharFormatExtension& extension)
{
    return UnitsUpToNul(extension.faceName);
}

void WriteShading(CFXmlNode& node, std::uint32_t colour)
{
    CFXmlNode& shd = AddW(node, ElementId::shd);
    SetWVal(shd, ShadingPattern::clear);
    SetW(shd, AttributeId::fill, ColorToHex(colour));
}

// ---- Runs ----

bool CFExport::WriteRunProperties(CFXmlNode* rPr, const CharFormat& format,
                                  const CharFormatExtension* extension, const NamedRecord* style,
                                  const NamedRecord* base)
{
    if (rPr == nullptr)
        return false;
    WriteRunChildren(*rPr, format, extension, style, base, false);
    return true;
}

void CFExport::WriteRunChildren(CFXmlNode& rPr, const CharFormat& format,
                                const CharFormatExtension* extension, const NamedRecord* style,
                                const NamedRecord* base, bool forceSize)
{
    // A character style writes only what it sets.
    const HostStyleRecord* own = style != nullptr ? style->record : nullptr;
    const std::uint32_t mask = own != nullptr && own->kind == static_cast<std::uint16_t>(StyleKind::Character)
                                   ? std::uint32_t{own->propertyMask}
                                   : kAllProperties;
    if (base == nullptr)
        base = walk_.paragraphStyle;
    const HostStyleRecord* baseRecord = base != nullptr ? base->record : nullptr;
    // Only a paragraph style is something a run inherits from.
    const bool comparable =
        baseRecord != nullptr && baseRecord->kind == static_cast<std::uint16_t>(StyleKind::Paragraph);

    const RunLook run = own != nullptr ? LookOf(format, extension, own->textColor, own->backColor)
                                       : LookOf(format, extension, walk_.run.textColor, walk_.run.backColor);
    RunLook inherited;
    if (comparable)
        inherited = LookOf(baseRecord->charFormat, &baseRecord->charFormatExtension, baseRecord->textColor,
                           baseRecord->backColor);
    const auto writes = [&](StyleProperty property, bool differs) {
        return Considers(mask, property) && (!comparable || differs);
    };

    if (writes(StyleProperty::Fonts, run.face != inherited.face)) {
        CFXmlNode& fonts = AddW(rPr, ElementId::rFonts);
        const std::u16string face = run.face.Text();
        SetW(fonts, AttributeId::ascii, face);
        SetW(fonts, AttributeId::hAnsi, face);
        SetW(fonts, AttributeId::eastAsia, face);
    }
    if (writes(StyleProperty::Bold, run.weight != inherited.weight))
        SetWVal(AddW(rPr, ElementId::b), OnOff(run.weight == kWeightBold));
    if (writes(StyleProperty::Italic, run.italic != inherited.italic))
        SetWVal(AddW(rPr, ElementId::i), OnOff(run.italic != 0));
    if (writes(StyleProperty::StrikeOut, run.strikeOut != inherited.strikeOut))
        SetWVal(AddW(rPr, ElementId::strike), OnOff(run.strikeOut != 0));
    if (writes(StyleProperty::Color, run.textColor != inherited.textColor))
        AddWVal(rPr, ElementId::color, ColorToHex(run.textColor));

    if (Considers(mask, StyleProperty::Position)) {
        // A style carries its record's offset, the text its run's.
        const std::int16_t offset =
            own != nullptr ? own->baselineOffset.Get() : walk_.run.baselineOffset.Get();
        // A run on the baseline under a raised or lowered style says so.
        const bool styleMoved = comparable && baseRecord->baselineOffset != offset;
        if (offset != 0 || styleMoved)
            SetWInt(AddW(rPr, ElementId::position), AttributeId::val, offset / 10);
    }
    if (Considers(mask, StyleProperty::Size) && (forceSize || !comparable || run.size != inherited.size))
        SetWInt(AddW(rPr, ElementId::sz), AttributeId::val, run.size);
    if (writes(StyleProperty::Underline, run.underline != inherited.underline)) {
        if (run.underline != 0)
            SetWVal(AddW(rPr, ElementId::u), UnderlineOf(run.underline));
        else if (base != nullptr)
            SetWVal(AddW(rPr, ElementId::u), UnderlineType::none);
    }
    if (writes(StyleProperty::Background, run.backColor != inherited.backColor))
        WriteShading(rPr, run.backColor);
}

void CFExport::WriteParagraphMarkProperties(CFXmlNode& pPr, bool forceSize)
{
    CFXmlNode& rPr = AddW(pPr, ElementId::rPr);
    WriteRunChildren(rPr, walk_.charFormat, &walk_.charExtension, nullptr, nullptr, forceSize);
    if (!rPr.HasChildren())
        rPr.DropIfEmpty();
}

// ---- Paragraphs ----

bool CFExport::WriteParagraphProperties(CFXmlNode* pPr, const NamedRecord* base)
{
    if (pPr == nullptr)
        return false;
    if (base == nullptr)
        base = walk_.paragraphStyle;
    const ParaFormat& format = walk_.paraFormat;
    const ListAttributes& list = walk_.paraExtension.list;
    const ParaFormat* inherited = base != nullptr ? &base->paraFormat : nullptr;
    const ListAttributes* inheritedList =
        base != nullptr && base->record != nullptr ? &base->record->paraFormatExtension.list : nullptr;
    const auto differs = [&](auto own, auto theirs) { return inherited == nullptr || own != theirs; };

    // An on/off flag is written where it differs; without a base only when it is on.
    const auto writeFlag = [&](bool own, bool theirs) { return inherited != nullptr ? own != theirs : own; };
    for (const FlagElement& item : kFlagElements) {
        const bool own = Has(format.flags, item.flag);
        if (!writeFlag(own, inherited != nullptr && Has(inherited->flags, item.flag)))
            continue;
        CFXmlNode& element = AddW(*pPr, item.element);
        if (!own)
            SetWVal(element, OnOffValue::off);
    }
    const bool widows = (format.flags & kParaWidowControlBits) != 0;
    if (writeFlag(widows, inherited != nullptr && (inherited->flags & kParaWidowControlBits) != 0))
        SetWVal(AddW(*pPr, ElementId::widowControl), OnOff(widows));

    // A list paragraph names its list; one that leaves its style's list says so.
    constexpr std::uint16_t kFirstListKind = static_cast<std::uint16_t>(ListKind::Bullet);
    const bool listed = list.listKind >= kFirstListKind && walk_.numId != 0;
    if (listed || (inheritedList != nullptr && inheritedList->listKind >= kFirstListKind)) {
        CFXmlNode& numPr = AddW(*pPr, ElementId::numPr);
        SetWInt(AddW(numPr, ElementId::ilvl), AttributeId::val,
                listed ? static_cast<std::int32_t>(walk_.ilvl) : 0);
        SetWInt(AddW(numPr, ElementId::numId), AttributeId::val,
                listed ? static_cast<std::int32_t>(walk_.numId) : 0);
    }

    // Borders: written where the sides differ, and where the sides agree but their line does not.
    const std::uint16_t sides = format.borderFlags & kBorderSides;
    const std::uint16_t inheritedSides = inherited != nullptr ? inherited->borderFlags & kBorderSides : 0;
    const BorderLook look = BorderLookOf(format);
    const bool bordersDiffer = inherited == nullptr || format.borderFlags != inherited->borderFlags ||
                               (sides != 0 && !(look == BorderLookOf(*inherited)));
    if (bordersDiffer && (sides != 0 || inheritedSides != 0)) {
        CFXmlNode& pBdr = AddW(*pPr, ElementId::pBdr);
        for (const BorderSide& side : kBorderSideOrder)
            WriteBorderSide(pBdr, side.element, Has(format.borderFlags, side.flag), look);
        if (sides != 0 && !Has(format.borderFlags, BorderFlag::NoBetween)) {
            const bool topOrBottom =
                Has(format.borderFlags, BorderFlag::Top) || Has(format.borderFlags, BorderFlag::Bottom);
            if (topOrBottom)
                WriteBorderSide(pBdr, ElementId::between, true, look);
            else
                SetWVal(AddW(pBdr, ElementId::between), BorderStyle::nil);
        } else if (sides == 0 && inheritedSides != 0 && !Has(inherited->borderFlags, BorderFlag::NoBetween)) {
            SetWVal(AddW(pBdr, ElementId::between), BorderStyle::nil);
        }
    }

    // Tab stops, both lists without the stops a reader supplies: the paragraph's that the base
    // lacks, then the base's that the paragraph lacks cleared. A style never holds a right-margin stop, so
    // the base's list ends before one. w:tabs is made with its first stop: an element made and dropped again
    // would keep an otherwise empty w:pPr from being dropped.
    CFXmlNode* tabList = nullptr;
    const auto tabs = [&]() -> CFXmlNode& {
        if (tabList == nullptr)
            tabList = &AddW(*pPr, ElementId::tabs);
        return *tabList;
    };
    const std::span<const TabStop> own = WithoutReaderDefaultStops(TabList(format, false));
    const std::span<const TabStop> theirs = inherited != nullptr
                                                ? WithoutReaderDefaultStops(TabList(*inherited, true))
                                                : std::span<const TabStop>();
    std::array<std::int32_t, kTabStopCount> held{};
    std::size_t heldCount = 0;
    for (const TabStop& stop : own) {
        if (stop.kind == static_cast<std::uint8_t>(TabKind::RightMargin)) {
            // Only text has a width, with or without styles; after this stop nothing is written.
            if (run_.mode != ExportMode::Styles) {
                const std::int32_t width = TabTextWidth();
                WriteTab(tabs(), TabStopType::right, width);
                held[heldCount++] = width;
            }
            break;
        }
        held[heldCount++] = stop.position;
        const bool inheritedStop = std::any_of(theirs.begin(), theirs.end(), [&](const TabStop& other) {
            return other.kind == stop.kind && other.position == stop.position;
        });
        if (!inheritedStop)
            WriteTab(tabs(), TabTypeOf(stop.kind), stop.position);
    }
    for (const TabStop& stop : theirs) {
        const std::int32_t position = stop.position;
        if (std::find(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(heldCount), position) ==
            held.begin() + static_cast<std::ptrdiff_t>(heldCount))
            WriteTab(tabs(), TabStopType::clear, position);
    }

    // Spacing before and after are unsigned twips.
    const bool beforeDiffers = differs(std::uint16_t{format.spaceBefore},
                                       inherited != nullptr ? std::uint16_t{inherited->spaceBefore} : 0);
    const bool afterDiffers = differs(std::uint16_t{format.spaceAfter},
                                      inherited != nullptr ? std::uint16_t{inherited->spaceAfter} : 0);
    const LineSpacing line = LineSpacingOf(format);
    // The exact-spacing flag belongs to the line spacing: where it differs the line is restated.
    const bool lineDiffers =
        inherited == nullptr || format.lineSpacing != inherited->lineSpacing ||
        Has(format.flags, ParaFlag::ExactLineSpacing) != Has(inherited->flags, ParaFlag::ExactLineSpacing);
    if (beforeDiffers || afterDiffers || lineDiffers) {
        CFXmlNode& spacing = AddW(*pPr, ElementId::spacing);
        if (beforeDiffers)
            SetWInt(spacing, AttributeId::before, format.spaceBefore);
        if (afterDiffers)
            SetWInt(spacing, AttributeId::after, format.spaceAfter);
        if (lineDiffers) {
            SetWInt(spacing, AttributeId::line, line.line);
            SetW(spacing, AttributeId::lineRule, NameOf(line.rule));
        }
    }

    const auto signedRight = [](const ParaFormat& f) {
        return static_cast<std::int16_t>(f.rightIndent.Get());
    };
    const bool leftDiffers = differs(std::int16_t{format.leftIndent},
                                     inherited != nullptr ? std::int16_t{inherited->leftIndent} : 0);
    const bool rightDiffers =
        differs(signedRight(format), inherited != nullptr ? signedRight(*inherited) : 0);
    const bool firstDiffers = differs(std::int16_t{format.firstLine},
                                      inherited != nullptr ? std::int16_t{inherited->firstLine} : 0);
    if (leftDiffers || rightDiffers || firstDiffers) {
        CFXmlNode& ind = AddW(*pPr, ElementId::ind);
        if (leftDiffers)
            SetWInt(ind, AttributeId::left, format.leftIndent);
        if (rightDiffers)
            SetWInt(ind, AttributeId::right, signedRight(format));
        if (firstDiffers) {
            const std::int32_t first = format.firstLine;
            if (first >= 0)
                SetWInt(ind, AttributeId::firstLine, first);
            else
                SetWInt(ind, AttributeId::hanging, -first);
        }
    }

    const std::uint16_t alignment = format.flags & kParaAlignMask;
    if (differs(alignment, inherited != nullptr
                               ? static_cast<std::uint16_t>(inherited->flags & kParaAlignMask)
                               : std::uint16_t{0}))
        SetWVal(AddW(*pPr, ElementId::jc), JustificationOf(format.flags));
    return true;
}

std::int32_t CFExport::TabTextWidth() const
{
    if (HasFlag(run_.flags, ExportFlag::InTableCell))
        return std::max(walk_.cellTextWidth, 0);
    const SectionHeader& section = walk_.currentSection.header;
    const PageSettings& page = document_.settings.page;
    const std::int64_t text = std::int64_t{SectionPageWidth(section, page)} -
                              SectionMargin(section, page, MarginSide::Left) -
                              SectionMargin(section, page, MarginSide::Right);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(text, 0, INT32_MAX));
}

void CFExport::SetDefaultTabs(std::uint32_t width)
{
    // Stops every `width` twips while they stay below the end of a tab list; the rest end it.
    ExportDocumentState& state = document_;
    state.defaultTabWidth = width;
    bool ended = false;
    for (int n = 0; n < kTabStopCount; ++n) {
        const std::uint64_t position = std::uint64_t{width} * static_cast<std::uint64_t>(n + 1);
        if (position == 0 || position >= kTabListEnd)
            ended = true;
        if (ended && n == 0)
            state.defaultTabWidth = 0;
        state.defaultTabs[n].kind = static_cast<std::uint8_t>(TabKind::Left);
        state.defaultTabs[n].position = ended ? kTabListEnd : static_cast<std::uint16_t>(position);
    }
}
