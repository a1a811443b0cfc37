// The small parts read for a handful of values: the core properties (the title), the extended
// properties (the producing application, the hyperlink base), the settings (the default tab width
// and one compatibility switch) and the theme (its major and minor fonts). A part that is missing
// leaves the defaults.
#include "import/cf_import.h"

#include "frame/filter_name.h"
#include "frame/text_utils.h"

#include <algorithm>

namespace {

// Documents of this producer version measure cell margins from the cell edge.
constexpr std::uint32_t kOuterCellMarginVersion[4] = {14, 0, 100, 500};

constexpr std::u16string_view kDefaultThemeFace = u"Times New Roman";

} // namespace

bool ReadProducerVersion(std::u16string_view application, std::uint32_t (&version)[4])
{
    if (!application.starts_with(kFilterProducerPrefix))
        return false;
    std::size_t i = kFilterProducerPrefix.size();
    for (int n = 0; n < 4; ++n) {
        const std::size_t first = i;
        std::uint32_t value = 0;
        for (; i < application.size() && application[i] >= u'0' && application[i] <= u'9'; ++i)
            value =
                value > 100000000 ? value : value * 10 + static_cast<std::uint32_t>(application[i] - u'0');
        if (i == first)
            return false;
        version[n] = value;
        if (n < 3) {
            if (i >= application.size() || application[i] != u'.')
                return false;
            ++i;
        }
    }
    return true;
}

// ---- Text elements ----

void CFImport::BeginTextElement(std::u16string& target, ElementHandler end)
{
    target.clear();
    text_.textTarget = &target;
    SetTextHandler(&CFImport::OnCharacters);
    SkipChildren(end);
}

// ---- Document properties ----

void CFImport::ReadDocProps()
{
    RequireIdle();
    Part part;
    if (const ContentTypeEntry* core = FindPartByContentType(ContentTypeIndex::CoreProperties);
        core != nullptr && archive_.GetPart(core->key, part)) {
        SetPhase(ImportPhase::CoreProperties);
        ParseWithRoot(part, &CFImport::OnCorePropertiesRoot);
    }
    RequireIdle();
    if (const ContentTypeEntry* extended = FindPartByContentType(ContentTypeIndex::ExtendedProperties);
        extended != nullptr && archive_.GetPart(extended->key, part)) {
        SetPhase(ImportPhase::ExtendedProperties);
        ParseWithRoot(part, &CFImport::OnAppPropertiesRoot);
    }
}

void CFImport::OnCorePropertiesRoot()
{
    if (CurrentElement() == ElementId::coreProperties && CurrentNamespace() == NamespaceId::CoreProperties)
        PushChildHandler(&CFImport::OnCorePropertiesChild);
}

void CFImport::OnCorePropertiesChild()
{
    if (CurrentElement() == ElementId::title && CurrentNamespace() == NamespaceId::DublinCore)
        BeginTextElement(props_.title, &CFImport::EndTitle);
}

void CFImport::EndTitle()
{
    EndText();
    settings_.SetTitle(props_.title);
}

void CFImport::OnAppPropertiesRoot()
{
    if (CurrentElement() == ElementId::Properties && CurrentNamespace() == NamespaceId::ExtendedProperties)
        PushChildHandler(&CFImport::OnAppPropertiesChild);
}

void CFImport::OnAppPropertiesChild()
{
    if (CurrentNamespace() != NamespaceId::ExtendedProperties)
        return;
    if (CurrentElement() == ElementId::Application)
        BeginTextElement(props_.application, &CFImport::CheckProducer);
    else if (CurrentElement() == ElementId::HyperlinkBase)
        BeginTextElement(props_.hyperlinkBase, &CFImport::EndText);
}

void CFImport::CheckProducer()
{
    EndText();
    TrimSpaces(props_.application);
    std::uint32_t version[4] = {};
    if (ReadProducerVersion(props_.application, version) &&
        std::equal(std::begin(version), std::end(version), std::begin(kOuterCellMarginVersion)))
        props_.Clear(CompatBit::CellMarginsInBorders);
    props_.application.clear();
}

// ---- Settings ----

void CFImport::ReadSettings()
{
    RequireIdle();
    const std::u16string name = FindMainPartOfType(ContentTypeIndex::Settings, RelationshipType::settings);
    Part part;
    if (name.empty() || !archive_.GetPart(name, part))
        return;
    SetPhase(ImportPhase::Settings);
    ParseWithRoot(part, &CFImport::OnSettingsRoot);
}

