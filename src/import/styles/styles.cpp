// The styles part: the document defaults, one StyleRecord per w:style, the bases resolved once
// the whole part is read, and the host style sheet made of the paragraph and character styles.
#include "import/cf_import.h"

#include "frame/error.h"
#include "frame/text_utils.h"
#include "platform/codepage.h"
#include "platform/utf16.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Host style numbers and the name's byte count are 16-bit.
constexpr std::uint32_t kMaxHostStyles = 0xFFFF;
// With a 16-bit limit of 65535 bytes this gives 32766 units: 2 * 32766 bytes of text and 2 of
// terminator make 65534, which still fits.
constexpr std::size_t kMaxStyleNameUnits = (0xFFFF - 2) / 2;
// Nine bits, as many as ClearUnsetProperties tests. A character style whose mask equals this has
// nothing to clear, so TransferStyles skips the call.
constexpr std::uint32_t kAllStyleProperties = 0x1FF;
// A style has no text to choose a font by, so TransferStyles hands SelectCharFont this character
// instead.
constexpr char16_t kStyleFontChar = u'\x01';
constexpr std::u16string_view kNormalName = u"Normal";

// A word that matches no keyword gives Other. This runs only when the attribute is present, so a
// style without w:type keeps the record's initial type, Paragraph.
StyleRecordType StyleTypeOf(std::u16string_view value)
{
    switch (ReadKeyword<StyleType>(value)) {
    case StyleType::character:
        return StyleRecordType::Character;
    case StyleType::numbering:
        return StyleRecordType::Numbering;
    case StyleType::paragraph:
        return StyleRecordType::Paragraph;
    case StyleType::table:
        return StyleRecordType::Table;
    }
    return StyleRecordType::Other;
}

// Which styles may be based on which: each kind on its own kind; a list style on none; a style
// of an unknown kind on any.
bool BaseFits(StyleRecordType style, StyleRecordType base)
{
    if (style == StyleRecordType::Numbering)
        return false;
    // The test is not symmetric: a style of type Other may have a paragraph style as its base, but
    // a paragraph style may not be based on one of type Other.
    return style == StyleRecordType::Other || style == base;
}

// An on/off attribute: on unless it reads as off.
bool OnOffAttribute(std::u16string_view value)
{
    bool on = true;
    ParseOnOff(value, on);
    return on;
}

// A name that fits the record's 16-bit byte count, never cut inside a surrogate pair.
std::u16string_view FittingName(std::u16string_view name)
{
    if (name.size() <= kMaxStyleNameUnits)
        return name;
    // If the last unit kept, name[32765], is a high surrogate, its partner would fall beyond the
    // cut, so the name ends one unit earlier, at 32765 units.
    std::size_t units = kMaxStyleNameUnits;
    if (platform::IsHighSurrogate(name[units - 1]))
        --units;
    return name.substr(0, units);
}

// Taking the field by reference keeps an array's type, so sizeof covers the whole array; passed as
// a pointer, only the first few bytes would be cleared.
template <typename T> void Zero(T& field)
{
    std::memset(&field, 0, sizeof(field));
}

// The properties of a character style that its own run properties do not set are left out of
// its record, so that the host applies only what the style sets.
void ClearUnsetProperties(HostStyleRecord& record, std::uint32_t mask)
{
    // The mask comes from StyleRecord::propertyMask, which InheritStyle has already joined with
    // the masks of the bases. A property set anywhere along the chain therefore counts as set and
    // stays in the record.
    const auto lacks = [mask](StyleProperty property) {
        return (mask & static_cast<std::uint32_t>(property)) == 0;
    };
    LogFontHead& font = record.charFormat.font;
    // The face name is held twice, as wide characters in the extension and as bytes in the format.
    // Both go, together with the character set and pitch that describe the same font.
    if (lacks(StyleProperty::Fonts)) {
        Zero(record.charFormatExtension.faceName);
        font.charSet = 0;
        font.pitchAndFamily = 0;
        Zero(record.charFormat.faceName8);
    }
    if (lacks(StyleProperty::Size))
        font.height = 0;
    if (lacks(StyleProperty::Bold))
        font.weight = 0;
    if (lacks(StyleProperty::Italic))
        font.italic = 0;
    if (lacks(StyleProperty::Underline))
        font.underline = 0;
    if (lacks(StyleProperty::StrikeOut))
        font.strikeOut = 0;
    if (lacks(StyleProperty::Position))
        record.baselineOffset = 0;
    if (lacks(StyleProperty::Color))
        record.textColor = 0;
    if (lacks(StyleProperty::Background))
        record.backColor = 0;
}

