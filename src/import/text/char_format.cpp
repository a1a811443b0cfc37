// A run's own properties (w:rPr) and the commit of the text added since the last commit into a
// run of the story, with its character format in the font that was chosen for the text.
#include "import/cf_import.h"

#include "frame/text_utils.h"
#include "platform/system.h"

#include <algorithm>

namespace {

constexpr int kWindowTextColorIndex = 8;
constexpr std::int64_t kMaxBaselineOffset = 960; // twips

std::uint8_t HostUnderline(std::int32_t underline)
{
    switch (static_cast<UnderlineType>(underline)) {
    case UnderlineType::double_:
        return static_cast<std::uint8_t>(Underline::Double);
    case UnderlineType::single:
    case UnderlineType::thick:
        return static_cast<std::uint8_t>(Underline::Single);
    case UnderlineType::words:
        return static_cast<std::uint8_t>(Underline::Words);
    default:
        return static_cast<std::uint8_t>(Underline::None);
    }
}

std::int16_t ClampToInt16(std::int64_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace

void CFImport::OnRunProps()
{
    if (CurrentNamespace() != NamespaceId::WordMain)
        return;
    CharProps& chars = text_.chars;
    const ElementId element = CurrentElement();
    if (const OnOffRunElement* onOff = FindOnOffRunElement(element)) {
        chars.Set(onOff->flag, ReadOnOffVal());
        return;
    }
    switch (element) {
    case ElementId::sz:
        if (FindAttribute(AttributeId::val))
            chars.SetSize(AttributeValue());
        break;
    case ElementId::szCs:
        if (FindAttribute(AttributeId::val))
            chars.SetSizeCs(AttributeValue());
        break;
    case ElementId::position:
        chars.position = FindAttribute(AttributeId::val) ? WStrToInt(AttributeValue(), true) : 0;
        break;
    case ElementId::vertAlign:
        if (FindAttribute(AttributeId::val))
            chars.SetVertAlign(AttributeValue());
        break;
    case ElementId::u:
        while (NextAttribute()) {
            if (Attribute() == AttributeId::val)
                chars.SetUnderline(AttributeValue());
        }
        break;
    case ElementId::color:
        while (NextAttribute()) {
            switch (Attribute()) {
            case AttributeId::val:
                chars.SetColor(AttributeValue());
                break;
            case AttributeId::themeColor:
                chars.SetThemeColorKeyword(AttributeValue());
                break;
            case AttributeId::themeShade:
                chars.SetThemeShade(AttributeValue());
                break;
            case AttributeId::themeTint:
                chars.SetThemeTint(AttributeValue());
                break;
            default:
                break;
            }
        }
        break;
    case ElementId::highlight:
        chars.highlight = kAutoColor;
        if (FindAttribute(AttributeId::val))
            ParseHighlightColor(AttributeValue(), chars.highlight);
        break;
    case ElementId::shd:
        ReadShading(chars.shading);
        break;
    case ElementId::rStyle:
        OnRunStyle();
        break;
    case ElementId::rFonts:
        while (NextAttribute()) {
            if (Attribute() == AttributeId::hint) {
                chars.SetHintKeyword(AttributeValue());
                continue;
            }
            for (int slot = 0; slot < kFontSlotCount; ++slot) {
                if (Attribute() == kFontSlotAttributes[slot].face) {
                    chars.fonts[slot] = FindOrAddRunFont(AttributeValue());
                    chars.themeFonts[slot] = -1;
                } else if (Attribute() == kFontSlotAttributes[slot].theme) {
                    chars.SetThemeFont(static_cast<FontSlot>(slot), AttributeValue());
                }
            }
        }
        break;
    default:
        break;
    }
}

std::uint32_t CFImport::WindowTextColor()
{
    // Asked once, so that every automatic colour of the conversion resolves alike.
    if (!text_.windowText)
        text_.windowText = platform::GetSystemColor(kWindowTextColorIndex).value_or(0);
    return *text_.windowText;
}

void CFImport::BuildCharFormat(StoryCharFormat& format, StoryRunKey& key)
{
    const CharProps& chars = text_.chars;
    const FontSelection& selection = fonts_.selection;
    // The font chosen for the text; before any choice, the default font.
    const ImportFontRecord& record =
        fonts_.fonts.at(selection.font != kNoCurrentFont ? selection.font : fonts_.defaultFont);
    format = StoryCharFormat{};
    format.font = record.font;
    std::copy(std::begin(record.faceName), std::end(record.faceName), std::begin(format.faceName));
    // A font for any script is written in the character set chosen for its text.
    if (format.font.charSet == 0 && selection.charset != kNoCharset)
        format.font.charSet = selection.charset;
    if (format.font.charSet == kMacCharset)
        format.font.charSet = 0;

    const bool complex = chars.Has(CharPropFlag::ComplexScript);
    const bool bold = chars.Has(complex ? CharPropFlag::BoldCs : CharPropFlag::Bold);
    const bool italic = chars.Has(complex ? CharPropFlag::ItalicCs : CharPropFlag::Italic);
    const std::int64_t h = std::int64_t{complex ? chars.sizeCs : chars.size} * 10;
    format.font.weight = bold ? kWeightBold : kWeightNormal;
    format.font.italic = italic ? 1 : 0;
    format.font.height = ClampToInt16(-h);
    format.font.underline = HostUnderline(chars.underline);
    format.font.strikeOut = chars.Has(CharPropFlag::Strike) || chars.Has(CharPropFlag::DoubleStrike) ? 1 : 0;

    key = StoryRunKey{};
    if (chars.position != 0 || chars.vertAlign != keyword::Pos(VertAlignRun::baseline)) {
        std::int64_t offset = std::int64_t{chars.position} * 10;
        if (chars.vertAlign == keyword::Pos(VertAlignRun::superscript))
            offset += h / 4;
        else if (chars.vertAlign == keyword::Pos(VertAlignRun::subscript))
            offset -= h / 4;
        key.baselineOffset =
            static_cast<std::int16_t>(std::clamp(offset, -kMaxBaselineOffset, kMaxBaselineOffset));
    }
    key.textColor = chars.color == kAutoColor ? kAutoTextColor : chars.color;
    if (chars.highlight != kAutoColor) {
        key.backColor = chars.highlight;
    } else {
        key.backColor = ShadingColor(chars.shading, kNoBackColor, WindowTextColor());
    }
    // A run in the default paragraph font takes its paragraph's style.
    const bool ownStyle = chars.style != 0 && chars.style != DefaultParagraphFontStyle();
    key.styleIndex = HostStyleNumber(ownStyle ? chars.style : CurrentParagraphStyle());
}

void CFImport::OnStoryTextDeleted(std::uint32_t first, std::uint32_t last)
{
    // Otherwise as many characters appended after the deletion would count as covered, and the
    // next commit would leave them to the run after it.
    std::uint32_t& committed = text_.committedLength;
    if (committed >= first)
        committed -= std::min(committed, last) - first + 1;
}

void CFImport::ApplyCharFormat(bool force)
{
    CFStory& story = Story();
    const std::uint32_t n = story.Length();
    // Forced, an empty commit still makes a run when a mark must reach one, or when the story
    // has no run at all.
    const MarkState& marks = fields_.marks;
    if (n == text_.committedLength && (!force || (!marks.Open() && (n != 0 || !story.Runs().empty()))))
        return;
    if (text_.storyClosed)
        return;
    text_.committedLength = n;

    StoryCharFormat format;
    StoryRunKey key;
    BuildCharFormat(format, key);
    key.charFormatIndex = story.FindCharFormat(format);
    key.markId = marks.openMarkId;
    key.markState = marks.openMarkState;
    key.markKind = static_cast<std::uint8_t>(marks.openMarkKind);
    // While styles become host records the story keeps no format of theirs.
    if (key.charFormatIndex == 0 && !text_.styleTransfer)
        key.charFormatIndex = story.AddCharFormat(format);
    if (!text_.styleTransfer)
        story.AppendRun(key);
}