void CFImport::OnSettingsRoot()
{
    if (IsW(ElementId::settings))
        PushChildHandler(&CFImport::OnSettingsChild);
}

void CFImport::OnSettingsChild()
{
    if (IsW(ElementId::defaultTabStop)) {
        if (FindAttribute(AttributeId::val)) {
            std::int32_t width = 0;
            ReadInt(AttributeValue(), width);
            SetDefaultTabs(width);
        }
    } else if (IsW(ElementId::compat)) {
        PushChildHandler(&CFImport::OnCompatChild);
    }
}

void CFImport::OnCompatChild()
{
    if (IsW(ElementId::noTabHangInd) && ReadOnOffVal())
        props_.Clear(CompatBit::HangingIndentTab);
}

// ---- Theme ----

void CFImport::ReadTheme()
{
    RequireIdle();
    // The font table's reader adds the default font; a package without one still needs it.
    if (fonts_.fonts.empty())
        AddDefaultFont();
    for (std::uint32_t& slot : props_.themeFonts)
        slot = fonts_.defaultFont;
    const std::u16string name = FindMainPartOfType(ContentTypeIndex::Theme, RelationshipType::theme);
    Part part;
    if (!name.empty() && archive_.GetPart(name, part)) {
        SetPhase(ImportPhase::Theme);
        ParseWithRoot(part, &CFImport::OnThemeRoot);
    }
    // The Latin font serves both the ASCII and the high-ANSI slot.
    props_.themeFonts[keyword::Pos(ThemeFontRef::majorHAnsi)] =
        props_.themeFonts[keyword::Pos(ThemeFontRef::majorAscii)];
    props_.themeFonts[keyword::Pos(ThemeFontRef::minorHAnsi)] =
        props_.themeFonts[keyword::Pos(ThemeFontRef::minorAscii)];
}

bool CFImport::IsDrawingElement(ElementId id) const
{
    return CurrentElement() == id && CurrentNamespace() == NamespaceId::DrawingMain;
}

void CFImport::OnThemeRoot()
{
    if (IsDrawingElement(ElementId::theme))
        PushChildHandler(&CFImport::OnThemeChild);
}

void CFImport::OnThemeChild()
{
    if (IsDrawingElement(ElementId::themeElements))
        PushChildHandler(&CFImport::OnThemeElementsChild);
}

void CFImport::OnThemeElementsChild()
{
    // The colour scheme is not used: the import resolves no theme colours.
    if (IsDrawingElement(ElementId::fontScheme))
        PushChildHandler(&CFImport::OnFontSchemeChild);
}

void CFImport::OnFontSchemeChild()
{
    if (IsDrawingElement(ElementId::majorFont) || IsDrawingElement(ElementId::minorFont))
        PushChildHandler(&CFImport::OnThemeFontChild);
}

void CFImport::OnThemeFontChild()
{
    if (CurrentNamespace() != NamespaceId::DrawingMain)
        return;
    const bool major = ElementAt(Depth() - 1).element == ElementId::majorFont;
    ThemeFontRef slot = kNoId<ThemeFontRef>;
    switch (CurrentElement()) {
    case ElementId::latin:
        slot = major ? ThemeFontRef::majorAscii : ThemeFontRef::minorAscii;
        break;
    case ElementId::ea:
        slot = major ? ThemeFontRef::majorEastAsia : ThemeFontRef::minorEastAsia;
        break;
    case ElementId::cs:
        slot = major ? ThemeFontRef::majorBidi : ThemeFontRef::minorBidi;
        break;
    default:
        return;
    }
    std::u16string_view face;
    std::int32_t charset = 0;
    std::int32_t pitchFamily = 0;
    while (NextAttribute()) {
        switch (Attribute()) {
        case AttributeId::charset:
            charset = WStrToInt(AttributeValue(), true);
            break;
        case AttributeId::pitchFamily:
            pitchFamily = WStrToInt(AttributeValue(), true);
            break;
        case AttributeId::typeface:
            face = AttributeValue();
            break;
        default:
            break;
        }
    }
    ImportFontRecord record = NewFontRecord(face.empty() ? kDefaultThemeFace : face);
    record.font.charSet = static_cast<std::uint8_t>(charset);
    record.font.pitchAndFamily = static_cast<std::uint8_t>(pitchFamily);
    props_.themeFonts[keyword::Pos(slot)] = AddFontRecord(record);
}