// Copies the object's memory as it stands, so it suits only plain records without pointers or
// owned storage.
void AppendBytes(std::vector<std::uint8_t>& out, const void* bytes, std::size_t size)
{
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    out.insert(out.end(), begin, begin + size);
}

} // namespace

// ---- Reading the part ----

void CFImport::ReadStyles()
{
    RequireIdle();
    const std::u16string name = FindMainPartOfType(ContentTypeIndex::Styles, RelationshipType::styles);
    Part part;
    // A styles part whose bytes cannot be had leaves the document without styles; the bytes are
    // therefore taken before the parse, which would raise. Lack of memory is no damaged part: it
    // ends the conversion, rather than let it succeed without the styles.
    std::vector<std::uint8_t> bytes;
    // When no part is found the status stays Ok. It is therefore tested together with found below,
    // since Ok alone does not mean that there are bytes to parse.
    const bool found = !name.empty() && archive_.GetPart(name, part);
    const ZipStatus status = found ? part.GetData(bytes) : ZipStatus::Ok;
    RaiseForPartStatus(status);
    if (found && status == ZipStatus::Ok) {
        SetPhase(ImportPhase::Styles);
        styles_.readingStyles = true;
        text_.styleTransfer = true;
        styles_.stylesRead = 0;
        ParseWithRoot(bytes, &CFImport::OnStylesRoot);
        // What was read before a part ended early is kept: the open style is ended, and the
        // bases are resolved after the parse, however it ended.
        if (styles_.current != 0) {
            // Drops the tokens of a property element that never closed. Lists that were already
            // moved into the style are kept.
            stream_.clear();
            EndStyle();
        }
        styles_.readingStyles = false;
        // This has to follow the end of the last style, because a base may stand further on in the
        // part than the styles that use it, and it has to precede the transfer, which writes the
        // resolved properties.
        ResolveStyles();
        // TransferStyles adds a Normal style when it finds no default, so calling it without
        // records would create one and defeat the empty test further down.
        if (!styles_.records.empty())
            TransferStyles();
        // Reading the defaults and building the style records both use text_.para and text_.chars
        // as working storage. The body must start from the document defaults, not from the last
        // style transferred.
        text_.para = text_.defaultPara;
        text_.chars = text_.defaultChars;
        text_.styleTransfer = false;
    }
    if (styles_.records.empty()) {
        // Without styles the blocks carry no run or paragraph extensions.
        stories_.blockFlags = static_cast<std::uint16_t>(
            stories_.blockFlags & ~(BlockFlag::RunExtensions | BlockFlag::ParagraphExtensions));
    }
}

void CFImport::OnStylesRoot()
{
    if (IsW(ElementId::styles))
        PushChildHandler(&CFImport::OnStylesChild);
}

// Order in the part matters: BeginStyle copies the defaults as they are at that moment, so
// defaults read after a style do not reach that style.
void CFImport::OnStylesChild()
{
    if (IsW(ElementId::docDefaults))
        PushChildHandler(&CFImport::OnDocDefaultsChild);
    else if (IsW(ElementId::style))
        BeginStyle();
}

void CFImport::OnDocDefaultsChild()
{
    // One child handler serves both kinds of defaults; only the end handler differs, and it
    // decides which half of the working state becomes the new default.
    const bool paragraph = IsW(ElementId::pPrDefault);
    if (!paragraph && !IsW(ElementId::rPrDefault))
        return;
    text_.para.Reset();
    text_.chars = text_.defaultChars;
    PushHandler(&CFImport::OnDefaultPropsChild,
                paragraph ? &CFImport::EndParaDefaults : &CFImport::EndRunDefaults);
}

void CFImport::OnDefaultPropsChild()
{
    // The parent is checked as well, so a w:rPr inside w:pPrDefault is ignored instead of changing
    // run properties that EndParaDefaults would never store.
    if (IsW(ElementId::pPr) && ElementAt(Depth() - 1).element == ElementId::pPrDefault)
        PushChildHandler(&CFImport::OnParaProps);
    else if (IsW(ElementId::rPr) && ElementAt(Depth() - 1).element == ElementId::rPrDefault)
        PushChildHandler(&CFImport::OnRunProps);
}

void CFImport::EndParaDefaults()
{
    text_.defaultPara = text_.para;
    // Every paragraph and style starts from these: they share the stops.
    text_.defaultPara.tabs.Freeze();
}

void CFImport::EndRunDefaults()
{
    // The defaults name their fonts: a theme font is looked up once, here.
    CharProps& chars = text_.chars;
    // The looked-up name replaces the slot's font and the reference becomes -1, so that later
    // copies of the defaults hold a plain font. References outside 0 to kThemeFontSlotCount - 1
    // are left as they are.
    for (int slot = 0; slot < kFontSlotCount; ++slot) {
        const std::int32_t theme = chars.themeFonts[slot];
        if (theme >= 0 && theme < kThemeFontSlotCount) {
            chars.fonts[slot] = ThemeFont(static_cast<ThemeFontRef>(theme));
            chars.themeFonts[slot] = -1;
        }
    }
    text_.defaultChars = chars;
}

