// The document-property parts and the font table.
#include "export/cf_export.h"
#include "export/run_properties.h"
#include "export/xml_writing.h"

#include "frame/error.h"
#include "frame/filter_name.h"
#include "frame/text_utils.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The key under which a face is found: A to Z match without regard to case, every other unit
// only itself.
std::u16string FoldedFace(std::u16string_view face)
{
    std::u16string key(face);
    ToLowerAscii(key);
    return key;
}

constexpr bool IsOneOf(std::uint8_t charset, std::initializer_list<FontCharset> set)
{
    for (FontCharset c : set)
        if (charset == static_cast<std::uint8_t>(c))
            return true;
    return false;
}

// Whether a font met again with another character set takes that set: the default and symbol
// sets always do; the ANSI and East Asian sets unless the font has one of the sets that win.
bool CharsetReplaces(std::uint8_t candidate, std::uint8_t stored)
{
    using enum FontCharset;
    if (IsOneOf(candidate, {Default, Symbol}))
        return true;
    if (IsOneOf(candidate, {Ansi, ShiftJis, Hangul, Gb2312, ChineseBig5}))
        return !IsOneOf(stored, {Default, Symbol, ShiftJis, Hangul, Gb2312, ChineseBig5});
    return false;
}

void SetFaceName(ExportFontRecord& record, std::u16string_view face)
{
    const std::size_t units = std::min(face.size(), kFaceNameUnits);
    std::copy_n(face.begin(), units, record.faceName);
}

// w:family by the family bits of pitchAndFamily.
constexpr std::array<FontFamily, 16> kFamilies = {
    FontFamily::auto_,  FontFamily::roman,      FontFamily::swiss, FontFamily::modern,
    FontFamily::script, FontFamily::decorative, FontFamily::auto_, FontFamily::auto_,
    FontFamily::auto_,  FontFamily::auto_,      FontFamily::auto_, FontFamily::auto_,
    FontFamily::auto_,  FontFamily::auto_,      FontFamily::auto_, FontFamily::auto_,
};
// w:pitch by the pitch bits.
constexpr std::array<FontPitch, 4> kPitches = {FontPitch::default_, FontPitch::fixed, FontPitch::variable,
                                               FontPitch::default_};

} // namespace

std::u16string_view ExportFontRecord::FaceName() const
{
    std::u16string_view face(faceName, kFaceNameUnits);
    return face.substr(0, std::min(face.find(u'\0'), face.size()));
}

// ---- Document properties ----

void CFExport::WriteCoreProperties()
{
    CFXmlDocument* document = AddPart(u"/docProps/core.xml", ContentTypeIndex::CoreProperties, nullptr);
    if (document == nullptr)
        return;
    constexpr NamespaceId kDeclared[] = {NamespaceId::DublinCore, NamespaceId::DcTerms, NamespaceId::DcmiType,
                                         NamespaceId::XmlSchemaInstance};
    CFXmlNode& root =
        document->CreateRootPrefixed(ElementId::coreProperties, NamespaceId::CoreProperties, kDeclared);
    root.CreateChildNs(ElementId::title, NamespaceId::DublinCore).SetText(run_.title);
    root.Close();
}

void CFExport::WriteAppProperties()
{
    CFXmlDocument* document = AddPart(u"/docProps/app.xml", ContentTypeIndex::ExtendedProperties, nullptr);
    if (document == nullptr)
        return;
    constexpr NamespaceId kDeclared[] = {NamespaceId::VariantTypes};
    CFXmlNode& root =
        document->CreateRootNs(ElementId::Properties, NamespaceId::ExtendedProperties, kDeclared);
    root.CreateChild(ElementId::Application).SetText(kFilterNameAndVersion);
    root.Close();
}

// ---- Font table ----

std::uint32_t CFExport::FindOrAddFont(const ExportFontRecord& candidate)
{
    const std::u16string_view face = candidate.FaceName();
    if (face.empty())
        return 0;
    FontTableState& table = Top().fonts_;
    auto [found, added] = table.byName.try_emplace(FoldedFace(face), 0);
    if (!added) {
        ExportFontRecord& stored = table.fonts[found->second - 1];
        const std::uint8_t charset = candidate.font.charSet;
        if (charset != stored.font.charSet && CharsetReplaces(charset, stored.font.charSet))
            stored.font.charSet = charset;
        return found->second;
    }
    table.fonts.push_back(candidate);
    found->second = static_cast<std::uint32_t>(table.fonts.size());
    return found->second;
}

std::uint32_t CFExport::AddFontByName(std::u16string_view face, std::uint8_t pitchAndFamily,
                                      std::uint8_t charset)
{
    ExportFontRecord record;
    record.font.pitchAndFamily = pitchAndFamily;
    record.font.charSet = charset;
    SetFaceName(record, face);
    return FindOrAddFont(record);
}

std::uint32_t CFExport::AddHostFont(const CharFormat& format, const CharFormatExtension* extension)
{
    ExportFontRecord record;
    record.font.pitchAndFamily = format.font.pitchAndFamily;
    record.font.charSet = format.font.charSet;
    if (extension != nullptr) {
        SetFaceName(record, ExtensionFaceName(*extension));
    } else {
        const std::string_view bytes(format.faceName8, sizeof format.faceName8);
        std::u16string face;
        platform::CodePageToWide(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())),
                                 platform::AnsiCodePage(), face);
        SetFaceName(record, face);
    }
    return FindOrAddFont(record);
}

void CFExport::MapHostFonts()
{
    const CFTextBlock& block = walk_.blocks.Current();
    const auto formats = block.CharFormats();
    const auto extensions = block.CharFormatExtensions();
    fonts_.blockMap.clear();
    fonts_.blockMap.reserve(formats.size());
    for (std::size_t i = 0; i < formats.size(); ++i)
        fonts_.blockMap.push_back(AddHostFont(formats[i], extensions.empty() ? nullptr : &extensions[i]));
}

std::uint32_t CFExport::BlockFontIndex(std::uint32_t charFormatIndex) const
{
    if (charFormatIndex == 0 || charFormatIndex > fonts_.blockMap.size())
        ThrowGeneralError();
    return fonts_.blockMap[charFormatIndex - 1];
}

void CFExport::WriteFontTable()
{
    if (fonts_.fonts.empty())
        return;
    CFXmlDocument* document = AddPart(u"/word/fontTable.xml", ContentTypeIndex::FontTable, nullptr);
    if (document == nullptr)
        return;
    CFXmlNode& root = document->CreateRootPrefixed(ElementId::fonts, NamespaceId::WordMain);
    for (const ExportFontRecord& record : fonts_.fonts) {
        CFXmlNode& font = AddW(root, ElementId::font);
        SetW(font, AttributeId::name, record.FaceName());
        const std::uint8_t pitchAndFamily = record.font.pitchAndFamily;
        std::u16string charset;
        AppendHexByte(charset, record.font.charSet);
        AddWVal(font, ElementId::charset, charset);
        SetWVal(AddW(font, ElementId::family), kFamilies[pitchAndFamily >> 4]);
        SetWVal(AddW(font, ElementId::pitch), kPitches[pitchAndFamily & kPitchMask]);
    }
    root.Close();
}