// Opens a record and makes it current until EndStyle. The reference into the vector is good only
// until the next emplace_back, which is why the rest of the importer keeps styles by position.
void CFImport::BeginStyle()
{
    StyleRecord& style = styles_.records.emplace_back();
    // Taken after the record was added, so the size is its 1-based position: the first style gets
    // 1, and 0 stays free to mean none.
    const auto index = static_cast<std::uint32_t>(styles_.records.size());
    // Both sets start from the document defaults. ResolveStyles later merges the token lists of
    // the whole chain over them, so a base's finished properties are never copied.
    style.paraProps = text_.defaultPara;
    style.charProps = text_.defaultChars;
    while (NextAttribute()) {
        switch (Attribute()) {
        case AttributeId::styleId:
            style.styleId.assign(AttributeValue());
            break;
        case AttributeId::customStyle:
            style.Set(StyleFlag::Custom, OnOffAttribute(AttributeValue()));
            break;
        case AttributeId::default_:
            style.Set(StyleFlag::Default, OnOffAttribute(AttributeValue()));
            break;
        case AttributeId::type:
            style.type = StyleTypeOf(AttributeValue());
            break;
        default:
            break;
        }
    }
    // Done after the attribute loop, as the key is only known then. try_emplace leaves an existing
    // entry alone, so of two styles with the same id the first is the one found.
    styles_.byId.try_emplace(style.styleId, index);
    styles_.current = index;
    PushHandler(&CFImport::OnStyleChild, &CFImport::EndStyle);
}

void CFImport::OnStyleChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    StyleRecord& style = *styles_.Current();
    // stream_ is one buffer shared by all the recorders. Emptying it for each child keeps one
    // element's tokens out of the next list.
    stream_.clear();
    switch (CurrentElement()) {
    case ElementId::name:
        if (FindAttribute(AttributeId::val))
            style.name.assign(AttributeValue());
        break;
    case ElementId::basedOn:
        // The style's type is already known here, because it comes from an attribute of w:style
        // itself; SetBasedOn needs it to judge whether the base fits.
        if (FindAttribute(AttributeId::val))
            SetBasedOn(AttributeValue());
        break;
    case ElementId::next:
        if (FindAttribute(AttributeId::val))
            style.nextId.assign(AttributeValue());
        break;
    case ElementId::pPr:
        // The recorder appends to stream_ while the element is open; EndStyleTokens moves the
        // result into the style when it closes. The other property elements work the same way.
        PushHandler(&CFImport::RecordParaProps, &CFImport::EndStyleTokens);
        break;
    case ElementId::rPr:
        PushHandler(&CFImport::RecordRunProps, &CFImport::EndStyleTokens);
        break;
    case ElementId::tblPr:
        PushHandler(&CFImport::RecordTableProps, &CFImport::EndStyleTokens);
        break;
    case ElementId::trPr:
        PushHandler(&CFImport::RecordRowProps, &CFImport::EndStyleTokens);
        break;
    case ElementId::tcPr:
        PushHandler(&CFImport::RecordCellProps, &CFImport::EndStyleTokens);
        break;
    case ElementId::tblStylePr: {
        style.currentCondition = -1;
        if (!FindAttribute(AttributeId::type))
            break;
        const TableStyleCondition condition = ReadKeyword<TableStyleCondition>(AttributeValue());
        if (!IsValidId(condition))
            break;
        // The keyword's position is the index into both kTableConditionBits and
        // TableStyleTokens::conditions, so the three must keep the same order. For a missing or
        // unknown condition no handler is pushed, and EndConditionTokens never sees -1 as an
        // index.
        style.currentCondition = keyword::Pos(condition);
        PushChildHandler(&CFImport::OnTblStylePrChild);
        break;
    }
    default:
        break;
    }
}

void CFImport::EndStyleTokens()
{
    StyleRecord& style = *styles_.Current();
    // In an end handler the element at the current depth is the one being closed. The default case
    // is w:tcPr, the only other element for which OnStyleChild pushes this handler.
    switch (ElementAt(Depth()).element) {
    case ElementId::pPr:
        MoveStreamTo(style.pPrTokens);
        break;
    case ElementId::rPr:
        MoveStreamTo(style.rPrTokens);
        break;
    case ElementId::tblPr:
        // Table() creates the table part on first use, whatever the style's type, so a style
        // without such properties carries only a null pointer.
        MoveStreamTo(style.Table().tblPr);
        break;
    case ElementId::trPr:
        MoveStreamTo(style.Table().trPr);
        break;
    default:
        MoveStreamTo(style.Table().tcPr);
        break;
    }
}

void CFImport::OnTblStylePrChild()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    stream_.clear();
    switch (CurrentElement()) {
    case ElementId::tblPr:
        PushHandler(&CFImport::RecordTableProps, &CFImport::EndConditionTokens);
        break;
    case ElementId::trPr:
        PushHandler(&CFImport::RecordRowProps, &CFImport::EndConditionTokens);
        break;
    case ElementId::tcPr:
        PushHandler(&CFImport::RecordCellProps, &CFImport::EndConditionTokens);
        break;
    case ElementId::pPr:
        PushHandler(&CFImport::RecordParaProps, &CFImport::EndConditionTokens);
        break;
    case ElementId::rPr:
        PushHandler(&CFImport::RecordRunProps, &CFImport::EndConditionTokens);
        break;
    default:
        break;
    }
}

void CFImport::EndConditionTokens()
{
    StyleRecord& style = *styles_.Current();
    // Character is the result for w:rPr, the one element pushed with this handler that has no case
    // of its own below.
    TableTokenKind kind = TableTokenKind::Character;
    switch (ElementAt(Depth()).element) {
    case ElementId::tblPr:
        kind = TableTokenKind::Table;
        break;
    case ElementId::trPr:
        kind = TableTokenKind::Row;
        break;
    case ElementId::tcPr:
        kind = TableTokenKind::Cell;
        break;
    case ElementId::pPr:
        kind = TableTokenKind::Paragraph;
        break;
    default:
        break;
    }
    const auto condition = static_cast<std::size_t>(style.currentCondition);
    TableStyleTokens& table = style.Table();
    // Noted before the move, since afterwards stream_ no longer tells whether anything was
    // recorded. An element without tokens sets no bit in the masks.
    const bool recorded = !stream_.empty();
    MoveStreamTo(table.conditions[condition][static_cast<std::size_t>(kind)]);
    if (!recorded)
        return;
    const std::uint32_t bit = kTableConditionBits[condition];
    // A first-row condition with only run properties sets the kFirstRow bit in kindMasks for
    // Character and leaves conditionMask alone; one with cell properties sets it in both.
    table.kindMasks[static_cast<std::size_t>(kind)] |= bit;
    if (kind == TableTokenKind::Table || kind == TableTokenKind::Row || kind == TableTokenKind::Cell)
        table.conditionMask |= bit;
}

// Closes the current style, either as the end handler of w:style or from ReadStyles when the part
// broke off inside one. Everything here depends on the style's type, flags and id, which were
// complete once its start tag was read.
void CFImport::EndStyle()
{
    const std::uint32_t index = styles_.current;
    StyleRecord& style = *styles_.Current();
    const bool paragraph = style.type == StyleRecordType::Paragraph;
    // Table styles, list styles and those of unknown type never get the flag, so they produce no
    // host record.
    if (paragraph || style.type == StyleRecordType::Character)
        style.Set(StyleFlag::Transfer, true);
    if (paragraph && style.Has(StyleFlag::Default)) {
        // The last default paragraph style wins.
        if (StyleRecord* earlier = styles_.defaultParagraphStyle != 0
                                       ? &styles_.records[styles_.defaultParagraphStyle - 1]
                                       : nullptr)
            earlier->Set(StyleFlag::Default, false);
        styles_.defaultParagraphStyle = index;
    }
    // A custom style keeps kNoBuiltInStyle even if its id spells a built-in one, so it can become
    // neither normalStyle nor defaultParagraphFontStyle.
    if (!style.Has(StyleFlag::Custom))
        style.builtInId = BuiltInStyleId(style.styleId);
    if (paragraph && style.builtInId == kBuiltInNormal)
        styles_.normalStyle = index;
    if (style.type == StyleRecordType::Character && style.builtInId == kBuiltInDefaultParagraphFont) {
        // Runs in this style count as having none: it gets no record of its own.
        styles_.defaultParagraphFontStyle = index;
        style.Set(StyleFlag::Transfer, false);
    }
    style.currentCondition = -1;
    // ReadStyles takes a nonzero value after the parse as the sign of a style left open, so this
    // must be reset for every style that ends.
    styles_.current = 0;
    ++styles_.stylesRead;
}

void CFImport::SetBasedOn(std::u16string_view value)
{
    StyleRecord& style = *styles_.Current();
    // A style naming itself is no base. The element is ignored, and whatever an earlier w:basedOn
    // had set remains.
    if (value == style.styleId)
        return;
    style.basedOnId.assign(value);
    style.baseIndex = FindStyleById(value);
    style.Set(StyleFlag::BaseResolved, false);
    if (style.baseIndex == 0)
        return; // perhaps a style further on: looked up again once the part is read
    // A base of the wrong kind loses its id too, which makes ResolveStyles pass the style over
    // instead of looking the same base up again.
    if (!BaseFits(style.type, styles_.records[style.baseIndex - 1].type)) {
        style.baseIndex = 0;
        style.basedOnId.clear();
        return;
    }
    style.Set(StyleFlag::BaseResolved, true);
}

// ---- Resolving ----

void CFImport::ResolveStyles()
{
    std::vector<StyleRecord>& records = styles_.records;
    // Names are indexed only now because w:name is a child element, unknown when BeginStyle files
    // the id. Positions are stored 1-based, and the first of several equal names wins.
    styles_.byName.clear();
    for (std::size_t k = 0; k < records.size(); ++k)
        styles_.byName.try_emplace(records[k].name, k + 1);

    // Second look-up, for bases that stood further on: if style 2 names style 5, SetBasedOn found
    // nothing, but now every id is known. What still cannot be found, or does not fit, leaves the
    // style without a base.
    for (StyleRecord& style : records) {
        if (style.Has(StyleFlag::BaseResolved) || style.basedOnId.empty())
            continue;
        const std::uint32_t base = FindStyleById(style.basedOnId);
        if (base != 0 && BaseFits(style.type, records[base - 1].type)) {
            style.baseIndex = base;
            style.Set(StyleFlag::BaseResolved, true);
        } else {
            style.baseIndex = 0;
            style.basedOnId.clear();
        }
    }

    PropertyTokens compacted;
    for (std::uint32_t index = 1; index <= records.size(); ++index) {
        // Must come before the merges below: it turns the style's own lists into those of the
        // whole chain, which are then applied once over the document defaults.
        InheritStyle(index);
        StyleRecord& style = records[index - 1];
        if (style.type != StyleRecordType::Character) {
            style.paraProps.Merge(style.pPrTokens);
            // Every paragraph of the style copies its properties: they share the stops.
            style.paraProps.tabs.Freeze();
            // The host has no paragraph shading: a style's runs carry it unless they have their own.
            if ((style.propertyMask & static_cast<std::uint32_t>(StyleProperty::Background)) == 0)
                style.charProps.shading = style.paraProps.shading;
        }
        style.charProps.Merge(style.rPrTokens, true);
        // Conditions are applied to every cell of a table: each is kept small.
        if (style.table) {
            for (auto& condition : style.table->conditions) {
                PropertyTokens& para = condition[static_cast<std::size_t>(TableTokenKind::Paragraph)];
                PropertyTokens& chars = condition[static_cast<std::size_t>(TableTokenKind::Character)];
                if (!para.empty()) {
                    CompactParaTokens(para, compacted);
                    para.swap(compacted);
                }
                if (!chars.empty()) {
                    CompactCharTokens(chars, compacted);
                    chars.swap(compacted);
                }
            }
        }
    }
}

// Completes the token lists and property mask of one style and of every base it needs. With C
// based on B and B on A, the walk collects C, B, A and then fills them in as A, B, C. The walk is
// a loop, so a long chain costs no call depth.
bool CFImport::InheritStyle(std::uint32_t index)
{
    std::vector<StyleRecord>& records = styles_.records;
    StyleRecord& first = records[index - 1];
    if (first.Has(StyleFlag::Visiting))
        return false;
    // Up the chain to the first style whose lists are complete, or to the root; a base that is
    // already on the walk closes a cycle, and the link to it is cut.
    std::vector<std::uint32_t> path;
    for (std::uint32_t at = index;;) {
        StyleRecord& style = records[at - 1];
        // A merged style already holds everything above it, so the walk stops without adding it to
        // the path. Its lists still serve as the base of the last style collected.
        if (style.Has(StyleFlag::Merged))
            break;
        path.push_back(at);
        style.Set(StyleFlag::Visiting, true);
        if (style.baseIndex == 0)
            break;
        // If style 1 is based on 2 and 2 on 1, the walk from 1 reaches 2 and finds 1 marked. The
        // link from 2 is cut: 2 becomes a root and 1 inherits from it. Without this the loop would
        // never end.
        if (records[style.baseIndex - 1].Has(StyleFlag::Visiting)) {
            style.baseIndex = 0;
            style.basedOnId.clear();
            break;
        }
        at = style.baseIndex;
    }
    // Down again: each style takes its base's complete lists before its own, once.
    PropertyTokens combined;
    // Going backwards guarantees that a style's base is complete before its lists are read.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        StyleRecord& style = records[*it - 1];
        const StyleRecord* base = style.baseIndex != 0 ? &records[style.baseIndex - 1] : nullptr;
        combined.clear();
        if (base != nullptr)
            combined = base->pPrTokens;
        // The style's own tokens follow the base's, because a later entry acts on top of an
        // earlier one. The joined list is a separate vector, so the compacted result can be
        // written to the style's list while the source is being read.
        combined.insert(combined.end(), style.pPrTokens.begin(), style.pPrTokens.end());
        CompactParaTokens(combined, style.pPrTokens);
        combined.clear();
        if (base != nullptr) {
            combined = base->rPrTokens;
            // The mask grows along with the list, so inherited run properties count as set, both
            // for the shading rule in ResolveStyles and when ClearUnsetProperties trims the host
            // record.
            style.propertyMask |= base->propertyMask;
        }
        combined.insert(combined.end(), style.rPrTokens.begin(), style.rPrTokens.end());
        CompactCharTokens(combined, style.rPrTokens);
        style.Set(StyleFlag::Visiting, false);
        style.Set(StyleFlag::Merged, true);
    }
    return true;
}

// Adds a default paragraph style when the part provides none. It runs after ResolveStyles, so it
// fills in by hand what resolving would have done: the properties are the document defaults and
// the empty lists count as merged.
void CFImport::EnsureNormalStyle()
{
    std::u16string name(kNormalName);
    // Tries Normal, then Normal1, Normal2 and so on until no style has the name, since a style of
    // another kind or a custom one may already use it.
    for (std::uint32_t n = 1; FindStyleByName(name) != 0; ++n)
        name = std::u16string(kNormalName) + IntToWStr(static_cast<std::int32_t>(n));
    StyleRecord& style = styles_.records.emplace_back();
    const auto index = static_cast<std::uint32_t>(styles_.records.size());
    style.styleId.assign(kNormalName);
    style.name = std::move(name);
    style.Set(StyleFlag::Transfer, true);
    style.Set(StyleFlag::Merged, true);
    style.paraProps = text_.defaultPara;
    style.charProps = text_.defaultChars;
    // If another style already has this id, the entry stays with that one; the new style is then
    // reached through defaultParagraphStyle.
    styles_.byId.try_emplace(style.styleId, index);
    styles_.byName.try_emplace(style.name, index);
    styles_.defaultParagraphStyle = index;
}

// ---- The host style sheet ----

void CFImport::TransferStyles()
{
    // The default is the last paragraph style marked as such, else the built-in Normal, else one
    // made here. From here on defaultParagraphStyle is never 0, which the fallback numbers below
    // rely on.
    if (styles_.defaultParagraphStyle == 0)
        styles_.defaultParagraphStyle = styles_.normalStyle;
    if (styles_.defaultParagraphStyle == 0)
        EnsureNormalStyle();
    std::vector<StyleRecord>& records = styles_.records;
    const std::uint32_t defaultStyle = styles_.defaultParagraphStyle;

    // Host numbers in document order. The sheet holds at most 65535 records: styles beyond
    // that become the default paragraph style, which always keeps a record.
    std::uint32_t count = 0;
    bool defaultNumbered = false;
    for (std::uint32_t index = 1; index <= records.size(); ++index) {
        StyleRecord& style = records[index - 1];
        if (!style.Has(StyleFlag::Transfer))
            continue;
        if (index == defaultStyle) {
            // While the default has no number, one place is held back for it. With 65534 styles
            // numbered, another style is refused, as 65534 + 1 reaches the limit, and the default
            // takes 65535. Had the default been numbered before, that style would get 65535
            // itself.
            defaultNumbered = true;
        } else if (count + (defaultNumbered ? 0 : 1) >= kMaxHostStyles) {
            style.Set(StyleFlag::Transfer, false);
            continue;
        }
        // All numbers are given before any record is built, because next and basedOn may refer to
        // styles further on.
        style.hostIndex = ++count;
    }
    const std::uint32_t defaultHost = records[defaultStyle - 1].hostIndex;
    // The host number to use in a reference. A style without a record of its own takes the
    // default's number, which is stored so that HostStyleNumber later gives the same answer.
    const auto hostIndexOf = [&](std::uint32_t index) {
        StyleRecord& other = records[index - 1];
        if (other.hostIndex == 0)
            other.hostIndex = defaultHost;
        return other.hostIndex;
    };

    CFStringPool strings;
    std::vector<std::uint8_t> bytes;
    const bool listStrings = HostVersion() >= kListsVersion;
    for (std::uint32_t index = 1; index <= records.size(); ++index) {
        StyleRecord& style = records[index - 1];
        if (!style.Has(StyleFlag::Transfer)) {
            if (style.hostIndex == 0)
                style.hostIndex = defaultHost;
            continue;
        }
        HostStyleRecord record{};
        const bool paragraph = style.type == StyleRecordType::Paragraph;
        record.kind = static_cast<std::uint16_t>(paragraph ? StyleKind::Paragraph : StyleKind::Character);
        if (paragraph && !style.nextId.empty()) {
            const std::uint32_t next = FindStyleById(style.nextId);
            style.nextId.clear();
            if (next != 0) {
                const std::uint32_t host = hostIndexOf(next);
                // A style followed by itself leaves next at 0. The comparison uses host numbers,
                // so it also covers a next style that fell back to this one.
                if (host != style.hostIndex)
                    record.next = static_cast<std::uint16_t>(host);
            }
        }
        if (!style.Has(StyleFlag::Custom) && style.builtInId >= 0) {
            // A separate flag is needed because 0 is a real built-in id, that of Normal, and also
            // the value in a record that was never filled in.
            record.builtIn = 1;
            record.builtInId = static_cast<std::uint16_t>(style.builtInId);
        }
        if (style.baseIndex != 0)
            record.basedOn = static_cast<std::uint16_t>(hostIndexOf(style.baseIndex));

        // The format builders work on text_, so each style is loaded there as if it were the
        // paragraph and run being read.
        text_.para = style.paraProps;
        text_.chars = style.charProps;
        if (text_.para.numId != 0) {
            ApplyNumbering();
            // The sheet's strings travel with it: the numbers become the sheet's own.
            ListAttributes& list = text_.paraFormat.list;
            // Each word holds a document string number, 0 meaning none. It is overwritten with the
            // number of the same text in the sheet's pool, where FindOrAdd lets styles share equal
            // texts.
            for (Le16* word : {&list.prefixString, &list.suffixString}) {
                const std::uint16_t number = *word;
                if (number == 0 || !listStrings)
                    continue;
                // A sheet with a full string list leaves further texts out; the character stays.
                const std::u16string_view text = DocumentString(number);
                *word = static_cast<std::uint16_t>(strings.Count() < kMaxHostStyles ? strings.FindOrAdd(text)
                                                                                    : 0);
            }
        }
        BuildParaFormat();
        SelectCharFont(kStyleFontChar);
        StoryCharFormat format;
        StoryRunKey key;
        BuildCharFormat(format, key);
        // Nothing of the style sheet reaches the body: no font choice, no list count.
        ResetSection();

        record.charFormat.font = format.font;
        std::string face8;
        platform::WideToCodePage(format.FaceName(), fonts_.codePages.systemCodePage, face8);
        // The record starts out zeroed, so a shorter name is followed by zeros. A longer one is
        // cut at 31 bytes.
        std::memcpy(record.charFormat.faceName8, face8.data(), std::min<std::size_t>(face8.size(), 31));
        std::copy(std::begin(format.faceName), std::end(format.faceName),
                  std::begin(record.charFormatExtension.faceName));
        record.baselineOffset = key.baselineOffset;
        record.textColor = key.textColor;
        record.backColor = key.backColor;
        record.paraFormat = text_.paraFormat.format;
        record.paraFormatExtension.list = text_.paraFormat.list;
        // Only character records carry a mask. A mask of 0 leaves the values in place, as does a
        // full one; paragraph records keep every value because they describe a complete format.
        if (!paragraph) {
            record.propertyMask = style.propertyMask;
            if (style.propertyMask != 0 && style.propertyMask != kAllStyleProperties)
                ClearUnsetProperties(record, style.propertyMask);
        }
        const std::u16string_view name = FittingName(style.name);
        // The count includes the terminating zero unit: Normal takes 2 * 6 + 2 = 14 bytes.
        // recordSize adds this to the fixed part, which lets a reader step to the next record.
        record.nameBytes = static_cast<std::uint16_t>(2 * name.size() + 2);
        record.recordSize = static_cast<std::uint32_t>(sizeof(HostStyleRecord) + record.nameBytes);
        // Checked before appending, so that the total stays within 32 bits when it is passed to
        // Resize.
        if (bytes.size() + record.recordSize > UINT32_MAX - 0x10000)
            ThrowGeneralError();
        AppendBytes(bytes, &record, sizeof(record));
        // Units are written low byte first, whatever the byte order of the machine: N becomes 4E
        // 00.
        for (const char16_t unit : name)
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(unit), static_cast<std::uint8_t>(unit >> 8)});
        bytes.insert(bytes.end(), {0, 0});
        // The list attributes set by ApplyNumbering must not carry over into the next style, which
        // may have no numbering.
        text_.ClearParagraphList();
    }

    ResetFontSelection();
    stories_.blockFlags = static_cast<std::uint16_t>(
        stories_.blockFlags & ~static_cast<std::uint16_t>(BlockFlag::ParaFormatExtensions));
    CFSharedBuffer sheet;
    if (!bytes.empty())
        std::memcpy(sheet.Resize(static_cast<std::uint32_t>(bytes.size()), CFSharedBuffer::ResizeDiscard),
                    bytes.data(), bytes.size());
    // count matches the records in the buffer, since the numbering loop and the writing loop both
    // go by the Transfer flag.
    settings_.SetStyles(count, sheet);
    settings_.SetStringList(strings.Strings(), strings.TotalBytes());
}

const ImportFontRecord* CFImport::SelectedFont() const
{
    const std::uint32_t index = fonts_.selection.font;
    return index < fonts_.fonts.size() ? &fonts_.fonts[index] : nullptr;
}

// ---- Look-ups and application ----

std::uint32_t CFImport::FindStyleById(std::u16string_view id) const
{
    const auto found = styles_.byId.find(id);
    return found == styles_.byId.end() ? 0 : static_cast<std::uint32_t>(found->second);
}

// Finds nothing before ResolveStyles has run, as byName is filled there.
std::uint32_t CFImport::FindStyleByName(std::u16string_view name) const
{
    const auto found = styles_.byName.find(name);
    return found == styles_.byName.end() ? 0 : static_cast<std::uint32_t>(found->second);
}

// Turns a 1-based position into a record, with null for 0 and for positions past the end, so
// callers need to test only the result.
const StyleRecord* CFImport::StyleAt(std::uint32_t style) const
{
    return style == 0 || style > styles_.records.size() ? nullptr : &styles_.records[style - 1];
}

// Gives 0 for no style and for any style before the transfer. Afterwards every style has a number,
// its own or the default's, and the limit of 65535 keeps the cast exact.
std::uint16_t CFImport::HostStyleNumber(std::uint32_t style) const
{
    const StyleRecord* record = StyleAt(style);
    return record == nullptr ? 0 : static_cast<std::uint16_t>(record->hostIndex);
}

// Replaces the paragraph and run state as a whole, so it has to come before any direct formatting
// is read. On false the state is unchanged.
bool CFImport::ApplyParagraphStyle(std::uint32_t style)
{
    const StyleRecord* record = StyleAt(style);
    if (record == nullptr || !record->IsParagraphLike())
        return false;
    text_.para = record->paraProps;
    text_.chars = record->charProps;
    return true;
}

// Tells whether the run's shading equals what ResolveStyles copied from the paragraph shading. The
// comparison is by value, so a run that sets the same shading itself also gives true.
bool CFImport::RunShadingIsStyleParagraphShading() const
{
    const StyleRecord* record = StyleAt(text_.para.style);
    return record != nullptr && record->IsParagraphLike() &&
           (record->propertyMask & static_cast<std::uint32_t>(StyleProperty::Background)) == 0 &&
           text_.chars.shading == record->paraProps.shading;
}

// Unlike ApplyParagraphStyle this changes only what the chain of styles sets and checks no type.
// The lists already hold the whole chain, so the bases need no visit; the document defaults are
// not among the tokens.
void CFImport::MergeStyleProperties(std::uint32_t style)
{
    if (const StyleRecord* record = StyleAt(style)) {
        text_.para.Merge(record->pPrTokens);
        text_.chars.Merge(record->rPrTokens, true);
    }
}

void CFImport::MergeStyleRunTokens(std::uint32_t style)
{
    if (const StyleRecord* record = StyleAt(style))
        text_.chars.Merge(record->rPrTokens, true);
}

void CFImport::OnParagraphStyle()
{
    const std::uint32_t style = FindAttribute(AttributeId::val) ? FindStyleById(AttributeValue()) : 0;
    // Without a usable style the paragraph falls back on MergeParagraphStyle, but only if style
    // properties have not been applied already; a second pass would lay them over formatting read
    // since.
    if (style == 0) {
        if (!text_.styleDefaultsApplied)
            MergeParagraphStyle();
        return;
    }
    text_.styleDefaultsApplied = true;
    // Inside a table text_ may already hold properties that the style must not reset, so only
    // those it sets are merged. Outside, copying the resolved properties is enough.
    if (!TableOpen())
        ApplyParagraphStyle(style);
    else
        MergeStyleProperties(style);
    // Set after the style is applied, because ApplyParagraphStyle overwrites both structures,
    // these fields included.
    text_.para.style = style;
    text_.chars.style = style;
}

void CFImport::OnRunStyle()
{
    const std::uint32_t style = FindAttribute(AttributeId::val) ? FindStyleById(AttributeValue()) : 0;
    if (style == 0)
        return;
    // Only run tokens are merged, so naming a paragraph style here leaves the paragraph's own
    // properties alone. An unknown id changes nothing, and the run keeps the style number it had.
    MergeStyleRunTokens(style);
    text_.chars.style = style;
}
